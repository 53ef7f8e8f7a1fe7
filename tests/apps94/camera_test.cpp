// The viewers' camera through the program seam: the keyboard flights of
// drift and driftd with scripted keys, playback along the example spline,
// drifte's look-at flight, and the two tangent rules of the spline reader.
#include "program_fixture.h"

#include <cmath>

#include "apps94/drift/spline94.h"

namespace test_apps94 {
namespace {

class CameraRun : public ProgramTest {
protected:
    RunResult fly(const std::string& build, const std::string& keys, int frames,
                  std::vector<std::string> args = {}) {
        keys_.type(keys);
        if (frames > 0) frame_limit(frames);
        args.insert(args.begin(), build == "drift" || build == "driftb" ? "drift.scn"
                                  : build == "driftc"                    ? "driftc.scn"
                                                                         : "driftd.scn");
        return run_drift(build, args);
    }
    const float* translation() const { return viewer_->eye()->matrix[3]; }
    void expect_view_on_board() const { EXPECT_EQ(twin_image(viewer_->eye()), host_image(viewer_->eye())); }
};

TEST_F(CameraRun, DriftFliesFromItsStartPoseAndEndsOnEscape) {
    const RunResult r = fly("drift", "5\033", 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("rate:  ....<exit>\n"), std::string::npos) << r.out;
    // One frame at the reset speed step 0.2 from START's (0, 5, 40).
    EXPECT_FLOAT_EQ(translation()[0], 0.0f);
    EXPECT_FLOAT_EQ(translation()[1], 5.0f);
    EXPECT_FLOAT_EQ(translation()[2], 39.8f);
    expect_view_on_board();
}

TEST_F(CameraRun, DriftdHasNoExitKeyAndDoublesTheForwardStep) {
    const RunResult r = fly("driftd", "5\033", 4);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("<exit>"), std::string::npos);
    EXPECT_NEAR(translation()[2], -4 * 0.6f, 1e-5);
    expect_view_on_board();
}

TEST_F(CameraRun, ArrowKeysTakeTwoFramesAndMoveByOneStep) {
    keys_.press_extended(platform::scan::up);
    keys_.press_extended(platform::scan::right);
    fly("driftf", "", 5);
    // Up is read in frame 2, right in frame 4.
    EXPECT_NEAR(translation()[1], 5.0f + 4 * 0.3f, 1e-5);
    EXPECT_NEAR(translation()[0], 2 * 0.3f, 1e-5);
}

TEST_F(CameraRun, TurnKeysAddTheSpinStepToTheRates) {
    fly("driftd", "446", 4);
    // Rates 0.3, 0.6, 0.3 after the three frames that read the keys.
    EXPECT_NEAR(viewer_->camera().yaw(), 0.3f + 0.6f + 0.3f + 0.3f, 1e-5);
    const float yaw = viewer_->camera().yaw() * 3.14159265f / 180.0f;
    EXPECT_NEAR(viewer_->eye()->matrix[0][0], std::cos(yaw), 1e-5);
    expect_view_on_board();
}

TEST_F(CameraRun, PlusRaisesTheStepsInDotsUntilTheBell) {
    const RunResult r = fly("drift", std::string(38, '+'), 38);
    EXPECT_NEAR(viewer_->camera().spin_step(), 2.0f, 1e-3);
    EXPECT_NEAR(viewer_->camera().speed_step(), 2.0f, 1e-3);
    EXPECT_NE(r.out.find("rate:  ...." + std::string(36, '.') + "\a\a"), std::string::npos) << r.out;
}

TEST_F(CameraRun, MinusTakesDotsBackAndStopsAboveTheSmallestStep) {
    const RunResult r = fly("driftb", "-----", 5);
    EXPECT_NEAR(viewer_->camera().spin_step(), 0.05f, 1e-5);
    EXPECT_NE(r.out.find("\b \b\b \b\b \b\a\a"), std::string::npos) << r.out;
}

TEST_F(CameraRun, SStoresTheStartPoseInDriftButNotInDriftc) {
    RunResult r = fly("drift", "5s", 3);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Position set:  x 0.000000, y 5.000000, z 39.799999\n"), std::string::npos) << r.out;
    // The reset after it puts the camera back on the stored pose.
    EXPECT_NEAR(translation()[2], 39.8f, 1e-5);

    r = fly("driftc", "5s", 3);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Position set"), std::string::npos);
    EXPECT_NEAR(translation()[2], -3 * 0.2f, 1e-5);
}

TEST_F(CameraRun, EnterResetsToTheStartPose) {
    const RunResult r = fly("drift", "55\r", 4);
    EXPECT_NE(r.out.find("<reset>\nrate:  ...."), std::string::npos);
    EXPECT_FLOAT_EQ(translation()[2], 40.0f);
}

TEST_F(CameraRun, SplinePlaybackStartsOnTheFirstKnotAndFollowsTheRing) {
    RunResult r = fly("drift", "", 1, {"camera.spl"});
    EXPECT_NE(r.out.find("4 cntl points\nmalloced knots\nclosing spline file\npatched up 4 knots\n"
                         "approximating velocities\ncomputing cubics\n"),
              std::string::npos)
        << r.out;
    EXPECT_FLOAT_EQ(translation()[0], 0.0f);
    EXPECT_FLOAT_EQ(translation()[1], 5.0f);
    EXPECT_FLOAT_EQ(translation()[2], 40.0f);

    // After 80 frames the camera is past the second knot (x 40) on its way on.
    fly("driftd", "", 80, {"camera.spl"});
    const std::unique_ptr<SplineRing> ring = drift::init_splines94("camera.spl", drift::SplineForm::wrapping);
    cntl_point* k = ring->first();
    float t = 0;
    for (int i = 0; i < 79; ++i) k = walk_spline(k, &t, 0.0132f);
    EXPECT_EQ(k->knot_id, 1);
    EXPECT_NEAR(translation()[0], eval(k->x_pos_cubic, t), 1e-3);
    EXPECT_NEAR(translation()[2], eval(k->z_pos_cubic, t), 1e-3);
    expect_view_on_board();
}

TEST_F(CameraRun, ASplineThatDoesNotReadHoldsTheCamera) {
    const RunResult r = fly("drift", "", 5, {"nothere.spl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Failed to open spline file nothere.spl\n"), std::string::npos);
    EXPECT_EQ(board()->draws(), 5);
    EXPECT_FLOAT_EQ(translation()[2], 0.0f);  // the view's matrix as created
}

TEST_F(CameraRun, DrifteLooksAtTheOriginFromAlongItsRaceviewSpline) {
    const RunResult r = fly("drifte", "5", 1);
    EXPECT_EQ(r.status, 0);
    const float* row2 = viewer_->eye()->matrix[2];
    // From (30, 6, 0), the view's z axis points back from the origin.
    EXPECT_FLOAT_EQ(translation()[0], 30.0f);
    EXPECT_FLOAT_EQ(translation()[1], 6.0f);
    const float len = std::sqrt(30.0f * 30.0f + 6.0f * 6.0f);
    EXPECT_NEAR(row2[0], 30.0f / len, 1e-5);
    EXPECT_NEAR(row2[1], 6.0f / len, 1e-5);
    EXPECT_NEAR(row2[2], 0.0f, 1e-5);
    expect_view_on_board();
    // The keyboard is not read.
    EXPECT_EQ(keys_.pending(), 1u);
}

// ---- The two tangent rules

class SplineForms : public ::testing::Test {
protected:
    std::unique_ptr<SplineRing> read(const std::string& text, drift::SplineForm form) {
        const std::string path = dir_.file("path.spl", text);
        ::testing::internal::CaptureStdout();
        auto ring = drift::init_splines94(path.c_str(), form);
        out_ = ::testing::internal::GetCapturedStdout();
        return ring;
    }
    test_support::temp_dir dir_;
    std::string out_;
};

TEST_F(SplineForms, WrappingReducesAnAngleAfterItsOwnRateIsTaken) {
    const auto ring = read("3\n0 0 0  0 0 0\n0 0 0  0 725 0\n0 0 0  0 730 0\n", drift::SplineForm::wrapping);
    ASSERT_NE(ring, nullptr);
    // Knot 0 takes its rate from 725 as read: 725 wraps in steps of 180 to 185, then to 5.
    EXPECT_FLOAT_EQ((*ring)[0].rot[1], wrap_angle_step(725.0f) * 0.5f);
    EXPECT_FLOAT_EQ((*ring)[1].ang[1], 5.0f);
    EXPECT_FLOAT_EQ((*ring)[2].ang[1], 10.0f);
    // Knot 1's rate came from 730 before it was reduced.
    EXPECT_FLOAT_EQ((*ring)[1].rot[1], wrap_angle_step(730.0f - 725.0f) * 0.5f);
}

TEST_F(SplineForms, WrappingReducesAnyAngleInOneGo) {
    // Angles no run of 360-degree steps brings down: the reading ends, and a
    // huge one lands in (0, 360] like every other.
    const auto ring = read("3\n0 0 0  0 1e30 0\n0 0 0  0 inf 0\n0 0 0  1080 0 0\n", drift::SplineForm::wrapping);
    ASSERT_NE(ring, nullptr);
    EXPECT_GT((*ring)[0].ang[1], 0.0f);
    EXPECT_LE((*ring)[0].ang[1], 360.0f);
    EXPECT_EQ((*ring)[1].ang[1], INFINITY);
    EXPECT_FLOAT_EQ((*ring)[2].ang[0], 360.0f);
}

TEST_F(SplineForms, PlainTakesHalfTheNeighboursDifferenceWithoutWrapping) {
    const auto ring = read("3\n0 0 0  0 350 0\n4 0 0  0 0 0\n8 0 0  0 10 0\n", drift::SplineForm::plain);
    ASSERT_NE(ring, nullptr);
    // Knot 1 lies between 350 and 10: the long way round.
    EXPECT_FLOAT_EQ((*ring)[1].rot[1], (10.0f - 350.0f) * 0.5f);
    EXPECT_FLOAT_EQ((*ring)[1].vel[0], 4.0f);
    EXPECT_FLOAT_EQ((*ring)[0].ang[1], 350.0f);
}

TEST_F(SplineForms, FilesThatGiveNoRing) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"0\n", "0 cntl points\n"},
        {"-3\n1 2 3 4 5 6\n", "-3 cntl points\n"},
        {"junk\n", "0 cntl points\n"},
        {"2\n1 2 3 4\n", "closing spline file\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.text, drift::SplineForm::wrapping), nullptr) << c.text;
        EXPECT_NE(out_.find(c.says), std::string::npos) << c.text << out_;
    }
    // A count that promises more than the file holds gives the knots it has.
    const auto ring = read("5\n1 2 3 4 5 6\n7 8 9 10 11 12\n", drift::SplineForm::plain);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->size(), 2u);
    EXPECT_NE(out_.find("patched up 2 knots\n"), std::string::npos);
}

}  // namespace
}  // namespace test_apps94
