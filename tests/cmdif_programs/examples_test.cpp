// The example files of the demonstrations, converted and run end to end:
// every geometry file becomes a board object, every texture a board texture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cmdif/convert/convert.h"
#include "cmdif/skyrun/skyrun.h"
#include "cmdif/tankrun/tankrun.h"
#include "cmdif_programs/demo_run.h"
#include "examples/generator/demo_files.h"

namespace cmdif_programs_test {
namespace {

// Puts the demonstration files into the test's own temporary directory, so the tests can name them
// without a path.
class Examples : public DemoRun {
protected:
    // A failed write is a fatal failure in SetUp, and GoogleTest then skips the test body, so no
    // test runs on a partial set of files.
    void SetUp() override {
        DemoRun::SetUp();
        ASSERT_TRUE(examples::write_demonstration_files(DEMO_TEXT_DIR, dir_.path()));
    }

    // Adds each condition as 0 or 1. An object that is defined on the board but has no parts is
    // not counted.
    std::size_t binary_objects_with_parts() {
        std::size_t n = 0;
        for (const auto& [id, object] : twin().objects) n += object.binary && !object.parts.empty();
        return n;
    }
};

TEST_F(Examples, EveryGeometryFileConverts) {
    boot();
    const std::string dir = dir_.path() + "/";
    // Puts the directory in front of the texture name it is given. It holds dir by reference, so
    // dir must outlive the conversions.
    const cmdif::TexturePathFunction textures = [&](const char* name) { return dir + name; };
    for (const char* name : {"F15.w2m", "F16.w2m", "flame.w2m", "mtl_frig.w2m", "hills.w2m", "tank_dea.q2f",
                             "terr00.q2f", "terr88.q2f"}) {
        SCOPED_TRACE(name);
        // One capture for each file ties a message to the name in the trace. The check below must
        // not be fatal, since the capture has to be closed before the next one can start.
        testing::internal::CaptureStderr();
        EXPECT_NE(cmdif::QOBloadObject((dir + name).c_str(), textures), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // nothing discarded
    }
    EXPECT_EQ(violations(), std::vector<std::string>{});
    std::vector<std::string> names;
    // The names are compared in the container's own order, so the expected list fixes the order as
    // well as the set: eight geometry files leave only three textures.
    for (const auto& [id, texture] : twin().textures) names.push_back(texture.name);
    EXPECT_EQ(names, (std::vector<std::string>{"flametex", "road", "tank"}));
}

TEST_F(Examples, SkyrunFliesOverTheExampleTerrain) {
    EXPECT_EQ(run(skyrun::run, {"skyrun", "0.1", "mtl_frig.w2m"}, 5), 0);
    EXPECT_EQ(twin().renders, 5);
    // 25 tiles, the sky, two aircraft and the flame.
    EXPECT_EQ(binary_objects_with_parts(), 25u + 1u + 2u + 1u);
    EXPECT_EQ(count("NULL returned"), 0);
}

TEST_F(Examples, TankrunRunsItsExampleTerrainThroughAnExplosion) {
    // An explosion goes off every hundredth frame, so 120 frames hold exactly one: frame 100 is
    // reached and frame 200 is not.
    EXPECT_EQ(run(tankrun::run, {"tankrun", "1.0", "hills.w2m", "tank.rzm"}, 120), 0);
    EXPECT_EQ(binary_objects_with_parts(), 3u);  // flame, tank, terrain
    EXPECT_EQ(twin().effects.size(), 1u);
    EXPECT_EQ(count("returning found texture tank\n"), 1);
    EXPECT_EQ(violations(), std::vector<std::string>{});
}

// The README's way: the generator program fills an empty directory, and both
// executables run from its demonstrations' folder.
TEST(ExamplePrograms, TheGeneratedDirectoryRunsBothDemonstrations) {
    test_support::temp_dir dir;
    const std::string demos = dir.path() + "/demos";
    // Runs a command inside the temporary directory and returns what it printed. The parentheses
    // make the redirection cover a whole chain such as "cd demos && ...", and the cd stays in the
    // child shell. Each call overwrites out.txt.
    auto shell = [&](const std::string& command) {
        const int status = std::system(("cd '" + dir.path() + "' && (" + command + ") >out.txt 2>&1").c_str());
        std::ifstream out(dir.path() + "/out.txt");
        const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
        // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first. The
        // check is not fatal, and the text still goes back to the caller.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << text;
        return text;
    };
    shell("'" MAKE_EXAMPLES_EXECUTABLE "' .");
    EXPECT_TRUE(std::filesystem::exists(demos + "/terr88.q2f"));
    const std::string sky = shell("cd demos && GEX_FRAME_LIMIT=3 '" SKYRUN_EXECUTABLE "' 0.1 mtl_frig.w2m </dev/null");
    EXPECT_NE(sky.find("Made hills\n"), std::string::npos) << sky;
    EXPECT_EQ(sky.find("NULL returned"), std::string::npos) << sky;
    // The pipe supplies four key characters and then the end of input; the frame limit ends the
    // run, and the line for frame 3 shows that the last frame was reached.
    const std::string tank =
        shell("cd demos && printf '5555' | GEX_FRAME_LIMIT=3 '" TANKRUN_EXECUTABLE "' 1.0 hills.w2m tank.rzm");
    EXPECT_NE(tank.find("Polls 0 frame 3\n"), std::string::npos) << tank;
    EXPECT_EQ(tank.find("NULL returned"), std::string::npos) << tank;
}

}  // namespace
}  // namespace cmdif_programs_test
