// The TGA reader through the texmap cache, with the texels the board received.
#include <gtest/gtest.h>

#include "texture_reader_fixture.h"

namespace {

using texture_readers::TextureReaders;
using test_support::bytes;
using test_support::tga;
using test_support::tga_spec;
using test_support::with_colour_map;

// Adds a two-byte identification field, which sits between the header and the colour map. A reader
// that did not skip it would take both the map and the pixels from two bytes too early.
tga_spec identified(tga_spec s) {
    s.ident = {'i', 'd'};
    return s;
}

// 24-bit pixels of the test image in the file order that `descriptor` gives.
bytes pixels_24(int w, int h, std::uint8_t descriptor) {
    bytes out;
    for (int row = 0; row < h; ++row) {
        // With the top-origin bit set, the first row in the file is the top one: for h = 64, row 0
        // gives y = 63 and row 63 gives y = 0. Columns are mirrored in the same way by the
        // right-origin bit.
        const int y = descriptor & tga_top_origin ? h - 1 - row : row;
        for (int column = 0; column < w; ++column) {
            const int x = descriptor & tga_right_origin ? w - 1 - column : column;
            // TGA stores a 24-bit pixel as blue, green, red.
            out.push_back(texture_readers::blue_at(x, y));
            out.push_back(texture_readers::green_at(x, y));
            out.push_back(texture_readers::red_at(x, y));
        }
    }
    return out;
}

// Joins `count` copies of a pixel, whatever its length in bytes; a count of zero gives no bytes.
bytes repeated(std::size_t count, const bytes& value) {
    bytes out;
    for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), value.begin(), value.end());
    return out;
}

TEST_F(TextureReaders, TgaOriginsAllGiveTheBottomRowFirst) {
    const std::vector<std::uint32_t> expected = texture_readers::expected_image(64, 64);
    // The pixels are written in the order each descriptor announces, so all four files hold the
    // same picture and one expected image serves them all.
    for (std::uint8_t descriptor : {0x00, 0x20, 0x10, 0x30}) {
        SCOPED_TRACE(static_cast<int>(descriptor));
        tga_spec s = test_support::tga(2, 24, 64, 64, descriptor);
        gex_TEXMAP* map = load("image.tga", test_support::tga_file(s, pixels_24(64, 64, descriptor)));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->u_size, 64);
        EXPECT_EQ(map->v_size, 64);
        // Despite its name the field holds bytes: 3 for a 24-bit image.
        EXPECT_EQ(map->bits_per_texel, 3);
        EXPECT_EQ(on_board(map), expected);
    }
    expect_board_matches();
}

TEST_F(TextureReaders, TgaRunLengthPacketsDecodeLikeTheUncompressedImage) {
    const std::vector<std::uint32_t> expected = texture_readers::expected_image(128, 64);
    // Mostly runs, so that repeat and raw packets alternate.
    bytes pixels = pixels_24(128, 64, 0);
    // Each 12 bytes are four pixels. The first is copied over the second while the third and
    // fourth keep their values, so every group offers one run of two followed by pixels that
    // differ.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 12) std::copy_n(pixels.begin() + i, 3, pixels.begin() + i + 3);
    std::vector<std::uint32_t> with_runs;
    // Built from the altered bytes, not from the image functions, and red is taken from offset 2
    // because the bytes are in blue, green, red order.
    for (std::size_t i = 0; i < pixels.size(); i += 3) with_runs.push_back(pack_texel(pixels[i + 2], pixels[i + 1], pixels[i], 255));
    // The row length goes to the encoder: 128 closes a packet at each row end, while 0 lets one
    // packet span two rows, so the decoder has to carry its state across the boundary.
    for (std::size_t row : {std::size_t{128}, std::size_t{0}}) {
        SCOPED_TRACE(row == 0 ? "packets cross row ends" : "packets end at row ends");
        tga_spec s = test_support::tga(10, 24, 128, 64);
        gex_TEXMAP* map = load("image.tga", test_support::tga_file(s, test_support::tga_run_length(pixels, 3, row)));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(on_board(map), with_runs);
    }
    // In the unaltered image blue rises by 4 from one pixel to the next, so no two neighbours in a
    // row are equal and the encoder has no runs to find.
    tga_spec s = test_support::tga(10, 24, 128, 64);
    gex_TEXMAP* map = load("plain.tga", test_support::tga_file(s, test_support::tga_run_length(pixels_24(128, 64, 0), 3, 128)));
    EXPECT_EQ(on_board(map), expected);
}

TEST_F(TextureReaders, TgaPixelDepthsAndColourMaps) {
    struct Case {
        const char* what;
        tga_spec spec;
        bytes pixel;  // repeated over the 64 x 64 image
        // The last texel is compared with `second` too. That holds for the 1-bit case because 4095
        // is odd and the pattern alternates; the other cases have one colour throughout.
        std::uint32_t first, second;  // the board's first two texels
        int bytes_per_texel;
    };
    // The map starts at entry 5, so pixel value 6 selects the second triple, 10 20 30, which is
    // red 0x30, green 0x20, blue 0x10.
    const bytes map24 = {0, 0, 0, 0x10, 0x20, 0x30};             // entries 5 and 6: B, G, R
    // Little-endian 5-5-5 words: 0x7C00 has all five red bits set and 0x03E0 all five green bits.
    // A full 31 becomes 31 * 8 = 248, not 255.
    const bytes map16 = {0x00, 0x7C, 0xE0, 0x03};                  // red, green
    // For 32-bit pixels, alpha 200 gives (200 - 128) * 2 = 144, while 100 lies below 128 and gives
    // 255. In the 1-bit case 0xAA is 10101010, read from the high bit: the first pixel is set and
    // black, the second clear and white.
    const Case cases[] = {
        {"16-bit 0x7C00 is pure red", tga(2, 16, 64, 64), {0x00, 0x7C},
         pack_texel(248, 0, 0, 255), pack_texel(248, 0, 0, 255), 3},
        {"8-bit black and white", tga(3, 8, 64, 64), {0x9A},
         pack_texel(0x9A, 0x9A, 0x9A, 255), pack_texel(0x9A, 0x9A, 0x9A, 255), 3},
        {"8-bit through a 24-bit map from entry 5",
         with_colour_map(tga(1, 8, 64, 64), 24, 5, 2, map24),
         {6}, pack_texel(0x30, 0x20, 0x10, 255), pack_texel(0x30, 0x20, 0x10, 255), 3},
        {"8-bit through a 16-bit map",
         identified(with_colour_map(tga(1, 8, 64, 64), 16, 0, 2, map16)),
         {1}, pack_texel(0, 248, 0, 255), pack_texel(0, 248, 0, 255), 3},
        {"32-bit, alpha 200 becomes 144", tga(2, 32, 64, 64), {0x10, 0x20, 0x30, 200},
         pack_texel(0x30, 0x20, 0x10, 144), pack_texel(0x30, 0x20, 0x10, 144), 4},
        {"32-bit, alpha below 128 becomes opaque", tga(2, 32, 64, 64), {0x10, 0x20, 0x30, 100},
         pack_texel(0x30, 0x20, 0x10, 255), pack_texel(0x30, 0x20, 0x10, 255), 4},
        {"1-bit: a set bit is 0, a clear bit 255", tga(3, 1, 64, 64), {0xAA},
         pack_texel(0, 0, 0, 255), pack_texel(255, 255, 255, 255), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 1-bit image packs eight pixels into a byte, so 512 bytes fill it; the other depths
        // need one value for each of the 4096 pixels.
        const std::size_t values = c.spec.bits == 1 ? 64 * 64 / 8 : 64 * 64;
        gex_TEXMAP* map = load("image.tga", test_support::tga_file(c.spec, repeated(values, c.pixel)));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->bits_per_texel, c.bytes_per_texel);
        const std::vector<std::uint32_t> got = on_board(map);
        // on_board gives an empty vector when no texels arrived, so the size has to be asserted
        // before indexing.
        ASSERT_EQ(got.size(), 4096u);
        EXPECT_EQ(got[0], c.first);
        EXPECT_EQ(got[1], c.second);
        EXPECT_EQ(got[4095], c.second);
    }
}

TEST_F(TextureReaders, TgaOneBitRunsStartEachRowAndDropWhatPassesIt) {
    // Each 64-pixel row is one repeat packet of 10 bytes (80 pixels), then
    // the next row begins with a packet of its own.
    bytes packets;
    for (int row = 0; row < 64; ++row) {
        // The high bit marks a repeat packet and the low seven bits hold the count less one, so 9
        // repeats the next byte ten times. A row needs eight bytes; the other two, 16 pixels, are
        // dropped.
        packets.push_back(0x80 | 9);
        // Odd rows are all set bits, so black. Even rows repeat 0x0F: four clear pixels, white,
        // then four black ones.
        packets.push_back(row % 2 ? 0xFF : 0x0F);
    }
    tga_spec s = test_support::tga(11, 1, 64, 64);
    gex_TEXMAP* map = load("bits.tga", test_support::tga_file(s, packets));
    const std::vector<std::uint32_t> got = on_board(map);
    ASSERT_EQ(got.size(), 4096u);
    const std::uint32_t black = pack_texel(0, 0, 0, 255), white = pack_texel(255, 255, 255, 255);
    EXPECT_EQ(got[0], white);
    EXPECT_EQ(got[4], black);
    EXPECT_EQ(got[63], black);
    // Row 1 starts black. Had the 16 spare pixels of row 0 run on into it, this texel would be the
    // white start of 0x0F.
    EXPECT_EQ(got[64], black);
    EXPECT_EQ(got[64 * 63 + 3], black);
    EXPECT_EQ(got[64 * 62 + 3], white);
}

TEST_F(TextureReaders, MalformedTgaFilesAreRefusedWithAMessage) {
    const tga_spec ok = tga(2, 24, 64, 64);
    // Changes a copy and returns it, so `ok` stays intact for the next case. The generic
    // parameters let it work on a spec and on raw bytes alike.
    auto with = [](auto s, auto change) {
        change(s);
        return s;
    };
    bytes full = test_support::tga_file(ok, pixels_24(64, 64, 0));
    struct Case {
        const char* what;
        bytes file;
        std::string message;
    };
    // Each case breaks one thing. Byte 0 of the header is the identification length, so 200 there
    // points past a file that holds only a header. In the packet cases, 0x80 | 127 yields 128 of
    // the 4096 pixels and then the data stops, while a raw packet of 100 promises 101 pixels and
    // brings the bytes of one.
    const Case cases[] = {
        {"empty file", {}, "is too short for a TGA header."},
        {"cut inside the header", bytes(full.begin(), full.begin() + 10), "is too short for a TGA header."},
        {"image type 0", test_support::tga_file(with(ok, [](tga_spec& s) { s.image_type = 0; }), {}),
         "gex_tgaRead - not a recognised image type."},
        {"image type 4", test_support::tga_file(with(ok, [](tga_spec& s) { s.image_type = 4; }), {}),
         "gex_tgaRead - not a recognised image type."},
        {"15 bits per pixel", test_support::tga_file(with(ok, [](tga_spec& s) { s.bits = 15; }), {}),
         "images of 15 bits per pixel are not supported."},
        {"32-bit colour map",
         test_support::tga_file(with_colour_map(tga(1, 8, 64, 64), 32, 0, 1, {1, 2, 3, 4}), bytes(4096, 0)),
         "colour map entries of 32 bits are not supported."},
        {"cut inside the colour map",
         test_support::tga_file(with_colour_map(tga(1, 8, 64, 64), 24, 0, 200, {1, 2, 3}), {}),
         "ends inside its colour map."},
        {"identification past the end", with(test_support::tga_header(ok), [](bytes& b) { b[0] = 200; }),
         "ends early."},
        {"cut inside the pixels", bytes(full.begin(), full.end() - 1), "is too short for a 64 x 64 image."},
        {"run-length pixels cut short",
         test_support::tga_file(with(ok, [](tga_spec& s) { s.image_type = 10; }), {0x80 | 127, 1, 2, 3}),
         "ends before its image does."},
        {"raw packet cut short",
         test_support::tga_file(with(ok, [](tga_spec& s) { s.image_type = 10; }), {100, 1, 2, 3}),
         "ends before its image does."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("bad.tga", c.file);
        const std::string out = messages([] { EXPECT_EQ(gex_LoadTexmap("bad.tga", gex_load_nocache), nullptr); });
        EXPECT_TRUE(has(out, c.message)) << out;
    }
    // No refused file may leave a node behind, however far its reading got.
    EXPECT_EQ(live_nodes(), 0u);
    // Called directly, because gex_LoadTexmap handles a null or unmatched name itself and the
    // reader would not see it.
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_tgaRead(nullptr), nullptr); }), warning("gex_tgaRead got no file to open."));
    EXPECT_EQ(messages([&] { EXPECT_EQ(gex_tgaRead((tmp.path() + "/none.tga").c_str()), nullptr); }),
              warning("gex_tgaRead failed to open file \"" + tmp.path() + "/none.tga\"."));
}

TEST_F(TextureReaders, TgaMapsBeyondTheStagingBlockAreMadeWithoutTexels) {
    // 65535 x 65535 pixels of 4 bytes: nothing is allocated for them; the map
    // is made and flushed, and the upload says why no texels went.
    tga_spec s = test_support::tga(2, 32, 65535, 65535);
    // Only 64 bytes of pixels follow the header, yet the load must not end in the "too short"
    // refusal a 64 x 64 image gets. The full size would be 65535 * 65535 * 4, about 17 billion
    // bytes, which does not fit in 32 bits.
    put("huge.tga", test_support::tga_file(s, bytes(64, 0)));
    gex_TEXMAP* map = nullptr;
    const std::string out = messages([&] { map = gex_LoadTexmap("huge.tga", gex_load_nocache); });
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(has(out, "a 65535 x 65535 map does not fit the 65536-texel staging block")) << out;
    EXPECT_EQ(board_map(map), nullptr);
    expect_board_matches();
}

}  // namespace
