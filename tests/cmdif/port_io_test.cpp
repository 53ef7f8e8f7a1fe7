// Port I/O of the command interface: the link-alive flag, the timed and fast
// moves with their time-out, the adapter reset, the base from TRANSPUTER.
#include <cstdlib>

#include "cmdif_fixture.h"

namespace cmdif_test {
namespace {

using cmdif::link_alive;

// Gives the port layer a link base without booting the board. The link stays dead after SetUp, so
// tests that move records or blocks set link_alive themselves.
class PortIoTest : public CmdifTest {
protected:
    void SetUp() override {
        CmdifTest::SetUp();
        cmdif::initPorts(0x150);
    }
};

TEST_F(PortIoTest, DeadLinkMovesNothingAndTouchesNoPort) {
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(cmdif::outRecord(bytes, 4), 0);
    EXPECT_EQ(cmdif::inRecord(bytes, 4), 0);
    // Set so that the block moves are tried as fast moves; the dead link has to stop these as well
    // before they poll a status port.
    cmdif::fast_flag = 1;
    EXPECT_EQ(cmdif::outBlock(bytes, 4), 0);
    EXPECT_EQ(cmdif::inBlock(bytes, 4), 0);
    EXPECT_TRUE(adapter().log().empty());
    EXPECT_EQ(adapter().input_status_reads() + adapter().output_status_reads(), 0u);
}

TEST_F(PortIoTest, EmptyMoveSucceedsWithoutAPort) {
    link_alive = 1;
    // A null pointer is allowed with a length of 0: there is no byte to wait for, so the move
    // succeeds without polling. The link is live here, so the 1 does not come from the dead-link
    // path.
    EXPECT_EQ(cmdif::outRecord(nullptr, 0), 1);
    EXPECT_EQ(cmdif::inRecord(nullptr, 0), 1);
    EXPECT_EQ(adapter().input_status_reads() + adapter().output_status_reads(), 0u);
}

TEST_F(PortIoTest, BytesGoOutAndComeIn) {
    link_alive = 1;
    board().start_running();
    const std::uint8_t out[3] = {9, 8, 7};
    EXPECT_EQ(cmdif::outRecord(out, 3), 1);
    EXPECT_EQ(sent(), (Bytes{9, 8, 7}));
    board().send_raw_bytes({5, 6});
    EXPECT_EQ(cmdif::inputReady(), 1);
    std::uint8_t in[2] = {};
    EXPECT_EQ(cmdif::inRecord(in, 2), 1);
    EXPECT_EQ(in[0], 5);
    EXPECT_EQ(in[1], 6);
    EXPECT_EQ(cmdif::inputReady(), 0);
}

// Each move, timed or fast, gives up once a byte has waited 40000 polls and
// the call's 600 ticks are gone; it clears the flag and says so once.
TEST_F(PortIoTest, EveryMoveTimesOutAndSaysSoOnce) {
    struct Case {
        const char* name;
        int fast;
        bool output;
    };
    for (const Case c : {Case{"timed out", 0, true}, Case{"timed in", 0, false}, Case{"fast out", 1, true},
                         Case{"fast in", 1, false}}) {
        SCOPED_TRACE(c.name);
        // The case before this one ended with the link dead, so it is revived here; otherwise the
        // move would return 0 at once without waiting.
        link_alive = 1;
        cmdif::fast_flag = c.fast;
        // Output cases block the adapter's output. Input cases need no such step, since the board
        // has sent nothing to read.
        adapter().set_output_ready(!c.output);
        const auto before = clock_.reads();
        std::uint8_t bytes[8] = {};
        ::testing::internal::CaptureStderr();
        const int result = c.output ? (c.fast ? cmdif::outBlock(bytes, 8) : cmdif::outRecord(bytes, 8))
                                    : (c.fast ? cmdif::inBlock(bytes, 8) : cmdif::inRecord(bytes, 8));
        // Runs with the flag already cleared, so it returns 0 at once and adds no second message
        // to the captured text.
        EXPECT_EQ(c.output ? cmdif::outRecord(bytes, 8) : cmdif::inRecord(bytes, 8), 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(link_alive, 0);
        // The move has to outlast both limits, so it must look at the clock more often than there
        // are ticks in the time-out.
        EXPECT_GT(clock_.reads() - before, cmdif::timeout_ticks);
        EXPECT_EQ(err, "Link to the board timed out; commands are ignored from now on\n");
        adapter().set_output_ready(true);
    }
    // The output polls of all cases together must cover at least one full budget, so giving up on
    // the clock alone would not be enough.
    EXPECT_GE(adapter().output_status_reads(), static_cast<std::uint64_t>(cmdif::poll_budget));
}

TEST_F(PortIoTest, ResetDrivesTheLinesInOrder) {
    cmdif::reset();
    using board::PortEvent;
    // Analyse goes low before reset is touched, then reset makes one 0, 1, 0 pulse. Both status
    // registers are cleared while reset is high, so the link comes out of it with them already at
    // 0. The whole log is compared, so an extra port write fails too.
    const std::vector<PortEvent> expected = {{PortEvent::analyse_line, 0},   {PortEvent::reset_line, 0},
                                             {PortEvent::reset_line, 1},     {PortEvent::out_status_write, 0},
                                             {PortEvent::in_status_write, 0}, {PortEvent::reset_line, 0}};
    EXPECT_EQ(adapter().log(), expected);
    EXPECT_EQ(board().resets(), 1);
}

TEST_F(PortIoTest, LinkBaseComesFromTransputer) {
    struct Case {
        const char* value;
        std::uint32_t base;
    };
    // An unset variable and text that is not a hexadecimal number both fall back to 0x150. Digits
    // are read as hexadecimal with or without the 0x prefix.
    for (const Case c : {Case{nullptr, 0x150}, Case{"zz", 0x150}, Case{"2a0", 0x2a0}, Case{"0x300", 0x300}}) {
        if (c.value)
            ::setenv("TRANSPUTER", c.value, 1);
        else
            ::unsetenv("TRANSPUTER");
        EXPECT_EQ(cmdif::initXputer(), c.base) << (c.value ? c.value : "unset");
        // The other ports follow the base at fixed distances: for 0x2a0 the output status is at
        // 0x2a3, reset at 0x2b0 and analyse at 0x2b1.
        EXPECT_EQ(cmdif::ports.in_data, c.base);
        EXPECT_EQ(cmdif::ports.out_status, c.base + 3);
        EXPECT_EQ(cmdif::ports.reset_line, c.base + 16);
        EXPECT_EQ(cmdif::ports.analyse_line, c.base + 17);
    }
    ::unsetenv("TRANSPUTER");
}

TEST_F(PortIoTest, FatalErrorsNameTheLastLinkEvent) {
    // The note of the last link event is printed between "ERROR: " and the message itself, so it
    // must bring its own newline.
    std::snprintf(cmdif::last_link_text, cmdif::last_link_text_size, "input became ready in D_putH\n");
    EXPECT_CMDIF_FATAL(cmdif::fatalError("bad %d\n", 7), "ERROR: input became ready in D_putH\nbad 7\n");
    adapter().set_output_ready(false);
    // An empty note adds nothing, which leaves the prefix directly before the message.
    cmdif::last_link_text[0] = '\0';
    EXPECT_CMDIF_FATAL(cmdif::outputOrFail(1), "ERROR: Fail in outputOrFail\n");
    // The block gives the call a byte of its own to write to inside the child process.
    EXPECT_CMDIF_FATAL({
        std::uint8_t b;
        cmdif::inputOrFail(&b);
    }, "ERROR: Fail in inputOrFail\n");
}

TEST_F(PortIoTest, OneByteMovesSucceedWhenTheAdapterIsReady) {
    board().start_running();
    // Succeeds although this test has not set link_alive: the one-byte moves depend on the adapter
    // being ready and not on the flag.
    EXPECT_EQ(cmdif::outputOrFail(0x42), 1);
    EXPECT_EQ(sent(), Bytes{0x42});
    board().send_raw_bytes({0x17});
    std::uint8_t b = 0;
    EXPECT_EQ(cmdif::inputOrFail(&b), 1);
    EXPECT_EQ(b, 0x17);
}

}  // namespace
}  // namespace cmdif_test
