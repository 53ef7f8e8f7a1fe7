#pragma once
// Writes block files ("XQR-QUF2" and "XQR-TQM2") for tests and benchmarks:
// leaves and containers with the narrowest length width or a forced one,
// and raw bytes for files that are wrong on purpose.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lib/load/binary/quf_format.h"

namespace test_support {

using bytes = std::vector<std::uint8_t>;

// Little-endian body data, field by field.
class body {
public:
    body& u8(std::uint8_t v) {
        data_.push_back(v);
        return *this;
    }
    body& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    body& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    body& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    body& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    body& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
    body& f64(double v) {
        std::uint64_t b = std::bit_cast<std::uint64_t>(v);
        return u32(static_cast<std::uint32_t>(b)).u32(static_cast<std::uint32_t>(b >> 32));
    }
    // A string with its terminating NUL.
    body& str(std::string_view s) {
        for (char c : s) u8(static_cast<std::uint8_t>(c));
        return u8(0);
    }
    body& raw(const bytes& b) {
        data_.insert(data_.end(), b.begin(), b.end());
        return *this;
    }
    body& fill(std::size_t count, std::uint8_t v = 0) {
        data_.insert(data_.end(), count, v);
        return *this;
    }
    const bytes& data() const { return data_; }
    operator const bytes&() const { return data_; }

private:
    bytes data_;
};

// `width` automatic picks the narrowest length form.
enum class width { automatic, u8, u16, u32 };

inline quf::length_width width_for(width w, std::uint32_t length) {
    switch (w) {
    case width::u8: return quf::length_width::u8;
    case width::u16: return quf::length_width::u16;
    case width::u32: return quf::length_width::u32;
    case width::automatic: break;
    }
    return quf::narrowest_width(length);
}

// The header of a block: word, then the length in its width.
inline bytes block_header(std::uint16_t id, std::uint32_t length, width w = width::automatic) {
    quf::length_width lw = width_for(w, length);
    if ((lw == quf::length_width::u8 && length > 0xFF) || (lw == quf::length_width::u16 && length > 0xFFFF))
        throw std::invalid_argument("block length does not fit the forced width");
    body h;
    h.u16(quf::header_word(id, lw));
    if (lw == quf::length_width::u8) h.u8(static_cast<std::uint8_t>(length));
    if (lw == quf::length_width::u16) h.u16(static_cast<std::uint16_t>(length));
    if (lw == quf::length_width::u32) h.u32(length);
    return h.data();
}

class block_writer {
public:
    block_writer() : stack_(1) {}

    block_writer& magic(std::string_view m = quf::magic) {
        for (char c : m) top().push_back(static_cast<std::uint8_t>(c));
        return *this;
    }
    block_writer& leaf(std::uint16_t id, const bytes& contents = {}, width w = width::automatic) {
        bytes h = block_header(id, static_cast<std::uint32_t>(contents.size()), w);
        append(h);
        append(contents);
        return *this;
    }
    // A container: the blocks written up to the matching end() are its body.
    block_writer& begin(std::uint16_t id, width w = width::automatic) {
        stack_.emplace_back();
        open_.push_back({id, w});
        return *this;
    }
    block_writer& end() {
        if (open_.empty()) throw std::logic_error("end() without begin()");
        bytes contents = std::move(stack_.back());
        stack_.pop_back();
        open entry = open_.back();
        open_.pop_back();
        return leaf(entry.id, contents, entry.w);
    }
    block_writer& trailer() { return leaf(quf::id::trailer); }
    // Bytes as they stand, for headers and bodies that are wrong on purpose.
    block_writer& raw(const bytes& b) {
        append(b);
        return *this;
    }

    bytes bytes_written() const {
        if (!open_.empty()) throw std::logic_error("unclosed container");
        return stack_.front();
    }

private:
    struct open {
        std::uint16_t id;
        width w;
    };
    bytes& top() { return stack_.back(); }
    void append(const bytes& b) { top().insert(top().end(), b.begin(), b.end()); }

    std::vector<bytes> stack_;
    std::vector<open> open_;
};

inline void write_file(const std::string& path, const bytes& contents) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    std::size_t written = contents.empty() ? 0 : std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    if (written != contents.size()) throw std::runtime_error("cannot write " + path);
}

}  // namespace test_support
