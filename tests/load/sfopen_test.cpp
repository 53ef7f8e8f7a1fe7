/*
 * Tests the search for files through lists of directories and the conversion of names into
 * absolute DOS-style ones. The first group builds PathNode tables from word lists and checks the
 * order, kind and removal of entries. The second converts names, both in place and through
 * tbu::make_absolute with a given working directory. The third searches real files in a temporary
 * directory, where table order, extension order, access bits and buffer size decide the result.
 * Its table entries are relative, so those tests enter the temporary directory first. The tests
 * own their tables and release them with tbuPathDelete.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/load/util/sfopen.h"
#include "support/temp_dir.h"

namespace {

using test_support::scoped_cwd;
using test_support::temp_dir;

std::vector<std::string> names_of(PathNode* table) {
    std::vector<std::string> names;
    tbuPathIterator it;
    // Init already returns the first name, and the later calls return the following ones until
    // nullptr. A null table ends the loop at once and gives an empty list.
    for (const char* n = tbuPathIterateInit(&it, table); n; n = tbuPathIterate(&it)) names.push_back(n);
    return names;
}

struct SearchTable : ::testing::Test {
    // Also runs for a test whose table has become nullptr. The search variable and search path
    // belong to no table, so without the reset they would carry over into the next test of the
    // process.
    void TearDown() override {
        tbuPathDelete(table);
        tbuSfSearchVariable("");
        tbuSfSearchPath("");
        ::unsetenv("GEX_TEST_ROOTS");
    }
    PathNode* table = nullptr;
};

TEST_F(SearchTable, ViewerListsWithDefaultSettingsGiveSystemThenUser) {
    // The third list holds offsets, which are joined to search roots. No root is set here, so it
    // adds nothing and two nodes remain.
    table = tbuConvertPathToTable(".\\geometry", "\\geometry", "..\\geometry");
    EXPECT_EQ(names_of(table), (std::vector<std::string>{".\\geometry", "\\geometry"}));
    EXPECT_EQ(table->type, TBU_PATH_SYSTEM);
    EXPECT_EQ(table->next->type, TBU_PATH_USER);
}

TEST_F(SearchTable, OffsetEntriesAreRootMajorAndTheEnvironmentIsLeftAlone) {
    ::setenv("GEX_TEST_ROOTS", "R1  R2", 1);
    tbuSfSearchVariable("GEX_TEST_ROOTS");
    // Not used while the variable supplies roots. Once the variable is unset, the table built last
    // gets ignored/O, so the environment is consulted at each conversion and not just when the
    // variable is named.
    tbuSfSearchPath("ignored");
    table = tbuConvertPathToTable("s1   s2", nullptr, " O1 O2 ");
    // Each root takes all offsets before the next root has its turn. Runs of blanks separate words
    // just as a single blank does.
    EXPECT_EQ(names_of(table), (std::vector<std::string>{"s1", "s2", "R1/O1", "R1/O2", "R2/O1", "R2/O2"}));
    // getenv hands out the live string. Splitting it in place would put a NUL behind R1 and make
    // this comparison fail.
    EXPECT_STREQ(std::getenv("GEX_TEST_ROOTS"), "R1  R2");
    ::unsetenv("GEX_TEST_ROOTS");
    PathNode* defaults = tbuConvertPathToTable(nullptr, nullptr, "O");
    EXPECT_EQ(names_of(defaults), (std::vector<std::string>{"ignored/O"}));
    tbuPathDelete(defaults);
}

// The table keeps system, user and offset entries in that order, whatever the order of the calls,
// and a new word goes behind those of its own kind. So s2 lands between s1 and u1 although it is
// added after u1.
TEST_F(SearchTable, EntriesOfOneKindGoToThePlaceOfTheirKind) {
    tbuSfSearchPath("root");
    table = tbuConvertPathToTable("s1", nullptr, "o1");
    table = tbuAddPathToTable(table, "u1 u2", TBU_PATH_USER);
    table = tbuAddPathToTable(table, "s2", TBU_PATH_SYSTEM);
    table = tbuAddPathToTable(table, "o2", TBU_PATH_OFFSET);
    // A list of blanks holds no word and adds no entry.
    table = tbuAddPathToTable(table, "  ", TBU_PATH_USER);
    table = tbuAddPathToTable(table, "~home", 7);  // any other kind is a user entry
    EXPECT_EQ(names_of(table),
              (std::vector<std::string>{"s1", "s2", "u1", "u2", "~home", "root/o1", "root/o2"}));
}

TEST_F(SearchTable, RemovingAWordRemovesEveryEntryMadeFromIt) {
    tbuSfSearchPath("r1 r2");
    table = tbuConvertPathToTable("geo", "geo other", "geo");
    // Four entries go: the system one, the user one, r1/geo and r2/geo. The offset entries match
    // by the word they were made from, not by their full name. The returned pointer has to replace
    // the old one, since the first node is among those removed and an emptied table comes back as
    // nullptr.
    table = tbuPathRemoveEntry(table, "geo");
    EXPECT_EQ(names_of(table), (std::vector<std::string>{"other"}));
    table = tbuPathRemoveEntry(table, "other");
    EXPECT_EQ(table, nullptr);
    tbuPathIterator it;
    EXPECT_EQ(tbuPathIterateInit(&it, table), nullptr);
}

std::string lower(std::string s) {
    // tolower is defined only for EOF and the values of unsigned char, so a negative plain char
    // has to be cast first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The working directory in the lower-case DOS form that absolute names carry.
std::string dos_cwd() { return "c:" + lower(std::filesystem::current_path().string()); }

TEST(AbsolutePath, ExamplesAgainstTheWorkingDirectory) {
    temp_dir tmp;
    scoped_cwd here(tmp.path());
    // Taken after the change of directory, because dos_cwd reads the current one when it is
    // called.
    const std::string cwd = dos_cwd();
    struct Case {
        const char* path;
        std::string expected;
    };
    // A double slash starts again at the root of the drive, so c:/a//b//c keeps only c, and a
    // drive within the name discards what stands before it. Without a slash behind the drive, as
    // in c:tree.bgf, the name is relative to the working directory. A dot-dot removes the part
    // before it: c:/a/b/../../c loses b, then a.
    const Case cases[] = {
        {"C:\\Work\\..\\Geometry\\.\\Tree.BGF", "c:/geometry/tree.bgf"},
        {"c:/work//x/y", "c:/x/y"},
        {"c:/a//b//c", "c:/c"},
        {"a//b", "c:/b"},
        {"./geometry/d:/x", "d:/x"},
        {"/x/y", "c:/x/y"},
        {"\\Geometry\\Tree", "c:/geometry/tree"},
        {"Tree.BGF", cwd + "/tree.bgf"},
        {".\\geometry\\tree.bgf", cwd + "/geometry/tree.bgf"},
        {"..\\geometry\\tree.bgf", lower(std::filesystem::current_path().parent_path().string()).insert(0, "c:") +
                                       "/geometry/tree.bgf"},
        {"c:tree.bgf", cwd + "/tree.bgf"},
        {"c:/a/./b", "c:/a/b"},
        {"c:/a/b/../../c", "c:/c"},
        {"c:/a/./../b", "c:/b"},
        {"c:/../x", "c:/../x"},     // a dot-dot right after the drive stays
        {"c:/a/b/..", "c:/a/b/.."},  // so does a trailing one
        {"c:/a/.", "c:/a/."},
    };
    for (const Case& c : cases) {
        // The conversion works in place, so the literal is copied into a writable buffer that has
        // room for the longer result.
        char buffer[tbu_path_buffer_size];
        std::strcpy(buffer, c.path);
        ASSERT_EQ(tbuMakeAbsolutePath(buffer, sizeof buffer), 1) << c.path;
        EXPECT_EQ(std::string(buffer), c.expected) << c.path;
    }
}

// The working directory is an argument here, so another drive can be tested without changing the
// real directory. A name with a leading slash takes only the drive from it. The directory of 3003
// characters gives nullopt and not a shortened name.
TEST(AbsolutePath, WorkingDirectoryOfAnotherDriveAndTheRoot) {
    EXPECT_EQ(tbu::make_absolute("x", "D:\\WORK"), "d:/work/x");
    EXPECT_EQ(tbu::make_absolute("\\x", "D:\\WORK\\"), "d:/x");
    EXPECT_EQ(tbu::make_absolute("x", "C:\\"), "c:/x");
    EXPECT_EQ(tbu::make_absolute("x", "C:\\" + std::string(3000, 'a')), std::nullopt);
}

TEST(AbsolutePath, AResultLongerThanTheBufferFailsWithAMessage) {
    // The input fits exactly, 7 characters and the NUL, but c:/abcdef needs 10 bytes. The buffer
    // keeps the input on failure.
    char small[8];
    std::strcpy(small, "/abcdef");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tbuMakeAbsolutePath(small, sizeof small), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tbu : path searching : name too long\n");
    EXPECT_STREQ(small, "/abcdef");
}

struct Searching : ::testing::Test {
    temp_dir tmp;
    void SetUp() override {
        // Mixed case on disk, while the tests ask for tree and TREE, so a hit shows that the
        // lookup ignores case.
        tmp.file("first/Tree.TQM", "first tqm");
        tmp.file("second/tree.bsl", "second bsl");
        tmp.file("second/tree.tqm", "second tqm");
        tmp.file("second/tree", "bare");
        tmp.file("~home/tree.bsl", "tilde");
        tmp.file("abs/x/y", "absolute");
        table = tbuConvertPathToTable("first", "second", nullptr);
    }
    void TearDown() override { tbuPathDelete(table); }
    PathNode* table = nullptr;
    // The nullptr ends the list. The index a search reports counts in this array, so .tqm is 1.
    const char* both[3] = {".bsl", ".tqm", nullptr};
};

// All extensions are tried in one directory before the next directory is looked at. There is no
// first/tree.bsl, so first/tree.tqm wins over second/tree.bsl, although .bsl comes earlier in the
// list.
TEST_F(Searching, DirectoryOrderOutranksExtensionOrder) {
    scoped_cwd here(tmp.path());
    char out[256];
    int index = -1;
    ASSERT_EQ(tbuSearchingFlook("tree", table, both, 1, out, sizeof out, &index, 0), 1);
    EXPECT_STREQ(out, "first/tree.tqm");  // the name as tried; the disk has Tree.TQM
    EXPECT_EQ(index, 1);
    ASSERT_EQ(tbuSearchingFlook("tree", table, both, 1, out, sizeof out, &index, 1), 1);
    EXPECT_EQ(std::string(out), dos_cwd() + "/first/tree.tqm");
    PathNode* second_only = tbuConvertPathToTable("second", nullptr, nullptr);
    ASSERT_EQ(tbuSearchingFlook("tree", second_only, both, 1, out, sizeof out, &index, 0), 1);
    EXPECT_STREQ(out, "second/tree.bsl");
    EXPECT_EQ(index, 0);
    tbuPathDelete(second_only);
}

TEST_F(Searching, EmptyExtensionTriesTheNameUnchangedFirst) {
    scoped_cwd here(tmp.path());
    const char* exts[] = {"", ".bsl", nullptr};
    char out[256];
    int index = -1;
    PathNode* second_only = tbuConvertPathToTable("second", nullptr, nullptr);
    ASSERT_EQ(tbuSearchingFlook("tree", second_only, exts, 1, out, sizeof out, &index, 0), 1);
    EXPECT_STREQ(out, "second/tree");
    EXPECT_EQ(index, 0);
    // Without an extension list the name is tried as it stands, and the index pointer may be null.
    ASSERT_EQ(tbuSearchingFlook("tree", second_only, nullptr, 8, out, sizeof out, nullptr, 0), 1);
    tbuPathDelete(second_only);
}

TEST_F(Searching, TildeDriveAndSlashNamesAreTriedAsWritten) {
    scoped_cwd here(tmp.path());
    char out[512];
    // The tilde is not expanded: ~home is a plain directory below the current one. The table is
    // passed over, but the extensions still apply.
    EXPECT_EQ(tbuSearchingFlook("~home/tree", table, both, 1, out, sizeof out, nullptr, 0), 1);
    EXPECT_STREQ(out, "~home/tree.bsl");
    std::string slash = tmp.path() + "/abs/x/y";
    EXPECT_EQ(tbuSearchingFlook(slash.c_str(), table, nullptr, 1, out, sizeof out, nullptr, 0), 1);
    EXPECT_EQ(std::string(out), slash);
    // The name differs in case and slashes from the one on disk and is still found. The final 1
    // asks for the absolute form, which comes back in lower case.
    std::string drive = "C:" + tmp.path() + "\\ABS\\X\\Y";
    EXPECT_EQ(tbuSearchingFlook(drive.c_str(), table, nullptr, 1, out, sizeof out, nullptr, 1), 1);
    EXPECT_EQ(std::string(out), "c:" + lower(tmp.path()) + "/abs/x/y");
    // Not under the table's directories, even when they hold the same path.
    tmp.file("first/abs/x/y", "under first");
    EXPECT_EQ(tbuSearchingFlook("/abs/x/y", table, nullptr, 1, out, sizeof out, nullptr, 0), 0);
}

// With access bits 0 nothing is found. Without an output buffer the return value is the whole
// answer. Asking for a writable file must neither create fresh.bsl nor empty Tree.TQM, whose 9
// bytes are the text "first tqm".
TEST_F(Searching, AccessBitsAndTheFileSystemLeftUntouched) {
    scoped_cwd here(tmp.path());
    EXPECT_EQ(tbuSearchingFlook("tree", table, both, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(tbuSearchingFlook("tree", table, both, 4, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(tbuSearchingFlook("tree", table, both, 2, nullptr, 0, nullptr, 0), 1);  // writable, untouched
    EXPECT_EQ(tbuSearchingFlook("fresh", table, both, 2, nullptr, 0, nullptr, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(tmp / "first/fresh.bsl"));
    EXPECT_EQ(std::filesystem::file_size(tmp / "first/Tree.TQM"), 9u);
    // A null name or a null table counts as not found.
    EXPECT_EQ(tbuSearchingFlook(nullptr, table, both, 1, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(tbuSearchingFlook("tree", nullptr, both, 1, nullptr, 0, nullptr, 0), 0);
}

TEST_F(Searching, OutputThatDoesNotFitFailsAndIsNotWritten) {
    scoped_cwd here(tmp.path());
    char out[14];
    // The filler shows whether the failed search wrote to out. The 14 characters need a 15th byte
    // for the NUL, which the second buffer has.
    std::memset(out, 'Z', sizeof out);
    int index = -1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tbuSearchingFlook("tree", table, both, 1, out, sizeof out, &index, 0), 0);  // "first/tree.tqm" is 14
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tbu : path searching : name too long\n");
    EXPECT_EQ(out[0], 'Z');
    char fits[15];
    EXPECT_EQ(tbuSearchingFlook("tree", table, both, 1, fits, sizeof fits, &index, 0), 1);
    EXPECT_STREQ(fits, "first/tree.tqm");
}

TEST_F(Searching, NameLongerThanTheWorkBufferFailsWithAMessage) {
    scoped_cwd here(tmp.path());
    // At this length the name leaves no room for its NUL, let alone a directory or an extension.
    // The message appears even though no output buffer is given.
    std::string name(tbu_path_buffer_size, 'n');
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tbuSearchingFlook(name.c_str(), table, both, 1, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tbu : path searching : name too long\n");
}

TEST_F(Searching, FopenOpensTheFileFoundOnDisk) {
    scoped_cwd here(tmp.path());
    char out[512];
    int index = -1;
    // The caller closes the stream. out receives the lower-case absolute name and not the spelling
    // on disk, so opening that name with plain fopen can miss on a case-sensitive file system.
    std::FILE* f = tbuSearchingFopen("TREE", table, both, "rb", out, sizeof out, &index, 1);
    ASSERT_NE(f, nullptr);
    // Zeroed and filled to one byte less than its size, so the text ends with a NUL whatever the
    // file holds.
    char text[16] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_STREQ(text, "first tqm");
    EXPECT_EQ(std::string(out), dos_cwd() + "/first/tree.tqm");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(tbuSearchingFopen("missing", table, both, "rb", out, sizeof out, &index, 1), nullptr);
}

}  // namespace
