// The SGI reader through the texmap cache, with the texels the board received.
#include <gtest/gtest.h>

#include "texture_reader_fixture.h"

namespace {

using texture_readers::TextureReaders;
using texture_readers::TextureReadersIn;
using test_support::bytes;
using test_support::sgi_spec;

// Storage packs two header bytes: the high one is 1 for run-length rows, the low one is the bytes
// per channel. So 1 is plain with one byte per channel, 257 (0x0101) is run-length with one byte,
// and 2 is plain with two.
sgi_spec sgi(std::int16_t x, std::int16_t y, std::int16_t z, std::uint16_t storage = 1) {
    sgi_spec s;
    s.storage = storage;
    s.x = x, s.y = y, s.z = z;
    return s;
}

// Channels red, green, blue (and alpha) of the test image, plane after plane.
bytes planes(int x, int y, int z) {
    bytes out;
    // The channel loop is outermost because SGI files hold whole planes, not interleaved texels. A
    // 64 x 64 x 3 image gives 12288 bytes, with green starting at 4096.
    for (int k = 0; k < z; ++k)
        for (int r = 0; r < y; ++r)
            for (int i = 0; i < x; ++i) {
                // Alpha is 255 in the first half of the rows and 16 in the rest, so a lost or
                // misplaced alpha plane shows up.
                const std::uint8_t values[4] = {texture_readers::red_at(i, r), texture_readers::green_at(i, r),
                                                texture_readers::blue_at(i, r), static_cast<std::uint8_t>(r < y / 2 ? 255 : 16)};
                // A one-channel image carries the green pattern, not red as k = 0 would give; the
                // expected greys below rely on this.
                out.push_back(z == 1 ? texture_readers::green_at(i, r) : values[k]);
            }
    return out;
}

TEST_F(TextureReaders, SgiImagesGiveTexelsWithTheirChannelsReversed) {
    struct Case {
        std::int16_t z;
        std::uint16_t storage;
    };
    for (Case c : {Case{3, 1}, Case{3, 257}, Case{4, 1}, Case{4, 257}, Case{1, 1}, Case{1, 257}}) {
        SCOPED_TRACE(::testing::Message() << c.z << " channels, storage " << c.storage);
        gex_TEXMAP* map = load("image.rgb", test_support::sgi_file(sgi(64, 64, c.z, c.storage), planes(64, 64, c.z)));
        ASSERT_NE(map, nullptr);
        // For SGI maps this field holds the channel count, not a number of bits.
        EXPECT_EQ(map->bits_per_texel, c.z);
        const std::vector<std::uint32_t> got = on_board(map);
        ASSERT_EQ(got.size(), 4096u);
        // The samples are the first texel, its neighbour, row 1 column 1, row 40 column 7 (2567,
        // in the half with alpha 16) and the last texel. Together they catch swapped axes, a wrong
        // row length and a flipped image.
        for (int at : {0, 1, 65, 64 * 40 + 7, 4095}) {
            const int i = at % 64, r = at / 64;
            const std::uint8_t red = texture_readers::red_at(i, r), green = texture_readers::green_at(i, r), blue = texture_readers::blue_at(i, r);
            // One channel is spread over all three colours. Images with one or three channels have
            // no alpha plane and must come out opaque.
            const std::uint32_t expected = c.z == 1   ? pack_texel(green, green, green, 255)
                                           : c.z == 3 ? pack_texel(red, green, blue, 255)
                                                      : pack_texel(red, green, blue, r < 32 ? 255 : 16);
            EXPECT_EQ(got[static_cast<std::size_t>(at)], expected) << at;
        }
    }
    expect_board_matches();
}

// Row 0 of a one-channel 64 x 64 image ends with a run that passes its end
// by one value; every other row is a single run of its row number.
bytes overlong_first_row() {
    bytes rows;
    std::vector<std::uint32_t> starts;
    // Offsets count from the start of the file: 512 header bytes, then a start and a length of
    // four bytes each for 64 rows, so data begins at 1024. Row 0 takes 5 bytes, which puts row 1
    // at 1029 and row 2 at 1032.
    const std::uint32_t data = 512 + 64 * 8;
    for (int r = 0; r < 64; ++r) {
        starts.push_back(data + static_cast<std::uint32_t>(rows.size()));
        if (r == 0) {
            // Each pair is a count and the value to repeat, and a zero count ends the row.
            rows.insert(rows.end(), {60, 7, 5, 9, 0});  // 60 + 5 values
        } else if (r == 63) {
            // A run of 127 is 63 more than the row has room for, so the reader has to stop at
            // texel 4096.
            rows.insert(rows.end(), {127, 63, 0});  // passes the end of the image
        } else {
            rows.insert(rows.end(), {64, static_cast<std::uint8_t>(r), 0});
        }
    }
    bytes out = test_support::sgi_header(sgi(64, 64, 1, 257));
    for (std::uint32_t s : starts) test_support::put_be32(out, s);
    // The length table says 3 for row 0 too, though its data takes 5 bytes. The 9 is the fourth
    // byte, so finding it on the board shows that the zero count ends a row, not this length.
    for (int r = 0; r < 64; ++r) test_support::put_be32(out, 3);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

TEST_P(TextureReadersIn, SgiRunsPastARowEndFollowTheBuild) {
    gex_TEXMAP* map = load("runs.rgb", overlong_first_row());
    const std::vector<std::uint32_t> got = on_board(map);
    ASSERT_EQ(got.size(), 4096u);
    auto grey = [](std::uint8_t v) { return pack_texel(v, v, v, 255); };
    EXPECT_EQ(got[0], grey(7));
    EXPECT_EQ(got[60], grey(9));
    // Row 0 yields 65 values, so its last 9 lands on texel 64. If rows start afresh, row 1 fills
    // 64 to 127. Otherwise it continues at 65 and runs to 128, and the later rows shift by one as
    // well.
    if (sgi_behaviour_table[gex::index_of(GetParam())].rows_start_afresh) {
        EXPECT_EQ(got[64], grey(1));  // row 1 overwrote the spill
        EXPECT_EQ(got[127], grey(1));
    } else {
        EXPECT_EQ(got[64], grey(9));  // the spill stays, row 1 follows it
        EXPECT_EQ(got[65], grey(1));
        EXPECT_EQ(got[128], grey(1));
    }
    EXPECT_EQ(got[4095], grey(63));
}

INSTANTIATE_TEST_SUITE_P(CurrentAndBc, TextureReadersIn, ::testing::Values(gex::Build::soar, gex::Build::soarb),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

TEST_F(TextureReaders, MalformedSgiFilesAreRefusedWithAMessage) {
    const bytes good = test_support::sgi_file(sgi(64, 64, 3), planes(64, 64, 3));
    bytes bad_offset = test_support::sgi_file(sgi(64, 64, 1, 257), planes(64, 64, 1));
    // Byte 512 is the most significant byte of the first big-endian row start, which becomes at
    // least 0x7F000000.
    bad_offset[512] = 0x7F;  // first row starts far past the end
    bytes zeros = test_support::sgi_header(sgi(64, 64, 1, 257));
    // All 64 rows start at 1024, just behind the tables, where a zero count ends them before they
    // give a texel. The reader has to refuse such a file, not return an unfilled map.
    for (int r = 0; r < 128; ++r) test_support::put_be32(zeros, r < 64 ? 1024 : 1);
    zeros.resize(1200, 0);  // rows of nothing but zero bytes
    struct Case {
        const char* what;
        bytes file;
        std::string message;
    };
    const Case cases[] = {
        {"empty file", {}, "is not a valid SGI file."},
        {"wrong magic", [] { sgi_spec s = sgi(64, 64, 3); s.magic = 475; return test_support::sgi_header(s); }(),
         "is not a valid SGI file."},
        {"two bytes per channel", test_support::sgi_header(sgi(64, 64, 3, 2)), "gex_sgiRead - not a known SGI file type."},
        {"cut inside the header", bytes(good.begin(), good.begin() + 300), "is too short for an SGI header."},
        {"no channels", test_support::sgi_header(sgi(64, 64, 0)), "has an unusable image size of 64 x 64 x 0."},
        {"five channels", test_support::sgi_header(sgi(64, 64, 5)), "has an unusable image size of 64 x 64 x 5."},
        {"negative width", test_support::sgi_header(sgi(-64, 64, 3)), "has an unusable image size of -64 x 64 x 3."},
        {"cut inside the texels", bytes(good.begin(), good.end() - 1), "is too short for a 64 x 64 x 3 image."},
        {"cut inside the row table", bytes(test_support::sgi_header(sgi(64, 64, 3, 257))),
         "is too short for its RLE index table."},
        {"row start past the end", bad_offset, "ends before its image does."},
        {"rows of zero bytes", zeros, "ends before its image does."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("bad.rgb", c.file);
        const std::string out = messages([] { EXPECT_EQ(gex_LoadTexmap("bad.rgb", gex_load_nocache), nullptr); });
        EXPECT_TRUE(has(out, c.message)) << out;
    }
    // Refused files must leave no half-made map registered.
    EXPECT_EQ(live_nodes(), 0u);
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_sgiRead(nullptr), nullptr); }), warning("gex_sgiRead got no file to open."));
}

TEST_F(TextureReaders, SgiMapsBeyondTheStagingBlockAreMadeWithoutTexels) {
    // The file is a bare header with no row table, yet the load succeeds, so the size is tested
    // before the table is read. The texels would take 32767 * 32767 * 4 = 4294705156 bytes, which
    // is too much for a signed 32-bit count.
    put("huge.rgb", test_support::sgi_header(sgi(32767, 32767, 4, 257)));
    gex_TEXMAP* map = nullptr;
    const std::string out = messages([&] { map = gex_LoadTexmap("huge.rgb", gex_load_nocache); });
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(has(out, "a 32767 x 32767 map does not fit")) << out;
    EXPECT_EQ(board_map(map), nullptr);
}

}  // namespace
