#pragma once
// Readers of raw texel files (".rzm", ".glm", ".bil"): board texel words with
// no header, the map's size given by the file's size, uploaded as they stand.
// Messages go to the standard output.
#include <cstdint>

#include "lib/core/nodes.h"

struct raw_texel_size {
    std::int64_t file_bytes;
    std::int32_t u, v;
};
inline constexpr raw_texel_size raw_texel_sizes[] = {
    {0x4000, 64, 64}, {0x8000, 128, 64}, {0x10000, 128, 128}, {0x40000, 256, 256}};
inline constexpr std::size_t raw_texel_block = 8192;

// Uploads bilinear when `bilinear` is nonzero; the flag is kept for gex_glmRead.
gex_node* gex_rzmRead(const char* path, int bilinear);
// gex_rzmRead(path, 1).
gex_node* gex_bilRead(const char* path);
// gex_rzmRead with the flag of the previous raw read (0 before any).
gex_node* gex_glmRead(const char* path);

namespace gex::load {
// Forgets the flag of the previous raw read (library reset, tests).
void reset_raw_texel_reads();
}  // namespace gex::load
