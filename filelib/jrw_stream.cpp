/*
 * Gives files, standard input and memory blocks one buffered reading interface with byte-order
 * conversion. The first `end` bytes of the buffer are valid, the last `left` of them are unread,
 * and `offset` is the source position just after the buffer, so the reading position is offset -
 * left. Typed reads go through read_items, which copies from the buffer or lets jrwFill call
 * jrwRefill for more. Seeking, refilling and pushing back must keep these three fields consistent.
 */
#include "filelib/jrw_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "filelib/zef_messages.h"
#include "filelib/zef_strings.h"

namespace {

// Reads the rest of a stream that cannot seek into memory.
bool slurp(std::FILE* fp, std::vector<std::uint8_t>& into) {
    // fread returns 0 both at the end and on an error; ferror tells them apart afterwards.
    std::uint8_t chunk[jrw_buffer_size];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0) into.insert(into.end(), chunk, chunk + n);
    return !std::ferror(fp);
}

// Works on bytes, so the destination needs no particular alignment. With width 4, the bytes 01 02
// 03 04 become 04 03 02 01.
void reverse_items(void* destination, std::int64_t count, int width) {
    auto* bytes = static_cast<std::uint8_t*>(destination);
    for (std::int64_t i = 0; i < count; ++i) std::reverse(bytes + i * width, bytes + (i + 1) * width);
}

bool host_is_little_endian() {
    std::uint32_t word = 0;
    std::uint8_t first = 1;
    // Sets the byte at the lowest address. The word equals 1 only if that byte is the least
    // significant one.
    std::memcpy(&word, &first, 1);
    return word == 1;
}

bool start_reading(jrwStream* stream) {
    stream->buffer.reset(new (std::nothrow) std::uint8_t[jrw_buffer_size]);
    if (!stream->buffer) return false;
    // An empty buffer: nothing is read yet, and the first read triggers a refill.
    stream->end = stream->left = 0;
    stream->offset = 0;
    return true;
}

}  // namespace

// Swapping is needed only when the data's order differs from the host's. The buffer keeps the
// bytes in file order and conversion happens as items are copied out, so a change affects later
// reads only.
void jrwSetSwap(jrwStream* stream, int big_endian) {
    bool little = host_is_little_endian();
    stream->swap = (little && big_endian) || (!little && !big_endian) ? 1 : 0;
}

// A null `path` selects standard output or input. Without a 'w' in `mode`, the stream is prepared
// for reading; a writing stream gets no buffer, which jrwRefill and jrwUngetc test for. Returns
// null on failure, with whatever was opened or allocated released again.
jrwStream* jrwOpen(const char* path, const char* mode, int big_endian) {
    auto* stream = new (std::nothrow) jrwStream;
    if (!stream) return nullptr;
    bool writing = std::strchr(mode, 'w') != nullptr;
    if (path) {
        stream->fp = std::fopen(path, mode);
        if (!stream->fp) {
            delete stream;
            return nullptr;
        }
    } else {
        stream->fp = writing ? stdout : stdin;
        stream->standard_stream = true;
    }
    stream->name = zefStrDup(path ? path : writing ? "stdout" : "stdin");
    if (!stream->name) {
        jrwClose(stream);
        return nullptr;
    }
    if (!writing) {
        // Measures the length by seeking to the end and back. If any of these steps fails, the
        // contents are read into memory instead, which also gives a known length.
        bool seekable = !stream->standard_stream && std::fseek(stream->fp, 0, SEEK_END) == 0;
        long length = seekable ? std::ftell(stream->fp) : -1;
        if (length >= 0 && std::fseek(stream->fp, 0, SEEK_SET) == 0) {
            stream->length = length;
        } else {
            // Standard input and pipes cannot seek: hold their bytes in memory.
            if (!slurp(stream->fp, stream->memory)) {
                jrwClose(stream);
                return nullptr;
            }
            stream->in_memory = true;
            stream->length = static_cast<std::int64_t>(stream->memory.size());
        }
        if (!start_reading(stream)) {
            jrwClose(stream);
            return nullptr;
        }
    }
    jrwSetSwap(stream, big_endian);
    return stream;
}

// Copies the data, so the caller may release its own block afterwards.
jrwStream* jrwOpenMemory(const void* data, std::size_t size, const char* name, int big_endian) {
    auto* stream = new (std::nothrow) jrwStream;
    if (!stream) return nullptr;
    stream->name = zefStrDup(name ? name : "memory");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size > 0) stream->memory.assign(bytes, bytes + size);
    stream->in_memory = true;
    stream->length = static_cast<std::int64_t>(size);
    if (!stream->name || !start_reading(stream)) {
        jrwClose(stream);
        return nullptr;
    }
    jrwSetSwap(stream, big_endian);
    return stream;
}

int jrwClose(jrwStream* stream) {
    if (!stream) {
        std::fprintf(stderr, "%s Error at jrwClose! NULL pointer given\n", progName);
        return 1;
    }
    int result = 0;
    // Standard input and output belong to the process and stay open.
    if (stream->fp && !stream->standard_stream) result = std::fclose(stream->fp);
    std::free(stream->name);
    delete stream;
    return result;
}

// Overwrites the buffer from its start, so unread bytes must be used up first or they are lost.
// Returns the number of bytes now available, and 0 at the end, on a read error or for a writing
// stream.
int jrwRefill(jrwStream* stream) {
    if (!stream->buffer) return 0;  // a stream for writing reads nothing
    std::size_t got = 0;
    if (stream->in_memory) {
        // Can be negative after a seek past the end, which then counts as no data.
        std::int64_t available = static_cast<std::int64_t>(stream->memory.size()) - stream->memory_position;
        if (available > 0) {
            got = static_cast<std::size_t>(std::min<std::int64_t>(available, jrw_buffer_size));
            std::memcpy(stream->buffer.get(), stream->memory.data() + stream->memory_position, got);
            stream->memory_position += static_cast<std::int64_t>(got);
        }
    } else if (stream->fp) {
        got = std::fread(stream->buffer.get(), 1, jrw_buffer_size, stream->fp);
    }
    stream->end = static_cast<std::int32_t>(got);
    stream->left = static_cast<std::int32_t>(got);
    stream->offset += static_cast<std::int64_t>(got);
    return static_cast<int>(got);
}

// Moves the reading position back by one and puts `byte` there, whether or not it is the byte that
// was read. Returns -1 when that cannot be done.
int jrwUngetc(int byte, jrwStream* stream) {
    if (!stream->buffer) return -1;
    // A consumed byte gives room in place: with end = 10 and left = 4 the next unread index is 6,
    // so the byte goes to index 5.
    if (stream->left < stream->end) {
        ++stream->left;
        stream->buffer[stream->end - stream->left] = static_cast<std::uint8_t>(byte);
        return byte;
    }
    // Nothing in the buffer has been consumed, so there is no free slot in front. At offset 0
    // there is no earlier position either.
    if (stream->offset == 0) return -1;
    std::unique_ptr<std::uint8_t[]> fresh(new (std::nothrow) std::uint8_t[jrw_buffer_size]);
    if (!fresh) return -1;
    fresh[0] = static_cast<std::uint8_t>(byte);
    const std::uint8_t* unread = stream->buffer.get() + (stream->end - stream->left);
    if (stream->left == jrw_buffer_size) {
        // The last buffered byte is dropped and read again by the next refill.
        std::memcpy(fresh.get() + 1, unread, jrw_buffer_size - 1);
        // The source steps back together with `offset`, otherwise the dropped byte would be
        // skipped. `left` stays at the full buffer size.
        if (stream->in_memory)
            --stream->memory_position;
        else
            std::fseek(stream->fp, -1, SEEK_CUR);
        --stream->offset;
    } else {
        std::memcpy(fresh.get() + 1, unread, static_cast<std::size_t>(stream->left));
        ++stream->left;
    }
    stream->buffer = std::move(fresh);
    stream->end = stream->left;
    return byte;
}

// `whence` 1 counts from the reading position, 2 from the end, and other values from the start. A
// negative target returns 1 and changes nothing. A target past the end is not refused here for a
// memory stream; the next read then finds no data.
int jrwSeek(jrwStream* stream, std::int64_t offset, int whence) {
    std::int64_t target = offset;
    if (whence == 1) target += jrwTell(stream);
    if (whence == 2) target += stream->length;
    if (target < 0) return 1;
    // The buffer covers offset - end up to, but not including, offset. With offset 100 and end 40
    // that is 60 to 99, and target 75 only sets left to 25, with no input.
    if (target >= stream->offset - stream->end && target < stream->offset) {
        stream->left = static_cast<std::int32_t>(stream->offset - target);
        return 0;
    }
    // Outside the buffer: nothing buffered is valid any more.
    stream->left = stream->end = 0;
    stream->offset = target;
    if (stream->in_memory) {
        stream->memory_position = target;
        return 0;
    }
    if (!stream->fp) return 1;
    return std::fseek(stream->fp, static_cast<long>(target), SEEK_SET);
}

// Uses up the buffered bytes, then refills until `count` is met. Returns 1 if the data runs out
// first; the bytes already copied stay in the destination and count as read.
int jrwFill(void* destination, std::int64_t count, jrwStream* stream) {
    auto* out = static_cast<std::uint8_t*>(destination);
    std::int64_t take = std::min<std::int64_t>(count, stream->left);
    std::memcpy(out, stream->buffer.get() + (stream->end - stream->left), static_cast<std::size_t>(take));
    stream->left -= static_cast<std::int32_t>(take);
    out += take;
    count -= take;
    while (count > 0) {
        int got = jrwRefill(stream);
        if (got == 0) return 1;
        take = std::min<std::int64_t>(count, got);
        std::memcpy(out, stream->buffer.get(), static_cast<std::size_t>(take));
        stream->left -= static_cast<std::int32_t>(take);
        out += take;
        count -= take;
    }
    return 0;
}

namespace {

// The destination must hold count * width bytes. A short read returns 1 before the swap, leaving
// partial data in file order.
int read_items(jrwStream* stream, std::int64_t count, int width, void* destination) {
    std::int64_t bytes = count * width;
    if (stream->left >= bytes) {
        std::memcpy(destination, stream->buffer.get() + (stream->end - stream->left), static_cast<std::size_t>(bytes));
        stream->left -= static_cast<std::int32_t>(bytes);
    } else if (jrwFill(destination, bytes, stream) != 0) {
        return 1;
    }
    if (stream->swap && width > 1) reverse_items(destination, count, width);
    return 0;
}

}  // namespace

int jrwRead8(jrwStream* stream, void* destination) { return read_items(stream, 1, 1, destination); }
int jrwRead16(jrwStream* stream, void* destination) { return read_items(stream, 1, 2, destination); }
int jrwRead32(jrwStream* stream, void* destination) { return read_items(stream, 1, 4, destination); }
int jrwRead64(jrwStream* stream, void* destination) { return read_items(stream, 1, 8, destination); }
int jrwReadN8(jrwStream* stream, std::int64_t count, void* destination) {
    return read_items(stream, count, 1, destination);
}
int jrwReadN16(jrwStream* stream, std::int64_t count, void* destination) {
    return read_items(stream, count, 2, destination);
}
int jrwReadN32(jrwStream* stream, std::int64_t count, void* destination) {
    return read_items(stream, count, 4, destination);
}
int jrwReadN64(jrwStream* stream, std::int64_t count, void* destination) {
    return read_items(stream, count, 8, destination);
}

// Splits "c:\geo\cube.v2.bgf" into "c:\geo\", "cube.v2" and "bgf". The directory keeps its last
// separator, and the dot before the extension is dropped. Each part is a malloc copy that the
// caller frees, empty when absent.
void jrwNameSplit(const char* path, char** directory, char** base, char** extension) {
    std::size_t length = std::strlen(path);
    std::size_t rest = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (path[i] == ':') rest = i + 1;
    for (std::size_t i = rest; i < length; ++i)
        if (path[i] == '\\' || path[i] == '/') rest = i + 1;
    std::size_t dot = length;
    // Starts one past the first character, so a name such as ".cfg" is all base and has no
    // extension. The last dot wins, and `dot` equal to `length` means none was found.
    for (std::size_t i = rest + 1; i < length; ++i)
        if (path[i] == '.') dot = i;
    auto copy = [](const char* from, std::size_t n) {
        auto* text = static_cast<char*>(std::malloc(n + 1));
        if (!text) {
            std::fprintf(stderr, "%s : Memory failure on jrwNameSplit\n", progName);
            std::exit(1);
        }
        std::memcpy(text, from, n);
        text[n] = '\0';
        return text;
    };
    *directory = copy(path, rest);
    *base = copy(path + rest, dot - rest);
    *extension = copy(dot < length ? path + dot + 1 : "", dot < length ? length - dot - 1 : 0);
}
