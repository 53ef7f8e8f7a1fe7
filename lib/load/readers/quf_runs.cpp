/*
 * Feeds vertex, connection and strip data to the library from inside a reader's buffer. The loops
 * make at least one whole record contiguous and word-aligned, take as many whole records as are
 * buffered, convert them in place and consume them only after the library call. Two adapters give
 * both file records the same interface, so the loops do not know which reader they serve. Byte
 * swapping comes before scaling, because scaling needs floats in host order.
 */
#include "quf_runs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "lib/core/properties.h"

namespace quf {

void bf_runs::compact() { bfFillReadBuffer(file_); }

bool bf_runs::ensure(std::uint32_t count) { return bfEnsureBytes(file_, count) == 1; }

unsigned char* bf_runs::data() { return reinterpret_cast<unsigned char*>(file_->pos); }

// The record's count is signed; a negative one reads as empty instead of turning into a huge
// unsigned number.
std::uint32_t bf_runs::buffered() const { return file_->bytes > 0 ? static_cast<std::uint32_t>(file_->bytes) : 0; }

void bf_runs::consume(std::uint32_t count) { bfSkipBytes(file_, count); }

bool bf_runs::read_words(std::int32_t* dest, std::uint32_t count) { return bfReadInt32Block(file_, dest, count) == 1; }

void q2f_runs::compact() { q2fFillReadBuffer(file_); }

bool q2f_runs::ensure(std::uint32_t count) { return q2fEnsureBytes(file_, count) == 1; }

unsigned char* q2f_runs::data() { return reinterpret_cast<unsigned char*>(file_->pos); }

std::uint32_t q2f_runs::buffered() const { return file_->bytes > 0 ? static_cast<std::uint32_t>(file_->bytes) : 0; }

void q2f_runs::consume(std::uint32_t count) { q2fSkipBlock(file_, count); }

bool q2f_runs::read_words(std::int32_t* dest, std::uint32_t count) { return q2fReadInt32Block(file_, dest, count) == 1; }

namespace {

bool word_aligned(const unsigned char* p) {
    return reinterpret_cast<std::uintptr_t>(p) % alignof(std::uint32_t) == 0;
}

// Brings at least `need` bytes to a word-aligned position. Runs of whole
// words are consumed from an aligned start, so one compaction at the start
// of a block keeps every later run aligned.
bool aligned_run(run_source& in, std::uint32_t need) {
    // Compacts only when it must: at a misaligned position, or when fewer than `need` bytes are
    // left.
    if (!word_aligned(in.data()) || in.buffered() < need) in.compact();
    if (in.failed()) return false;
    if (in.buffered() < need && !in.ensure(need)) return false;
    // Checked last, since the callers cast this address to float or integer pointers.
    return word_aligned(in.data());
}

// Reverses the four bytes of each word in place: 0x11223344 becomes 0x44332211.
void swap_words(unsigned char* p, std::uint32_t words) {
    for (std::uint32_t i = 0; i < words; ++i, p += 4) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        w = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
        std::memcpy(p, &w, 4);
    }
}

// Steps by the full record but scales only its leading reals: with floats 6 and scaled 3, p moves
// 24 bytes and the last three values stay as read.
void scale_records(unsigned char* p, std::uint32_t records, std::uint32_t floats, std::uint32_t scaled, float scale) {
    for (std::uint32_t r = 0; r < records; ++r, p += floats * 4) {
        for (std::uint32_t i = 0; i < scaled; ++i) {
            float v;
            std::memcpy(&v, p + i * 4, 4);
            v *= scale;
            std::memcpy(p + i * 4, &v, 4);
        }
    }
}

}  // namespace

bool read_vertex_runs(run_source& in, gex_GEOMETRY* geometry, std::uint32_t count, std::uint32_t floats,
                      std::uint32_t scaled, float scale) {
    const std::uint32_t size = floats * 4;
    if (count == 0) return true;
    // A record larger than the buffer could never be made contiguous, so it is refused at once.
    if (size == 0 || size > in.capacity()) return false;
    std::uint32_t done = 0;
    in.compact();
    while (done < count && !in.failed()) {
        if (!aligned_run(in, size)) break;
        // At least 1, since aligned_run has secured one record, so the loop advances. With 12-byte
        // records and 1000 bytes buffered it takes 83, and the 4 bytes over are moved to the front
        // on the next round.
        const std::uint32_t take = std::min(count - done, in.buffered() / size);
        unsigned char* run = in.data();
        if (in.swapped()) swap_words(run, take * floats);
        if (scale != 1.0f) scale_records(run, take, floats, scaled, scale);
        gex_UpdateGeometryVertices(geometry, reinterpret_cast<const float*>(run), static_cast<int>(done),
                                   static_cast<int>(take));
        in.consume(take * size);
        done += take;
    }
    // On an early end the records already sent stay in the geometry.
    return done == count;
}

// Runs the same loop as read_vertex_runs, but the library call takes no start index, so entries
// are simply handed over in file order.
bool read_connection_runs(run_source& in, gex_GEOMETRY* geometry, std::uint32_t entries, std::uint32_t indices) {
    const std::uint32_t size = indices * 4;
    if (entries == 0) return true;
    if (size == 0 || size > in.capacity()) return false;
    std::uint32_t done = 0;
    in.compact();
    while (done < entries && !in.failed()) {
        if (!aligned_run(in, size)) break;
        const std::uint32_t take = std::min(entries - done, in.buffered() / size);
        unsigned char* run = in.data();
        if (in.swapped()) swap_words(run, take * indices);
        gex_AddGeometryConnections(geometry, reinterpret_cast<const std::int32_t*>(run), static_cast<int>(take),
                                   static_cast<int>(indices));
        in.consume(take * size);
        done += take;
    }
    return done == entries;
}

strip_status read_strip(run_source& in, gex_GEOMETRY* geometry, std::uint32_t indices, std::int32_t primitives,
                        std::int32_t kind) {
    // Held in 64 bits, as 0x40000000 indices times 4 would wrap to 0 in 32 bits and seem to fit
    // the buffer.
    const std::uint64_t size = std::uint64_t{indices} * 4;
    if (size <= in.capacity()) {
        // A strip goes to the library in one call, so unlike the other data it must be contiguous
        // as a whole.
        if (!aligned_run(in, static_cast<std::uint32_t>(size))) return strip_status::short_file;
        unsigned char* run = in.data();
        if (in.swapped()) swap_words(run, indices);
        gex_AddGeometryStrip(geometry, reinterpret_cast<const std::int32_t*>(run), primitives, kind);
        in.consume(static_cast<std::uint32_t>(size));
        return strip_status::ok;
    }
    // The strip is larger than the buffer; read_words delivers host order, so no swap follows.
    std::unique_ptr<std::int32_t[]> words(new (std::nothrow) std::int32_t[indices]);
    if (!words) return strip_status::no_memory;
    if (!in.read_words(words.get(), indices)) return strip_status::short_file;
    gex_AddGeometryStrip(geometry, words.get(), primitives, kind);
    return strip_status::ok;
}

}  // namespace quf
