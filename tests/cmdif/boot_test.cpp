// Board boot: the raw image, the start-up host-server exchanges, the JTC
// board file, the i860 program, and the board sets that name the files.
#include <cstdlib>

#include "cmdif_fixture.h"

namespace cmdif_test {
namespace {

using Phase = board::renderer::RendererBoard::Phase;

// Inherits a set-up that builds a fresh board but doesn't boot it, so the tests here call the boot
// functions themselves.
class BootTest : public CmdifTest {};

TEST_F(BootTest, StartBoardSendsEveryFileByteForByte) {
    const Bytes image = pattern(4096 + 100);
    // The string is built from iterators because the pattern holds zero bytes, which would end a C
    // string early.
    const std::string tranny = dir_.file("big.btl", std::string(image.begin(), image.end()));
    // The middle segment is empty on purpose: it must still appear as a segment, but with no
    // bytes.
    const std::string prog = dir_.file("big.mng", i860_image(1024, 0, 700));
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(cmdif::start_board(tranny.c_str(), nullptr, prog.c_str(), 0x150, 0, 0), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");  // the start-up requests print nothing
    EXPECT_EQ(board().raw_boot_bytes(), image);
    EXPECT_EQ(board().phase(), Phase::running);

    // Three start-up exchanges, each answered to the asking process.
    ASSERT_EQ(board().exchanges().size(), 3u);
    EXPECT_EQ(board().exchanges()[0].reply, (Bytes{0, 14, 1, 1, 1}));
    // The 9 equals the number of characters behind it.
    EXPECT_EQ(board().exchanges()[1].reply, (Bytes{0, 9, 0, 'P', 'C', '-', 'T', 'e', 's', 's', 'e', 'l'}));
    EXPECT_EQ(board().exchanges()[2].reply, (Bytes{0, 1, 0}));
    for (const auto& e : board().exchanges()) EXPECT_EQ(e.destination, e.request.channel);

    EXPECT_EQ(board().i860_texts(), std::vector<std::string>{"i860 50MHz and kicking"});
    EXPECT_EQ(board().i860_header_words(), (std::vector<std::uint32_t>{1024, 0, 700, 0x11, 0x22, 0x33, 0x44}));
    const Bytes body = pattern(1724, 3);
    ASSERT_EQ(board().i860_segments().size(), 3u);
    EXPECT_EQ(board().i860_segments()[0], Bytes(body.begin(), body.begin() + 1024));
    EXPECT_TRUE(board().i860_segments()[1].empty());
    EXPECT_EQ(board().i860_segments()[2], Bytes(body.begin() + 1024, body.end()));
    // 1724 bytes make three messages of 512 and one of 188. The first segment is exactly two
    // messages long, so the border between segments falls on the end of a message.
    EXPECT_EQ(board().i860_message_sizes(), (std::vector<std::size_t>{512, 512, 512, 188}));
    // gtest evaluates the streamed text only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
    EXPECT_EQ(cmdif::link_alive, 1);
    EXPECT_EQ(cmdif::fast_flag, 0);
}

TEST_F(BootTest, RawImageIsUnframedAndEndsWhereTheHostLooksForInput) {
    const std::string tranny = dir_.file("exact.btl", std::string(4096, 'x'));
    ASSERT_EQ(cmdif::start_board(tranny.c_str(), nullptr, nullptr, 0x150, 0, 0), 1);
    EXPECT_EQ(board().raw_boot_bytes(), Bytes(4096, 'x'));
    EXPECT_TRUE(board().messages().empty());
}

TEST_F(BootTest, PortsEndUpAtTransputerWhateverBaseIsPassed) {
    // SetUp cleared TRANSPUTER and put the board at 0x150. The 100 image bytes can only arrive
    // there if the 0x200 passed here gives way.
    ASSERT_EQ(cmdif::start_board(tranny_.c_str(), nullptr, nullptr, 0x200, 0, 0), 1);
    EXPECT_EQ(cmdif::ports.in_data, 0x150u);
    EXPECT_EQ(board().raw_boot_bytes().size(), 100u);
}

TEST_F(BootTest, DefaultBoardIsAttachedAtTheBaseInForce) {
    // The fixture's own board has to go first, so that the boot depends on the default one.
    station_.reset();
    board::renderer::install_default_renderer_board();
    ::setenv("TRANSPUTER", "2a0", 1);
    // TRANSPUTER is read as hexadecimal and wins over the 0x150 argument. EXPECT rather than
    // ASSERT lets the test go on to unset the variable and remove the boards even when the boot
    // fails.
    EXPECT_EQ(cmdif::start_board(tranny_.c_str(), nullptr, i860_.c_str(), 0x150, 0, 0), 1);
    ::unsetenv("TRANSPUTER");
    ASSERT_NE(board::renderer::default_renderer_board(0x2a0), nullptr);
    EXPECT_GT(cmdif::QOBcreateScene(), 0);
    // The interface is reset while its board still exists, the same order as in TearDown.
    cmdif::reset_command_interface();
    board::renderer::remove_default_renderer_boards();
}

TEST_F(BootTest, JtcFileGoesToEachLinkInBlocks) {
    const Bytes data = pattern(300, 5);
    const std::string jtc = dir_.file("board.btl", std::string(data.begin(), data.end()));
    struct Case {
        int a, b;
        std::vector<std::size_t> sizes;
        std::vector<std::uint32_t> links;
    };
    // A block is a 12-byte header and up to 256 bytes of data, so 300 bytes go as 256 + 12 = 268
    // and 44 + 12 = 56. With two links each block goes to both before the next one is sent.
    const Case cases[] = {
        {1, 2, {268, 268, 56, 56}, {1, 2, 1, 2}},
        {3, 3, {268, 56}, {3, 3}},  // the same link twice is one link
        {-1, 2, {268, 56}, {2, 2}},  // a negative number is no link
    };
    for (const Case& c : cases) {
        // The fixture is cycled by hand to give every case a new board with no packets from the
        // case before.
        SetUp();
        ASSERT_EQ(cmdif::start_board(tranny_.c_str(), jtc.c_str(), nullptr, 0x150, c.a, c.b), 1);
        const auto packets = board().messages_of(128);
        ASSERT_EQ(packets.size(), c.sizes.size()) << c.a << " " << c.b;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i]->bytes.size(), c.sizes[i]);
            // The link number sits above the two low bits with the top bit set: link 2 gives
            // 0x80000008.
            EXPECT_EQ(packets[i]->word(1), (c.links[i] << 2) | 0x80000000u);
            EXPECT_EQ(packets[i]->word(2), c.sizes[i] - 12);
        }
        for (const auto& [link, bytes] : board().jtc_data()) EXPECT_EQ(bytes, data) << "link " << link;
        TearDown();
    }
}

TEST_F(BootTest, DigitsArePatchedBehindTheDirectory) {
    struct Case {
        int number;
        const char* name;
    };
    // The 4 is the offset just behind "dir/". Numbers are padded to two digits, and a third digit
    // is dropped: 123 leaves 12, not 23.
    for (const Case c : {Case{4, "dir/TESSEL04.BTL"}, Case{12, "dir/TESSEL12.BTL"}, Case{123, "dir/TESSEL12.BTL"}}) {
        std::string name = "dir/TESSEL01.BTL";
        cmdif::patch_digits(name, 4, c.number);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(BootTest, BoardSetBuildsItsNamesFromKoraxAndGeom) {
    // KORAX is given with its closing slash. The 16 in the first header word below proves that the
    // program came from this directory.
    const std::string korax = dir_.dir("boot") + "/";
    dir_.file("boot/TESSEL01.BTL", std::string(64, 't'));
    dir_.file("boot/QOB_0008.MNG", i860_image(16, 0, 0));
    ::setenv("KORAX", korax.c_str(), 1);
    ::setenv("GEOM", "1,8", 1);
    cmdif::boot_tessel(0, 0);
    EXPECT_EQ(board().raw_boot_bytes(), Bytes(64, 't'));
    EXPECT_EQ(board().i860_header_words()[0], 16u);
    EXPECT_EQ(cmdif::geom_number, 1);
    EXPECT_EQ(cmdif::geom_memory_size, 8);
    ::unsetenv("KORAX");
    ::unsetenv("GEOM");
}

TEST_F(BootTest, BootFailuresAreFatalWithTheirMessages) {
    const std::string missing = dir_ / "none.btl";
    // EXPECT_EXIT runs the statement in a child process, so a fatal boot leaves this process and
    // its interface untouched.
    EXPECT_CMDIF_FATAL(cmdif::start_board(missing.c_str(), nullptr, nullptr, 0x150, 0, 0),
                       "ERROR: Couldnt open " + missing + "\n");
    EXPECT_CMDIF_FATAL(cmdif::start_board(tranny_.c_str(), missing.c_str(), nullptr, 0x150, 0, 0),
                       "Couldnt open JTC file \"" + missing + "\".\n");
    EXPECT_CMDIF_FATAL(cmdif::start_board(tranny_.c_str(), nullptr, missing.c_str(), 0x150, 0, 0),
                       "Couldnt open i860 file " + missing + "\n");
    // 28 is the size of the seven header words. Of the 600 segment bytes 550 remain: the first
    // message of 512 is whole and the last has 38 of its 88 bytes.
    const std::string short_prog = dir_.file("short.mng", i860_image(600, 0, 0).substr(0, 28 + 550));
    EXPECT_CMDIF_FATAL(cmdif::start_board(tranny_.c_str(), nullptr, short_prog.c_str(), 0x150, 0, 0),
                       "i860 segment error on last packet\n");
    // With 100 bytes left even the first full message cannot be filled, which gives the other
    // error text.
    const std::string shorter = dir_.file("shorter.mng", i860_image(600, 0, 0).substr(0, 28 + 100));
    EXPECT_CMDIF_FATAL(cmdif::start_board(tranny_.c_str(), nullptr, shorter.c_str(), 0x150, 0, 0),
                       "i860 segment error\n");

    ::unsetenv("KORAX");
    EXPECT_CMDIF_FATAL(cmdif::boot_tessel(0, 0), "KORAX environment variable not set\n");
    ::setenv("KORAX", "/nowhere/", 1);
    ::unsetenv("GEOM");
    // The directory does not exist, yet the message is about GEOM, so GEOM is looked at before a
    // missing file is reported.
    EXPECT_CMDIF_FATAL(cmdif::boot_korax_single(0, 1), "GEOM environment variable not set\n");
    ::setenv("GEOM", "four", 1);
    EXPECT_CMDIF_FATAL(cmdif::boot_korax_jtc(0, 1, 1), "GEOM environment not of form <number,memsize>\n");
    ::unsetenv("KORAX");
    ::unsetenv("GEOM");
}

// A board that takes no bytes: the boot times out, the later steps and every
// command send nothing, and the program runs on.
TEST_F(BootTest, TimeOutDuringBootLeavesTheInterfaceInert) {
    // This must come before the boot, so that the first image byte already finds the adapter not
    // ready.
    adapter().set_output_ready(false);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(cmdif::start_board(tranny_.c_str(), nullptr, i860_.c_str(), 0x150, 0, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Link to the board timed out; commands are ignored from now on\n");
    // The adapter takes bytes again from here on, so the silence below comes from the interface
    // having given up and not from a blocked port.
    adapter().set_output_ready(true);
    adapter().clear_log();
    EXPECT_EQ(cmdif::QOBcreateInstance(), nullptr);
    cmdif::QOBrenderScene();
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace cmdif_test
