#pragma once
// Frame dumps: the picture of a view read back from the board line by line
// and written as an uncompressed 24-bit TGA file "dump%d.tga", numbered from
// 0 in each run; the anti-aliased form averages five renderings with the
// projection window moved by fractions of a pixel.
#include <cstdint>

#include "lib/core/nodes.h"

namespace soar {

constexpr int kernel_size = 5;
inline constexpr float x_kernel[kernel_size] = {0.0f, 0.0012f, 0.0009f, -0.0006f, -0.0003f};
inline constexpr float y_kernel[kernel_size] = {0.0f, 0.0014649f, -0.0009766f, -0.0004883f, 0.0019532f};
constexpr int tga_header_size = 18;

// Captures and writes one file (the camera steps pass x_size and y_size).
void dump_frame_buffer(gex_VIEW* view, std::int32_t width, std::int32_t height, int antialias);
// Line y of the sums as 3-byte pixels (red sum, green sum, blue sum each
// times 256 / passes, over 256) into `out`.
void oneD_filter(std::uint8_t* out, const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b,
                 std::int32_t y, std::int32_t width, int passes);

}  // namespace soar
