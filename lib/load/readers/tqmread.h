#pragma once
// Reader of texture-map files ("XQR-TQM2", ".tqm"): one TEXMAP block of
// texels of 1 to 4 bytes, stored most significant byte first, handed to the
// library in host order in runs as large as the read buffer holds.
#include <cstdint>

#include "lib/core/nodes.h"

inline constexpr std::uint32_t tqm_buffer_size = 16384;

// The texmap of the file at `path` (flushed, its texels uploaded when they
// make a whole map), or NULL. soard to soark read through their older reader
// record and print on the standard error stream.
gex_node* gex_tqmRead(const char* path);
