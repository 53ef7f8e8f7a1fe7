#pragma once
// Buffered binary reader: the one file-input layer of the asset loaders. It
// reads a file in a declared byte order through a buffer and hands out bytes,
// 16- and 32-bit integers, floats, runs of words and byte strings; it skips
// and moves to absolute offsets. Reads are served from the buffer; a refill
// moves the unread tail to the front and appends, so a reader may ask for up
// to buffer_size contiguous bytes (bfEnsureBytes) and work on them in place.
//
// The error flag means "bytes a caller needed could not be delivered" (or a
// seek failed); the block-file readers also set it for refused files and
// clear it when they start a file.
#include <cstdint>
#include <cstdio>
#include <memory>

struct bf_stream_closer {
    void operator()(std::FILE* fp) const {
        if (fp) std::fclose(fp);
    }
};

struct bfFile {
    std::unique_ptr<std::FILE, bf_stream_closer> fp;
    std::int32_t endian_swap = 0;  // nonzero: 16- and 32-bit values are byte-reversed
    std::int32_t error = 0;        // sticky
    std::uint32_t buffer_size = 0;
    std::uint32_t file_pos = 0;    // file offset of the buffer's first byte
    std::unique_ptr<char[]> buffer;
    char* pos = nullptr;           // next unread byte
    std::int32_t bytes_read = 0;   // valid bytes from the buffer's start
    std::int32_t bytes = 0;        // unread valid bytes from pos on
    // Parse state of the block-file readers; the reader never looks at them.
    float scale = 0.0f;
    std::int8_t precision = 0;
    void* data = nullptr;
};

// Opens `path` (a name as found by the searches; matched without regard to
// case) for binary reading with a buffer of at least 1024 bytes. A nonzero
// little_endian means the file stores values least significant byte first.
// NULL when the file does not open or memory runs out; prints nothing.
bfFile* bfOpenFile(const char* path, std::uint32_t buffer_size, int little_endian);
// Closes the stream and frees the buffer and the record.
void bfCloseFile(bfFile* file);

// Moves the unread bytes to the buffer's start and appends what the file
// holds behind them. Returns the unread bytes now buffered; sets `error`
// only when there is not a single one (a refill at the end of the file that
// still has unread bytes, or that finds the buffer full, is not an error).
std::int32_t bfFillReadBuffer(bfFile* file);
// Makes at least `count` unread bytes contiguous at `pos`, refilling when
// needed. 1 when they are there; 0 with `error` set when the file ends first
// or `count` exceeds the buffer. Readers that work in the buffer use this
// rather than bfFillReadBuffer to learn that the file ended.
int bfEnsureBytes(bfFile* file, std::uint32_t count);

// Single values in the file's byte order. At the end of the file they set
// `error`, consume nothing they cannot deliver and return 0.
std::int8_t bfReadInt8(bfFile* file);
std::int16_t bfReadInt16(bfFile* file);
std::int32_t bfReadInt32(bfFile* file);
float bfReadFloat32(bfFile* file);

// `count` 32-bit words into `dest`, each in host order. 1, or 0 with `error`
// set when the file ends first (the words delivered so far are stored).
int bfReadInt32Block(bfFile* file, void* dest, std::uint32_t count);
// `count` bytes as they stand into `dest`; no terminator. 1, or 0 with
// `error` set when the file ends first.
int bfReadString(bfFile* file, void* dest, std::uint32_t count);

// Skips `count` bytes; returns the count, or 0 with `error` set when the
// seek failed.
std::uint32_t bfSkipBytes(bfFile* file, std::uint32_t count);
// Moves to absolute offset `offset`, inside the buffer when it lies there;
// returns the offset, or 0 with `error` set when the seek failed.
std::uint32_t bfSetPos(bfFile* file, std::uint32_t offset);

// The file offset of the next unread byte.
inline std::uint32_t bfTell(const bfFile* file) {
    return file->file_pos + static_cast<std::uint32_t>(file->bytes_read - file->bytes);
}

// Owns an open file for callers that want the close done for them.
struct bf_file_closer {
    void operator()(bfFile* file) const { bfCloseFile(file); }
};
using bf_file_ptr = std::unique_ptr<bfFile, bf_file_closer>;

namespace bf {
// The open that bfOpenFile uses (the DOS-name open of the platform);
// tests put a double in its place. Returns the previous one.
using open_function = std::FILE* (*)(const char* path, const char* mode);
open_function set_open_function(open_function open);
// How often an open interrupted by a signal is tried again (0 in soarb and soarc).
int open_retries();
// Opens `path` for binary reading as bfOpenFile does (the open above, with
// those retries). NULL when it does not open.
std::FILE* open_stream(const char* path);
}  // namespace bf
