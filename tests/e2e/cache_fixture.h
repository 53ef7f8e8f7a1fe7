#pragma once
// The asset caches on the emulated board: a session in one build, a
// directory tree of files, and fake readers that build small node trees
// through the library and report into the caches as the real readers do.
// What a fake reader builds is written in the file it reads.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/core/properties.h"
#include "platform/dos_path.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"
#include "lib/load/files/callback.h"
#include "lib/load/files/file.h"
#include "lib/load/files/hcache.h"
#include "lib/load/cache/mcache.h"
#include "lib/load/cache/ocache.h"
#include "lib/load/cache/tcache.h"
#include "support/temp_dir.h"
#include "support/twin_session.h"

namespace caches {

// How often each path was read, by every fake reader.
inline std::map<std::string, int>& reads() {
    static std::map<std::string, int> counts;
    return counts;
}

inline std::vector<std::string> words_of(const char* path) {
    std::ifstream in(platform::dos_find(path).value_or(""));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Each word names a LOD; the LOD holds a geogroup "<lod>.g" with one
// geometry and the front material "bark". "-" makes an unnamed LOD and
// geogroup, "-name" an unnamed LOD with the geogroup "name.g", "@name" loads
// the object file "name" from inside this read,
// "fail" makes the reader fail after it registered what came before.
inline gex_node* object_reader(const char* path) {
    ++reads()[path];
    gex_OBJECT* object = gex_NewObject();
    gex_SetObjectName("the object");
    gex_SetObjectSpecial("\x01\x02\x00\x03", 4);
    for (const std::string& word : words_of(path)) {
        if (word == "fail") return nullptr;
        if (word[0] == '@') {
            gex_LoadObject(word.c_str() + 1, gex_load_normal);
            continue;
        }
        gex_LOD* lod = gex_NewLod();
        gex_AddLodToObject(object, lod);
        gex_GEOGROUP* g = gex_NewGeogroup();
        gex_AddGeogroupToLod(lod, g);
        gex_AddGeometryToGeogroup(g, gex_NewGeometry());
        gex_SetGeogroupFrontMaterial(g, gex_LookupMaterial("bark", gex_lookup_normal, nullptr));
        gex_FlushGeometry(gex_GetGeogroupGeometry(g, 0));
        gex_FlushGeogroup(g);
        gex_FlushLod(lod);
        if (word == "-") continue;
        const bool unnamed_lod = word[0] == '-';
        if (!unnamed_lod) gex_AddObjectItem(gex_object_item_type_lod, word.c_str(), nullptr, 0, object, lod);
        const std::string gname = (unnamed_lod ? word.substr(1) : word) + ".g";
        gex_AddObjectItem(gex_object_item_type_geogroup, gname.c_str(), "sp", 2, lod, g);
    }
    gex_FlushObject(object);
    return object;
}

inline gex_node* texmap_reader(const char* path) {
    ++reads()[path];
    if (!words_of(path).empty() && words_of(path)[0] == "fail") return nullptr;
    return gex_NewTexmap();
}

// Words: "material NAME", "texture NAME", "ramp NAME" define items of the
// file; "uses NAME" makes the last material refer to texture NAME; "fail"
// ends the read with 0.
inline int bmf_reader(const char* path, gex_MATERIAL_FILE* file) {
    ++reads()[path];
    const std::vector<std::string> w = words_of(path);
    gex_MATERIAL* last = nullptr;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "fail") return 0;
        if (i + 1 >= w.size()) break;
        const std::string& name = w[++i];
        const std::string& what = w[i - 1];
        if (what == "material") {
            auto* item = gex_LookupMaterialItem(gex_material_item_type_material, name.c_str(), gex_lookup_define, file,
                                                nullptr, [] { return static_cast<gex_node*>(gex_NewMaterial()); },
                                                [](gex_node* n) { gex_DeleteMaterial(static_cast<gex_MATERIAL*>(n)); });
            last = item ? static_cast<gex_MATERIAL*>(item->data) : nullptr;
        } else if (what == "texture" || what == "uses") {
            auto* item = gex_LookupMaterialItem(gex_material_item_type_texture, name.c_str(),
                                                what == "texture" ? gex_lookup_define : gex_lookup_normal, file,
                                                nullptr, [] { return static_cast<gex_node*>(gex_NewTexture()); },
                                                [](gex_node* n) { gex_DeleteTexture(static_cast<gex_TEXTURE*>(n)); });
            if (what == "uses" && last && item) {
                gex_SetMaterialTexture(last, static_cast<gex_TEXTURE*>(item->data));
                gex_FlushMaterial(last);
            }
        } else if (what == "ramp") {
            gex_LookupMaterialItem(gex_material_item_type_ramp, name.c_str(), gex_lookup_define, file, nullptr,
                                   [] { return static_cast<gex_node*>(gex_NewRamp()); },
                                   [](gex_node* n) { gex_DeleteRamp(static_cast<gex_RAMP*>(n)); });
        }
    }
    return 1;
}

inline int bml_reader(const char* path) {
    ++reads()[path];
    return 0;
}

class Caches : public ::testing::Test {
protected:
    explicit Caches(gex::Build build = gex::Build::soar)
        : session_(std::make_unique<test_support::TwinSession>(build)), here_(tmp.path()) {
        reads().clear();
        gex_SetObjectFilePath(".\\objects", nullptr, nullptr);
        gex_SetExtnObjectLoadFunc(".bgf", object_reader);
        gex_SetTexmapFilePath(".\\maps", nullptr, nullptr);
        gex_SetExtnTexmapLoadFunc(".tqm", texmap_reader);
        gex_SetMaterialFilePath(".\\materials", nullptr, nullptr);
        gex_SetMaterialFileReaders(bml_reader, bmf_reader);
    }
    ~Caches() override {
        EXPECT_EQ(board().violations(), std::vector<std::string>{});
        gex::load::reset_object_cache();
        gex::load::reset_texmap_cache();
        gex::load::reset_material_cache();
        gex::load::reset_handle_cache();
        gex::load::reset_file_paths();
        gex_SetCreateNodeCallback(nullptr);
        gex_SetDeleteNodeCallback(nullptr);
        gex_SetMaterialNameCallback(nullptr);
        session_.reset();
    }

    board::TwinBoard& board() { return session_->board(); }
    // The absolute path that a search reports for a file under the tree.
    std::string absolute(const std::string& relative) const {
        std::string c = "c:" + tmp.path() + "/" + relative;
        for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return c;
    }
    int reads_of(const std::string& relative) const { return reads()[absolute(relative)]; }
    std::size_t live_nodes() const { return gex::registered_nodes().size(); }
    void expect_board_matches() { test_support::expect_board_matches(board(), gex::registered_nodes()); }

    // What the statement prints at the given warning level.
    static std::string messages(const std::function<void()>& statement, int level = 1) {
        const int saved = gex_WarningLevel;
        gex_WarningLevel = level;
        ::testing::internal::CaptureStderr();
        statement();
        gex_WarningLevel = saved;
        return ::testing::internal::GetCapturedStderr();
    }
    static std::string warning(const std::string& text) { return "gEX Warning (WARN) : " + text + "\n"; }

    test_support::temp_dir tmp;

private:
    std::unique_ptr<test_support::TwinSession> session_;
    test_support::scoped_cwd here_;
};

// The same in the build of the test's parameter.
class CachesIn : public Caches, public ::testing::WithParamInterface<gex::Build> {
protected:
    CachesIn() : Caches(GetParam()) {}
};

}  // namespace caches
