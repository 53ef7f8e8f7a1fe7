/*
 * Checks the 4 x 4 matrix routines, which treat points as row vectors: the translation sits in the
 * fourth row, and rotations and scales multiply from the right, so they also act on a translation
 * made earlier. Angles are read according to the global gex_DegAngles, which the fixture saves and
 * restores around each test. Results in small whole numbers are compared exactly, those that pass
 * through sines and cosines within a tolerance.
 */
#include <gtest/gtest.h>

#include "lib/core/matrix.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float tolerance = 1e-5f;

// The angle mode is global, so a test that switches to radians would otherwise change the
// rotations of the tests after it.
struct MatrixTest : ::testing::Test {
    void SetUp() override { saved_mode_ = gex_DegAngles; }
    void TearDown() override { gex_DegAngles = saved_mode_; }
    std::int32_t saved_mode_ = 1;
};

// Checks all sixteen elements without stopping at the first difference. A tolerance of 0 asks for
// equal values.
void expect_matrix_near(const gex_MATRIX actual, const gex_MATRIX expected, float tol = tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[r][c], expected[r][c], tol) << "element [" << r << "][" << c << "]";
}

void expect_identity(const gex_MATRIX m, float tol = tolerance) {
    gex_MATRIX id;
    identity(id);
    expect_matrix_near(m, id, tol);
}

// A general affine matrix: rotations about two axes, a non-uniform scale and a
// translation, so that a transposed or misplaced cofactor shows in the inverse.
void general_affine(gex_MATRIX m) {
    gex_IdMatrix(m);
    gex_Rotate(m, 30.0f, 0);
    gex_Rotate(m, -70.0f, 1);
    gex_Scale(m, 2.0f, 0.5f, 3.0f);
    // Touches only the upper 3 x 3 part, so the fourth column stays 0, 0, 0, 1 and the matrix
    // stays affine.
    m[0][1] += 0.25f;  // a shear as well
    gex_Translate(m, 10.0f, -4.0f, 7.5f);
}

TEST_F(MatrixTest, StartsInDegrees) { EXPECT_EQ(saved_mode_, 1); }

TEST_F(MatrixTest, IdMatrixReturnsItsArgument) {
    gex_MATRIX m;
    // Filled with 9 so that the identity check fails for any element gex_IdMatrix does not write.
    for (auto& row : m)
        for (float& v : row) v = 9.0f;
    // Both sides decay to pointers: this compares addresses, not elements.
    EXPECT_EQ(gex_IdMatrix(m), m);
    expect_identity(m, 0.0f);
}

TEST_F(MatrixTest, TranslateSetsAndThenAddsTheFourthRow) {
    gex_MATRIX m;
    gex_IdMatrix(m);
    gex_Translate(m, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(m[3][0], 1.0f);
    EXPECT_EQ(m[3][1], 2.0f);
    EXPECT_EQ(m[3][2], 3.0f);
    EXPECT_EQ(m[3][3], 1.0f);
    // The second call adds to the first: 1 + 10, 2 + 20 and 3 + 30.
    gex_Translate(m, 10.0f, 20.0f, 30.0f);
    EXPECT_EQ(m[3][0], 11.0f);
    EXPECT_EQ(m[3][1], 22.0f);
    EXPECT_EQ(m[3][2], 33.0f);
    EXPECT_EQ(m[0][0], 1.0f);
    EXPECT_EQ(m[2][3], 0.0f);
}

TEST_F(MatrixTest, ScaleAfterTranslateScalesTheTranslation) {
    gex_MATRIX m;
    gex_IdMatrix(m);
    gex_Translate(m, 1.0f, 2.0f, 3.0f);
    gex_Scale(m, 2.0f, 3.0f, 4.0f);
    // The fourth row is scaled too: 1 * 2, 2 * 3 and 3 * 4 give 2, 6, 12.
    const gex_MATRIX expected = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {2, 6, 12, 1}};
    expect_matrix_near(m, expected, 0.0f);
}

TEST_F(MatrixTest, RotateNinetyDegreesAboutEachAxis) {
    // Axis 0 is x and 1 is y. The cases 7 and -1 expect the same matrix as axis 2, so a number
    // outside the range is taken as z and not refused.
    struct Case {
        int axis;
        gex_MATRIX expected;
    };
    // m x R for the row-vector rotations: x -> y about z, y -> z about x, z -> x about y.
    const Case cases[] = {
        {0, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}},
        {1, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}},
        {2, {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {7, {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {-1, {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        gex_MATRIX m;
        gex_IdMatrix(m);
        gex_Rotate(m, 90.0f, c.axis);
        expect_matrix_near(m, c.expected);
    }
}

TEST_F(MatrixTest, RotatePostMultipliesAllFourRows) {
    gex_MATRIX m;
    gex_IdMatrix(m);
    // Rotating the row (1, 0, 5) by 90 degrees about z turns x into y and gives (0, 1, 5).
    gex_Translate(m, 1.0f, 0.0f, 5.0f);
    gex_Rotate(m, 90.0f, 2);
    // The translation turns with the rotation, z stays.
    EXPECT_NEAR(m[3][0], 0.0f, tolerance);
    EXPECT_NEAR(m[3][1], 1.0f, tolerance);
    EXPECT_EQ(m[3][2], 5.0f);
    EXPECT_EQ(m[3][3], 1.0f);
}

TEST_F(MatrixTest, AngleModeZeroTakesRadians) {
    gex_SetAngleMode(0);
    EXPECT_EQ(gex_DegAngles, 0);
    gex_MATRIX m;
    gex_IdMatrix(m);
    // Now 90 means radians: the cosine is about -0.448 and the sine about 0.894, far from the 0
    // and 1 that degrees would give.
    gex_Rotate(m, 90.0f, 2);
    EXPECT_NEAR(m[0][0], std::cos(90.0f), tolerance);
    EXPECT_NEAR(m[0][1], std::sin(90.0f), tolerance);

    gex_SetAngleMode(1);
    float s, c;
    // sinCos follows the same mode and returns the sine first.
    sinCos(180.0f, &s, &c);
    EXPECT_NEAR(s, 0.0f, tolerance);
    EXPECT_NEAR(c, -1.0f, tolerance);
}

TEST_F(MatrixTest, ConcatMultipliesAndMayOverwriteEitherFactor) {
    const gex_MATRIX a = {{1, 2, 0, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {1, 1, 1, 1}};
    const gex_MATRIX b = {{2, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    // This is a times b: the first row is 1 * (2, 0, 0, 0) + 2 * (1, 1, 0, 0) = (4, 2, 0, 0). The
    // other order would start with (2, 4, 0, 0).
    const gex_MATRIX ab = {{4, 2, 0, 0}, {1, 1, 3, 0}, {8, 0, 1, 0}, {8, 7, 8, 1}};
    gex_MATRIX dst;
    gex_Concat(dst, a, b);
    expect_matrix_near(dst, ab, 0.0f);

    gex_MATRIX left, right;
    std::memcpy(left, a, sizeof left);
    std::memcpy(right, b, sizeof right);
    // The destination is also a factor, so the product must not overwrite elements that are still
    // to be read. The call after it checks the same for the right-hand factor.
    gex_Concat(left, left, b);
    expect_matrix_near(left, ab, 0.0f);
    _concatenate(right, a, right);
    expect_matrix_near(right, ab, 0.0f);
}

TEST_F(MatrixTest, InvertTimesMatrixIsIdentity) {
    gex_MATRIX rigid;
    gex_IdMatrix(rigid);
    gex_Rotate(rigid, 37.0f, 1);
    gex_Translate(rigid, 3.0f, -2.0f, 9.0f);
    gex_MATRIX general;
    general_affine(general);

    // The product is taken in both orders, and the fourth column of the inverse must be exact,
    // without rounding error.
    for (auto* m : {&rigid, &general}) {
        gex_MATRIX inverse, product;
        gex_Invert(inverse, *m);
        gex_Concat(product, inverse, *m);
        expect_identity(product);
        gex_Concat(product, *m, inverse);
        expect_identity(product);
        EXPECT_EQ(inverse[0][3], 0.0f);
        EXPECT_EQ(inverse[3][3], 1.0f);
    }
}

TEST_F(MatrixTest, InvertInPlace) {
    gex_MATRIX m, inverse;
    general_affine(m);
    gex_Invert(inverse, m);
    // Source and destination are the same matrix; the result must equal the separate inverse
    // exactly.
    gex_Invert(m, m);
    expect_matrix_near(m, inverse, 0.0f);
}

TEST_F(MatrixTest, XformPointOfOriginIsTheFourthRow) {
    gex_MATRIX m;
    general_affine(m);
    const float origin[3] = {0, 0, 0};
    float out[4];
    // With x, y and z all 0 only the fourth row is left, so the result is exact even for this
    // general matrix.
    gex_XformPoint32(out, origin, m);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], m[3][i]);
}

TEST_F(MatrixTest, XformPointIsTheRowVectorProduct) {
    const gex_MATRIX m = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    // The fourth component counts as 1: p[0] becomes 1 - 5 + 18 + 13 = 27, where using 99 would
    // add 99 * 13. Working in place also requires all three inputs to be read before the first
    // result is stored.
    gex_POINT p = {1, -1, 2, 99};  // w is not read
    gex_XformPoint(p, p, m);       // the older name, in place
    EXPECT_EQ(p[0], 1 - 5 + 18 + 13.0f);
    EXPECT_EQ(p[1], 2 - 6 + 20 + 14.0f);
    EXPECT_EQ(p[2], 3 - 7 + 22 + 15.0f);
    EXPECT_EQ(p[3], 4 - 8 + 24 + 16.0f);
}

}  // namespace
