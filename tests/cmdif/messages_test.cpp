// Messages and flow control: the render acknowledgement taken in lazily, the
// sync forced by the 90th command, acknowledgements serviced while sending,
// answer order, and what the calls do while the link is dead.
#include <cstring>

#include "cmdif_fixture.h"

namespace cmdif_test {
namespace {

using board::renderer::AckMode;
using board::renderer::InjectAt;
namespace iserver = board::iserver;

using MessageTest = BootedTest;

TEST_F(MessageTest, RenderIsAcknowledgedBeforeTheNextRender) {
    const std::int32_t scene = cmdif::QOBcreateScene();
    cmdif::QOBsetScene(scene);
    // The first render has nothing to wait for; the second takes in acknowledgement 1 and the
    // third takes in acknowledgement 2. The third one is sent by the board but not yet taken in,
    // hence three sent and one outstanding.
    for (int frame = 0; frame < 3; ++frame) cmdif::QOBrenderScene();
    EXPECT_EQ(board().twin().renders, 3);
    EXPECT_EQ(board().acks_sent(), 3);
    EXPECT_EQ(cmdif::acks_outstanding, 1);
    EXPECT_EQ(cmdif::ack_word_low, 2);  // the second acknowledgement, taken in by the third render
    EXPECT_EQ(last_message(), words_le({19, 0}));
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
}

// The acknowledgement shows only once the host waits for it: 89 commands go
// without reading, the 90th takes it in first.
TEST_F(MessageTest, NinetiethCommandAfterARenderForcesTheSync) {
    cmdif::QOBrenderScene();
    const std::size_t before = board().messages().size();
    // Hides the waiting acknowledgement from the look each send takes at the input. Without this
    // the first setBackGND would service it, and the sync would not be what empties the link.
    adapter().hold_input_for(1000);
    for (int i = 0; i < 89; ++i) cmdif::QOBsetBackGND(0, 0, static_cast<float>(i));
    EXPECT_GT(adapter().pending_to_host(), 0u);
    EXPECT_EQ(cmdif::acks_outstanding, 1);
    EXPECT_EQ(cmdif::commands_since_sync, 89);
    // The sync sets the count back, so it ends at 0 and not at 1, and the command itself still
    // reaches the board: 90 messages in all.
    cmdif::QOBsetBackGND(1, 1, 1);
    EXPECT_EQ(adapter().pending_to_host(), 0u);
    EXPECT_EQ(cmdif::acks_outstanding, 0);
    EXPECT_EQ(cmdif::commands_since_sync, 0);
    EXPECT_EQ(cmdif::ack_word, 1u);
    EXPECT_EQ(board().messages().size() - before, 90u);
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
}

TEST_F(MessageTest, WritesCountTwice) {
    cmdif::QOBinstance* in = cmdif::QOBcreateInstance();
    cmdif::QOBrenderScene();
    adapter().hold_input_for(1000);
    // A matrix write adds two to the count, so 44 of them make 88, just short of the limit, and
    // the 45th reaches 90. A plain command would need 90 calls for the same.
    for (int i = 0; i < 44; ++i) cmdif::QOBwriteMatrix(in);
    EXPECT_EQ(cmdif::commands_since_sync, 88);
    EXPECT_EQ(cmdif::acks_outstanding, 1);
    cmdif::QOBwriteMatrix(in);  // counts 89, sends, counts 90 and takes the acknowledgement in
    EXPECT_EQ(cmdif::acks_outstanding, 0);
    EXPECT_EQ(adapter().pending_to_host(), 0u);
    // The instance came from QOBcreateInstance and belongs to the caller.
    delete in;
}

TEST_F(MessageTest, BoardFlagsTooManyCommandsBehindAnUnreadAcknowledgement) {
    cmdif::QOBrenderScene();
    adapter().hold_input_for(100000);
    // Bypassing the count: what a host without flow control would send.
    for (int i = 0; i < 90; ++i) {
        // A well-formed setBackGND of 16 bytes, code 20. Going straight to D_putH leaves
        // commands_since_sync untouched, so no sync comes to the rescue. The 90th message is the
        // first one past the limit of 89, which is why exactly one violation is expected.
        const Bytes m = words_le({20, 0, 0, 0});
        cmdif::D_putH(255, 16, m.data());
    }
    EXPECT_EQ(board().violations(), std::vector<std::string>{"more than 89 commands behind an unread acknowledgement"});
}

TEST_F(MessageTest, AcknowledgementServicedWhileSendingWaitsForTheSync) {
    cmdif::QOBrenderScene();
    cmdif::QOBsetBackGND(0.5f, 0, 0);  // D_putH finds the acknowledgement waiting
    // Servicing and syncing are two steps. The send stores the acknowledgement and counts it in
    // serviced_acks, which is enough for QOBready to report the frame done, but acks_outstanding
    // drops only at the next sync, here the one createScene makes before its reply can be read.
    EXPECT_EQ(cmdif::serviced_acks, 1);
    EXPECT_EQ(cmdif::QOBready(), 1);
    EXPECT_EQ(cmdif::acks_outstanding, 1);
    const std::int32_t scene = cmdif::QOBcreateScene();
    EXPECT_GT(scene, 0);
    EXPECT_EQ(cmdif::serviced_acks, 0);
    EXPECT_EQ(cmdif::acks_outstanding, 0);
    EXPECT_EQ(cmdif::ack_word, 1u);
}

// Host-server packets before an acknowledgement and between its two packets
// are served; the acknowledgement is still read and kept whole.
TEST_F(MessageTest, HostServerRequestsAroundAnAcknowledgement) {
    // The last argument is the process that asks: it heads the printed text, as in "3 early", and
    // the reply is addressed to it.
    board().inject_iserver(iserver::write(1, "early\n", 3), InjectAt::before_ack);
    board().inject_iserver(iserver::getenv("GEX_NOT_SET_ANYWHERE", 4), InjectAt::inside_ack);
    cmdif::QOBrenderScene();
    ::testing::internal::CaptureStdout();
    cmdif::QOBsetBackGND(0, 0, 0);  // serves the write; the next send finds the rest
    cmdif::QOBsetBackGND(0, 0, 0);
    cmdif::QOBsetBackGND(0, 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "3 early\n");
    EXPECT_EQ(cmdif::serviced_acks, 1);
    cmdif::QOBrenderScene();
    EXPECT_EQ(cmdif::ack_word, 1u);
    // Two exchanges are injected here, so three were already on record when the test began and the
    // getenv is the last, at index 4. Its reply is a zero status, a zero length and one pad byte,
    // the answer for a variable that is not set.
    ASSERT_EQ(board().exchanges().size(), 5u);
    EXPECT_EQ(board().exchanges()[4].reply, (Bytes{0, 0, 0, 0}));
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
}

// The same when the sync reads the acknowledgement itself.
TEST_F(MessageTest, SyncServesRequestsAroundTheAcknowledgement) {
    board().inject_iserver(iserver::write(1, "a\n", 3), InjectAt::before_ack);
    board().inject_iserver(iserver::write(1, "b\n", 3), InjectAt::inside_ack);
    // Keeps the first render's packets unseen until the second render waits for its
    // acknowledgement, so the sync has to serve both requests itself and not find the
    // acknowledgement already stored.
    adapter().hold_input_for(1000);
    cmdif::QOBrenderScene();
    ::testing::internal::CaptureStdout();
    cmdif::QOBrenderScene();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "3 a\n3 b\n");
    EXPECT_EQ(cmdif::ack_word, 1u);
    EXPECT_EQ(board().acks_sent(), 2);
}

TEST_F(MessageTest, OversizeAcknowledgementIsKeptWithinItsBuffer) {
    cmdif::QOBrenderScene();
    board().release_acks();
    // Throws away the real acknowledgement, so that the forged one below is the only thing waiting
    // when the next command is sent.
    adapter().clear_to_host();
    Bytes ack = {4, 0, 1, 2, 3, 0};
    const Bytes length = words_le({300});
    ack.insert(ack.end(), length.begin(), length.end());
    // The megapacket header repeats the length in little-endian bytes: 44 + 1 * 256 = 300.
    ack.insert(ack.end(), {44, 1, 1, 2, 3, 0});
    const Bytes body = words_le({19, 0xABCD});
    ack.insert(ack.end(), body.begin(), body.end());
    // The two words already fill 8 of the 300 bytes, so 292 filler bytes follow and the packet is
    // as long as both headers claim.
    ack.resize(ack.size() + 300 - 8, 0xEE);
    board().send_raw_bytes(ack);
    ::testing::internal::CaptureStdout();
    cmdif::QOBsetBackGND(0, 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "errr - message > 256\n");
    // The stored length is cut to the 256 bytes of the buffer. The word the next render takes in
    // lies within the first 8 bytes, so it survives the cut.
    EXPECT_EQ(cmdif::ack_length, 256u);
    cmdif::QOBrenderScene();
    EXPECT_EQ(cmdif::ack_word, 0xABCDu);
}

TEST_F(MessageTest, ReadyFollowsTheFrameInFlight) {
    EXPECT_EQ(cmdif::QOBready(), 1);
    // With the acknowledgement held back the frame stays in flight and QOBready gives 0. Releasing
    // it is enough to turn the answer to 1, with no other command in between; a dead link gives 0
    // whatever is waiting.
    board().set_ack_mode(AckMode::withheld);
    cmdif::QOBrenderScene();
    EXPECT_EQ(cmdif::QOBready(), 0);
    board().release_acks();
    EXPECT_EQ(cmdif::QOBready(), 1);
    cmdif::link_alive = 0;
    EXPECT_EQ(cmdif::QOBready(), 0);
}

// A delayed acknowledgement still goes out before the reply to a later command.
TEST_F(MessageTest, AcknowledgementGoesBeforeALaterReply) {
    board().set_ack_mode(AckMode::delayed, 5);
    cmdif::QOBrenderScene();
    cmdif::QOBsetBackGND(0, 0, 0);
    const std::int32_t scene = cmdif::QOBcreateScene();
    EXPECT_GT(scene, 0);
    // The entries are command codes: 19 for the render's acknowledgement, then 15 for the
    // createScene reply. In the opposite order the host would meet an acknowledgement where it
    // expects its reply, or the reverse.
    EXPECT_EQ(board().answer_order(), (std::vector<int>{19, 15}));
    EXPECT_EQ(cmdif::acks_outstanding, 0);
}

TEST_F(MessageTest, WithheldAcknowledgementTimesOutTheNextRender) {
    board().set_ack_mode(AckMode::withheld);
    cmdif::QOBrenderScene();
    // The first render returns without waiting, so the failure shows only in the second, whose
    // sync waits for an acknowledgement that does not come. The port layer reports the time-out
    // first, then the sync ends the program.
    EXPECT_CMDIF_FATAL(cmdif::QOBrenderScene(),
                       "Link to the board timed out; commands are ignored from now on\n"
                       "ERROR: No sbus header on initial micropacket in ack in QOBrenderScene\n");
}

TEST_F(MessageTest, FailedSendIsFatalWithTheCommandAndTheCount) {
    cmdif::QOBsetBackGND(0, 0, 0);
    cmdif::QOBsetBackGND(0, 0, 0);
    // Six bytes are exactly the micropacket's header, so the send stalls before the four length
    // bytes. The 3 in the message counts the failing command along with the two that went through.
    adapter().stall_output_after(6);
    EXPECT_CMDIF_FATAL(cmdif::QOBsetBackGND(0, 0, 0),
                       "ERROR: Failed to output sbus micromessage in QOBsetBackGND (3)\n");
}

TEST_F(MessageTest, CommandsTooLongForAMessageAreRefused) {
    const std::string text(3000, 'w');
    ::testing::internal::CaptureStderr();
    // The command takes five bytes beyond the 3000 characters. It is turned down before anything
    // is sent or counted, so the link and the flow control stay as they were and the program
    // carries on.
    EXPECT_EQ(cmdif::QOBcmdString(41, text.c_str()), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Command of 3005 bytes is too long for a message in NULL\n");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(cmdif::commands_since_sync, 0);
}

TEST_F(MessageTest, InitSendsItsTenWordsAndGivesTheReplyLength) {
    EXPECT_EQ(cmdif::QOBinit(0, 640, 480, 1, -1, -1, 7, -1, -1, 0), 8);
    // Code 26 comes first, then the ten arguments in call order; -1 goes out as the word
    // 0xFFFFFFFF. The return value 8 is the length of the reply in bytes.
    EXPECT_EQ(last_message(), words_le({26, 0, 640, 480, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 7, 0xFFFFFFFFu,
                                        0xFFFFFFFFu, 0}));
    ASSERT_EQ(board().twin().inits.size(), 1u);
    EXPECT_EQ(cmdif::operation_name, std::string("QOBinit"));
}

TEST_F(MessageTest, ReadTextCopiesTheBoardsText) {
    char text[64] = {};
    EXPECT_EQ(cmdif::QOBreadText(text, sizeof text), 18);
    EXPECT_STREQ(text, "QOB renderer ready");
    char small[4] = {};
    // A buffer of 4 holds three characters and the closing zero, so the text is cut but still
    // terminated.
    cmdif::QOBreadText(small, sizeof small);
    EXPECT_STREQ(small, "QOB");
}

TEST_F(MessageTest, ServiceRequestsServesWhatIsWaiting) {
    board().send_iserver_now(iserver::write(1, "one ", 3));
    board().send_iserver_now(iserver::write(1, "two\n", 3));
    ::testing::internal::CaptureStdout();
    cmdif::QOBserviceRequests();
    // Each request served this way prints its own banner before the text. "one " has no newline,
    // so the second banner follows on the same line.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              " >>>>>>> i860 message >>>>>\n3 one  >>>>>>> i860 message >>>>>\n3 two\n");
    EXPECT_EQ(adapter().pending_to_host(), 0u);
}

TEST(MessageVersion, VersionNeedsNoLink) {
    EXPECT_EQ(cmdif::QOBversion(nullptr), 512);
    char buffer[20];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(cmdif::QOBversion(buffer), 512);
    // The text has 17 characters and two zeros follow it, 19 bytes in all. The explicit length
    // keeps both zeros in the comparison, and the 'x' in byte 20 shows that nothing is written
    // beyond them.
    EXPECT_EQ(std::string(buffer, 19), std::string("QOB v 2.0 3-10-92\0\0", 19));
    EXPECT_EQ(buffer[19], 'x');
}

TEST_F(CmdifTest, DeadLinkMessagesSendNothing) {
    // CmdifTest leaves the link dead, so no call here may reach a port. QOBinit hands back its
    // first argument, the others give 0, and QOBreadText leaves the caller's buffer as it was.
    EXPECT_EQ(cmdif::QOBinit(42, 1, 2, 3, 4, 5, 6, 7, 8, 9), 42);
    EXPECT_EQ(cmdif::QOBcmd1(15, 0, 1), 0);
    EXPECT_EQ(cmdif::QOBcmd2(21, 1, 2, 0), 0);
    EXPECT_EQ(cmdif::QOBcmdString(41, "x"), 0);
    EXPECT_EQ(cmdif::QOBsync(1), 0);
    cmdif::QOBrenderScene();
    EXPECT_EQ(cmdif::QOBready(), 0);
    char text[8] = "keep";
    EXPECT_EQ(cmdif::QOBreadText(text, sizeof text), 0);
    EXPECT_STREQ(text, "keep");
    EXPECT_TRUE(adapter().log().empty());
}

}  // namespace
}  // namespace cmdif_test
