// Draw requests and their acknowledgements, bulk transfers, the queries the
// link answers itself, host-server service inside replies, time-outs and the
// fatal paths of the link.
#include <gtest/gtest.h>

#include "board/iserver_requests.h"
#include "lib94/link/boot94.h"
#include "lib94/link/ghost_requests.h"
#include "lib94/link/list_requests.h"
#include "session94.h"
#include "support/death.h"

using namespace gex94;
using test94::bits;
using test94::make;

// Exercises the requests built on top of the link and the ways they can fail. A test usually
// scripts the board first, with an acknowledgement mode, a replaced answer or a waiting request,
// then makes host calls and examines the records, the printed text or the board's violations. Draw
// state is shared through link_state and ack_buffer, which are filled whether the acknowledgement
// is met by the draw wait or by another receive. Many failures end the program in edition L, while
// the other editions print a message and return 0.
class Requests94 : public ::testing::TestWithParam<Edition> {
protected:
    test94::Session94 session{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Editions, Requests94, ::testing::ValuesIn(all_editions), test94::edition_param_name);

TEST_P(Requests94, OneDrawIsOutstandingAndEveryAcknowledgementIsKept) {
    session.board().set_ack_mode(board::AckMode::withheld);
    EXPECT_EQ(ghost_gex_wait_draw_scene_complete(), 1);  // nothing outstanding: at once
    // The two calls differ when nothing is outstanding: the wait gives 1 and the poll gives 0. A 0
    // from the poll alone therefore does not mean that a draw is pending.
    EXPECT_EQ(ghost_gex_draw_scene_complete(), 0);
    ghost_gex_draw_scene(7);
    // Starting a draw clears the flag; it stays 0 until the acknowledgement has been read.
    EXPECT_EQ(link_state.ack, 0);
    EXPECT_EQ(ghost_gex_draw_scene_complete(), 0);
    session.board().release_acks();
    EXPECT_EQ(ghost_gex_draw_scene_complete(), 1);
    EXPECT_EQ(ghost_gex_wait_draw_scene_complete(), 1);
    EXPECT_EQ(link_state.ack, 1);
    EXPECT_EQ(ack_buffer[8], 1);  // the draw count in word 2 of the acknowledgement

    // An acknowledgement met while waiting for a reply is kept too.
    session.board().set_ack_mode(board::AckMode::immediate);
    testing::internal::CaptureStdout();
    ghost_gex_draw_scene(7);
    // The create's receive meets the draw's acknowledgement ahead of its own reply. It has to
    // store the one and go on waiting for the other, which is why both the handle and the ack
    // fields are checked.
    auto* zone = make<gex_ZONE>(gex94_type_zone);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(zone->remote, 0u);
    EXPECT_EQ(link_state.ack, 1);
    EXPECT_EQ(ack_buffer[8], 2);
    EXPECT_EQ(link_state.frame_acks, 2);
    EXPECT_EQ(session.board().draws(), 2);
    EXPECT_EQ(session.board().violations(), std::vector<std::string>{});
    const auto draws = session.board().records_of(9);
    EXPECT_EQ(draws.at(0)->word(0), 7u);
    EXPECT_EQ(draws.at(0)->data.size(), 4u);
}

TEST_P(Requests94, ASecondDrawWaitsForTheFirstAcknowledgement) {
    session.board().set_ack_mode(board::AckMode::delayed, 1);
    ghost_gex_draw_scene(1);
    testing::internal::CaptureStdout();
    // If the receive dropped the acknowledgement here, the second draw below would wait for one
    // that had already been taken off the link.
    make<gex_ZONE>(gex94_type_zone);  // lets the board send the acknowledgement
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "draw scene ack found in receive\n");
    ghost_gex_draw_scene(2);
    EXPECT_EQ(session.board().violations(), std::vector<std::string>{});
    EXPECT_EQ(session.board().draws(), 2);
}

TEST_P(Requests94, TexelsGoInRecordsOfSixtyFourWithTheLastPadded) {
    auto* texmap = make<gex_TEXMAP>(gex94_type_texmap);
    std::vector<std::uint32_t> texels(10 * 10);
    // Each texel gets its own non-zero value, so a swapped or lost texel shows up and none can be
    // mistaken for the zero padding.
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = 0x01000000u + static_cast<std::uint32_t>(i);
    session.board().clear_records();
    EXPECT_EQ(set_texmap_texels(texmap, texels.data(), 10, 10, 3), 1);
    const auto records = session.board().records_of(23);
    // 100 texels split into 64 and 36, and the second record is filled up with 28 zeros. Each
    // texel record is thus 64 * 4 = 256 bytes, whatever the map's size.
    ASSERT_EQ(records.size(), 3u);  // header, 64, 36 + 28 zero texels
    EXPECT_EQ(records[0]->data.size(), 32u);
    EXPECT_EQ(records[2]->data.size(), 256u);
    const board::Texels94* on_board = session.board().texels(texmap->remote);
    ASSERT_NE(on_board, nullptr);
    EXPECT_EQ(on_board->count, 100);
    EXPECT_EQ(on_board->u, 10);
    EXPECT_EQ(on_board->mode, 3);
    // The board stores the padding as well, 128 texels in all, so the count of 100 is what marks
    // the end of the real ones.
    ASSERT_EQ(on_board->texels.size(), 128u);
    EXPECT_EQ(std::vector<std::uint32_t>(on_board->texels.begin(), on_board->texels.begin() + 100), texels);
    EXPECT_EQ(on_board->texels[100], 0u);
    EXPECT_EQ(session.board().violations(), std::vector<std::string>{});
}

TEST_P(Requests94, AMapOutsideOneTo65536TexelsIsRefused) {
    auto* texmap = make<gex_TEXMAP>(gex94_type_texmap);
    std::vector<std::uint32_t> texels(64);
    session.board().clear_records();
    testing::internal::CaptureStdout();
    EXPECT_EQ(set_texmap_texels(texmap, texels.data(), 0, 64, 0), 0);
    // 257 * 256 = 65792 is just over the limit of 65536. The size must be refused before any texel
    // is read, as the vector holds only 64.
    EXPECT_EQ(set_texmap_texels(texmap, texels.data(), 257, 256, 0), 0);
    EXPECT_EQ(set_texmap_texels(texmap, nullptr, 8, 8, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot be sent"), std::string::npos);
    // Not even the header may go out, or the board would be left expecting texels that never come.
    EXPECT_TRUE(session.board().records().empty());
}

TEST_P(Requests94, GeometryBlocksReachTheBoardInChainOrder) {
    auto* geometry = make<gex_GEOMETRY>(gex94_type_geometry);
    auto* v1 = new gex_VERTBLOCK;
    auto* v2 = new gex_VERTBLOCK;
    v1->next = v2;
    v1->count = 8;
    v2->count = 3;
    v1->vertex[0].position[0] = 1.5f;
    // A non-null link inside a vertex, so that the 0 expected for it on the board shows that the
    // link was cleared and not merely unset.
    v1->vertex[0].next = &v1->vertex[1];
    v2->vertex[2].texcoords[2] = -2.0f;
    auto* c1 = new gex_CONNBLOCK;
    c1->count = 1;
    c1->connection[0].n_verts = 3;
    c1->connection[0].index[2] = 10;
    geometry->vertices = v1;
    geometry->connections = c1;
    EXPECT_EQ(set_geometry_vertices(geometry, v1, c1, 4, 5), 1);
    const board::GeometryBlocks94* g = session.board().geometry_blocks(geometry->remote);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->vertex_blocks.size(), 2u);
    ASSERT_EQ(g->connection_blocks.size(), 1u);
    EXPECT_EQ(g->vertex_blocks[0][0], 0u);  // host links go as 0
    EXPECT_EQ(g->vertex_blocks[0][1], 8u);
    EXPECT_EQ(g->vertex_blocks[0][2], bits(1.5f));
    EXPECT_EQ(g->vertex_blocks[0][2 + 11], 0u);
    // A block starts with two words, link and count, followed by 12 words per vertex. Vertex 2
    // therefore starts at word 2 + 24 = 26, and its texcoords[2] is 10 words further on, at 36.
    EXPECT_EQ(g->vertex_blocks[1][2 + 2 * 12 + 10], bits(-2.0f));
    EXPECT_EQ(g->connection_blocks[0][2 + 1], 3u);
    // Within a connection the vertex count is word 1 and the indices start at word 2, so index[2]
    // is word 4.
    EXPECT_EQ(g->connection_blocks[0][2 + 4], 10u);
    const auto header = session.board().records_of(22).at(0);
    EXPECT_EQ(header->data.size(), 20u);
    // Word 3 of the five-word header is the 4 passed as the fourth argument.
    EXPECT_EQ(header->word(3), 4u);
    EXPECT_EQ(session.board().violations(), std::vector<std::string>{});
}

TEST_P(Requests94, MorphSendsThreeHandlesAndTheWeight) {
    auto* a = make<gex_OBJECT>(gex94_type_object);
    auto* b = make<gex_OBJECT>(gex94_type_object);
    __gex_morph_object(a, b, nullptr, 0.5f);
    const auto r = session.board().records_of(13).at(0);
    EXPECT_EQ(r->data.size(), 16u);
    EXPECT_EQ(r->word(0), a->remote);
    EXPECT_EQ(r->word(1), b->remote);
    // A null object is sent as handle 0 and keeps its place, so the weight stays in word 3 and the
    // record at 16 bytes.
    EXPECT_EQ(r->word(2), 0u);
    EXPECT_EQ(r->word(3), bits(0.5f));
}

TEST_P(Requests94, TheMatrixBlockIsDriftsAlone) {
    gex_MATRIX m = {};
    m[3][0] = 2.0f;
    gex_SendMatrixBlock(1, 2, m);
    const auto sent = session.board().records_of(24);
    if (GetParam() != Edition::L) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    // Two leading words and 16 floats: 8 + 64 = 72 bytes. Row 3, column 0 is float 12, which puts
    // it at word 2 + 12 = 14.
    EXPECT_EQ(sent[0]->data.size(), 72u);
    EXPECT_EQ(sent[0]->word(1), 2u);
    EXPECT_EQ(sent[0]->word(2 + 12), bits(2.0f));
    // With the library not OK the call must send nothing, so the record count stays at 1.
    gex_ok_flag = 0;
    gex_SendMatrixBlock(1, 2, m);
    EXPECT_EQ(session.board().records_of(24).size(), 1u);
}

TEST_P(Requests94, QueriesTheLinkAnswersItself) {
    s_gex94version version;
    // The version text is put together from this global name, so it is set before the query and
    // set to "NULL" at the end for whatever runs next.
    std::snprintf(tranny_name, sizeof tranny_name, "%s", "net.btl");
    ghost_gex_version(&version);
    EXPECT_EQ(version.board_major, 3);
    EXPECT_EQ(version.board_minor, 0);
    EXPECT_STREQ(version.text, ":transp=net.btl :i860=NULL");
    s_gex94statistics stats;
    ghost_gex_statistics(&stats);
    EXPECT_EQ(stats.values[3], 2000.0f);
    EXPECT_EQ(stats.values[6], 20.0f);
    EXPECT_EQ(ghost_gex_sect_vector(), 0);
    EXPECT_EQ(ghost_gex_sect_pixel(), 0);
    EXPECT_STREQ(last_operation, "sect pixel");
    // Every query above is answered on the host; a record here would mean that one of them had
    // gone to the board.
    EXPECT_TRUE(session.board().records().empty());
    std::snprintf(tranny_name, sizeof tranny_name, "%s", "NULL");
}

TEST_P(Requests94, HostServerRequestsAreServedWhileAReplyIsAwaited) {
    // Both requests reach the host ahead of the create's reply. The wait must answer them and
    // still finish with the create's own handle.
    session.board().inject_iserver(board::iserver::write(1, "board says hi\n"), 1);
    session.board().inject_iserver(board::iserver::getenv("GEX94_TEST_NOT_SET"), 1);
    testing::internal::CaptureStdout();
    auto* zone = make<gex_ZONE>(gex94_type_zone);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("1):board says hi\n"), std::string::npos);
    EXPECT_NE(zone->remote, 0u);
    const auto& ex = session.board().iserver_exchanges();
    ASSERT_EQ(ex.size(), 2u);
    EXPECT_TRUE(ex[0].answered);
    EXPECT_TRUE(ex[1].answered);
    EXPECT_EQ(session.board().violations(), std::vector<std::string>{});
    EXPECT_EQ(ex[0].reply.front(), 0);
    EXPECT_EQ(ex[0].reply.size(), 4u);  // three bytes padded to even
    EXPECT_EQ(ex[0].reply.back(), 0);
}

// A request that is already waiting when the host sends is served first; the
// record that was about to go out must still reach the board whole (drift
// sends both through the word port).
TEST_P(Requests94, ARequestWaitingAtASendLeavesTheRecordWhole) {
    auto* zone = make<gex_ZONE>(gex94_type_zone);
    session.board().send_iserver_now(board::iserver::command_line());
    // Changing a field makes the final comparison depend on this flush and not on the image left
    // from creation.
    zone->enable = 7;
    zone->flush(zone);
    const auto& ex = session.board().iserver_exchanges();
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_TRUE(ex[0].answered);
    test94::expect_board_matches(session.board(), {zone});
}

TEST_P(Requests94, AnExitRequestIsFatalOnlyInDrift) {
    session.board().inject_iserver(board::iserver::exit(), 1);
    if (GetParam() == Edition::L) {
        EXPECT_DIES_PRINTING(make<gex_ZONE>(gex94_type_zone), "i860 has unexpectedly exited\n");
        return;
    }
    // Editions D and N take it as an unknown tag: no reply, and the reply
    // wait ends without a record.
    testing::internal::CaptureStdout();
    int action = 0, size = 0;
    std::uint8_t word[4];
    // The create is transmitted by hand because new_node ends the program when its reply fails,
    // which would hide the return value of hyperloom_receive.
    hyl_transmit(1, "\x02\0\0\0", 4, 1);
    EXPECT_EQ(hyperloom_receive(&action, word, sizeof word, &size), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("iserver_transaction, unexpected tag (35) in"),
              std::string::npos);
}

TEST_P(Requests94, ACreateAnsweredWithAnotherActionEndsTheProgram) {
    // A create accepts only a reply that carries its own action, as the data of any other record
    // would be taken for a handle.
    session.board().override_next_answer(1, {board::AnswerOverride::wrong_action, 5, 0});
    EXPECT_DIES_PRINTING(make<gex_ZONE>(gex94_type_zone), "ERROR : unexpected action 5 returned in hyperloom_create\n");
}

TEST_P(Requests94, ARecordOfMoreThan1024BytesEndsTheProgram) {
    std::vector<std::uint8_t> data(1021);
    // hyl_transmit puts the four-byte action in front of the data, so 1021 bytes make 1025 and
    // 1020 is the most it can carry. send_protocol gets the full length itself, hence 1025 in the
    // next call.
    EXPECT_DIES_PRINTING(hyl_transmit(3, data.data(), 1021, 0), "Attempt to send 1025 bytes in packet, dying!!\n");
    EXPECT_DIES_PRINTING(send_protocol(1, data.data(), 1025, 1, 0), "Attempt to send 1025 bytes in packet, dying!!\n");
}

// An adapter that takes no byte: drift's sends end the program, the word
// port's and the byte form's (as during its boot) alike; the earlier editions
// report the time-out and go on.
TEST_P(Requests94, ASendThatFailsEndsOnlyDrift) {
    session.adapter().set_output_ready(false);
    const std::uint8_t word[4] = {2, 0, 0, 0};
    if (GetParam() == Edition::L) {
        EXPECT_DIES_PRINTING(hyl_transmit(1, word, 4, 1), "ERROR : rapid transit outsw failed during hyl_transmit\n");
        // Switches the link to its byte form, so the same call now goes through outRecord and dies
        // with that path's message.
        link_state.word_port = 0;
        EXPECT_DIES_PRINTING(hyl_transmit(1, word, 4, 1), "ERROR : outRecord failed during hyl_transmit\n");
        return;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(hyl_transmit(1, word, 4, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "timeout in outRecord\n");
}

// What a send meets waiting on the link before it goes out: a broken record
// or a request the host cannot serve.
TEST_P(Requests94, AFailureWhileServingBeforeASendIsReported) {
    const std::uint8_t word[4] = {2, 0, 0, 0};
    // The control word is 0x00FF0008, low byte first. Its lower half promises 8 bytes that never
    // follow, so the receive runs into its time-out.
    const auto broken = [this] { session.board().send_raw_bytes({8, 0, 0xFF, 0}); };
    const auto unknown = [this] { session.board().send_iserver_now(board::iserver::raw({99})); };
    if (GetParam() == Edition::L) {
        // The comma expression keeps both steps in the statement that dies, and in this order: the
        // input must already be waiting when the send looks at the link.
        EXPECT_DIES_PRINTING((broken(), hyl_transmit(11, word, 4, 1)),
                             "ERROR : receive protocol fail during iserver handling\n");
        EXPECT_DIES_PRINTING((unknown(), hyl_transmit(11, word, 4, 1)),
                             "ERROR : iserver transaction failed to transmit response\n");
        return;
    }
    testing::internal::CaptureStdout();
    broken();
    hyl_transmit(11, word, 4, 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("protocol error, 8 bytes not completed (is=0)\nERROR : receive protocol fail during iserver "
                       "handling\n"),
              std::string::npos)
        << out;
    testing::internal::CaptureStdout();
    unknown();
    hyl_transmit(11, word, 4, 1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR : iserver transaction failure during transmit\n"), std::string::npos) << out;
}

TEST_P(Requests94, BindingANullNodeEndsTheProgram) {
    EXPECT_DIES_PRINTING(gex_bind_functions(nullptr), "attempt to bind functions to NULL node\n");
}

TEST_P(Requests94, AShortRecordIsRefused) {
    // In the control word 0xff0004 the lower half is the length, 4. A data record needs at least 8
    // bytes, so one this short is rejected.
    session.board().override_next_answer(1, {board::AnswerOverride::short_record, 0, 4});
    if (GetParam() == Edition::L) {
        EXPECT_DIES_PRINTING(make<gex_ZONE>(gex94_type_zone), "ERROR : hyperloom received cntl word 0xff0004, only 4 bytes\n");
        return;
    }
    EXPECT_DIES_PRINTING(make<gex_ZONE>(gex94_type_zone), "Huh, at least 8 bytes expected - cntl word=0xff0004\n");
}

TEST_P(Requests94, ABoardThatNeverAnswersTimesOut) {
    session.board().override_next_answer(1, {board::AnswerOverride::none, 0, 0});
    if (GetParam() == Edition::L) {
        EXPECT_DIES_PRINTING(make<gex_ZONE>(gex94_type_zone), "ERROR : hyperloom_receive timed out\n");
        return;
    }
    // The earlier session reports and returns; the create then fails.
    EXPECT_DIES_PRINTING(make<gex_ZONE>(gex94_type_zone), "timeout in inRecord\nprotocol error, length word not received\n");
}

TEST_P(Requests94, DrawCompleteSeesAnyWaitingByte) {
    session.board().send_iserver_now(board::iserver::id());
    // An identification request is enough to give 1. The poll does not tell an acknowledgement
    // from other input, so the wait still has to read what arrived.
    EXPECT_EQ(draw_complete_poll(), 1);
}

// What the wait for a frame's acknowledgement meets instead of it: drift ends
// the program with its message, the earlier editions print theirs and give 0.
struct AckWaitCase {
    const char* name;
    // Puts the unexpected input on the link; a plain function pointer, so the cases can use only
    // lambdas without captures.
    void (*meet)(board::EarlierBoard& board);
    const char* drift_message;
    const char* message;
};

class AckWait94 : public ::testing::TestWithParam<std::tuple<Edition, AckWaitCase>> {
protected:
    Edition edition() const { return std::get<0>(GetParam()); }
    const AckWaitCase& wait_case() const { return std::get<1>(GetParam()); }
    // edition() reads only the test parameter, which is already set, so calling it while the
    // fixture is under construction is valid.
    test94::Session94 session{edition()};
};

INSTANTIATE_TEST_SUITE_P(
    Cases, AckWait94,
    ::testing::Combine(
        ::testing::ValuesIn(all_editions),
        ::testing::Values(
            AckWaitCase{"another_record", [](board::EarlierBoard& b) { b.send_data_record(5, {1}); },
                        "ERROR : Unexpected input 0x5 during frame ack\n",
                        "Unexpected hyl_net input 0x5 during frame ack\n"},
            AckWaitCase{"another_record_held",
                        [](board::EarlierBoard& b) {
                            // The send that follows finds this record on the link and keeps it, so
                            // the later wait meets it in storage and not on the wire. Drift words
                            // the two paths differently, "Unexpected" when read and "unexpected"
                            // when held, and the cases depend on that capital.
                            b.send_data_record(5, {1});
                            __gex_morph_object(nullptr, nullptr, nullptr, 0.5f);  // the send holds it
                        },
                        "ERROR : unexpected input 0x5 during frame ack\n",
                        "Unexpected hyl_net input 0x5 during frame ack\n"},
            AckWaitCase{"short_record",
                        [](board::EarlierBoard& b) { b.send_raw_bytes({4, 0, 0xFF, 0, 9, 0, 0, 0}); },
                        "ERROR : received cntl word 0xff0004, only 4 bytes during frame_ack\n",
                        "Huh, at least 8 bytes expected - cntl word=0xff0004\n"},
            AckWaitCase{"unknown_request",
                        [](board::EarlierBoard& b) { b.send_iserver_now(board::iserver::raw({99})); },
                        "iserver_transaction, unexpected tag (99) in wait scene complete\n"
                        "ERROR : frame_ack failed during iserver processing\n",
                        "iserver_transaction, unexpected tag (99) in wait scene complete\n"},
            AckWaitCase{"nothing", [](board::EarlierBoard&) {},
                        "ERROR : receive_protocol failed during frame_ack\n"
                        "Total frame acks 0 total hyl_sends 1 total hyl_recvs 0\n",
                        "protocol error, length word not received\n"})),
    [](const ::testing::TestParamInfo<std::tuple<Edition, AckWaitCase>>& info) {
        // Joins edition and case name so that each combination gets a distinct test name.
        return std::string(edition_name(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

TEST_P(AckWait94, IsReportedAndTheWaitEnds) {
    // The real acknowledgement must stay away, or it could end the wait before the scripted input
    // is noticed.
    session.board().set_ack_mode(board::AckMode::withheld);
    // Without an outstanding draw the wait would return 1 at once. This is also the single send in
    // the totals that drift prints for the "nothing" case.
    ghost_gex_draw_scene(1);
    if (edition() == Edition::L) {
        EXPECT_DIES_PRINTING(
            {
                wait_case().meet(session.board());
                ghost_gex_wait_draw_scene_complete();
            },
            wait_case().drift_message);
        return;
    }
    testing::internal::CaptureStdout();
    wait_case().meet(session.board());
    EXPECT_EQ(ghost_gex_wait_draw_scene_complete(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(wait_case().message), std::string::npos);
    // The failed wait leaves the flag at 0, so the draw is not mistaken for an acknowledged one.
    EXPECT_EQ(link_state.ack, 0);
}
