/*
 * Builds a view matrix from an eye, a target and a roll, and prints a matrix whose product with
 * its inverse fails a sum-of-squares test. look_at gets both its angles from _atan2deg.
 */
#include "cmdif/demo/view_matrices.h"

#include "cmdif/matrix.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace demo {

using namespace cmdif;

float _atan2deg(float y, float x) {
    if (x * x < 0.0001f) return y > 0 ? 90.0f : -90.0f;
    return std::atan2(y, x) / degrees_to_radians;
}

void look_at(QOBview* view, const float eye[3], const float target[3], float roll) {
    if (view == nullptr) return;
    const float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float heading = -_atan2deg(d[2], d[0]);
    // Undoing the heading swings the offset into the x-y plane, so turned[0] is the horizontal
    // distance and the elevation needs just two numbers.
    float turn[16];
    matIdentity(turn);
    matRotate(turn, -heading, 1, 1);
    float turned[3];
    for (int c = 0; c < 3; ++c) turned[c] = d[0] * turn[c] + d[1] * turn[4 + c] + d[2] * turn[8 + c];
    const float elevation = _atan2deg(turned[1], turned[0]);
    float* m = view->matrix;
    matIdentity(m);
    matRotate(m, roll, 2, 1);
    matRotate(m, elevation, 0, 1);
    // The view looks down its own -z axis, hence the 90 degrees off a heading measured from +x.
    matRotate(m, heading - 90.0f, 1, 1);
    matTranslate(m, eye[0], eye[1], eye[2], 1);
}

void print_matrix(const float* m, const char* title) {
    float inverse[16];
    matInvert(inverse, m);
    float p[16];
    matMultiply(p, m, inverse);
    float sum = 0;
    for (float v : p) sum += v * v;
    // The identity's squares sum to 4; a NaN from a singular matrix fails the compares and is
    // printed.
    if (sum >= 3.99f && sum <= 4.01f) return;
    auto rows = [](const float* r) {
        for (int i = 0; i < 4; ++i)
            std::printf(" [ %3.3f, %3.3f, %3.3f, %3.3f ]\n", r[4 * i], r[4 * i + 1], r[4 * i + 2], r[4 * i + 3]);
    };
    std::printf("MATRIX %s >>>>>\n", title);
    rows(m);
    std::printf("concat with inverse %s >>>>>\n", title);
    rows(p);
}

}  // namespace demo
