// The name table, file paths with their search order, the loaders, and the
// library's start, status, version and statistics.
#include "library94_fixture.h"

#include <cstring>

#include "lib94/api/materials.h"
#include "lib94/api/objects.h"
#include "lib94/api/scene_structure.h"
#include "support/temp_dir.h"

namespace test94 {
namespace {

using namespace gex94;

class NamesAndFiles : public Library94 {};

// The bucket is an index counted from the table's first bucket.
struct BucketCase {
    const char* name;
    int bucket;
};

TEST_P(NamesAndFiles, NamesHashByFirstMiddleAndLastCharacter) {
    // A single character serves as first, middle and last: "a" gives 3 * 97 = 291, and 291 & 15 =
    // 3. For "ab" the sum is 292, which gives bucket 4.
    const BucketCase cases[] = {
        {"a", (3 * 97) & 15},
        {"abc", (97 + 98 + 99) & 15},
        {"ab", (97 + 97 + 98) & 15},  // the middle of an even name is left of centre
        {"\xff\xfe", (0xFF + 0xFF + 0xFE) & 15},  // characters count unsigned
    };
    // Stepping back from the bucket of "a" by its number yields bucket 0, which works because the
    // buckets lie next to each other in one array.
    gex_superlist* first = gex_HashName("a") - name_bucket_number("a", 1);
    for (const BucketCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gex_HashName(c.name), first + c.bucket);
    }
    EXPECT_EQ(gex_HashName(""), nullptr);
    EXPECT_EQ(status(), "Attempt to hash empty name\n");
    // The empty name has latched an error; starting again clears it, so that the null name can
    // leave its own message.
    gex_Init("gex");
    EXPECT_EQ(gex_HashName(nullptr), nullptr);
    EXPECT_EQ(status(), "Attempt to hash NULL name\n");
}

TEST_P(NamesAndFiles, NamedNodesAreFoundByNameAndType) {
    gex_ZONE* sky = gex_NewZone();
    gex_ZONE* other = gex_NewZone();
    gex_NameNode(sky, "sky");
    gex_NameNode(other, "sky");  // names need not be unique: the oldest wins
    // The table entry made by gex_NameNode holds one reference to the node.
    EXPECT_EQ(sky->ref_count, 1);
    EXPECT_EQ(gex_LookupNode("sky"), sky);
    EXPECT_EQ(gex_LookupTypedNode(gex94_type_zone, "sky"), sky);
    EXPECT_EQ(gex_LookupTypedNode(gex94_type_dcs, "sky"), nullptr);
    // The comparison is case-sensitive.
    EXPECT_EQ(gex_LookupNode("Sky"), nullptr);
    // An empty name names nothing and is no error.
    EXPECT_EQ(gex_LookupNode(""), nullptr);
    EXPECT_TRUE(ok());
    EXPECT_EQ(gex_LookupNode(nullptr), nullptr);
    // The text left by a null lookup is about the list and differs from the one that gex_HashName
    // leaves for a null name.
    EXPECT_EQ(status(), "Attempt to get first on NULL superlist\n");
}

TEST_P(NamesAndFiles, EntriesLeaveTheTableWithTheirStringsIntact) {
    gex_ZONE* z = gex_NewZone();
    gex_NAMEENTRY* e = gex_NewName();
    gex_SetNameNode(e, z);
    gex_SetNameString(e, "horizon");
    gex_AddNameToTable(e);
    // Deleting an entry still in the table lets its node go but keeps the
    // entry whole, so the table can still find and remove it.
    gex_DeleteName(e);
    EXPECT_EQ(z->ref_count, 0);
    EXPECT_EQ(e->name, "horizon");
    // The string is still in the table, but the entry no longer has a node to return.
    EXPECT_EQ(gex_LookupNode("horizon"), nullptr);
    gex_RemoveNameFromTable(e);  // frees nothing: the delete is still asked for
    EXPECT_EQ(e->ref_count, 0);
    // With the table's reference gone, this second delete finds a count of 0.
    gex_DeleteName(e);
    EXPECT_TRUE(ok());

    gex_NameNode(z, "again");
    // Clearing the table also lets go of the nodes its entries held, so z is back at 0.
    gex_ClearNameTable();
    EXPECT_EQ(gex_LookupNode("again"), nullptr);
    EXPECT_EQ(z->ref_count, 0);
    // A new entry has no string yet, so there is nothing to hash and the add latches.
    gex_AddNameToTable(gex_NewName());
    EXPECT_EQ(status(), "Attempt to add name with NULL string to name table\n");
}

TEST_P(NamesAndFiles, InitStartsOnceAndAgainAfterALatch) {
    // SetUp has already started the library, so this call does nothing and returns 0.
    EXPECT_EQ(gex_Init("gex"), 0);
    gex_DeleteZone(nullptr);
    EXPECT_EQ(gex_SetLogLevel(3), 3);  // runs while latched
    // The getter answers 0 while latched although the level was stored; the 3 shows up once the
    // library is started again.
    EXPECT_EQ(gex_GetLogLevel(), 0);
    EXPECT_EQ(gex_Init("gex"), 1);
    // A restart clears the latch but leaves the last error text readable.
    EXPECT_EQ(status(), "Attempt to delete NULL zone\n");
    EXPECT_EQ(gex_GetLogLevel(), 3);
    EXPECT_EQ(gex_GetUpdateMode(), 2);
    EXPECT_EQ(gex_SetUpdateMode(0), 0);
    EXPECT_EQ(gex_GetUpdateMode(), 0);
    gex_SetLogLevel(0);
}

TEST_P(NamesAndFiles, StatusOfAFreshLibrary) {
    // No gex_Init follows the reset, so this also shows that the status can be read before a
    // start.
    reset_library_state();
    EXPECT_EQ(status(), "gex status is gex_ok\n");
}

TEST_P(NamesAndFiles, VersionAndStatistics) {
    const s_gex94version v = gex_Version();
    EXPECT_EQ(v.lib_major, 1);
    EXPECT_EQ(v.lib_minor, 0);
    EXPECT_EQ(v.board_major, 3);
    EXPECT_EQ(std::string(v.text), ":transp=NULL :i860=NULL");
    const s_gex94statistics s = gex_Statistics();
    EXPECT_EQ(std::vector<float>(s.values, s.values + 7), (std::vector<float>{10, 10, 100, 2000, 1000, 10, 20}));
    EXPECT_EQ(gex_SectVector(nullptr), 0);
    // The error latches the library: the statistics then come back as zeros, while the version is
    // still answered.
    gex_DeleteZone(nullptr);
    EXPECT_EQ(gex_Statistics().values[0], 0.0f);
    EXPECT_EQ(gex_Version().lib_major, 1);
}

// ---- File paths

int fake_loader(gex_node*, const char*) { return 7; }
// The loaders return different numbers, so they stay two distinct functions and a result of 7 from
// gex_LoadObject proves that fake_loader ran.
int other_loader(gex_node*, const char*) { return 8; }

// Builds on the started library a file path with two directories and three extensions, searched in
// the order in which they are added here. Only "obj" and "bin" have a loader of their own.
class FileSearch : public Library94 {
protected:
    void SetUp() override {
        Library94::SetUp();
        dir_.dir("work");
        // The directories are relative, so the test has to run inside "work": "..\\geometry" then
        // means geometry beside it, and "data" means work/data.
        cwd_ = std::make_unique<test_support::scoped_cwd>(dir_ / "work");
        fp_ = gex_NewFilePath();
        for (const char* d : {"..\\geometry", "data"}) {
            gex_PATHITEM* pi = gex_NewPathItem();
            gex_SetPathItemPath(pi, d);
            gex_AddPathItemToFilePath(fp_, pi);
        }
        const std::pair<const char*, gex_LOAD_FUNC> extensions[] = {{"q2f", nullptr}, {"obj", fake_loader},
                                                                    {"bin", other_loader}};
        for (const auto& [extn, func] : extensions) {
            gex_EXTNITEM* ei = gex_NewExtnItem();
            gex_SetExtnItemExtn(ei, extn);
            gex_SetExtnItemLoadFunc(ei, func);
            gex_AddExtnItemToFilePath(fp_, ei);
        }
    }
    void TearDown() override {
        cwd_.reset();
        Library94::TearDown();
    }

    test_support::temp_dir dir_;
    // Declared after dir_ so that it is destroyed first, as it refers to a directory inside it.
    std::unique_ptr<test_support::scoped_cwd> cwd_;
    gex_FILEPATH* fp_ = nullptr;
};

struct SearchCase {
    std::vector<const char*> files;  // below the temporary directory
    const char* name;
    const char* found;
    gex_LOAD_FUNC load_func;
};

TEST_P(FileSearch, DirectoriesFirstThenExtensionsInListOrder) {
    // The third case shows which loop is the outer one: geometry/plane.obj beats
    // work/data/plane.q2f, although q2f is the first extension, because every extension is tried
    // in one directory before the next directory.
    const SearchCase cases[] = {
        {{"geometry/plane.q2f", "work/data/plane.q2f"}, "plane", "..\\geometry\\plane.q2f", nullptr},
        {{"work/data/plane.q2f"}, "plane", "data\\plane.q2f", nullptr},
        {{"work/data/plane.q2f", "geometry/plane.obj"}, "plane", "..\\geometry\\plane.obj", fake_loader},
        {{"geometry/plane.bin", "geometry/plane.obj"}, "plane", "..\\geometry\\plane.obj", fake_loader},
        // A name with its own extension is read by that extension's loader.
        {{"work/data/plane.bin"}, "plane.bin", "data\\plane.bin", other_loader},
        {{"work/data/plane.txt"}, "plane.txt", "data\\plane.txt", nullptr},
        // Nothing found: the name itself, and no loader.
        {{}, "plane", "plane", nullptr},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.found);
        for (const char* f : c.files) dir_.file(f, "x");
        // The start value is a real loader, so a null result proves that gex_FindFile wrote it.
        gex_LOAD_FUNC func = other_loader;
        const char* found = gex_FindFile(fp_, c.name, &func);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::string(found), c.found);
        EXPECT_EQ(func, c.load_func);
        // Each case removes its files, since a leftover plane.q2f would win in a later case.
        for (const char* f : c.files) std::remove((dir_ / f).c_str());
    }
    EXPECT_TRUE(ok());
}

TEST_P(FileSearch, LongNamesAndMissingPaths) {
    // A candidate longer than 256 characters is found whole.
    const std::string part(100, 'd');
    // Three parts of 100 characters and two separators make 302, and "\\plane.q2f" brings the
    // whole candidate to 312.
    const std::string deep = part + "\\" + part + "\\" + part;
    dir_.file("work/" + part + "/" + part + "/" + part + "/plane.q2f", "x");
    gex_PATHITEM* pi = gex_NewPathItem();
    // The path item keeps the caller's pointer, so deep has to outlive the search.
    gex_SetPathItemPath(pi, deep.c_str());
    gex_AddPathItemToFilePath(fp_, pi);
    const char* found = gex_FindFile(fp_, "plane", nullptr);
    EXPECT_EQ(std::string(found), deep + "\\plane.q2f");
    gex_LOAD_FUNC func = fake_loader;
    // Without a file path there is no result, and the loader is cleared as well and does not keep
    // its old value.
    EXPECT_EQ(gex_FindFile(nullptr, "plane", &func), nullptr);
    EXPECT_EQ(func, nullptr);
    EXPECT_EQ(gex_FindFile(fp_, nullptr, nullptr), nullptr);
    EXPECT_EQ(status(), "attempt to FindFile from NULL root\n");
}

TEST_P(FileSearch, LoadersUseTheBoundFunctionOrTheBuiltInReader) {
    gex_SetGeometryFilePath(fp_);
    gex_SetTextureFilePath(fp_);
    EXPECT_EQ(gex_GetGeometryFilePath(), fp_);
    dir_.file("geometry/plane.obj", "x");
    gex_OBJECT* o = gex_NewObject();
    // The search ends at plane.obj, whose extension is bound to fake_loader, hence the 7.
    EXPECT_EQ(gex_LoadObject(o, "plane"), 7);
    // No file: the built-in reader gets the bare name and fails on it.
    EXPECT_EQ(gex_LoadObject(o, "missing"), 0);
    EXPECT_EQ(gex_LoadTexture(gex_NewTexmap(), "missing"), 0);
    // A file that cannot be loaded is reported by the 0 alone and does not latch; a null object,
    // as below, does.
    EXPECT_TRUE(ok());
    gex_LoadObject(nullptr, "plane");
    EXPECT_EQ(status(), "attempt to gex_LoadObject into a NULL object\n");
}

EDITIONS_94(NamesAndFiles);
// Test suites are instantiated by name, so the second fixture needs a line of its own to run in
// the editions.
EDITIONS_94(FileSearch);

}  // namespace
}  // namespace test94
