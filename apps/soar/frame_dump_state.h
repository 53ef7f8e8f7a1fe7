#pragma once
// What the frame dumps keep between dumps: the read-back line and the three
// sum arrays (sized for the largest dump so far) and the next file number.
#include <cstdint>
#include <vector>

namespace soar {

struct FrameDumpState {
    std::vector<std::uint8_t> line_buffer;  // one frame-store line, 4 bytes a pixel
    std::vector<std::uint16_t> rframebuffer, gframebuffer, bframebuffer;
    std::int32_t dumped_frames = 0;
};

}  // namespace soar
