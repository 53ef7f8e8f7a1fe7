#pragma once
// The older form of the buffered binary reader, used by the readers of the
// builds soard to soark. The record keeps no file offset and no count of
// valid bytes, and has no set-position; each reader owns one static record
// and a static buffer rather than allocating them. Otherwise it behaves as
// bfFile: values in the declared byte order, refills that move the unread
// tail to the front, and an error flag only when bytes a caller needed could
// not be delivered.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "lib/load/binary/bfread.h"

struct q2fFile {
    std::unique_ptr<std::FILE, bf_stream_closer> fp;
    std::int32_t little_endian = 0;  // nonzero: 16- and 32-bit values are taken as stored
    std::uint32_t buffer_size = 0;
    char* buffer = nullptr;          // the reader's own buffer
    char* pos = nullptr;             // next unread byte
    std::int32_t bytes = 0;          // unread valid bytes from pos on
    std::int32_t error = 0;          // sticky
    // Parse state of the combined and texture-map readers.
    float scale = 0.0f;
    std::int8_t precision = 0;
};

// Moves the unread bytes to the buffer's start and appends what the file
// holds behind them. Returns the unread bytes now buffered; sets `error`
// only when there is not a single one.
std::int32_t q2fFillReadBuffer(q2fFile* file);
// Makes at least `count` unread bytes contiguous at `pos`. 1, or 0 with
// `error` set when the file ends first or `count` exceeds the buffer.
int q2fEnsureBytes(q2fFile* file, std::uint32_t count);

// Single values. At the end of the file they set `error`, consume nothing
// they cannot deliver and return 0.
std::int8_t q2fReadInt8(q2fFile* file);
std::int16_t q2fReadInt16(q2fFile* file);
std::int32_t q2fReadInt32(q2fFile* file);
float q2fReadFloat32(q2fFile* file);

// `count` 32-bit words into `dest`, each in host order; what is left after
// the buffered bytes is refilled and copied when it fits the buffer, else
// read straight into `dest`. 1, or 0 with `error` set when the file ends first.
int q2fReadInt32Block(q2fFile* file, void* dest, std::uint32_t count);
// `count` bytes as they stand, no terminator; 1 when the file delivered them
// all, else 0 with `error` set.
int q2fReadString(q2fFile* file, void* dest, std::uint32_t count);
// Skips `count` bytes: the count, or 0 with `error` set when the seek failed.
std::uint32_t q2fSkipBlock(q2fFile* file, std::uint32_t count);

namespace q2f {
// Sets the record up on `path` (opened as bfOpenFile opens) with the reader's
// buffer, and clears the error and parse state. False when the file does not
// open or the buffer is smaller than 1024 bytes.
bool open(q2fFile& file, const char* path, std::span<char> buffer, int little_endian);
// Closes the stream; the record can be opened again.
void close(q2fFile& file);
// The file offset of the next unread byte.
std::uint64_t tell(const q2fFile& file);
// Moves to an absolute offset: inside the buffer when it lies ahead within
// it, else by a seek that empties the buffer. False with `error` set when the
// seek failed.
bool seek(q2fFile& file, std::uint64_t offset);
}  // namespace q2f
