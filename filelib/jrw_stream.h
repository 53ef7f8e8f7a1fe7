#pragma once
// The file library's buffered byte stream: an 8192-byte read buffer, the
// file's length, stepping back inside the buffer, and byte-order conversion
// of 2-, 4- and 8-byte items. Input that cannot seek (standard input, a pipe)
// and byte buffers handed in by a caller are held whole in memory and read
// through the same buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

inline constexpr int jrw_buffer_size = 8192;

struct jrwStream {
    char* name = nullptr;
    std::FILE* fp = nullptr;         // NULL for a stream read from memory
    bool standard_stream = false;    // standard input or output: never closed
    std::int32_t swap = 0;           // 1: items are byte-reversed after reading
    std::unique_ptr<std::uint8_t[]> buffer;  // none for writing
    std::int32_t end = 0;            // end of the valid bytes in the buffer
    std::int32_t left = 0;           // unread bytes, the last ones before `end`
    std::int64_t offset = 0;         // file offset just past the buffered bytes
    std::int64_t length = 0;         // file length
    std::vector<std::uint8_t> memory;  // the whole input when it is held in memory
    bool in_memory = false;
    std::int64_t memory_position = 0;  // where the next refill reads from
};

// Opens `path` (NULL: standard input, or standard output for a mode with
// 'w'). NULL when the file does not open or memory runs out; prints nothing.
jrwStream* jrwOpen(const char* path, const char* mode, int big_endian);
// A read stream over a copy of `size` bytes, named `name`.
jrwStream* jrwOpenMemory(const void* data, std::size_t size, const char* name, int big_endian);
int jrwClose(jrwStream* stream);
void jrwSetSwap(jrwStream* stream, int big_endian);

// Refills the buffer; the number of bytes that came (0 at the end).
int jrwRefill(jrwStream* stream);

// Next byte as 0..255, or -1 at the end. The fast path stays inline so that
// the scanner can take one byte at a time.
inline int jrwGetc(jrwStream* stream) {
    if (stream->left > 0) return stream->buffer[stream->end - stream->left--];
    if (jrwRefill(stream) == 0) return -1;
    --stream->left;
    return stream->buffer[0];
}

// The logical position of the next byte.
inline std::int64_t jrwTell(const jrwStream* stream) { return stream->offset - stream->left; }

int jrwUngetc(int byte, jrwStream* stream);
int jrwSeek(jrwStream* stream, std::int64_t offset, int whence);
int jrwFill(void* destination, std::int64_t count, jrwStream* stream);
int jrwRead8(jrwStream* stream, void* destination);
int jrwRead16(jrwStream* stream, void* destination);
int jrwRead32(jrwStream* stream, void* destination);
int jrwRead64(jrwStream* stream, void* destination);
int jrwReadN8(jrwStream* stream, std::int64_t count, void* destination);
int jrwReadN16(jrwStream* stream, std::int64_t count, void* destination);
int jrwReadN32(jrwStream* stream, std::int64_t count, void* destination);
int jrwReadN64(jrwStream* stream, std::int64_t count, void* destination);

// Splits a path into new directory (with its trailing separator), base-name
// and extension texts. ':', '\' and '/' end the directory part.
void jrwNameSplit(const char* path, char** directory, char** base, char** extension);
