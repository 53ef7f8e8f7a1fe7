/*
 * Checks how DOS file names become host names, how they are looked up without regard to case, and
 * how files are opened through them. The first two tests cover plain name conversion and the
 * working directory. The others share a small tree, built afresh for each test in a temporary
 * directory, and enter it with scoped_cwd so that relative names resolve there. They need a host
 * file system that tells upper from lower case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/dos_path.h"
#include "support/temp_dir.h"

namespace {

using test_support::scoped_cwd;
using test_support::temp_dir;

TEST(DosPath, HostNameOfDosNames) {
    struct Case {
        const char* dos;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {"C:\\Work\\Tree.BGF", "/Work/Tree.BGF"},
        {"c:/x", "/x"},
        {"c:x\\y", "x/y"},  // drive-relative: the working directory of drive C:
        {"c:", "."},
        {"C:\\", "/"},
        {"d:/x", std::nullopt},  // no host file system behind other drives
        {"..\\geometry", "../geometry"},
        {"\\geometry", "/geometry"},
        {"/x/y", "/x/y"},
        {"~tree", "~tree"},
        {"a:b", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::dos_host_name(c.dos), c.host) << c.dos;
    // The explicit length keeps the NUL inside the view; from the bare literal it would end after
    // "a" and be an ordinary name.
    EXPECT_EQ(platform::dos_host_name(std::string_view("a\0b", 3)), std::nullopt);
}

TEST(DosPath, WorkingDirectoryCarriesDriveCAndBackslashes) {
    temp_dir tmp;
    scoped_cwd here(tmp.path());
    // Built from current_path() and not tmp.path(), because the system may report the directory
    // with symbolic links resolved.
    std::string expected = "C:" + std::filesystem::current_path().string();
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(platform::dos_getcwd(), expected);
}

struct DosTree : ::testing::Test {
    temp_dir tmp;
    // Two names that differ only in case test the choice between matches, and a directory named
    // like a file tests that it is not opened as one.
    void SetUp() override {
        tmp.file("Geometry/Tree.BGF", "tree");
        tmp.file("Geometry/a.txt", "lower");
        tmp.file("Geometry/A.TXT", "upper");
        tmp.dir("Geometry/Sub.bgf");
    }
    // Closes f after taking at most 16 bytes, enough for the short contents used here; f must not
    // be null.
    std::string read(std::FILE* f) {
        std::string s(16, '\0');
        s.resize(std::fread(s.data(), 1, s.size(), f));
        std::fclose(f);
        return s;
    }
};

TEST_F(DosTree, NamesMatchWithoutRegardToCaseAndExactMatchesWin) {
    scoped_cwd here(tmp.path());
    EXPECT_EQ(platform::dos_find("geometry\\tree.bgf"), "Geometry/Tree.BGF");
    EXPECT_EQ(platform::dos_find("GEOMETRY/TREE.BGF"), "Geometry/Tree.BGF");
    // Dot components stay in the result; only the spelling of real names is corrected.
    EXPECT_EQ(platform::dos_find(".\\geometry\\..\\Geometry\\tree.bgf"), "./Geometry/../Geometry/Tree.BGF");
    EXPECT_EQ(platform::dos_find("geometry/a.txt"), "Geometry/a.txt");
    EXPECT_EQ(platform::dos_find("geometry/A.TXT"), "Geometry/A.TXT");
    // Neither file matches exactly, and 'A' (0x41) sorts before 'a' (0x61).
    EXPECT_EQ(platform::dos_find("geometry/a.Txt"), "Geometry/A.TXT");  // first in byte order
    EXPECT_EQ(platform::dos_find("geometry/none.bgf"), std::nullopt);
    EXPECT_EQ(platform::dos_find("nowhere/tree.bgf"), std::nullopt);
    std::string absolute = "c:" + tmp.path() + "/geometry/tree.bgf";
    EXPECT_EQ(platform::dos_find(absolute), tmp.path() + "/Geometry/Tree.BGF");
}

TEST_F(DosTree, OpenReadsTheFileFoundAndNeverADirectory) {
    scoped_cwd here(tmp.path());
    std::FILE* f = platform::dos_fopen("geometry\\tree.bgf", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read(f), "tree");
    EXPECT_EQ(platform::dos_fopen("geometry\\sub.bgf", "rb"), nullptr);
    EXPECT_EQ(platform::dos_fopen("geometry\\missing", "rb"), nullptr);
}

TEST_F(DosTree, WritingReusesAFileOfAnyCaseOrCreatesTheNameAsWritten) {
    scoped_cwd here(tmp.path());
    std::FILE* f = platform::dos_fopen("GEOMETRY\\TREE.bgf", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    // "new" is shorter than the old "tree", so a file reused without truncation would read "newe".
    EXPECT_EQ(read(platform::dos_fopen("geometry/tree.bgf", "rb")), "new");
    EXPECT_FALSE(std::filesystem::exists(tmp / "Geometry/TREE.bgf"));  // no second file beside it
    f = platform::dos_fopen("geometry\\New.Dat", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(tmp / "Geometry/New.Dat"));
    EXPECT_EQ(platform::dos_fopen("nowhere\\New.Dat", "wb"), nullptr);
}

TEST_F(DosTree, AccessTestOpensAndCreatesNothing) {
    scoped_cwd here(tmp.path());
    EXPECT_TRUE(platform::dos_access("geometry/tree.bgf", true, false));
    EXPECT_TRUE(platform::dos_access("geometry/tree.bgf", true, true));
    EXPECT_FALSE(platform::dos_access("geometry/made.bgf", false, true));
    EXPECT_FALSE(std::filesystem::exists(tmp / "Geometry/made.bgf"));
    EXPECT_FALSE(platform::dos_access("geometry/sub.bgf", true, false));
    EXPECT_FALSE(platform::dos_access("geometry/tree.bgf", false, false));
    // The contents must survive the write test above: opening with "wb" to find out would have
    // emptied the file.
    EXPECT_EQ(read(platform::dos_fopen("geometry/tree.bgf", "rb")), "tree");
}

}  // namespace
