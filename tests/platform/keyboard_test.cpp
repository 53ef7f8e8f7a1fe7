#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/keyboard_stream.h"
#include "platform/mouse.h"

namespace {

using platform::KeyDecoder;

std::vector<int> decode(const std::string& bytes, KeyDecoder::Options options = {}) {
    KeyDecoder d(options);
    for (char c : bytes) d.feed(static_cast<std::uint8_t>(c));
    d.flush();
    std::vector<int> keys;
    while (d.has_key()) keys.push_back(d.take_key());
    return keys;
}

TEST(KeyDecoder, MapsTerminalSequencesToDosKeys) {
    struct Case {
        std::string bytes;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"w", {'w'}},
        {"\033[A", {0, 72}},
        {"\033[B", {0, 80}},
        {"\033[D", {0, 75}},
        {"\033[C", {0, 77}},
        {"\033OA", {0, 72}},          // application cursor mode
        {"\033[1;5C", {0, 77}},       // with a modifier
        {"\033[5~\033[6~", {0, 73, 0, 81}},
        {"\033[3~", {0, 83}},
        {"\033OP\033[21~", {0, 59, 0, 68}},
        {"\033[99~x", {'x'}},         // an unknown key is dropped, not typed
        {"\033", {27}},               // a lone Escape
        {"\033\033[A", {27, 0, 72}},
        {"\033w", {27, 'w'}},         // Escape then a plain key
        {"\033[", {27, '['}},         // an unfinished sequence gives its bytes
        {std::string("\0", 1) + "H", {0, 'H'}},  // DOS codes typed as they are
        {"\026", {22}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes.substr(1);
}

TEST(KeyDecoder, LineEndsAreEnterOnlyWhenAsked) {
    EXPECT_EQ(decode("a\nb\r\nc\r", {.line_end_is_enter = true}), (std::vector<int>{'a', 13, 'b', 13, 'c', 13}));
    EXPECT_EQ(decode("a\n"), (std::vector<int>{'a', 10}));
}

TEST(KeyDecoder, SgrMouseReportsTrackButtonsAndCellWithoutKeys) {
    KeyDecoder d;
    for (char c : std::string("\033[<0;11;6M")) d.feed(static_cast<std::uint8_t>(c));
    ASSERT_TRUE(d.mouse());
    EXPECT_EQ(d.mouse()->column, 11);
    EXPECT_EQ(d.mouse()->row, 6);
    EXPECT_EQ(d.mouse()->buttons, 1);
    for (char c : std::string("\033[<34;12;7M")) d.feed(static_cast<std::uint8_t>(c));  // right dragged
    EXPECT_EQ(d.mouse()->buttons, 3);
    for (char c : std::string("\033[<0;12;7m")) d.feed(static_cast<std::uint8_t>(c));
    EXPECT_EQ(d.mouse()->buttons, 2);
    for (char c : std::string("\033[<35;13;7M")) d.feed(static_cast<std::uint8_t>(c));  // moved, none held
    EXPECT_EQ(d.mouse()->buttons, 0);
    EXPECT_EQ(d.mouse()->column, 13);
    EXPECT_FALSE(d.has_key());
}

// A terminal that ignores the request for the SGR form reports the mouse as
// ESC [ M and three bytes of 32 plus button, column and row; those bytes
// (space, '!', digits) must not reach the program as keys.
TEST(KeyDecoder, LegacyMouseReportsAreNoKeys) {
    KeyDecoder d;
    const auto feed = [&d](const std::string& bytes) {
        for (char c : bytes) d.feed(static_cast<std::uint8_t>(c));
    };
    feed("\033[M !1");  // left pressed at column 1, row 17
    ASSERT_TRUE(d.mouse());
    EXPECT_EQ(d.mouse()->column, 1);
    EXPECT_EQ(d.mouse()->row, 17);
    EXPECT_EQ(d.mouse()->buttons, 1);
    feed("\033[MB5!");  // right dragged to column 21
    EXPECT_EQ(d.mouse()->buttons, 3);
    EXPECT_EQ(d.mouse()->column, 21);
    feed("\033[M#5!");  // released (this form does not say which)
    EXPECT_EQ(d.mouse()->buttons, 0);
    feed("\033[MC9\"w");  // moved, none held; then a key
    EXPECT_EQ(d.mouse()->column, 25);
    EXPECT_EQ(d.mouse()->buttons, 0);
    d.flush();
    std::vector<int> keys;
    while (d.has_key()) keys.push_back(d.take_key());
    EXPECT_EQ(keys, std::vector<int>{'w'});
}

// A pipe whose read end plays standard input.
class PipeInput {
public:
    PipeInput() { EXPECT_EQ(::pipe(fds_), 0); }
    ~PipeInput() {
        ::close(fds_[0]);
        close_writer();
    }
    int fd() const { return fds_[0]; }
    void write(const std::string& s) { ASSERT_EQ(::write(fds_[1], s.data(), s.size()), ssize_t(s.size())); }
    void close_writer() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

// The keys that become ready frame after frame, -1 for a frame without one.
std::vector<int> keys_per_frame(platform::Keyboard& kb, int frames) {
    std::vector<int> seen;
    for (int f = 0; f < frames; ++f) {
        kb.frame_begins();
        int key = -1;
        if (kb.key_ready()) key = kb.read_key();
        EXPECT_FALSE(kb.key_ready()) << "a second key in frame " << f;
        seen.push_back(key);
    }
    return seen;
}

TEST(StreamKeyboard, ReleasesOneKeyPerFrameWithPausesAndEnter) {
    PipeInput in;
    in.write("w\033[A~~a\n\033");
    in.close_writer();
    platform::StreamKeyboard kb(in.fd());
    EXPECT_EQ(keys_per_frame(kb, 9), (std::vector<int>{'w', 0, 72, -1, -1, 'a', 13, 27, -1}));
    // The input has ended: nothing becomes ready, a waiting read gives Escape.
    EXPECT_FALSE(kb.key_ready());
    EXPECT_EQ(kb.read_key(), 27);
}

// Input that never ends ("yes w | program", or /dev/zero) gives its keys a
// frame at a time instead of being read in for ever.
TEST(StreamKeyboardDeathTest, EndlessInputStillGivesOneKeyAFrame) {
    EXPECT_EXIT(
        {
            ::alarm(10);
            const int fd = ::open("/dev/zero", O_RDONLY);
            if (fd < 0) std::_Exit(2);
            platform::StreamKeyboard kb(fd);
            const std::vector<int> keys = keys_per_frame(kb, 3);
            std::_Exit(keys == std::vector<int>{0, 0, 0} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(StreamKeyboard, InputStillToComeIsNoKeyYet) {
    PipeInput in;
    platform::StreamKeyboard kb(in.fd());
    kb.frame_begins();
    EXPECT_FALSE(kb.key_ready());
    in.write("q");
    kb.frame_begins();
    ASSERT_TRUE(kb.key_ready());
    EXPECT_EQ(kb.read_key(), 'q');
}

TEST(StreamKeyboard, WaitingReadTakesTheNextKeyEvenInAUsedFrame) {
    PipeInput in;
    in.write("ab~c");
    in.close_writer();
    platform::StreamKeyboard kb(in.fd());
    kb.frame_begins();
    EXPECT_EQ(kb.read_key(), 'a');
    EXPECT_EQ(kb.read_key(), 'b');
    EXPECT_EQ(kb.read_key(), 'c');  // pauses mean nothing to a waiting read
}

TEST(ScriptedKeyboard, QueuesPlainAndExtendedKeysAndIsCurrentForItsScope) {
    platform::ScriptedKeyboard kb("x");
    kb.press_extended(platform::scan::up);
    EXPECT_FALSE(platform::key_ready());  // nothing installed: no keys
    {
        platform::ScopedKeyboard scope(kb);
        EXPECT_EQ(platform::read_key(), 'x');
        EXPECT_EQ(platform::read_key(), 0);
        EXPECT_EQ(platform::read_key(), 72);
        EXPECT_FALSE(platform::key_ready());
        EXPECT_EQ(platform::read_key(), 27);  // reading past the script ends the program's loop
    }
    kb.type("y");
    EXPECT_FALSE(platform::key_ready());  // the scope is over: no keyboard again
}

TEST(Mouse, Int33ResetAndStateOnTheCurrentMouse) {
    platform::MouseRegisters regs;
    regs.ax = platform::mouse_reset;
    platform::int33(regs);
    EXPECT_EQ(regs.ax, 0);  // absent by default

    platform::ScriptedMouse mouse;
    mouse.move(640, 200, 1);
    platform::ScopedMouse scope(mouse);
    regs = {};
    platform::int33(regs);
    EXPECT_EQ(regs.ax, 0xFFFF);
    regs = {.ax = platform::mouse_get_state};
    platform::int33(regs);
    EXPECT_EQ(regs.bx, 1);
    EXPECT_EQ(regs.cx, 640);
    EXPECT_EQ(regs.dx, 200);
    regs = {.ax = 7, .bx = 9};
    platform::int33(regs);  // other functions leave the registers alone
    EXPECT_EQ(regs.ax, 7);
    EXPECT_EQ(regs.bx, 9);
}

}  // namespace
