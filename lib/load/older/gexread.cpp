/*
 * Reads binary values through a caller-supplied buffer and turns them into host order. Each read
 * first makes sure its bytes lie together at `pos`, then decodes them and moves `pos` and `bytes`
 * on together. The stream itself stands past the buffered bytes, so skipping, telling and seeking
 * must subtract what is still unread. A record has to go through q2f::open before its first read,
 * and the buffer must outlive its use.
 */
#include "gexread.h"
#include "lib/load/binary/buffered_reads.h"

#include <bit>
#include <climits>
#include <cstring>

namespace {

constexpr std::uint32_t minimum_buffer = 1024;
constexpr bool host_little = std::endian::native == std::endian::little;

// Values "as stored" are in host order; otherwise they are reversed.
bool file_little_endian(const q2fFile* f) { return host_little == (f->little_endian != 0); }

// Does no check of its own: `count` must not exceed the unread bytes.
void consume(q2fFile* f, std::uint32_t count) {
    f->pos += count;
    f->bytes -= static_cast<std::int32_t>(count);
}

void empty(q2fFile* f) {
    f->pos = f->buffer;
    f->bytes = 0;
}

// Builds the value byte by byte, so `pos` needs no alignment. Bytes 12 34 (hex) become 0x3412 from
// a little-endian file and 0x1234 from a big-endian one.
std::uint32_t assemble(const q2fFile* f, int size) {
    const auto* b = reinterpret_cast<const unsigned char*>(f->pos);
    std::uint32_t v = 0;
    if (file_little_endian(f))
        for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[i];
    else
        for (int i = 0; i < size; ++i) v = (v << 8) | b[i];
    return v;
}

int read_bytes(q2fFile* f, unsigned char* dest, std::uint32_t count) {
    if (count == 0) return 1;  // dest may then be NULL
    std::uint32_t buffered = static_cast<std::uint32_t>(f->bytes);
    std::uint32_t now = buffered < count ? buffered : count;
    std::memcpy(dest, f->pos, now);
    consume(f, now);
    if (now == count) return 1;
    dest += now;
    std::uint32_t rest = count - now;
    // The buffer is drained by now. With 1024 bytes of buffer and 100 unread, a request for 600
    // refills and copies the other 500, keeping any surplus for later reads; a request for 2000
    // reads the other 1900 directly.
    if (rest <= f->buffer_size) {
        bool complete = q2fEnsureBytes(f, rest) == 1;
        // What did arrive is real data; the rest is not invented.
        std::uint32_t have = complete ? rest : static_cast<std::uint32_t>(f->bytes);
        std::memcpy(dest, f->pos, have);
        consume(f, have);
        return complete ? 1 : 0;
    }
    std::size_t got = std::fread(dest, 1, rest, f->fp.get());
    empty(f);
    if (got < rest) {
        f->error = 1;
        return 0;
    }
    return 1;
}

}  // namespace

std::int32_t q2fFillReadBuffer(q2fFile* f) {
    std::uint32_t unread = static_cast<std::uint32_t>(f->bytes);
    // Source and target can overlap, which memmove allows and memcpy does not.
    std::memmove(f->buffer, f->pos, unread);
    std::size_t room = f->buffer_size - unread;
    std::size_t got = room && f->fp ? std::fread(f->buffer + unread, 1, room, f->fp.get()) : 0;
    f->bytes = static_cast<std::int32_t>(unread + got);
    f->pos = f->buffer;
    if (f->bytes == 0) f->error = 1;
    return f->bytes;
}

int q2fEnsureBytes(q2fFile* f, std::uint32_t count) { return bf::ensure_buffered(f, count, q2fFillReadBuffer); }

std::int8_t q2fReadInt8(q2fFile* f) {
    if (!q2fEnsureBytes(f, 1)) return 0;
    auto v = static_cast<std::int8_t>(static_cast<unsigned char>(f->pos[0]));
    consume(f, 1);
    return v;
}

std::int16_t q2fReadInt16(q2fFile* f) {
    if (!q2fEnsureBytes(f, 2)) return 0;
    auto v = static_cast<std::int16_t>(assemble(f, 2));
    consume(f, 2);
    return v;
}

std::int32_t q2fReadInt32(q2fFile* f) {
    if (!q2fEnsureBytes(f, 4)) return 0;
    auto v = static_cast<std::int32_t>(assemble(f, 4));
    consume(f, 4);
    return v;
}

float q2fReadFloat32(q2fFile* f) {
    if (!q2fEnsureBytes(f, 4)) return 0.0f;
    float v = std::bit_cast<float>(assemble(f, 4));
    consume(f, 4);
    return v;
}

int q2fReadInt32Block(q2fFile* f, void* dest, std::uint32_t count) {
    auto* out = static_cast<unsigned char*>(dest);
    if (f->little_endian) {
        // Above this count the byte total would wrap: 1073741824 words times 4 gives 0, and the
        // call would succeed without reading anything.
        if (count > UINT32_MAX / 4) {
            f->error = 1;
            return 0;
        }
        return read_bytes(f, out, count * 4);
    }
    // Reversing word by word needs only four contiguous bytes at a time, so the block may be
    // larger than the buffer. When the file ends early, the words already converted stay in
    // `dest`.
    for (std::uint32_t i = 0; i < count; ++i, out += 4) {
        if (!q2fEnsureBytes(f, 4)) return 0;
        const auto* b = reinterpret_cast<const unsigned char*>(f->pos);
        out[0] = b[3];
        out[1] = b[2];
        out[2] = b[1];
        out[3] = b[0];
        consume(f, 4);
    }
    return 1;
}

int q2fReadString(q2fFile* f, void* dest, std::uint32_t count) {
    return read_bytes(f, static_cast<unsigned char*>(dest), count);
}

std::uint32_t q2fSkipBlock(q2fFile* f, std::uint32_t count) {
    if (static_cast<std::uint32_t>(f->bytes) >= count) {
        consume(f, count);
        return count;
    }
    // The stream is already ahead by the unread bytes: skipping 300 with 100 buffered seeks 200
    // forward.
    long forward = static_cast<long>(count - static_cast<std::uint32_t>(f->bytes));
    if (!f->fp || std::fseek(f->fp.get(), forward, SEEK_CUR) != 0) {
        f->error = 1;
        return 0;
    }
    empty(f);
    return count;
}

namespace q2f {

bool open(q2fFile& f, const char* path, std::span<char> buffer, int little_endian) {
    // Closing first lets a record be reused, and means that a failed open leaves it closed.
    close(f);
    // The upper limit exists because `bytes` is a signed 32-bit count.
    if (!path || buffer.size() < minimum_buffer || buffer.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    std::FILE* fp = bf::open_stream(path);
    if (!fp) return false;
    f.fp.reset(fp);
    f.little_endian = little_endian;
    f.buffer_size = static_cast<std::uint32_t>(buffer.size());
    f.buffer = buffer.data();
    f.pos = f.buffer;
    f.bytes = 0;
    f.error = 0;
    f.scale = 0.0f;
    f.precision = 0;
    return true;
}

void close(q2fFile& f) {
    f.fp.reset();
    f.pos = f.buffer;
    f.bytes = 0;
}

std::uint64_t tell(const q2fFile& f) {
    long at = f.fp ? std::ftell(f.fp.get()) : -1;
    if (at < 0) return 0;
    // With the stream at 1024 and 1000 bytes unread, the next byte is at offset 24.
    return static_cast<std::uint64_t>(at) - static_cast<std::uint32_t>(f.bytes);
}

bool seek(q2fFile& f, std::uint64_t offset) {
    std::uint64_t here = tell(f);
    // The first test must come first, as the unsigned difference would wrap for a target behind
    // the position. Going back takes a real seek, even when the bytes are still in the buffer.
    if (offset >= here && offset - here <= static_cast<std::uint32_t>(f.bytes)) {
        consume(&f, static_cast<std::uint32_t>(offset - here));
        return true;
    }
    if (!f.fp || offset > static_cast<std::uint64_t>(LONG_MAX) ||
        std::fseek(f.fp.get(), static_cast<long>(offset), SEEK_SET) != 0) {
        f.error = 1;
        return false;
    }
    empty(&f);
    return true;
}

}  // namespace q2f
