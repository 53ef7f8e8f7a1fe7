// The example generator program: one run fills an empty directory with the
// working directory of every program family, each holding what its programs
// open.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "examples/generator/demo_files.h"
#include "examples/generator/drift_files.h"
#include "support/temp_dir.h"

namespace {

// Runs the example generator as a separate process in a fresh temporary directory and checks the
// tree it leaves. Each test calls make_examples for the exit status and printed text, then looks
// at the files written. Expected contents come from the source tree for copied files and from the
// generator's own functions for built ones. Comparison is byte for byte, so files are read in
// binary mode, and one that cannot be opened reads as an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct Generated {
    int status;
    std::string output;
};

// The arguments enter the shell command unquoted, so "out nowhere" reaches the program as two
// arguments and an empty string as none. After the cd, relative paths and out.txt land in the
// temporary directory; if the cd fails, the program does not run.
Generated make_examples(const test_support::temp_dir& dir, const std::string& arguments) {
    const std::string command =
        "cd '" + dir.path() + "' && '" MAKE_EXAMPLES_EXECUTABLE "' " + arguments + " >out.txt 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, whose exit code is meaningful only after a normal exit;
    // -1 matches no status the tests expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(dir / "out.txt")};
}

TEST(MakeExamples, OneRunWritesEveryFamilysWorkingDirectory) {
    test_support::temp_dir dir;
    // A second run over the first replaces every file.
    for (int run = 0; run < 2; ++run) {
        const Generated g = make_examples(dir, "examples");
        ASSERT_EQ(g.status, 0) << g.output;
    }
    const std::string source = EXAMPLES_SOURCE_DIR "/";
    const struct {
        const char* file;
        std::string expected;
    } cases[] = {
        {"run/soar.scn", contents(source + "scenes/soar.scn")},
        {"run/keys.txt", contents(source + "paths/keys.txt")},
        {"run/boot/hyperloom.btl", contents(source + "boot/hyperloom.btl")},
        {"demos/hills.w2m", contents(source + "demos/hills.w2m")},
        {"demos/terr88.q2f", examples::terrain_tile_file(4, 4)},
        {"demos/tank_dea.q2f", examples::tank_file()},
        {"drift/drift.scn", contents(source + "drift/drift.scn")},
        {"drift/raceview.spl", contents(source + "drift/raceview.spl")},
        {"geometry/little.q2f", text(examples::drift_object_file("little"))},
        {"texture/water.rzm", text(examples::raw_texel_file(128, 128, 0xFFC08020u, 0xFF803010u))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A missing source would read as empty and equal a missing output, so an empty expectation
        // stops the test.
        ASSERT_FALSE(c.expected.empty());
        EXPECT_EQ(contents(dir / ("examples/" + std::string(c.file))), c.expected);
    }
    for (const char* file : {"run/geometry/cube.bgf", "run/geometry/ball.q2f", "run/texture/checker.tqm",
                             "run/texture/bigmap.raw", "demos/qobrb5.mng", "drift/drift.btl"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / ("examples/" + std::string(file)))) << file;
    // The boot folder's notes stay in the source tree.
    EXPECT_FALSE(std::filesystem::exists(dir / "examples/run/boot/README.md"));
}

TEST(MakeExamples, AMissingSourceFolderFailsNamingWhatItCouldNotRead) {
    test_support::temp_dir dir;
    const Generated g = make_examples(dir, "out nowhere");
    EXPECT_EQ(g.status, 1);
    EXPECT_NE(g.output.find("cannot read nowhere/scenes\n"), std::string::npos) << g.output;
    // The messages must all come from one run, so a folder that cannot be read does not end the
    // program.
    EXPECT_NE(g.output.find("cannot read nowhere/drift\n"), std::string::npos) << g.output;
    EXPECT_NE(g.output.find("cannot copy nowhere/demos/hills.w2m\n"), std::string::npos) << g.output;
    // What needs no source is still written.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "out/run/texture/bigmap.raw"));
}

TEST(MakeExamples, WrongArgumentsGiveTheUsage) {
    test_support::temp_dir dir;
    const Generated g = make_examples(dir, "");
    // Wrong arguments give 2, which keeps them apart from the 1 of a failed read or copy.
    EXPECT_EQ(g.status, 2);
    EXPECT_NE(g.output.find("<output directory>"), std::string::npos) << g.output;
}

}  // namespace
