// The port routines of the 1994 link on the emulated adapter.
#include <gtest/gtest.h>

#include "session94.h"

using namespace gex94;

// Drives the port routines directly, below the record layer, and checks what they put on the link
// and how they report failure. The adapter's event log shows outgoing traffic, while the board
// supplies raw bytes or a faulty reply as input. The send and receive routines return 1 on success
// and 0 on failure.
class Ports94 : public ::testing::TestWithParam<Edition> {
protected:
    test94::Session94 session{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Editions, Ports94, ::testing::ValuesIn(all_editions), test94::edition_param_name);

TEST_P(Ports94, TheWordPortTakesWholeWordsThenTheLengthWord) {
    board::LinkAdapter& adapter = session.adapter();
    adapter.set_logging(true);
    const std::uint8_t data[5] = {1, 2, 3, 4, 5};
    // Five bytes are rounded up to eight and leave as four words, low byte first: 1 and 2 become
    // 0x0201, and the lone 5 becomes 0x0005. The first argument then goes out as four single
    // bytes, lowest first.
    EXPECT_EQ(do_outsw(0x12345678u, 0x150, data, 5), 1);
    std::vector<board::PortEvent> words, bytes;
    for (const auto& e : adapter.log()) {
        if (e.kind == board::PortEvent::word) words.push_back(e);
        if (e.kind == board::PortEvent::data_byte) bytes.push_back(e);
    }
    const std::vector<board::PortEvent> expected_words = {
        {board::PortEvent::word, 0x0201}, {board::PortEvent::word, 0x0403},
        {board::PortEvent::word, 0x0005}, {board::PortEvent::word, 0x0000}};
    EXPECT_EQ(words, expected_words);  // rounded up with zeros, not with what follows the data
    const std::vector<board::PortEvent> expected_bytes = {
        {board::PortEvent::data_byte, 0x78}, {board::PortEvent::data_byte, 0x56},
        {board::PortEvent::data_byte, 0x34}, {board::PortEvent::data_byte, 0x12}};
    EXPECT_EQ(bytes, expected_bytes);

    adapter.clear_log();
    // A first argument of 0 means that no length word is sent, so the log may hold no data bytes
    // at all.
    EXPECT_EQ(do_outsw(0, 0x150, data, 4), 1);
    for (const auto& e : adapter.log()) EXPECT_NE(e.kind, board::PortEvent::data_byte);
}

TEST_P(Ports94, AnAdapterThatNeverTakesAByteFails) {
    session.adapter().set_output_ready(false);
    const std::uint8_t data[4] = {};
    EXPECT_EQ(do_outsw(1, 0x150, data, 4), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(outputOrFail(7), 0);
    EXPECT_EQ(outRecord(data, 4), 0);
    std::uint8_t byte = 0;
    // This one fails for want of input: the board has sent nothing to read.
    EXPECT_EQ(inputOrFail(&byte), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Fail in outputOrFail\n"), std::string::npos);
    EXPECT_NE(out.find("timeout in outRecord\n"), std::string::npos);
    EXPECT_NE(out.find("Fail in inputOrFail\n"), std::string::npos);
}

TEST_P(Ports94, SingleBytesInAndOut) {
    session.board().send_raw_bytes({0x42});
    std::uint8_t byte = 0;
    EXPECT_EQ(inputReady(), 1);
    EXPECT_EQ(inputOrFail(&byte), 1);
    EXPECT_EQ(byte, 0x42);
    // Reading the only byte empties the link, so the ready state must drop again.
    EXPECT_EQ(inputReady(), 0);
    EXPECT_EQ(outputOrFail(0), 1);
}

TEST_P(Ports94, AReplyTooLongForTheBufferIsAProtocolError) {
    // Set before the create is transmitted, because that is the request whose answer it replaces.
    session.board().override_next_answer(1, {board::AnswerOverride::oversize_record, 0, 1041});
    int channel = 0, size = 0, raw = 0;
    hyl_transmit(1, "\x02\0\0\0", 4, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(receive_protocol(&channel, iserver_buffer, max_receive_bytes, &size, &raw), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "protocol error, length 1041 too big\n");
}
