#pragma once
// What the frame dumps keep between dumps: the read-back line, the three sum
// arrays and the output line, each sized for the largest dump so far, and
// the next file number.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace soar {

struct FrameDumpState {
    std::unique_ptr<std::uint32_t[]> line_buffer;  // one frame-store line, a word a pixel
    std::size_t line_pixels = 0;
    std::unique_ptr<std::uint16_t[]> rframebuffer, gframebuffer, bframebuffer;
    std::size_t sum_pixels = 0;
    std::unique_ptr<std::uint8_t[]> file_line;  // one line of the file, 3 bytes a pixel
    std::int32_t dumped_frames = 0;
};

}  // namespace soar
