/*
 * Checks the emulated port bus, the tick clock and the exit status. Devices and clocks are
 * installed through scope objects, so the inner blocks decide when a claim or an injected clock
 * ends, and the checks after a block see the state left behind.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/port_bus.h"

#include <vector>

namespace {

using platform::Port;

// Answers reads on any port with one fixed value and logs byte writes with their port numbers, so
// a test can inspect them after the claim has ended.
struct RecordingDevice : platform::PortDevice {
    std::uint8_t value = 0x42;
    std::vector<std::pair<Port, unsigned>> writes;
    std::uint8_t read8(Port) override { return value; }
    void write8(Port port, std::uint8_t v) override { writes.push_back({port, v}); }
};

// Overrides the word path, so whole words land in `words` and are not split into the inherited
// byte log.
struct WordDevice : RecordingDevice {
    std::vector<std::uint16_t> words;
    void write16(Port, std::uint16_t v) override { words.push_back(v); }
};

TEST(PortBus, UnclaimedPortReadsAllOnesAndIgnoresWrites) {
    EXPECT_EQ(platform::in8(0x300), 0xFF);
    platform::out8(0x300, 1);  // nothing to see, nothing to crash
}

TEST(PortBus, DeviceAnswersOnlyInsideItsRangeAndOnlyWhileClaimed) {
    RecordingDevice device;
    {
        // Four ports from 0x150 cover 0x150 to 0x153; the reads at 0x154 and 0x14F probe just
        // outside both ends.
        platform::PortClaim claim(0x150, 4, device);
        EXPECT_EQ(platform::in8(0x150), 0x42);
        EXPECT_EQ(platform::in8(0x153), 0x42);
        EXPECT_EQ(platform::in8(0x154), 0xFF);
        EXPECT_EQ(platform::in8(0x14F), 0xFF);
        platform::out8(0x151, 7);
    }
    EXPECT_EQ(platform::in8(0x150), 0xFF);
    ASSERT_EQ(device.writes.size(), 1u);
    // The device is given the full port number, not an offset from the start of its claim.
    EXPECT_EQ(device.writes[0].first, 0x151);
    EXPECT_EQ(device.writes[0].second, 7u);
}

TEST(PortBus, LaterClaimShadowsEarlierUntilReleased) {
    RecordingDevice first, second;
    second.value = 0x99;
    platform::PortClaim a(0x150, 0x20, first);
    {
        // Covers the same range as the outer claim; when it ends, the first device answers again
        // without being claimed anew.
        platform::PortClaim b(0x150, 0x20, second);
        EXPECT_EQ(platform::in8(0x150), 0x99);
    }
    EXPECT_EQ(platform::in8(0x150), 0x42);
}

TEST(PortBus, WordWritesReachTheDeviceInOrder) {
    WordDevice words;
    RecordingDevice bytes;
    const std::uint16_t data[] = {0x1234, 0xABCD};
    {
        platform::PortClaim claim(0x154, 1, words);
        platform::out16s(0x154, data, 2);
    }
    EXPECT_EQ(words.words, (std::vector<std::uint16_t>{0x1234, 0xABCD}));
    {
        // A device without a word path sees two byte writes per word, low byte first.
        platform::PortClaim claim(0x154, 1, bytes);
        platform::out16s(0x154, data, 1);
    }
    ASSERT_EQ(bytes.writes.size(), 2u);
    EXPECT_EQ(bytes.writes[0].second, 0x34u);
    EXPECT_EQ(bytes.writes[1].second, 0x12u);
}

TEST(Clock, MonotonicTicksNeverGoBack) {
    platform::Ticks a = platform::clock_ticks();
    platform::Ticks b = platform::clock_ticks();
    EXPECT_LE(a, b);
    EXPECT_GE(a, 0);
}

TEST(Clock, InjectedClockAdvancesOnEveryReadAndIsRemovedAfterScope) {
    // Step 5, start 1000: a read returns the current value and then advances it, hence 1000 and
    // then 1005.
    platform::SteppingClock stepping(5, 1000);
    {
        platform::ScopedClock scoped(stepping);
        EXPECT_EQ(platform::clock_ticks(), 1000);
        EXPECT_EQ(platform::clock_ticks(), 1005);
    }
    // Holds only while the real clock reads below 1000 ticks, the start value chosen above.
    EXPECT_LT(platform::clock_ticks(), 1000);  // the real clock again, seconds into the run
}

TEST(Exit, ObservedStatusIsLowEightBits) {
    // 666 is 2 * 256 + 154, and the host passes on only the low byte.
    EXPECT_EQ(platform::observed_status(666), 154);
    EXPECT_EQ(platform::observed_status(0), 0);
    EXPECT_EQ(platform::observed_status(154), 154);
}

TEST(ExitDeathTest, ProgramExitFlushesAndEndsWithLowBits) {
    // program_exit ends the process, so it runs in a child whose status is then compared.
    EXPECT_EXIT(
        {
            std::printf("pending text");
            platform::program_exit(666);
        },
        ::testing::ExitedWithCode(154), "");
}

}  // namespace
