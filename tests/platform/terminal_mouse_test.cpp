// The terminal console on a pseudo-terminal: raw mode and its undoing, and
// the mouse from the terminal's reports.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/terminal_console.h"

namespace {

class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    bool ok() const { return slave_ >= 0; }
    int terminal() const { return slave_; }
    void type(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // What the program wrote to the terminal so far.
    std::string screen() {
        std::string out;
        char buffer[256];
        pollfd p{master_, POLLIN, 0};
        while (::poll(&p, 1, 50) > 0) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

TEST(TerminalConsole, RawWhileItLivesAndRestoredAfter) {
    PseudoTerminal pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
    {
        platform::TerminalConsole console(pty.terminal());
        ASSERT_TRUE(console.raw());
        termios raw{};
        ::tcgetattr(pty.terminal(), &raw);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u);
        platform::TerminalKeyboard keyboard(console);
        pty.type("\033[Bq");
        ASSERT_TRUE(keyboard.key_ready());
        EXPECT_EQ(keyboard.read_key(), 0);
        EXPECT_EQ(keyboard.read_key(), 80);
        EXPECT_EQ(keyboard.read_key(), 'q');
    }
    termios after{};
    ::tcgetattr(pty.terminal(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// Every signal that ends a program by default leaves the terminal as it
// was: a viewer whose output goes into "| head" dies of SIGPIPE, for one.
TEST(TerminalConsole, RestoredWhenASignalEndsTheProgram) {
    for (const int sig : {SIGPIPE, SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2, SIGILL, SIGTRAP, SIGSYS, SIGXCPU}) {
        PseudoTerminal pty;
        if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
        termios before{};
        ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::TerminalConsole console(pty.terminal());
            console.enable_mouse();
            ::raise(sig);
            ::_exit(console.raw() ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << " status " << status;
        termios after{};
        ::tcgetattr(pty.terminal(), &after);
        EXPECT_EQ(after.c_lflag, before.c_lflag) << strsignal(sig);
        EXPECT_EQ(after.c_iflag, before.c_iflag) << strsignal(sig);
        EXPECT_TRUE(pty.screen().ends_with("\033[?1006l\033[?1003l")) << strsignal(sig);
    }
}

TEST(TerminalMouse, ReportsCellsAsMouseUnitsAndIsSwitchedOffAfter) {
    PseudoTerminal pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
    {
        platform::TerminalConsole console(pty.terminal());
        platform::TerminalMouse mouse(console);
        EXPECT_EQ(pty.screen(), "");  // no reports until the reset asks for them
        std::uint16_t buttons = 0;
        EXPECT_TRUE(mouse.reset(buttons));
        EXPECT_EQ(pty.screen(), "\033[?1003h\033[?1006h");
        using Pointer = std::pair<int, int>;
        const auto pointer = [&mouse] {
            const platform::MouseReport r = mouse.state();
            return Pointer{r.x, r.y};
        };
        // As the DOS driver's reset: the pointer in the middle of the screen.
        EXPECT_EQ(pointer(), Pointer(320, 100));
        // The first report finds the pointer where it is: no jump, so a
        // viewer does not start turning when the pointer enters the window.
        pty.type("\033[<0;61;21M");
        EXPECT_EQ(pointer(), Pointer(320, 100));
        EXPECT_EQ(mouse.state().buttons, 1);
        pty.type("\033[<32;62;19M");  // dragged a cell right, two up
        EXPECT_EQ(pointer(), Pointer(328, 84));
        pty.type("\033[<0;62;19m");
        EXPECT_EQ(mouse.state().buttons, 0);
        // It stops at the edges of the 640 x 200 screen.
        pty.type("\033[<35;1;1M");
        EXPECT_EQ(pointer(), Pointer(0, 0));
        pty.type("\033[<35;200;60M");
        EXPECT_EQ(pointer(), Pointer(639, 199));
        // A key that waits to be read does not hold the mouse up.
        platform::TerminalKeyboard keyboard(console);
        pty.type("a");
        ASSERT_TRUE(keyboard.key_ready());
        pty.type("\033[<35;60;20M");
        EXPECT_EQ(pointer(), Pointer(312, 92));
        EXPECT_EQ(keyboard.read_key(), 'a');
    }
    EXPECT_EQ(pty.screen(), "\033[?1006l\033[?1003l");
}

}  // namespace
