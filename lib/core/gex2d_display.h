#pragma once
// A chunk of a 2D overlay display list. A list is the chain of chunks from
// its first chunk, which also holds the list's board handle and its tail.
#include <cstdint>
#include <vector>

struct s_gex2d_display {
    s_gex2d_display* next = nullptr;
    s_gex2d_display* tail = nullptr;  // first chunk only: where appends go
    std::uint32_t remote = 0;         // first chunk only: the list's board handle
    std::int32_t size = 0;            // words used in `data` (0-30)
    std::int32_t data[30] = {};
    // First chunk only, kept on the host: the id sent where the board is told
    // the list's host address, and the views that show the list (by host id,
    // so that a view deleted meanwhile is simply not found).
    std::uint32_t host_id = 0;
    std::vector<std::uint32_t> viewers;
};
typedef s_gex2d_display gex2d_DISPLAY;
