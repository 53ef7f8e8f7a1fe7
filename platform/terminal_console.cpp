/*
 * Switches a terminal to raw mode and serves its keys and mouse reports as DOS devices. The mode
 * to go back to sits in one shared record, because the destructor, the exit hook and the signal
 * handlers all restore from it, and its raw flag tells whether there is anything to undo. Keyboard
 * and mouse read from the same console input and its one decoder.
 */
#include "terminal_console.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace platform {

namespace {

// What the handlers need to put the terminal back, kept where a signal
// handler may read it.
struct SavedTerminal {
    int fd = -1;
    termios mode{};
    volatile std::sig_atomic_t raw = 0;
    volatile std::sig_atomic_t mouse = 0;
};
SavedTerminal saved;

constexpr char mouse_on[] = "\033[?1003h\033[?1006h";
constexpr char mouse_off[] = "\033[?1006l\033[?1003l";

// Every signal whose default action ends the program (SIGPIPE, for one,
// when the output goes into "| head").
constexpr int restore_signals[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,    SIGPIPE, SIGALRM,
                                   SIGUSR1, SIGUSR2, SIGILL, SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
struct sigaction previous_actions[sizeof restore_signals / sizeof restore_signals[0]];
bool exit_hook_registered = false;

// Only async-signal-safe calls: it runs from the handlers too.
void restore_terminal() {
    // Makes a repeated call harmless, as when the exit hook runs after the destructor.
    if (!saved.raw) return;
    if (saved.mouse) {
        const ssize_t ignored = ::write(saved.fd, mouse_off, sizeof mouse_off - 1);
        (void)ignored;
        saved.mouse = 0;
    }
    ::tcsetattr(saved.fd, TCSANOW, &saved.mode);
    // Cleared last: a signal that arrives earlier still finds the flag set and restores the mode
    // again.
    saved.raw = 0;
}

void uninstall_handlers() {
    for (std::size_t i = 0; i < std::size(restore_signals); ++i)
        ::sigaction(restore_signals[i], &previous_actions[i], nullptr);
}

void on_signal(int sig) {
    restore_terminal();
    // The old actions must be back before the raise, or the signal would come here again. With the
    // default action back, the program ends by that same signal, as its parent expects.
    uninstall_handlers();
    std::raise(sig);
}

void install_handlers() {
    struct sigaction action{};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(restore_signals); ++i) {
        ::sigaction(restore_signals[i], &action, &previous_actions[i]);
        // A signal the program was started to ignore stays ignored.
        if (previous_actions[i].sa_handler == SIG_IGN) ::sigaction(restore_signals[i], &previous_actions[i], nullptr);
    }
}

}  // namespace

bool TerminalConsole::available(int fd) { return ::isatty(fd) == 1; }

TerminalConsole::TerminalConsole(int fd) : input_(fd, KeyDecoder::Options{.delete_is_backspace = true}) {
    if (saved.raw || ::tcgetattr(fd, &saved.mode) != 0) return;
    saved.fd = fd;
    termios raw = saved.mode;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    // Without ICRNL, Enter arrives as 13, the DOS code, instead of 10; without IXON, Ctrl-S
    // reaches the program instead of stopping the output.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (!exit_hook_registered) {
        std::atexit(restore_terminal);
        exit_hook_registered = true;
    }
    // Handlers and flag come before the mode change, so a signal in between cannot leave the
    // terminal raw. If the change fails, both are undone.
    install_handlers();
    saved.raw = 1;
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        saved.raw = 0;
        uninstall_handlers();
    }
}

TerminalConsole::~TerminalConsole() {
    if (!saved.raw) return;
    restore_terminal();
    uninstall_handlers();
}

bool TerminalConsole::raw() const { return saved.raw != 0; }

void TerminalConsole::enable_mouse() {
    if (!saved.raw || saved.mouse) return;
    // Set before the write, so that a signal right after it still switches the reports off.
    saved.mouse = 1;
    const ssize_t ignored = ::write(saved.fd, mouse_on, sizeof mouse_on - 1);
    (void)ignored;
}

bool TerminalKeyboard::key_ready() {
    console_.input().pump();
    return console_.input().decoder().has_key();
}

int TerminalKeyboard::read_key() {
    if (!console_.input().wait_for_key()) return key::escape;
    return console_.input().decoder().take_key();
}

namespace {

constexpr int screen_width = 640, screen_height = 200;  // mouse units of the text screen
constexpr int units_per_cell = 8;

// The middle of the screen moved by `cells`, held inside the screen.
std::uint16_t pointer_at(long long cells, int size) {
    // For width 640, 0 cells give 320, 3 give 344, and 50 give 720, which is held at 639.
    return static_cast<std::uint16_t>(std::clamp(size / 2 + cells * units_per_cell, 0LL, size - 1LL));
}

}  // namespace

bool TerminalMouse::reset(std::uint16_t& buttons) {
    console_.enable_mouse();
    // Forgetting the anchor centres the pointer again: the next state call that knows a cell takes
    // that cell as the middle.
    anchor_.reset();
    buttons = 3;
    // Says a mouse is present whenever the terminal is raw, even if no report ever comes.
    return console_.raw();
}

MouseReport TerminalMouse::state() {
    console_.input().pump();
    const auto& cell = console_.input().decoder().mouse();
    if (!cell) return {pointer_at(0, screen_width), pointer_at(0, screen_height), 0};
    if (!anchor_) anchor_ = cell;
    // With the anchor at column 70, a report at column 73 gives x 344. The 0LL widens the sum
    // before the subtraction, so extreme columns cannot overflow int.
    return {pointer_at(0LL + cell->column - anchor_->column, screen_width),
            pointer_at(0LL + cell->row - anchor_->row, screen_height), static_cast<std::uint16_t>(cell->buttons)};
}

}  // namespace platform
