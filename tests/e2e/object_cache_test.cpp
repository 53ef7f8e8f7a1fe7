// The object file cache: shared loads, aliases, load modes, items kept alive
// beyond their file, and the item iteration, with the nodes on the board.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cache_fixture.h"
#include "lib/link/gex_host.h"

namespace {

using caches::Caches;
using caches::CachesIn;

// Looks straight into the hash table, so it neither reads a file nor changes a reference count.
// Before the first load there is no table, and the answer is nullptr. Several tests read a member
// of the result directly and so need the key to be present.
gex_OBJECT_FILE* cached(const std::string& key) {
    return gex_object_file_cache ? static_cast<gex_OBJECT_FILE*>(tbuHashLookup(gex_object_file_cache, key.c_str()))
                                 : nullptr;
}

// Copies each name into a string, since the pointer handed out belongs to the cache and its file
// may be unloaded later. The order of the iteration is kept, because some tests check it.
std::vector<std::string> all_lods() {
    std::vector<std::string> names;
    const char* name = nullptr;
    for (gex_LOD* lod = gex_GetFirstLod(&name); lod; lod = gex_GetNextLod(&name)) names.push_back(name);
    return names;
}

TEST_F(Caches, TheSameNameTwiceSharesOneNodeUntilTheLastUnload) {
    tmp.file("objects/tree.bgf", "near far");
    gex_OBJECT* first = gex_LoadObject("tree", gex_load_normal);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gex_LoadObject("tree", gex_load_normal), first);
    EXPECT_EQ(reads_of("objects/tree.bgf"), 1);
    // Each load counts, also the one answered from the cache, so two unloads are needed before
    // anything is deleted.
    EXPECT_EQ(cached("tree")->ref_count, 2);
    EXPECT_STREQ(gex_LookupObjectFileName(first), "tree");
    EXPECT_STREQ(gex_LookupObjectName(first), "the object");
    std::uint32_t length = 0;
    const void* special = gex_LookupObjectSpecial(first, &length);
    ASSERT_EQ(length, 4u);
    // The data has a zero byte in the middle, so its length is checked first and the bytes are
    // compared with memcmp, not as a string.
    EXPECT_EQ(std::memcmp(special, "\x01\x02\x00\x03", 4), 0);
    expect_board_matches();

    // This takes the count from 2 to 1, and the file name must still be found afterwards.
    gex_UnloadObject(first);
    EXPECT_STREQ(gex_LookupObjectFileName(first), "tree");
    gex_UnloadObject(first);
    // Object, two LODs, geogroups and geometry are gone; the material stays.
    ASSERT_EQ(live_nodes(), 1u);
    EXPECT_EQ(gex::registered_nodes()[0]->type_check, gex_type_material);
    // The record was reachable by the name given and by its absolute path. Both keys have to go
    // with it, or a later load would find a deleted record.
    EXPECT_EQ(cached("tree"), nullptr);
    EXPECT_EQ(cached(absolute("objects/tree.bgf")), nullptr);
    EXPECT_EQ(gex_object_files, nullptr);
    gex_UnloadObject(first);  // forgotten: no effect
    expect_board_matches();
}

TEST_F(Caches, NamesOfOneFileAreKeysAndAnUpperCaseExtensionIsNotTheExtension) {
    tmp.file("objects/tree.bgf", "near");
    gex_OBJECT* tree = gex_LoadObject("tree", gex_load_normal);
    // The other spelling leads to the same path, so it shares the object without a second read and
    // is added as one more key of the record.
    EXPECT_EQ(gex_LoadObject("TREE", gex_load_normal), tree);
    EXPECT_EQ(reads_of("objects/tree.bgf"), 1);
    for (const std::string& key : {std::string("tree"), std::string("TREE"), absolute("objects/tree.bgf")}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(cached(key), cached("tree"));
    }
    EXPECT_EQ(gex_LoadObject("TREE.BGF", gex_load_normal), nullptr);  // looks for TREE.BGF.bgf
    // The 2 comes from the two loads that succeeded. The failed one must not add to it.
    EXPECT_EQ(cached("tree")->ref_count, 2);
}

TEST_F(Caches, LoadModes) {
    tmp.file("objects/tree.bgf", "near");
    // With noload a file that is not in the cache gives NULL and is not read.
    EXPECT_EQ(gex_LoadObject("tree", gex_load_noload), nullptr);
    EXPECT_EQ(reads_of("objects/tree.bgf"), 0);

    gex_OBJECT* tree = gex_LoadObject("tree", gex_load_normal);
    // Found by its path without a read, and the new name becomes a key.
    EXPECT_EQ(gex_LoadObject("Tree", gex_load_noload), tree);
    EXPECT_EQ(cached("Tree"), cached("tree"));

    // An uncached load reads the file again and makes a separate object, even though the name is
    // already a key.
    gex_OBJECT* mine = gex_LoadObject("tree", gex_load_nocache);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, tree);
    EXPECT_EQ(reads_of("objects/tree.bgf"), 2);
    EXPECT_EQ(gex_LoadObject("tree", gex_load_noreference), tree);
    // The normal load and the noload hit made 2. The uncached load has a record of its own and
    // noreference adds nothing, so tree needs exactly the two unloads below.
    EXPECT_EQ(cached("tree")->ref_count, 2);
    // The head is taken after the uncached load. If mine were at the head, unloading it would
    // change the pointer; with next also NULL, tree's record is the one entry left.
    gex_OBJECT_FILE* list = gex_object_files;
    gex_UnloadObject(mine);
    EXPECT_EQ(gex_object_files, list);
    EXPECT_EQ(list->next, nullptr);
    EXPECT_EQ(gex_LookupObjectFileName(mine), nullptr);
    gex_UnloadObject(tree);
    gex_UnloadObject(tree);
    EXPECT_EQ(gex_object_files, nullptr);

    // Not counted: the one unload deletes it.
    gex_OBJECT* once = gex_LoadObject("tree", gex_load_noreference);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(cached("tree")->ref_count, 0);
    gex_UnloadObject(once);
    EXPECT_EQ(cached("tree"), nullptr);
    expect_board_matches();
}

TEST_F(Caches, AReferencedLodOutlivesItsFileAndGoesWithItsLastReference) {
    tmp.file("objects/tree.bgf", "near far");
    gex_OBJECT* tree = gex_LoadObject("tree", gex_load_normal);
    int defined = 0;
    // The normal mode adds the reference that keeps this LOD alive past the unload below. The flag
    // is 1 because the reader has already defined it.
    gex_LOD* near = gex_LookupLod(tree, "near", gex_lookup_normal, &defined);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(defined, 1);
    // An object's items exist only if its reader made them, so an unknown name gives NULL and no
    // placeholder.
    EXPECT_EQ(gex_LookupLod(tree, "nowhere", gex_lookup_normal, &defined), nullptr);
    gex_GEOGROUP* g = gex_GetLodGeogroup(near, 0);
    gex_MATERIAL* bark = gex_GetGeogroupFrontMaterial(g);
    EXPECT_STREQ(gex_LookupGeogroupName(g), "near.g");
    std::uint32_t length = 0;
    EXPECT_EQ(std::memcmp(gex_LookupGeogroupSpecial(g, &length), "sp", 2), 0);
    EXPECT_EQ(length, 2u);

    // The count here is 8: the object, two LODs with a geogroup and a geometry each, and one
    // shared material. It falls to 4 after the unload and to 1 after the last unreference, which
    // leaves the material.
    const std::size_t before = live_nodes();
    gex_UnloadObject(tree);
    // near, its geogroup and geometry stay: the object, far and far's three go.
    EXPECT_EQ(live_nodes(), before - 4);
    EXPECT_STREQ(gex_LookupLodName(near), "near");
    EXPECT_EQ(gex_GetLodGeogroup(near, 0), g);
    // The object is deleted, so the surviving LOD must not keep a pointer to it.
    EXPECT_EQ(near->parent, nullptr);
    EXPECT_EQ(all_lods(), std::vector<std::string>{});  // an orphan is on no list
    gex_FlushLod(near);  // the board still names the deleted object until then
    expect_board_matches();

    gex_UnreferenceLod(near);
    EXPECT_EQ(live_nodes(), before - 7);
    EXPECT_EQ(gex_LookupLodName(near), nullptr);
    // The material is only unreferenced, never deleted here.
    EXPECT_EQ(gex_GetFirstMaterial(nullptr), bark);
    expect_board_matches();
}

TEST_F(Caches, ACountBelowZeroIsKeptSilentlyAndTheOrphanGoesAtTheUnload) {
    tmp.file("objects/tree.bgf", "near");
    gex_OBJECT* tree = gex_LoadObject("tree", gex_load_normal);
    // Taken without a reference, so the count starts at 0 and the calls below bring it to -1, -2
    // and back to -1.
    gex_LOD* near = gex_LookupLod(tree, "near", gex_lookup_noreference, nullptr);
    EXPECT_EQ(messages([&] {
                  gex_UnreferenceLod(near);  // 0 -> -1: the file still holds it
                  gex_UnreferenceLod(near);  // -2
              }),
              "");
    EXPECT_STREQ(gex_LookupLodName(near), "near");
    gex_ReferenceLod(near);  // -1: still not referenced
    gex_UnloadObject(tree);
    // At the unload an item survives with a positive count. At -1 it is deleted with its file,
    // although gex_ReferenceLod was called once.
    EXPECT_EQ(gex_LookupLodName(near), nullptr);
    expect_board_matches();
}

TEST_F(Caches, ItemIterationCoversEveryFileAlsoWhenFilesGoBetweenCalls) {
    tmp.file("objects/a.bgf", "a1 a2");
    // The lone "-" makes an item without a name, so neither listing below shows anything for it.
    tmp.file("objects/b.bgf", "b1 - b2");
    tmp.file("objects/c.bgf", "c1");
    EXPECT_EQ(gex_GetFirstLod(nullptr), nullptr);  // no cache yet
    gex_OBJECT* a = gex_LoadObject("a", 0);
    gex_OBJECT* b = gex_LoadObject("b", 0);
    gex_OBJECT* c = gex_LoadObject("c", 0);
    // The file loaded last comes first, and within a file the item registered last comes first.
    EXPECT_EQ(all_lods(), (std::vector<std::string>{"c1", "b2", "b1", "a2", "a1"}));
    const char* name = nullptr;
    std::vector<std::string> seen;
    for (gex_GEOGROUP* g = gex_GetFirstGeogroup(&name); g; g = gex_GetNextGeogroup(&name)) seen.push_back(name);
    EXPECT_EQ(seen, (std::vector<std::string>{"c1.g", "b2.g", "b1.g", "a2.g", "a1.g"}));

    // The file under the position is unloaded between two calls.
    ASSERT_NE(gex_GetFirstLod(&name), nullptr);
    ASSERT_NE(gex_GetNextLod(&name), nullptr);
    EXPECT_STREQ(name, "b2");
    gex_UnloadObject(b);
    seen.clear();
    while (gex_GetNextLod(&name)) seen.push_back(name);
    // The iteration goes on with the next file that still exists. It does not start again at c1,
    // and b1 is gone with its file.
    EXPECT_EQ(seen, (std::vector<std::string>{"a2", "a1"}));
    EXPECT_EQ(all_lods(), (std::vector<std::string>{"c1", "a2", "a1"}));
    // This removes the file at the head of the list, so the next iteration has to begin with a.
    gex_UnloadObject(c);
    EXPECT_EQ(all_lods(), (std::vector<std::string>{"a2", "a1"}));
    gex_UnloadObject(a);
    EXPECT_EQ(all_lods(), std::vector<std::string>{});
    expect_board_matches();
}

TEST_F(Caches, ReaderEntryPointsDoNothingOutsideAReader) {
    tmp.file("objects/tree.bgf", "near");
    gex_OBJECT* tree = gex_LoadObject("tree", 0);
    // These calls work on the file being read. No read is in progress here, so they must change
    // nothing, and the name and LOD checked below keep what the reader gave them.
    gex_SetObjectName("other");
    gex_SetObjectSpecial("x", 1);
    EXPECT_EQ(gex_AddObjectItem(gex_object_item_type_lod, "x", nullptr, 0, tree, gex_GetObjectLod(tree, 0)), nullptr);
    EXPECT_STREQ(gex_LookupObjectName(tree), "the object");
    // The std::string on the right makes this a comparison of text, not of pointers.
    EXPECT_EQ(gex_LookupLodName(gex_GetObjectLod(tree, 0)), std::string("near"));
}

TEST_F(Caches, FailuresGiveTheirMessageAndLeaveTheCacheAsItWas) {
    // The reader registers the LOD early and then fails, so there is something to undo.
    tmp.file("objects/bad.bgf", "early fail");
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, warning("gex_LoadObject - no object file name given.")},
        {"missing", ""},
        {"bad", warning("gex_LoadObject failed to load object file \"" + absolute("objects/bad.bgf") + "\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "NULL");
        // Starts as a non-null value, so the check for NULL shows that the load really returned
        // it.
        gex_OBJECT* got = reinterpret_cast<gex_OBJECT*>(1);
        EXPECT_EQ(messages([&] { got = gex_LoadObject(c.name, 0); }), c.expected);
        EXPECT_EQ(got, nullptr);
    }
    EXPECT_EQ(gex_object_files, nullptr);
    EXPECT_EQ(cached("bad"), nullptr);
    EXPECT_EQ(gex_current_object_file, nullptr);
    // The item that the failing reader registered is not left behind.
    EXPECT_EQ(gex_GetFirstLod(nullptr), nullptr);
    // Nodes made by the failed read may still be registered. A material keeps its item record,
    // while a node of another type must have no record left, since its item went with the file.
    for (gex_node* node : gex::registered_nodes()) {
        // Preset to a different kind, so the material kind below proves that the lookup filled it
        // in.
        gex_HANDLE_RECORD_KIND kind = gex_handle_object_file;
        const int paired = gex_LookupHandleKind(node, &kind);
        EXPECT_EQ(paired, node->type_check == gex_type_material ? 1 : 0);
        if (paired) {
            EXPECT_EQ(kind, gex_handle_material_item);
        }
    }
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_LookupObjectItem(5, nullptr, "x"), nullptr); }),
              warning("gex_LookupObjectItem unknown object item type."));
    EXPECT_EQ(messages([] { gex_SetObjectFileCacheSize(7); }),
              warning("gex_SetObjectFileCacheSize - object file cache already created."));
    // The refused request for 7 leaves the size at 521.
    EXPECT_EQ(gex_GetObjectFileCacheSize(), 521);
    gex::load::reset_file_paths();
    EXPECT_EQ(messages([] { gex_LoadObject("tree", 0); }), warning("gex_LoadObject - no object file path set."));
    // The path is checked before the extensions. Setting the path alone moves the failure on to
    // the missing extensions.
    gex_SetObjectFilePath(".\\objects", nullptr, nullptr);
    EXPECT_EQ(messages([] { gex_LoadObject("tree", 0); }),
              warning("gex_LoadObject - no object file extensions set."));
}

// Global because the delete callback is a plain function with no context argument. It outlives one
// test run, so the test clears it before installing the callback.
std::vector<int> deleted_types;
void note_delete(gex_TYPE type, gex_node*) { deleted_types.push_back(type); }

class Teardown : public CachesIn {};

TEST_P(Teardown, DeletesContentsFirstAndTracesAsTheBuildDoes) {
    tmp.file("objects/tree.bgf", "near");
    gex_OBJECT* tree = gex_LoadObject("tree", 0);
    deleted_types.clear();
    gex_SetDeleteNodeCallback(note_delete);
    const std::string text = messages([&] { gex_UnloadObject(tree); }, 4);
    // The comparison covers the order as well as the types, because each delete is appended as it
    // is reported.
    EXPECT_EQ(deleted_types, (std::vector<int>{9, 8, 7}));
    // The soar build also traces the deletion of the geometry and the object. The unload line and
    // the LOD line are expected from both builds.
    const bool soar = GetParam() == gex::Build::soar;
    EXPECT_EQ(text.find("deleting geometry") != std::string::npos, soar);
    EXPECT_EQ(text.find("deleting object") != std::string::npos, soar);
    EXPECT_NE(text.find("unloading object \"tree\"."), std::string::npos);
    EXPECT_NE(text.find("deleting lod 0x"), std::string::npos);
    expect_board_matches();
}

INSTANTIATE_TEST_SUITE_P(Builds, Teardown, ::testing::Values(gex::Build::soar, gex::Build::soarb),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

}  // namespace

namespace {

using caches::Caches;

TEST_F(Caches, AReferencedGeogroupOutlivesTheLodThatHeldIt) {
    // The leading "-" gives a LOD without a name that holds the geogroup "leaf.g", so the geogroup
    // is the one item here that can be looked up by name.
    tmp.file("objects/bush.bgf", "-leaf");
    gex_OBJECT* bush = gex_LoadObject("bush", 0);
    gex_GEOGROUP* leaf = gex_LookupGeogroup(bush, "leaf.g", gex_lookup_normal, nullptr);
    ASSERT_NE(leaf, nullptr);
    gex_MATERIAL* bark = gex_GetGeogroupFrontMaterial(leaf);
    auto* bark_item = static_cast<gex_MATERIAL_ITEM*>(gex_LookupHandle(bark, gex_handle_material_item));
    // The one reference belongs to the geogroup. It has to last as long as the geogroup does, so
    // it is still 1 after the unload and drops to 0 when the geogroup is deleted.
    EXPECT_EQ(bark_item->ref_count, 1);
    gex_UnloadObject(bush);
    // The object and its unnamed LOD are gone; the geogroup and geometry stay.
    EXPECT_EQ(live_nodes(), 3u);
    EXPECT_EQ(leaf->parent, nullptr);
    EXPECT_NE(gex_GetGeogroupGeometry(leaf, 0), nullptr);
    EXPECT_EQ(bark_item->ref_count, 1);
    gex_UnreferenceGeogroup(leaf);
    EXPECT_EQ(live_nodes(), 1u);
    // Reading the item is still valid here, because a material is not deleted when its count
    // reaches 0.
    EXPECT_EQ(bark_item->ref_count, 0);
    EXPECT_EQ(gex_LookupGeogroupName(leaf), nullptr);
}

TEST_F(Caches, AReaderMayLoadAnotherObjectFile) {
    // The reader meets "@tree" first and loads that file in the middle of its own read. The
    // current file must be forest again afterwards, or edge would be registered under tree.
    tmp.file("objects/forest.bgf", "@tree edge");
    tmp.file("objects/tree.bgf", "near");
    gex_OBJECT* forest = gex_LoadObject("forest", 0);
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(gex_current_object_file, nullptr);
    gex_OBJECT* tree = gex_LoadObject("tree", gex_load_noreference);
    // Each file kept its own items and name.
    EXPECT_NE(gex_LookupLod(forest, "edge", gex_lookup_noreference, nullptr), nullptr);
    EXPECT_EQ(gex_LookupLod(forest, "near", gex_lookup_noreference, nullptr), nullptr);
    EXPECT_NE(gex_LookupLod(tree, "near", gex_lookup_noreference, nullptr), nullptr);
    // New files go to the head of the list. With forest ahead of tree, the inner load has entered
    // the list first, and the later lookup of tree found it there instead of loading it again.
    EXPECT_EQ(gex_object_files->data, forest);
    EXPECT_EQ(gex_object_files->next->data, tree);
}

}  // namespace
