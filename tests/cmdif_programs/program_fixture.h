#pragma once
// A renderer board behind the adapter at 0x150, a stepping clock, a
// temporary directory with small boot files, and a booted command interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/renderer/default_renderer_board.h"
#include "cmdif/cmdif.h"
#include "platform/clock.h"
#include "support/temp_dir.h"

namespace cmdif_programs_test {

using board::renderer::Bytes;
using board::renderer::float_at;
using board::renderer::word_at;

// An i860 program file: seven header words, then three segments.
inline std::string i860_image(std::uint32_t s1) {
    std::string b;
    for (std::uint32_t w : {s1, 0u, 0u, 0u, 0u, 0u, 0u})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(w >> (8 * i)));
    return b + std::string(s1, 'I');
}

class RendererTest : public ::testing::Test {
protected:
    RendererTest() : clock_(1), scoped_clock_(clock_) {}

    void SetUp() override {
        ::unsetenv("TRANSPUTER");
        cmdif::reset_command_interface();
        station_ = std::make_unique<board::renderer::RendererStation>(0x150);
        tranny_ = dir_.file("rbmon2.btl", std::string(100, 'T'));
        i860_ = dir_.file("qobrb5.mng", i860_image(600));
    }

    void TearDown() override {
        cmdif::reset_command_interface();
        station_.reset();
    }

    void boot() { ASSERT_EQ(cmdif::start_board(tranny_.c_str(), nullptr, i860_.c_str(), 0x150, 1, -1), 1); }

    board::renderer::RendererBoard& board() { return station_->board(); }
    const board::renderer::Twin& twin() { return board().twin(); }

    const std::vector<std::string>& violations() { return board().violations(); }

    // Codes of the commands the board took, in order.
    std::vector<int> codes() {
        std::vector<int> out;
        for (const auto& m : board().messages()) out.push_back(m.code);
        return out;
    }

    platform::SteppingClock clock_;
    platform::ScopedClock scoped_clock_;
    test_support::temp_dir dir_;
    std::string tranny_, i860_;
    std::unique_ptr<board::renderer::RendererStation> station_;
};

}  // namespace cmdif_programs_test
