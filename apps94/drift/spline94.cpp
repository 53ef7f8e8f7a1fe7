#include "apps94/drift/spline94.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/c_file.h"
#include "platform/dos_path.h"

namespace drift {

namespace {

// Brought down by 360 until at most 360. The remainder is exact, so this is
// the stepwise rule without the steps, which a huge angle from a file would
// never finish; an angle that is not finite stays as it is.
float reduce_angle(float a) {
    if (!(a > 360.0f) || !std::isfinite(a)) return a;
    const float r = static_cast<float>(std::fmod(static_cast<double>(a), 360.0));
    return r == 0.0f ? 360.0f : r;
}

}  // namespace

void knot_velocity_wrapping(cntl_point* prev, cntl_point* k, cntl_point* next) {
    knot_velocity(prev, k, next);
    for (float& a : k->ang) a = reduce_angle(a);
}

void knot_velocity_plain(cntl_point* prev, cntl_point* k, cntl_point* next) {
    for (int i = 0; i < 3; ++i) {
        k->vel[i] = (next->pos[i] - prev->pos[i]) * 0.5f;
        k->rot[i] = (next->ang[i] - prev->ang[i]) * 0.5f;
    }
}

KnotTangents tangents_of(SplineForm form) {
    return form == SplineForm::wrapping ? knot_velocity_wrapping : knot_velocity_plain;
}

std::unique_ptr<SplineRing> init_splines94(const char* file, SplineForm form) {
    platform::CFile f(file ? platform::dos_fopen(file, "r") : nullptr);
    if (!f) {
        std::printf("Failed to open spline file %s\n", file ? file : "(none)");
        return nullptr;
    }
    int count = 0;
    if (std::fscanf(f.get(), "%d", &count) != 1) count = 0;
    std::printf("%d cntl points\n", count);
    // A count of none or less gives no ring rather than an empty array.
    if (count <= 0) return nullptr;
    std::printf("malloced knots\n");
    std::vector<cntl_point> knots = read_knots(f.get(), count);
    std::printf("closing spline file\n");
    f.reset();
    if (knots.empty()) return nullptr;
    std::printf("patched up %zu knots\n", knots.size());
    std::printf("approximating velocities\n");
    std::printf("computing cubics\n");
    return build_spline_ring(std::move(knots), tangents_of(form));
}

}  // namespace drift
