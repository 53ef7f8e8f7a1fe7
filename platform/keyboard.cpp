/*
 * Keeps the process-wide pointer to the current keyboard, which scoped objects swap and put back,
 * and implements the queue that plays scripted keys.
 */
#include "keyboard.h"

namespace platform {

namespace {
NoKeyboard no_keyboard;
Keyboard* installed = &no_keyboard;
}  // namespace

void ScriptedKeyboard::type(std::string_view keys) {
    // The cast keeps bytes from 128 up positive where char is signed: 0xE1 is queued as 225, not
    // -31.
    for (char c : keys) queue_.push_back(static_cast<unsigned char>(c));
}

void ScriptedKeyboard::press_extended(int scan_code) {
    queue_.push_back(key::extended);
    queue_.push_back(scan_code);
}

int ScriptedKeyboard::read_key() {
    if (queue_.empty()) return key::escape;
    const int code = queue_.front();
    queue_.pop_front();
    return code;
}

Keyboard& current_keyboard() { return *installed; }

ScopedKeyboard::ScopedKeyboard(Keyboard& keyboard) : previous_(installed) { installed = &keyboard; }
ScopedKeyboard::~ScopedKeyboard() { installed = previous_; }

}  // namespace platform
