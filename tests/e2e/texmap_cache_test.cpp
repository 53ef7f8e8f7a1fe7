// The texture-map file cache, with the texmap nodes on the board.
#include <gtest/gtest.h>

#include <string>

#include "cache_fixture.h"

namespace {

using caches::Caches;

// Gives null both when the table has not been created and when the key has no entry, so a caller
// that reads ref_count through the result needs the entry to exist.
gex_TEXMAP_FILE* cached(const std::string& key) {
    return gex_texmap_file_cache ? static_cast<gex_TEXMAP_FILE*>(tbuHashLookup(gex_texmap_file_cache, key.c_str()))
                                 : nullptr;
}

TEST_F(Caches, TwoNamesOfOneMapShareItsNodeAndItsCount) {
    tmp.file("maps/bark.tqm");
    gex_TEXMAP* by_name = gex_LoadTexmap("bark", gex_load_normal);
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(gex_LoadTexmap("BARK.tqm", gex_load_normal), by_name);
    // The second load differs in case and extension but resolves to the same file, so it raises
    // the count and reads nothing.
    EXPECT_EQ(reads_of("maps/bark.tqm"), 1);
    EXPECT_EQ(cached("bark")->ref_count, 2);
    EXPECT_EQ(cached("BARK.tqm"), cached(absolute("maps/bark.tqm")));
    // The name reported is that of the first load, not the "BARK.tqm" of the second.
    EXPECT_STREQ(gex_LookupTexmapFileName(by_name), "bark");

    // A nocache load reads the file again into a node of its own, and unloading that node leaves
    // the shared count at 2.
    gex_TEXMAP* mine = gex_LoadTexmap("bark", gex_load_nocache);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, by_name);
    EXPECT_EQ(reads_of("maps/bark.tqm"), 2);
    gex_UnloadTexmap(mine);
    EXPECT_EQ(cached("bark")->ref_count, 2);

    gex_TEXMAP* own = gex_NewTexmap();
    EXPECT_EQ(gex_LookupTexmapFileName(own), nullptr);
    gex_UnloadTexmap(own);  // not the cache's: stays
    EXPECT_EQ(gex_LookupTexmapFileName(own), nullptr);
    gex_DeleteTexmap(own);
    test_support::expect_board_matches(board(), gex::registered_nodes());
}

TEST_F(Caches, AnUnloadToZeroDeletesAMapThatATextureStillUses) {
    tmp.file("maps/bark.tqm");
    gex_TEXMAP* map = gex_LoadTexmap("bark", 0);
    gex_TEXTURE* texture = gex_NewTexture();
    gex_SetTextureTexmap(texture, map);
    // One load means a count of 1, so this unload reaches zero and drops both the short-name key
    // and the full-path key.
    gex_UnloadTexmap(map);
    EXPECT_EQ(cached("bark"), nullptr);
    EXPECT_EQ(cached(absolute("maps/bark.tqm")), nullptr);
    EXPECT_EQ(gex_GetTextureTexmap(texture), nullptr);  // no dangling reference
    // The one node left is the texture.
    EXPECT_EQ(live_nodes(), 1u);
    gex_UnloadTexmap(map);  // forgotten: no effect
    EXPECT_NE(gex_LoadTexmap("bark", 0), nullptr);
    EXPECT_EQ(reads_of("maps/bark.tqm"), 2);
}

TEST_F(Caches, TexmapFailuresGiveTheirMessageAndChangeNothing) {
    tmp.file("maps/bad.tqm", "fail");
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_LoadTexmap(nullptr, 0), nullptr); }),
              warning("gex_LoadTexmap - no texmap file name given."));
    // A name that matches no file gives null without a warning, unlike a file that is found but
    // fails to load.
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_LoadTexmap("missing", 0), nullptr); }), "");
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_LoadTexmap("bad", 0), nullptr); }),
              warning("gex_LoadTexmap failed to load texmap file \"" + absolute("maps/bad.tqm") + "\"."));
    EXPECT_EQ(cached("bad"), nullptr);
    // The table exists by now, so the request for 5 is turned down and the size stays 63.
    EXPECT_EQ(messages([] { gex_SetTexmapFileCacheSize(5); }),
              warning("gex_SetTexmapFileCacheSize - texmap file cache already created."));
    EXPECT_EQ(gex_GetTexmapFileCacheSize(), 63);
    // These steps come last because they clear the paths that the loads above rely on. The path is
    // checked before the extensions, so each message needs its own setup.
    gex::load::reset_file_paths();
    EXPECT_EQ(messages([] { gex_LoadTexmap("bark", 0); }), warning("gex_LoadTexmap - no texmap file path set."));
    gex_SetTexmapFilePath(".\\maps", nullptr, nullptr);
    EXPECT_EQ(messages([] { gex_LoadTexmap("bark", 0); }),
              warning("gex_LoadTexmap - no texmap file extensions set."));
}

TEST_F(Caches, TexmapTracesDependOnTheBuild) {
    tmp.file("maps/bark.tqm");
    gex_TEXMAP* map = nullptr;
    const std::string load = messages([&] { map = gex_LoadTexmap("bark", 0); }, 4);
    EXPECT_NE(load.find("load texmap \"bark\"."), std::string::npos);
    EXPECT_NE(load.find("loading texmap \"" + absolute("maps/bark.tqm") + "\"."), std::string::npos);
    const std::string unload = messages([&] { gex_UnloadTexmap(map); }, 4);
    EXPECT_NE(unload.find("unloading texmap \"bark\"."), std::string::npos);
    // The address changes from run to run, so the match stops at its prefix.
    EXPECT_NE(unload.find("deleting texmap 0x"), std::string::npos);
}

}  // namespace
