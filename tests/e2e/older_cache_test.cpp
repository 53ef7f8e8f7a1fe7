// The older builds' caches and file-path records on the emulated board, with
// a fake combined reader whose file says what it defines and looks up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/core/scene.h"
#include "lib/load/older/gexcache.h"
#include "lib/load/older/gexfile.h"
#include "platform/dos_path.h"
#include "support/temp_dir.h"
#include "support/twin_session.h"

namespace {

namespace older = gex::older;

// Counts calls by the path given to the reader. The readers are plain function pointers without
// context, so their results are kept in globals, which the fixture clears for each test.
std::map<std::string, int> reads;
// What the fake reader's lookups returned, in order: "defined node-host-id".
std::vector<std::string> seen;

// The host id identifies the node, so two entries can be compared for the same node without
// keeping pointers. The leading digit is the defined flag as the lookup returned it.
std::string seen_entry(int defined, const gex_node* node) {
    return std::to_string(defined) + " " + (node ? std::to_string(node->host_id) : "none");
}

std::vector<std::string> words_of(const char* path) {
    // If no file matches the path the name is empty, the stream fails to open and the word list
    // comes back empty.
    std::ifstream in(platform::dos_find(path).value_or(""));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Words: "lod:N" defines a LOD, "find:N" looks a LOD up without creating it,
// "gmat:N" / "lmat:N" define a global / local material, "ref:N" references a
// material as the reader does, "fail" fails the read.
gex_node* fake_q2f(const char* path) {
    // Counted before anything can fail, so a read that returns NULL counts as well. The test of
    // repeated failed reads depends on this.
    ++reads[path];
    gex_OBJECT* object = gex_NewObject();
    for (const std::string& w : words_of(path)) {
        // For a word without a colon find gives npos, and npos + 1 wraps to 0, so arg is then the
        // whole word.
        const std::string arg = w.substr(w.find(':') + 1);
        int defined = 0;
        gex_node* node = nullptr;
        if (w == "fail") {
            return nullptr;
        } else if (w.rfind("lod:", 0) == 0) {
            gex_LOD* lod = nullptr;
            defined = older::gex_LookupLod(arg.c_str(), older::gex_lookup_loader | older::gex_lookup_define, &lod);
            node = lod;
        } else if (w.rfind("find:", 0) == 0) {
            gex_LOD* lod = nullptr;
            defined = older::gex_LookupLod(arg.c_str(), older::gex_lookup_loader | older::gex_lookup_nocreate, &lod);
            node = lod;
        } else {
            // Words with neither material prefix, "ref:" among them, get scope 0: a lookup that
            // neither defines the material nor says whether it is local or global.
            const int scope = w.rfind("gmat:", 0) == 0   ? older::gex_lookup_define | older::gex_lookup_global
                              : w.rfind("lmat:", 0) == 0 ? older::gex_lookup_define | older::gex_lookup_local
                                                         : 0;
            gex_MATERIAL* material = nullptr;
            defined = older::gex_LookupMaterial(arg.c_str(), older::gex_lookup_loader | scope, &material);
            node = material;
        }
        seen.push_back(seen_entry(defined, node));
    }
    return object;
}

gex_node* fake_tqm(const char* path) {
    ++reads[path];
    return gex_NewTexmap();
}

// Takes over a string that the caller must free. A NULL result becomes "<null>", so a test can
// tell it from an empty string.
std::string taken(char* text) {
    std::string s = text ? text : "<null>";
    std::free(text);
    return s;
}

// Sets up the older caches with fake readers for one build. The search paths are relative, so they
// work only while here_ keeps the temporary directory current. tmp is declared first, so it exists
// before here_ uses it and is destroyed after it.
class OlderCaches : public ::testing::TestWithParam<gex::Build> {
protected:
    OlderCaches() : session_(std::make_unique<test_support::TwinSession>(GetParam())), here_(tmp.path()) {
        reads.clear();
        seen.clear();
        EXPECT_EQ(older::gex_InitCaching(), 1);
        older::gex_SetGeometryFilePath(".\\objects", nullptr, nullptr);
        older::gex_SetExtnGeoLoadFunc(".q2f", fake_q2f);
        older::gex_SetTextureFilePath(".\\maps", nullptr, nullptr);
        older::gex_SetExtnTexLoadFunc(".tqm", fake_tqm);
    }
    ~OlderCaches() override {
        // The board's violations have to be read while the session still exists. The caches are
        // then reset before the session they were filled under, and the session goes before the
        // working directory is restored.
        EXPECT_EQ(session_->board().violations(), std::vector<std::string>{});
        older::reset_caching();
        older::reset_file_paths();
        session_.reset();
    }
    void object_file(const std::string& name, const std::string& words) { tmp.file("objects/" + name + ".q2f", words); }
    // Sums over all recorded paths whose file name is the given one with some extension. The slash
    // and the dot keep longer names that merely contain it from counting.
    int reads_of(const std::string& name) const {
        int n = 0;
        for (const auto& [path, count] : reads)
            if (path.find("/" + name + ".") != std::string::npos) n += count;
        return n;
    }
    // Takes the two iteration functions as arguments, so LODs and materials share one walk. The
    // set drops the order.
    static std::set<std::string> names(older::gex_CNODE* (*first)(const char**),
                                       older::gex_CNODE* (*next)(const char**)) {
        std::set<std::string> out;
        const char* name = nullptr;
        for (older::gex_CNODE* c = first(&name); c; c = next(&name)) out.insert(name);
        return out;
    }

    test_support::temp_dir tmp;

private:
    std::unique_ptr<test_support::TwinSession> session_;
    test_support::scoped_cwd here_;
};

TEST_P(OlderCaches, ALocalLodIsNamedAfterItsFileAndHiddenFromOtherFiles) {
    object_file("house", "lod:front");
    object_file("barn", "find:front");
    ASSERT_NE(older::gex_LoadObject("house"), nullptr);
    ASSERT_NE(older::gex_LoadObject("barn"), nullptr);
    // A LOD defined by a reader is stored as "#", its own name, "#" and the name of the file, so
    // front in house becomes "#front#house".
    EXPECT_EQ(names(older::gex_GetFirstLod, older::gex_GetNextLod), std::set<std::string>{"#front#house"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "0 none");  // barn's reader does not see house's LOD

    gex_LOD* lod = nullptr;
    EXPECT_EQ(older::gex_LookupLod("#front#house", older::gex_lookup_normal, &lod), 1);
    ASSERT_NE(lod, nullptr);
    // The reader's entry begins with 0 although the LOD is defined now, since a defining lookup
    // reports the state it found.
    EXPECT_EQ(seen[0], seen_entry(0, lod));
    EXPECT_STREQ(older::gex_LookupName(lod), "#front#house");
}

TEST_P(OlderCaches, AnApplicationLookupLoadsTheFileItNames) {
    object_file("shed", "lod:door");
    gex_LOD* lod = nullptr;
    // No object has been loaded yet. The part after the second "#" names the file, and the lookup
    // loads it before it searches for the LOD.
    EXPECT_EQ(older::gex_LookupLod("#door#shed", older::gex_lookup_normal, &lod), 1);
    EXPECT_NE(lod, nullptr);
    EXPECT_EQ(reads_of("shed"), 1);
    gex_LOD* again = nullptr;
    // The file part in another case leads to the file already loaded, so the same LOD comes back
    // and the read count stays at 1.
    older::gex_LookupLod("#door#SHED", older::gex_lookup_normal, &again);
    EXPECT_EQ(again, lod);
    EXPECT_EQ(reads_of("shed"), 1);
}

TEST_P(OlderCaches, AReferenceBeforeTheDefinitionHoldsTheDefinedNode) {
    // The reference comes first on purpose: the definition has to fill the node already handed
    // out, since the referrer keeps that pointer.
    object_file("tree", "ref:bark gmat:bark gmat:bark");
    ASSERT_NE(older::gex_LoadObject("tree"), nullptr);
    gex_MATERIAL* bark = nullptr;
    EXPECT_EQ(older::gex_LookupMaterial("bark", older::gex_lookup_normal, &bark), 1);
    ASSERT_NE(bark, nullptr);
    // The placeholder, its definition, and a second definition that finds it defined.
    EXPECT_EQ(seen, (std::vector<std::string>{seen_entry(0, bark), seen_entry(0, bark), seen_entry(1, bark)}));
    EXPECT_EQ(bark->diffuse[0], 1.0f);  // red until a reader sets it
    EXPECT_EQ(bark->diffuse[1], 0.0f);
}

TEST_P(OlderCaches, AReferenceTriesTheLocalNameFirst) {
    object_file("oak", "lmat:leaf ref:leaf");
    object_file("elm", "ref:leaf");
    older::gex_LoadObject("oak");
    older::gex_LoadObject("elm");
    ASSERT_EQ(seen.size(), 3u);
    // Takes oak's first entry and replaces its flag, so "0 17" would become "1 17": the same node,
    // now defined.
    EXPECT_EQ(seen[1], "1" + seen[0].substr(1));  // oak's own leaf, defined
    // The flag is cut off on both sides, so the node ids alone are compared.
    EXPECT_NE(seen[2].substr(1), seen[0].substr(1));  // elm gets a global placeholder
    EXPECT_EQ(seen[2][0], '0');
    EXPECT_EQ(names(older::gex_GetFirstMaterial, older::gex_GetNextMaterial),
              (std::set<std::string>{"#leaf#oak", "leaf"}));
}

TEST_P(OlderCaches, AnotherSpellingBecomesAShortKeyOfTheSameFile) {
    object_file("house", "lod:front");
    gex_node* first = older::gex_LoadObject("house");
    ASSERT_NE(first, nullptr);
    // The new spelling is not a key yet, but it leads to the same file, so the first node is
    // returned without another read.
    EXPECT_EQ(older::gex_LoadObject("HOUSE"), first);
    EXPECT_EQ(reads_of("house"), 1);
    older::gex_FILE_CACHE_NODE* node = older::gex_FindObjectCacheNode("HOUSE");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, older::gex_FindObjectCacheNode("house"));
    // The first spelling stays the name of the file. Later spellings are extra keys and do not
    // rename it.
    EXPECT_STREQ(node->short_name, "house");
    EXPECT_STREQ(older::gex_LookupName(first), "house");
}

TEST_P(OlderCaches, AFailedReadIsTriedAgainAndMissingFilesGiveNull) {
    object_file("broken", "fail");
    EXPECT_EQ(older::gex_LoadObject("broken"), nullptr);
    EXPECT_EQ(older::gex_LoadObject("broken"), nullptr);
    // A failed read leaves nothing in the cache, so the second load calls the reader again.
    EXPECT_EQ(reads_of("broken"), 2);
    EXPECT_EQ(older::gex_LoadObject("nowhere"), nullptr);
    EXPECT_EQ(older::gex_FindObjectCacheNode("nowhere"), nullptr);
    EXPECT_EQ(older::gex_LoadObject(nullptr), nullptr);
}

TEST_P(OlderCaches, TexmapsAreCachedUnderTheirShortNames) {
    tmp.file("maps/wood.tqm", "x");
    gex_node* wood = older::gex_LoadTexmap("wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(older::gex_LoadTexmap("wood"), wood);
    EXPECT_EQ(reads_of("wood"), 1);
    EXPECT_STREQ(older::gex_LookupName(wood), "wood");
    // Loading a texmap does not set the name that local names are built from, so the expansion
    // below has no file to use and gives NULL.
    EXPECT_EQ(older::gex_short_name, nullptr);  // texmaps are no current file
    EXPECT_EQ(older::gex_ExpandLocalName("x"), nullptr);
}

TEST_P(OlderCaches, ResolvingLocalNames) {
    object_file("house", "");
    struct Case {
        const char* name;
        const char* resolved;  // nullptr: none
    };
    // The order matters. "#a#HOUSE" causes the first load and fixes the file's name in upper case,
    // so "#b#house" afterwards resolves to "#b#HOUSE". The first four have no usable file part or
    // name a file that does not exist.
    const Case cases[] = {
        {"#a", nullptr}, {"#a#", nullptr}, {"plain", nullptr}, {"#a#missing", nullptr},
        {"#a#HOUSE", "#a#HOUSE"},  // the first load names the file
        {"#b#house", "#b#HOUSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* got = older::gex_ResolveLocalName(c.name);
        if (!c.resolved)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_STREQ(got, c.resolved);
    }
    EXPECT_EQ(reads_of("house"), 1);
    // The file resolved last is still the current one after its load, so a bare name is expanded
    // with HOUSE.
    EXPECT_STREQ(older::gex_ExpandLocalName("door"), "#door#HOUSE");
}

TEST_P(OlderCaches, NoCreateFindsNothingAndMakesNothing) {
    // Starts as a non-null value, so the NULL below shows that a lookup without a result still
    // writes its output.
    gex_MATERIAL* m = reinterpret_cast<gex_MATERIAL*>(1);
    EXPECT_EQ(older::gex_LookupMaterial("ghost", older::gex_lookup_nocreate, &m), 0);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(older::gex_GetFirstMaterial(nullptr), nullptr);
    EXPECT_EQ(older::gex_LookupMaterial(nullptr, 0, &m), 0);
    // A reader's local lookup with no current file has no key.
    EXPECT_EQ(older::gex_LookupMaterial("x", older::gex_lookup_loader | older::gex_lookup_local, &m), 0);
    // The reader's lookup above may create items, as nocreate is not set, but without a key it
    // must not leave a nameless one behind.
    EXPECT_EQ(older::gex_GetFirstMaterial(nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(OlderBuilds, OlderCaches, ::testing::Values(gex::Build::soard, gex::Build::soark),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

// ---- path records

TEST(OlderFilePath, StringTablesGrowAndJoin) {
    older::gex_STRING_TAB tab;
    EXPECT_EQ(taken(older::gex_GetStringTabStrings(&tab)), "");
    std::string joined;
    for (int i = 0; i < 25; ++i) {
        const std::string s = "s" + std::to_string(i);
        // Positions count from 1, which leaves 0 free to mean not found, as the search for "s99"
        // below expects.
        EXPECT_EQ(older::gex_AddStringTabString(&tab, s.c_str()), i + 1);
        joined += (i ? " " : "") + s;
    }
    // The size goes to 10 with the first string, to 20 when 9 are stored and to 30 when 19 are
    // stored. At 25 it is still 30. One slot always stays free for the closing NULL.
    EXPECT_EQ(tab.size_tab, 30);  // ten more each time the count plus one reaches the size
    EXPECT_EQ(tab.strings[25], nullptr);
    EXPECT_EQ(older::gex_FindStringTabString(&tab, "s12"), 13);
    EXPECT_EQ(older::gex_FindStringTabString(&tab, "s99"), 0);
    // Ten strings of 2 characters, fifteen of 3 and 24 spaces make 20 + 45 + 24 = 89, and the
    // terminator makes 90.
    EXPECT_EQ(older::gex_GetStringTabSize(&tab), static_cast<int>(joined.size()) + 1);
    EXPECT_EQ(taken(older::gex_GetStringTabStrings(&tab)), joined);
    older::gex_ClearStringTab(&tab);
    EXPECT_EQ(tab.num_strings, 0);
    EXPECT_EQ(taken(older::gex_GetStringTabStrings(&tab)), "");
    // The table itself is a local variable, so this may release what it holds but not the table.
    older::gex_DeleteStringTab(&tab);
}

// Neither reader is called here. The tests store them and compare their addresses.
gex_node* reader_a(const char*) { return nullptr; }
gex_node* reader_b(const char*) { return reinterpret_cast<gex_node*>(8); }

TEST(OlderFilePath, ExtensionsKeepTheirPlaceWhenRebound) {
    older::gex_FILE_PATH* path = older::gex_NewFilePath();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(older::gex_AddFilePathExt(path, ".tqm", reader_a), 1);
    EXPECT_EQ(older::gex_AddFilePathExt(path, ".glm", reader_a), 1);
    // Binding an extension again replaces its reader in place, so ".tqm" stays first and is not
    // listed twice.
    EXPECT_EQ(older::gex_AddFilePathExt(path, ".tqm", reader_b), 1);
    EXPECT_EQ(taken(older::gex_GetFilePathExts(path)), ".tqm .glm");
    EXPECT_EQ(older::gex_GetFilePathExtFunc(path, ".tqm"), &reader_b);
    EXPECT_EQ(older::gex_GetFilePathExtFunc(path, ".bil"), nullptr);
    // Positions count from 1, so with two extensions 1 and 2 are valid, and 0, 3 and -1 lie just
    // outside or below.
    for (int index : {0, 3, -1}) EXPECT_EQ(older::gex_GetFilePathFunc(path, index), nullptr) << index;
    // Position 3 is one past the end. Setting it is refused and does not add an entry.
    EXPECT_EQ(older::gex_SetFilePathFunc(path, 3, reader_b), 0);
    EXPECT_EQ(older::gex_AddFilePathExt(path, nullptr, reader_b), 0);
    older::gex_DeleteFilePath(path);
}

TEST(OlderFilePath, PathsOfTheTwoKindsAreApart) {
    EXPECT_EQ(older::gex_SetGeometryFilePath(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(taken(older::gex_GetGeometryFilePath()), "");
    // One string can add several directories, separated by spaces.
    EXPECT_EQ(older::gex_AddToGeometryFilePath(".\\a .\\b", 1), 1);
    EXPECT_EQ(older::gex_AddToGeometryFilePath(nullptr, 1), 0);
    EXPECT_EQ(older::gex_SetExtnGeoLoadFunc(nullptr, reader_a), 0);
    EXPECT_EQ(taken(older::gex_GetGeometryFilePath()).empty(), false);
    EXPECT_EQ(taken(older::gex_GetTextureFilePath()), "");
    EXPECT_EQ(taken(older::gex_GetTextureFileExts()), "");
    // This test has no fixture to clean up after it, and the path records are global, so it has to
    // reset them itself.
    older::reset_file_paths();
}

TEST(OlderNames, NodesHashByAddressAndCompareByIdentity) {
    // The addresses are made up and must never be read through. Hash and comparison work on the
    // pointer value alone.
    const auto* a = reinterpret_cast<const void*>(std::uintptr_t{0x1238});
    // 0x1238 is 4664, and shifting it right by three gives 583. The mask changes nothing, and 583
    // % 521 leaves 62.
    EXPECT_EQ(older::gex_NameHash(a, 521), ((0x1238u >> 3) & 0x1FFFFF) % 521);
    EXPECT_EQ(older::gex_NameCmp(a, a), 0);
    // The lower address gives -1 and the higher one 1, so the result is an ordering and not just a
    // test for equality.
    EXPECT_EQ(older::gex_NameCmp(a, reinterpret_cast<const void*>(std::uintptr_t{0x2000})), -1);
    EXPECT_EQ(older::gex_NameCmp(reinterpret_cast<const void*>(std::uintptr_t{0x2000}), a), 1);
}

}  // namespace
