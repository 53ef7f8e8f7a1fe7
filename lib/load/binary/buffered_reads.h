#pragma once
// What the two buffered binary readers (bfFile and the older builds'
// q2fFile) share: making sure a number of bytes stands in the buffer.
#include <cstdint>

namespace bf {

// 1 when `count` bytes are buffered, refilling with `fill` as often as the
// file keeps giving bytes (pipes and short reads need several reads); 0 with
// the error flag set when the file ends first or `count` exceeds the buffer.
template <class File, class Fill>
int ensure_buffered(File* f, std::uint32_t count, Fill fill) {
    if (static_cast<std::uint32_t>(f->bytes) >= count) return 1;
    if (count > f->buffer_size) {
        f->error = 1;
        return 0;
    }
    for (;;) {
        const std::int32_t before = f->bytes;
        fill(f);
        if (static_cast<std::uint32_t>(f->bytes) >= count) return 1;
        if (f->bytes == before) break;
    }
    f->error = 1;
    return 0;
}

}  // namespace bf
