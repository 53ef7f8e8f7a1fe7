// The readers of board-ready texels: texture slices and raw texel files.
#include <gtest/gtest.h>

#include "texture_reader_fixture.h"

namespace {

using texture_readers::TextureReaders;
using test_support::bytes;

// The multiplier is odd, so i * multiplier modulo 2^32 never repeats for different i, and a
// shifted or swapped texel shows up. Word 0 equals the seed, so another seed changes every word.
std::vector<std::uint32_t> words(std::size_t count, std::uint32_t seed = 1) {
    std::vector<std::uint32_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint32_t>(i) * 0x9E3779B1u + seed;
    return out;
}

// Gives bare texels without a header, as the raw files have them: 128 x 64 words become 32768
// bytes.
bytes little_endian(const std::vector<std::uint32_t>& w) {
    test_support::body b;
    for (std::uint32_t v : w) b.u32(v);
    return b.data();
}

TEST_F(TextureReaders, TextureSlicesGoToTheBoardAsTheyStand) {
    for (bsl_size s : bsl_sizes) {
        SCOPED_TRACE(::testing::Message() << s.x << " x " << s.y);
        // Both globals are set again in each round because a load leaves the model at 1. The
        // checks below show that a slice ignores the bilinear setting (mode 0) but does switch the
        // texture model.
        bilinear_texture = 1;
        __texture_model = 0;
        const std::vector<std::uint32_t> texels = words(static_cast<std::size_t>(s.x * s.y));
        // The 37 filler bytes before the texels must be skipped. As 37 is no multiple of four, the
        // texels also start at an unaligned place in the file.
        gex_TEXMAP* map = load("slice.bsl", test_support::bsl_file(s.x, s.y, 4, bytes(37, 0xEE), texels));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->u_size, s.x);
        EXPECT_EQ(map->v_size, s.y);
        EXPECT_EQ(map->bits_per_texel, 32);
        EXPECT_EQ(on_board(map), texels);
        EXPECT_EQ(board_map(map)->mode, 0);
        EXPECT_EQ(__texture_model, 1);
    }
    expect_board_matches();
}

TEST_F(TextureReaders, MalformedTextureSlicesAreRefused) {
    const std::vector<std::uint32_t> texels = words(128 * 64);
    bytes whole = test_support::bsl_file(128, 64, 4, {}, texels);
    bytes long_skip = whole;
    // Bytes 20 to 23 hold the skip length, low byte first, here 0x7FFFFFFF. Adding anything to it
    // overflows a signed 32-bit offset.
    long_skip[20] = 0xFF, long_skip[21] = 0xFF, long_skip[22] = 0xFF, long_skip[23] = 0x7F;
    bytes negative_skip = whole;
    // Setting only the top byte gives 0xFF000000, which is -16777216 when read as signed.
    negative_skip[23] = 0xFF;
    struct Case {
        const char* what;
        bytes file;
        std::string printed;  // "" for a silent refusal
    };
    const Case cases[] = {
        {"64 x 128", test_support::bsl_file(64, 128, 4, {}, words(64 * 128)),
         "Cannot load bsl file with x-size 64 and y_size 128\n"},
        {"negative size", test_support::bsl_file(-64, 64, 4, {}, {}), "Cannot load bsl file with x-size -64 and y_size 64\n"},
        {"z size 3", test_support::bsl_file(128, 64, 3, {}, texels), "Cannot load bsl file with z-size != 4 (3)\n"},
        {"wrong magic", test_support::bsl_file(128, 64, 4, {}, texels, "XQR-BSL1"), ""},
        {"shorter than the magic", bytes{'X', 'Q', 'R'}, ""},
        {"cut inside the header", bytes(whole.begin(), whole.begin() + 20), "is too short for its header\n"},
        {"cut inside the texels", bytes(whole.begin(), whole.end() - 1), "is too short for its 128 x 64 texels\n"},
        {"skip past the end", long_skip, "is too short for its 128 x 64 texels\n"},
        {"negative skip", negative_skip, "is too short for its 128 x 64 texels\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = put("bad.bsl", c.file);
        std::string out = printed([&] { EXPECT_EQ(gex_bslRead(path.c_str()), nullptr); });
        // A wrong or short magic must print nothing at all, so an empty expectation is compared
        // exactly; the others need only occur in the output.
        if (c.printed.empty())
            EXPECT_EQ(out, "");
        else
            EXPECT_TRUE(has(out, c.printed)) << out;
    }
    const std::string none = tmp.path() + "/none.bsl";
    EXPECT_EQ(printed([&] { EXPECT_EQ(gex_bslRead(none.c_str()), nullptr); }), "failed to open file " + none + "\n");
    EXPECT_EQ(live_nodes(), 0u);
}

// A suite of its own, so it can run on a different set of builds from the one its base is given.
class RawTexels : public texture_readers::TextureReadersIn {};

TEST_P(RawTexels, TheFileSizeGivesTheMapSize) {
    // Raw files have no header, so the byte count alone selects the width and height.
    for (const raw_texel_size& s : raw_texel_sizes) {
        SCOPED_TRACE(s.file_bytes);
        const std::vector<std::uint32_t> texels = words(static_cast<std::size_t>(s.u * s.v), 7);
        const std::string path = put("raw.rzm", little_endian(texels));
        gex_TEXMAP* map = nullptr;
        const std::string out = printed([&] { map = static_cast<gex_TEXMAP*>(gex_glmRead(path.c_str())); });
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->u_size, s.u);
        EXPECT_EQ(map->v_size, s.v);
        EXPECT_EQ(map->bits_per_texel, 32);
        EXPECT_EQ(on_board(map), texels);
        EXPECT_TRUE(has(out, "LOAD " + path + " bilinear 0\n")) << out;
        // The address differs from run to run, so the match stops at 0x.
        EXPECT_TRUE(has(out, "rzmRead " + path + " 0 returning 0x")) << out;
    }
    // 20000 bytes are 5000 whole texels, but no map size has that many.
    const std::string odd = put("odd.rzm", bytes(20000, 1));
    EXPECT_TRUE(has(printed([&] { EXPECT_EQ(gex_glmRead(odd.c_str()), nullptr); }), "Illegal texture file size 20000\n"));
    const std::string none = tmp.path() + "/none.glm";
    EXPECT_TRUE(has(printed([&] { EXPECT_EQ(gex_glmRead(none.c_str()), nullptr); }), "failed to open file " + none + "\n"));
    // The maps from the loop are still alive, one per accepted size, and the two refused reads
    // added none.
    EXPECT_EQ(live_nodes(), 4u);
}

class SoarbReaders : public TextureReaders {
protected:
    // Fixes the build for plain TEST_F tests, which take no parameter.
    SoarbReaders() : TextureReaders(gex::Build::soarb) {}
};

TEST_F(SoarbReaders, SlicesAreReadAsRawTexels) {
    const std::vector<std::uint32_t> texels = words(128 * 64, 3);
    gex_TEXMAP* map = nullptr;
    // The file has no slice header, so the load works only if .bsl is bound to the raw reader in
    // this build. The call to printed just keeps the reader's messages off the log.
    printed([&] { map = load("raw.bsl", little_endian(texels)); });
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(on_board(map), texels);
}

TEST_P(RawTexels, AReadAfterABilinearFileIsAlsoBilinear) {
    const std::vector<std::uint32_t> texels = words(128 * 64);
    const std::string bil = put("a.bil", little_endian(texels));
    const std::string glm = put("b.glm", little_endian(texels));
    std::vector<int> modes;
    printed([&] {
        modes.push_back(board_map(static_cast<gex_TEXMAP*>(gex_glmRead(glm.c_str())))->mode);
        modes.push_back(board_map(static_cast<gex_TEXMAP*>(gex_bilRead(bil.c_str())))->mode);
        modes.push_back(board_map(static_cast<gex_TEXMAP*>(gex_glmRead(glm.c_str())))->mode);
        // A zero second argument turns bilinear off again. gex_bilRead turns it on and gex_glmRead
        // keeps what it finds, so the four reads give 0, 1, 1 and 0.
        gex_rzmRead(glm.c_str(), 0);
        modes.push_back(board_map(static_cast<gex_TEXMAP*>(gex_glmRead(glm.c_str())))->mode);
    });
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(__texture_model, 1);
}

// The build soar is left out because it binds none of the raw texel extensions.
INSTANTIATE_TEST_SUITE_P(RawBuilds, RawTexels, ::testing::Values(gex::Build::soarb, gex::Build::soard, gex::Build::soark),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

}  // namespace
