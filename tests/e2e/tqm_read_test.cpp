// The texture-map file reader through the texmap cache, with the texels the
// board received.
#include <gtest/gtest.h>

#include "texture_reader_fixture.h"

namespace {

using texture_readers::TextureReaders;
using test_support::block_writer;
using test_support::body;
using test_support::bytes;
namespace id = quf::id;

// Two 32-bit values, u before v, so a complete size block is 8 bytes.
bytes size_body(std::int32_t u, std::int32_t v) { return body().i32(u).i32(v); }

// `count` texels of `size` bytes, each the low bytes of `value(i)`, most
// significant byte first.
template <class F>
bytes texel_body(std::size_t count, std::uint32_t size, F value) {
    bytes out;
    // The shift runs from the highest kept byte down to 0: for size 3, 0x112233 is written as 11
    // 22 33. Bits above the kept bytes are dropped, so 0xFFFFFFFF serves as all ones for every
    // size.
    for (std::size_t i = 0; i < count; ++i)
        for (std::uint32_t k = size; k-- > 0;) out.push_back(static_cast<std::uint8_t>(value(i) >> (8 * k)));
    return out;
}

// File type 2 is the one the reader accepts for a texture map; a test passes 0 to have the file
// refused. The writer is returned so that the next block can be chained on.
block_writer& header(block_writer& w, std::uint8_t filetype = 2) {
    return w.begin(id::header).leaf(id::version, {1}).leaf(id::filetype, {filetype}).leaf(id::unit, {1}).end();
}

// A whole file: magic, HEADER, one TEXMAP of u x v texels of `size` bytes.
bytes map_file(std::int32_t u, std::int32_t v, std::uint32_t size, const bytes& texels) {
    block_writer w;
    w.magic(quf::texmap_magic);
    header(w);
    // The size has to come before the texels: the reader does not go back for texels it met while
    // the size was unknown.
    w.begin(id::texmap).leaf(id::texmap_attribute_0, {3}).leaf(id::texmap_size, size_body(u, v));
    // The texel block ids are consecutive by texel size, so size 1 gives texels_8 and size 4 gives
    // the id three higher, texels_32.
    w.leaf(static_cast<std::uint16_t>(id::texels_8 + size - 1), texels).end().trailer();
    return w.bytes_written();
}

TEST_F(TextureReaders, TqmTexelsReachTheLibraryInHostOrder) {
    // The first texel stored 11 22 33 44 is the value 0x11223344: red 0x11,
    // green 0x22, blue 0x33, alpha 0x44 in the library's 4-byte layout.
    struct Case {
        std::uint32_t size;
        std::uint32_t stored;  // the first texel's bytes, most significant first
        std::uint32_t board;
    };
    // A 2-byte texel is alpha then intensity: 0x80C0 gives alpha 0x80 and 0xC0 in all three
    // colours. With 1 or 3 bytes there is no alpha, and the board gets 255.
    const Case cases[] = {
        {4, 0x11223344, pack_texel(0x11, 0x22, 0x33, 0x44)},
        {3, 0x112233, pack_texel(0x11, 0x22, 0x33, 255)},
        {2, 0x80C0, pack_texel(0xC0, 0xC0, 0xC0, 0x80)},
        {1, 0x5A, pack_texel(0x5A, 0x5A, 0x5A, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Only the first texel carries the value under test. The rest are all ones, so got[1] is
        // opaque white at every size and shows that the first texel took the right number of
        // bytes.
        const bytes texels = texel_body(4096, c.size, [&](std::size_t i) { return i == 0 ? c.stored : 0xFFFFFFFFu; });
        gex_TEXMAP* map = load("map.tqm", map_file(64, 64, c.size, texels));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->bits_per_texel, static_cast<std::int32_t>(c.size));
        const std::vector<std::uint32_t> got = on_board(map);
        ASSERT_EQ(got.size(), 4096u);
        EXPECT_EQ(got[0], c.board);
        EXPECT_EQ(got[1], pack_texel(255, 255, 255, 255));
    }
    // A 2 x 2 map is too small for the board; its texels still reach the library.
    gex_TEXMAP* small = load("small.tqm", map_file(2, 2, 4, texel_body(4, 4, [](std::size_t) { return 0x11223344u; })));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(board_map(small), nullptr);
    EXPECT_EQ(worst_case_texels()[3], pack_texel(0x11, 0x22, 0x33, 0x44));
    expect_board_matches();
}

TEST_F(TextureReaders, TqmMapsLargerThanOneBufferArriveWhole) {
    for (std::uint32_t size : {4u, 3u}) {
        SCOPED_TRACE(size);
        // The multiplier is odd, so the 65536 products differ from each other even when cut to 24
        // bits. A texel that lands in the wrong place therefore cannot match by chance.
        const bytes texels = texel_body(65536, size, [](std::size_t i) { return static_cast<std::uint32_t>(i * 2654435761u); });
        gex_TEXMAP* map = load("big.tqm", map_file(256, 256, size, texels));
        ASSERT_NE(map, nullptr);
        const board::TexelMap* got = board_map(map);
        ASSERT_NE(got, nullptr);
        // The map is read in several pieces but must reach the board as a single upload.
        EXPECT_EQ(got->uploads, 1);
        // The inner indices lie around byte 16384 of the texels. With 4 bytes each, 4095 ends
        // there and 4096 begins there; with 3 bytes each, 5461 starts at byte 16383 and straddles
        // it.
        for (std::size_t i : {std::size_t{0}, std::size_t{4095}, std::size_t{4096}, std::size_t{5461}, std::size_t{65535}}) {
            const std::uint32_t v = static_cast<std::uint32_t>(i * 2654435761u);
            // With 4 bytes the lowest one is alpha and the colour lies above it. With 3 bytes the
            // whole value is colour, and the casts below discard its unused top byte.
            const std::uint8_t a = size == 4 ? static_cast<std::uint8_t>(v) : 255;
            const std::uint32_t rgb = size == 4 ? v >> 8 : v;
            EXPECT_EQ(got->texels[i], pack_texel(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                                 static_cast<std::uint8_t>(rgb), a))
                << i;
        }
    }
}

TEST_F(TextureReaders, TqmStructureWarningsAndRefusals) {
    const bytes texels = texel_body(4096, 4, [](std::size_t) { return 0x10203040u; });
    struct Case {
        const char* what;
        std::function<void(block_writer&)> write;
        bool map;     // a texmap comes back
        bool texels;  // and the board has its texels
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"no HEADER",
         [&](block_writer& w) {
             // A HEADER is optional: the file type is checked only when one is given.
             w.begin(id::texmap).leaf(id::texmap_size, size_body(64, 64)).leaf(id::texels_32, texels).end();
         },
         true, true, {}},
        {"FILETYPE 0",
         [&](block_writer& w) {
             // The TEXMAP here is sound, so the refusal comes from the file type alone.
             header(w, 0).begin(id::texmap).leaf(id::texmap_size, size_body(64, 64)).leaf(id::texels_32, texels).end();
         },
         false, false, {"gex_tqmRead - file is not a texture map file."}},
        {"texels before the size",
         [&](block_writer& w) {
             // The texels are skipped for good, even though the size follows. The node is still
             // returned, but with no image on the board.
             w.begin(id::texmap).leaf(id::texels_32, texels).leaf(id::texmap_size, size_body(64, 64)).end();
         },
         true, false, {"gex_tqmRead no texture size specified, skipping texels."}},
        {"a negative size",
         [&](block_writer& w) {
             // A negative size counts as none at all, so the result and the warning match those of
             // a missing size.
             w.begin(id::texmap).leaf(id::texmap_size, size_body(-64, 64)).leaf(id::texels_32, texels).end();
         },
         true, false, {"gex_tqmRead no texture size specified, skipping texels."}},
        {"two texel blocks",
         [&](block_writer& w) {
             w.begin(id::texmap).leaf(id::texmap_size, size_body(64, 64)).leaf(id::texels_32, texels);
             // The first texel block wins. This one has the right length for 64 x 64 texels of one
             // byte and is skipped all the same.
             w.leaf(id::texels_8, bytes(4096, 1)).end();
         },
         true, true, {"gex_tqmRead texels already defined, skipping them."}},
        {"two TEXMAPs",
         [&](block_writer& w) {
             w.begin(id::texmap).leaf(id::texmap_size, size_body(64, 64)).leaf(id::texels_32, texels).end();
             // The second TEXMAP is reported and the first one stays as the result.
             w.begin(id::texmap).end();
         },
         true, true, {"gex_tqmRead texmap already defined."}},
        {"unknown blocks everywhere",
         [&](block_writer& w) {
             // An unknown block is stepped over by its length, so the file type after it is still
             // read and the file accepted.
             w.begin(id::header).leaf(id::header_comment, body().str("hi")).leaf(id::filetype, {2}).end();
             // Three unknown blocks at the top level give three warnings, and the TEXMAP after
             // them still loads whole.
             w.leaf(id::comment, {}).leaf(id::object, {}).leaf(0x300, {});
             w.begin(id::texmap).leaf(id::null_block).leaf(id::name, {}).leaf(id::texmap_size, size_body(64, 64));
             w.leaf(id::texels_32, texels).end();
         },
         true, true,
         {"gex_tqmRead got unrecognized block id 0x2001 in HEADER.", "gex_tqmRead got unrecognized block id 0x4 in main section.",
          "gex_tqmRead got unrecognized block id 0x40 in main section.",
          "gex_tqmRead got unrecognized block id 0x300 in main section.",
          "gex_tqmRead got unrecognized block id 0x2008 in TEXMAP."}},
        {"a short size block",
         [&](block_writer& w) { w.begin(id::texmap).leaf(id::texmap_size, {1, 2}).leaf(id::texels_32, texels).end(); },
         true, false,
         {"gex_tqmRead texture size block of 2 bytes is too short.",
          "gex_tqmRead no texture size specified, skipping texels."}},
        {"no TEXMAP", [](block_writer& w) { header(w); }, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        block_writer w;
        // Every case gets the right magic and a trailer, so only what `write` adds between them
        // can cause the outcome.
        w.magic(quf::texmap_magic);
        c.write(w);
        w.trailer();
        put("map.tqm", w.bytes_written());
        gex_TEXMAP* map = nullptr;
        const std::string out = messages([&] { map = gex_LoadTexmap("map.tqm", gex_load_nocache); });
        EXPECT_EQ(map != nullptr, c.map);
        EXPECT_EQ(!on_board(map).empty(), c.texels);
        for (const std::string& text : c.warnings) EXPECT_TRUE(has(out, warning(text))) << out;
        // Silence is required only where a map comes back. A null result, as in the case without a
        // TEXMAP, makes gex_LoadTexmap print its own warning about the failed load.
        if (c.warnings.empty() && c.map) {
            EXPECT_EQ(out, "");
        }
    }
    expect_board_matches();
}

TEST_F(TextureReaders, MalformedTqmFilesAreRefusedWithAMessage) {
    const bytes good = map_file(64, 64, 4, texel_body(4096, 4, [](std::size_t i) { return static_cast<std::uint32_t>(i); }));
    bytes overlong = good;
    // Make the TEXMAP claim more than the file holds: its 32-bit length follows its word.
    const std::size_t texmap_at = std::string(good.begin(), good.end()).find('\x60', 8 + 3 + 12);
    bytes bad_width = good;
    bad_width[8 + 1] |= 0xC0;  // the HEADER's word gets the width code 3
    // The texel block announces 16384 bytes, the full 4096 texels of 4 bytes, but only 100 follow
    // before the TEXMAP is closed. Its parent therefore ends first, while the file itself goes on.
    block_writer inner;
    inner.magic(quf::texmap_magic).begin(id::texmap).leaf(id::texmap_size, size_body(64, 64));
    inner.raw(test_support::block_header(id::texels_32, 16384)).raw(bytes(100, 0)).end().trailer();
    const bytes inner_overrun = inner.bytes_written();
    // 4096 texels of 3 bytes fit one run; the block claims twice as many and
    // the file ends one byte into the next texel: the short last run still
    // completes the map.
    block_writer cut_run;
    cut_run.magic(quf::texmap_magic).begin(id::texmap).leaf(id::texmap_size, size_body(64, 64));
    cut_run.raw(test_support::block_header(id::texels_24, 8192 * 3))
        .raw(texel_body(4096, 3, [](std::size_t i) { return static_cast<std::uint32_t>(i); }))
        .raw(bytes(1, 0))
        .end();
    struct Case {
        const char* what;
        bytes file;
        bool map;
        bool on_board;
        std::string message;
    };
    // The search starts at byte 23, where the TEXMAP's word begins: 8 bytes of magic, 3 for the
    // head of the HEADER and three leaves of 4 bytes. It must have succeeded before the result is
    // used as an index.
    ASSERT_NE(texmap_at, std::string::npos);
    overlong[texmap_at + 2] = 0xFF, overlong[texmap_at + 3] = 0xFF;
    // Damage before a TEXMAP begins costs the whole map; damage after that leaves the node, with
    // texels only if all 4096 arrived. The overlong TEXMAP has its texels in full, but the reader
    // then takes the trailer for one more block inside it, hence the warning about id 0x5.
    const Case cases[] = {
        {"empty file", {}, false, false, "is not a valid tqm file."},
        {"wrong magic", [] { bytes b = block_writer().magic(quf::magic).trailer().bytes_written(); return b; }(), false,
         false, "is not a valid tqm file."},
        {"cut inside the texels", bytes(good.begin(), good.end() - 100), true, false,
         warning("gex_tqmRead failed to read in all the texels.")},
        {"cut inside the last run, which completes the map", cut_run.bytes_written(), true, true,
         warning("gex_tqmRead failed to read in all the texels.")},
        {"texels longer than their TEXMAP", inner_overrun, true, false,
         warning("gex_tqmRead failed to read in all the texels.")},
        {"a TEXMAP longer than the file", overlong, true, true,
         warning("gex_tqmRead got unrecognized block id 0x5 in TEXMAP.")},
        {"a width code of 3", bad_width, false, false, "has a broken block structure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("bad.tqm", c.file);
        gex_TEXMAP* map = nullptr;
        const std::string out = messages([&] { map = gex_LoadTexmap("bad.tqm", gex_load_nocache); });
        EXPECT_EQ(map != nullptr, c.map);
        EXPECT_EQ(on_board(map).size(), c.on_board ? 4096u : 0u);
        if (map) {
            // In every case that returns a map the size block comes before the damage, so the node
            // has its dimensions even when the texels are lost.
            EXPECT_EQ(map->u_size, 64);
            EXPECT_EQ(map->v_size, 64);
        }
        EXPECT_TRUE(has(out, c.message)) << out;
    }
    // The reader is called directly here, since a load through the cache does not reach it with a
    // null name or a file that is not there.
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_tqmRead(nullptr), nullptr); }), warning("gex_tqmRead got no file to open."));
    const std::string none = tmp.path() + "/none.tqm";
    EXPECT_EQ(messages([&] { EXPECT_EQ(gex_tqmRead(none.c_str()), nullptr); }),
              warning("gex_tqmRead failed to open file \"" + none + "\"."));
}

// Runs the reader of the soard build, which reports on standard error. `read` goes straight to
// gex_tqmRead and not through the cache, so the captured text holds no line from gex_LoadTexmap,
// and `*map` is set to null when the file is refused.
class OlderTqm : public TextureReaders {
protected:
    OlderTqm() : TextureReaders(gex::Build::soard) {}
    // What gex_tqmRead prints on the standard error stream, whatever the warning level.
    std::string read(const bytes& file, gex_TEXMAP** map) {
        // Every call rewrites the same file, which is why the expected error text can name
        // old.tqm.
        const std::string path = put("old.tqm", file);
        ::testing::internal::CaptureStderr();
        *map = static_cast<gex_TEXMAP*>(gex_tqmRead(path.c_str()));
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(OlderTqm, TheOlderReaderChecksNoFileTypeAndPrintsItsOwnLines) {
    const bytes texels = texel_body(4096, 4, [](std::size_t) { return 0x11223344u; });
    block_writer w;
    w.magic(quf::texmap_magic);
    // File type 0 makes the other reader refuse the file; this one goes on. Of the two further
    // blocks only `special` draws a warning here.
    w.begin(id::header).leaf(id::filetype, {0}).leaf(id::header_comment, {}).leaf(id::special, {}).end();
    // Only the last of these three is reported, as id 0x4; the other two pass without a line.
    w.leaf(id::reserved_1).leaf(id::header_comment).leaf(id::comment);
    // Three texel blocks meet three states: the first comes before the size and is skipped, the
    // second is loaded, the third finds the texels already defined.
    w.begin(id::texmap).leaf(id::texels_32, texels).leaf(id::texmap_size, size_body(64, 64));
    w.leaf(id::texels_32, texels).leaf(id::texels_32, texels).end();
    w.begin(id::texmap).end().trailer();
    gex_TEXMAP* map = nullptr;
    const std::string out = read(w.bytes_written(), &map);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(on_board(map), std::vector<std::uint32_t>(4096, pack_texel(0x11, 0x22, 0x33, 0x44)));
    // The whole output is compared, so an extra line, a missing one or a change of order fails the
    // test.
    EXPECT_EQ(out,
              "Warning : gex_tqmRead - unrecognized block id 0x2037 in HEADER.\n"
              "Warning : gex_tqmRead - unrecognized block id 0x4 in main section.\n"
              "Warning : gex_tqmRead - no texture size specified, skipping texels.\n"
              "Warning : gex_tqmRead - texels already defined, skipping.\n"
              "Warning : gex_tqmRead - texmap already defined.\n");

    // `map` still points to the node from the first file, so the null that follows shows that the
    // refusal overwrote it.
    const std::string bad = read(block_writer().magic(quf::magic).trailer().bytes_written(), &map);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(bad, "Error : gex_tqmRead - " + tmp.path() + "/maps/old.tqm is not a valid tqm file.\n");
}

TEST_F(TextureReaders, ATextureMapCutAtEveryByteReturnsItsNodeOnceItsTexmapBegins) {
    bytes texels;
    for (int i = 0; i < 16 * 3; ++i) texels.push_back(static_cast<std::uint8_t>(i));
    block_writer w;
    w.magic(quf::texmap_magic);
    // A HEADER with one leaf takes 3 + 4 = 7 bytes, so the TEXMAP starts at byte 15.
    w.begin(id::header).leaf(id::filetype, {2}).end();
    w.begin(id::texmap).leaf(id::texmap_size, body().i32(4).i32(4)).leaf(id::texels_24, texels).end().trailer();
    const bytes file = w.bytes_written();
    // Every proper prefix is tried, from the empty file to one that lacks its last byte; the whole
    // file is not among them.
    for (std::size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        gex_TEXMAP* map = nullptr;
        // Capturing keeps the warnings of all these loads out of the test log. The text is
        // dropped, since only the returned node and the board matter here.
        printed([&] { map = load("cut" + std::to_string(size) + ".tqm", cut); });
        // Once the TEXMAP's header is read, its node is returned; the board
        // gets no image until the last texel has arrived.
        EXPECT_EQ(map != nullptr, size >= 18u);
        EXPECT_TRUE(on_board(map).empty());
    }
}

TEST_F(OlderTqm, ATextureMapCutAtEveryByteEndsWithoutACrash) {
    // The largest value is 15 * 0x010203 = 0x0F1E2D, so each texel fits its 3 bytes without loss.
    const bytes texels = texel_body(16, 3, [](std::size_t i) { return static_cast<std::uint32_t>(i * 0x010203); });
    block_writer w;
    w.magic(quf::texmap_magic);
    w.begin(id::texmap).leaf(id::texmap_size, size_body(4, 4)).leaf(id::texels_24, texels).end().trailer();
    const bytes file = w.bytes_written();
    for (std::size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        gex_TEXMAP* map = nullptr;
        read(bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)), &map);
        // With no HEADER in this file the TEXMAP opens right after the magic, so its node exists
        // from 8 + 3 = 11 bytes on.
        EXPECT_EQ(map != nullptr, size >= 8u + 3u);
        EXPECT_TRUE(on_board(map).empty());
    }
}

}  // namespace
