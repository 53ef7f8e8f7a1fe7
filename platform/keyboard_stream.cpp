/*
 * Paces the keys of a byte stream: once a key or a pause is taken, key_ready answers false until
 * frame_begins clears the flag that both methods share.
 */
#include "keyboard_stream.h"

namespace platform {

StreamKeyboard::StreamKeyboard(int fd) : input_(fd, KeyDecoder::Options{.line_end_is_enter = true}) {}

bool StreamKeyboard::key_ready() {
    if (frame_taken_) return false;
    KeyDecoder& keys = input_.decoder();
    if (!keys.has_key()) input_.pump();
    if (!keys.has_key()) return false;
    if (keys.peek_key() == frame_pass) {
        keys.take_key();
        frame_taken_ = true;
        return false;
    }
    return true;
}

int StreamKeyboard::read_key() {
    KeyDecoder& keys = input_.decoder();
    // A '~' at the front is used up inside this call; the loop below then still waits for a real
    // key.
    if (key_ready()) {
        frame_taken_ = true;
        return keys.take_key();
    }
    // A program that waits for a key gets the next one, paced or not.
    while (input_.wait_for_key()) {
        const int k = keys.take_key();
        if (k != frame_pass) {
            frame_taken_ = true;
            return k;
        }
    }
    return key::escape;
}

}  // namespace platform
