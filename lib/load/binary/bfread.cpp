/*
 * Reads a binary file through one refillable buffer and delivers values in host byte order. The
 * typed reads first have bfEnsureBytes gather enough contiguous bytes, then assemble the value and
 * consume those bytes; bulk reads may bypass the buffer and read the stream directly. These
 * functions share the invariant that the stream stands just past the buffered bytes, at file_pos +
 * bytes_read, while pos and bytes mark the unread tail. Whatever moves the stream must therefore
 * update or empty the buffer as well.
 */
#include "bfread.h"
#include "buffered_reads.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "lib/core/build_profile.h"
#include "platform/dos_path.h"

namespace {

constexpr std::uint32_t minimum_buffer = 1024;
constexpr bool host_little = std::endian::native == std::endian::little;

// Retries of an open interrupted by a signal, per build; soarb and soarc try once.
constexpr std::array<int, 11> interrupted_open_retries = {8, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8};

bf::open_function open_file = platform::dos_fopen;

bool file_little_endian(const bfFile* f) { return host_little == (f->endian_swap == 0); }

const unsigned char* unread(const bfFile* f) { return reinterpret_cast<const unsigned char*>(f->pos); }

// The caller must have checked that count does not exceed bytes. Both fields move together because
// bfTell derives the offset from bytes.
void consume(bfFile* f, std::uint32_t count) {
    f->pos += count;
    f->bytes -= static_cast<std::int32_t>(count);
}

// Shifting bytes together works on either host and at any alignment. Little-endian bytes 34 12
// (hex) give 0x12, then 0x1234.
std::uint32_t assemble(const bfFile* f, const unsigned char* b, int size) {
    std::uint32_t v = 0;
    if (file_little_endian(f))
        for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[i];
    else
        for (int i = 0; i < size; ++i) v = (v << 8) | b[i];
    return v;
}

// Empties the buffer after the stream was moved to `offset`.
void restart_at(bfFile* f, std::uint32_t offset) {
    f->file_pos = offset;
    f->bytes_read = 0;
    f->bytes = 0;
    f->pos = f->buffer.get();
}

// Where the stream stands, which is ahead of bfTell by the unread bytes. The 64-bit sum cannot
// wrap.
std::uint64_t stream_position(const bfFile* f) {
    return std::uint64_t{f->file_pos} + static_cast<std::uint32_t>(f->bytes_read);
}

// Copies `count` bytes to `dest` through the buffer, or straight from the
// stream when what is left does not fit the buffer.
int read_bytes(bfFile* f, unsigned char* dest, std::uint32_t count) {
    if (count == 0) return 1;  // dest may then be NULL
    std::uint32_t buffered = static_cast<std::uint32_t>(f->bytes);
    if (buffered >= count) {
        std::memcpy(dest, f->pos, count);
        consume(f, count);
        return 1;
    }
    std::memcpy(dest, f->pos, buffered);
    consume(f, buffered);
    dest += buffered;
    std::uint32_t rest = count - buffered;
    // bfEnsureBytes refuses more than a buffer's worth, so larger remainders go straight to dest.
    // With a 1024-byte buffer, 100 unread bytes and count 2000, 100 are copied and 1900 read
    // directly.
    if (rest > f->buffer_size) {
        std::uint64_t before = stream_position(f);
        std::size_t got = std::fread(dest, 1, rest, f->fp.get());
        std::uint64_t after = before + got;
        // The stream has left the buffered range behind, so the old contents must be dropped even
        // after a short read.
        restart_at(f, static_cast<std::uint32_t>(std::min<std::uint64_t>(after, UINT32_MAX)));
        if (got < rest) {
            f->error = 1;
            return 0;
        }
        return 1;
    }
    if (!bfEnsureBytes(f, rest)) {
        // What did arrive is real data; it is handed over, the rest is not invented.
        std::uint32_t partial = static_cast<std::uint32_t>(f->bytes);
        std::memcpy(dest, f->pos, partial);
        consume(f, partial);
        return 0;
    }
    std::memcpy(dest, f->pos, rest);
    consume(f, rest);
    return 1;
}

}  // namespace

namespace bf {

open_function set_open_function(open_function open) {
    open_function previous = open_file;
    open_file = open ? open : platform::dos_fopen;
    return previous;
}

int open_retries() { return interrupted_open_retries[gex::index_of(gex::current_build())]; }

std::FILE* open_stream(const char* path) {
    std::FILE* fp = nullptr;
    // A retry count of 8 allows nine attempts, and 0 allows one.
    for (int retries = open_retries();; --retries) {
        // Cleared so that an EINTR left by an earlier call does not cause a retry.
        errno = 0;
        fp = open_file(path, "rb");
        if (fp || errno != EINTR || retries <= 0) break;
    }
    return fp;
}

}  // namespace bf

bfFile* bfOpenFile(const char* path, std::uint32_t buffer_size, int little_endian) {
    if (!path) return nullptr;
    buffer_size = std::max(buffer_size, minimum_buffer);
    // bytes and bytes_read are signed 32-bit counts and must be able to hold a full buffer.
    if (buffer_size > static_cast<std::uint32_t>(INT32_MAX)) return nullptr;
    std::FILE* fp = bf::open_stream(path);
    if (!fp) return nullptr;
    // Owns the stream until the record takes it over, so the early returns below close it.
    std::unique_ptr<std::FILE, bf_stream_closer> stream(fp);
    auto* file = new (std::nothrow) bfFile;
    if (!file) return nullptr;
    file->buffer.reset(new (std::nothrow) char[buffer_size]);
    if (!file->buffer) {
        delete file;
        return nullptr;
    }
    file->fp = std::move(stream);
    file->buffer_size = buffer_size;
    file->pos = file->buffer.get();
    file->endian_swap = host_little != (little_endian != 0) ? 1 : 0;
    return file;
}

void bfCloseFile(bfFile* file) { delete file; }

std::int32_t bfFillReadBuffer(bfFile* f) {
    std::uint32_t unread_bytes = static_cast<std::uint32_t>(f->bytes);
    // Source and destination may overlap, hence memmove.
    std::memmove(f->buffer.get(), f->pos, unread_bytes);
    // Advances by the bytes already consumed, and must run before bytes_read is overwritten. With
    // file_pos 1000, 1024 bytes read and 24 unread, it becomes 2000.
    f->file_pos += static_cast<std::uint32_t>(f->bytes_read) - unread_bytes;
    std::size_t room = f->buffer_size - unread_bytes;
    std::size_t got = room ? std::fread(f->buffer.get() + unread_bytes, 1, room, f->fp.get()) : 0;
    f->bytes = static_cast<std::int32_t>(unread_bytes + got);
    f->bytes_read = f->bytes;
    f->pos = f->buffer.get();
    if (f->bytes == 0) f->error = 1;
    return f->bytes;
}

// A refill moves the unread bytes, so pointers into the buffer taken before this call no longer
// point at the same data.
int bfEnsureBytes(bfFile* f, std::uint32_t count) { return bf::ensure_buffered(f, count, bfFillReadBuffer); }

std::int8_t bfReadInt8(bfFile* f) {
    if (!bfEnsureBytes(f, 1)) return 0;
    auto v = static_cast<std::int8_t>(unread(f)[0]);
    consume(f, 1);
    return v;
}

std::int16_t bfReadInt16(bfFile* f) {
    if (!bfEnsureBytes(f, 2)) return 0;
    auto v = static_cast<std::int16_t>(assemble(f, unread(f), 2));
    consume(f, 2);
    return v;
}

std::int32_t bfReadInt32(bfFile* f) {
    if (!bfEnsureBytes(f, 4)) return 0;
    auto v = static_cast<std::int32_t>(assemble(f, unread(f), 4));
    consume(f, 4);
    return v;
}

float bfReadFloat32(bfFile* f) {
    if (!bfEnsureBytes(f, 4)) return 0.0f;
    float v = std::bit_cast<float>(assemble(f, unread(f), 4));
    consume(f, 4);
    return v;
}

int bfReadInt32Block(bfFile* f, void* dest, std::uint32_t count) {
    auto* out = static_cast<unsigned char*>(dest);
    if (!f->endian_swap) {
        // The byte count would wrap: 0x40000000 words times 4 is 0 in 32 bits.
        if (count > UINT32_MAX / 4) {
            f->error = 1;
            return 0;
        }
        return read_bytes(f, out, count * 4);
    }
    for (std::uint32_t i = 0; i < count; ++i, out += 4) {
        // Checking word by word lets count exceed what the buffer holds, and keeps the words
        // already stored if the file ends.
        if (!bfEnsureBytes(f, 4)) return 0;
        const unsigned char* b = unread(f);
        out[0] = b[3];
        out[1] = b[2];
        out[2] = b[1];
        out[3] = b[0];
        consume(f, 4);
    }
    return 1;
}

int bfReadString(bfFile* f, void* dest, std::uint32_t count) {
    return read_bytes(f, static_cast<unsigned char*>(dest), count);
}

std::uint32_t bfSkipBytes(bfFile* f, std::uint32_t count) {
    if (static_cast<std::uint32_t>(f->bytes) >= count) {
        consume(f, count);
        return count;
    }
    std::uint64_t target = std::uint64_t{bfTell(f)} + count;
    // The stream is already ahead by the unread bytes, so they are subtracted: skipping 250 with
    // 100 unread seeks 150.
    long forward = static_cast<long>(count - static_cast<std::uint32_t>(f->bytes));
    if (target > UINT32_MAX || std::fseek(f->fp.get(), forward, SEEK_CUR) != 0) {
        f->error = 1;
        return 0;
    }
    restart_at(f, static_cast<std::uint32_t>(target));
    return count;
}

std::uint32_t bfSetPos(bfFile* f, std::uint32_t offset) {
    // Testing file_pos first keeps the subtraction from wrapping. Consumed bytes still in the
    // buffer can be revisited without a seek, and the position just past the last one counts as
    // inside, leaving bytes at 0.
    if (f->file_pos <= offset && offset - f->file_pos <= static_cast<std::uint32_t>(f->bytes_read)) {
        std::uint32_t into = offset - f->file_pos;
        f->pos = f->buffer.get() + into;
        f->bytes = f->bytes_read - static_cast<std::int32_t>(into);
        return offset;
    }
    if (std::fseek(f->fp.get(), static_cast<long>(offset), SEEK_SET) != 0) {
        f->error = 1;
        return 0;
    }
    // Reached after a successful seek; a failed one leaves the buffer fields as they were.
    restart_at(f, offset);
    return offset;
}
