/*
 * Plays a complete start-up by hand against the default board and then checks what the board
 * recorded. Each phase begins with a protocol_control call that sets the link mode, and the raw
 * image must be through before the board's first record is read. The hyperloom calls take no
 * device argument and rely on the global QTV_device, which is therefore set first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/default_board.h"
#include "lib/link/endian.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/linkio.h"
#include "link_support.h"

namespace {

// The order in which the boot drives the link: reset and raw boot image, the
// board's first record in framed byte mode, the i860 image in FIFO mode, then
// the start-up text and its answer. The board comes from the default provider.
TEST(BootFlow, DefaultBoardTakesTheWholeStartUp) {
    platform::SteppingClock clock;
    platform::ScopedClock scoped(clock);
    board::install_default_board(board::ActionList::current);
    hyl::reset_session();
    QTV_device = protocol_init("150");
    ASSERT_TRUE(QTV_device);
    board::HyperloomBoard* b = board::default_board(0x150);
    ASSERT_NE(b, nullptr);

    protocol_control(QTV_device.get(), hyl::link_raw);
    protocol_control(QTV_device.get(), hyl::link_reset);
    std::vector<std::uint8_t> image(5000, 0x3C);
    // The 5000 bytes go as 2048, 2048 and 904.
    for (std::size_t at = 0; at < image.size(); at += 2048) {
        const int piece = static_cast<int>(std::min<std::size_t>(2048, image.size() - at));
        ASSERT_EQ(send_protocol(QTV_device.get(), 0, image.data() + at, 0, piece, 0, 1), 1);
    }
    protocol_control(QTV_device.get(), hyl::link_framed_byte);
    int action = -1, size = 0;
    hyperloom_input(&action, &size);
    EXPECT_EQ(action, 0);
    EXPECT_EQ(b->raw_boot_bytes(), image);

    protocol_control(QTV_device.get(), hyl::link_framed_fifo);
    const char args[] = "i860 50MHz and kicking";
    hyperloom_transmit(21, args, sizeof args, 1);
    std::uint8_t header[40] = {};
    // The first size is 5000 and the third, at offset 8, is 100. The second stays 0, so no segment
    // is sent for it.
    put_int32(header, 5000);
    put_int32(header + 8, 100);
    hyperloom_transmit(18, header, 40, 1);
    std::vector<std::uint8_t> segment(5000, 1);
    hyperloom_packetize(18, segment.data(), 2048);
    hyperloom_packetize(18, segment.data(), 2048);
    hyperloom_packetize(18, segment.data(), 904);
    hyperloom_packetize(20, segment.data(), 100);

    const char text[] = "a~/device~150~x~\n";
    hyperloom_transmit(0, text, sizeof text, 1);
    std::uint8_t answer[16];
    hyperloom_receive(&action, answer, &size, sizeof answer);
    EXPECT_NE(action, 9);

    // One header, then records of at most 508 bytes: 2048 gives 4 * 508 + 16, five records, and
    // 904 gives 508 + 396, two.
    EXPECT_EQ(b->records_of(18).size(), 1u + 5 + 5 + 2);
    EXPECT_EQ(b->records_of(20).size(), 1u);
    ASSERT_EQ(b->records_of(0).size(), 1u);
    EXPECT_EQ(std::memcmp(b->records_of(0)[0]->data.data(), text, sizeof text), 0);
    EXPECT_TRUE(b->violations().empty()) << b->violations().front();

    // The device goes before the board it is connected to.
    QTV_device.reset();
    board::remove_default_boards();
}

}  // namespace
