// The 1994 library's matrices: its own angle mode over the shared arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/core/matrix.h"
#include "lib94/matrix/matrix.h"

namespace test94 {
namespace {

using gex94::gex_MATRIX;

// The angle mode is global to the library, so it is reset on both sides of each test.
class Matrix94 : public ::testing::Test {
protected:
    void SetUp() override { gex94::reset_angle_mode(); }
    void TearDown() override { gex94::reset_angle_mode(); }

    static void expect_near(const gex_MATRIX a, const gex_MATRIX b) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], 1e-5f) << r << "," << c;
    }
};

TEST_F(Matrix94, TranslationsAddUpInTheFourthRow) {
    gex_MATRIX m;
    EXPECT_EQ(gex94::gex_IdMatrix(m), m);
    gex94::gex_Translate(m, 1, 2, 3);
    gex94::gex_Translate(m, 1, 1, 1);
    // The offsets add per axis: 1 + 1 = 2 for x, 2 + 1 = 3 for y and 3 + 1 = 4 for z.
    EXPECT_EQ(m[3][0], 2.0f);
    EXPECT_EQ(m[3][2], 4.0f);
    const float origin[3] = {0, 0, 0};
    float p[4];
    gex94::gex_XformPoint32(p, origin, m);
    EXPECT_EQ(p[1], 3.0f);
    EXPECT_EQ(p[3], 1.0f);
}

TEST_F(Matrix94, RotationsFollowTheAngleModeOfThisLibrary) {
    gex_MATRIX m;
    gex94::gex_IdMatrix(m);
    // Axis 2 is z, and 90 counts as degrees after the reset: row 0 turns from (1, 0) to (0, 1).
    gex94::gex_Rotate(m, 90, 2);
    EXPECT_NEAR(m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[0][1], 1.0f, 1e-6f);
    gex94::gex_IdMatrix(m);
    gex94::gex_Rotate(m, 180, 1);
    EXPECT_NEAR(m[0][0], -1.0f, 1e-6f);
    EXPECT_NEAR(m[2][2], -1.0f, 1e-6f);

    // The current library's mode is its own.
    EXPECT_EQ(gex94::gex_SetAngleMode(0), 0);
    ::gex_DegAngles = 1;
    gex94::gex_IdMatrix(m);
    // _rotZ takes radians whatever the mode, so half of pi is a quarter turn.
    gex94::_rotZ(m, 3.14159265f / 2);
    EXPECT_NEAR(m[0][1], 1.0f, 1e-6f);
    gex94::gex_IdMatrix(m);
    // In mode 0 the angle goes in as radians, so the cosine of 90 radians, about -0.45, is
    // expected and not the 0 of a right angle.
    gex94::gex_Rotate(m, 90, 0);
    EXPECT_NEAR(m[1][1], std::cos(90.0f), 1e-5f);
}

TEST_F(Matrix94, InverseTimesMatrixIsTheIdentity) {
    gex_MATRIX m, inv, product, id;
    gex94::gex_IdMatrix(m);
    gex94::gex_Rotate(m, 30, 0);
    gex94::gex_Rotate(m, 45, 1);
    gex94::gex_Scale(m, 2, 2, 2);
    gex94::gex_Translate(m, 5, -3, 7);
    EXPECT_EQ(gex94::gex_Invert(inv, m), inv);
    gex94::_concatenate(product, m, inv);
    expect_near(product, gex94::gex_IdMatrix(id));
    // Source and destination may be the same matrix, and the result must equal the inverse
    // computed separately.
    gex94::gex_Invert(m, m);
    expect_near(m, inv);
    // dst may be a factor.
    gex94::gex_Concat(inv, inv, m);
    // Both factors held the same inverse, so its square, written to a separate matrix, is the
    // reference for the aliased call.
    gex94::_concatenate(product, m, m);
    expect_near(inv, product);
}

}  // namespace
}  // namespace test94
