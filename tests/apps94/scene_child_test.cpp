// The scene file's edges through the viewer, the scene loader on a library
// that gives no nodes, and the real executables run as child processes.
#include "program_fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace test_apps94 {
namespace {

// These tests reach the scene loader at three depths. Most write a small scene into the working
// directory, run a viewer build in-process for a frame or two, then read the clip distances, view
// and scene list from the viewer it leaves behind. One calls load_cheesy_scene directly, without a
// viewer. The last two start the built executables through a shell, where only the exit status and
// the redirected output can be examined.
class SceneRun : public ProgramTest {};

TEST_F(SceneRun, NoClipLineKeepsTheDefaultClipDistances) {
    dir_.file("drift/noclip.scn", "AMBIENT 0.3 0.3 0.3\n");
    frame_limit(1);
    const RunResult r = run_drift("drift", {"noclip.scn"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("clip "), std::string::npos);
    EXPECT_FLOAT_EQ(viewer_->near_clip(), 6.0f);
    EXPECT_FLOAT_EQ(viewer_->far_clip(), 12000.0f);
    EXPECT_FLOAT_EQ(viewer_->eye()->yon_clip, 12000.0f);
}

TEST_F(SceneRun, AClipLineWithoutItsNumbersKeepsTheDefaultsItLacks) {
    struct Case {
        const char* scene;
        float near_clip, far_clip;
    };
    // Each value falls back on its own: "CLIP 3" changes near to 3 and leaves far at 12000. In the
    // last case the word AMBIENT stands where the far distance would be, and the 1s behind it must
    // not be taken for that distance.
    for (const Case c : {Case{"CLIP\n", 6.0f, 12000.0f}, Case{"CLIP 3\n", 3.0f, 12000.0f},
                         Case{"CLIP 3 AMBIENT 1 1 1\n", 3.0f, 12000.0f}}) {
        dir_.file("drift/clip.scn", c.scene);
        frame_limit(1);
        const RunResult r = run_drift("drift", {"clip.scn"});
        EXPECT_FLOAT_EQ(viewer_->near_clip(), c.near_clip) << c.scene;
        EXPECT_FLOAT_EQ(viewer_->far_clip(), c.far_clip) << c.scene;
        EXPECT_FLOAT_EQ(viewer_->eye()->hither_clip, c.near_clip) << c.scene;
    }
}

TEST_F(SceneRun, OnlyTheFirstClipCountsAndStaticIsComparedOverFiveLetters) {
    // STATICX agrees with STATIC in its first five letters, so it still creates the cube. Two
    // frames are drawn so that the run also goes on past a frame with a ball that has no spline.
    dir_.file("drift/edges.scn",
              "STATICX cube 1 0 0 0 0 0 0\nCLIP 3 300\nCLIP 4 400\n"
              "DYNAMIC ball 1 nothere.spl 0 0.1\n");
    frame_limit(2);
    const RunResult r = run_drift("driftb", {"edges.scn"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("clip 3.000000, 300.000000\n"), std::string::npos);
    EXPECT_FLOAT_EQ(viewer_->far_clip(), 300.0f);
    EXPECT_NE(r.out.find("create static object cube\n"), std::string::npos);
    // The ball without a spline stays at the origin.
    EXPECT_NE(r.out.find("Failed to open spline file nothere.spl\n"), std::string::npos);
    const drift::cheesy_scene* ball = viewer_->scene().head;
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->p, nullptr);
    EXPECT_FLOAT_EQ(ball->dcs->matrix[3][0], 0.0f);
    EXPECT_FLOAT_EQ(ball->dcs->matrix[0][0], 1.0f);
}

TEST_F(SceneRun, ALibraryThatGivesNoDcsEndsTheLineWithItsMessage) {
    struct Case {
        const char* scene;
        const char* message;
    };
    // The library is never started, so every creator gives NULL.
    fresh_library(gex94::Edition::D);
    // The loader is called directly because run_drift would build a viewer first. A status of 666
    // proves that the loader left through the exit hook, since RunResult stays at -1 when the body
    // simply returns.
    for (const Case c : {Case{"STATIC cube 1 0 0 0 0 0 0\n", "Failed to load object from file cube\n"},
                         Case{"DYNAMIC ball 1 orbit.spl 0 0.1\n", "Failed to load object from file ball\n"},
                         Case{"LIGHT 1 1 1 0 0 0\n", "Failed to create light DCS\n"}}) {
        dir_.file("drift/null.scn", c.scene);
        drift::LoadedScene scene;
        const RunResult r = run_caught([&] {
            drift::load_cheesy_scene("null.scn", *drift::drift_build("driftd"), drift::SceneTargets{}, scene);
        });
        EXPECT_EQ(r.status, 666) << c.scene;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// ---- Child processes

int run_child(const std::string& command) {
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which can't be confused with an exit status, as
    // those lie between 0 and 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SceneRun, DriftExecutableFliesOnPipedKeysAndEndsOnEscape) {
    const std::string out = (work_dir() / "out.txt").string();
    // The doubled backslash leaves \033 for the shell's printf, which turns it into the Escape
    // byte after two 5 keys. A pipeline's status is that of its last command, here the viewer.
    const int status = run_child("cd '" + work_dir().string() + "' && printf '55\\033' | gexarg='" + example_gexarg() +
                                 "' '" DRIFT_EXE "' drift.scn > '" + out + "'");
    EXPECT_EQ(status, 0);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("hey, read the scene\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<exit>\n"), std::string::npos) << text;
}

TEST_F(SceneRun, GextestExecutableEndsAtTheFrameLimitAndFailuresExit154) {
    const std::string dir = work_dir().string();
    EXPECT_EQ(run_child("cd '" + dir + "' && GEX_FRAME_LIMIT=5 gexarg='" + example_gexarg() + "' '" GEXTEST_EXE
                        "' < /dev/null > /dev/null"),
              0);
    // The program's exit code 666 reaches the parent as its low eight bits: 666 - 2 * 256 = 154.
    EXPECT_EQ(run_child("cd '" + dir + "' && env -u gexarg '" DRIFT_EXE "' drift.scn < /dev/null > /dev/null"), 154);
}

}  // namespace
}  // namespace test_apps94
