#pragma once
// Reads the values of one leaf block of a block file, never past its body:
// a value the body does not hold reads as 0 and marks the leaf short, so a
// reader can refuse it rather than take bytes of the next block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/load/bfread.h"
#include "lib/load/quf_walk.h"

namespace quf {

class leaf {
public:
    leaf(bfFile* file, const block& b) : file_(file), left_(b.length) {}

    std::uint32_t left() const { return left_; }
    bool is_short() const { return short_; }

    std::int8_t i8() { return take(1) ? bfReadInt8(file_) : 0; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(i8()); }
    std::int16_t i16() { return take(2) ? bfReadInt16(file_) : 0; }
    std::int32_t i32() { return take(4) ? bfReadInt32(file_) : 0; }
    float f32() { return take(4) ? bfReadFloat32(file_) : 0.0f; }
    void reals(float* out, int count) {
        for (int i = 0; i < count; ++i) out[i] = f32();
    }
    // The rest of the body as a NUL-terminated name in a buffer of `size`
    // bytes (zero-filled first); what does not fit is passed over.
    void name(char* out, std::size_t size) {
        std::memset(out, 0, size);
        std::uint32_t keep = left_ < size - 1 ? left_ : static_cast<std::uint32_t>(size - 1);
        if (keep) bfReadString(file_, out, keep);
        left_ -= keep;
        out[size - 1] = '\0';
    }
    // `count` raw bytes of the body into `out`.
    bool bytes(void* out, std::uint32_t count) { return take(count) && bfReadString(file_, out, count) == 1; }

private:
    bool take(std::uint32_t count) {
        if (left_ < count) {
            short_ = true;
            return false;
        }
        left_ -= count;
        return true;
    }

    bfFile* file_;
    std::uint32_t left_;
    bool short_ = false;
};

}  // namespace quf
