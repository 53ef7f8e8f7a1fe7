// The configuration string: word lookup, video formats, pipes, splitting and
// the @file.
#include <gtest/gtest.h>

#include "apps/soar/gex_args.h"
#include "apps/soar/viewer_state.h"
#include "lib/core/build_profile.h"
#include "support/death.h"
#include "support/temp_dir.h"

namespace {

using soar::find_gex_arg;

// The word may stand anywhere in the string, and the tilde need not follow it directly. For
// "pipesvideo~ntsc" and "pipes" the match is at the start, the next tilde comes after "video", and
// the value is "ntsc". The value runs to the end of the string, later words included.
TEST(FindGexArg, TakesTheTextAfterTheTildeThatFollowsTheFirstOccurrence) {
    struct Case {
        const char* string;
        const char* word;
        std::optional<std::string_view> value;
    };
    const Case cases[] = {
        {"video~vga~pipes~2", "video", "vga~pipes~2"},
        {"xvideo~kaiser", "video", "kaiser"},                // inside a longer word
        {"videos~a~video~b", "video", "a~video~b"},          // only the first occurrence
        {"pipesvideo~ntsc", "pipes", "ntsc"},
        {"video", "video", std::nullopt},                    // no tilde after it
        {"video~", "video", std::nullopt},                   // nothing after the tilde
        {"vga~pipes~2", "video", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.string);
        // Compares contents, not addresses, and tells a missing value from an empty one: returning
        // "" for "video~" would fail.
        EXPECT_EQ(find_gex_arg(c.string, c.word), c.value);
    }
}

// The value handed to the table still carries the words after it, as in "svga~pipes~1", which is
// why a prefix is enough for a match. The table depends on the build: "ntsc" gives 704 x 512 under
// soar and 704 x 480 under soarj. An unknown format falls back to 640 x 480 and returns 0.
TEST(ScreenResolution, MatchesTheTableWordsAsPrefixesInOrder) {
    struct Case {
        gex::Build build;
        const char* string;
        int result, width, height;
    };
    const Case cases[] = {
        {gex::Build::soar, "video~nucolor2", 1, 640, 480},
        {gex::Build::soar, "video~ntsc", 1, 704, 512},
        {gex::Build::soar, "xvideo~kaiser", 1, 832, 256},
        {gex::Build::soar, "video~svga~pipes~1", 1, 832, 512},
        {gex::Build::soar, "video~hires", 1, 1024, 768},
        {gex::Build::soar, "video~svg", 0, 640, 480},
        {gex::Build::soar, "video~pal", 0, 640, 480},
        {gex::Build::soar, "pipes~2", 0, 832, 512},  // no video word: nothing set
        {gex::Build::soarj, "video~ntsc", 1, 704, 480},
        {gex::Build::soarj, "video~pal_rgb", 1, 832, 512},
        {gex::Build::soark, "video~ntsc_rgb", 1, 704, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.string);
        gex::ScopedBuild build(c.build);
        // Each case starts from the initial size of 832 x 512. Without this, the "pipes~2" case,
        // which sets nothing, would still see the 640 x 480 of the case before it.
        soar::reset_viewer_state();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(soar::screen_resolution(c.string), c.result);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // A message is expected only when there is a video value that matches nothing, so the
        // dereference is reached only with a value present. "video~svg" prints "Unknown video
        // format svg".
        EXPECT_EQ(out, c.result || !find_gex_arg(c.string, "video") ? ""
                                                                    : "Unknown video format " +
                                                                          std::string(*find_gex_arg(c.string, "video")) +
                                                                          "\n");
        EXPECT_EQ(soar::viewer().x_size, c.width);
        EXPECT_EQ(soar::viewer().y_size, c.height);
    }
    // The viewer state is shared by the whole process, so the last case's size must not reach the
    // tests that follow.
    soar::reset_viewer_state();
}

// Only the first character of the value counts, so "22~x" still means 2; other values and a
// missing word give 1.
TEST(GetPipes, TwoOnlyWhenTheValueBeginsWithTwo) {
    EXPECT_EQ(soar::get_pipes("pipes~2"), 2);
    EXPECT_EQ(soar::get_pipes("pipes~22~x"), 2);
    EXPECT_EQ(soar::get_pipes("pipes~1"), 1);
    EXPECT_EQ(soar::get_pipes("pipes~3"), 1);
    EXPECT_EQ(soar::get_pipes("video~vga"), 1);
}

TEST(ExplodeArgs, KeepsEveryWordIncludingEmptyOnes) {
    struct Case {
        std::string string;
        std::vector<std::string> words;
    };
    std::vector<std::string> many;
    std::string joined;
    // Builds "w0~w1~...~w44", with no tilde before the first word, to show that a long string
    // loses no words.
    for (int i = 0; i < 45; ++i) {
        many.push_back("w" + std::to_string(i));
        joined += (i ? "~" : "") + many.back();
    }
    // Empty words count at the start and in the middle, but a closing tilde adds none: "a~" is one
    // word, and the empty string has none.
    const std::vector<Case> cases = {
        {"a~~b", {"a", "", "b"}}, {"a~", {"a"}}, {"~a", {"", "a"}}, {"", {}}, {"one", {"one"}}, {joined, many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.string);
        std::vector<std::string> table;
        EXPECT_EQ(soar::explode_args(table, c.string, '~'), static_cast<int>(c.words.size()));
        EXPECT_EQ(table, c.words);
    }
}

// Members are built in order and destroyed in reverse: the directory exists before it becomes the
// working directory, and is left again before it is removed. The tests can therefore use bare file
// names.
class IndirectFile : public ::testing::Test {
protected:
    test_support::temp_dir dir;
    test_support::scoped_cwd here{dir.path()};
};

TEST_F(IndirectFile, TheFirstLineKeepsItsLineEndAndDosLineEndsReadAsUnix) {
    dir.file("unix.txt", "video~vga~x\nsecond line\n");
    dir.file("dos.txt", "video~vga~x\r\nsecond\r\n");
    dir.file("bare.txt", "video~vga");
    EXPECT_EQ(soar::indirect_gex_args("unix.txt"), "video~vga~x\n");
    EXPECT_EQ(soar::indirect_gex_args("dos.txt"), "video~vga~x\n");
    EXPECT_EQ(soar::indirect_gex_args("bare.txt"), "video~vga");
    // 254 characters at most.
    dir.file("long.txt", std::string(300, 'a') + "\n");
    // The cut comes before the line end at position 300, so this result has none.
    EXPECT_EQ(soar::indirect_gex_args("long.txt"), std::string(254, 'a'));
}

TEST_F(IndirectFile, SplittingReadsASecondFileWhenTheLineBeginsWithAt) {
    dir.file("first.txt", "@second.txt");  // a line end would be part of the name
    dir.file("second.txt", "a~b\n");
    // Two files are followed in two steps: get_gex_arg replaces "@first.txt" with that file's
    // line, "@second.txt", and explode_args then reads the second file and splits its line. The
    // last word is "b\n" because the line end is kept.
    const platform::Environment env = platform::Environment::from_list({{"gexarg", "@first.txt"}});
    const std::optional<std::string> value = soar::get_gex_arg(env, "gexarg");
    // Has to be an ASSERT, since the value is dereferenced below.
    ASSERT_EQ(value, "@second.txt");
    std::vector<std::string> words;
    EXPECT_EQ(soar::explode_args(words, *value, '~'), 2);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b\n"}));
    EXPECT_EQ(soar::get_gex_arg(env, "unset"), std::nullopt);
}

// Each call runs in a child process, because it ends the program; the two causes are told apart by
// their messages, which include the file name.
TEST_F(IndirectFile, AMissingOrEmptyFileIsFatal) {
    dir.file("empty.txt", "");
    EXPECT_DIES_PRINTING(soar::indirect_gex_args("none.txt"), "Failed to open gex_arg indirect file none.txt\n");
    EXPECT_DIES_PRINTING(soar::indirect_gex_args("empty.txt"),
                         "Failed to read gex_arg string from indirect file empty.txt\n");
}

}  // namespace
