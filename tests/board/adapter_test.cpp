/*
 * Exercises the link adapter from both ends: port reads and writes play the host, while a
 * recording peer plays the board. Bytes the host writes at base + 1 and words written at the word
 * port reach the peer, and bytes queued with send_to_host() come back at base + 0. The low bits at
 * base + 2 and base + 3 say whether input is waiting and output is accepted.
 */
#include <gtest/gtest.h>

#include "board/link_adapter.h"
#include "board_host.h"

namespace {

struct Peer : board::AdapterPeer {
    int resets = 0, status_reads = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint16_t> words;
    void on_reset() override { ++resets; }
    void on_byte(std::uint8_t v) override { bytes.push_back(v); }
    void on_word(std::uint16_t v) override { words.push_back(v); }
    void on_input_status_read() override { ++status_reads; }
};

TEST(LinkAdapter, RegistersOfTheUsualBase) {
    board::LinkAdapter adapter(0x150);
    Peer peer;
    adapter.attach(&peer);
    // Reading base + 2 is also reported to the peer, so this one read accounts for the single
    // count in status_reads.
    EXPECT_EQ(platform::in8(0x152) & 1, 0);
    EXPECT_EQ(peer.status_reads, 1);
    EXPECT_EQ(platform::in8(0x153) & 1, 1);
    const std::uint8_t out[2] = {0xAB, 0xCD};
    adapter.send_to_host(out, 2);
    EXPECT_EQ(platform::in8(0x152) & 1, 1);
    EXPECT_EQ(platform::in8(0x150), 0xAB);
    EXPECT_EQ(platform::in8(0x150), 0xCD);
    EXPECT_EQ(platform::in8(0x152) & 1, 0);

    platform::out8(0x151, 7);
    const std::uint16_t words[2] = {0x1234, 0x5678};
    // The word port is base ^ 4: 0x150 ^ 4 is 0x154.
    platform::out16s(0x154, words, 2);  // the word port inside the register range
    EXPECT_EQ(peer.bytes, (std::vector<std::uint8_t>{7}));
    EXPECT_EQ(peer.words, (std::vector<std::uint16_t>{0x1234, 0x5678}));
    EXPECT_EQ(platform::in8(0x160), 0);  // error flag never set
    platform::out8(0x161, 1);
    EXPECT_EQ(adapter.analyse(), 1);
    EXPECT_EQ(platform::in8(0x162), 0xFF);  // past the adapter
}

TEST(LinkAdapter, WordPortBelowABaseWithBitTwoSet) {
    board::LinkAdapter adapter(0x154);
    Peer peer;
    adapter.attach(&peer);
    const std::uint16_t word = 0x0A0B;
    // With bit two already set the exclusive-or clears it, so 0x154 ^ 4 puts the word port at
    // 0x150, four below the base.
    platform::out16s(0x150, &word, 1);
    EXPECT_EQ(peer.words, (std::vector<std::uint16_t>{0x0A0B}));
    EXPECT_EQ(platform::port_owner(0x150), &adapter);
    EXPECT_EQ(platform::port_owner(0x151), nullptr);
}

TEST(LinkAdapter, ResetClearsOutputAndIsSeenWhenReleased) {
    board::LinkAdapter adapter(0x150);
    Peer peer;
    adapter.attach(&peer);
    const std::uint8_t out[1] = {1};
    adapter.send_to_host(out, 1);
    platform::out8(0x160, 1);
    EXPECT_TRUE(adapter.reset_asserted());
    EXPECT_EQ(peer.resets, 0);
    EXPECT_EQ(platform::in8(0x153) & 1, 0);  // no output while held in reset
    platform::out8(0x151, 9);                // ignored while held
    // The peer hears of a reset on the change from 1 to 0, not when the line is raised.
    platform::out8(0x160, 0);
    EXPECT_EQ(peer.resets, 1);
    EXPECT_EQ(adapter.pending_to_host(), 0u);
    EXPECT_TRUE(peer.bytes.empty());
    platform::out8(0x160, 0);  // releasing again is no reset
    EXPECT_EQ(peer.resets, 1);
}

TEST(LinkAdapter, OutputAndInputKnobs) {
    board::LinkAdapter adapter(0x150);
    // The first byte leaves the adapter ready; the second reaches the limit and drops the output
    // status bit.
    adapter.stall_output_after(2);
    platform::out8(0x151, 1);
    EXPECT_EQ(platform::in8(0x153) & 1, 1);
    platform::out8(0x151, 2);
    EXPECT_EQ(platform::in8(0x153) & 1, 0);
    adapter.set_output_ready(true);
    EXPECT_EQ(platform::in8(0x153) & 1, 1);

    const std::uint8_t out[1] = {1};
    adapter.send_to_host(out, 1);
    // The queued byte stays hidden for two status reads and shows on the third.
    adapter.hold_input_for(2);
    EXPECT_EQ(platform::in8(0x152) & 1, 0);
    EXPECT_EQ(platform::in8(0x152) & 1, 0);
    EXPECT_EQ(platform::in8(0x152) & 1, 1);
}

}  // namespace
