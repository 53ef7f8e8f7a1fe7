#pragma once
// The texture readers on the emulated board: the caches' session and file
// tree with the real readers bound to their extensions, files written in
// code, and what the board received.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cache_fixture.h"
#include "lib/core/texel_packing.h"
#include "lib/core/texture_model.h"
#include "lib/load/readers/bslread.h"
#include "lib/load/readers/glmread.h"
#include "lib/load/readers/sgiread.h"
#include "lib/load/readers/tgaread.h"
#include "lib/load/readers/tqmread.h"
#include "support/block_writer.h"
#include "support/image_files.h"

namespace texture_readers {

class TextureReaders : public caches::Caches {
protected:
    explicit TextureReaders(gex::Build build = gex::Build::soar) : Caches(build) {
        gex_SetExtnTexmapLoadFunc(".tqm", gex_tqmRead);
        gex_SetExtnTexmapLoadFunc(".tga", gex_tgaRead);
        gex_SetExtnTexmapLoadFunc(".rgb", gex_sgiRead);
        if (gex::is_bc(build)) {
            gex_SetExtnTexmapLoadFunc(".bsl", gex_glmRead);
            gex_SetExtnTexmapLoadFunc(".rzm", gex_glmRead);
        } else {
            gex_SetExtnTexmapLoadFunc(".bsl", gex_bslRead);
        }
        bilinear_texture = 0;
        gex::load::reset_raw_texel_reads();
    }
    ~TextureReaders() override {
        bilinear_texture = 0;
        gex::load::reset_raw_texel_reads();
    }

    // Writes maps/<name> and returns its full path.
    std::string put(const std::string& name, const test_support::bytes& contents) {
        const std::string path = tmp.dir("maps") + "/" + name;
        test_support::write_file(path, contents);
        return path;
    }
    // Writes maps/<name> and loads it through the cache (a private load, so
    // that every call reads the file).
    gex_TEXMAP* load(const std::string& name, const test_support::bytes& contents) {
        put(name, contents);
        return gex_LoadTexmap(name.c_str(), gex_load_nocache);
    }
    // The texels the board holds for the map (empty when none arrived).
    std::vector<std::uint32_t> on_board(const gex_TEXMAP* map) {
        const board::TexelMap* t = map ? board().texels(map->remote) : nullptr;
        return t ? t->texels : std::vector<std::uint32_t>{};
    }
    const board::TexelMap* board_map(const gex_TEXMAP* map) { return map ? board().texels(map->remote) : nullptr; }

    // What the statement prints on the standard output.
    static std::string printed(const std::function<void()>& statement) {
        ::testing::internal::CaptureStdout();
        statement();
        return ::testing::internal::GetCapturedStdout();
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

class TextureReadersIn : public TextureReaders, public ::testing::WithParamInterface<gex::Build> {
protected:
    TextureReadersIn() : TextureReaders(GetParam()) {}
};

// A test image: blue, green and red from the position (row 0 the bottom row).
inline std::uint8_t blue_at(int x, int y) { return static_cast<std::uint8_t>(x * 4 + y); }
inline std::uint8_t green_at(int x, int y) { return static_cast<std::uint8_t>(y * 4 + x / 8); }
inline std::uint8_t red_at(int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF); }

// The board words of that image when it arrives opaque in colour form.
inline std::vector<std::uint32_t> expected_image(int w, int h) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(pack_texel(red_at(x, y), green_at(x, y), blue_at(x, y), 255));
    return out;
}

}  // namespace texture_readers
