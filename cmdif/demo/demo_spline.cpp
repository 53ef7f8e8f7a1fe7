/*
 * Loads a spline file through init_splines, handing it a central-difference tangent rule, and
 * evaluates one knot's position and rotation cubics at a parameter.
 */
#include "cmdif/demo/demo_spline.h"

#include <cstdio>

namespace demo {

void plain_knot_velocity(cntl_point* prev, cntl_point* k, cntl_point* next) {
    for (int i = 0; i < 3; ++i) {
        // Neighbours at 2 and 6 give (6 - 2) * 0.5 = 2, wherever k itself lies.
        k->vel[i] = (next->pos[i] - prev->pos[i]) * 0.5f;
        k->rot[i] = (next->ang[i] - prev->ang[i]) * 0.5f;
    }
}

std::unique_ptr<SplineRing> read_spline_file(const char* file) {
    // Stays 0 when the file can't be opened or has no leading number; it feeds a progress line and
    // nothing else.
    int promised = 0;
    if (std::FILE* f = std::fopen(file, "r")) {
        if (std::fscanf(f, "%d", &promised) != 1) promised = 0;
        std::fclose(f);
    }
    auto ring = init_splines(file, nullptr, plain_knot_velocity);
    if (!ring) return ring;
    std::printf("%d cntl points\n", promised);
    std::printf("malloced knots\n");
    std::printf("closing spline file\n");
    std::printf("patched up %d knots\n", static_cast<int>(ring->size()));
    std::printf("approximating velocities\n");
    std::printf("computing cubics\n");
    return ring;
}

Pose evaluate(const cntl_point& knot, float t) {
    return {eval(knot.x_pos_cubic, t), eval(knot.y_pos_cubic, t), eval(knot.z_pos_cubic, t),
            eval(knot.x_rot_cubic, t), eval(knot.y_rot_cubic, t), eval(knot.z_rot_cubic, t)};
}

}  // namespace demo
