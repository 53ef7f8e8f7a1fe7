/*
 * Reads a tqm texture file into a flushed texmap, through one of two file layers chosen by the
 * build. Both paths check the magic, then hand read_file a block source, a texel window over the
 * same file record and a message table. The block walk calls back into tqm_reader, which opens the
 * nested HEADER and TEXMAP containers by walking them with itself as visitor. Texels bypass the
 * source: they are reversed in place in the read buffer and uploaded from there, run by run.
 */
#include "tqmread.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "lib/core/build_profile.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/warn.h"
#include "lib/link/gex_host.h"
#include "lib/load/binary/bfread.h"
#include "lib/load/older/gexread.h"
#include "lib/load/binary/quf_walk.h"

namespace {

// The messages of the two generations of the reader: warnings of the library
// in soar, soarb and soarc; lines of their own on the standard error stream
// in soard to soark.
struct tqm_messages {
    bool to_stderr;
    const char* no_file;
    const char* no_open;
    const char* not_tqm;
    const char* texmap_again;
    const char* main_unknown;
    const char* not_texture;
    const char* header_unknown;
    const char* no_texmap;
    const char* no_size;
    const char* texels_again;
    const char* texmap_unknown;
    const char* texels_short;
    const char* size_short;
    const char* broken;
};

// Filled by position, so an entry must keep its place in the struct. Its conversions must match
// the arguments that say gets for it, in both tables: `broken` takes a string, then an unsigned
// long long.
constexpr tqm_messages current_messages = {
    false,
    "gex_tqmRead got no file to open.",
    "gex_tqmRead failed to open file \"%s\".",
    "gex_tqmRead \"%s\" is not a valid tqm file.",
    "gex_tqmRead texmap already defined.",
    "gex_tqmRead got unrecognized block id 0x%x in main section.",
    "gex_tqmRead - file is not a texture map file.",
    "gex_tqmRead got unrecognized block id 0x%x in HEADER.",
    "gex_tqmRead failed to create gex_TEXMAP.",
    "gex_tqmRead no texture size specified, skipping texels.",
    "gex_tqmRead texels already defined, skipping them.",
    "gex_tqmRead got unrecognized block id 0x%x in TEXMAP.",
    "gex_tqmRead failed to read in all the texels.",
    "gex_tqmRead texture size block of %u bytes is too short.",
    "gex_tqmRead \"%s\" has a broken block structure at offset %llu.",
};

constexpr tqm_messages older_messages = {
    true,
    "Error : gex_tqmRead - no file to open.\n",
    "Error : gex_tqmRead - failed to open file %s.\n",
    "Error : gex_tqmRead - %s is not a valid tqm file.\n",
    "Warning : gex_tqmRead - texmap already defined.\n",
    "Warning : gex_tqmRead - unrecognized block id 0x%x in main section.\n",
    "Error : gex_tqmRead - file is not a texture map file.\n",
    "Warning : gex_tqmRead - unrecognized block id 0x%x in HEADER.\n",
    "Error : gex_tqmRead - failed to create gex_TEXMAP.\n",
    "Warning : gex_tqmRead - no texture size specified, skipping texels.\n",
    "Warning : gex_tqmRead - texels already defined, skipping.\n",
    "Warning : gex_tqmRead - unrecognized block id 0x%x in TEXMAP.\n",
    "Warning : gex_tqmRead - failed to read in all the texels.\n",
    "Warning : gex_tqmRead - texture size block of %u bytes is too short.\n",
    "Error : gex_tqmRead - %s has a broken block structure at offset %llu.\n",
};

void say(const tqm_messages& m, const char* format, ...) GEX_PRINTF(2, 3);
void say(const tqm_messages& m, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    if (m.to_stderr) {
        std::vfprintf(stderr, format, args);
    } else {
        // Longer text is cut to 1023 characters by vsnprintf. It goes on through "%s" so that a
        // percent sign in a path is not taken as a conversion.
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        gex_Warn(gex_warn_warn, "%s", text);
    }
    va_end(args);
}

// Texel bytes in place in the reader's buffer: the two generations' readers
// each give this view of theirs.
struct texel_window {
    virtual ~texel_window() = default;
    // Makes `count` bytes contiguous at the read position; NULL when the file ends first.
    virtual std::uint8_t* ensure(std::uint32_t count) = 0;
    // The bytes buffered at the read position, after an ensure that came up short.
    virtual std::uint32_t buffered() const = 0;
    virtual std::uint8_t* at() = 0;
    // Moves the file itself on, so a pointer from ensure or at must not be used afterwards.
    virtual void consume(std::uint32_t count) = 0;
};

struct bf_window final : texel_window {
    bfFile* f;
    explicit bf_window(bfFile* file) : f(file) {}
    std::uint8_t* ensure(std::uint32_t count) override {
        return bfEnsureBytes(f, count) ? reinterpret_cast<std::uint8_t*>(f->pos) : nullptr;
    }
    // A negative count reads as 0, so that the cast cannot turn it into a huge one.
    std::uint32_t buffered() const override { return f->bytes > 0 ? static_cast<std::uint32_t>(f->bytes) : 0; }
    std::uint8_t* at() override { return reinterpret_cast<std::uint8_t*>(f->pos); }
    void consume(std::uint32_t count) override { bfSkipBytes(f, count); }
};

struct q2f_window final : texel_window {
    q2fFile* f;
    explicit q2f_window(q2fFile* file) : f(file) {}
    std::uint8_t* ensure(std::uint32_t count) override {
        return q2fEnsureBytes(f, count) ? reinterpret_cast<std::uint8_t*>(f->pos) : nullptr;
    }
    std::uint32_t buffered() const override { return f->bytes > 0 ? static_cast<std::uint32_t>(f->bytes) : 0; }
    std::uint8_t* at() override { return reinterpret_cast<std::uint8_t*>(f->pos); }
    void consume(std::uint32_t count) override { q2fSkipBlock(f, count); }
};

// Counts on the texel block ids being consecutive: texels_8 gives 1 and the id two above it gives
// 3.
std::uint32_t texel_bytes_of(std::uint16_t block_id) { return block_id - quf::id::texels_8 + 1u; }

class tqm_reader final : public quf::visitor {
public:
    tqm_reader(const tqm_messages& m, quf::reader who, texel_window& window, const char* path)
        : m_(m), who_(who), window_(window), path_(path) {}

    gex_TEXMAP* texmap() const { return texmap_; }
    bool header_failed() const { return header_failed_; }

    quf::flow on_block(quf::source& in, const quf::block& b, quf::context where, quf::action) override {
        using quf::context;
        namespace id = quf::id;
        switch (where) {
        case context::file:
            // The nested walk comes back to this method with context::header, so the cases below
            // serve the inner blocks.
            if (b.id == id::header) quf::walk_container(in, who_, context::header, b, *this);
            if (b.id == id::texmap) read_texmap(in, b);
            return quf::flow::next;
        case context::header:
            if (b.id == id::filetype) {
                unsigned char type = 0;
                if (b.length < 1 || !in.read(&type, 1)) return quf::flow::next;
                if (type != static_cast<unsigned char>(quf::filetype_code::texture)) {
                    say(m_, m_.not_texture);
                    header_failed_ = true;
                    in.set_failed();
                }
            }
            return quf::flow::next;
        case context::texmap:
            if (b.id == id::texmap_size) {
                unsigned char bytes[8];
                // A short size block leaves u_ and v_ as they were; while they are still 0,
                // read_texels skips the texels.
                if (b.length < 8) {
                    say(m_, m_.size_short, b.length);
                } else if (in.read(bytes, 8)) {
                    u_ = little_endian_int32(bytes);
                    v_ = little_endian_int32(bytes + 4);
                }
            } else if (b.id >= id::texels_8 && b.id <= id::texels_32) {
                read_texels(b);
            }
            // The one-byte attributes carry nothing the library uses.
            return quf::flow::next;
        default:
            return quf::flow::next;
        }
    }

    void on_unrecognized(const quf::block& b, quf::context where) override {
        switch (where) {
        case quf::context::header: say(m_, m_.header_unknown, b.id); break;
        case quf::context::texmap: say(m_, m_.texmap_unknown, b.id); break;
        default: say(m_, m_.main_unknown, b.id); break;
        }
    }
    void on_bad_header(std::uint16_t) override { broken(); }

private:
    static std::int32_t little_endian_int32(const unsigned char* b) {
        // Bytes widen to unsigned before the shift, since a top byte of 128 or more shifted by 24
        // would not fit an int. The bytes 00 01 00 00 give 256.
        return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                         std::uint32_t(b[3]) << 24);
    }
    void broken() { say(m_, m_.broken, path_, 0ull); }

    void read_texmap(quf::source& in, const quf::block& b) {
        if (texmap_seen_) {
            say(m_, m_.texmap_again);
            return;
        }
        // Set before the texmap is made, so a failed creation is not tried again at a second
        // TEXMAP block, which gets the warning instead.
        texmap_seen_ = true;
        texmap_ = gex_NewTexmap();
        if (!texmap_) {
            say(m_, m_.no_texmap);
            return;
        }
        // Texels are uploaded during this walk, so the flush has to come after it; it also runs
        // for a block that held no texels.
        quf::walk_container(in, who_, quf::context::texmap, b, *this);
        gex_FlushTexmap(texmap_);
    }

    void read_texels(const quf::block& b) {
        // The size block has to come ahead of the texels. This test stands before texels_seen_ is
        // set, so a texel block that comes too early does not use up the one that is accepted.
        if (u_ <= 0 || v_ <= 0) {
            say(m_, m_.no_size);
            return;
        }
        if (texels_seen_) {
            say(m_, m_.texels_again);
            return;
        }
        texels_seen_ = true;
        const std::uint32_t size = texel_bytes_of(b.id);
        gex_SetTexmapEdgeSize(texmap_, u_, v_);
        gex_SetTexmapTexelSize(texmap_, static_cast<std::int32_t>(size));
        // Bytes short of a whole texel are not counted: a block of 10 bytes with 4-byte texels
        // gives 2.
        std::uint32_t left = b.length / size;
        // Rounded down so that no texel is split between runs: three-byte texels go 5461 to a run,
        // 16383 bytes. A block of 10000 is sent as 5461 texels from 0, then 4539 from 5461.
        const std::uint32_t per_run = tqm_buffer_size / size;
        int first = 0;
        while (left > 0) {
            std::uint32_t run = std::min(left, per_run);
            std::uint8_t* at = window_.ensure(run * size);
            if (!at) {
                // The file ended: the whole texels that did arrive are still sent.
                run = std::min(run, window_.buffered() / size);
                // With 10 bytes buffered and 3-byte texels, 3 texels go out; the next pass finds
                // less than one, gets a run of 0 and ends the loop with `left` above 0, which
                // brings the warning.
                at = window_.at();
            }
            if (run == 0) break;
            // Stored most significant byte first; the library takes host order.
            for (std::uint32_t i = 0; i < run; ++i) std::reverse(at + i * size, at + (i + 1) * size);
            // `first` counts texels, not bytes. The reversed bytes are consumed right after the
            // upload, so they are not met again in swapped order.
            gex_UpdateTexmapTexels2D(texmap_, at, first, static_cast<int>(run));
            window_.consume(run * size);
            first += static_cast<int>(run);
            left -= run;
        }
        if (left > 0) say(m_, m_.texels_short);
    }

    const tqm_messages& m_;
    quf::reader who_;
    texel_window& window_;
    const char* path_;
    gex_TEXMAP* texmap_ = nullptr;
    bool texmap_seen_ = false;
    bool texels_seen_ = false;
    bool header_failed_ = false;
    std::int32_t u_ = 0, v_ = 0;
};

// `in` and `window` must stand on the same file record: texels are consumed through the window,
// and the walk goes on from where that leaves the file.
gex_TEXMAP* read_file(quf::source& in, texel_window& window, const tqm_messages& m, quf::reader who,
                      const char* path) {
    tqm_reader reader(m, who, window, path);
    quf::walk_file(in, who, reader);
    if (reader.header_failed()) return nullptr;
    return reader.texmap();
}

// soard to soark keep one reader record and its buffer for every read.
q2fFile older_record;
// Shared by successive reads, so one must end before the next begins. The size must not fall below
// tqm_buffer_size, as read_texels asks for runs of up to that many bytes in one piece.
char older_buffer[tqm_buffer_size];

gex_TEXMAP* read_older(const char* path) {
    const tqm_messages& m = older_messages;
    if (!path) {
        say(m, m.no_file);
        return nullptr;
    }
    if (!q2f::open(older_record, path, older_buffer, 1)) {
        say(m, m.no_open, path);
        return nullptr;
    }
    // Declared after the open has succeeded, so the later returns close the record and a failed
    // open does not.
    struct closer {
        ~closer() { q2f::close(older_record); }
    } close_at_end;
    quf::q2f_source in(&older_record);
    if (!quf::check_magic(in, quf::texmap_magic)) {
        say(m, m.not_tqm, path);
        return nullptr;
    }
    q2f_window window(&older_record);
    return read_file(in, window, m, quf::reader::texmap_older, path);
}

}  // namespace

gex_node* gex_tqmRead(const char* path) {
    // The build is tested first, so on these builds a null path too is reported in the older
    // wording.
    if (gex::is_d_to_k(gex::current_build())) return read_older(path);
    const tqm_messages& m = current_messages;
    if (!path) {
        say(m, m.no_file);
        return nullptr;
    }
    bf_file_ptr file(bfOpenFile(path, tqm_buffer_size, 1));
    if (!file) {
        say(m, m.no_open, path);
        return nullptr;
    }
    file->error = 0;
    quf::bf_source in(file.get());
    if (!quf::check_magic(in, quf::texmap_magic)) {
        say(m, m.not_tqm, path);
        return nullptr;
    }
    bf_window window(file.get());
    return read_file(in, window, m, quf::reader::texmap, path);
}
