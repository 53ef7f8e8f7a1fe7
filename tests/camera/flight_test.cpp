// The interactive step's flight: speeds, turns, keys and mouse, and the head
// DCS on the board.
#include <gtest/gtest.h>

#include <cmath>

#include "camera_rig.h"
#include "lib/core/matrix.h"
#include "support/death.h"

namespace {

using camera_test::CameraRig;
using gex::Build;

// Holds no state of its own: each TEST_P runs once for every build in gex::all_builds and makes
// its own CameraRig from GetParam(), so speeds and poses cannot carry over.
class Flight : public ::testing::TestWithParam<Build> {};

TEST_P(Flight, ForwardSpeedStaysAfterTheKeyAndSpaceStopsIt) {
    CameraRig rig(GetParam());
    rig.frame("5");
    rig.frame("5");
    rig.frame("5");
    EXPECT_FLOAT_EQ(rig.camera().z_velocity, 0.9f);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.camera().z_velocity, 0.9f);
    // 0.3 + 0.6 + 0.9 + 0.9 along -z.
    EXPECT_NEAR(rig.camera().pz, -2.7f, 1e-5);
    rig.frame(" ");
    EXPECT_EQ(rig.camera().z_velocity, 0.0f);
    const float stopped = rig.camera().pz;
    rig.frame();
    EXPECT_EQ(rig.camera().pz, stopped);

    // The board holds the moved DCS's matrix: translation in elements 12-14.
    gex_DCS* moved = soar::camera_dcs(rig.eye);
    // In soarj and soark the flight moves the left DCS, in the other builds the head. The matrix
    // is then read from the board, not from the host node, so a move that was never sent would
    // show here.
    EXPECT_EQ(moved, GetParam() == Build::soarj || GetParam() == Build::soark ? rig.left : rig.head);
    EXPECT_NEAR(rig.board_matrix(moved, 14), stopped, 1e-5);
    EXPECT_EQ(rig.board_matrix(moved, 15), 1.0f);
    EXPECT_EQ(rig.board().violations(), std::vector<std::string>{});
}

TEST_P(Flight, ArrowsAreTwoReadsAndMoveAlongTheCameraAxes) {
    CameraRig rig(GetParam());
    // An arrow arrives as a 0 byte and then a scan code. The step takes one key byte a frame, so
    // every arrow in this test needs two frames before its speed counts.
    rig.keys().press_extended(platform::scan::up);
    rig.frame();
    EXPECT_EQ(rig.camera().y_velocity, 0.0f);  // the 0 byte only announces the key
    rig.frame();
    EXPECT_FLOAT_EQ(rig.camera().y_velocity, 0.3f);
    rig.keys().press_extended(platform::scan::right);
    rig.frames(2);
    rig.keys().press_extended(platform::scan::left);
    rig.frames(2);
    rig.keys().press_extended(platform::scan::right);
    rig.frames(2);
    rig.keys().press_extended(platform::scan::page_up);  // ignored
    rig.frames(2);
    // Right, left and right again give 0.3 - 0.3 + 0.3. Page up leaves the speed alone, but its
    // two bytes must still be read, or they would shift the pairs that follow.
    EXPECT_FLOAT_EQ(rig.camera().x_velocity, 0.3f);
    rig.keys().press_extended(platform::scan::down);
    rig.frames(2);
    EXPECT_NEAR(rig.camera().y_velocity, 0.0f, 1e-7);

    // Turned by 90 degrees of yaw, a lateral speed moves along world -z.
    rig.frame(" ");
    // The space before this cleared the lateral 0.3; without that the right key would make it 0.6.
    // Yaw 90 turns the camera's x axis onto world -z. Of the two frames the first only reads the 0
    // byte, so just one move of 0.3 is measured.
    rig.camera().yaw = 90.0f;
    const float x0 = rig.camera().px, z0 = rig.camera().pz;
    rig.keys().press_extended(platform::scan::right);
    rig.frames(2);
    EXPECT_NEAR(rig.camera().px - x0, 0.0f, 1e-5);
    EXPECT_NEAR(rig.camera().pz - z0, -0.3f, 1e-5);
}

TEST_P(Flight, TurnKeysStepTheRatesAndResetKeysClearThem) {
    CameraRig rig(GetParam());
    // Each key changes one rate by 0.3 degrees a frame. The two 4s add up to a yaw rate of 0.6;
    // the other four keys leave 0.3 of pitch and, partly cancelling, -0.3 of roll.
    for (const char* k : {"4", "4", "2", "7", "9", "9"}) rig.frame(k);
    EXPECT_FLOAT_EQ(rig.camera().yaw_velocity, 0.6f);
    EXPECT_FLOAT_EQ(rig.camera().pitch_velocity, 0.3f);
    EXPECT_FLOAT_EQ(rig.camera().roll_velocity, -0.3f);
    // The two reset keys split the work: * clears the rates but keeps the angles reached so far,
    // and - clears the angles. With the rates already zero, the frame's own turning adds nothing
    // back to the zeroed yaw.
    rig.frame("*");
    EXPECT_EQ(rig.camera().yaw_velocity, 0.0f);
    EXPECT_NE(rig.camera().yaw, 0.0f);
    rig.frame("-");
    EXPECT_EQ(rig.camera().yaw, 0.0f);
    EXPECT_EQ(rig.camera().pitch, 0.0f);

    // s keeps the pose as the start, Enter goes back to it.
    rig.frame("55");
    // One key is read a frame, so the second 5 is taken here, before s is typed.
    rig.frame();
    const std::string out = rig.frame("s");
    EXPECT_NE(out.find("\nStarting position set to:\n       x         y         z       pitch      yaw       roll\n"),
              std::string::npos);
    const float start = rig.camera().start_z;
    EXPECT_LT(start, 0.0f);
    rig.frames(3);
    rig.frame("\r");
    EXPECT_EQ(rig.camera().z_velocity, 0.0f);
    // Enter puts the pose back; the frame's own flight then adds nothing.
    EXPECT_EQ(rig.camera().pz, start);
}

TEST_P(Flight, MouseMovesInWholeStepsOfEightUnits) {
    CameraRig rig(GetParam());
    rig.mouse().set_present(true);
    rig.mouse().move(0, 0);
    rig.frame();  // the first step takes the mouse as it is
    // Seven units are less than one step and must not turn the camera at all.
    rig.mouse().move(7, 0);
    rig.frame();
    EXPECT_EQ(rig.camera().yaw_velocity, 0.0f);
    rig.mouse().move(8, 16);
    rig.frame();
    // 8 units are one step and 16 are two. A step is worth -1/12 of yaw rate sideways but 1/6 of
    // pitch rate the other way, hence 2/6 below.
    EXPECT_FLOAT_EQ(rig.camera().yaw_velocity, -1.0f / 12.0f);
    EXPECT_FLOAT_EQ(rig.camera().pitch_velocity, 2.0f / 6.0f);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, Flight, ::testing::ValuesIn(gex::all_builds),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

TEST(FlightKeys, LevelKeyRoundsTheYawToQuarterTurnsInSoar) {
    struct Case {
        float yaw, levelled;
    };
    // Yaw goes to the nearest multiple of 90, and a tie goes towards zero: 134 / 90 = 1.49 gives
    // 90, 136 / 90 = 1.51 gives 180, while exactly 1.5 (135) gives 90 and -0.5 (-45) gives 0.
    for (const Case c : {Case{134, 90}, Case{136, 180}, Case{-136, -180}, Case{135, 90}, Case{-45, 0}}) {
        CameraRig rig(Build::soar);
        rig.frame();
        rig.camera().yaw = c.yaw;
        rig.camera().pitch = 12;
        // A running rate shows that the key clears it before the frame's flight; otherwise the
        // levelled yaw would end 3 degrees off the quarter turn.
        rig.camera().yaw_velocity = 3;
        rig.frame("1");
        EXPECT_EQ(rig.camera().yaw, c.levelled) << c.yaw;
        EXPECT_EQ(rig.camera().pitch, 0.0f);
        EXPECT_EQ(rig.camera().yaw_velocity, 0.0f);
    }
}

TEST(FlightKeys, TurnRoundKeyAlternatesInSoarAndSetsTheAnglesInSoari) {
    {
        CameraRig soar(Build::soar);
        soar.frame("3");
        EXPECT_EQ(soar.camera().yaw, 180.0f);
        soar.frame("3");
        EXPECT_EQ(soar.camera().yaw, 0.0f);
        soar.frame("3");
        EXPECT_EQ(soar.camera().yaw, 180.0f);
    }
    CameraRig soari(Build::soari);
    // Starts from a turned and still turning camera, so that 3 is seen to set the yaw: adding half
    // a turn would give more than 180.
    soari.frame("4");
    soari.frame("3");
    EXPECT_EQ(soari.camera().yaw, 180.0f);
    EXPECT_EQ(soari.camera().yaw_velocity, 0.0f);
    soari.frame("1");
    EXPECT_EQ(soari.camera().yaw, 0.0f);
}

TEST(FlightKeys, BuildsWithoutAKeyIgnoreIt) {
    struct Case {
        Build build;
        const char* keys;
    };
    // Ctrl-V, k and w only in soar; 1 and 3 not in soarb to soarh, soarj, soark.
    for (const Case c : {Case{Build::soarb, "13"}, Case{Build::soarh, "\026kw"}, Case{Build::soari, "\026kw"},
                         Case{Build::soarj, "13fF"}, Case{Build::soark, "\026kw13"}}) {
        CameraRig rig(c.build);
        // Leaves a known yaw rate of 0.3 running, which a key that was wrongly obeyed could
        // disturb.
        rig.frame("4");
        std::string out;
        for (const char* k = c.keys; *k; ++k) out += rig.frame(std::string(1, *k));
        EXPECT_EQ(out, "") << gex::build_name(c.build);
        EXPECT_FLOAT_EQ(rig.camera().yaw_velocity, 0.3f) << gex::build_name(c.build);
        // The flight goes on during the ignored keys: one frame for the 4 and one for each key, so
        // "13" ends at 0.3 x 3 = 0.9 and the three keys of soarh at 1.2.
        EXPECT_NEAR(rig.camera().yaw, 0.3f * (1 + static_cast<float>(std::strlen(c.keys))), 1e-5);
        // No pixel read reached the board, so f and F started no dump in soarj.
        EXPECT_EQ(rig.board().records_of(board::code_of(rig.board().action_list(), "read pixels")).size(), 0u);
    }
}

TEST(FlightKeys, RenderTogglesReachTheBoard) {
    CameraRig rig(Build::soar);
    // Property 1 (wireframe) on, property 2 (filled) back on, value 0 each.
    EXPECT_EQ(rig.frame("w"), "wireframe ON\n");
    EXPECT_EQ(rig.board().render_property(1), 0);
    // The first w leaves property 2 alone; only the second one sends it.
    EXPECT_FALSE(rig.board().render_property(2));
    EXPECT_EQ(rig.frame("w"), "wireframe OFF\n");
    EXPECT_EQ(rig.board().render_property(2), 0);
    EXPECT_EQ(rig.frame("\026"), "halcyon ON\n");
    EXPECT_EQ(rig.frame("\026"), "halcyon OFF\n");
    ASSERT_EQ(rig.effects().size(), 2u);
    // The halcyon switch travels as an effect record with a negative code, -1 for on and -2 for
    // off. Words are unsigned, so the cast is needed to compare them.
    EXPECT_EQ(static_cast<std::int32_t>(rig.effects()[0]->word(0)), -1);
    EXPECT_EQ(static_cast<std::int32_t>(rig.effects()[1]->word(0)), -2);
    EXPECT_EQ(rig.effects()[0]->word(1), 0u);  // no DCS
    EXPECT_EQ(rig.frame("k"), "Free memory " + std::to_string(0x00800000) + "\n");  // what the board reports
    EXPECT_NE(rig.frame("p").find("current position:\n"), std::string::npos);
}

TEST(FlightKeys, ScreenDoorKeyTogglesTheBuildsTable) {
    std::array<std::uint8_t, 4096> soar_table{}, soarf_table{};
    for (Build b : {Build::soar, Build::soarf}) {
        CameraRig rig(b);
        rig.frame("r");
        const auto& table = rig.board().random_table();
        for (std::uint8_t v : table) {
            ASSERT_GE(v, 1);
            ASSERT_LE(v, 30);
        }
        (b == Build::soar ? soar_table : soarf_table) = table;
        rig.frame("r");
        // A count of one after two presses means that the first r loaded the table without a reset
        // and the second took it away again.
        EXPECT_EQ(rig.board().random_table_resets(), 1);
    }
    EXPECT_NE(soar_table, soarf_table);
}

TEST(FlightKeysDeathTest, EscapeEndsWithStatusZeroWithoutSavingTheRecording) {
    CameraRig rig(Build::soar);
    rig.frames(2);
    // The statement runs in a child process, so the exit does not end the test program. The child
    // shares the working directory, which lets the parent look for the file afterwards.
    EXPECT_EXIT(
        {
            test_support::keep_nodes_for_exit();
            rig.frame("\033");
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists("lastrun.spl"));
}

}  // namespace
