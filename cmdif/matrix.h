#pragma once
// Matrices of the command interface: 16 floats, row-major, points as row
// vectors (p' = p . M), translation in elements 12 to 14. Angles in degrees.
// `after` nonzero applies the operation after the matrix (m := m . X),
// zero before it (m := X . m).
namespace cmdif {

constexpr float degrees_to_radians = 0.0174532924f;

void matIdentity(float* m);
// m := a . b through a temporary, so m may be a or b.
void matMultiply(float* m, const float* a, const float* b);
// dst := the inverse of the affine src (fourth column 0, 0, 0, 1); dst may be src.
void matInvert(float* dst, const float* src);

void matSinCos(float* sine, float* cosine, float angle);
void matRotX(float* m, float angle, int after);
void matRotY(float* m, float angle, int after);
void matRotZ(float* m, float angle, int after);
// Axis 0: x, 1: y, anything else: z.
void matRotate(float* m, float angle, int axis, int after);
void matTranslate(float* m, float x, float y, float z, int after);
void matScale(float* m, float x, float y, float z, int after);

// A matrix and its inverse kept together.
void matIdentityPair(float* m, float* inverse);
void matTranslatePair(float* m, float* inverse, float x, float y, float z);
void matRotatePair(float* m, float* inverse, float angle, int axis);
void matScalePair(float* m, float* inverse, float x, float y, float z);
// Order nonzero: m := a . b; zero: m := b . a.
void matConcat(float* m, const float* a, const float* b, int order);

}  // namespace cmdif
