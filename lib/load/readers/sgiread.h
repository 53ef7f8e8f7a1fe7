#pragma once
// Reader of SGI images (".rgb"), verbatim or run-length encoded, one byte per
// channel and one to four channels, turned into a flushed texmap whose texels
// go to the board through the texel packing.
#include <array>
#include <cstdint>

#include "lib/core/build_profile.h"
#include "lib/core/nodes.h"

inline constexpr std::int16_t sgi_magic = 474;
inline constexpr std::uint32_t sgi_header_size = 512;
inline constexpr std::uint16_t sgi_verbatim = 1;
inline constexpr std::uint16_t sgi_run_length = 257;

// How the builds decode run-length rows.
struct sgi_behaviour {
    // Texels kept behind the image for a run that passes the last row's end.
    std::uint32_t spare_texels;
    // Each row starts at its own first texel; otherwise a channel goes on
    // where its previous row ended.
    bool rows_start_afresh;
};

inline constexpr sgi_behaviour sgi_current = {128, true};
inline constexpr sgi_behaviour sgi_bc = {0, false};
inline constexpr std::array<sgi_behaviour, 11> sgi_behaviour_table = {
    sgi_current, sgi_bc,      sgi_bc,      sgi_current, sgi_current, sgi_current,
    sgi_current, sgi_current, sgi_current, sgi_current, sgi_current,
};

// The texmap of the image at `path`, or NULL (with a warning).
gex_node* gex_sgiRead(const char* path);
