/*
 * Builds, combines and inverts 4x4 row-vector transforms in place. The rotation calls funnel into
 * rotate_plane, which touches two rows or two columns; matTranslate and matScale fill a temporary
 * matrix and go through apply, which relies on matMultiply accepting its destination as an
 * operand. The Pair calls change a matrix on its right and its inverse on its left, so the two
 * stay inverses provided they started that way.
 */
#include "cmdif/matrix.h"

#include <cmath>
#include <cstring>

namespace cmdif {
namespace {

// Rotation in the plane of axes i and j: after, on columns i and j of every
// row; before, on rows i and j. A positive angle turns i towards j.
void rotate_plane(float* m, float angle, int i, int j, int after) {
    float s = 0;
    float c = 0;
    matSinCos(&s, &c, angle);
    if (after) {
        for (int r = 0; r < 4; ++r) {
            float* row = m + 4 * r;
            const float a = row[i];
            const float b = row[j];
            // At 90 degrees a row holding 1 in column i and 0 in column j ends as 0 and 1. Both
            // old values are saved first because both results need them.
            row[i] = a * c - b * s;
            row[j] = a * s + b * c;
        }
        return;
    }
    for (int k = 0; k < 4; ++k) {
        const float a = m[4 * i + k];
        const float b = m[4 * j + k];
        m[4 * i + k] = c * a + s * b;
        m[4 * j + k] = -s * a + c * b;
    }
}

void apply(float* m, const float* x, int after) {
    if (after)
        matMultiply(m, m, x);
    else
        matMultiply(m, x, m);
}

}  // namespace

void matIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void matMultiply(float* m, const float* a, const float* b) {
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
            t[4 * r + c] = sum;
        }
    std::memcpy(m, t, sizeof t);
}

void matInvert(float* dst, const float* src) {
    auto m = [src](int r, int c) { return src[4 * r + c]; };
    float block[9];
    // Cofactors of the first row go down the first column of block, which makes it the transposed
    // cofactor matrix; the same three then give the determinant.
    block[0] = m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2);
    block[3] = -(m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2));
    block[6] = m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1);
    const float inv = 1.0f / (m(0, 0) * block[0] + m(0, 1) * block[3] + m(0, 2) * block[6]);
    block[1] = -(m(0, 1) * m(2, 2) - m(2, 1) * m(0, 2));
    block[4] = m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2);
    block[7] = -(m(0, 0) * m(2, 1) - m(2, 0) * m(0, 1));
    block[2] = m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2);
    block[5] = -(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2));
    block[8] = m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1);
    for (float& v : block) v *= inv;
    // Copied because dst may be src: writing dst[12] would otherwise change the translation that
    // the next two sums still need.
    const float t[3] = {m(3, 0), m(3, 1), m(3, 2)};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) dst[4 * r + c] = block[3 * r + c];
        dst[4 * r + 3] = 0;
    }
    for (int c = 0; c < 3; ++c) dst[12 + c] = -(t[0] * block[c] + t[1] * block[3 + c] + t[2] * block[6 + c]);
    dst[15] = 1;
}

void matSinCos(float* sine, float* cosine, float angle) {
    const float radians = angle * degrees_to_radians;
    *sine = std::sin(radians);
    *cosine = std::cos(radians);
}

void matRotX(float* m, float angle, int after) { rotate_plane(m, angle, 1, 2, after); }
// Axes 2 then 0 keep the cyclic order, so a positive angle turns z towards x.
void matRotY(float* m, float angle, int after) { rotate_plane(m, angle, 2, 0, after); }
void matRotZ(float* m, float angle, int after) { rotate_plane(m, angle, 0, 1, after); }

void matRotate(float* m, float angle, int axis, int after) {
    if (axis == 0)
        matRotX(m, angle, after);
    else if (axis == 1)
        matRotY(m, angle, after);
    else
        matRotZ(m, angle, after);
}

void matTranslate(float* m, float x, float y, float z, int after) {
    float t[16];
    matIdentity(t);
    t[12] = x;
    t[13] = y;
    t[14] = z;
    apply(m, t, after);
}

void matScale(float* m, float x, float y, float z, int after) {
    float s[16];
    matIdentity(s);
    s[0] = x;
    s[5] = y;
    s[10] = z;
    apply(m, s, after);
}

void matIdentityPair(float* m, float* inverse) {
    matIdentity(m);
    matIdentity(inverse);
}

void matTranslatePair(float* m, float* inverse, float x, float y, float z) {
    for (int r = 0; r < 4; ++r) {
        float* row = m + 4 * r;
        row[0] += row[3] * x;
        row[1] += row[3] * y;
        row[2] += row[3] * z;
    }
    // Left-multiplying by the opposite translation alters just the last row. From an identity
    // pair, (1, 2, 3) puts 1, 2, 3 in m and -1, -2, -3 here.
    for (int k = 0; k < 3; ++k) inverse[12 + k] -= x * inverse[k] + y * inverse[4 + k] + z * inverse[8 + k];
}

void matRotatePair(float* m, float* inverse, float angle, int axis) {
    matRotate(m, angle, axis, 1);
    // The inverse of m . R is the inverse of R times the inverse of m, so the opposite angle goes
    // before, not after.
    matRotate(inverse, -angle, axis, 0);
}

void matScalePair(float* m, float* inverse, float x, float y, float z) {
    for (int r = 0; r < 4; ++r) {
        m[4 * r] *= x;
        m[4 * r + 1] *= y;
        m[4 * r + 2] *= z;
    }
    // The factors must be nonzero. A factor of 2 doubles a column of m and halves the matching row
    // of inverse.
    const float reciprocal[3] = {1.0f / x, 1.0f / y, 1.0f / z};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) inverse[4 * r + k] *= reciprocal[r];
}

void matConcat(float* m, const float* a, const float* b, int order) {
    if (order)
        matMultiply(m, a, b);
    else
        matMultiply(m, b, a);
}

}  // namespace cmdif
