// Matrices of the command interface: rotations, translations and scales
// before and after, the matrix pairs that keep an inverse, concatenation.
#include <gtest/gtest.h>

#include <cstring>

#include "cmdif/matrix.h"

namespace {

using namespace cmdif;

// Starts as the identity, so the first rotation, translation or scale put on a fresh M is its
// whole content. Plain assignment copies all sixteen floats, which lets a test branch several
// products from one start.
struct M {
    float v[16];
    M() { matIdentity(v); }
};

void expect_near(const float* a, const float* b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "element " << i;
}

// The row vector p times m.
std::array<float, 3> apply(const float* m, float x, float y, float z) {
    // Translation sits in elements 12 to 14 and each basis vector is a row of four. The point's
    // fourth coordinate is taken as 1 and no fourth output is formed, so this holds for affine
    // matrices.
    std::array<float, 3> out{};
    for (int c = 0; c < 3; ++c) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
    return out;
}

TEST(CmdifMatrix, PositiveAnglesTurnEachAxisTowardsTheNext) {
    struct Case {
        int axis;
        std::array<float, 3> from, to;
    };
    // Axis 7 expects the same turn as axis 2: a number outside 0 to 2 still rotates, about z, and
    // does not leave the matrix alone.
    for (const Case c : {Case{0, {0, 1, 0}, {0, 0, 1}}, Case{1, {0, 0, 1}, {1, 0, 0}}, Case{2, {1, 0, 0}, {0, 1, 0}},
                         Case{7, {1, 0, 0}, {0, 1, 0}}}) {
        // On an identity both orders give the same matrix, so the flag must not change the result
        // or the sign of the angle.
        for (int after : {0, 1}) {
            M m;
            matRotate(m.v, 90, c.axis, after);
            const auto p = apply(m.v, c.from[0], c.from[1], c.from[2]);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.to[i], 1e-6f) << "axis " << c.axis << " after " << after;
        }
    }
}

TEST(CmdifMatrix, BeforeAndAfterOrderTheProduct) {
    M t;
    matTranslate(t.v, 1, 2, 3, 1);
    M r;
    matRotZ(r.v, 30, 1);
    M after = r;
    matTranslate(after.v, 1, 2, 3, 1);  // r . T
    M expected;
    matMultiply(expected.v, r.v, t.v);
    expect_near(after.v, expected.v);
    M before = r;
    matTranslate(before.v, 1, 2, 3, 0);  // T . r
    matMultiply(expected.v, t.v, r.v);
    expect_near(before.v, expected.v);
    M s = r;
    matScale(s.v, 2, 3, 4, 0);
    // Scaling before the rotation multiplies whole rows: element 4 opens the second row and takes
    // the y factor, -0.5 * 3 = -1.5. Scaled after, it would take the x factor and become -1.
    EXPECT_NEAR(s.v[0], 2 * r.v[0], 1e-6f);
    EXPECT_NEAR(s.v[4], 3 * r.v[4], 1e-6f);
}

TEST(CmdifMatrix, PairsKeepTheirInverse) {
    M m, inverse;
    matIdentityPair(m.v, inverse.v);
    matRotatePair(m.v, inverse.v, 90, 1);
    M product;
    matMultiply(product.v, m.v, inverse.v);
    expect_near(product.v, M().v);

    // Goes on from the rotated pair. Each step on one side of m must be undone on the other side
    // of the inverse, since the inverse of m . T is inverse(T) . inverse(m); mixing kinds and
    // orders shows up a step put on the wrong side.
    matTranslatePair(m.v, inverse.v, 5, -2, 7);
    matScalePair(m.v, inverse.v, 2, 4, 0.5f);
    matRotatePair(m.v, inverse.v, -33, 0);
    matTranslatePair(m.v, inverse.v, 1, 1, 1);
    matMultiply(product.v, m.v, inverse.v);
    expect_near(product.v, M().v);
    matMultiply(product.v, inverse.v, m.v);
    expect_near(product.v, M().v);
}

TEST(CmdifMatrix, AffineInverseUndoesTheMatrix) {
    M m;
    matRotY(m.v, 37, 1);
    // The uneven scale between two rotations leaves rows that are neither of unit length nor at
    // right angles, so transposing the upper part would not pass for an inverse.
    matScale(m.v, 2, 0.5f, 3, 1);
    matRotX(m.v, -20, 1);
    matTranslate(m.v, 4, -5, 6, 1);
    M inverse, product;
    matInvert(inverse.v, m.v);
    matMultiply(product.v, m.v, inverse.v);
    expect_near(product.v, M().v);
    M in_place = m;
    matInvert(in_place.v, in_place.v);
    expect_near(in_place.v, inverse.v);
}

TEST(CmdifMatrix, ConcatMayWriteOverItsOperands) {
    M a, b;
    matRotX(a.v, 20, 1);
    matTranslate(a.v, 1, 0, 0, 1);
    matScale(b.v, 2, 2, 2, 1);
    matRotY(b.v, 45, 1);
    M ab, ba;
    matMultiply(ab.v, a.v, b.v);
    matMultiply(ba.v, b.v, a.v);
    // The destination is also the left operand, so a result written element by element would spoil
    // values still to be read. Flag 1 gives a . b, flag 0 gives b . a.
    M m = a;
    matConcat(m.v, m.v, b.v, 1);
    expect_near(m.v, ab.v);
    // The first matConcat overwrote m, so it is set back to a before the other order is tried.
    m = a;
    matConcat(m.v, m.v, b.v, 0);
    expect_near(m.v, ba.v);
}

TEST(CmdifMatrix, SinCosTakesDegrees) {
    float s = 0, c = 0;
    // Read as radians, 30 would give a sine near -0.99 instead of 0.5.
    matSinCos(&s, &c, 30);
    EXPECT_NEAR(s, 0.5f, 1e-6f);
    EXPECT_NEAR(c, 0.8660254f, 1e-6f);
}

}  // namespace
