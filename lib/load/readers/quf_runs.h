#pragma once
// Vertex, sphere, connection and strip data of the block-file geometry
// readers, consumed inside the reader's buffer: runs of whole records are
// byte-swapped and scaled in place and handed to the library from there, so
// no per-vertex allocation or copy happens beyond the buffer compaction.
// The reader's buffer is seen through run_source, so the older reader of
// soard to soark uses the same loops through a view of its own record.
#include <cstdint>

#include "lib/core/nodes.h"
#include "lib/load/binary/bfread.h"
#include "lib/load/older/gexread.h"

namespace quf {

// The read buffer of a buffered reader.
class run_source {
public:
    virtual ~run_source() = default;
    // Moves the unread bytes to the buffer's start and tops the buffer up.
    // The start of the buffer is aligned for 32-bit words.
    virtual void compact() = 0;
    // Makes `count` unread bytes contiguous; false (error set) when the file ends first.
    virtual bool ensure(std::uint32_t count) = 0;
    virtual unsigned char* data() = 0;  // the next unread byte
    virtual std::uint32_t buffered() const = 0;
    virtual std::uint32_t capacity() const = 0;
    virtual void consume(std::uint32_t count) = 0;
    // Whether 32-bit words of the file are in the other byte order than the host's.
    virtual bool swapped() const = 0;
    virtual bool failed() const = 0;
    // `count` words in host order; false (error set) when the file ends first.
    virtual bool read_words(std::int32_t* dest, std::uint32_t count) = 0;
};

class bf_runs final : public run_source {
public:
    explicit bf_runs(bfFile* file) : file_(file) {}
    void compact() override;
    bool ensure(std::uint32_t count) override;
    unsigned char* data() override;
    std::uint32_t buffered() const override;
    std::uint32_t capacity() const override { return file_->buffer_size; }
    void consume(std::uint32_t count) override;
    bool swapped() const override { return file_->endian_swap != 0; }
    bool failed() const override { return file_->error != 0; }
    bool read_words(std::int32_t* dest, std::uint32_t count) override;

private:
    bfFile* file_;
};

// The read buffer of the older reader record of soard to soark.
class q2f_runs final : public run_source {
public:
    explicit q2f_runs(q2fFile* file) : file_(file) {}
    void compact() override;
    bool ensure(std::uint32_t count) override;
    unsigned char* data() override;
    std::uint32_t buffered() const override;
    std::uint32_t capacity() const override { return file_->buffer_size; }
    void consume(std::uint32_t count) override;
    // Values are taken as stored when `little_endian` is set.
    bool swapped() const override { return file_->little_endian == 0; }
    bool failed() const override { return file_->error != 0; }
    bool read_words(std::int32_t* dest, std::uint32_t count) override;

private:
    q2fFile* file_;
};

// Sends `count` records of `floats` reals each (a vertex block's vertices,
// or spheres) to gex_UpdateGeometryVertices from index 0, multiplying the
// first `scaled` reals of each record by `scale` unless it is 1.0. True when
// all arrived; false when the file ended or a record does not fit the buffer.
bool read_vertex_runs(run_source& in, gex_GEOMETRY* geometry, std::uint32_t count, std::uint32_t floats,
                      std::uint32_t scaled, float scale);

// Sends `entries` connection entries of `indices` words each to
// gex_AddGeometryConnections in buffered chunks. True when all arrived.
bool read_connection_runs(run_source& in, gex_GEOMETRY* geometry, std::uint32_t entries, std::uint32_t indices);

enum class strip_status { ok, short_file, no_memory };

// Reads `indices` words of a strip and passes them to gex_AddGeometryStrip
// with `primitives` and `kind`: from inside the buffer when the strip fits
// it, else through a temporary array.
strip_status read_strip(run_source& in, gex_GEOMETRY* geometry, std::uint32_t indices, std::int32_t primitives,
                        std::int32_t kind);

// The library's vertex type for the vertex flags of a block file.
constexpr std::int32_t vertex_type_of(std::uint8_t flags) { return 1 + 2 * (flags & 0x1F); }

}  // namespace quf
