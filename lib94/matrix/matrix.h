#pragma once
// The 1994 library's 4 x 4 matrices (row vectors, translation in the fourth
// row). The arithmetic is the current library's; what differs is the angle
// mode, which this library keeps for itself, the rotations that take their
// angle, and the results that return the matrix.
#include <cstdint>

#include "lib94/nodes/nodes.h"

namespace gex94 {

// Nonzero: angle arguments are in degrees. 1 at start.
extern std::int32_t gex_DegAngles;

// m := identity; returns m.
float (*gex_IdMatrix(gex_MATRIX m))[4];

// dst := a x b; dst may be a or b.
void _concatenate(gex_MATRIX dst, const gex_MATRIX a, const gex_MATRIX b);
void gex_Concat(gex_MATRIX dst, const gex_MATRIX a, const gex_MATRIX b);

// m := m x T, T the identity with fourth row (x, y, z, 1).
void gex_Translate(gex_MATRIX m, float x, float y, float z);
// m := m x S, S diagonal (sx, sy, sz, 1).
void gex_Scale(gex_MATRIX m, float sx, float sy, float sz);

// Sine and cosine of an angle in the current angle mode.
void sinCos(float angle, float* sa, float* ca);

// m := m x R for the rotation about one axis.
void _rotX(gex_MATRIX m, float angle);
void _rotY(gex_MATRIX m, float angle);
void _rotZ(gex_MATRIX m, float angle);
// Axis 0 about x, 1 about y, any other value about z.
void gex_Rotate(gex_MATRIX m, float angle, int axis);

// gex_DegAngles := mode; returns mode.
int gex_SetAngleMode(int mode);

// dst := inverse of the affine src; dst may be src; returns dst. A singular
// block is not detected.
float (*gex_Invert(gex_MATRIX dst, const gex_MATRIX src))[4];

// dst := (p, 1) x m, four components.
void gex_XformPoint32(float dst[4], const float p[3], const gex_MATRIX m);

// Puts the angle mode back to program start (tests).
void reset_angle_mode();

}  // namespace gex94
