// The viewers' command line, configuration and scene dialects: what stops a
// build before its first frame, and what each build reads of its example.
#include "program_fixture.h"

#include "apps94/drift/startup94.h"

namespace test_apps94 {
namespace {

using drift::drift_builds;

// The tests here cover what a viewer reads before its first frame. Each StartFailure row pairs a
// build with arguments, a gexarg value and perhaps a scene, and ViewerStartup expects that run to
// end through the exit hook with a given text on the console. MalformedScene feeds one build
// overlong, incomplete and unprintable scene text, and VideoFormat calls the gexarg parser
// directly, without a viewer or a board.
struct StartFailure {
    const char* what;
    const char* build;
    std::vector<std::string> args;
    const char* gexarg;  // null: unset
    const char* scene;   // written into the working directory as bad.scn when given
    const char* expected;
};

class ViewerStartup : public ProgramTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(ViewerStartup, StopsWithItsMessageAndStatus666) {
    const StartFailure& c = GetParam();
    // The environment has to be settled before run_drift, which hands env_ to the new program
    // context. SetUp has already stored the example gexarg, so a null entry must remove it
    // explicitly.
    if (c.gexarg)
        env_.set("gexarg", c.gexarg);
    else
        env_.unset("gexarg");
    if (c.scene) dir_.file("drift/bad.scn", c.scene);
    // No frame limit is set, so these runs count on the startup failure itself to end them.
    const RunResult r = run_drift(c.build, c.args);
    EXPECT_EQ(r.status, 666);
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
}

// The rows keep only the pointer from c_str(), so this string must live, unchanged, until the last
// parameterised test has run.
const std::string ok_arg = example_gexarg();

// Several rows pin down differences between builds: CLIP is refused by driftd though drift obeys
// it, and only the longer usage text offers a camera spline. In the END row a valid STATIC line
// comes first, so the failure comes from the keyword and not from an empty scene.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerStartup,
    ::testing::Values(
        StartFailure{"long_usage", "drift", {}, ok_arg.c_str(), nullptr,
                     "usage drift: <scenefile>  [camera_spline_file]\n"},
        StartFailure{"short_usage", "driftd", {}, ok_arg.c_str(), nullptr, "usage driftd: <scenefile>\n"},
        StartFailure{"no_gexarg", "driftf", {"driftd.scn"}, nullptr, nullptr, "failed to getenv gexarg\n"},
        StartFailure{"no_video_word", "drift", {"drift.scn"}, "gex~/tranny~drift.btl", nullptr,
                     "failed to understand video format\n"},
        StartFailure{"unknown_video", "drifte", {"driftd.scn"}, "gex~video~pal", nullptr,
                     "Unknown video format pal\nfailed to understand video format\n"},
        StartFailure{"whole_word_needed", "driftd", {"driftd.scn"}, "gex~video~svg", nullptr,
                     "Unknown video format svg\n"},
        StartFailure{"prescan_no_scene", "driftb", {"missing.scn"}, ok_arg.c_str(), nullptr,
                     "couldnt open scene file\n"},
        StartFailure{"loader_no_scene", "driftd", {"missing.scn"}, ok_arg.c_str(), nullptr,
                     "couldnt open scene file\n"},
        StartFailure{"clip_in_short_dialect", "driftd", {"bad.scn"}, ok_arg.c_str(), "CLIP 1 100\n",
                     "Huh, dont understand CLIP\n"},
        StartFailure{"comment_in_short_dialect", "driftf", {"bad.scn"}, ok_arg.c_str(), "// a comment\n",
                     "Huh, dont understand //\n"},
        StartFailure{"texturedir_is_not_texture", "drift", {"bad.scn"}, ok_arg.c_str(), "TEXTUREDIR x\n",
                     "Huh, dont understand TEXTUREDIR\n"},
        StartFailure{"start_not_in_driftc", "driftc", {"bad.scn"}, ok_arg.c_str(), "START 0 0 0 0 0 0\n",
                     "Huh, dont understand START\n"},
        StartFailure{"no_end_keyword", "drift", {"bad.scn"}, ok_arg.c_str(),
                     "STATIC cube 1 0 0 0 0 0 0\nEND\n", "Huh, dont understand END\n"}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.what); });

class MalformedScene : public ProgramTest {};

TEST_F(MalformedScene, LongTokensAndMissingNumbersNeverReadPastTheirBuffers) {
    struct Case {
        std::string scene;
        int status;
        std::string expected;
    };
    // 300 letters are 45 more than the 255 a token can hold, which is why the STATIC case
    // complains about exactly 45 of them.
    const std::string long_word(300, 'x');
    // FOG takes five numbers, so "FOG 1 2" leaves three to be filled with 0 and the run still
    // succeeds. The byte \xff in the last case becomes -1 where char is signed, the usual value of
    // EOF, yet it has to stay part of the token.
    const Case cases[] = {
        // A token is cut after 255 characters; the rest is the next token.
        {long_word + "\n", 666, "Huh, dont understand " + std::string(255, 'x') + "\n"},
        // An object name is cut the same way; the rest then fails as a number and a keyword.
        {"STATIC " + long_word + "\n", 666, "Huh, dont understand " + std::string(45, 'x') + "\n"},
        // Numbers missing at the end of the file read as 0.
        {"FOG 1 2\n", 0, "fog 1.000000, 2.000000  0.000000, 0.000000, 0.000000\n"},
        {std::string("\x01\x02\xff\n", 4), 666, "Huh, dont understand \x01\x02\xff\n"},
    };
    for (const Case& c : cases) {
        dir_.file("drift/bad.scn", c.scene);
        // Only the FOG case gets as far as drawing, and it needs this limit to end.
        frame_limit(1);
        const RunResult r = run_drift("driftd", {"bad.scn"});
        EXPECT_EQ(r.status, c.status) << c.scene;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    }
}

// A known name at the start of the value is enough: "svga~x" gives 832 by 512, but "svg" is too
// short to match svga. An unknown value returns 0 and still sets 640 by 480, whereas a missing
// value returns 0 and leaves both outputs alone, so the size by itself does not tell success from
// failure.
TEST(VideoFormat, PrefixOfTheValueInTableOrder) {
    struct Case {
        const char* gexarg;
        int result, x, y;
    };
    const Case cases[] = {
        {"gex~video~ntsc", 1, 704, 480},     {"gex~video~kaiser", 1, 640, 480}, {"gex~video~nucolor2", 1, 640, 480},
        {"gex~video~svga~x", 1, 832, 512},   {"xvideo~hires", 1, 1024, 768},    {"gex~video~svg", 0, 640, 480},
        {"gex~video", 0, 0, 0},              {"gex", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 0 in each case makes an untouched output visible and keeps the previous
        // case's size from passing for a result.
        int x = 0, y = 0;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(drift::screen_resolution(c.gexarg, &x, &y), c.result) << c.gexarg;
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(x, c.x) << c.gexarg;
        EXPECT_EQ(y, c.y) << c.gexarg;
    }
}

}  // namespace
}  // namespace test_apps94
