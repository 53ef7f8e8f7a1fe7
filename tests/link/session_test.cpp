/*
 * Drives the host side of the board link against a simulated board and checks what reaches the
 * board, what comes back and which globals change. A typical test sets up the board's answers,
 * frame-acknowledgement timing or injected host-server requests, then calls the transmit, receive
 * or frame-ack functions and reads the board's records together with session counters. Sends,
 * reply waits and frame waits can all meet unrelated input first, so many tests place the same
 * record in different input paths. Session state is global, so tests that loop over builds or
 * failure cases clear it, the pending input or both between passes. Failure tests compare the text
 * of the fatal message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "lib/link/endian.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/last_op.h"
#include "lib/link/record_protocol.h"
#include "link_support.h"

namespace {

using board::AckMode;
using board::AnswerOverride;
using gex::Build;
using link_test::LinkTest;
using link_test::LinkTimeoutTest;
using link_test::wire_words;

// Sends a create request and returns the reply's handle.
std::uint32_t create_node(std::uint32_t type, std::uint32_t host_id) {
    // The two words make the 8 bytes sent as action 1. The checks below use EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value; the zeroed reply gives a
    // handle of 0 if nothing is copied into it.
    const auto data = wire_words({type, host_id});
    hyperloom_transmit(1, data.data(), 8, 0);
    int action = 0, size = 0;
    std::uint8_t reply[4] = {};
    hyperloom_receive(&action, reply, &size, sizeof reply);
    EXPECT_EQ(action, 1);
    EXPECT_EQ(size, 4);
    return hyl::host_word(reply);
}

// Sends a frame request as action 9 with four words. The third word is read from __last_frame_time
// before the transmit starts, so an acknowledgement taken in by that same transmit does not change
// the value sent.
void draw(std::uint32_t argument = 0) {
    const auto data = wire_words({argument, 0, static_cast<std::uint32_t>(__last_frame_time), 1});
    hyperloom_transmit(9, data.data(), 16, 0);
}

// Keeps the board's own order of arrival, so a comparison with the result checks the sequence of
// sends as well as their number.
std::vector<int> actions_of(const board::HyperloomBoard& b) {
    std::vector<int> out;
    for (const auto& r : b.records()) out.push_back(r.action);
    return out;
}

// ---- Sending and receiving ------------------------------------------------------

TEST_F(LinkTest, TransmitSendsOneDataRecordAndCounts) {
    // The length word's low half counts the 4-byte action word as well as the data: 12 + 4 = 16,
    // which is 0x10.
    const auto data = wire_words({7, 8, 9});
    EXPECT_EQ(hyperloom_transmit(3, data.data(), 12, 0), 1);
    // ASSERT stops the test here if the count is wrong, because the lines below index record 0.
    ASSERT_EQ(board().records().size(), 1u);
    EXPECT_EQ(board().records()[0].action, 3);
    EXPECT_EQ(board().records()[0].data, data);
    EXPECT_EQ(board().records()[0].length_word, 0x40FF0010u);
    EXPECT_EQ(total_sends, 1);
    EXPECT_EQ(pushed_transmits, 1);
}

// Handles start at 1 and rise by one with each create, which leaves 0 free to mean that no handle
// was returned. The receive counter rises once per reply.
TEST_F(LinkTest, RepliesAreCopiedWithTheirSizeAndHandlesAreNeverZero) {
    EXPECT_EQ(create_node(5, 100), 1u);
    EXPECT_EQ(create_node(5, 101), 2u);
    EXPECT_EQ(total_rcvs, 2);
    EXPECT_TRUE(board().violations().empty());
}

// The receive call does not compare the answer with the request: action 1 is sent, 7 comes back,
// and the caller gets 7 without a fatal error. Checking the action is therefore the caller's job.
TEST_F(LinkTest, WrongActionIsHandedToTheCaller) {
    board().override_next_answer(1, {AnswerOverride::wrong_action, 7, 0});
    const auto data = wire_words({5, 100});
    hyperloom_transmit(1, data.data(), 8, 0);
    int action = 0, size = 0;
    std::uint8_t reply[4];
    hyperloom_receive(&action, reply, &size, sizeof reply);
    EXPECT_EQ(action, 7);
}

TEST_F(LinkTest, ReplyThatDoesNotFitItsDestinationIsFatal) {
    // The overriding size of 12 includes the 4-byte action word, so 8 bytes of data remain for a
    // 4-byte buffer. The message reports these data bytes, not the record length.
    board().override_next_answer(1, {AnswerOverride::oversize_record, 0, 12});
    const auto data = wire_words({5, 100});
    hyperloom_transmit(1, data.data(), 8, 0);
    int action = 0, size = 0;
    std::uint8_t reply[4];
    EXPECT_FATAL(hyperloom_receive(&action, reply, &size, sizeof reply),
                 "ERROR : hyperloom reply of 8 bytes to action 1, room for 4\n");
}

TEST_F(LinkTest, PacketizeCutsIntoRecordsOf508Bytes) {
    std::vector<std::uint8_t> image(2048);
    // The bytes count up and wrap at 256. As 508 is not a multiple of 256, neighbouring full
    // records start with different values, so a swapped or repeated record would show up in the
    // joined image.
    std::iota(image.begin(), image.end(), 0);
    EXPECT_EQ(hyperloom_packetize(18, image.data(), 2048), 1);
    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> joined;
    for (const auto& r : board().records()) {
        EXPECT_EQ(r.action, 18);
        sizes.push_back(r.data.size());
        joined.insert(joined.end(), r.data.begin(), r.data.end());
    }
    // Four full records carry 4 * 508 = 2032 bytes and the last carries the remaining 16. With the
    // action word a full record is 512 bytes long.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{508, 508, 508, 508, 16}));
    EXPECT_EQ(joined, image);
    // An empty image counts as success but sends nothing, not even an empty record, so the board
    // still has the five records from before.
    EXPECT_EQ(hyperloom_packetize(19, image.data(), 0), 1);
    EXPECT_EQ(board().records().size(), 5u);
}

TEST_F(LinkTest, GetVerticesIsAnsweredInBlocksOfRWords) {
    // 50 vertices of 3 floats: replies of 60, 60 and 30 words.
    std::uint8_t header[hyl::vertex_header_bytes];
    // The request covers 50 * 3 = 150 words. A reply holds whole vertices, here 20 of them or 60
    // words, so the byte counts are 240, 240 and 120.
    hyl::put_vertex_header(header, {1, 0, 50, 3, 3, 0, hyl::get_vertices_per_reply(3), 50, 1.0f});
    hyperloom_transmit(24, header, sizeof header, 1);
    std::vector<std::uint8_t> vertices(150 * 4);
    std::size_t at = 0;
    for (int expected : {240, 240, 120}) {
        int action = 0, size = 0;
        // The room passed shrinks as the replies are appended, so a reply running past the end of
        // the buffer would be caught as too large.
        hyperloom_receive(&action, vertices.data() + at, &size, vertices.size() - at);
        EXPECT_EQ(action, 24);
        EXPECT_EQ(size, expected);
        at += static_cast<std::size_t>(size);
    }
    // The last word holds its own index, 149, which shows that the three blocks landed one after
    // another with no gap or overlap.
    EXPECT_EQ(hyl::host_word(vertices.data() + 4 * 149), 149u);
    EXPECT_EQ(adapter().pending_to_host(), 0u);
    EXPECT_TRUE(board().violations().empty());
}

// The action code for this request depends on the build, so both the host's build and the board's
// are switched before the code is looked up. The reply must carry the same code as the request.
TEST_F(LinkTest, TexelRequestIsAnsweredWithTheBuildsActionCode) {
    for (Build b : gex::all_builds) {
        gex::ScopedBuild build(b);
        use_build(b);
        const int code = hyl::action_code(hyl::Request::set_texmap_texels);
        const auto header = wire_words({3, 64 * 64, 64, 64, 1, 0, 0, 0});
        hyperloom_transmit(code, header.data(), hyl::texel_header_bytes, 0);
        std::vector<std::uint8_t> texels(256, 0x77);
        // The header announces 64 * 64 = 4096 texels, and 64 packets of 256 bytes make 16384
        // bytes, or 4 bytes per texel. The reply is read inside the loop so that nothing is left
        // over for the next build.
        for (int i = 0; i < 64; ++i) hyperloom_transmit(code, texels.data(), 256, 0);
        int action = 0, size = 0;
        std::uint8_t reply[8];
        hyperloom_receive(&action, reply, &size, sizeof reply);
        EXPECT_EQ(action, code) << gex::build_name(b);
        EXPECT_EQ(adapter().pending_to_host(), 0u);
    }
    EXPECT_TRUE(board().violations().empty());
}

// ---- Frame acknowledgements ----------------------------------------------------------

TEST_F(LinkTest, SecondDrawTakesInTheFirstAcknowledgementBeforeItGoesOut) {
    // With a delay of one record, the acknowledgement follows the next record the host sends, not
    // the draw itself.
    board().set_ack_mode(AckMode::delayed, 1);
    draw();
    EXPECT_EQ(gex_frame_replied, 0);
    EXPECT_EQ(pushed_transmits, 0);
    const auto flush = wire_words({1, 2});
    hyperloom_transmit(3, flush.data(), 8, 0);  // the acknowledgement goes out after this
    EXPECT_EQ(pushed_transmits, 1);
    draw();
    EXPECT_EQ(actions_of(board()), (std::vector<int>{9, 3, 9}));
    EXPECT_EQ(board().acks_sent(), 1);
    // The flag is 0 again although one acknowledgement has been taken in: the second draw consumes
    // the first frame's answer and then starts a new frame whose own answer is still outstanding.
    // The decoded time, 3 * 256 = 768, proves that the first one was read.
    EXPECT_EQ(gex_frame_replied, 0);
    EXPECT_EQ(__last_frame_time, 3 * 256);
    EXPECT_TRUE(board().violations().empty());
    // A draw sets this count back to 0, and other sends raise it, as the flush above did.
    EXPECT_EQ(pushed_transmits, 0);
}

TEST_F(LinkTimeoutTest, SecondDrawWaitsForAnAcknowledgementThatNeverComes) {
    board().set_ack_mode(AckMode::withheld);
    draw();
    // Just one frame may be outstanding, so the second draw has to wait for the first
    // acknowledgement and ends in the receive timeout when none arrives.
    EXPECT_FATAL(draw(), "timeout in inRecord\nProtocol error : length word not received\n"
                         "ERROR : hyperloom_receive timed out\n");
}

TEST_F(LinkTest, AcknowledgementMetWhileWaitingForACreateReplyIsTakenIn) {
    board().ack = {0x00020001, 0x00040003, 77, 0, 0, 0, 0, 0, 0, 0};
    for (Build b : gex::all_builds) {
        gex::ScopedBuild build(b);
        use_build(b);
        // Clears the times and counts decoded for the previous build, since the zeros expected
        // below would otherwise meet old values.
        hyl::reset_session();
        // Once queued behind the draw, once arriving while the host waits.
        for (bool during_wait : {false, true}) {
            // Delayed by one record, the acknowledgement goes out just ahead of the reply.
            board().set_ack_mode(during_wait ? AckMode::delayed : AckMode::immediate, 1);
            draw();
            const auto data = wire_words({5, 100});
            hyperloom_transmit(1, data.data(), 8, 0);
            // Holding the input back makes the receive call start waiting before the
            // acknowledgement can be seen, which takes it through the waiting path instead of the
            // queued one.
            if (during_wait) adapter().hold_input_for(3);
            int action = 0, size = 0;
            std::uint8_t reply[4];
            hyperloom_receive(&action, reply, &size, sizeof reply);
            EXPECT_EQ(action, 1);
            // The acknowledgement is noted in both passes and for all builds, while the create
            // reply still reaches the caller. Only the decoding of its contents differs by build.
            EXPECT_EQ(gex_frame_replied, 1);
            // soard to soark decode nothing unless they waited for the acknowledgement.
            EXPECT_EQ(__last_frame_prims, gex::is_d_to_k(b) ? 0 : 77) << gex::build_name(b);
            EXPECT_EQ(__last_frame_time, gex::is_d_to_k(b) ? 0 : 3 * 256) << gex::build_name(b);
        }
    }
}

// Most builds split the first two words into 16-bit halves scaled by 256: 0x00020001 gives cull 1
// * 256 and draw 2 * 256, and 0x00040003 gives frame 3 * 256 and raster 4 * 256. The soard to
// soark builds take the third word, 77, as the frame time unscaled and leave the other values at
// 0.
TEST_F(LinkTest, AcknowledgementDecodingFollowsTheBuild) {
    board().ack = {0x00020001, 0x00040003, 77, 5, 10, 11, 12, 13, 14, 15};
    for (Build b : gex::all_builds) {
        gex::ScopedBuild build(b);
        use_build(b);
        hyl::reset_session();
        // The fill pattern makes it visible which bytes of the buffer the acknowledgement
        // overwrites and which it leaves alone.
        std::memset(frame_ack_data, 0xAA, sizeof frame_ack_data);
        draw();
        EXPECT_EQ(hyperloom_frameack(1), 1);
        // Asking again without waiting still succeeds, because the acknowledgement already taken
        // in counts until the next draw.
        EXPECT_EQ(hyperloom_frameack(0), 1);
        const bool full = !gex::is_d_to_k(b);
        EXPECT_EQ(__last_frame_time, full ? 3 * 256 : 77) << gex::build_name(b);
        EXPECT_EQ(__last_cull_time, full ? 256 : 0);
        EXPECT_EQ(__last_draw_time, full ? 512 : 0);
        EXPECT_EQ(__last_raster_time, full ? 1024 : 0);
        EXPECT_EQ(__last_frame_prims, full ? 77 : 0);
        EXPECT_EQ(__last_frame_inst, full ? 5 : 0);
        EXPECT_EQ(__last_frame_geom, full ? 15 : 0);
        // Byte 28 is word 7, copied for all builds. Byte 36 is word 9, which the soard to soark
        // builds do not copy, so the fill pattern must survive there.
        EXPECT_EQ(hyl::host_word(frame_ack_data + 28), 13u);
        EXPECT_EQ(hyl::host_word(frame_ack_data + 36), full ? 15u : 0xAAAAAAAAu) << "kept bytes";
    }
}

// The fourth word, the instance, decides whether there was a hit. When it is 0 the node fields are
// set to 0 even though the record carries 0x30 to 0x32, and the point stays at 1, 2, 3 instead of
// becoming 7, 7, 7. There is no reset between the two records because the second check relies on
// the values left by the first.
TEST(FrameAckDecoding, NoHitClearsTheHitNodesAndKeepsThePoint) {
    hyl::reset_session();
    auto hit = wire_words({0x00200010, 0x00400030, 9, 0x1234, 1, 2, 3, 0x20, 0x21, 0x22});
    crack_frame_ack_data(hit.data());
    EXPECT_EQ(__last_cull_time, 0x10 * 256);
    EXPECT_EQ(__last_draw_time, 0x20 * 256);
    EXPECT_EQ(__last_frame_time, 0x30 * 256);
    EXPECT_EQ(__last_raster_time, 0x40 * 256);
    EXPECT_EQ(__last_frame_prims, 9);
    EXPECT_EQ(__last_frame_inst, 0x1234);
    EXPECT_EQ(__last_frame_dcs, 0x20);
    EXPECT_EQ(__last_frame_geogroup, 0x21);
    EXPECT_EQ(__last_frame_geom, 0x22);
    EXPECT_EQ(__last_frame_sect[2], 3);

    auto miss = wire_words({0, 0, 0, 0, 7, 7, 7, 0x30, 0x31, 0x32});
    crack_frame_ack_data(miss.data());
    EXPECT_EQ(__last_frame_inst, 0);
    EXPECT_EQ(__last_frame_dcs, 0);
    EXPECT_EQ(__last_frame_geogroup, 0);
    EXPECT_EQ(__last_frame_geom, 0);
    EXPECT_EQ(__last_frame_sect[0], 1);
    EXPECT_EQ(__last_frame_sect[2], 3);
}

TEST_F(LinkTest, LookingForAnAcknowledgementWithoutWaiting) {
    board().set_ack_mode(AckMode::withheld);
    draw();
    // With argument 0 the call returns 0 at once when nothing has arrived, instead of running into
    // the timeout.
    EXPECT_EQ(hyperloom_frameack(0), 0);
    board().release_acks();
    EXPECT_EQ(hyperloom_frameack(0), 1);
    EXPECT_EQ(gex_frame_replied, 1);
}

TEST_F(LinkTest, SecondAcknowledgementIsFatal) {
    draw();
    // This is a well-formed ten-word acknowledgement, so the error comes from its being the second
    // for one draw, not from its size.
    board().send_data_record(9, std::vector<std::uint32_t>(10, 0));
    EXPECT_FATAL(create_node(5, 100), "gex internal error - 2 frame acks received!\n");
}

TEST_F(LinkTest, AcknowledgementMustCarryExactlyTenWords) {
    struct Case {
        AnswerOverride::Kind kind;
        int payload;
        const char* message;
    };
    // The configured sizes include the 4-byte action word, so 48, 8 and 1040 bytes are reported as
    // 44, 4 and 1036. Only 44 configured bytes would give the required 40.
    const Case cases[] = {
        {AnswerOverride::oversize_record, 48, "gex error - frame ack of 44 bytes, expected 40\n"},
        {AnswerOverride::short_record, 8, "gex error - frame ack of 4 bytes, expected 40\n"},
        {AnswerOverride::oversize_record, 1040, "gex error - frame ack of 1036 bytes, expected 40\n"},
    };
    for (const Case& c : cases) {
        board().override_next_answer(9, {c.kind, 0, c.payload});
        draw();
        // The frame wait and the wait for a create reply must both reject the record with the same
        // text. No new draw comes between the two checks, so both depend on the record left by the
        // one above.
        EXPECT_FATAL(hyperloom_frameack(1), c.message);
        EXPECT_FATAL(create_node(5, 100), c.message);
        // Removes the rejected record and the state of the unfinished frame, so that the next
        // case's draw starts clean.
        adapter().clear_to_host();
        hyl::reset_session();
    }
}

TEST_F(LinkTest, UnsolicitedDataHeldDuringAFrameWaitIsDumpedAndFatal) {
    board().set_ack_mode(AckMode::withheld);
    draw();
    // The dump shows the record in wire order, low byte first: action 29 as 0x1d 0 0 0, then
    // 0x0102 as 2 1 0 0. The additional flush line is expected for action 29 but not for action 1
    // below.
    board().send_data_record(29, {0x0102});
    EXPECT_FATAL(hyperloom_frameack(0), "gex error - unsolicited input during frame ack - data ..\n"
                                        "flush artic??\n 0x1d\n 0x0\n 0x0\n 0x0\n 0x2\n 0x1\n 0x0\n 0x0\n");
    adapter().clear_to_host();
    board().send_data_record(1, {3});
    EXPECT_FATAL(hyperloom_frameack(1), "gex error - unsolicited input during frame ack - data ..\n 0x1\n 0x0\n");
}

TEST_F(LinkTest, UnsolicitedDataArrivingDuringAFrameWaitIsDumpedAndFatal) {
    board().set_ack_mode(AckMode::withheld);
    draw();
    board().send_data_record(29, {0x0102});
    // The record now turns up after the frame wait has begun. That path words its message
    // differently, giving the size, 8 bytes, and printing the flush line first.
    adapter().hold_input_for(3);
    EXPECT_FATAL(hyperloom_frameack(1), "flush artic??\ngex error - unsolicited input during frame ack - 8 bytes\n"
                                        " 0x1d\n 0x0\n 0x0\n 0x0\n 0x2\n");
}

// ---- Host-server traffic ---------------------------------------------------------------------

TEST_F(LinkTest, WriteRequestsAreServedWheneverTheHostSendsOrWaits) {
    // The three places are input already queued before the send, input that arrives ahead of the
    // reply, and input that arrives once the receive call is waiting.
    enum Where { before_transmit, before_reply, during_wait };
    for (Where where : {before_transmit, before_reply, during_wait}) {
        const auto request = board::iserver::write(2, "hello", 3);
        if (where == before_transmit) board().send_iserver_now(request);
        if (where == before_reply) board().inject_iserver(request, 1);
        if (where == during_wait) {
            board().inject_iserver(request, 1);
            adapter().hold_input_for(2);
        }
        testing::internal::CaptureStdout();
        const auto data = wire_words({5, 100});
        hyperloom_transmit(1, data.data(), 8, 0);
        // The hold is set again because the transmit also looks at the input and may use up part
        // of the first one; the request has to stay hidden until the receive call waits.
        if (where == during_wait) adapter().hold_input_for(2);
        int action = 0, size = 0;
        std::uint8_t reply[4];
        hyperloom_receive(&action, reply, &size, sizeof reply);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "3):hello") << where;
        EXPECT_EQ(action, 1);
        const auto& exchange = board().iserver_exchanges().back();
        EXPECT_TRUE(exchange.answered);
        // The reply is a zero byte, the count of bytes written with its low byte first, and a
        // padding byte that makes the length even: 0, 5, 0, 0 for "hello".
        EXPECT_EQ(exchange.reply, (std::vector<std::uint8_t>{0, 5, 0, 0}));
    }
    // One request was served in each of the three passes. The last tag seen is 13, that of a
    // write.
    EXPECT_EQ(isactions, 3);
    EXPECT_EQ(isaction, 13);
    EXPECT_TRUE(board().violations().empty());
}

TEST_F(LinkTest, EveryServedTagGetsItsReplyInBothForms) {
    setenv("GEXT", "0123456789", 1);
    unsetenv("GEX_UNSET_VARIABLE");
    struct Case {
        board::IserverRequest request;
        const char* printed;
        std::vector<std::uint8_t> reply;
    };
    std::vector<std::uint8_t> getenv_reply = {0, 10, 0};
    for (char c : std::string("0123456789")) getenv_reply.push_back(static_cast<std::uint8_t>(c));
    // Three leading bytes and ten characters make 13, an odd length, so a zero is added. The
    // command-line reply below needs none, as 3 + 9 = 12.
    getenv_reply.push_back(0);  // 13 bytes sent as 14
    std::vector<std::uint8_t> command_line_reply = {0, 9, 0};
    for (char c : std::string("Hyperloom")) command_line_reply.push_back(static_cast<std::uint8_t>(c));
    const Case cases[] = {
        {board::iserver::write(1, "hi"), "1):hi", {0, 2, 0, 0}},
        {board::iserver::write(2, "x", 4), "4):x", {0, 1, 0, 0}},
        {board::iserver::putblock(1, "abc", 2), "2):abc", {0, 3, 0, 0}},
        {board::iserver::putblock(2, ""), "1):", {0, 0, 0, 0}},
        {board::iserver::flush(1), "", {0, 1, 0, 0}},
        {board::iserver::getenv("GEXT"), "", getenv_reply},
        {board::iserver::getenv("GEX_UNSET_VARIABLE"), "", {0, 0, 0, 0}},
        {board::iserver::command_line(), "", command_line_reply},
        {board::iserver::id(9), "", {0, 15, 1, 1, 1, 0}},
    };
    // The same requests run under both link framings, and the replies must be identical byte for
    // byte.
    for (int mode : {hyl::link_framed_fifo, hyl::link_framed_byte}) {
        protocol_control(link(), mode);
        for (const Case& c : cases) {
            board().send_iserver_now(c.request);
            testing::internal::CaptureStdout();
            handle_iserver_stuff();
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
            const auto& exchange = board().iserver_exchanges().back();
            EXPECT_TRUE(exchange.answered) << int(c.request.bytes[0]);
            EXPECT_EQ(exchange.reply, c.reply) << int(c.request.bytes[0]);
            EXPECT_EQ(isaction, c.request.bytes[0]);
        }
    }
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
    EXPECT_EQ(hyl_holding_bytes, 0);
}

TEST_F(LinkTest, GetenvValueUpToOneRecordIsServedAndLongerIsRefused) {
    // The reply puts 3 bytes in front of the value, so 1021 characters fill 1024 bytes exactly,
    // and one character more is refused instead of being cut off.
    setenv("GEX_LONG", std::string(1021, 'v').c_str(), 1);
    board().send_iserver_now(board::iserver::getenv("GEX_LONG"));
    handle_iserver_stuff();
    EXPECT_EQ(board().iserver_exchanges().back().reply.size(), 1024u);
    setenv("GEX_LONG", std::string(1022, 'v').c_str(), 1);
    board().send_iserver_now(board::iserver::getenv("GEX_LONG"));
    EXPECT_FATAL(handle_iserver_stuff(), "iserver_transaction, value of GEX_LONG too long for a reply "
                                         "(1022 bytes, at most 1021)\n"
                                         "ERROR : iserver transaction failed to transmit response\n");
}

TEST_F(LinkTest, MalformedHostServerRequestsAreRefusedWithAMessage) {
    // The refusal messages for bad tags and lengths end with the name of the last operation, so it
    // is fixed here to make the text predictable.
    set_last_op("draw scene");
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // In a write request the tag is followed by a 4-byte stream number and a 2-byte length, low
    // byte first, so text starts at byte 7. The first cases claim more bytes than the request
    // holds, such as 50 in a request of 9, or are too short to hold the fields. The last two are
    // well formed but name a stream other than 1 or 2.
    const Case cases[] = {
        {{99}, "iserver_transaction, unexpected tag (99) in draw scene\n"},
        {{13, 1, 0, 0, 0, 50, 0, 'a', 'b'}, "iserver_transaction, 50 bytes to write in a 9-byte request in draw scene\n"},
        {{24, 2, 0, 0, 0, 0xFF, 0xFF}, "iserver_transaction, 65535 bytes to write in a 7-byte request in draw scene\n"},
        {{13, 1, 0}, "iserver_transaction, short request (tag 13, 3 bytes) in draw scene\n"},
        {{32, 9, 0, 'A'}, "iserver_transaction, getenv name of 9 bytes in a 4-byte request in draw scene\n"},
        {{}, "iserver_transaction, request of 0 bytes in draw scene\n"},
        {{13, 3, 0, 0, 0, 1, 0, 'z'}, "ERROR : i860 attempting to fwrite\n"},
        {{24, 0, 0, 0, 0, 1, 0, 'z'}, "i860 error : attempt to fputblock to NOT stdout\n"},
    };
    for (const Case& c : cases) {
        board().send_iserver_now(board::iserver::raw(c.bytes));
        EXPECT_FATAL(handle_iserver_stuff(),
                     std::string(c.message) + "ERROR : iserver transaction failed to transmit response\n");
        adapter().clear_to_host();
    }
}

TEST_F(LinkTest, WriteToAnotherStreamDuringAWaitIsFatal) {
    // The same refusal as for a direct call, but met inside a receive wait, where the second line
    // names hyperloom_receive instead of the failed response.
    board().inject_iserver(board::iserver::write(3, "no"), 1);
    const auto data = wire_words({5, 100});
    hyperloom_transmit(1, data.data(), 8, 0);
    adapter().hold_input_for(2);
    int action = 0, size = 0;
    std::uint8_t reply[4];
    EXPECT_FATAL(hyperloom_receive(&action, reply, &size, sizeof reply),
                 "ERROR : i860 attempting to fwrite\nERROR : hyperloom_receive failed during iserver processing\n");
}

TEST_F(LinkTest, BoardExitEndsTheProgram) {
    board().send_iserver_now(board::iserver::exit());
    EXPECT_FATAL(handle_iserver_stuff(), "i860 has unexpectedly exited\n");
}

TEST_F(LinkTest, HeldRecordIsNeitherLostNorOvertaken) {
    // The data record is queued between two write requests, so reading on to serve "b" would mean
    // passing a reply that nobody has collected yet.
    board().send_iserver_now(board::iserver::write(1, "a"));
    board().send_data_record(1, {77});
    board().send_iserver_now(board::iserver::write(1, "b"));
    testing::internal::CaptureStdout();
    const auto flush = wire_words({1, 2});
    hyperloom_transmit(3, flush.data(), 8, 0);
    hyperloom_transmit(3, flush.data(), 8, 0);
    // The held record is 4 bytes of action and 4 of data. While it is held, a further send reads
    // no more input, which is why "b" has not been printed when the receive call returns 77.
    EXPECT_EQ(hyl_holding_bytes, 8);
    int action = 0, size = 0;
    std::uint8_t reply[4];
    hyperloom_receive(&action, reply, &size, sizeof reply);
    EXPECT_EQ(action, 1);
    EXPECT_EQ(hyl::host_word(reply), 77u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1):a");
    testing::internal::CaptureStdout();
    handle_iserver_stuff();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1):b");
}

// ---- Fatal link failures -----------------------------------------------------------------------

TEST_F(LinkTest, ShortDataRecordsAreFatalWhetherHeldOrAwaited) {
    // Four bytes hold the action word and no data, which is too short for a reply. The second half
    // of the test sends a record of length 0, met by a transmit instead of a wait.
    board().override_next_answer(1, {AnswerOverride::short_record, 0, 4});
    EXPECT_FATAL(create_node(5, 100), "ERROR : hyperloom received only 4 bytes\n");
    adapter().clear_to_host();
    board().send_raw_bytes(wire_words({0x00FF0000}));  // an empty data record waiting before a send
    const auto flush = wire_words({1, 2});
    EXPECT_FATAL(hyperloom_transmit(3, flush.data(), 8, 0), "ERROR : hyperloom received only 0 bytes\n");
}

TEST_F(LinkTimeoutTest, SilentBoardEndsTheWait) {
    board().override_next_answer(1, {AnswerOverride::none, 0, 0});
    EXPECT_FATAL(create_node(5, 100), "timeout in inRecord\nProtocol error : length word not received\n"
                                      "ERROR : hyperloom_receive timed out\n");
}

TEST_F(LinkTest, OversizeRecordIsAProtocolErrorInEveryInputPath) {
    // 1041 is one byte over the limit: the frame-acknowledgement test above gets a 1040-byte
    // record through this layer and has it rejected only later, for its contents. In the message
    // 0x0411 is 1041.
    board().override_next_answer(1, {AnswerOverride::oversize_record, 0, 1041});
    adapter().hold_input_for(3);  // the reply arrives while the host waits for it
    EXPECT_FATAL(create_node(5, 100), "Protocol error : length 1041 too big, length_word 0xff0411\n"
                                      "ERROR : hyperloom_receive timed out\n");
    // Ends the hold so that the next record is visible to the transmit at once. Its length word
    // has 0x0500, or 1280, in the low half and is refused before any data is expected.
    adapter().hold_input_for(0);
    board().send_raw_bytes(wire_words({0x80010500}));
    const auto flush = wire_words({1, 2});
    EXPECT_FATAL(hyperloom_transmit(3, flush.data(), 8, 0),
                 "Protocol error : length 1280 too big, length_word 0x80010500\n"
                 "ERROR : rcv_protocol fail during iserver handling, xmits=0\n");
}

TEST_F(LinkTimeoutTest, FailedSendIsFatal) {
    // Output stops before the first byte is accepted, so the timeout comes from the sending side
    // and not from a missing reply.
    adapter().stall_output_after(0);
    const auto flush = wire_words({1, 2});
    EXPECT_FATAL(hyperloom_transmit(3, flush.data(), 8, 0),
                 "timeout in outRecord\nERROR : send_protocol failed during hyl_transmit\n");
}

TEST(SessionWithoutLink, UseBeforeTheBootIsFatal) {
    // This test uses no fixture, so it drops any link left open by an earlier test; the transmit
    // must then stop with a message instead of using an absent device.
    QTV_device.reset();
    const auto flush = wire_words({1, 2});
    EXPECT_FATAL(hyperloom_transmit(3, flush.data(), 8, 0), "ERROR : board link not open\n");
}

}  // namespace
