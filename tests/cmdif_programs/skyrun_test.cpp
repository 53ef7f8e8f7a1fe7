// skyrun end to end against the renderer board, for a few frames.
#include <gtest/gtest.h>

#include "cmdif/skyrun/skyrun.h"
#include "cmdif_programs/demo_run.h"
#include "filelib/jrw_stream.h"
#include "support/death.h"

namespace cmdif_programs_test {
namespace {

using Skyrun = DemoRun;

// The matrices the board took for an instance (code 29) or view (45), in order.
std::vector<std::vector<float>> matrices(const board::renderer::RendererBoard& board, int code, std::uint32_t id) {
    // A message holds the code, the id and then the record, which starts with the sixteen floats
    // of the matrix; hence the reading from word 2 to word 17.
    std::vector<std::vector<float>> out;
    for (const auto& m : board.messages()) {
        if (m.code != code || m.word(1) != id) continue;
        std::vector<float> matrix;
        for (int i = 0; i < 16; ++i) matrix.push_back(float_at(m.bytes, 2 + i));
        out.push_back(matrix);
    }
    return out;
}

TEST_F(Skyrun, BuildsTerrainSkyAircraftAndLightsThenFlies) {
    EXPECT_EQ(run(skyrun::run, {"skyrun", "0.5", "unused.w2m"}, 3), 0);
    EXPECT_EQ(violations(), std::vector<std::string>{});
    EXPECT_EQ(twin().renders, 3);
    EXPECT_EQ(twin().instances.size(), 25u + 1u + 5u);
    EXPECT_EQ(twin().lights.size(), 2u);
    EXPECT_EQ(twin().views.size(), 1u);
    EXPECT_EQ(twin().inits.size(), 4u);  // one channel pair, four pipes
    EXPECT_EQ(twin().background, (std::array<float, 3>{0.2f, 0.3f, 0.6f}));
    EXPECT_EQ(twin().effect_texels.size(), 4096u);
    // Each line must appear exactly once, so a start-up step that is run twice fails as well as
    // one that is left out.
    for (const char* line : {"initialize all\n", "initialize qob\n", "initialize eyes\n", "create 1st view\n",
                             "load flames\n", "4096 texels read\n", "Making hills\n", "Made hills\n",
                             "Making sky\n", "3 cntl points\n", "2 cntl points\n"})
        EXPECT_EQ(count(line), 1) << line;

    // The lead aircraft and the camera move from frame to frame.
    std::vector<std::uint32_t> written;
    for (const auto& m : board().messages())
        if (m.code == 29) written.push_back(m.word(1));
    // Fatal, as it guards the index 25 below. It also asks for at least 15 instance writes after
    // the first 25.
    ASSERT_GE(written.size(), 25u + 15u);
    // The lead is found by position, as the id in the 26th instance write. A change in the order
    // in which the scene writes its instances would pick another one.
    const std::uint32_t lead = written[25];
    const auto lead_path = matrices(board(), 29, lead);
    // Three matrices for three frames: the lead is written once a frame, with no extra write
    // during the set-up.
    ASSERT_EQ(lead_path.size(), 3u);
    EXPECT_NE(lead_path[0], lead_path[1]);
    EXPECT_NE(lead_path[1], lead_path[2]);
    const auto camera = matrices(board(), 45, twin().views.begin()->first);
    ASSERT_EQ(camera.size(), 3u);
    // Compares the first frame with the last, so two neighbouring frames may share a camera
    // matrix.
    EXPECT_NE(camera[0], camera[2]);
}

TEST_F(Skyrun, TheFlameTexelsGoOutAsLittleEndianWordsThirtyTwoABlock) {
    std::string bytes;
    // Bytes 0 to 129 make 32 whole words and two bytes over. A block is 32 words, so the remainder
    // fills up a second block and 64 texels go out. Word 31 is bytes 124 to 127, or 0x7f7e7d7c;
    // word 32 holds only 128 and 129, or 0x8180.
    for (int i = 0; i < 130; ++i) bytes.push_back(static_cast<char>(i));
    dir_.file("allovem.rzm", bytes);
    EXPECT_EQ(run(skyrun::run, {"skyrun", "0.5", "unused.w2m"}, 1), 0);
    EXPECT_EQ(count("64 texels read\n"), 1);
    const std::vector<std::uint32_t>& texels = twin().effect_texels;
    ASSERT_EQ(texels.size(), 64u);
    EXPECT_EQ(texels[0], 0x03020100u);
    EXPECT_EQ(texels[31], 0x7f7e7d7cu);
    EXPECT_EQ(texels[32], 0x00008180u);  // the short last block ends in zeros
    EXPECT_EQ(texels[63], 0u);
}

TEST_F(Skyrun, WithoutSplineFilesTheAircraftStillCircle) {
    std::filesystem::remove(dir_.path() + "/planes.spl");
    std::filesystem::remove(dir_.path() + "/camera.spl");
    EXPECT_EQ(run(skyrun::run, {"skyrun", "0.5", "unused.w2m"}, 2), 0);
    // Each missing file is reported once, and the run still renders both frames and returns 0.
    EXPECT_EQ(count("Failed to open spline file planes.spl\n"), 1);
    EXPECT_EQ(count("Failed to open spline file camera.spl\n"), 1);
    EXPECT_EQ(twin().renders, 2);
}

TEST_F(Skyrun, ADeadLinkNeitherCrashesNorHangs) {
    // Set before the run, so the start of the board already meets a link that takes no bytes. The
    // program reports the missing eye once, goes on to build the scene and still returns 0.
    station_->board().adapter().set_output_ready(false);
    EXPECT_EQ(run(skyrun::run, {"skyrun", "0.5", "unused.w2m"}, 2), 0);
    EXPECT_EQ(count("NULL eye\n"), 1);
    EXPECT_EQ(count("Making sky\n"), 1);
}

TEST_F(Skyrun, TheFileLibrarysMessagesNameTheProgram) {
    // The run has to come first: it is what leaves the program's name with the file library, and
    // the name is still there after the run has returned.
    EXPECT_EQ(run(skyrun::run, {"skyrun", "0.5", "unused.w2m"}, 1), 0);
    testing::internal::CaptureStderr();
    jrwClose(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "skyrun Error at jrwClose! NULL pointer given\n");
}

TEST_F(Skyrun, TooFewArgumentsPrintTheUsage) {
    platform::Environment env;
    platform::AbsentMouse mouse;
    // EXPECT_EXIT runs the block in a child process and matches only its standard error, so the
    // usage text on standard output is redirected there first.
    EXPECT_EXIT(
        {
            test_support::stdout_to_stderr();
            platform::ProgramContext context({"skyrun", "0.5"}, env, keyboard_, mouse);
            skyrun::run(context);
        },
        testing::ExitedWithCode(154), test_support::literal("usage skyrun: <scale> <w2mfile>\n"));
}

}  // namespace
}  // namespace cmdif_programs_test
