/*
 * Reads a frame limit from text and ends the program when the frame after the last allowed one
 * begins.
 */
#include "frame_limit.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/exit.h"

namespace platform {

FrameLimit FrameLimit::from_value(const char* value) {
    if (!value) return FrameLimit{};
    std::int64_t n = 0;
    const char* end = value + std::strlen(value);
    const auto [ptr, ec] = std::from_chars(value, end, n);
    // The whole text must be digits: 12x stops at x and is refused, as is a number too large for
    // 64 bits.
    if (ec != std::errc{} || ptr != end || ptr == value || n < 0) {
        std::fprintf(stderr, "%s=%s is not a frame count; ignored\n", frame_limit_variable, value);
        return FrameLimit{};
    }
    return FrameLimit{n};
}

void FrameLimit::frame_begins() {
    // Tested before counting: a limit of 2 lets two calls pass and exits on the third; 0 exits on
    // the first.
    if (limit_ && begun_ >= *limit_) program_exit(0);
    ++begun_;
}

}  // namespace platform
