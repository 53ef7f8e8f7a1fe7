#pragma once
// The console on a real terminal: raw input (no echo, no line editing,
// Ctrl-V and Ctrl-S delivered as keys, Ctrl-C still a signal), escape
// sequences as DOS extended keys, and the mouse from the terminal's own mouse
// reports. The terminal is put back as it was on every way out: the
// destructor, exit (the fatal path leaves through it too), Ctrl-C and every
// other signal that ends a program by default.
#include <memory>
#include <optional>

#include "platform/console_input.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace platform {

class TerminalConsole {
public:
    // True when `fd` is a terminal.
    static bool available(int fd = 0);

    // Puts the terminal into raw mode; only one may exist at a time.
    explicit TerminalConsole(int fd = 0);
    ~TerminalConsole();
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    bool raw() const;
    // Asks the terminal for mouse reports (switched off again on the way out).
    void enable_mouse();
    ConsoleInput& input() { return input_; }

private:
    ConsoleInput input_;
};

class TerminalKeyboard : public Keyboard {
public:
    explicit TerminalKeyboard(TerminalConsole& console) : console_(console) {}
    bool key_ready() override;
    // Waits for a key; Escape when the terminal has gone.
    int read_key() override;

private:
    TerminalConsole& console_;
};

// The mouse as the DOS driver gave it in text mode: the reset switches the
// terminal's reports on and puts the pointer in the middle of a 640 x 200
// screen; from where the first report finds the pointer, each text cell it
// moves is 8 mouse units, up to the edges of that screen. A pointer that
// comes into the window far from the corner is no movement, so a viewer does
// not start turning by itself. A terminal that sends no reports leaves the
// pointer in the middle with no buttons.
class TerminalMouse : public Mouse {
public:
    explicit TerminalMouse(TerminalConsole& console) : console_(console) {}
    bool reset(std::uint16_t& buttons) override;
    MouseReport state() override;

private:
    TerminalConsole& console_;
    std::optional<MouseCellEvent> anchor_;  // the cell that stands for the middle
};

}  // namespace platform
