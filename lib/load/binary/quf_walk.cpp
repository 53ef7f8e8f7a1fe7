/*
 * Walks the tree of tagged, length-prefixed blocks and reports to a visitor as the reader's
 * behaviour table directs. read_header decodes the block at the current position, handle picks the
 * visitor call and moves on to the next block, and walk_file and walk_container repeat the two.
 * Recursion runs through the visitor, whose on_block may call walk_container for a block that
 * holds others. All levels share one source, which carries the position, the error flag and the
 * resume offset by which an inner walk tells the outer one how far it got.
 */
#include "quf_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace quf {

namespace {

// Anything but a regular file gets the largest 64-bit value, so the limit checks do not cut it off
// and its end shows as a failed read.
std::uint64_t file_size_of(std::FILE* fp) {
    struct stat st {};
    if (fp && ::fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
    return std::numeric_limits<std::uint64_t>::max();
}

// Dispatches one child by the reader's table and moves to its end.
walk_status handle(source& in, reader who, context where, const block& b, bool first, visitor& v,
                   bool& stop) {
    stop = false;
    // Set before the visitor runs, because a counted walk inside on_block replaces it with a later
    // offset.
    in.resume_after(b.end);
    action what = behaviour(who, where, b.id, first);
    if (what == action::fail_if_known) what = v.knows(b.word) ? action::fail : action::unknown;
    switch (what) {
    case action::read:
    case action::ignore:
    case action::ends:
        if (v.on_block(in, b, where, what) == flow::stop) stop = true;
        break;
    case action::skip:
        break;
    case action::warn:
    case action::unreachable:
        v.on_unrecognized(b, where);
        break;
    case action::fail:
    case action::fail_if_known:
        v.on_refused(b, where);
        // A refusal does not set the error flag, so a handler that walks a container has to look
        // at the returned status to end the outer walk too.
        return walk_status::refused;
    case action::unknown:
        if (!v.on_unknown(b, where)) return walk_status::refused;
        break;
    }
    // Tested before stop, so a handler that fails and also asks to stop yields error.
    if (in.failed()) return walk_status::error;
    // A nested inner walk leaves the resume offset at its last child's end, never behind b.end; a
    // counted one may leave it further on. The larger value suits both.
    if (!in.seek(std::max(b.end, in.resume_at()))) return walk_status::error;
    return stop ? walk_status::stopped : walk_status::done;
}

// Sets the error flag for every status, so after a failure in an inner walk the outer handle
// returns error whatever on_block answered. The block may be only partly filled, with a length of
// 0 when its header did not fit.
walk_status header_failure(source& in, header_status status, const block& b, std::uint64_t limit,
                           visitor& v) {
    switch (status) {
    case header_status::bad_width:
        v.on_bad_header(b.word);
        in.set_failed();
        return walk_status::bad_header;
    case header_status::overrun:
        v.on_overrun(b, limit);
        in.set_failed();
        return walk_status::overrun;
    case header_status::end_of_data:
    case header_status::ok:
        break;
    }
    in.set_failed();
    return walk_status::end_of_data;
}

// The count of a container: each child adds its header and body length, and
// the container ends once the count reaches its own length. The children
// follow one another in the file, each starting where the walk of the one
// before went on, so a child longer than its container is read whole and the
// walk of the container's own parent goes on behind it.
walk_status walk_counted(source& in, reader who, context where, const block& parent, visitor& v) {
    if (in.tell() < parent.body && !in.seek(parent.body)) return walk_status::error;
    const std::uint64_t file_end = in.size();
    // With a parent length of 10, children of 3 + 5 and 3 + 20 bytes bring the count to 8 and then
    // 31, which ends the loop 21 bytes behind parent.end. Each header adds at least 3, so empty
    // children cannot stall it.
    std::uint64_t count = 0;
    while (count < parent.length) {
        if (in.failed()) return walk_status::error;
        block b;
        header_status status = read_header(in, file_end, b, walk_style::counted);
        if (status != header_status::ok) return header_failure(in, status, b, file_end, v);
        bool stop = false;
        walk_status result = handle(in, who, where, b, false, v, stop);
        if (result != walk_status::done) {
            if (result == walk_status::stopped) in.seek(std::max(parent.end, in.tell()));
            in.resume_after(in.tell());
            return result;
        }
        count += (b.body - b.start) + b.length;
    }
    in.resume_after(in.tell());
    return walk_status::done;
}

}  // namespace

bf_source::bf_source(bfFile* file) : file_(file), size_(file_size_of(file ? file->fp.get() : nullptr)) {}

bool bf_source::read(unsigned char* dest, std::size_t count) {
    return bfReadString(file_, dest, static_cast<std::uint32_t>(count)) == 1;
}

bool bf_source::seek(std::uint64_t offset) {
    // bfSetPos gets a 32-bit offset; without this test 0x100000005 would wrap to 5.
    if (offset > std::numeric_limits<std::uint32_t>::max()) {
        file_->error = 1;
        return false;
    }
    bfSetPos(file_, static_cast<std::uint32_t>(offset));
    return file_->error == 0;
}

q2f_source::q2f_source(q2fFile* file) : file_(file), size_(file_size_of(file ? file->fp.get() : nullptr)) {}

bool q2f_source::read(unsigned char* dest, std::size_t count) {
    return q2fReadString(file_, dest, static_cast<std::uint32_t>(count)) == 1;
}

header_status read_header(source& in, std::uint64_t limit, block& out, walk_style style) {
    out = block{};
    out.start = in.tell();
    // Even the shortest header must fit in what the container has left.
    if (out.start >= limit || limit - out.start < 3) {
        // One or two stray bytes inside a nested container are an overrun; a start at or behind
        // the limit is end_of_data.
        if (out.start < limit && style == walk_style::nested) return header_status::overrun;
        return header_status::end_of_data;
    }
    unsigned char word[2];
    if (!in.read(word, 2)) return header_status::end_of_data;
    // Bytes 03 40 give the word 0x4003: id 3 with a 16-bit length, so a header of 4 bytes.
    out.word = static_cast<std::uint16_t>(word[0] | (word[1] << 8));
    out.id = id_of(out.word);
    out.width = width_of(out.word);
    if (out.width == length_width::invalid) return header_status::bad_width;
    std::uint32_t size = header_size(out.width);
    if (limit - out.start < size) return style == walk_style::nested ? header_status::overrun : header_status::end_of_data;
    // Zero-filled so that a length of one or two bytes goes through the same four-byte assembly.
    unsigned char length[4] = {0, 0, 0, 0};
    std::size_t length_bytes = size - 2;
    if (!in.read(length, length_bytes)) return header_status::end_of_data;
    out.length = static_cast<std::uint32_t>(length[0]) | static_cast<std::uint32_t>(length[1]) << 8 |
                 static_cast<std::uint32_t>(length[2]) << 16 | static_cast<std::uint32_t>(length[3]) << 24;
    out.body = out.start + size;
    out.end = out.body + out.length;
    // The header fits by now, so the subtraction cannot wrap. With limit 100, body 90 and length
    // 50, available is 10 and end is 140: an overrun when nested, accepted when counted.
    out.available = static_cast<std::uint32_t>(std::min<std::uint64_t>(out.length, limit - out.body));
    if (out.end > limit && style == walk_style::nested) return header_status::overrun;
    return header_status::ok;
}

bool check_magic(source& in, std::string_view expected) {
    unsigned char bytes[magic_size];
    if (expected.size() != magic_size || !in.read(bytes, magic_size)) return false;
    for (std::size_t i = 0; i < magic_size; ++i)
        if (bytes[i] != static_cast<unsigned char>(expected[i])) return false;
    return true;
}

walk_status walk_file(source& in, reader who, visitor& v) {
    const std::uint64_t limit = in.size();
    bool first = true;
    while (!in.failed()) {
        block b;
        header_status status = read_header(in, limit, b, style_of(who));
        if (status != header_status::ok) return header_failure(in, status, b, limit, v);
        bool stop = false;
        walk_status result = handle(in, who, context::file, b, first, v, stop);
        if (result != walk_status::done) return result;
        first = false;
        // Tested after handle, so the visitor has had its call for the trailer.
        if (b.id == id::trailer) return walk_status::trailer;
    }
    return walk_status::error;
}

walk_status walk_container(source& in, reader who, context where, const block& parent, visitor& v) {
    if (style_of(who) == walk_style::counted) return walk_counted(in, who, where, parent, v);
    if (in.tell() < parent.body && !in.seek(parent.body)) return walk_status::error;
    while (!in.failed()) {
        // Comes before read_header, which would report a start at the limit as end_of_data and so
        // turn a normal end into a failure.
        if (in.tell() >= parent.end) {
            // A handler that read past its own end was brought back to it, so
            // only the container's own end is ever reached here.
            return in.seek(parent.end) ? walk_status::done : walk_status::error;
        }
        block b;
        header_status status = read_header(in, parent.end, b);
        if (status != header_status::ok) return header_failure(in, status, b, parent.end, v);
        bool stop = false;
        walk_status result = handle(in, who, where, b, false, v, stop);
        if (result != walk_status::done) {
            if (result == walk_status::stopped) in.seek(parent.end);
            return result;
        }
    }
    return walk_status::error;
}

}  // namespace quf
