#pragma once
// Shared pieces of the link tests: a fixture with the emulated board behind
// the adapter at 0x150, an injected clock, and fatal-exit checks for messages
// that go to the standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "board/default_board.h"
#include "lib/core/build_profile.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/linkio.h"
#include "platform/clock.h"
#include "support/death.h"

namespace link_test {

using test_support::literal;
using test_support::stdout_to_stderr;

inline board::ActionList list_for(gex::Build b) {
    return gex::is_older(b) ? board::ActionList::older : board::ActionList::current;
}

// Little-endian words as bytes.
inline std::vector<std::uint8_t> wire_words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

// The plain board with a frame acknowledgement that tests can choose.
class TestBoard : public board::HyperloomBoard {
public:
    using HyperloomBoard::HyperloomBoard;
    std::optional<std::array<std::uint32_t, 10>> ack;

protected:
    std::array<std::uint32_t, 10> frame_ack_words(const board::Record& draw) override {
        return ack ? *ack : HyperloomBoard::frame_ack_words(draw);
    }
};

// The emulated board at 0x150, already booted, and the link handle on it in
// FIFO mode (the mode after the boot) with a fresh session.
class LinkTest : public ::testing::Test {
protected:
    explicit LinkTest(platform::Ticks clock_step = 1) : clock_(clock_step), scoped_clock_(clock_) {}

    void SetUp() override {
        station_ = std::make_unique<board::EmulatedBoard>(
            0x150, list_for(gex::current_build()), [](board::LinkAdapter& adapter, board::ActionList list) {
                return std::make_unique<TestBoard>(adapter, list);
            });
        board().start_running();
        adapter().set_logging(true);
        QTV_device = protocol_init("150");
        ASSERT_TRUE(QTV_device);
        protocol_control(QTV_device.get(), hyl::link_framed_fifo);
        hyl::reset_session();
    }

    void TearDown() override {
        QTV_device.reset();
        hyl::reset_session();
        station_.reset();
    }

    TestBoard& board() { return static_cast<TestBoard&>(station_->board()); }
    board::LinkAdapter& adapter() { return station_->adapter(); }
    LinkProtocol* link() { return QTV_device.get(); }

    // Makes the board follow the build's action list (tests that loop over builds).
    void use_build(gex::Build b) { board().set_action_list(list_for(b)); }

    // Bytes the host wrote to the data register, and words to the word port.
    std::vector<std::uint8_t> data_bytes() const {
        std::vector<std::uint8_t> out;
        for (const auto& e : station_->adapter().log())
            if (e.kind == board::PortEvent::data_byte) out.push_back(static_cast<std::uint8_t>(e.value));
        return out;
    }
    std::vector<std::uint16_t> port_words() const {
        std::vector<std::uint16_t> out;
        for (const auto& e : station_->adapter().log())
            if (e.kind == board::PortEvent::word) out.push_back(e.value);
        return out;
    }

    platform::SteppingClock clock_;
    platform::ScopedClock scoped_clock_;
    std::unique_ptr<board::EmulatedBoard> station_;
};

// A clock whose every read moves on 1000 ticks: one round of 40000 polls is
// enough for the adapter time-out.
class LinkTimeoutTest : public LinkTest {
protected:
    LinkTimeoutTest() : LinkTest(1000) {}
};

}  // namespace link_test

// The statement ends the program with status 666 (seen as 154) after printing
// `text` (literally) on the standard output.
#define EXPECT_FATAL(statement, text)                                                            \
    EXPECT_EXIT(                                                                                 \
        {                                                                                        \
            ::link_test::stdout_to_stderr();                                                     \
            statement;                                                                           \
        },                                                                                       \
        ::testing::ExitedWithCode(154), ::link_test::literal(text))
