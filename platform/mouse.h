#pragma once
// The mouse driver's interrupt 33h services that the programs use:
// function 0 (reset: AX comes back 0xFFFF when a mouse is present, BX the
// number of buttons) and function 3 (BX the buttons, bit 0 left, bit 1
// right, bit 2 middle; CX and DX the position in mouse units, 8 per text
// cell). Programs call int33 on the mouse that is current.
#include <cstdint>
#include <deque>

namespace platform {

// The 16-bit registers of one call.
struct MouseRegisters {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

constexpr std::uint16_t mouse_reset = 0;
constexpr std::uint16_t mouse_get_state = 3;
constexpr std::uint16_t mouse_present = 0xFFFF;

// Position and buttons as function 3 reports them.
struct MouseReport {
    std::uint16_t x = 0, y = 0;
    std::uint16_t buttons = 0;
};

class Mouse {
public:
    virtual ~Mouse() = default;
    // Function 0: true when a mouse answers; also sets the number of buttons.
    virtual bool reset(std::uint16_t& buttons) = 0;
    // Function 3.
    virtual MouseReport state() = 0;
};

// No driver: the reset reports no mouse; the state is all zero.
class AbsentMouse : public Mouse {
public:
    bool reset(std::uint16_t& buttons) override {
        buttons = 0;
        return false;
    }
    MouseReport state() override { return {}; }
};

// A test's mouse: present or not, and a queue of reports. Each state call
// takes the next report; the last one taken stays when the queue is empty.
class ScriptedMouse : public Mouse {
public:
    explicit ScriptedMouse(bool present = true) : present_(present) {}

    void set_present(bool present) { present_ = present; }
    void move(std::uint16_t x, std::uint16_t y, std::uint16_t buttons = 0) { queue_.push_back({x, y, buttons}); }

    bool reset(std::uint16_t& buttons) override;
    MouseReport state() override;

    int resets() const { return resets_; }
    int state_calls() const { return state_calls_; }

private:
    bool present_;
    std::deque<MouseReport> queue_;
    MouseReport last_{};
    int resets_ = 0;
    int state_calls_ = 0;
};

// The mouse programs call; an AbsentMouse until one is installed.
Mouse& current_mouse();

// Interrupt 33h: functions 0 and 3 on the current mouse; any other function
// leaves the registers unchanged.
void int33(MouseRegisters& regs);

class ScopedMouse {
public:
    explicit ScopedMouse(Mouse& mouse);
    ~ScopedMouse();
    ScopedMouse(const ScopedMouse&) = delete;
    ScopedMouse& operator=(const ScopedMouse&) = delete;

private:
    Mouse* previous_;
};

}  // namespace platform
