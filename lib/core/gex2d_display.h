#pragma once
// A chunk of a 2D overlay display list. A list is the chain of chunks from
// its first chunk, which also holds the list's board handle and its tail.
#include <cstdint>

struct s_gex2d_display {
    s_gex2d_display* next = nullptr;
    s_gex2d_display* tail = nullptr;  // first chunk only: where appends go
    std::uint32_t remote = 0;         // first chunk only: the list's board handle
    std::int32_t size = 0;            // words used in `data` (0-30)
    std::int32_t data[30] = {};
    // Sent where the board is told the list's host address.
    std::uint32_t host_id = 0;
};
typedef s_gex2d_display gex2d_DISPLAY;
