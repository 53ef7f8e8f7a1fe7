// The pointing helpers of the camera module: look_at and groundsect.
#include <gtest/gtest.h>

#include <cmath>

#include "camera_rig.h"
#include "lib/core/matrix.h"

namespace {

using camera_test::CameraRig;

TEST(LookAt, PointsTheLineOfSightAtTheTarget) {
    CameraRig rig(gex::Build::soar);
    struct Case {
        float eye[3], target[3];
    };
    // Straight ahead, a quarter turn to the side, a downward diagonal, and a target behind and
    // above, so yaw and pitch are tried with both signs.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, -10}},
        {{1, 2, 3}, {11, 2, 3}},
        {{0, 5, 0}, {-4, 1, -4}},
        {{3, 0, 3}, {0, 4, 7}},
    };
    for (const Case& c : cases) {
        soar::look_at(rig.eye, c.eye, c.target, 0.0f);
        const float (*m)[4] = rig.head->matrix;
        float d[3], len = 0;
        for (int i = 0; i < 3; ++i) {
            d[i] = c.target[i] - c.eye[i];
            len += d[i] * d[i];
        }
        len = std::sqrt(len);
        for (int i = 0; i < 3; ++i) {
            // Row 2 is the camera's z axis in world space and the sight runs along -z, hence the
            // minus. For the third case each component is -4 / 6.93 = -0.577.
            EXPECT_NEAR(-m[2][i], d[i] / len, 1e-4) << i;
            EXPECT_EQ(m[3][i], c.eye[i]);
        }
        EXPECT_NEAR(m[0][1], 0.0f, 1e-5);  // no roll: the x axis stays level
    }
    // The board holds the eye of the last case, so look_at also sends the matrix.
    EXPECT_EQ(rig.board_matrix(rig.head, 12), 3.0f);
}

TEST(GroundSect, FindsWhereADownwardSightMeetsTheGround) {
    CameraRig rig(gex::Build::soar);
    gex_MATRIX hit;
    identity(hit);
    // Level sight: no ground point.
    gex_Translate(rig.head->matrix, 0, 10, 0);
    EXPECT_EQ(soar::groundsect(hit, rig.eye), 0);
    // Pitched down by 45 degrees from (0, 10, 0): the ground 10 ahead on -z.
    identity(rig.head->matrix);
    // Turn first, then lift. The other order would swing the eye to about (0, 7.07, -7.07) and
    // move the hit to z = -14.1.
    gex_Rotate(rig.head->matrix, -45.0f, 0);
    gex_Translate(rig.head->matrix, 0, 10, 0);
    ASSERT_EQ(soar::groundsect(hit, rig.eye), 1);
    EXPECT_NEAR(hit[3][0], 0.0f, 1e-5);
    EXPECT_EQ(hit[3][1], 0.0f);
    EXPECT_NEAR(hit[3][2], -10.0f, 1e-4);
    // Below the ground: none.
    rig.head->matrix[3][1] = -1.0f;
    EXPECT_EQ(soar::groundsect(hit, rig.eye), 0);
}

TEST(Atan2Deg, NearlyVerticalGivesPlusOrMinusNinety) {
    // A second argument close to zero skips the arctangent, which would give 89.7 here. The sign
    // comes from the first argument, and zero counts as negative.
    EXPECT_EQ(soar::_atan2deg(1.0f, 0.005f), 90.0f);
    EXPECT_EQ(soar::_atan2deg(0.0f, 0.0f), -90.0f);
    EXPECT_NEAR(soar::_atan2deg(1.0f, 1.0f), 45.0f, 1e-5);
    EXPECT_NEAR(soar::_atan2deg(0.0f, -1.0f), 180.0f, 1e-5);
}

}  // namespace
