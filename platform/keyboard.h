#pragma once
// The console keyboard as DOS gave it to the programs: "is a key ready" and
// "read one key without echo". A key that has no character code arrives as
// two reads, a 0 byte and then its scan code. Programs ask the keyboard that
// is current; a program's main or a test installs one for a scope.
#include <cstdint>
#include <deque>
#include <string_view>

namespace platform {

// Character codes the programs compare against.
namespace key {
constexpr int extended = 0;  // the next read gives a scan code
constexpr int enter = 13;
constexpr int escape = 27;
constexpr int ctrl_c = 3;
constexpr int ctrl_v = 22;
constexpr int backspace = 8;
constexpr int tab = 9;
}  // namespace key

// Scan codes of the extended keys, as the second read after a 0 byte gives them.
namespace scan {
constexpr int f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67, f10 = 68;
constexpr int home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80, page_down = 81;
constexpr int insert = 82, del = 83;
}  // namespace scan

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // True when read_key would return at once.
    virtual bool key_ready() = 0;
    // The next key; waits for one when none is ready.
    virtual int read_key() = 0;
    // The program's frame loop starts a frame (paced backends release a key).
    virtual void frame_begins() {}
};

// No keys, ever (the default when nothing is installed). read_key gives
// Escape rather than waiting forever.
class NoKeyboard : public Keyboard {
public:
    bool key_ready() override { return false; }
    int read_key() override { return key::escape; }
};

// Keys queued by a test, all ready at once. Reading an empty queue gives
// Escape, so a test that reads too far ends instead of hanging.
class ScriptedKeyboard : public Keyboard {
public:
    ScriptedKeyboard() = default;
    explicit ScriptedKeyboard(std::string_view keys) { type(keys); }

    // Each character becomes one key.
    void type(std::string_view keys);
    void press(int code) { queue_.push_back(code); }
    // A 0 byte, then the scan code.
    void press_extended(int scan_code);

    bool key_ready() override { return !queue_.empty(); }
    int read_key() override;
    void frame_begins() override { ++frames_; }

    std::size_t pending() const { return queue_.size(); }
    int frames() const { return frames_; }

private:
    std::deque<int> queue_;
    int frames_ = 0;
};

// The keyboard programs read; a NoKeyboard until one is installed.
Keyboard& current_keyboard();

// The two DOS calls and the frame notice, on the current keyboard.
inline bool key_ready() { return current_keyboard().key_ready(); }
inline int read_key() { return current_keyboard().read_key(); }

// Makes a keyboard current for a scope; the previous one comes back after.
class ScopedKeyboard {
public:
    explicit ScopedKeyboard(Keyboard& keyboard);
    ~ScopedKeyboard();
    ScopedKeyboard(const ScopedKeyboard&) = delete;
    ScopedKeyboard& operator=(const ScopedKeyboard&) = delete;

private:
    Keyboard* previous_;
};

}  // namespace platform
