// Material files and material items, with their nodes on the board.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cache_fixture.h"

namespace {

using caches::Caches;

// The cast holds because the lookup asks for the material item record, the kind that textures and
// ramps share with materials. The tests read through the result at once, so the node must already
// be paired with an item.
gex_MATERIAL_ITEM* item_of(gex_node* node) {
    return static_cast<gex_MATERIAL_ITEM*>(gex_LookupHandle(node, gex_handle_material_item));
}

TEST_F(Caches, APlainNameThatNothingDefinesIsOneRedPlaceholder) {
    // Set to 7, a value the lookup does not report, so that the 0 below proves the flag was
    // written rather than left alone.
    int defined = 7;
    gex_MATERIAL* stone = gex_LookupMaterial("stone", gex_lookup_normal, &defined);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(defined, 0);
    defined = 7;
    EXPECT_EQ(gex_LookupMaterial("stone", gex_lookup_normal, &defined), stone);
    EXPECT_EQ(defined, 0);
    // Two normal lookups of one name add one reference each, which makes 2. The placeholder itself
    // adds none.
    EXPECT_EQ(item_of(stone)->ref_count, 2);
    float r, g, b, e;
    gex_GetMaterialDiffuse(stone, &r, &g, &b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{1, 0, 0}));
    gex_GetMaterialSpecular(stone, &r, &g, &b, &e);
    EXPECT_EQ((std::vector<float>{r, g, b, e}), (std::vector<float>{0, 0, 0, 1}));
    // Without creation an unknown plain name gives NULL instead of a new placeholder.
    EXPECT_EQ(gex_LookupMaterial("other", gex_lookup_nocreate, nullptr), nullptr);
    // A caller that defines it: the flag is read before it is set.
    EXPECT_EQ(gex_LookupMaterial("stone", gex_lookup_define | gex_lookup_noreference, &defined), stone);
    // The flag reports the state before the call, still 0, while the item is marked defined
    // afterwards. The noreference bit keeps the count at 2.
    EXPECT_EQ(defined, 0);
    EXPECT_EQ(item_of(stone)->defined, 1);
    EXPECT_EQ(item_of(stone)->ref_count, 2);
    gex_RAMP* ramp = gex_LookupRamp("grey", 0, nullptr);
    float c[6];
    gex_GetRampComponents(ramp, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
    EXPECT_EQ(std::vector<float>(c, c + 6), (std::vector<float>{0, 0, 0, 1, 1, 1}));
    test_support::expect_board_matches(board(), gex::registered_nodes());
}

TEST_F(Caches, FileItemsAreReadOnceAndOnlyWhatTheFileDefinedExists) {
    // stone names grain before the file defines it, so the read has to make a placeholder and fill
    // that same item later. rock is never looked up here and must still appear in the iteration.
    tmp.file("materials/lib.bmf", "material stone uses grain texture grain material rock");
    gex_MATERIAL* stone = gex_LookupMaterial("lib:stone", 0, nullptr);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(gex_LookupMaterial("lib:stone", 0, nullptr), stone);
    EXPECT_EQ(reads_of("materials/lib.bmf"), 1);
    EXPECT_STREQ(gex_LookupMaterialName(stone), "lib:stone");
    EXPECT_EQ(item_of(stone)->material_file->id, 1u);
    // The reference to grain before its definition resolved to the same item.
    gex_TEXTURE* grain = gex_LookupTexture("lib:grain", 0, nullptr);
    EXPECT_EQ(gex_GetMaterialTexture(stone), grain);
    EXPECT_EQ(item_of(grain)->defined, 1);

    // A name with a file part gets no placeholder. If the file did not define the item the answer
    // is NULL, whereas the same word without a file part creates one.
    EXPECT_EQ(gex_LookupMaterial("lib:nothing", 0, nullptr), nullptr);
    gex_MATERIAL* plain = gex_LookupMaterial("nothing", 0, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(gex_LookupMaterialName(plain), "nothing");
    EXPECT_NE(gex_LookupMaterial("stone", 0, nullptr), stone);  // a different, file-less item

    std::set<std::string> materials;
    const char* name = nullptr;
    for (gex_MATERIAL* m = gex_GetFirstMaterial(&name); m; m = gex_GetNextMaterial(&name)) materials.insert(name);
    // Two names come from the file and carry its prefix, and two are the file-less placeholders
    // made above. The failed lib:nothing must not have left an entry. A set is used because the
    // order is not part of this check.
    EXPECT_EQ(materials, (std::set<std::string>{"lib:stone", "lib:rock", "nothing", "stone"}));
    std::vector<std::string> textures;
    for (gex_TEXTURE* t = gex_GetFirstTexture(&name); t; t = gex_GetNextTexture(&name)) textures.push_back(name);
    EXPECT_EQ(textures, std::vector<std::string>{"lib:grain"});
    EXPECT_EQ(gex_GetFirstRamp(&name), nullptr);
    test_support::expect_board_matches(board(), gex::registered_nodes());
}

TEST_F(Caches, FileIdsCountOnlyFilesThatWereRead) {
    tmp.file("materials/lib.bml");
    tmp.file("materials/broken.bmf", "material early fail");
    tmp.file("materials/one.bmf", "material a");
    tmp.file("materials/two.bmf", "material early");
    // Two warnings are expected, the inner one first: the file load names the absolute path it
    // tried, then the item lookup names the whole string it was given.
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_LookupMaterial("lib:stone", 0, nullptr), nullptr); }),
              warning("gex_LookupMaterialFile failed to load material file \"" + absolute("materials/lib.bml") +
                      "\".") +
                  warning("failed to find material file \"lib:stone\"."));
    EXPECT_EQ(gex_LookupMaterial("broken:early", 0, nullptr), nullptr);
    EXPECT_EQ(gex_GetFirstMaterial(nullptr), nullptr);  // what the failed read defined went with it
    // The node made for early is deleted too, not just its cache entry.
    EXPECT_EQ(live_nodes(), 0u);
    gex_MATERIAL* a = gex_LookupMaterial("one:a", 0, nullptr);
    gex_MATERIAL* early = gex_LookupMaterial("two:early", 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(early, nullptr);
    // These are the third and fourth files tried, yet they get ids 1 and 2, because an id is used
    // up by a successful read alone.
    EXPECT_EQ(item_of(a)->material_file->id, 1u);
    EXPECT_EQ(item_of(early)->material_file->id, 2u);
    EXPECT_STREQ(gex_LookupMaterialName(early), "two:early");
}

TEST_F(Caches, TheItemNameIsAfterTheLastColon) {
    tmp.file("materials/lib.bmf", "material stone");
    // The split is at the last colon, so the file part is "x:lib" and the item is "stone". That is
    // why lib.bmf stays unread, as the count of 0 below confirms.
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_LookupMaterial("x:lib:stone", 0, nullptr), nullptr); }),
              warning("failed to find material file \"x:lib:stone\"."));
    EXPECT_EQ(reads_of("materials/lib.bmf"), 0);
    EXPECT_EQ(gex_LookupMaterial("lib:", 0, nullptr), nullptr);  // an empty item name of the file
    EXPECT_EQ(reads_of("materials/lib.bmf"), 1);
}

// Names other than "wood" come back as the same pointer, so they are looked up unchanged.
const char* wood_is_oak(const char* name) { return std::strcmp(name, "wood") == 0 ? "lib:oak" : name; }

TEST_F(Caches, TheMaterialNameCallbackMapsMaterialsOnly) {
    // The file also defines a texture called wood. If textures went through the callback or the
    // file, the texture lookup below would not end up with the plain name.
    tmp.file("materials/lib.bmf", "material oak texture wood");
    gex_SetMaterialNameCallback(wood_is_oak);
    gex_MATERIAL* wood = gex_LookupMaterial("wood", 0, nullptr);
    ASSERT_NE(wood, nullptr);
    // The mapped name goes through the full lookup, file part included, so asking for "wood" reads
    // lib.bmf and returns its oak.
    EXPECT_STREQ(gex_LookupMaterialName(wood), "lib:oak");
    gex_TEXTURE* texture = gex_LookupTexture("wood", 0, nullptr);
    EXPECT_STREQ(gex_LookupTextureName(texture), "wood");  // file-less: the callback was not asked
    gex_SetMaterialNameCallback([](const char*) -> const char* { return nullptr; });
    EXPECT_NE(gex_LookupMaterial("plain", 0, nullptr), nullptr);  // a NULL answer keeps the name
}

TEST_F(Caches, CountsGoBelowZeroSilentlyAndNamesGrowTheirBuffer) {
    // The count starts at 0 because this lookup adds no reference. It then runs -1, 0, 1, 0
    // through the calls below.
    gex_MATERIAL* stone = gex_LookupMaterial("stone", gex_lookup_noreference, nullptr);
    EXPECT_EQ(messages([&] { gex_UnreferenceMaterial(stone); }), "");
    EXPECT_EQ(item_of(stone)->ref_count, -1);
    gex_ReferenceMaterial(stone);
    gex_ReferenceMaterial(stone);
    gex_UnreferenceMaterial(stone);
    EXPECT_EQ(item_of(stone)->ref_count, 0);
    EXPECT_EQ(gex_GetFirstMaterial(nullptr), stone);  // never deleted by its count
    gex_UnreferenceMaterial(nullptr);

    // 200 characters need 201 bytes with the terminator, more than the 80 of the first allocation,
    // so the second call has to grow the buffer.
    const std::string long_name(200, 'q');
    gex_MATERIAL* q = gex_LookupMaterial(long_name.c_str(), 0, nullptr);
    char* buffer = nullptr;
    std::size_t size = 0;
    // A NULL buffer with size 0 makes the call allocate one and store both back. The caller owns
    // it and reuses it across calls, then releases it with std::free.
    EXPECT_STREQ(gex_LookupMaterialItemName(stone, &buffer, &size), "stone");
    EXPECT_EQ(size, 80u);
    EXPECT_EQ(gex_LookupMaterialItemName(q, &buffer, &size), long_name);
    EXPECT_EQ(size, 201u);
    std::free(buffer);
    EXPECT_EQ(gex_LookupMaterialItemName(nullptr, &buffer, &size), nullptr);
}

TEST_F(Caches, MaterialFailuresGiveTheirMessage) {
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_LookupMaterial(nullptr, 0, nullptr), nullptr); }),
              warning("gex_LookupMaterialItem - no item name given."));
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_LookupMaterialFile(nullptr), nullptr); }),
              warning("gex_LookupMaterialFile - no material file name given."));
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_LookupMaterial("missing:x", 0, nullptr), nullptr); }),
              warning("failed to find material file \"missing:x\"."));
    // This has to come before the lookup of "stone", which creates the item cache. From then on
    // its size can no longer be changed, so the request for 3 is refused and 257 stays.
    EXPECT_EQ(gex_material_item_cache, nullptr);  // no lookup got that far
    gex_LookupMaterial("stone", 0, nullptr);
    EXPECT_EQ(messages([] { gex_SetMaterialItemCacheSize(3); }),
              warning("gex_SetMaterialItemCacheSize - material item cache already created."));
    EXPECT_EQ(messages([] { gex_SetMaterialFileCacheSize(3); }),
              warning("gex_SetMaterialFileCacheSize - material file cache already created."));
    EXPECT_EQ(gex_GetMaterialItemCacheSize(), 257);
    gex::load::reset_file_paths();
    EXPECT_EQ(messages([] { gex_LookupMaterialFile("lib"); }),
              warning("gex_LookupMaterialFile - no material file path set."));
}

TEST(MaterialItemHash, MixesFileIdAndTypeBeforeTheName) {
    char empty[] = "";
    char ab[] = "ab";
    const gex_MATERIAL_ITEM_KEY keys[] = {{gex_material_item_type_ramp, 3, empty},
                                          {gex_material_item_type_material, 0, ab}};
    // File id 3 shifted left by two is 12, and the ramp type fills the low bits with 2, which
    // gives 14. That is below 1000, so the modulo leaves it as it is.
    EXPECT_EQ(gex_MaterialItemHash(&keys[0], 1000), (3u << 2 | 2u) % 1000);
    // File id 0 and the material type add nothing, so the name alone counts: 0x61 * 16 + 0x62 =
    // 1552 + 98 = 1650, and 1650 % 1000 = 650.
    EXPECT_EQ(gex_MaterialItemHash(&keys[1], 1000), ((0x61u << 4) + 0x62u) % 1000);
    // For a file-less material the result must agree with hashpjw on the bare name.
    EXPECT_EQ(gex_MaterialItemHash(&keys[1], 257), hashpjw("ab", 257));
    EXPECT_NE(gex_MaterialItemCmp(&keys[0], &keys[1]), 0);
    EXPECT_EQ(gex_MaterialItemCmp(&keys[1], &keys[1]), 0);
}

}  // namespace
