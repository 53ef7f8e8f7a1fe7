#pragma once
// Reader of texture slices ("XQR-BSL2", ".bsl"): board texel words with a
// small header, uploaded as they stand.
#include <cstdint>
#include <string_view>

#include "lib/core/nodes.h"

inline constexpr std::string_view bsl_string = "XQR-BSL2";
// Magic, then x size, y size, z size and the count of bytes to skip.
inline constexpr std::uint32_t bsl_header_size = 24;

// The map sizes (x by y) a texture slice may have.
struct bsl_size {
    std::int32_t x, y;
};
inline constexpr bsl_size bsl_sizes[] = {{256, 256}, {128, 128}, {128, 64}, {64, 64}};

// The texmap of the slice at `path`, or NULL. Messages go to the standard output.
gex_node* gex_bslRead(const char* path);
