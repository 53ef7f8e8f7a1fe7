#pragma once
// Reads the values of one leaf block of a block file, never past its body:
// a value the body does not hold reads as 0 and marks the leaf short, so a
// reader can refuse it rather than take bytes of the next block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/load/binary/bfread.h"
#include "lib/load/older/gexread.h"
#include "lib/load/binary/quf_walk.h"

namespace quf {

// The value reads of the two buffered readers, by overload.
inline std::int8_t read_i8(bfFile* f) { return bfReadInt8(f); }
inline std::int16_t read_i16(bfFile* f) { return bfReadInt16(f); }
inline std::int32_t read_i32(bfFile* f) { return bfReadInt32(f); }
inline float read_f32(bfFile* f) { return bfReadFloat32(f); }
inline int read_string(bfFile* f, void* out, std::uint32_t n) { return bfReadString(f, out, n); }
inline std::int8_t read_i8(q2fFile* f) { return q2fReadInt8(f); }
inline std::int16_t read_i16(q2fFile* f) { return q2fReadInt16(f); }
inline std::int32_t read_i32(q2fFile* f) { return q2fReadInt32(f); }
inline float read_f32(q2fFile* f) { return q2fReadFloat32(f); }
inline int read_string(q2fFile* f, void* out, std::uint32_t n) { return q2fReadString(f, out, n); }

template <class File>
class basic_leaf {
public:
    basic_leaf(File* file, const block& b) : file_(file), left_(b.length) {}

    std::uint32_t left() const { return left_; }
    bool is_short() const { return short_; }

    std::int8_t i8() { return take(1) ? read_i8(file_) : 0; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(i8()); }
    std::int16_t i16() { return take(2) ? read_i16(file_) : 0; }
    std::int32_t i32() { return take(4) ? read_i32(file_) : 0; }
    float f32() { return take(4) ? read_f32(file_) : 0.0f; }
    void reals(float* out, int count) {
        for (int i = 0; i < count; ++i) out[i] = f32();
    }
    // The rest of the body as a NUL-terminated name in a buffer of `size`
    // bytes (zero-filled first); what does not fit is passed over.
    void name(char* out, std::size_t size) {
        std::memset(out, 0, size);
        std::uint32_t keep = left_ < size - 1 ? left_ : static_cast<std::uint32_t>(size - 1);
        if (keep) read_string(file_, out, keep);
        left_ -= keep;
        out[size - 1] = '\0';
    }
    // `count` raw bytes of the body into `out`.
    bool bytes(void* out, std::uint32_t count) { return take(count) && read_string(file_, out, count) == 1; }

private:
    bool take(std::uint32_t count) {
        if (left_ < count) {
            short_ = true;
            return false;
        }
        left_ -= count;
        return true;
    }

    File* file_;
    std::uint32_t left_;
    bool short_ = false;
};

using leaf = basic_leaf<bfFile>;
using q2f_leaf = basic_leaf<q2fFile>;

}  // namespace quf
