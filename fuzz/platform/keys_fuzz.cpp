// The key decoder on whatever a terminal or a script on standard input may
// send: the first byte picks the options and where the input pauses (an
// unfinished sequence is given up there), the rest is the input.
#include <cstddef>
#include <cstdint>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    platform::KeyDecoder keys(
        platform::KeyDecoder::Options{.line_end_is_enter = (mode & 1) != 0, .delete_is_backspace = (mode & 2) != 0});
    const std::size_t pause_every = 1 + (mode >> 2);
    for (std::size_t i = 1; i < size; ++i) {
        keys.feed(data[i]);
        if (i % pause_every == 0) keys.flush();
        // A program takes a key now and then, as the frames go by.
        if (i % 3 == 0 && keys.has_key()) keys.take_key();
    }
    keys.flush();
    while (keys.has_key()) keys.take_key();
    return 0;
}
