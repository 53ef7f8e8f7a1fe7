#pragma once
// The walk of a block file that every reader shares. Every length is bounded
// by what the file still holds, and the walk goes on at the end of each child
// whatever its handler consumed, so a handler that reads less or more than
// its block cannot put the walk out of step.
//
// The readers of the current library end a container by counting: header
// size plus body length of each child, until the count reaches the
// container's length. A child longer than its container is read whole (up to
// the end of the file), and the walk then goes on behind it. The file library
// instead ends each block at its own end position, and a child that runs past
// its parent is an error.
#include <cstdint>
#include <string_view>

#include "lib/load/binary/bfread.h"
#include "lib/load/older/gexread.h"
#include "lib/load/binary/quf_behaviour.h"
#include "lib/load/binary/quf_format.h"

namespace quf {

// One block as found in the file; offsets are file offsets.
struct block {
    std::uint16_t word = 0;    // the raw header word
    std::uint16_t id = 0;      // bits 0-13 of the word
    length_width width = length_width::u8;
    std::uint32_t length = 0;  // body bytes
    std::uint64_t start = 0;   // the header's first byte
    std::uint64_t body = 0;    // the body's first byte
    std::uint64_t end = 0;     // body + length
    std::uint32_t available = 0;  // body bytes that the file holds (length, or less when the file ends first)

    bool cut_by_end_of_file() const { return available < length; }
};

enum class walk_style { counted, nested };
constexpr walk_style style_of(reader who) {
    return who == reader::earlier || who == reader::filelib ? walk_style::nested : walk_style::counted;
}

// What the walk reads from. The readers of the three generations each have
// their own buffered reader; each gives the walk this view of it.
class source {
public:
    virtual ~source() = default;
    // Exactly `count` bytes, or false (the reader then has its error set).
    virtual bool read(unsigned char* dest, std::size_t count) = 0;
    virtual std::uint64_t tell() const = 0;
    virtual bool seek(std::uint64_t offset) = 0;
    // The file's length: the end of the outermost container.
    virtual std::uint64_t size() const = 0;
    // The reader's error flag: a walk stops as soon as it is set.
    virtual bool failed() const = 0;
    virtual void set_failed() = 0;

    // Where the walk goes on after the block being handled: its end, or
    // further when a counted walk of it went on behind a longer child.
    std::uint64_t resume_at() const { return resume_; }
    void resume_after(std::uint64_t offset) { resume_ = offset; }

private:
    std::uint64_t resume_ = 0;
};

// The view of a bfFile (the current library's reader).
class bf_source final : public source {
public:
    explicit bf_source(bfFile* file);
    bool read(unsigned char* dest, std::size_t count) override;
    std::uint64_t tell() const override { return bfTell(file_); }
    bool seek(std::uint64_t offset) override;
    std::uint64_t size() const override { return size_; }
    bool failed() const override { return file_->error != 0; }
    void set_failed() override { file_->error = 1; }

private:
    bfFile* file_;
    std::uint64_t size_;
};

// The view of a q2fFile (the older reader of soard to soark).
class q2f_source final : public source {
public:
    explicit q2f_source(q2fFile* file);
    bool read(unsigned char* dest, std::size_t count) override;
    std::uint64_t tell() const override { return q2f::tell(*file_); }
    bool seek(std::uint64_t offset) override { return q2f::seek(*file_, offset); }
    std::uint64_t size() const override { return size_; }
    bool failed() const override { return file_->error != 0; }
    void set_failed() override { file_->error = 1; }

private:
    q2fFile* file_;
    std::uint64_t size_;
};

enum class header_status { ok, end_of_data, bad_width, overrun };

// Reads the header at the current position of a block that must end by
// `limit`. end_of_data: no complete header could be read (the source has its
// error set). overrun: the header or body reaches past `limit`. With `style`
// counted, `limit` is the end of the file and only the header must fit: a
// body that runs past it is cut by the end of the file (`available`).
header_status read_header(source& in, std::uint64_t limit, block& out, walk_style style = walk_style::nested);

// Reads the magic and compares it (8 bytes, e.g. quf::magic).
bool check_magic(source& in, std::string_view expected);

enum class flow { next, stop };

enum class walk_status {
    done,         // the container was walked to its end
    trailer,      // the top level reached its TRAILER
    stopped,      // a handler stopped the walk
    end_of_data,  // the file ended before a TRAILER or inside a container
    error,        // the reader's error flag was set (by a handler or a failed read)
    bad_header,   // a width code of 3
    overrun,      // a block runs past its container or the file
    refused,      // a block that the reader's table fails on
};

// The reader's side of a walk.
class visitor {
public:
    virtual ~visitor() = default;
    // A block the reader reads ('r', 'i', 'e'). A container handler usually
    // calls walk_container for it. The walk resumes at b.end afterwards.
    virtual flow on_block(source& in, const block& b, context where, action what) = 0;
    // A block passed over with the reader's warning ('w', and '-' should one arrive).
    virtual void on_unrecognized(const block&, context) {}
    // A block that fails the read ('f'); the walk ends with `refused`.
    virtual void on_refused(const block&, context) {}
    // A block unknown to the reader ('u'): true passes over it, false ends
    // the walk with `refused`.
    virtual bool on_unknown(const block&, context) { return true; }
    // For 'f, or u when unknown': whether the reader knows this id.
    virtual bool knows(std::uint16_t /*word*/) const { return true; }
    // A width code of 3 in the header word; the walk ends with `bad_header`.
    virtual void on_bad_header(std::uint16_t /*word*/) {}
    // A block that reaches past `limit` (its container's or the file's end);
    // the walk ends with `overrun` and the reader's error flag set.
    virtual void on_overrun(const block&, std::uint64_t /*limit*/) {}
};

// Walks the top level from the current position (behind the magic) to the
// TRAILER, which is handed to on_block and ends the walk; nothing after it is
// read. A HEADER counts as first only as the very first block.
walk_status walk_file(source& in, reader who, visitor& v);

// Walks the children of container `parent` (whose body starts at the current
// position or later) in context `where`, and leaves the position at its end
// (for a counted walk: behind its last child).
walk_status walk_container(source& in, reader who, context where, const block& parent, visitor& v);

}  // namespace quf
