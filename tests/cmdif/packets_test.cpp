// The sBus packets and the host service: message framing, replies with
// host-server packets before and between their packets, acknowledgements
// serviced while sending, the size limits, and every host-server request.
#include <cstdlib>

#include "cmdif_fixture.h"

namespace cmdif_test {
namespace {

using board::renderer::InjectAt;
using board::renderer::ReplyFault;
namespace iserver = board::iserver;

// Runs single host-server requests directly through Iserver_action on a booted link, which lets a
// test choose the size of the buffer that the request and its reply share.
class PacketTest : public BootedTest {
protected:

    // The host's reply to one request served with a buffer of `capacity` bytes.
    Bytes serve(const Bytes& request, std::size_t capacity = 2048) {
        std::vector<std::uint8_t> buffer(capacity);
        // The buffer must have room for the whole request, so a capacity below request.size() is
        // not allowed here.
        std::copy(request.begin(), request.end(), buffer.begin());
        // Drops what was sent earlier, so that sent() holds this one reply and nothing else.
        adapter().clear_log();
        cmdif::Iserver_action(5, buffer.data(), request.size(), capacity);
        Bytes out = sent();
        EXPECT_GE(out.size(), 6u);
        // Six header bytes come before the reply: the length, low byte first, then the process it
        // goes to, which is the 5 passed in above. The header is checked here, so callers compare
        // only the payload.
        const std::size_t n = out.size() - 6;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 6),
                  (Bytes{static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8), 5, 0, 0, 0}));
        return Bytes(out.begin() + 6, out.end());
    }
};

TEST_F(PacketTest, MessageIsAMicropacketThenAMegapacket) {
    const Bytes data = pattern(300);
    cmdif::D_putH(255, 300, data.data());
    // A micropacket has a 6-byte header and a 4-byte body that announces the length of what
    // follows. In the header, 4 and 0 are its own length, 255 the destination, 1 the source and 3
    // the type.
    Bytes expected = {4, 0, 255, 1, 3, 0};
    const Bytes length = words_le({300});
    expected.insert(expected.end(), length.begin(), length.end());
    // The second header differs only in its length: 300 goes out as 44 and 1.
    for (std::uint8_t b : {300 & 0xFF, 300 >> 8, 255, 1, 3, 0}) expected.push_back(b);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(sent(), expected);
}

TEST_F(PacketTest, DeadLinkSendsNothingAndServicesNothing) {
    board().send_iserver_now(iserver::id(2));
    cmdif::link_alive = 0;
    const Bytes data = {1, 2, 3, 4};
    cmdif::D_putH(255, 4, data.data());
    EXPECT_TRUE(sent().empty());
    // Six header bytes and the one-byte id request are still waiting. On a live link D_putH would
    // have served the request before sending.
    EXPECT_EQ(adapter().pending_to_host(), 6u + 1u);
}

// Requests may come before a reply and between its two packets: each is
// served and the reply is still read whole.
TEST_F(PacketTest, RepliesAreReadAroundHostServerRequests) {
    // The "%s" must come out as plain text: the board's bytes are data and not a format.
    board().inject_iserver(iserver::write(1, "before 100%s\n", 3), InjectAt::before_reply);
    board().inject_iserver(iserver::write(2, "between\n", 4), InjectAt::inside_reply);
    ::testing::internal::CaptureStdout();
    const std::int32_t scene = cmdif::QOBcreateScene();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "3 before 100%s\n4 between\n");
    EXPECT_GT(scene, 0);
    // The number returned must be one the board really holds, which shows the reply was not mixed
    // up with the requests around it.
    EXPECT_EQ(board().twin().scenes.count(static_cast<std::uint32_t>(scene)), 1u);
    ASSERT_EQ(board().exchanges().size(), 5u);
    // Index 3 is the first request injected here, as three exchanges are already on record. Its 13
    // is the number of bytes written: "before " is 7, "100%s" is 5, the newline 1.
    EXPECT_EQ(board().exchanges()[3].reply, (Bytes{0, 13, 0, 0}));
    EXPECT_EQ(board().exchanges()[4].destination, 4);
}

TEST_F(PacketTest, ReplySizeLimits) {
    // 512 bytes is the longest reply taken; the first case below sends 513, one more than that.
    board().fault_next_reply(15, ReplyFault::exactly_512);
    EXPECT_GT(cmdif::QOBcreateScene(), 0);
    EXPECT_EQ(cmdif::reply_length, 512);

    struct Case {
        ReplyFault fault;
        std::string message;
    };
    // Each reply breaks one check: a body over 512 bytes, a micropacket that does not hold 4
    // bytes, two packets that disagree on the length, and a megapacket of 2049 bytes, one more
    // than the 2048-byte message buffer.
    const Case cases[] = {
        {ReplyFault::huge, "error, huge packet 513 in QOBcreateScene"},
        {ReplyFault::micro_not_4, "expected sBus length of 4, got 5 in QOBcreateScene\n"},
        {ReplyFault::mismatch, "Size mismatch (8, 12) in QOBcreateScene\n"},
        {ReplyFault::outrageous, "outrageous mega packet length 2049 in QOBcreateScene\n"},
    };
    for (const Case& c : cases) {
        board().fault_next_reply(15, c.fault);
        EXPECT_CMDIF_FATAL(cmdif::QOBcreateScene(), c.message);
        // The fatal call ends a child process, so this process's board still has the fault armed.
        // A reply that passes takes its place and the call below uses it up, leaving the next case
        // a clean start.
        board().fault_next_reply(15, ReplyFault::exactly_512);  // undone in the parent
        cmdif::QOBcreateScene();
    }
}

TEST_F(PacketTest, MissingReplyIsFatalAfterTheTimeOut) {
    // The board sends no reply at all, so the wait for the first packet can end only through the
    // port time-out.
    board().fault_next_reply(15, ReplyFault::none);
    EXPECT_CMDIF_FATAL(cmdif::QOBcreateScene(), "No sbus header on initial micropacket in QOBcreateScene\n");
}

// A request longer than the buffer it is read into is cut at the buffer; a
// write whose count runs past its packet prints what the packet holds.
TEST_F(PacketTest, LongPacketsAreCutAtTheirBuffer) {
    // 40000 bytes: read as a signed 16-bit length it would be negative.
    Bytes request = {iserver::tag_write, 1, 0, 0, 0, 0xFF, 0xFF};  // count 65535
    request.resize(40000, 'a');                                    // the packet holds less
    Bytes packet = request;
    // 40000 is 0x9C40, sent as 0x40 and 0x9C; the header names destination 1, source 6 and type 0,
    // the type of host-server requests.
    packet.insert(packet.begin(), {static_cast<std::uint8_t>(request.size() & 0xFF),
                                   static_cast<std::uint8_t>(request.size() >> 8), 1, 6, 0, 0});
    board().send_raw_bytes(packet);
    adapter().clear_log();
    ::testing::internal::CaptureStdout();
    cmdif::D_getRequest(cmdif::message_buffer.get(), cmdif::message_buffer_size);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Of the 2048 bytes kept, 7 are the tag, the stream number and the count, which leaves 2041
    // characters to print although the count says 65535.
    EXPECT_EQ(out, " >>>>>>> i860 message >>>>>\n6 " + std::string(2048 - 7, 'a'));
    // The reply reports what was printed and not what was asked for: 2041 is 0x07F9, low byte
    // first.
    EXPECT_EQ(sent(), (Bytes{4, 0, 6, 0, 0, 0, 0, 0xF9, 0x07, 0}));  // 2041 written
}

TEST_F(PacketTest, HostServerRequestsAndTheirReplies) {
    ::setenv("GEX_FIVE", "abcde", 1);
    ::setenv("GEX_FOUR", "abcd", 1);
    ::unsetenv("GEX_UNSET");
    struct Case {
        const char* name;
        Bytes request;
        Bytes reply;
        std::string printed;
    };
    // Most replies are a zero status, a 16-bit length and the text, padded with a zero to an even
    // size: four letters take 3 + 4 + 1 = 8 bytes, five take 3 + 5 = 8 with no pad. Flush answers
    // with three bytes and id with five. The name that claims 50 bytes is cut at the 8 its packet
    // holds.
    const Case cases[] = {
        {"write", iserver::write(1, "hi").bytes, {0, 2, 0, 0}, "5 hi"},
        {"write to stderr", iserver::write(2, "e%d").bytes, {0, 3, 0, 0}, "5 e%d"},
        {"put block", iserver::putblock(1, "blk").bytes, {0, 3, 0, 0}, "5 blk"},
        {"flush", iserver::flush(1).bytes, {0, 1, 0}, ""},
        {"getenv of 5", iserver::getenv("GEX_FIVE").bytes, {0, 5, 0, 'a', 'b', 'c', 'd', 'e'}, ""},
        {"getenv of 4", iserver::getenv("GEX_FOUR").bytes, {0, 4, 0, 'a', 'b', 'c', 'd', 0}, ""},
        {"getenv unset", iserver::getenv("GEX_UNSET").bytes, {0, 0, 0, 0}, ""},
        {"getenv name past packet", {iserver::tag_getenv, 50, 0, 'G', 'E', 'X', '_', 'F', 'O', 'U', 'R'},
         {0, 4, 0, 'a', 'b', 'c', 'd', 0}, ""},
        {"command line", iserver::command_line().bytes, {0, 9, 0, 'P', 'C', '-', 'T', 'e', 's', 's', 'e', 'l'}, ""},
        {"id", iserver::id().bytes, {0, 14, 1, 1, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(serve(c.request), c.reply);
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    }
    ::unsetenv("GEX_FIVE");
    ::unsetenv("GEX_FOUR");
}

TEST_F(PacketTest, GetenvReplyIsBoundedByItsBuffer) {
    ::setenv("GEX_LONG", std::string(600, 'v').c_str(), 1);
    const Bytes reply = serve(iserver::getenv("GEX_LONG").bytes, 256);
    ::unsetenv("GEX_LONG");
    ASSERT_EQ(reply.size(), 256u);
    // The value is cut from 600 to 252 bytes, and the length field gives the cut size. With the
    // status, two length bytes and one pad byte that makes 3 + 252 + 1 = 256, the whole buffer.
    EXPECT_EQ(reply[1] | (reply[2] << 8), 252);
}

TEST_F(PacketTest, BadRequestsAreFatal) {
    // Fatal messages name the current operation; the unknown-tag case below expects to find this
    // one.
    cmdif::operation_name = "QOBtest";
    // Tag 24 with stream 2 and one byte of data. A put block is taken for stream 1 only, whereas a
    // write may also go to stream 2.
    std::uint8_t putblock[] = {24, 2, 0, 0, 0, 1, 0, 'x'};
    EXPECT_CMDIF_FATAL(cmdif::Iserver_action(1, putblock, sizeof putblock, sizeof putblock),
                       "Can only fputblock to stdout\n");
    // Tag 13, a write, to stream 3: beyond both streams a write accepts, and refused with the same
    // text as the put block.
    std::uint8_t write3[] = {13, 3, 0, 0, 0, 1, 0, 'x'};
    EXPECT_CMDIF_FATAL(cmdif::Iserver_action(1, write3, sizeof write3, sizeof write3),
                       "Can only fputblock to stdout\n");
    std::uint8_t exit_request[64] = {35};
    EXPECT_CMDIF_FATAL(cmdif::Iserver_action(1, exit_request, 1, sizeof exit_request),
                       "iserver_transaction, bad vibes (35) in QOBtest\n");
    // The fifth byte gives type 3, as replies and acknowledgements have. D_getRequest takes only
    // type 0, so a reply arriving here is fatal and is not skipped.
    board().send_raw_bytes({4, 0, 1, 2, 3, 0, 0, 0, 0, 0});
    EXPECT_CMDIF_FATAL(cmdif::D_getRequest(cmdif::message_buffer.get(), 2048), "expected iserver message!\n");
}

TEST_F(PacketTest, BootMessageGivesItsTypeSourceAndLength) {
    // Header bytes: length 3, destination 1, source 9, type 7. The type becomes the return value,
    // the other two go out through the pointers.
    board().send_raw_bytes({3, 0, 1, 9, 7, 0, 'a', 'b', 'c'});
    std::int32_t source = 0, length = 0;
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(cmdif::D_getBootMessage(&source, &length, buffer, sizeof buffer), 7);
    EXPECT_EQ(source, 9);
    EXPECT_EQ(length, 3);
    adapter().set_output_ready(true);
    ::testing::internal::CaptureStderr();
    // Nothing is waiting any more, so the read times out and gives -1, where other readers end the
    // program. The capture keeps the time-out message out of the test output.
    EXPECT_EQ(cmdif::D_getBootMessage(&source, &length, buffer, sizeof buffer), -1);
    ::testing::internal::GetCapturedStderr();
}

TEST_F(PacketTest, GetAnyGivesTheReplyingProcess) {
    // Two packets from process 7, both with a 4-byte body: the first body announces a length of 4,
    // the second is the data. The return value 3 is the type.
    board().send_raw_bytes({4, 0, 1, 7, 3, 0, 4, 0, 0, 0, 4, 0, 1, 7, 3, 0, 1, 2, 3, 4});
    std::int32_t source = 0, length = 0;
    EXPECT_EQ(cmdif::D_getAny(&source, &length, cmdif::message_buffer.get(), 2048), 3);
    EXPECT_EQ(source, 7);
    EXPECT_EQ(length, 4);
}

TEST_F(PacketTest, BuggetHTracesWhatItReads) {
    const Bytes request = iserver::flush(1, 4).bytes;
    Bytes bytes = {static_cast<std::uint8_t>(request.size()), 0, 1, 4, 0, 0};
    bytes.insert(bytes.end(), request.begin(), request.end());
    // The real message is already queued behind the flush request, so one call has to serve the
    // request, go back to reading and then return the message.
    for (std::uint8_t b : {4, 0, 1, 7, 3, 0, 4, 0, 0, 0, 4, 0, 1, 7, 3, 0, 9, 9, 9, 9}) bytes.push_back(b);
    board().send_raw_bytes(bytes);
    std::int32_t length = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cmdif::D_buggetH(&length, cmdif::message_buffer.get(), 2048), 3);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(length, 4);
    // Only the start of the trace is compared, because it goes on with a buffer address that
    // changes from run to run. The first length is 5, the flush request's tag and stream number;
    // the second is the micropacket of the real message.
    EXPECT_EQ(out.rfind("D_buggetH, micropacket length 0x5\nD_buggetH, iserver D_buggetH, micropacket length 0x4\n"
                        "D_buggetH, real message \nD_buggetH, about to extract bigl from h at 0x",
                        0),
              0u)
        << out;
}

}  // namespace
}  // namespace cmdif_test
