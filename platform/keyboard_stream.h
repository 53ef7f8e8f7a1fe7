#pragma once
// The keyboard when standard input is not a terminal: the bytes of a script
// ("printf 'www\033' | soar scene") become keys, at most one per frame, since
// a frame dump reads and drops every key it sees while it runs. A line end is
// Enter (13), escape sequences of the cursor keys become DOS extended keys,
// and a '~' lets one frame pass without a key. At the end of the input no
// key becomes ready any more; a read that has to wait for a key then gives
// Escape.
#include "platform/console_input.h"
#include "platform/keyboard.h"

namespace platform {

class StreamKeyboard : public Keyboard {
public:
    static constexpr int frame_pass = '~';

    explicit StreamKeyboard(int fd = 0);

    bool key_ready() override;
    int read_key() override;
    void frame_begins() override { frame_taken_ = false; }

private:
    ConsoleInput input_;
    bool frame_taken_ = false;  // this frame's key (or pause) is used up
};

}  // namespace platform
