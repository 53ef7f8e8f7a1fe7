// The remote layer's records as the board receives them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/core/gex2d_display.h"
#include "lib/core/library_globals.h"
#include "lib/core/node_init.h"
#include "lib/core/node_registry.h"
#include "lib/core/warn.h"
#include "lib/link/boot.h"
#include "lib/link/gex_host.h"
#include "lib/link/ghost_requests.h"
#include "lib/link/last_op.h"
#include "link_support.h"

namespace {

using link_test::LinkTest;

// Adds the library's own state to the link fixture. The globals, the node registry and the remote
// layer are reset for each test, so ids and handles from an earlier one do not carry over. Tests
// make nodes with node(), call the layer, and then read the records the board received by action
// code, in order of arrival. The fixture owns the nodes handed to owned_ and frees them at the
// end.
class Remote : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        gex::reset_library_globals();
        gex::reset_node_registry();
        gex::reset_remote_layer();
    }
    void TearDown() override {
        // The nodes are freed while the link and the board still exist. The base class comes last
        // because it destroys both.
        for (gex_node* n : owned_) delete n;
        gex::reset_node_registry();
        LinkTest::TearDown();
    }
    // A host node with its twin, as new_node makes it (without the flush).
    template <class T>
    T* node(gex_TYPE type) {
        gex_node* n = gex_allocate_node(type);
        n->type_check = type;
        gex_initialiser_of(type)(n);
        gex::register_node(n);
        // The create record is built from the node's type and host id, so this call follows the
        // steps that settle them. It also fills in the remote handle that later requests send.
        hyperloom_create(n);
        owned_.push_back(n);
        return static_cast<T*>(n);
    }
    std::vector<const board::Record*> of(int action) { return board().records_of(action); }
    // The sizes are those of the payload without the action word, so a create record counts as 8
    // here although its length word says 12.
    std::vector<std::size_t> sizes(int action) {
        std::vector<std::size_t> out;
        for (const board::Record* r : of(action)) out.push_back(r->data.size());
        return out;
    }
    std::vector<gex_node*> owned_;
};

using Sizes = std::vector<std::size_t>;

TEST_F(Remote, CreateNamesTheTypeAndTheHostIdAndTakesTheHandle) {
    auto* dcs = node<gex_DCS>(gex_type_dcs);
    ASSERT_EQ(of(1).size(), 1u);
    EXPECT_EQ(of(1)[0]->data.size(), 8u);
    EXPECT_EQ(of(1)[0]->word(0), 5u);
    EXPECT_EQ(of(1)[0]->word(1), dcs->host_id);
    // The board's reply supplies the handle. It must not be 0, because 0 in a record stands for a
    // null node, as the flush of a DCS without a zone shows.
    EXPECT_NE(dcs->remote, 0u);
    EXPECT_EQ(std::string(last_op), "create dcs");
    // This compares addresses, not text: __lastop has to point at the last_op buffer itself.
    EXPECT_EQ(__lastop, static_cast<const char*>(last_op));
}

TEST_F(Remote, FlushSendsHandlesInTheImageAndLeavesTheNodeAsItWas) {
    auto* dcs = node<gex_DCS>(gex_type_dcs);
    auto* zone = node<gex_ZONE>(gex_type_zones);
    gex_FlushDCS(dcs);  // NULL zone: 0 in the zone word
    dcs->zone = zone;
    gex_FlushDCS(dcs);
    ASSERT_EQ(of(3).size(), 2u);
    EXPECT_EQ(of(3)[0]->data.size(), 100u);
    EXPECT_EQ(of(3)[0]->word(0), dcs->remote);
    EXPECT_EQ(of(3)[0]->word(3), 0u);
    EXPECT_EQ(of(3)[1]->word(3), zone->remote);
    // The record carries the zone's handle where the node has a host pointer. The node must still
    // hold that pointer afterwards, or the host's own tree would be damaged by a flush.
    EXPECT_EQ(dcs->zone, zone);
    EXPECT_EQ(dcs->clean, 1);
    EXPECT_EQ(std::string(last_op), "flush dcs");
}

TEST_F(Remote, FlushOfANullNodeWarnsAndSendsNothing) {
    gex_SetWarningLevel(gex_warn_warn);
    ::testing::internal::CaptureStderr();
    gex_FlushDCS(nullptr);
    gex_FLushView(nullptr);
    gex_FlushTexmap(nullptr);
    gex_FlushGeometry(nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    gex_SetWarningLevel(0);
    // The message's own line end, then the warning's.
    EXPECT_EQ(err,
              "gEX Warning (WARN) : Attempt to flush NULL node in gex_FlushDCS\n\n"
              "gEX Warning (WARN) : Attempt to flush NULL node in gex_FLushView\n\n"
              "gEX Warning (WARN) : Attempt to flush NULL node in gex_FlushTexmap\n\n"
              "gEX Warning (WARN) : Attempt to flush NULL node in gex_FlushGeometry\n\n");
    EXPECT_TRUE(of(3).empty());
}

TEST_F(Remote, AWrongOrLongCreateReplyEndsTheProgram) {
    // The node is made by hand because node() would call hyperloom_create at once and get a good
    // reply. Here that call has to run inside the exit check.
    gex_node* n = gex_allocate_node(gex_type_zones);
    n->type_check = gex_type_zones;
    owned_.push_back(n);
    board().override_next_answer(1, {board::AnswerOverride::wrong_action, 7, 0});
    EXPECT_FATAL(hyperloom_create(n), "ERROR : unexpected action 7 returned in hyperloom_create\n");
    // The 12 bytes of the altered reply include the 4-byte action word, so the message reports 8.
    board().override_next_answer(1, {board::AnswerOverride::oversize_record, 0, 12});
    EXPECT_FATAL(hyperloom_create(n), "ERROR : create reply of 8 bytes in hyperloom_create, expected one handle word\n");
}

TEST_F(Remote, DeleteSendsHandleAndTag) {
    auto* light = node<gex_LIGHT>(gex_type_light);
    // The handle is saved first, so the comparison does not depend on what hyperloom_delete does
    // to the node.
    const std::uint32_t remote = light->remote;
    hyperloom_delete(light);
    ASSERT_EQ(of(2).size(), 1u);
    EXPECT_EQ(of(2)[0]->word(0), remote);
    EXPECT_EQ(of(2)[0]->word(1), 6u);
    board().override_next_answer(2, {board::AnswerOverride::wrong_action, 3, 0});
    EXPECT_FATAL(hyperloom_delete(light), "ERROR : unexpected action 3 returned in hyperloom_delete\n");
}

TEST_F(Remote, ListEditsNameTheOwnerAndAListWithoutOwnerSendsNothing) {
    auto* obj = node<gex_OBJECT>(gex_type_object);
    auto* lod = node<gex_LOD>(gex_type_lod);
    ghost_gex_add_list_item(&obj->lod_list, lod);
    EXPECT_EQ(std::string(last_op), "add lod (0x8) to object (0x7)");
    ghost_gex_remove_list_item(&obj->lod_list, lod);
    EXPECT_EQ(std::string(last_op), "remove lod from object");
    // The calls receive the list and the item, and find the owner's handle through the list. This
    // list belongs to no node, so there is no handle to name and both calls return without a
    // record. The counts below stay at one.
    gex_superlist orphan;
    ghost_gex_add_list_item(&orphan, lod);
    ghost_gex_remove_list_item(&orphan, lod);
    ASSERT_EQ(of(11).size(), 1u);
    ASSERT_EQ(of(12).size(), 1u);
    EXPECT_EQ(of(11)[0]->word(0), obj->remote);
    EXPECT_EQ(of(11)[0]->word(1), lod->remote);
}

TEST_F(Remote, GeometryTextGoesAsOneWordPerCharacterIn32CharacterBlocks) {
    auto* g = node<gex_GEOMETRY>(gex_type_geometry);
    const float o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, -1, 0};
    const std::string forty(40, 'a');
    EXPECT_EQ(ghost_gex_set_geometry_text(g, forty.c_str(), o, x, y), 1);
    // The header is 12 words: handle, character count, block count and the nine floats of the
    // three vectors. The first block has 32 characters, 128 bytes. The second has the other 8 and
    // a NUL, which makes 9 words or 36 bytes.
    EXPECT_EQ(sizes(22), (Sizes{48, 128, 36}));
    EXPECT_EQ(of(22)[2]->word(7), 'a');
    EXPECT_EQ(of(22)[2]->word(8), 0u);  // the NUL ends the last block
    EXPECT_EQ(of(22)[0]->word(1), 40u);
    EXPECT_EQ(of(22)[0]->word(2), 2u);
    board().clear_records();
    const std::string thirty_two(32, 'b');  // a whole block: no NUL
    ghost_gex_set_geometry_text(g, thirty_two.c_str(), o, x, y);
    // The text fills its block exactly and no second block follows, so the count in the header
    // alone tells where it ends.
    EXPECT_EQ(sizes(22), (Sizes{48, 128}));
}

TEST_F(Remote, ConnectionsTravelInWholeItemsAndStripsAsIndices) {
    auto* g = node<gex_GEOMETRY>(gex_type_geometry);
    std::vector<std::int32_t> data(400, 1);
    struct Case {
        int count, polysize, strip;
        std::uint32_t sent_count, sent_polysize;
        Sizes records;
    };
    // A strip of n triangles needs n + 2 indices and one of n quads 2n + 2, so 10 becomes 12 or
    // 22. These go out as items of size 1, four bytes each. Loose triangles are never split: 42 of
    // them are 126 words, or 504 bytes. A count of 84 fills two records exactly, with no empty one
    // behind them.
    const Case cases[] = {
        {100, 3, 0, 100, 3, {16, 504, 504, 192}},  // 42, 42 and 16 triangles
        {10, 3, 1, 12, 1, {16, 48}},
        {10, 4, 1, 22, 1, {16, 88}},
        {42, 3, 0, 42, 3, {16, 504}},
        {84, 3, 0, 84, 3, {16, 504, 504}},
        // No item still ends in one (empty) record, which the board waits for.
        {0, 3, 0, 0, 3, {16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        board().clear_records();
        EXPECT_EQ(ghost_gex_add_geometry_connections(g, data.data(), c.count, c.polysize, c.strip), 1);
        EXPECT_EQ(sizes(25), c.records);
        EXPECT_EQ(of(25)[0]->word(1), c.sent_count);
        EXPECT_EQ(of(25)[0]->word(2), c.sent_polysize);
    }
    // EXPECT_EXIT matches the standard error, where the current build prints this message. The
    // soard check below uses EXPECT_FATAL, which also catches text on the standard output.
    EXPECT_EXIT(ghost_gex_add_geometry_connections(g, data.data(), 5, 5, 1), ::testing::ExitedWithCode(154),
                "polysize != 3, != 4 in Strip");
    // The builds that report through gex_notify report this one there too.
    gex::ScopedBuild build(gex::Build::soard);
    EXPECT_FATAL(ghost_gex_add_geometry_connections(g, data.data(), 5, 5, 1),
                 "gex_Notify [0] : polysize != 3, != 4 in Strip\n");
}

TEST_F(Remote, VerticesGoInWholeVerticesPerRecord) {
    auto* g = node<gex_GEOMETRY>(gex_type_geometry);
    std::vector<float> v(300, 0.5f);
    EXPECT_EQ(ghost_gex_update_geometry_vertices(g, v.data(), 2, 50, 3), 1);
    EXPECT_EQ(sizes(23), (Sizes{40, 252, 252, 96}));  // 21, 21 and 8 vertices
    EXPECT_EQ(of(23)[0]->word(1), 2u);
    EXPECT_EQ(of(23)[0]->word(4), 3u);

    std::vector<float> back(150, -1.0f);
    ghost_gex_get_geometry_vertices(g, back.data(), 0, 50, 3);
    EXPECT_EQ(sizes(24), (Sizes{40}));
    EXPECT_EQ(of(24)[0]->word(6), 20u);  // vertices per reply
    // The board's replies carry 60, 60 and 30 words, each copied in order.
    std::uint32_t bits;
    std::memcpy(&bits, &back[149], sizeof bits);
    EXPECT_EQ(bits, 149u);
    // A vertex of no floats gives 0 words per record, so the call refuses it and returns 0.
    EXPECT_EQ(ghost_gex_update_geometry_vertices(g, v.data(), 0, 1, 0), 0);

    // 63 floats still fit an update record (one vertex each), but not a reply.
    board().clear_records();
    EXPECT_EQ(ghost_gex_update_geometry_vertices(g, v.data(), 0, 2, 63), 1);
    EXPECT_EQ(sizes(23), (Sizes{40, 252, 252}));
    EXPECT_EQ(ghost_gex_update_geometry_vertices(g, v.data(), 0, 1, 64), 0);
    // One vertex of 63 floats would make a reply of 4 + 252 = 256 bytes, and replies must stay
    // below 256. No request goes out at all, so the board is not left with an answer that nobody
    // can take.
    ghost_gex_get_geometry_vertices(g, back.data(), 0, 1, 63);
    EXPECT_TRUE(of(24).empty());
}

TEST_F(Remote, TexelsGoAsAHeaderAnd64TexelRecords) {
    auto* tm = node<gex_TEXMAP>(gex_type_texmap);
    std::vector<std::uint32_t> texels(64 * 64 + 64, 9);
    EXPECT_EQ(ghost_gex_set_texmap_texels(tm, texels.data(), 64, 64, 1), 1);
    // 64 by 64 texels are 4096, which fill 64 records of 64, and the header makes 65.
    ASSERT_EQ(of(26).size(), 65u);
    EXPECT_EQ(of(26)[0]->data.size(), 32u);
    EXPECT_EQ(of(26)[1]->data.size(), 256u);
    EXPECT_EQ(of(26)[0]->word(1), 4096u);
    board().clear_records();
    // A count that is not a multiple of 64 ends in one padded record.
    EXPECT_EQ(ghost_gex_set_texmap_texels(tm, texels.data(), 10, 10, 1), 1);
    EXPECT_EQ(sizes(26), (Sizes{32, 256, 256}));
    // 10 by 10 texels are 100, so the second record holds the last 36 in words 0 to 35. Word 36 is
    // 0 although the caller's buffer goes on with nines, which shows that the padding is not read
    // from there.
    EXPECT_EQ(of(26)[2]->word(35), 9u);
    EXPECT_EQ(of(26)[2]->word(36), 0u);
}

TEST_F(Remote, ReadPixelsAsks32AtATime) {
    std::vector<std::uint32_t> pixels(64, 0xFFFFFFFF);
    ghost_gex_readpixels(pixels.data(), 5, 7, 40);
    ASSERT_EQ(of(16).size(), 2u);
    EXPECT_EQ(of(16)[1]->word(0), 37u);
    // The second request starts at 5 + 32 = 37 and asks for a full 32 pixels, although just 8 are
    // still wanted. The host drops the surplus, and the caller's buffer stays untouched from index
    // 40 on.
    EXPECT_EQ(of(16)[1]->word(2), 32u);
    // The emulated board answers with the row in the upper half and the column in the lower, so
    // index 39 is column 5 + 39 = 44 on row 7.
    EXPECT_EQ(pixels[39], (7u << 16) | 44u);
    EXPECT_EQ(pixels[40], 0xFFFFFFFFu);  // only 40 copied
    EXPECT_EQ(std::string(last_op), "read pixels");
}

TEST_F(Remote, ArticulationsByKindAndANullDcsSendsNothing) {
    auto* a = node<gex_DCS>(gex_type_dcs);
    auto* b = node<gex_DCS>(gex_type_dcs);
    a->matrix[3][2] = 4.0f;  // element 14
    // The kind sits in the top byte of traversal. Kind 2 takes 6 words, while the first node keeps
    // kind 0 and sends its matrix in 13.
    b->traversal = 2 << 24;  // Y axis
    gex_DCS* list[] = {a, b, nullptr};
    ghost_gex_flush_articulations(list, 2);
    ASSERT_EQ(of(29).size(), 1u);
    EXPECT_EQ(of(29)[0]->data.size(), 4u * (1 + 13 + 6));
    EXPECT_EQ(of(29)[0]->word(0), 2u);
    std::uint32_t four;
    const float f = 4.0f;
    std::memcpy(&four, &f, 4);
    // Word 0 is the count and word 1 the first handle, so the 12 matrix elements fill words 2 to
    // 13. Element 14 is the last one sent, and the second entry starts right after it.
    EXPECT_EQ(of(29)[0]->word(13), four);
    EXPECT_EQ(of(29)[0]->word(14), b->remote);

    ::testing::internal::CaptureStdout();
    // One null entry holds back the whole batch, good entries included, so the record count stays
    // at 1. The position in the message counts from 0: 2 of 3 is the last entry.
    ghost_gex_flush_articulations(list, 3);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Error - NULL dcs in articulations, 2 of 3\n  => dcs [0] is 0x" + std::to_string(a->host_id) +
                       "\n  => dcs [1] is 0x" + std::to_string(b->host_id) + "\n  => dcs [2] is 0x0\n");
    EXPECT_EQ(of(29).size(), 1u);
    b->traversal = 5 << 24;
    // The kinds 0 to 4 have an entry layout and 5 has none. Unlike a null entry, which is reported
    // and skipped as a batch, an unknown kind ends the program.
    EXPECT_FATAL(ghost_gex_flush_articulations(list, 2), "Unknown dcs type 0x5 in ghost flush_articulations 1 of 2\n");
}

TEST_F(Remote, TablesGoInPieces) {
    std::vector<std::uint8_t> table(4096, 3);
    ghost_gex_random_table(table.data());
    ASSERT_EQ(of(31).size(), 64u);
    // Each record starts with its offset in the table, and the last of 64 pieces begins at 64 * 63
    // = 4032. The 80 bytes are 64 of the table and 16 of header.
    EXPECT_EQ(of(31)[63]->word(0), 64u * 63);
    EXPECT_EQ(of(31)[63]->data.size(), 80u);
    ghost_gex_random_table(nullptr);
    EXPECT_EQ(of(31).back()->data.size(), 8u);
    // A null table is still a request: it goes as one short record with all bits set in the place
    // of the offset.
    EXPECT_EQ(of(31).back()->word(0), 0xFFFFFFFFu);
    ghost_gex_gamma(table.data());
    // The parentheses matter: they make eight entries of 40, where braces would make the two
    // entries 8 and 40.
    EXPECT_EQ(sizes(32), Sizes(8, 40));
}

TEST_F(Remote, DrawCarriesTheTextureModelFrameTimeAndRetraces) {
    __texture_model = 1;
    __min_retraces = 2;
    EXPECT_EQ(ghost_gex_draw_scene(1), 1);
    // The wait takes the frame's acknowledgement, which updates __last_frame_time. The next draw
    // carries that value in word 2, so without the wait it would not have this frame's time to
    // send.
    EXPECT_EQ(ghost_gex_wait_draw_scene_complete(), 1);
    ghost_gex_draw_scene(1);
    ASSERT_EQ(of(9).size(), 2u);
    EXPECT_EQ(of(9)[0]->word(1), 1u);
    EXPECT_EQ(of(9)[0]->word(3), 2u);
    EXPECT_EQ(of(9)[1]->word(2), static_cast<std::uint32_t>(__last_frame_time));
    EXPECT_EQ(__last_drawn_frame_time, __last_frame_time);
}

TEST_F(Remote, TwoDListsAndFreeMemory) {
    gex2d_DISPLAY first, second;
    first.next = &second;
    first.size = 3;
    ghost_gex_new_2d(&first);
    EXPECT_NE(first.remote, 0u);
    EXPECT_NE(first.host_id, 0u);
    EXPECT_EQ(of(38)[0]->word(0), first.host_id);
    // The last argument marks the head of the chain and arrives as word 0. A flush sends just the
    // chunk it is given, although the head's record counts the whole chain, so each chunk needs
    // its own call.
    ghost_gex_flush_2d(&first, 1);
    ghost_gex_flush_2d(&second, 0);
    ASSERT_EQ(sizes(40), (Sizes{136, 136}));
    EXPECT_EQ(of(40)[0]->word(0), 1u);
    EXPECT_EQ(of(40)[0]->word(1), 2u);  // chunks in the chain
    EXPECT_EQ(of(40)[0]->word(3), 3u);
    EXPECT_EQ(of(40)[1]->word(0), 0u);
    EXPECT_EQ(first.next, &second);
    ghost_gex_delete_2d(&first);
    EXPECT_EQ(of(39)[0]->word(0), first.remote);
    EXPECT_NE(ghost_gex_free_memory(), 0);
    board().override_next_answer(41, {board::AnswerOverride::wrong_action, 40, 0});
    EXPECT_FATAL(ghost_gex_free_memory(), "ERROR : unexpected action 40 returned in hyl_freemem\n");
}

TEST_F(Remote, OlderBuildsUseTheirActionCodesAndLackSomeRequests) {
    gex::ScopedBuild build(gex::Build::soarj);
    // Both settings have to agree: the scoped build picks the codes the host sends, and this makes
    // the board read them by the matching list. Code 26, for example, is sfx in soarj but texels
    // in soar.
    use_build(gex::Build::soarj);
    auto* dcs = node<gex_DCS>(gex_type_dcs);
    ghost_gex_kill_sfx(dcs);
    ghost_gex_geometrize(1, 2);
    std::vector<std::uint32_t> pixels(32);
    ghost_gex_readpixels(pixels.data(), 0, 0, 32);
    ghost_gex_morph_object(dcs, nullptr, nullptr, 0.5f);
    gex_MATRIX m = {};
    ghost_gex_sfx(3, dcs, m);
    EXPECT_TRUE(of(32).empty());
    EXPECT_TRUE(of(33).empty());
    // Read pixels has code 16 in the table for this build too, but soarj does not send it. The
    // other two requests have no code here at all.
    EXPECT_TRUE(of(16).empty());
    ASSERT_EQ(sizes(13), (Sizes{16}));
    // The 72 bytes are two words followed by the 16 floats of the matrix.
    ASSERT_EQ(sizes(26), (Sizes{72}));
    EXPECT_EQ(of(26)[0]->word(1), dcs->remote);
}

TEST_F(Remote, EachBuildHasOnlyItsOwnMorphAndWholeGeometryRequest) {
    struct Case {
        gex::Build build;
        Sizes morph;           // records of action 13 after both morph calls
        Sizes whole_geometry;  // records of action 22 after the whole-geometry call
    };
    // One morph call takes three nodes and two numbers, 20 bytes, the other three nodes and one
    // float, 16 bytes. Both are made in each build, so a single size shows that just one was sent.
    // The builds soarb and soarc have a code for the whole-geometry request, yet they send nothing
    // and return 0.
    const Case cases[] = {
        {gex::Build::soar, {20}, {}},       {gex::Build::soarb, {20}, {}}, {gex::Build::soarc, {20}, {}},
        {gex::Build::soard, {16}, {20, 392, 264}}, {gex::Build::soark, {16}, {20, 392, 264}},
    };
    gex_vertex_block vertices;
    gex_connection_block connections;
    for (const Case& c : cases) {
        SCOPED_TRACE(gex::index_of(c.build));
        gex::ScopedBuild build(c.build);
        use_build(c.build);
        auto* g = node<gex_GEOMETRY>(gex_type_geometry);
        // The board keeps its records from the previous build, and making the node has just added
        // one more. Both would disturb the sizes compared below.
        board().clear_records();
        ghost_gex_morph_thing(g, g, g, 1, 2);
        ghost_gex_morph_object(g, g, g, 0.5f);
        EXPECT_EQ(sizes(13), c.morph);
        const int replied = ghost_gex_set_geometry_vertices(g, &vertices, &connections, 3, 4);
        EXPECT_EQ(replied, c.whole_geometry.empty() ? 0 : 1);
        if (c.build == gex::Build::soar) continue;  // 22 is the geometry text there
        EXPECT_EQ(sizes(22), c.whole_geometry);
    }
}

TEST_F(Remote, VersionNamesTheBootFiles) {
    // Whatever boot ran before in this process left its names behind.
    std::strcpy(tranny_boot, "NULL");
    std::strcpy(i860_boot, "NULL");
    gex_version_record v;
    ghost_gex_version(&v);
    EXPECT_EQ(v.words[3], 3);
    EXPECT_EQ(v.words[4], 0);
    // The text is put together from the two boot names set above, each behind its own label.
    EXPECT_STREQ(v.text, ":transp=NULL :i860=NULL");
}

}  // namespace
