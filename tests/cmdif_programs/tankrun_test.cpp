// tankrun end to end against the renderer board: the scene after the start,
// the explosions, the keypad camera, the console lines and a dead link.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cmdif/tankrun/tankrun.h"
#include "cmdif_programs/demo_run.h"
#include "filelib/jrw_stream.h"

namespace cmdif_programs_test {
namespace {

using Tankrun = DemoRun;

const std::vector<std::string> tank_args = {"tankrun", "1.0", "terrain.w2m", "unused"};

TEST_F(Tankrun, BuildsTanksTerrainExplosionsAndLights) {
    EXPECT_EQ(run(tankrun::run, tank_args, 2), 0);
    EXPECT_EQ(violations(), std::vector<std::string>{});
    EXPECT_EQ(twin().instances.size(), 2u + 16u + 1u);
    EXPECT_EQ(twin().lights.size(), 4u);
    EXPECT_EQ(twin().materials.size(), 16u);
    ASSERT_EQ(twin().textures.size(), 1u);
    EXPECT_EQ(twin().textures.begin()->second.name, "tank");
    EXPECT_EQ(twin().renders, 1 + 2);
    EXPECT_EQ(count("Polls 0 frame 1\n") + count("Polls 0 frame 2\n"), 2);
    testing::internal::CaptureStderr();
    jrwClose(nullptr);  // the file library's messages name the program
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tankrun Error at jrwClose! NULL pointer given\n");

    // The tanks stand in rows at x = -795 .. 795 and columns at z = -530 .. 1060.
    std::vector<std::pair<float, float>> places;
    for (const auto& [id, instance] : twin().instances)
        if (word_at(instance.image, 38) == 1 && float_at(instance.image, 14) == -40.0f &&
            word_at(instance.image, 33) != 0)
            places.emplace_back(float_at(instance.image, 13), float_at(instance.image, 15));
    ASSERT_EQ(places.size(), 16u);
    EXPECT_EQ(places.front(), (std::pair<float, float>{-795.0f, -530.0f}));
    EXPECT_EQ(places.back(), (std::pair<float, float>{795.0f, 1060.0f}));
}

TEST_F(Tankrun, EveryHundredthFrameAnExplosionGoesOffAtATank) {
    EXPECT_EQ(run(tankrun::run, tank_args, 101), 0);
    ASSERT_EQ(twin().effects.size(), 1u);
    EXPECT_EQ(twin().effects[0].effect, 1u);
    // Slot 0 went off at tank 0 and has faded one frame since.
    std::vector<const board::renderer::TwinRecord*> lit;
    for (const auto& [id, light] : twin().lights)
        if (word_at(light.image, 12) == 1) lit.push_back(&light);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_FLOAT_EQ(float_at(lit[0]->image, 1), -795.0f);
    EXPECT_FLOAT_EQ(float_at(lit[0]->image, 2), -40.0f + 180.0f - 0.7f);
    EXPECT_FLOAT_EQ(float_at(lit[0]->image, 13), 480.0f * 0.976f);
    EXPECT_EQ(violations(), std::vector<std::string>{});
}

TEST_F(Tankrun, TheTwoSlotsGoOffInTurnAtTheirOwnTanks) {
    EXPECT_EQ(run(tankrun::run, tank_args, 301), 0);
    EXPECT_EQ(twin().effects.size(), 3u);
    // Each explosion lights its light above its tank: the light writes (code
    // 11: code, id, then the record) of type 1 at full range.
    std::vector<std::pair<float, float>> lit_at;
    for (const auto& m : board().messages())
        if (m.code == 11 && m.word(2 + 12) == 1 && float_at(m.bytes, 2 + 13) == 480.0f)
            lit_at.emplace_back(float_at(m.bytes, 2 + 1), float_at(m.bytes, 2 + 3));
    EXPECT_EQ(lit_at, (std::vector<std::pair<float, float>>{{-795, -530}, {-265, 0}, {-795, 0}}));
}

TEST_F(Tankrun, TheKeypadFliesTheCamera) {
    keyboard_.type("55x4");
    EXPECT_EQ(run(tankrun::run, tank_args, 3), 0);
    std::vector<std::vector<float>> views;
    for (const auto& m : board().messages()) {
        if (m.code != 45) continue;
        std::vector<float> matrix;
        for (int i = 0; i < 16; ++i) matrix.push_back(float_at(m.bytes, 2 + i));
        views.push_back(matrix);
    }
    ASSERT_EQ(views.size(), 3u);
    EXPECT_FLOAT_EQ(views[0][14], -0.3f);
    EXPECT_FLOAT_EQ(views[1][14], -0.9f);
    EXPECT_FLOAT_EQ(views[2][14], -1.5f);  // 'x' changes nothing
    EXPECT_EQ(keyboard_.pending(), 1u);      // one key a frame
}

TEST_F(Tankrun, ADeadLinkNeitherCrashesNorHangs) {
    // The adapter never takes a byte: the boot times out and the link dies.
    station_->adapter().set_output_ready(false);
    EXPECT_EQ(run(tankrun::run, tank_args, 3), 0);
    EXPECT_EQ(count("NULL eye\n"), 1);
    EXPECT_EQ(count("Polls 0 frame"), 0);
}

TEST_F(Tankrun, TheExecutableRunsItsFramesAndEnds) {
    const std::string command = "cd '" + dir_.path() + "' && GEX_FRAME_LIMIT=2 KORAXBIN='" + dir_.path() +
                                "/' '" TANKRUN_EXECUTABLE "' 1.0 terrain.w2m unused </dev/null >out.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream out(dir_.path() + "/out.txt");
    const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Polls 0 frame 2\n"), std::string::npos) << text;
}

TEST_F(Tankrun, TooFewArgumentsPrintTheUsage) {
    platform::Environment env;
    platform::AbsentMouse mouse;
    EXPECT_EXIT(
        {
            test_support::stdout_to_stderr();
            platform::ProgramContext context({"tankrun", "1", "terrain.w2m"}, env, keyboard_, mouse);
            tankrun::run(context);
        },
        testing::ExitedWithCode(154), test_support::literal("usage tankrun: <scale> <w2mfile> <texfile>\n"));
}

}  // namespace
}  // namespace cmdif_programs_test
