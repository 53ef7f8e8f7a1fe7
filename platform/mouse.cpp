/*
 * Routes int33 register calls to the current mouse, a process-wide pointer that scoped objects
 * swap and put back, and replays scripted reports.
 */
#include "mouse.h"

namespace platform {

namespace {
AbsentMouse absent_mouse;
Mouse* installed = &absent_mouse;
}  // namespace

bool ScriptedMouse::reset(std::uint16_t& buttons) {
    ++resets_;
    buttons = present_ ? 3 : 0;
    return present_;
}

MouseReport ScriptedMouse::state() {
    ++state_calls_;
    if (!queue_.empty()) {
        last_ = queue_.front();
        queue_.pop_front();
    }
    // With reports A and B queued, three calls give A, B, B; before the first report it is all
    // zero.
    return last_;
}

Mouse& current_mouse() { return *installed; }

void int33(MouseRegisters& regs) {
    switch (regs.ax) {
    case mouse_reset: {
        std::uint16_t buttons = 0;
        const bool present = installed->reset(buttons);
        regs.ax = present ? mouse_present : 0;
        regs.bx = buttons;
        break;
    }
    case mouse_get_state: {
        const MouseReport r = installed->state();
        regs.bx = r.buttons;
        regs.cx = r.x;
        regs.dx = r.y;
        break;
    }
    default:
        break;
    }
}

ScopedMouse::ScopedMouse(Mouse& mouse) : previous_(installed) { installed = &mouse; }
// Puts back what was current at construction, so nested scopes must end in reverse order.
ScopedMouse::~ScopedMouse() { installed = previous_; }

}  // namespace platform
