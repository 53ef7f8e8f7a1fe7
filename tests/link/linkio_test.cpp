/*
 * Runs the link layer against an emulated board and checks the bytes, words, polls, flags and
 * messages that its calls produce. The fixture opens the link in framed FIFO mode, so a test that
 * needs the byte or raw form switches the mode first. Many tests clear the adapter log just before
 * the call under test, so that only its own port traffic is compared. Sent records are judged
 * twice, from the port log and from what the board decoded, while received ones are queued on the
 * board beforehand. The time-out fixture has a clock that jumps 1000 ticks per read, so a stalled
 * transfer gives up after one round of polls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/default_board.h"
#include "lib/link/endian.h"
#include "lib/link/linkio.h"
#include "lib/link/record_protocol.h"
#include "link_support.h"
#include "platform/device_provider.h"

namespace {

using board::PortEvent;
using link_test::LinkTest;
using link_test::LinkTimeoutTest;
using link_test::wire_words;

// ---- Port map ------------------------------------------------------------------

TEST(LinkDevicePorts, MapFollowsTheBase) {
    // With an empty provider in place, opening the base brings up no board, and a device is still
    // returned. Just the port arithmetic is under test.
    platform::ScopedDeviceProvider none({});
    auto device = initDevice("2a0");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->base, 0x2A0);
    EXPECT_EQ(device->in_data, 0x2A0);
    EXPECT_EQ(device->out_data, 0x2A1);
    EXPECT_EQ(device->in_status, 0x2A2);
    EXPECT_EQ(device->out_status, 0x2A3);
    EXPECT_EQ(device->reset_line, 0x2B0);
    EXPECT_EQ(device->analyse_line, 0x2B1);
    // Together the two checks rule out plain addition: 0x154 + 4 would be 0x158, while the
    // expected 0x150 is the base with bit 2 flipped.
    EXPECT_EQ(hyl::word_port(0x150), 0x154);
    EXPECT_EQ(hyl::word_port(0x154), 0x150);
}

TEST(LinkDevicePorts, BaseTextIsCheckedBeforeAnyPortIsDriven) {
    struct Case {
        const char* text;
        int base;  // -1: refused
    };
    // The text is hexadecimal, with or without 0x, and blanks around it are accepted, but a sign
    // or trailing letters are not. The upper bound comes from the port map, which reaches base +
    // 0x11: 0xFFEE + 0x11 is 0xFFFF, the last 16-bit port, while 0xFFEF would run past it.
    const Case cases[] = {
        {"150", 0x150}, {"0x150", 0x150}, {" 150\n", 0x150}, {"FFEE", 0xFFEE}, {"ffee", 0xFFEE},
        {"", -1},       {"zz", -1},       {"150zz", -1},     {"-150", -1},     {"10000", -1},
        {"FFEF", -1},   {"0x", -1},       {nullptr, -1},
    };
    for (const Case& c : cases) {
        const auto base = hyl::parse_link_base(c.text);
        EXPECT_EQ(base ? static_cast<int>(*base) : -1, c.base) << (c.text ? c.text : "(null)");
    }
    platform::ScopedDeviceProvider none({});
    testing::internal::CaptureStdout();
    // The last character is the letter O and not a zero, so the text is not a hexadecimal number.
    // The message has to quote it as given.
    EXPECT_FALSE(initDevice("15O"));
    EXPECT_FALSE(protocol_init("x"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to init kzi interface device 15O\nFailed to init kzi interface device x\n");
}

TEST(LinkDevicePorts, OpeningAnUnclaimedBaseAsksForTheDefaultBoard) {
    board::install_default_board(board::ActionList::current);
    {
        auto handle = protocol_init("150");
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->fifo, 0);
        EXPECT_EQ(handle->framed, 0);
        board::HyperloomBoard* b = board::default_board(0x150);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(platform::port_owner(0x150), &b->adapter());
        // 0x161 is base + 0x11, the analyse line and the last port of the map, so both ends of the
        // claimed range are checked.
        EXPECT_EQ(platform::port_owner(0x161), &b->adapter());
        // A second open of the same base finds the same board.
        auto again = protocol_init("150");
        EXPECT_EQ(board::default_board(0x150), b);
        EXPECT_EQ(b->action_list(), board::ActionList::current);
    }
    // Both handles were destroyed at the closing brace above, so no open link is left on the
    // boards when they are removed.
    board::remove_default_boards();
    EXPECT_EQ(platform::port_owner(0x150), nullptr);
    EXPECT_EQ(board::default_board(0x150), nullptr);
}

// ---- Adapter control -------------------------------------------------------------

TEST_F(LinkTest, ResetDrivesTheLinesInOrderAndHoldsEachForATick) {
    adapter().clear_log();
    const platform::Ticks before = clock_.reads();
    EXPECT_EQ(protocol_control(link(), hyl::link_reset), 1);
    // Each resetLoop reads the clock until its value has changed twice.
    EXPECT_EQ(clock_.reads() - before, 6);
    // The analyse line goes low before the reset pulse starts, and both status registers are
    // written while reset is still high. Comparing the whole log also shows that no other logged
    // event slipped in between.
    const std::vector<PortEvent> expected = {
        {PortEvent::analyse_line, 0}, {PortEvent::reset_line, 0},       {PortEvent::reset_line, 1},
        {PortEvent::in_status_write, 0}, {PortEvent::out_status_write, 0}, {PortEvent::reset_line, 0},
    };
    EXPECT_EQ(adapter().log(), expected);
    EXPECT_EQ(board().resets(), 1);
    // Flags stay as they were.
    EXPECT_EQ(link()->fifo, 1);
    EXPECT_EQ(link()->framed, 1);
}

TEST_F(LinkTest, ModesSetTheFlagsAndTheInputTestReportsWaitingBytes) {
    struct Case {
        int mode, fifo, framed;
    };
    // Modes 5 and 99 act like 3: the call still returns 1 and clears both flags. The last case
    // therefore leaves the link unframed, which the final check of this test relies on.
    for (const Case& c : {Case{1, 0, 1}, Case{2, 1, 1}, Case{3, 0, 0}, Case{5, 0, 0}, Case{99, 0, 0}}) {
        EXPECT_EQ(protocol_control(link(), c.mode), 1) << c.mode;
        EXPECT_EQ(link()->fifo, c.fifo) << c.mode;
        EXPECT_EQ(link()->framed, c.framed) << c.mode;
    }
    EXPECT_EQ(protocol_control(link(), hyl::link_input_test), 0);
    board().send_data_record(1, {5});
    EXPECT_EQ(protocol_control(link(), hyl::link_input_test), 1);
    EXPECT_EQ(link()->framed, 0);  // the test changes nothing
}

// ---- Byte moves ---------------------------------------------------------------------

TEST_F(LinkTest, EmptyMovesSucceedWithoutTouchingAPort) {
    adapter().clear_log();
    std::uint8_t byte = 0;
    // A zero length returns 1 before the first status poll, so callers need no check of their own
    // for empty data, and a stalled board cannot make an empty move time out.
    EXPECT_EQ(outRecord(link()->device.get(), &byte, 0), 1);
    EXPECT_EQ(inRecord(link()->device.get(), &byte, 0), 1);
    EXPECT_TRUE(adapter().log().empty());
    EXPECT_EQ(adapter().input_status_reads(), 0u);
    EXPECT_EQ(adapter().output_status_reads(), 0u);
}

TEST_F(LinkTest, Outint32SendsLowByteFirstAndOutswPairsBytesIntoWords) {
    adapter().clear_log();
    EXPECT_EQ(outint32(link()->device.get(), 0x11223344), 1);
    EXPECT_EQ(data_bytes(), (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11}));
    const std::uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    // The earlier byte goes into the low half of each word, so 1 and 2 become 0x0201. Byte 7 has
    // no partner and is dropped, which means a caller with an odd length has to pad first.
    do_outsw(link()->device.get(), bytes, 7);  // whole words only
    EXPECT_EQ(port_words(), (std::vector<std::uint16_t>{0x0201, 0x0403, 0x0605}));
}

TEST_F(LinkTimeoutTest, OutputTimesOutAfterOneRoundOfPollsOnceFiveSecondsHavePassed) {
    adapter().set_output_ready(false);
    const std::uint8_t bytes[2] = {1, 2};
    testing::internal::CaptureStdout();
    EXPECT_EQ(outRecord(link()->device.get(), bytes, 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "timeout in outRecord\n");
    // One round of 40000 polls belongs to the first byte alone. The call gives up there and does
    // not start polling for the second.
    EXPECT_EQ(adapter().output_status_reads(), 40000u);
    testing::internal::CaptureStdout();
    // The message names outRecord here too: outint32 sends its four bytes through that function
    // and passes the 0 back.
    EXPECT_EQ(outint32(link()->device.get(), 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "timeout in outRecord\n");
}

TEST_F(LinkTimeoutTest, InputTimesOutWhenTheBoardStaysSilent) {
    std::uint8_t bytes[4];
    testing::internal::CaptureStdout();
    EXPECT_EQ(inRecord(link()->device.get(), bytes, 4), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "timeout in inRecord\n");
    EXPECT_EQ(adapter().input_status_reads(), 40000u);
}

// An adapter whose input shows a byte only after exactly 40000 empty polls.
struct SlowInput : platform::PortDevice {
    int polls = 0;
    int bytes_read = 0;
    std::uint8_t read8(platform::Port port) override {
        if (port == 0x152) {
            // Polls 1 to 40000 answer 0 and poll 40001 answers 1, after which the count starts
            // again. Every byte thus costs the reader one complete empty round, and with it one
            // look at the clock.
            if (++polls <= hyl::poll_budget) return 0;
            polls = 0;
            return 1;
        }
        if (port == 0x150) ++bytes_read;
        return 0x5A;
    }
    void write8(platform::Port, std::uint8_t) override {}
};

TEST(LinkTimeout, BudgetCountsFromTheStartOfTheCallNotPerByte) {
    SlowInput slow;
    // Eighteen ports cover base to base + 0x11, the full map that initDevice works out.
    platform::PortClaim claim(0x150, 18, slow);
    platform::SteppingClock clock(200);  // one clock read per byte: 200, 400, 600 ticks
    platform::ScopedClock scoped(clock);
    auto device = initDevice(0x150);
    std::uint8_t bytes[4];
    testing::internal::CaptureStdout();
    EXPECT_EQ(inRecord(device.get(), bytes, 4), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "timeout in inRecord\n");
    // The rounds for the first two bytes end at 200 and 400 ticks, within the limit, and the third
    // ends at 600 and gives up. If the time were counted afresh for each byte, every wait would
    // take 200 ticks and all four bytes would arrive.
    EXPECT_EQ(slow.bytes_read, 2);
}

// ---- Sending records -----------------------------------------------------------------

TEST_F(LinkTest, FramedByteDataRecordIsLengthWordActionThenData) {
    protocol_control(link(), hyl::link_framed_byte);
    adapter().clear_log();
    const auto data = wire_words({5, 0x1234});
    EXPECT_EQ(send_protocol(link(), 7, data.data(), 1, 8, 0, 1), 1);
    // The length field 0x0C counts the 4-byte action word together with the 8 data bytes. With the
    // length word itself, 16 bytes go to the data register.
    auto expected = wire_words({0x00FF000C, 1, 5, 0x1234});  // channel 255 whatever was asked
    EXPECT_EQ(data_bytes(), expected);
    EXPECT_TRUE(port_words().empty());
    // The counter is global, and its value of 1 rests on the fixture starting each test with a
    // fresh session.
    EXPECT_EQ(good_sends, 1);
    ASSERT_EQ(board().records().size(), 1u);
    EXPECT_EQ(board().records()[0].action, 1);
    EXPECT_FALSE(board().records()[0].fifo);
    EXPECT_TRUE(board().violations().empty());
}

TEST_F(LinkTest, ConvertedPayloadOnABigEndianHostGoesOutInWireOrder) {
    protocol_control(link(), hyl::link_framed_byte);
    const std::uint8_t host_order[4] = {0x11, 0x22, 0x33, 0x44};  // the word 0x11223344 stored high byte first
    gex_little_endian = 0;
    // The last argument, 0, asks for conversion. With the flag cleared each payload word is
    // reversed on its way out, so 11 22 33 44 leaves as 44 33 22 11, which is low byte first. The
    // flag is global and goes back to 1 straight after the call.
    send_protocol(link(), 255, host_order, 3, 4, 0, 0);
    gex_little_endian = 1;
    ASSERT_EQ(board().records().size(), 1u);
    EXPECT_EQ(board().records()[0].word(0), 0x11223344u);
}

TEST_F(LinkTest, OddHostServerReplyIsPaddedWithAZeroByteInBothForms) {
    // The byte after the reply in the caller's buffer must not go out.
    const std::uint8_t reply[4] = {0, 5, 0, 0xEE};
    // Each reply needs a request to answer, so the board sends two: one answered on channel 1 in
    // byte form, and one on channel 4 in FIFO form. The host does not read them here, and they are
    // cleared from the queue before the replies go out.
    board().send_iserver_now(board::iserver::write(1, "hello"));
    board().send_iserver_now(board::iserver::write(1, "hello", 4));
    adapter().clear_to_host();
    for (int fifo : {0, 1}) {
        protocol_control(link(), fifo ? hyl::link_framed_fifo : hyl::link_framed_byte);
        adapter().clear_log();
        EXPECT_EQ(send_protocol(link(), fifo ? 4 : 1, reply, 0, 3, 1, 1), 1);
        if (fifo) {
            // A host-server reply has no action word in front. Bytes 0 and 5 pair into 0x0500, and
            // the last 0 pairs with the padding into 0x0000. If the caller's next byte leaked out,
            // the second word would be 0xEE00.
            EXPECT_EQ(port_words(), (std::vector<std::uint16_t>{0x0500, 0x0000}));
            EXPECT_EQ(data_bytes(), wire_words({0xC0040004}));
        } else {
            // The first four bytes are the length word 0x80010004, low byte first: bit 31 marks a
            // host-server record, 1 is the channel, and 4 is the length after padding, not the 3
            // that was passed in.
            EXPECT_EQ(data_bytes(), (std::vector<std::uint8_t>{0x04, 0x00, 0x01, 0x80, 0, 5, 0, 0}));
        }
    }
    ASSERT_EQ(board().iserver_exchanges().size(), 2u);
    for (const auto& e : board().iserver_exchanges()) {
        EXPECT_TRUE(e.answered);
        EXPECT_EQ(e.reply, (std::vector<std::uint8_t>{0, 5, 0, 0}));
    }
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
    EXPECT_EQ(good_sends, 0);  // replies are not data records
}

TEST_F(LinkTest, FifoDataRecordGoesThroughTheWordPortThenTheLengthWord) {
    adapter().clear_log();
    // Six payload bytes; the two bytes after them in the caller's buffer are not sent.
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE};
    EXPECT_EQ(send_protocol(link(), 255, data, 40, 6, 0, 1), 1);
    // Action 40 leads as a 32-bit word, split into 40 and 0. Action and data make 4 + 6 = 10
    // bytes, but the port gets 12, because the last word is zero filling up to a whole 32-bit
    // word. The length word still says 10.
    EXPECT_EQ(port_words(), (std::vector<std::uint16_t>{40, 0, 0x0201, 0x0403, 0x0605, 0x0000}));
    EXPECT_EQ(data_bytes(), wire_words({0x40FF000A}));
    // The length word comes last, after every word.
    EXPECT_EQ(adapter().log().back().kind, PortEvent::data_byte);
    ASSERT_EQ(board().records().size(), 1u);
    EXPECT_TRUE(board().records()[0].fifo);
    EXPECT_EQ(board().records()[0].data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(board().violations().empty());
}

TEST_F(LinkTest, FullRecordsFitInBothFormsWithAndWithoutConversion) {
    std::vector<std::uint8_t> data(hyl::max_send_data);
    // The pattern steps by 7 and wraps at 256, so bytes that were lost, shifted or swapped would
    // show up in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    for (int mode : {hyl::link_framed_byte, hyl::link_framed_fifo})
        for (int noconv : {0, 1}) {
            protocol_control(link(), mode);
            EXPECT_EQ(send_protocol(link(), 255, data.data(), 3, hyl::max_send_data, 0, noconv), 1);
        }
    ASSERT_EQ(board().records().size(), 4u);
    // On a little-endian host conversion leaves the bytes as they are, so all four runs must
    // deliver the same data.
    for (const auto& r : board().records()) EXPECT_EQ(r.data, data);
    EXPECT_TRUE(board().violations().empty());
}

TEST_F(LinkTest, RecordsAboveTheLimitAreFatalInEveryFramedForm) {
    std::vector<std::uint8_t> data(hyl::max_send_data + 1);
    for (int mode : {hyl::link_framed_byte, hyl::link_framed_fifo}) {
        protocol_control(link(), mode);
        // One byte over the limit ends the program, whereas a time-out just returns 0. The check
        // runs the call in a child process, so the loop can go on to the second mode.
        EXPECT_FATAL(send_protocol(link(), 255, data.data(), 3, 1025, 0, 1),
                     "Attempt to send 1025 bytes in packet, dying!!\n");
    }
}

TEST_F(LinkTest, RawModeSendsBytesAsTheyAreWithoutLimit) {
    protocol_control(link(), hyl::link_raw);
    std::vector<std::uint8_t> data(2000, 0x42);
    adapter().clear_log();
    // 2000 bytes is above the framed limit of 1024 and still passes. No length word or action word
    // is added, so the data register sees the payload alone.
    EXPECT_EQ(send_protocol(link(), 0, data.data(), 0, 2000, 0, 0), 1);
    EXPECT_EQ(data_bytes(), data);
    EXPECT_TRUE(port_words().empty());
}

TEST_F(LinkTimeoutTest, EachStageOfAByteRecordReportsItsFailure) {
    protocol_control(link(), hyl::link_framed_byte);
    const auto data = wire_words({1, 2});
    struct Case {
        std::size_t budget;
        const char* message;
    };
    // The budget is the number of bytes the adapter accepts before it stalls. With 0 the length
    // word fails, with 4 the length word is out and the action tag fails, and with 10 the data
    // stops after two of its eight bytes.
    const Case cases[] = {
        {0, "timeout in outRecord\nsend_protocol failed to squirt length word, good_sends=0\n"},
        {4, "timeout in outRecord\nsend_protocol failed to squirt action tag, good_sends=0\n"},
        {10, "timeout in outRecord\nsend_protocol failed to squirt data, good_sends=0\n"},
    };
    for (const Case& c : cases) {
        adapter().stall_output_after(c.budget);
        testing::internal::CaptureStdout();
        EXPECT_EQ(send_protocol(link(), 255, data.data(), 1, 8, 0, 1), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    }
    // FIFO form: only the closing length word is polled.
    protocol_control(link(), hyl::link_framed_fifo);
    // The action and data have already gone through the word port when the budget starts to count.
    // Two bytes of the length word get out and the third stalls, and this form adds no message of
    // its own to the one from outRecord.
    adapter().stall_output_after(2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(send_protocol(link(), 255, data.data(), 1, 8, 0, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "timeout in outRecord\n");
}

// ---- Receiving records -------------------------------------------------------------------

struct Received {
    int ok, channel, size, raw;
};

Received receive(LinkProtocol* link, std::uint8_t* buffer, std::size_t capacity) {
    // The -1 marks stay where receive_protocol returns without filling a field, so an unset field
    // differs from a real 0.
    Received r{0, -1, -1, -1};
    r.ok = receive_protocol(link, &r.channel, buffer, capacity, &r.size, &r.raw);
    return r;
}

TEST_F(LinkTest, ReceivedRecordsGiveChannelLengthAndKind) {
    std::uint8_t buffer[hyl::max_receive_payload];
    board().send_data_record(1, {0x1234});
    Received r = receive(link(), buffer, sizeof buffer);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.channel, 255);
    // The size includes the action word: 4 bytes for action 1 and 4 for the value 0x1234. The
    // action stays in the buffer as its first word.
    EXPECT_EQ(r.size, 8);
    EXPECT_EQ(r.raw, 0);
    EXPECT_EQ(hyl::host_word(buffer), 1u);
    EXPECT_EQ(hyl::host_word(buffer + 4), 0x1234u);
    EXPECT_EQ(last_length_word, 0x00FF0008u);

    board().send_iserver_now(board::iserver::id(6));
    r = receive(link(), buffer, sizeof buffer);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.channel, 6);
    // A host-server request carries no action word, so its single byte 42 is the whole payload.
    EXPECT_EQ(r.size, 1);
    EXPECT_EQ(r.raw, 1);
    EXPECT_EQ(buffer[0], 42);
}

TEST_F(LinkTest, LengthLimitIs1040BytesAndTheBuffersRoom) {
    std::vector<std::uint8_t> buffer(2048);
    auto send_payload = [&](std::size_t bytes) {
        // The record is built by hand: a length word with channel 255 in bits 16 to 23, then the
        // filler. The resize keeps the four header bytes and adds the rest as 0x11.
        std::vector<std::uint8_t> raw = wire_words({static_cast<std::uint32_t>(bytes) | 0x00FF0000u});
        raw.resize(4 + bytes, 0x11);
        board().send_raw_bytes(raw);
    };
    send_payload(1040);
    EXPECT_EQ(receive(link(), buffer.data(), buffer.size()).size, 1040);

    send_payload(1041);
    testing::internal::CaptureStdout();
    EXPECT_EQ(receive(link(), buffer.data(), buffer.size()).ok, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Protocol error : length 1041 too big, length_word 0xff0411\n");
    // The refused record's payload is still queued. Without this the next receive would take
    // filler bytes for a length word.
    adapter().clear_to_host();

    send_payload(16);
    testing::internal::CaptureStdout();
    // The second limit is the capacity passed in. A record of 16 bytes is far below 1040 but would
    // run past the 12 bytes that the caller offers.
    EXPECT_EQ(receive(link(), buffer.data(), 12).ok, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Protocol error : length 16 too big, length_word 0xff0010\n");
}

TEST_F(LinkTimeoutTest, MissingAndIncompleteRecordsAreProtocolErrors) {
    std::uint8_t buffer[hyl::max_receive_payload];
    testing::internal::CaptureStdout();
    EXPECT_EQ(receive(link(), buffer, sizeof buffer).ok, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "timeout in inRecord\nProtocol error : length word not received\n");

    // These bytes are the length word 0x80030008, a host-server record of 8 bytes on channel 3,
    // followed by just three of them. The message gives the announced length, not the count that
    // arrived.
    board().send_raw_bytes({0x08, 0x00, 0x03, 0x80, 1, 2, 3});
    testing::internal::CaptureStdout();
    EXPECT_EQ(receive(link(), buffer, sizeof buffer).ok, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "timeout in inRecord\nProtocol error : 8 bytes not completed (is=1)\n");
}

}  // namespace
