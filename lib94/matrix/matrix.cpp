/*
 * Passes the 1994 matrix calls on to the functions of the same names in the global namespace. The
 * rotations first turn their angle into sine and cosine through sinCos, which reads the shared
 * angle mode gex_DegAngles. The leading :: is needed: without it a call such as gex_Concat would
 * find the function of this namespace and call itself without end.
 */
#include "lib94/matrix/matrix.h"

#include <cmath>

#include "lib/core/matrix.h"

namespace gex94 {

std::int32_t gex_DegAngles = 1;

float (*gex_IdMatrix(gex_MATRIX m))[4] { return ::gex_IdMatrix(m); }

void _concatenate(gex_MATRIX dst, const gex_MATRIX a, const gex_MATRIX b) { ::gex_Concat(dst, a, b); }
void gex_Concat(gex_MATRIX dst, const gex_MATRIX a, const gex_MATRIX b) { ::gex_Concat(dst, a, b); }

void gex_Translate(gex_MATRIX m, float x, float y, float z) { ::gex_Translate(m, x, y, z); }
void gex_Scale(gex_MATRIX m, float sx, float sy, float sz) { ::gex_Scale(m, sx, sy, sz); }

void sinCos(float angle, float* sa, float* ca) {
    // In degree mode 90 becomes about 1.5708, giving sine 1 and cosine near 0; in the other mode
    // 90 is taken as radians.
    const float radians = gex_DegAngles ? angle * gex_deg_to_rad : angle;
    *sa = std::sin(radians);
    *ca = std::cos(radians);
}

void _rotX(gex_MATRIX m, float angle) {
    float s, c;
    sinCos(angle, &s, &c);
    ::_rotX(m, s, c);
}

void _rotY(gex_MATRIX m, float angle) {
    float s, c;
    sinCos(angle, &s, &c);
    ::_rotY(m, s, c);
}

void _rotZ(gex_MATRIX m, float angle) {
    float s, c;
    sinCos(angle, &s, &c);
    ::_rotZ(m, s, c);
}

void gex_Rotate(gex_MATRIX m, float angle, int axis) {
    if (axis == 0)
        _rotX(m, angle);
    else if (axis == 1)
        _rotY(m, angle);
    else
        _rotZ(m, angle);
}

int gex_SetAngleMode(int mode) {
    gex_DegAngles = mode;
    return mode;
}

float (*gex_Invert(gex_MATRIX dst, const gex_MATRIX src))[4] {
    ::gex_Invert(dst, src);
    return dst;
}

void gex_XformPoint32(float dst[4], const float p[3], const gex_MATRIX m) { ::gex_XformPoint32(dst, p, m); }

void reset_angle_mode() { gex_DegAngles = 1; }

}  // namespace gex94
