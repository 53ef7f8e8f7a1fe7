#pragma once
// The library's 4 x 4 transforms: identity, product, post-multiplication by
// translation, rotation and scale, affine inverse and point transformation,
// and the same operations on a DCS's own matrix. All of them change host data
// only; a DCS's new matrix reaches the board when the DCS is flushed.
#include "lib/core/gex_math_types.h"

#include <cstdint>

struct s_gexdcs;
typedef s_gexdcs gex_DCS;

// Nonzero: angle arguments are in degrees. 1 at start.
extern std::int32_t gex_DegAngles;

// The degree-to-radian factor, in single precision as the library uses it.
constexpr float gex_deg_to_rad = 0.017453292f;

// Sets m to the identity (the DCS initialiser's helper).
void identity(gex_MATRIX m);

// m = identity; returns m.
float (*gex_IdMatrix(gex_MATRIX m))[4];

// dst = a x b. dst may be a or b.
void gex_Concat(gex_MATRIX dst, const gex_MATRIX a, const gex_MATRIX b);
void _concatenate(gex_MATRIX dst, const gex_MATRIX a, const gex_MATRIX b);

// m = m x T, T the identity with fourth row (x, y, z, 1).
void gex_Translate(gex_MATRIX m, float x, float y, float z);
// m = m x S, S diagonal (sx, sy, sz, 1).
void gex_Scale(gex_MATRIX m, float sx, float sy, float sz);

// Sine and cosine of an angle given in the current angle mode.
void sinCos(float angle, float* s, float* c);

// m = m x R for the rotation of the axis (row-vector convention).
void _rotX(gex_MATRIX m, float s, float c);
void _rotY(gex_MATRIX m, float s, float c);
void _rotZ(gex_MATRIX m, float s, float c);
// Axis 0 rotates about x, 1 about y, any other value about z.
void gex_Rotate(gex_MATRIX m, float angle, int axis);

// dst = inverse of the affine src; dst may be src. A singular upper 3 x 3
// block is not detected: its inverse holds infinities or NaNs.
void gex_Invert(gex_MATRIX dst, const gex_MATRIX src);

// dst = (p, 1) x m, all four components. dst may be p.
void gex_XformPoint32(float dst[4], const float p[3], const gex_MATRIX m);
// The older builds' name of the same function.
void gex_XformPoint(float dst[4], const float p[3], const gex_MATRIX m);

// Sets gex_DegAngles.
void gex_SetAngleMode(int mode);

// The same operations on a DCS's matrix. A NULL DCS is fatal.
void gex_IdMatrixDCS(gex_DCS* dcs);
void gex_TranslateDCS(gex_DCS* dcs, float x, float y, float z);
void gex_RotateDCS(gex_DCS* dcs, float angle, int axis);
void gex_ScaleDCS(gex_DCS* dcs, float sx, float sy, float sz);
