/*
 * Checks the tables and searches used to find files and their readers: extensions mapped to reader
 * functions, directory lists, the search that combines both into a full path, a cache from nodes
 * to records, callbacks and a name list. Most of this state is global, so the fixture resets
 * paths, cache and warning level after each of its tests. The search tests create files in a
 * temporary directory, make it the current one and compare complete lower-case paths. Warnings are
 * checked by raising the warning level and capturing standard error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lib/core/build_profile.h"
#include "lib/core/warn.h"
#include "lib/load/files/callback.h"
#include "lib/load/files/file.h"
#include "lib/load/files/file_readers.h"
#include "lib/load/files/hcache.h"
#include "lib/load/files/namelist.h"
#include "support/temp_dir.h"

namespace {

using test_support::scoped_cwd;
using test_support::temp_dir;

// Takes a malloc'd string from the library.
std::string take(char* s) {
    // A visible text for null lets a missing result be compared in the same way as a string.
    if (!s) return "<null>";
    std::string copy(s);
    std::free(s);
    return copy;
}

// The two readers do nothing. The tests only compare their addresses.
gex_node* reader_a(const char*) { return nullptr; }
gex_node* reader_b(const char*) { return nullptr; }

struct FileState : ::testing::Test {
    void TearDown() override {
        gex::load::reset_file_paths();
        // The cache has to go before the size is set, since the size is refused with a warning
        // while a cache exists.
        gex::load::reset_handle_cache();
        gex_SetHandleCacheSize(521);
        gex_WarningLevel = 0;
    }
};

TEST_F(FileState, ExtensionRegisteredTwiceKeepsItsPlaceWithTheNewReader) {
    EXPECT_EQ(take(gex_GetTexmapFileExtns()), "<null>");
    gex_SetExtnTexmapLoadFunc(".tga", reader_a);
    gex_SetExtnTexmapLoadFunc(".rgb", reader_a);
    // Replaces the reader but not the position, so .tga is still listed before .rgb.
    gex_SetExtnTexmapLoadFunc(".tga", reader_b);
    EXPECT_EQ(take(gex_GetTexmapFileExtns()), ".tga .rgb");
    EXPECT_EQ(gex_GetExtnTexmapLoadFunc(".tga"), reader_b);
    EXPECT_EQ(gex_GetExtnTexmapLoadFunc(".TGA"), nullptr);  // exact match
    // The list ends with a null entry. Finding it at index 2 also shows that the repeated .tga
    // added no third extension.
    EXPECT_EQ(gex_texmap_file_extns->extns[2], nullptr);
    gex_WarningLevel = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(gex_SetExtnObjectLoadFunc(nullptr, reader_a), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "gEX Warning (WARN) : gex_SetExtnObjectLoadFunc failed to add extension \"(null)\".\n");
}

TEST_F(FileState, EachBuildRegistersItsReadersInOrder) {
    gex_reader_functions functions{};
    // A separate function for each reader id, so a reader bound to the wrong extension can be told
    // by its address. The loop below reads gex_reader_count of these eight entries, so that count
    // must not exceed eight.
    gex_node* (*distinct[])(const char*) = {
        [](const char*) -> gex_node* { return nullptr; }, [](const char*) -> gex_node* { return nullptr; },
        [](const char*) -> gex_node* { return nullptr; }, [](const char*) -> gex_node* { return nullptr; },
        [](const char*) -> gex_node* { return nullptr; }, [](const char*) -> gex_node* { return nullptr; },
        [](const char*) -> gex_node* { return nullptr; }, [](const char*) -> gex_node* { return nullptr; }};
    for (std::size_t i = 0; i < gex_reader_count; ++i) functions[i] = distinct[i];
    struct Case {
        gex::Build build;
        const char* objects;
        const char* texmaps;
    };
    const Case cases[] = {
        {gex::Build::soar, ".bgf", ".bsl .tqm .tga .rgb"},
        {gex::Build::soarb, ".bgf", ".bsl .rzm .tqm .tga .rgb"},
        {gex::Build::soarc, ".bgf", ".bsl .rzm .tqm .tga .rgb"},
    };
    for (const Case& c : cases) {
        gex::ScopedBuild build(c.build);
        // Empties the extension lists first. Registration keeps the place of known extensions, so
        // leftovers from the previous build would spoil the order.
        gex::load::reset_file_paths();
        EXPECT_EQ(gex_RegisterFileReaders(functions), 1);
        EXPECT_EQ(take(gex_GetObjectFileExtns()), c.objects);
        EXPECT_EQ(take(gex_GetTexmapFileExtns()), c.texmaps);
    }
    {
        gex::ScopedBuild build(gex::Build::soarb);
        // functions is indexed by reader id, so the reader found for .bsl can be compared with the
        // entry for glm.
        EXPECT_EQ(gex_GetExtnTexmapLoadFunc(".bsl"), functions[static_cast<int>(gex_reader_id::glm)]);
    }
    gex::ScopedBuild older(gex::Build::soarh);
    // Clears the lists left by the loop, so the null check below shows that the refused
    // registration created nothing.
    gex::load::reset_file_paths();
    EXPECT_EQ(gex_RegisterFileReaders(functions), 0);  // bound through the older path records
    EXPECT_EQ(gex_object_file_extns, nullptr);
    EXPECT_STREQ(gex_readers_of(gex::Build::soarh).object[0].extension, ".q2f");
    EXPECT_EQ(gex_readers_of(gex::Build::soark).texmap.size(), 4u);
    EXPECT_EQ(gex_readers_of(gex::Build::soark).texmap[3].reader, gex_reader_id::bil);
}

TEST_F(FileState, FilePathsReadBackInTableOrder) {
    EXPECT_EQ(take(gex_GetObjectFilePath()), "<null>");
    // A root made only of blanks counts as none, just like the null one beside it.
    gex_SetObjectFilePath("  ", nullptr, "x");  // no roots: nothing results
    EXPECT_EQ(take(gex_GetObjectFilePath()), "<null>");
    gex_SetObjectFilePath("sys", "usr", nullptr);
    // Goes directly behind the system root and ahead of the user root, while the entry added with
    // 9 ends up last.
    gex_AddToObjectFilePath("first", gex_path_system);
    gex_AddToObjectFilePath("more", 9);
    EXPECT_EQ(take(gex_GetObjectFilePath()), "sys first usr more");
    // Setting the path again replaces the whole list, including the entries added since.
    gex_SetObjectFilePath("only", nullptr, nullptr);
    EXPECT_EQ(take(gex_GetObjectFilePath()), "only");
    EXPECT_EQ(gex_SetFilePath(nullptr, "a", nullptr, nullptr), 0);
}

// Adds a result buffer and null-terminated extension lists to the fixture. The index starts at -1,
// so a reported 0 must have been written by the search.
struct FileSearch : FileState {
    temp_dir tmp;
    char out[1024] = {};
    int index = -1;
    const char* object_extns[2] = {".bgf", nullptr};
    const char* texmap_extns[3] = {".bsl", ".tqm", nullptr};
    // The prefix expected in results: a c: drive in front of the temporary path, all in lower
    // case.
    std::string cwd() {
        std::string c = "c:" + tmp.path();
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // can hold.
        for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return c;
    }
};

TEST_F(FileSearch, NameWithItsExtensionIsFoundAsWrittenAndWithoutByAppending) {
    tmp.file("geometry/Tree.BGF");
    tmp.file("geometry/tree.bgf.bgf");
    scoped_cwd here(tmp.path());
    // A relative directory with a backslash comes back as a full path with forward slashes, based
    // on the current directory set just above.
    gex_SetObjectFilePath(".\\geometry", nullptr, nullptr);
    // The name already ends in a listed extension, so it is tried as it stands. The file on disk
    // is Tree.BGF, and the result still gives the lower-case name.
    ASSERT_EQ(gex_FileSearch("tree.bgf", gex_object_file_path, object_extns, out, sizeof out, &index), 1);
    EXPECT_EQ(std::string(out), cwd() + "/geometry/tree.bgf");
    EXPECT_EQ(index, 0);
    ASSERT_EQ(gex_FileSearch("tree", gex_object_file_path, object_extns, out, sizeof out, &index), 1);
    EXPECT_EQ(std::string(out), cwd() + "/geometry/tree.bgf");
    // An upper-case extension is not the extension: ".bgf" is appended.
    ASSERT_EQ(gex_FileSearch("TREE.BGF", gex_object_file_path, object_extns, out, sizeof out, &index), 1);
    EXPECT_EQ(std::string(out), cwd() + "/geometry/tree.bgf.bgf");
    EXPECT_EQ(gex_FileSearch("bush", gex_object_file_path, object_extns, out, sizeof out, &index), 0);
    // A null directory list simply finds nothing.
    EXPECT_EQ(gex_FileSearch("tree", nullptr, object_extns, out, sizeof out, &index), 0);
}

TEST_F(FileSearch, ExtensionOrderWithinADirectoryAndDirectoryOrderAcrossThem) {
    tmp.file("both/tree.bsl");
    tmp.file("both/tree.tqm");
    tmp.file("early/tree.tqm");
    tmp.file("late/tree.bsl");
    scoped_cwd here(tmp.path());
    gex_SetTexmapFilePath("both", nullptr, nullptr);
    // The directory holds both files, so the order of the extension list decides: .bsl is first
    // and gives index 0.
    ASSERT_EQ(gex_FileSearch("tree", gex_texmap_file_path, texmap_extns, out, sizeof out, &index), 1);
    EXPECT_EQ(std::string(out), cwd() + "/both/tree.bsl");
    EXPECT_EQ(index, 0);
    // Here early has only the .tqm file. It still wins over the .bsl in late, because all
    // extensions are tried in one directory before the next is searched.
    gex_SetTexmapFilePath("early late", nullptr, nullptr);
    ASSERT_EQ(gex_FileSearch("tree", gex_texmap_file_path, texmap_extns, out, sizeof out, &index), 1);
    EXPECT_EQ(std::string(out), cwd() + "/early/tree.tqm");
    EXPECT_EQ(index, 1);
    // Named with an extension that is not found as written: the others are still tried.
    ASSERT_EQ(gex_FileSearch("tree.bsl", gex_texmap_file_path, texmap_extns, out, sizeof out, &index), 1);
    // There is no tree.bsl in early, so the search goes on to late.
    EXPECT_EQ(std::string(out), cwd() + "/late/tree.bsl");
    EXPECT_EQ(index, 0);
}

TEST_F(FileState, HandleCacheMapsNodesToRecordsOfTheirKind) {
    gex_OBJECT object;
    gex_LOD lod;
    // Plain integers serve as records, since the cache gives back the stored pointer and only
    // addresses are compared.
    int file_record = 0, item_record = 0;
    EXPECT_EQ(gex_LookupHandle(&object, gex_handle_object_file), nullptr);  // no cache yet
    EXPECT_EQ(gex_CacheHandle(&object, gex_handle_object_file, &file_record), 1);
    EXPECT_EQ(gex_CacheHandle(&lod, gex_handle_object_item, &item_record), 1);
    EXPECT_EQ(gex_LookupHandle(&object, gex_handle_object_file), &file_record);
    EXPECT_EQ(gex_LookupHandle(&object, gex_handle_material_item), nullptr);  // not that kind of record
    gex_HANDLE_RECORD_KIND kind{};
    EXPECT_EQ(gex_LookupHandleKind(&lod, &kind), 1);
    EXPECT_EQ(kind, gex_handle_object_item);
    gex_RemoveHandle(&object);
    EXPECT_EQ(gex_LookupHandle(&object, gex_handle_object_file), nullptr);
    EXPECT_EQ(gex_LookupHandle(&lod, gex_handle_object_item), &item_record);
    gex_LOD never;
    // The kind pointer may be null when the node is not cached.
    EXPECT_EQ(gex_LookupHandleKind(&never, nullptr), 0);
    // Removing a node that was never cached must simply return.
    gex_RemoveHandle(&never);
}

TEST_F(FileState, HandleCacheSizeIsFixedOnceTheCacheExists) {
    gex_SetHandleCacheSize(63);
    EXPECT_EQ(gex_GetHandleCacheSize(), 63);
    gex_OBJECT object;
    // The first cached handle creates the table with the 63 buckets set above.
    gex_CacheHandle(&object, gex_handle_object_file, &object);
    gex_WarningLevel = 1;
    ::testing::internal::CaptureStderr();
    gex_SetHandleCacheSize(7);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "gEX Warning (WARN) : gex_SetHandleCacheSize - handle cache already created.\n");
    EXPECT_EQ(gex_GetHandleCacheSize(), 63);
    // With the cache gone the size can be changed again, here to a value with which no cache can
    // be made.
    gex::load::reset_handle_cache();
    gex_SetHandleCacheSize(0);  // a cache of no buckets is refused, nothing is cached
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(gex_CacheHandle(&object, gex_handle_object_file, &object), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "gEX Warning (WARN) : gex_CacheHandle failed to create cache.\n");
}

TEST(HandleHash, AddressBitsThreeTo23ModuloTheSize) {
    // 0x1000 >> 3 is 512, which is below 521 and stays as it is.
    EXPECT_EQ(gex_HandleHash(reinterpret_cast<void*>(std::uintptr_t{0x1000}), 521), (0x1000u >> 3) % 521);
    // The shift gives 0x0FFFFFFF, and keeping 21 bits of it leaves 0x1FFFFF, or 2097151. Modulo
    // 1000 that is 151.
    EXPECT_EQ(gex_HandleHash(reinterpret_cast<void*>(std::uintptr_t{0x7FFFFFF8}), 1000), 0x1FFFFFu % 1000);
    int a[2];
    EXPECT_EQ(gex_HandleCmp(&a[0], &a[0]), 0);
    // The sign follows the order of the addresses. Two elements of one array make that order well
    // defined.
    EXPECT_EQ(gex_HandleCmp(&a[0], &a[1]), -1);
    EXPECT_EQ(gex_HandleCmp(&a[1], &a[0]), 1);
}

void on_create(gex_TYPE, gex_node*) {}
const char* rename(const char* name) { return name; }

TEST(Callbacks, StoredReturnedAndSwitchedOff) {
    EXPECT_EQ(gex_GetCreateNodeCallback(), nullptr);
    // The setter returns the callback just stored, not the one it replaced, which was null.
    EXPECT_EQ(gex_SetCreateNodeCallback(on_create), on_create);
    EXPECT_EQ(gex_GetCreateNodeCallback(), on_create);
    EXPECT_EQ(gex_GetDeleteNodeCallback(), nullptr);
    EXPECT_EQ(gex_SetMaterialNameCallback(rename), rename);
    EXPECT_EQ(gex_GetMaterialNameCallback(), rename);
    // Storing null switches the callback off. It also clears the global for later tests, as this
    // test has no fixture to do it.
    EXPECT_EQ(gex_SetCreateNodeCallback(nullptr), nullptr);
    EXPECT_EQ(gex_SetMaterialNameCallback(nullptr), nullptr);
    EXPECT_EQ(gex_GetCreateNodeCallback(), nullptr);
    EXPECT_EQ(gex_GetSpecialCallback(), nullptr);
}

TEST(NameList, PushesAtTheFrontAndLeavesTheNamesAlone) {
    char one[] = "tree", two[] = "TREE";
    gex_NAME_LIST* list = nullptr;
    gex_AddNameList(&list, one);
    // Returns the new first entry and also updates list through its address, so both name the same
    // node.
    gex_NAME_LIST* front = gex_AddNameList(&list, two);
    EXPECT_EQ(list, front);
    EXPECT_EQ(list->name, two);
    EXPECT_EQ(list->next->name, one);
    EXPECT_EQ(list->next->next, nullptr);
    // Releases the entries but not the names, which are local arrays here and were never allocated
    // on the heap.
    gex_DeleteNameList(list);
    EXPECT_STREQ(one, "tree");
}

}  // namespace
