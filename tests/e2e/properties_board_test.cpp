// The setters that send at once, through the emulated board: render
// properties, DCS attachment, texel uploads, geometry text, vertex and
// connection transfers, pixel picking, and zones drawn in views.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "lib/core/gex_qtv.h"
#include "lib/core/library_globals.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/texel_packing.h"
#include "lib/link/gex_host.h"

namespace {

using e2e::OnBoard;
using test_support::bits;

const auto all = ::testing::ValuesIn(gex::all_builds);
const auto soar_only = ::testing::Values(gex::Build::soar);

// ---- render properties

class RenderProperties : public OnBoard {};

// The cases sit on both sides of each end of the slot range. The slot index and the property
// number are separate: index 15 stores property 22 with value 115, and the board is then asked for
// property 22, not for slot 15.
TEST_P(RenderProperties, SlotsZeroToFifteenAreStoredAndSentOthersNot) {
    struct Case {
        int index;
        bool taken;
    };
    for (Case c : {Case{-1, false}, Case{0, true}, Case{15, true}, Case{16, false}}) {
        SCOPED_TRACE(c.index);
        board().clear_records();
        gex_SetRenderProperty(c.index, 7 + c.index, 100 + c.index);
        // Starting from -5 shows that the getter writes its output even for a slot outside the
        // range: for index 16 both the returned property and the value must come back as 0.
        std::int32_t value = -5;
        const std::int32_t property = gex_GetRenderProperty(c.index, &value);
        EXPECT_EQ(property, c.taken ? 7 + c.index : 0);
        EXPECT_EQ(value, c.taken ? 100 + c.index : 0);
        const bool sent = c.taken && build() == gex::Build::soar;  // the older boards have no render state
        // This has to be an ASSERT, because the block below indexes the first record. The soard
        // build takes the other arm: the slot is stored and can be read back, yet no record goes
        // out.
        ASSERT_EQ(records("set render property").size(), sent ? 1u : 0u);
        if (sent) {
            // The record is two 32-bit words, and the slot index is not checked as part of it. The
            // board looks the value up by property number alone.
            EXPECT_EQ(records("set render property")[0]->data.size(), 8u);
            EXPECT_EQ(board().render_property(7 + c.index), 100 + c.index);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, RenderProperties, ::testing::Values(gex::Build::soar, gex::Build::soard),
                         e2e::build_name);

// ---- lights and views on DCSs

class DcsAttachment : public OnBoard {};

// The chains are read straight from the board, by remote id, so a node left behind on its old DCS
// would show up there. The setters are expected to take effect without a flush, since the first
// flush comes at the end.
TEST_P(DcsAttachment, LightsAndViewsMoveFromTheChainThatHoldsThem) {
    gex_DCS* a = gex_NewDCS();
    gex_DCS* b = gex_NewDCS();
    gex_LIGHT* light = gex_NewLight();
    gex_VIEW* view = gex_NewView();

    gex_SetLightDCS(light, a);
    gex_SetViewDCS(view, a);
    EXPECT_EQ(gex_GetLightDCS(light), a);
    // The newest node stands at the front of a chain: the view was attached after the light, so it
    // is listed first. The expected order therefore depends on the order of the two setter calls
    // above.
    EXPECT_EQ(board().chain(a->remote), (std::vector<std::uint32_t>{view->remote, light->remote}));

    gex_SetLightDCS(light, b);
    gex_SetViewDCS(view, b);
    EXPECT_EQ(gex_GetViewDCS(view), b);
    // An empty chain on the old DCS is the proof of a move. Had the setters only added the nodes
    // to b, the next line would pass while a still held both.
    EXPECT_TRUE(board().chain(a->remote).empty());
    EXPECT_EQ(board().chain(b->remote), (std::vector<std::uint32_t>{view->remote, light->remote}));

    // A light put on a chain directly (its dcs word still NULL) is moved too,
    // not left on two chains.
    gex_LIGHT* loose = gex_NewLight();
    // This call goes round gex_SetLightDCS, so the light is on the chain of a without the setter
    // having recorded it. The setter must find the old chain in some other way than through the
    // light's dcs word.
    addNodeToDCS(a, loose);
    gex_SetLightDCS(loose, b);
    EXPECT_TRUE(board().chain(a->remote).empty());
    // Being inserted last, the loose light stands in front of the view and the first light, which
    // are still on the same chain.
    EXPECT_EQ(board().chain(b->remote).front(), loose->remote);
    EXPECT_EQ(loose->chain_dcs, b);

    // The comparison covers the registered nodes, so the two lights and the view changed above are
    // flushed first and the board holds their current state when the two sides are compared.
    gex_FlushLight(light);
    gex_FlushLight(loose);
    gex_FLushView(view);
    test_support::expect_board_matches(board(), gex::registered_nodes());
}

TEST_P(DcsAttachment, NullDcsIsFatal) {
    gex_LIGHT* light = gex_NewLight();
    gex_VIEW* view = gex_NewView();
    EXPECT_SESSION_DIES_PRINTING(gex_SetLightDCS(light, nullptr), "NULL light\n");
    EXPECT_SESSION_DIES_PRINTING(gex_SetViewDCS(view, nullptr), "NULL view\n");
    // The last call passes NULL for both arguments and expects the same text as a valid light with
    // a NULL DCS, so the message alone does not tell which of the two was missing.
    EXPECT_SESSION_DIES_PRINTING(gex_SetLightDCS(nullptr, nullptr), "NULL light\n");
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, DcsAttachment, all, e2e::build_name);

// ---- texels

class Texels : public OnBoard {
protected:
    // Makes a map that accepts the three-byte source built by bgr(). The edge sizes are not
    // checked here: some tests pass sizes that the upload later refuses.
    gex_TEXMAP* texmap(int u, int v) {
        gex_TEXMAP* map = gex_NewTexmap();
        gex_SetTexmapEdgeSize(map, u, v);
        gex_SetTexmapTexelSize(map, 3);  // B, G, R bytes
        return map;
    }
    // Byte i is i * 7 + 1 modulo 256, so texel 1 is the bytes 22, 29, 36. As 7 is odd, 256 bytes
    // in a row are all different, and swapped channels or a shifted start change the packed
    // result.
    static std::vector<std::uint8_t> bgr(int texels) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(3 * texels));
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        return bytes;
    }
};

// Pieces collect in the staging block until the map is complete, and only then does the board
// receive it. The 256 x 256 case fills the block of 65536 texels exactly. The 96 x 96 case is also
// staged to its last texel, but is expected to send nothing.
TEST_P(Texels, StagedMapsGoOutWholeAfterTheirLastPiece) {
    struct Case {
        int u, v, pieces;
        bool sent;
    };
    for (Case c : {Case{64, 64, 1, true}, Case{128, 64, 64, true}, Case{128, 128, 3, true}, Case{256, 256, 4, true},
                   Case{96, 96, 2, false}}) {
        SCOPED_TRACE(::testing::Message() << c.u << " x " << c.v);
        board().clear_records();
        gex_TEXMAP* map = texmap(c.u, c.v);
        const int n = c.u * c.v;
        const std::vector<std::uint8_t> source = bgr(n);
        int first = 0;
        for (int p = 0; p < c.pieces; ++p) {
            // Dividing what is left by the pieces left makes the last piece end exactly at n. For
            // 128 x 128 in three pieces the counts are 5461, 5461 and 5462, which add up to 16384.
            const int count = (n - first) / (c.pieces - p);
            gex_UpdateTexmapTexels2D(map, source.data() + 3 * first, first, count);
            // An upload that goes out early fails here, at the piece that caused it. The last
            // piece is left out because it is the one that may send.
            if (p + 1 < c.pieces) {
                EXPECT_TRUE(records("set texmap texels").empty());
            }
            first += count;
        }
        if (!c.sent) {
            EXPECT_TRUE(records("set texmap texels").empty());
            // The board must not even have an empty entry for a map that was never sent.
            EXPECT_EQ(board().texels(map->remote), nullptr);
            continue;
        }
        // One 32-byte header {remote, u x v, u, v, mode}, then 64 texels a record.
        const auto texel_records = records("set texmap texels");
        // A 64 x 64 map gives 4096 / 64 = 64 texel records and the header, 65 in all. The sizes
        // sent here are multiples of 64 texels, so there is no partly filled record and each one
        // is 256 bytes.
        ASSERT_EQ(texel_records.size(), 1u + static_cast<std::size_t>(n / 64));
        EXPECT_EQ(texel_records[0]->data.size(), 32u);
        EXPECT_EQ(texel_records[0]->word(0), map->remote);
        EXPECT_EQ(texel_records[0]->word(1), static_cast<std::uint32_t>(n));
        EXPECT_EQ(texel_records[0]->word(2), static_cast<std::uint32_t>(c.u));
        EXPECT_EQ(texel_records[0]->word(3), static_cast<std::uint32_t>(c.v));
        EXPECT_EQ(texel_records[0]->word(4), 0u);
        for (std::size_t i = 1; i < texel_records.size(); ++i) ASSERT_EQ(texel_records[i]->data.size(), 256u);
        const board::TexelMap* got = board().texels(map->remote);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->texels.size(), static_cast<std::size_t>(n));
        // The first, middle and last texels are enough to catch a wrong offset. The source holds
        // blue, green, red in that order, so t[2] is passed first as red, and 255 is the alpha
        // that three-byte texels receive.
        for (int i : {0, n / 2, n - 1}) {
            const std::uint8_t* t = source.data() + 3 * i;
            EXPECT_EQ(got->texels[static_cast<std::size_t>(i)], pack_texel(t[2], t[1], t[0], 255)) << i;
        }
        // Each case makes a new map, so the count starts from nothing. The board counts the header
        // and its texel records together as one upload, however many pieces were staged.
        EXPECT_EQ(got->uploads, 1);
    }
}

// Both calls take ready 32-bit words and send them in one go, without the staged pieces of
// gex_UpdateTexmapTexels2D. The buffer is sized for the effect call, which sends 65536 words even
// though the map was set up as 64 x 64.
TEST_P(Texels, WholeMapsAndEffectTexelsGoAtOnce) {
    gex_TEXMAP* map = texmap(64, 64);
    std::vector<std::uint32_t> words(65536);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint32_t>(i * 3);
    gex_TexmapTexels2D(map, words.data(), 64, 64, 32);
    ASSERT_NE(board().texels(map->remote), nullptr);
    // Only the first 64 x 64 = 4096 words belong to this map. Comparing the whole vector also
    // checks that nothing after them was sent.
    EXPECT_EQ(board().texels(map->remote)->texels, std::vector<std::uint32_t>(words.begin(), words.begin() + 4096));

    ::testing::internal::CaptureStdout();
    gex_SFXTexels2D(map, words.data());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "sfx_texels_2D\nreturning from sfx_texels_2D\n");
    EXPECT_EQ(board().texels(map->remote)->mode, 2);
    // The same map now holds 65536 texels in place of 4096, so an effect upload replaces what was
    // there and does not follow the edge sizes of the node.
    EXPECT_EQ(board().texels(map->remote)->texels, words);
}

// The test holds a pointer into the staging block itself, so it can see a stray write there as
// well as read the message. Each refused call must leave both the block and the board untouched.
TEST_P(Texels, CountsBeyondTheStagingBlockAreRefusedBeforeAnyWrite) {
    std::uint32_t* staging = worst_case_texels();
    ASSERT_NE(staging, nullptr);
    // Two hundred texels cover the largest count that a call below could start to read, which is
    // 100, so the source itself is never too short.
    const std::vector<std::uint8_t> source = bgr(200);
    struct Case {
        int u, v, first, count;
        std::string message;
    };
    // Several cases are picked for 32-bit arithmetic: 65536 x 65536 is 2 to the 32nd and wraps to
    // 0, and INT_MAX + 2 overflows, so a check on a wrapped result would let them through. The
    // last texel in a message is first + count - 1: 65500 + 100 - 1 is 65599, and -1 + 10 - 1 is
    // 8.
    const Case cases[] = {
        {512, 256, 0, 64, "gex_UpdateTexmapTexels2D: a 512 x 256 map does not fit the 65536-texel staging block"},
        {65536, 65536, 0, 64, "gex_UpdateTexmapTexels2D: a 65536 x 65536 map does not fit"},
        {256, 256, 65500, 100, "gex_UpdateTexmapTexels2D: texels 65500 to 65599 do not fit"},
        {256, 256, INT_MAX, 2, "do not fit the 65536-texel staging block"},
        {64, 64, -1, 10, "gex_UpdateTexmapTexels2D: texels -1 to 8 do not fit"},
        {64, 64, 0, -5, "do not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        gex_TEXMAP* map = texmap(c.u, c.v);
        // The marker is renewed for each case and covers the end of the block. Texels 65500 to
        // 65535 are the part of the third case that would still fit, so clipping the run instead
        // of refusing it would be noticed too.
        std::fill(staging + 65400, staging + 65536, 0xABCDABCDu);
        const std::string out =
            messages([&] { gex_UpdateTexmapTexels2D(map, source.data(), c.first, c.count); });
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(staging[65500], 0xABCDABCDu);
        EXPECT_EQ(staging[65535], 0xABCDABCDu);
    }
    gex_TEXMAP* big = texmap(512, 256);
    const std::string runs = messages([&] {
        // The loop makes 131072 / 16384 = 8 calls on one map, each of which is refused. This map
        // is new, so the message given for the first case of the same size does not count against
        // it.
        for (int first = 0; first < 512 * 256; first += 16384) gex_UpdateTexmapTexels2D(big, source.data(), first, 64);
    });
    ASSERT_NE(runs.find("a 512 x 256 map does not fit"), std::string::npos) << runs;
    // The first and the last place where the text is found are the same, which means it was
    // printed once for the eight calls.
    EXPECT_EQ(runs.find("does not fit"), runs.rfind("does not fit")) << "told once per map: " << runs;
    gex_TEXMAP* map = texmap(64, 64);
    EXPECT_NE(messages([&] { gex_UpdateTexmapTexels2D(map, nullptr, 0, 64); }).find("NULL texels"),
              std::string::npos);
    // The pointer is valid but 300 x 300 is 90000 texels, more than the 65536 the block holds, so
    // the size has to be refused before any texel is read.
    const std::string whole = messages([&] { gex_TexmapTexels2D(map, staging, 300, 300, 32); });
    EXPECT_NE(whole.find("set texmap texels: a 300 x 300 map cannot be sent"), std::string::npos) << whole;
    EXPECT_NE(messages([&] { gex_SFXTexels2D(map, nullptr); }).find("NULL texels"), std::string::npos);
    // No records are cleared in this test, so this covers every call above, including the ones
    // with NULL texels.
    EXPECT_TRUE(records("set texmap texels").empty());
}

// A missing map ends the session, while the missing texels in the test above are only reported and
// the call returns.
TEST_P(Texels, NullTexmapIsFatal) {
    EXPECT_SESSION_DIES_PRINTING(gex_UpdateTexmapTexels2D(nullptr, nullptr, 0, 0), "NULL texmap");
    EXPECT_SESSION_DIES_PRINTING(gex_TexmapTexels2D(nullptr, nullptr, 64, 64, 32), "NULL texmap");
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, Texels, all, e2e::build_name);

// The subclass is there for the texmap() and bgr() helpers and for a build list of its own. Tests
// written for the parent fixture do not run again under it.
class BilinearTexels : public Texels {};

// The map is never attached to the texture by a call here, yet the magnify setting changes how the
// map is sent. The order matters: the property must be set before the upload that should follow
// it.
TEST_P(BilinearTexels, ABilinearMagnifySendsGreyTexelsWithModeOne) {
    gex_TEXTURE* texture = gex_NewTexture();
    gex_SetTextureProperty(texture, 6, gex_tex_value_bilinear);
    gex_TEXMAP* map = texmap(64, 64);
    const std::vector<std::uint8_t> source = bgr(4096);
    gex_UpdateTexmapTexels2D(map, source.data(), 0, 4096);
    ASSERT_NE(board().texels(map->remote), nullptr);
    EXPECT_EQ(board().texels(map->remote)->mode, 1);
    // Texel 1 is source bytes 3 to 5 in blue, green, red order, so byte 5 goes in first as red.
    EXPECT_EQ(board().texels(map->remote)->texels[1], black_texel(source[5], source[4], source[3]));

    gex_SetTextureProperty(texture, 6, 9);  // any other magnify clears the mode
    gex_UpdateTexmapTexels2D(map, source.data(), 0, 4096);
    EXPECT_EQ(board().texels(map->remote)->mode, 0);
    // The second upload reuses the map, so staging all 4096 texels again sends it again. The count
    // of 2 shows that a finished map can be staged afresh.
    EXPECT_EQ(board().texels(map->remote)->uploads, 2);
}

INSTANTIATE_TEST_SUITE_P(Soar, BilinearTexels, soar_only, e2e::build_name);

// ---- geometry text

class GeometryText : public OnBoard {};

// Each character takes one word. Forty characters and the NUL are 41 words, sent as 32 and 9; five
// characters are sent as 6 words. When the length is a multiple of 32, as with 32 and 64, the
// blocks are full and no further block follows for the NUL.
TEST_P(GeometryText, TextGoesInBlocksOfThirtyTwoCharactersWithItsNul) {
    struct Case {
        int length;
        std::vector<std::size_t> blocks;  // words per block record
    };
    for (const Case& c : {Case{40, {32, 9}}, Case{32, {32}}, Case{5, {6}}, Case{64, {32, 32}}}) {
        SCOPED_TRACE(c.length);
        board().clear_records();
        gex_GEOMETRY* g = gex_NewGeometry();
        std::string text;
        for (int i = 0; i < c.length; ++i) text.push_back(static_cast<char>('a' + i % 26));
        gex_SetGeometryText(g, text.c_str());
        // The 48-byte header comes first, then four bytes for each word: a length of 40 is
        // expected as records of 48, 128 and 36 bytes.
        std::vector<std::size_t> expected = {48};
        for (std::size_t w : c.blocks) expected.push_back(4 * w);
        EXPECT_EQ(sizes("set geometry text"), expected);
        const board::GeometryText* got = board().geometry_text(g->remote);
        ASSERT_NE(got, nullptr);
        // The board's text must end at the right place for full blocks as well, where no NUL word
        // was sent.
        EXPECT_EQ(got->text, text);
        EXPECT_EQ(got->vectors, (std::array<float, 9>{0, 0, 0, 1, 0, 0, 0, -1, 0}));
    }
}

TEST_P(GeometryText, TheGeometryKeepsItsOwnCopy) {
    gex_GEOMETRY* g = gex_NewGeometry();
    // The string is held by a pointer so that it can be destroyed in the middle of the test. A
    // geometry that kept only the caller's pointer would then be reading freed memory.
    auto caller = std::make_unique<std::string>("HELLO WORLD");
    gex_SetGeometryText(g, caller->c_str());
    EXPECT_NE(gex_GetGeometryText(g), caller->c_str());
    caller.reset();  // the caller frees its text
    EXPECT_STREQ(gex_GetGeometryText(g), "HELLO WORLD");

    // Here the argument is the very buffer that the setter replaces. The new copy has to be made
    // before the old one is released, or the text would be read after it was freed.
    gex_SetGeometryText(g, gex_GetGeometryText(g));  // its own text back
    EXPECT_STREQ(gex_GetGeometryText(g), "HELLO WORLD");
    EXPECT_EQ(board().geometry_text(g->remote)->text, "HELLO WORLD");

    board().clear_records();
    // NULL drops the stored text on the host and sends nothing.
    gex_SetGeometryText(g, nullptr);
    EXPECT_EQ(gex_GetGeometryText(g), nullptr);
    EXPECT_TRUE(records("set geometry text").empty());
    gex_SetGeometryText(g, "again");
    gex_DeleteGeometry(g);  // frees the copy (the sanitizer build checks)
}

INSTANTIATE_TEST_SUITE_P(Soar, GeometryText, soar_only, e2e::build_name);

class GeometryTextOlder : public OnBoard {};

// The text is stored and can be read back, while the board has no entry for it. Callers can thus
// use the setter and getter on these builds without asking which board is present.
TEST_P(GeometryTextOlder, IsKeptButNotSent) {
    gex_GEOMETRY* g = gex_NewGeometry();
    gex_SetGeometryText(g, "old board");
    EXPECT_STREQ(gex_GetGeometryText(g), "old board");
    EXPECT_EQ(board().geometry_text(g->remote), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Older, GeometryTextOlder, ::testing::Values(gex::Build::soarb, gex::Build::soark),
                         e2e::build_name);

// ---- vertices

class Vertices : public OnBoard {
protected:
    // The values set here come back in the header of an update: the vertex type in word 5, the
    // geometry type 5 in word 6 and the number of vertices in word 7.
    gex_GEOMETRY* geometry(std::int32_t vertex_type, std::int32_t vertices) {
        gex_GEOMETRY* g = gex_NewGeometry();
        gex_SetGeometryVertexType(g, vertex_type);
        gex_SetGeometryNumVertices(g, vertices);
        gex_SetGeometryGeoType(g, 5);
        return g;
    }
    // The values are multiples of one half from -3 upwards, which a float holds exactly, so they
    // can be compared bit for bit after the trip to the board and back.
    static std::vector<float> data(std::size_t n) {
        std::vector<float> out(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = 0.5f * static_cast<float>(i) - 3.0f;
        return out;
    }
};

// A record carries as many whole vertices as fit in 63 words: 21 of 3 floats make 63, 7 of 8
// floats make 56, and 3 of 18 floats make 54. A vertex is never split between two records.
TEST_P(Vertices, UpdatesGoInRecordsOfWholeVertices) {
    struct Case {
        std::int32_t type;
        int floats;          // per vertex
        std::size_t words;  // per record (B)
    };
    // The seven low bits are all set, which selects every vertex part at once and gives the 18
    // floats of the last case.
    const std::int32_t every = 127;
    for (Case c : {Case{gex_vertex_coord, 3, 63}, Case{gex_vertex_coord | gex_vertex_normal | gex_vertex_texture2D, 8, 56},
                   Case{every, 18, 54}}) {
        SCOPED_TRACE(c.floats);
        board().clear_records();
        gex_GEOMETRY* g = geometry(c.type, 80);
        const int first = 10, count = 50;
        const std::vector<float> v = data(static_cast<std::size_t>(count * c.floats));
        EXPECT_EQ(gex_UpdateGeometryVertices(g, v.data(), first, count), 1);

        const auto sent = records("update geometry vertices");
        const std::size_t total = v.size();
        // Rounds up. Fifty vertices of 3 floats are 150 words, and (150 + 62) / 63 gives 3
        // records, of 63, 63 and 24 words.
        const std::size_t blocks = (total + c.words - 1) / c.words;
        ASSERT_EQ(sent.size(), 1 + blocks);
        const board::Record& h = *sent[0];
        EXPECT_EQ(h.data.size(), 40u);
        const std::vector<std::uint32_t> header = {g->remote, 10, 50, static_cast<std::uint32_t>(c.floats),
                                                   static_cast<std::uint32_t>(blocks), static_cast<std::uint32_t>(c.type),
                                                   5, 80, bits(1.0f), 0};
        for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(h.word(i), header[i]) << "header word " << i;
        // The loop stops before the last record, which may be shorter and is checked on its own
        // below. With 150 words the last one holds 150 - 2 * 63 = 24, or 96 bytes.
        for (std::size_t i = 1; i < blocks; ++i) EXPECT_EQ(sent[i]->data.size(), 4 * c.words);
        EXPECT_EQ(sent.back()->data.size(), 4 * (total - (blocks - 1) * c.words));

        const board::VertexStore* store = board().vertices(g->remote);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->floats_per_vertex, c.floats);
        // The board's store reaches only to the last vertex written: 10 + 50 vertices of 3 floats
        // are 180 words, although the geometry was declared with 80 vertices. The new data begins
        // after the first 10 vertices.
        ASSERT_EQ(store->words.size(), static_cast<std::size_t>((first + count) * c.floats));
        for (std::size_t i = 0; i < total; ++i)
            ASSERT_EQ(store->words[static_cast<std::size_t>(first * c.floats) + i], bits(v[i])) << i;
    }
}

TEST_P(Vertices, BadCountsAndTypesAreRefused) {
    gex_GEOMETRY* g = geometry(gex_vertex_coord, 10);
    const std::vector<float> v = data(30);
    struct Case {
        std::int32_t type;
        const float* data;
        int first, count;
        std::string message;
    };
    // Only 30 floats stand behind the pointer, so a bad count must be refused before any data is
    // read. INT_MAX / 2 vertices fit in an int, but three floats for each do not. The range in a
    // message ends at first + count - 1, so 0 and -1 print as 0 to -2.
    const Case cases[] = {
        {0, v.data(), 0, 10, "gex_UpdateGeometryVertices: vertex type 0x0 has no floats per vertex"},
        {gex_vertex_coord, v.data(), 0, -1, "update geometry vertices: vertices 0 to -2 cannot be sent"},
        {gex_vertex_coord, v.data(), -4, 1, "update geometry vertices: vertices -4 to -4 cannot be sent"},
        {gex_vertex_coord, v.data(), 0, INT_MAX / 2, "cannot be sent"},
        {gex_vertex_coord, nullptr, 0, 10, "update geometry vertices: NULL vertex data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The type is set again for each case because the first one leaves it at 0, which would
        // hide the later messages behind its own.
        gex_SetGeometryVertexType(g, c.type);
        // Starting at -1 makes sure that the 0 was returned by the call.
        int result = -1;
        const std::string out = messages([&] { result = gex_UpdateGeometryVertices(g, c.data, c.first, c.count); });
        EXPECT_EQ(result, 0);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    // A NULL geometry is reported and the call returns. It does not end the session as a NULL
    // texmap does.
    EXPECT_NE(messages([&] { gex_UpdateGeometryVertices(nullptr, v.data(), 0, 1); }).find("NULL geometry"),
              std::string::npos);
    EXPECT_TRUE(records("update geometry vertices").empty());
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, Vertices, all, e2e::build_name);

class VertexReads : public Vertices {};

// The data is written and read back at the same offset, vertex 7, so an offset lost on only one of
// the two paths shows up as wrong values.
TEST_P(VertexReads, ReadsComeBackInRepliesOfWholeVertices) {
    struct Case {
        std::int32_t type;
        int count;
    };
    for (Case c : {Case{gex_vertex_coord, 50}, Case{gex_vertex_coord | gex_vertex_normal | gex_vertex_texture2D, 33},
                   Case{gex_vertex_coord | gex_vertex_rgba, 1}}) {
        SCOPED_TRACE(c.type);
        board().clear_records();
        gex_GEOMETRY* g = geometry(c.type, 100);
        const int f = gex_floats_per_vertex(c.type);
        const std::vector<float> v = data(static_cast<std::size_t>(c.count * f));
        gex_UpdateGeometryVertices(g, v.data(), 7, c.count);
        // The extra word at the end must keep its -99, which shows that the replies wrote no
        // further than the count asked for.
        std::vector<float> back(v.size() + 1, -99.0f);  // one guard word
        gex_GetGeometryVertices(g, back.data(), 7, c.count);
        EXPECT_EQ(std::vector<float>(back.begin(), back.end() - 1), v);
        EXPECT_EQ(back.back(), -99.0f);
        const auto asked = records("get geometry vertices");
        ASSERT_EQ(asked.size(), 1u);
        // A reply holds the whole vertices that fit in 250 bytes. With 3 floats that is 250 / 12 =
        // 20 vertices or 60 words, so 150 words take 3 replies. With 8 floats it is 7 vertices or
        // 56 words, so 264 words take 5.
        const int per_reply = (250 / (4 * f)) * f;
        // The request tells the board how the answer is to be cut: word 4 is the number of replies
        // and word 6 the vertices in each.
        EXPECT_EQ(asked[0]->word(4), static_cast<std::uint32_t>((c.count * f + per_reply - 1) / per_reply));
        EXPECT_EQ(asked[0]->word(6), static_cast<std::uint32_t>(250 / (4 * f)));
    }
}

TEST_P(VertexReads, RepliesFillNoMoreThanTheirBlock) {
    gex_GEOMETRY* g = geometry(gex_vertex_coord, 40);
    const std::vector<float> v = data(120);
    gex_UpdateGeometryVertices(g, v.data(), 0, 40);

    // 20 vertices are one reply of 60 words; the board sends 62.
    board::AnswerOverride longer{board::AnswerOverride::oversize_record, 0, 4 + 4 * 62};
    // The override applies to the next answer only, so it is set right before the read it should
    // change. Its length includes four bytes ahead of the data: 4 + 4 * 62 is reported as 248
    // bytes of data.
    board().override_next_answer(code("get geometry vertices"), longer);
    std::vector<float> back(61, -1.0f);
    std::string out = messages([&] { gex_GetGeometryVertices(g, back.data(), 0, 20); });
    EXPECT_NE(out.find("get_geom_vertices: reply of 248 bytes, expected 240"), std::string::npos) << out;
    // The 60 words that were asked for are still delivered. The two extra ones are dropped, so the
    // guard at index 60 keeps its value.
    EXPECT_EQ(back[59], v[59]);
    EXPECT_EQ(back[60], -1.0f);

    // A short reply leaves no stale words behind.
    board::AnswerOverride shorter{board::AnswerOverride::short_record, 0, 4 + 4 * 10};
    board().override_next_answer(code("get geometry vertices"), shorter);
    std::fill(back.begin(), back.end(), -1.0f);
    out = messages([&] { gex_GetGeometryVertices(g, back.data(), 0, 20); });
    EXPECT_NE(out.find("reply of 40 bytes, expected 240"), std::string::npos) << out;
    EXPECT_EQ(back[9], v[9]);
    // Ten words arrived and the other 50 are set to zero. The buffer was filled with -1
    // beforehand, so a word the read had not touched would be seen. The guard after the 60 words
    // stays as it was.
    EXPECT_EQ(back[10], 0.0f);
    EXPECT_EQ(back[60], -1.0f);
}

TEST_P(VertexReads, AReplyOfAnotherActionIsFatal) {
    gex_GEOMETRY* g = geometry(gex_vertex_coord, 4);
    float back[12];
    // The override is set inside the statement, directly before the read, so it is in force in the
    // same run that is expected to die. The number 23 it puts in the reply is the one the message
    // prints.
    EXPECT_SESSION_DIES_PRINTING(
        {
            board().override_next_answer(code("get geometry vertices"), {board::AnswerOverride::wrong_action, 23, 0});
            gex_GetGeometryVertices(g, back, 0, 4);
        },
        "Protocol error, action=23 in get_geom_vertices\n");
}

INSTANTIATE_TEST_SUITE_P(Soar, VertexReads, soar_only, e2e::build_name);

// ---- connections

class Connections : public OnBoard {
protected:
    // Values repeat after 97 entries. Neither 126 nor 127 is a multiple of 97, so a record that
    // was lost, repeated or swapped changes the sequence the board ends up with.
    static std::vector<std::int32_t> indices(std::size_t n) {
        std::vector<std::int32_t> out(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int32_t>(i % 97);
        return out;
    }
};

TEST_P(Connections, ItemsTravelWholeInRecordsOfAtMost508Bytes) {
    struct Case {
        int count, polysize;
        std::vector<std::size_t> words;  // per block record
    };
    // A block holds at most 127 words and only whole items. With three indices an item, 42 items
    // make 126 words, so 300 words go as 126, 126 and 48. Single indices fill all 127, and one
    // item of 127 is the largest that fits. A count of 0 still sends the header and one empty
    // block.
    for (const Case& c : {Case{100, 3, {126, 126, 48}}, Case{42, 3, {126}}, Case{1, 127, {127}}, Case{300, 1, {127, 127, 46}},
                          Case{0, 4, {0}}}) {
        SCOPED_TRACE(::testing::Message() << c.count << " of " << c.polysize);
        board().clear_records();
        gex_GEOMETRY* g = gex_NewGeometry();
        // For a count of 0 this vector is empty and its data() may be NULL, so the call must
        // accept that pointer when there is nothing to send.
        const std::vector<std::int32_t> d = indices(static_cast<std::size_t>(c.count * c.polysize));
        EXPECT_EQ(gex_AddGeometryConnections(g, d.data(), c.count, c.polysize), 1);
        std::vector<std::size_t> expected = {16};
        for (std::size_t w : c.words) expected.push_back(4 * w);
        EXPECT_EQ(sizes("add geometry connections"), expected);
        // One call must arrive as one set, even when its indices were spread over several records.
        ASSERT_EQ(board().connections(g->remote).size(), 1u);
        const board::ConnectionSet& set = board().connections(g->remote)[0];
        EXPECT_EQ(set.count, c.count);
        EXPECT_EQ(set.polysize, c.polysize);
        EXPECT_EQ(set.strip, 0);
        EXPECT_EQ(set.words, d);
    }
}

TEST_P(Connections, BadPolysizesAndCountsAreRefused) {
    gex_GEOMETRY* g = gex_NewGeometry();
    const std::vector<std::int32_t> d = indices(600);
    struct Case {
        const std::int32_t* data;
        int count, polysize;
        std::string message;
    };
    // A polysize of 128 is one word more than a record can hold, and an item may not be split.
    // INT_MAX / 2 items of 3 indices overflow an int, so the size must be checked before it is
    // multiplied out.
    const Case cases[] = {
        {d.data(), 10, 0, "add geometry connections: polysize 0 cannot be sent"},
        {d.data(), 10, -3, "polysize -3 cannot be sent"},
        {d.data(), 1, 128, "polysize 128 cannot be sent"},
        {d.data(), -1, 3, "add geometry connections: -1 items cannot be sent"},
        {d.data(), INT_MAX / 2, 3, "items cannot be sent"},
        {nullptr, 2, 3, "NULL connection data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        int result = -1;
        const std::string out = messages([&] { result = gex_AddGeometryConnections(g, c.data, c.count, c.polysize); });
        EXPECT_EQ(result, 0);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    EXPECT_TRUE(records("add geometry connections").empty());
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, Connections, all, e2e::build_name);

class Strips : public Connections {};

// A strip of n polygons shares two indices between neighbours, so it needs n * (polysize - 2) + 2
// of them: 10 triangles take 12 and 10 quads take 22. The board gets them as that many items of
// size 1 with the strip flag set. The case of 202 indices is more than one record can hold.
TEST_P(Strips, StripsTravelAsSingleIndices) {
    struct Case {
        int count, polysize, indices;
    };
    for (Case c : {Case{10, 3, 12}, Case{10, 4, 22}, Case{200, 3, 202}}) {
        SCOPED_TRACE(::testing::Message() << c.count << " of " << c.polysize);
        gex_GEOMETRY* g = gex_NewGeometry();
        const std::vector<std::int32_t> d = indices(static_cast<std::size_t>(c.indices));
        EXPECT_EQ(gex_AddGeometryStrip(g, d.data(), c.count, c.polysize), 1);
        ASSERT_EQ(board().connections(g->remote).size(), 1u);
        const board::ConnectionSet& set = board().connections(g->remote)[0];
        EXPECT_EQ(set.count, c.indices);
        EXPECT_EQ(set.polysize, 1);
        EXPECT_EQ(set.strip, 1);
        EXPECT_EQ(set.words, d);
    }
    gex_GEOMETRY* g = gex_NewGeometry();
    // Eight zeros are what two polygons of 5 would need by the same count, 2 * 3 + 2, so the array
    // is long enough whether or not it is read before the exit.
    const std::int32_t d[8] = {};
    // EXPECT_EXIT matches its pattern against standard error only, which is why standard output is
    // redirected before the call.
    EXPECT_EXIT(
        {
            test_support::keep_nodes_for_exit();
            test_support::stdout_to_stderr();  // soard to soark report through gex_notify
            gex_AddGeometryStrip(g, d, 2, 5);
        },
        ::testing::ExitedWithCode(154), "polysize != 3, != 4 in Strip");
}

// soarb and soarc have no strips.
INSTANTIATE_TEST_SUITE_P(Builds, Strips, ::testing::Values(gex::Build::soar, gex::Build::soard, gex::Build::soark),
                         e2e::build_name);

// ---- pixel picking

class Picking : public OnBoard {
protected:
    // Waiting for the scene to complete matters here: the pick answer belongs to a drawn frame,
    // and the tests read it straight after this returns.
    void frame() {
        gex_DrawScene();
        gex_WaitSceneComplete();
    }
};

TEST_P(Picking, AnArmedPixelIsAnsweredByTheFollowingFrames) {
    gex_INSTANCE* instance = gex_NewInstance();
    gex_DCS* dcs = gex_NewDCS();
    gex_GEOGROUP* geogroup = gex_NewGeogroup();
    gex_GEOMETRY* geometry = gex_NewGeometry();
    // The board reports a hit by host ids, which the library turns back into node pointers. The
    // hit is set before the pixel is armed, so the first NULL below is due to no frame having been
    // drawn yet.
    board().set_pick_hit(board::PickHit{instance->host_id, dcs->host_id, geogroup->host_id, geometry->host_id,
                                        {bits(1.5f), bits(-2.0f), bits(40.0f)}});
    float r1 = 0, r2 = 0, r3 = 0;
    gex_DCS* hit_dcs = nullptr;
    gex_GEOGROUP* hit_geogroup = nullptr;
    gex_GEOMETRY* hit_geometry = nullptr;
    // Repeating exactly the same arguments is what keeps the pixel armed, so each call through
    // this lambda asks about one and the same pixel.
    auto pick = [&] {
        return gex_RapidSectPixel(100, 50, 1000.0f, 0xFF, &r1, &r2, &r3, &hit_dcs, &hit_geogroup, &hit_geometry);
    };

    // The first call arms the pixel and has no answer yet.
    EXPECT_EQ(pick(), nullptr);
    ASSERT_EQ(records("set sect pixel").size(), 1u);
    ASSERT_TRUE(board().armed_pick().has_value());
    EXPECT_EQ(*board().armed_pick(), (std::array<std::uint32_t, 4>{bits(100), bits(50), bits(1000.0f), 0xFF}));

    frame();
    EXPECT_EQ(pick(), instance);
    EXPECT_EQ(hit_dcs, dcs);
    EXPECT_EQ(hit_geogroup, geogroup);
    EXPECT_EQ(hit_geometry, geometry);
    EXPECT_EQ(r1, 1.5f);
    EXPECT_EQ(r2, -2.0f);
    EXPECT_EQ(r3, 40.0f);
    frame();
    EXPECT_EQ(pick(), instance);
    EXPECT_EQ(records("set sect pixel").size(), 1u);  // no request for the same pixel

    // Ids that are not a live node of the expected type are no hit.
    const std::uint32_t gone = geogroup->host_id;
    gex_DeleteGeogroup(geogroup);
    // Each id fails in its own way: a DCS where an instance belongs, a number that no node has,
    // the id of a deleted geogroup, and an instance where a geometry belongs.
    board().set_pick_hit(board::PickHit{dcs->host_id, 77777, gone, instance->host_id, {}});
    frame();
    EXPECT_EQ(pick(), nullptr);
    // These pointers still held the nodes of the earlier hit, so NULL here means that a miss
    // clears the results.
    EXPECT_EQ(hit_dcs, nullptr);
    EXPECT_EQ(hit_geogroup, nullptr);
    EXPECT_EQ(hit_geometry, nullptr);

    // Result pointers may be left NULL.
    board().set_pick_hit(board::PickHit{instance->host_id, 0, 0, 0, {}});
    frame();
    EXPECT_EQ(gex_RapidSectPixel(100, 50, 1000.0f, 0xFF, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              instance);

    // Another pixel is armed anew.
    EXPECT_EQ(pick(), instance);
    // Changing the pixel discards the old answer. The call returns NULL and sends the second
    // request of the test, like the very first call did.
    EXPECT_EQ(gex_RapidSectPixel(3, 4, 1.0f, 1, &r1, &r2, &r3, &hit_dcs, &hit_geogroup, &hit_geometry), nullptr);
    EXPECT_EQ(records("set sect pixel").size(), 2u);
}

// soard to soark have no pixel picking.
INSTANTIATE_TEST_SUITE_P(Builds, Picking, ::testing::Values(gex::Build::soar, gex::Build::soarb, gex::Build::soarc),
                         e2e::build_name);

// ---- zones drawn in views

class ZoneViews : public OnBoard {};

// There are more than 32 views so that the enable bits wrap round: views 0 and 32 share one, as do
// 1 and 33. Switching on view 33 therefore draws the zone in view 1 too. View 31 has no partner
// among the 34.
TEST_P(ZoneViews, TheBoardDrawsAZoneInTheViewsWhoseIdItEnables) {
    std::vector<gex_VIEW*> views;
    for (int i = 0; i < 34; ++i) views.push_back(gex_NewView());
    gex_ZONE* zone = gex_NewZone();
    struct Case {
        int on;                    // the view switched on
        std::vector<int> drawn;    // views the board draws the zone in
    };
    for (const Case& c : {Case{3, {3}}, Case{0, {0, 32}}, Case{33, {1, 33}}, Case{31, {31}}}) {
        SCOPED_TRACE(c.on);
        // Clears the view left on by the case before, as all cases share one zone.
        gex_SetZoneAllViewsOff(zone);
        gex_SetZoneViewOn(zone, views[static_cast<std::size_t>(c.on)]);
        gex_FlushZone(zone);
        for (gex_VIEW* v : views) gex_FLushView(v);
        for (int i = 0; i < 34; ++i) {
            const bool expected = std::find(c.drawn.begin(), c.drawn.end(), i) != c.drawn.end();
            EXPECT_EQ(board().zone_drawn_in_view(zone->remote, views[static_cast<std::size_t>(i)]->remote), expected)
                << "view " << i;
            // The host must give the same answer as the board. After view 0 is switched on, asking
            // about view 32 also returns 1, because the two share a bit.
            EXPECT_EQ(gex_GetZoneView(zone, views[static_cast<std::size_t>(i)]), expected ? 1 : 0) << "view " << i;
        }
    }
    gex_SetZoneAllViewsOn(zone);
    gex_FlushZone(zone);
    // View 20 was in none of the cases, so it can only have been enabled by the call that switches
    // all views on.
    EXPECT_TRUE(board().zone_drawn_in_view(zone->remote, views[20]->remote));
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, ZoneViews, all, e2e::build_name);

}  // namespace
