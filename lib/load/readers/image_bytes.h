#pragma once
// Bytes taken in place from a bfFile's buffer, for the image and texel
// readers: they decode pixels straight out of the buffer rather than copying
// them out value by value.
#include <cstdint>

#include "lib/load/binary/bfread.h"

namespace gex::load {

// The next `count` bytes (at most the buffer's size), contiguous, and
// consumed; NULL with the reader's error set when the file ends first.
inline const std::uint8_t* take_bytes(bfFile* file, std::uint32_t count) {
    if (static_cast<std::uint32_t>(file->bytes) < count && !bfEnsureBytes(file, count)) return nullptr;
    const std::uint8_t* at = reinterpret_cast<const std::uint8_t*>(file->pos);
    file->pos += count;
    file->bytes -= static_cast<std::int32_t>(count);
    return at;
}

// Bytes between the read position and the end of the file (0 when the size
// cannot be learnt, so that checks against it fail safe).
std::uint64_t bytes_left(const bfFile* file);

}  // namespace gex::load
