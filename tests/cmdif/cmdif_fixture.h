#pragma once
// Shared pieces of the command interface tests: a renderer board behind the
// adapter at 0x150, a stepping clock, small boot files, and a booted link.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/renderer/default_renderer_board.h"
#include "cmdif/cmdif.h"
#include "platform/clock.h"
#include "support/death.h"
#include "support/temp_dir.h"

namespace cmdif_test {

using board::renderer::Bytes;
using test_support::literal;

// The statement ends the program with status 666 (seen as 154) after
// printing `text` on the standard error stream.
#define EXPECT_CMDIF_FATAL(statement, text) \
    EXPECT_EXIT(statement, ::testing::ExitedWithCode(154), ::cmdif_test::literal(text))

inline Bytes words_le(std::initializer_list<std::uint32_t> words) {
    Bytes out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

inline std::uint32_t fbits(float f) { return std::bit_cast<std::uint32_t>(f); }

inline Bytes pattern(std::size_t n, unsigned seed = 7) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 31 + seed) & 0xFF);
    return b;
}

// An i860 program file: seven header words, then the three segments.
inline std::string i860_image(std::uint32_t s1, std::uint32_t s2, std::uint32_t s3) {
    Bytes b = words_le({s1, s2, s3, 0x11, 0x22, 0x33, 0x44});
    const Bytes body = pattern(s1 + s2 + s3, 3);
    b.insert(b.end(), body.begin(), body.end());
    return std::string(b.begin(), b.end());
}

class CmdifTest : public ::testing::Test {
protected:
    explicit CmdifTest(platform::Ticks clock_step = 1) : clock_(clock_step), scoped_clock_(clock_) {}

    void SetUp() override {
        ::unsetenv("TRANSPUTER");
        cmdif::reset_command_interface();
        station_ = std::make_unique<board::renderer::RendererStation>(0x150);
        adapter().set_logging(true);
        tranny_ = dir_.file("tranny.btl", std::string(100, 'T'));
        i860_ = dir_.file("prog.mng", i860_image(600, 0, 40));
    }

    void TearDown() override {
        cmdif::reset_command_interface();
        station_.reset();
    }

    board::renderer::RendererBoard& board() { return station_->board(); }
    board::LinkAdapter& adapter() { return station_->adapter(); }

    // Boots the board with the small files; the port log starts empty after it.
    void boot() {
        ASSERT_EQ(cmdif::start_board(tranny_.c_str(), nullptr, i860_.c_str(), 0x150, 0, 0), 1);
        ASSERT_EQ(board().phase(), board::renderer::RendererBoard::Phase::running);
        adapter().clear_log();
    }

    // Bytes the host wrote to the data register since the log was cleared.
    Bytes sent() const {
        Bytes out;
        for (const auto& e : station_->adapter().log())
            if (e.kind == board::PortEvent::data_byte) out.push_back(static_cast<std::uint8_t>(e.value));
        return out;
    }

    // The last command message the board took, code word included.
    const Bytes& last_message() {
        EXPECT_FALSE(board().messages().empty());
        return board().messages().back().bytes;
    }

    platform::SteppingClock clock_;
    platform::ScopedClock scoped_clock_;
    test_support::temp_dir dir_;
    std::string tranny_, i860_;
    std::unique_ptr<board::renderer::RendererStation> station_;
};

// The same with the board booted before each test.
class BootedTest : public CmdifTest {
protected:
    void SetUp() override {
        CmdifTest::SetUp();
        boot();
    }
};

}  // namespace cmdif_test
