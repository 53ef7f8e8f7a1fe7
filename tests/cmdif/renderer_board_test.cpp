// The renderer board's own checks: what it flags in what the host sends, and
// the trace a person reads to see what the host did.
#include <cstdio>

#include "cmdif_fixture.h"

namespace cmdif_test {
namespace {

using RendererBoardTest = BootedTest;

// Goes around the command calls, which build only well-formed messages, so that unknown codes and
// wrong sizes can reach the board with correct framing.
void send_message(const Bytes& m) { cmdif::D_putH(255, static_cast<std::uint32_t>(m.size()), m.data()); }

TEST_F(RendererBoardTest, FlagsWhatTheHostGetsWrong) {
    struct Case {
        const char* name;
        Bytes message;
        std::string violation;
        // Such a reply must be read within its own case; left waiting, it would be met by a later
        // one.
        bool waits = false;  // the board still replies, and the reply is read
    };
    const Case cases[] = {
        {"unknown code", words_le({12, 0}), "unknown command 12"},
        {"wrong size", words_le({20, 0}), "setBackGND of 8 bytes, expected 16"},
        {"unknown instance", words_le({2, 77}), "unknown instance 77 read", true},
        {"texels with nothing open", words_le({28, 1, 5}), "texels without an open texture", true},
        {"vertices outside an object", words_le({36, 1, 0, 0, 0}), "vertices outside a binary object", true},
        {"unlink of a free instance", words_le({22, 1}), "unknown instance 1 in unlink"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = board().violations().size();
        send_message(c.message);
        if (c.waits) {
            std::int32_t length = 0;
            cmdif::D_getH(&length, cmdif::message_buffer.get(), cmdif::message_buffer_size);
        }
        // Exactly one more violation, so a bad message is flagged once and does not set off
        // further ones. The assertion also makes sure that back() has an element to give.
        ASSERT_EQ(board().violations().size(), before + 1);
        EXPECT_EQ(board().violations().back(), c.violation);
    }
    // Framing: a megapacket that is not the announced length, a stray reply.
    const Bytes bad = {4, 0, 255, 1, 3, 0, 8, 0, 0, 0, 4, 0, 255, 1, 3, 0, 1, 2, 3, 4};
    // D_putH writes the same length into both packets, so a mismatch has to be sent as raw bytes:
    // the first packet announces 8 bytes and the second brings 4.
    cmdif::outRecord(bad.data(), bad.size());
    EXPECT_EQ(board().violations().back(), "megapacket of 4 bytes after a micropacket of 8");
    // Only the missing request matters here; the three payload bytes are borrowed from the packet
    // above.
    cmdif::Iserver_reply(2, 3, bad.data());
    EXPECT_EQ(board().violations().back(), "host-server reply without a request");
}

TEST_F(RendererBoardTest, TraceTellsWhatCameAndWent) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    board().trace().to(file);
    cmdif::QOBinstance* in = cmdif::QOBcreateInstance();
    cmdif::QOBrenderScene();
    cmdif::QOBsetBackGND(0, 0, 0);
    // Detached before the file is read and closed, so that later traffic cannot write to a closed
    // file.
    board().trace().to(nullptr);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    EXPECT_NE(text.find("board: host> createInstance (0), 8 bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("board: board> reply to 0, 8 bytes\n"), std::string::npos) << text;
    // Both lines are searched as one string, so the acknowledgement has to follow its render
    // directly, with nothing traced in between.
    EXPECT_NE(text.find("board: host> renderScene (19), 8 bytes\nboard: board> acknowledgement 1\n"),
              std::string::npos)
        << text;
    delete in;
}

}  // namespace
}  // namespace cmdif_test
