/*
 * Does the library's 4 x 4 single-precision arithmetic for row vectors, with the translation in
 * the fourth row. Translation, scale and rotation multiply on the right in place and write just
 * the columns they change, so a point meets the operations in the order of the calls. gex_Rotate
 * takes its sine and cosine from sinCos, which reads the shared angle mode, so the mode has to be
 * set before an angle is passed.
 */
#include "lib/core/matrix.h"

#include <cmath>
#include <cstring>

std::int32_t gex_DegAngles = 1;

void identity(gex_MATRIX m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

float (*gex_IdMatrix(gex_MATRIX m))[4] {
    identity(m);
    return m;
}

void gex_Concat(gex_MATRIX dst, const gex_MATRIX a, const gex_MATRIX b) {
    // Through a temporary, so that dst may be one of the factors.
    gex_MATRIX product;
    // A point sent through the product meets a first and then b.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
    std::memcpy(dst, product, sizeof product);
}

void _concatenate(gex_MATRIX dst, const gex_MATRIX a, const gex_MATRIX b) { gex_Concat(dst, a, b); }

void gex_Translate(gex_MATRIX m, float x, float y, float z) {
    for (int r = 0; r < 4; ++r) {
        // In an affine matrix w is 0 in the first three rows and 1 in the last, so just the fourth
        // row moves; using w keeps the product right for other fourth columns too.
        const float w = m[r][3];
        m[r][0] += w * x;
        m[r][1] += w * y;
        m[r][2] += w * z;
    }
}

void gex_Scale(gex_MATRIX m, float sx, float sy, float sz) {
    for (int r = 0; r < 4; ++r) {
        // The fourth row is scaled as well, so an earlier translation grows with it: x moved by 1
        // and then scaled by 2 ends at 2.
        m[r][0] *= sx;
        m[r][1] *= sy;
        m[r][2] *= sz;
    }
}

void sinCos(float angle, float* s, float* c) {
    const float radians = gex_DegAngles ? angle * gex_deg_to_rad : angle;
    *s = std::sin(radians);
    *c = std::cos(radians);
}

void _rotX(gex_MATRIX m, float s, float c) {
    for (int r = 0; r < 4; ++r) {
        // Both old values are saved because the first assignment overwrites one that the second
        // needs. A quarter turn (s = 1, c = 0) takes +y to +z.
        const float y = m[r][1], z = m[r][2];
        m[r][1] = y * c - z * s;
        m[r][2] = y * s + z * c;
    }
}

void _rotY(gex_MATRIX m, float s, float c) {
    for (int r = 0; r < 4; ++r) {
        // The signs differ from _rotX, so that a quarter turn takes +z to +x.
        const float x = m[r][0], z = m[r][2];
        m[r][0] = x * c + z * s;
        m[r][2] = z * c - x * s;
    }
}

void _rotZ(gex_MATRIX m, float s, float c) {
    for (int r = 0; r < 4; ++r) {
        // A quarter turn takes +x to +y.
        const float x = m[r][0], y = m[r][1];
        m[r][0] = x * c - y * s;
        m[r][1] = x * s + y * c;
    }
}

void gex_Rotate(gex_MATRIX m, float angle, int axis) {
    float s, c;
    sinCos(angle, &s, &c);
    if (axis == 0)
        _rotX(m, s, c);
    else if (axis == 1)
        _rotY(m, s, c);
    else
        _rotZ(m, s, c);
}

void gex_Invert(gex_MATRIX dst, const gex_MATRIX src) {
    // Everything is read before dst is written, so dst may be src.
    const float a = src[0][0], b = src[0][1], c = src[0][2];
    const float d = src[1][0], e = src[1][1], f = src[1][2];
    const float g = src[2][0], h = src[2][1], i = src[2][2];
    const float tx = src[3][0], ty = src[3][1], tz = src[3][2];

    // These three serve twice, as the terms of the determinant and as the first column of the
    // adjugate. For a diagonal of 2, 4, 5, cof_a is 20 and det is 40, so m00 is 0.5.
    const float cof_a = e * i - h * f;
    const float cof_b = -(i * d - f * g);
    const float cof_c = h * d - e * g;
    const float det = a * cof_a + b * cof_b + c * cof_c;
    const float inv = 1.0f / det;

    // The adjugate (transposed cofactors) times 1/det.
    const float m00 = cof_a * inv, m01 = (c * h - b * i) * inv, m02 = (b * f - c * e) * inv;
    const float m10 = cof_b * inv, m11 = (a * i - c * g) * inv, m12 = (c * d - a * f) * inv;
    const float m20 = cof_c * inv, m21 = (b * g - a * h) * inv, m22 = (a * e - b * d) * inv;

    dst[0][0] = m00, dst[0][1] = m01, dst[0][2] = m02, dst[0][3] = 0.0f;
    dst[1][0] = m10, dst[1][1] = m11, dst[1][2] = m12, dst[1][3] = 0.0f;
    dst[2][0] = m20, dst[2][1] = m21, dst[2][2] = m22, dst[2][3] = 0.0f;
    // The new translation is the old one negated and sent through the inverted block: scale 2 with
    // translation 6 gives -3, and x = 1 goes to 8 and back to 1. The source's fourth column is
    // never read.
    dst[3][0] = -(tx * m00 + ty * m10 + tz * m20);
    dst[3][1] = -(tx * m01 + ty * m11 + tz * m21);
    dst[3][2] = -(tx * m02 + ty * m12 + tz * m22);
    dst[3][3] = 1.0f;
}

void gex_XformPoint32(float dst[4], const float p[3], const gex_MATRIX m) {
    // Copied first because dst may be p. The result is not divided by its fourth component.
    const float x = p[0], y = p[1], z = p[2];
    for (int i = 0; i < 4; ++i) dst[i] = x * m[0][i] + y * m[1][i] + z * m[2][i] + m[3][i];
}

void gex_XformPoint(float dst[4], const float p[3], const gex_MATRIX m) { gex_XformPoint32(dst, p, m); }

void gex_SetAngleMode(int mode) { gex_DegAngles = mode; }
