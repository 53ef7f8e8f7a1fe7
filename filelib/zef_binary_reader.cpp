/*
 * Parses a binary model file made of nested tagged blocks and builds the matching textures,
 * materials, ramps and objects on a zefFile. zefBreadFile drives it: read_children loops over the
 * tags of a block, zefBreadTag decodes one tag and keeps the stack of block ends, and a handler
 * for each block fills a new node, which is attached to its parent or freed on failure. The
 * handlers share the stream position, current_tag, block_length and depth in the zefFile, so a
 * tag's body must be read before the next tag is fetched. The width of real numbers is held in
 * file-scope variables that the header sets, so the header has to come before data stored as
 * doubles, and one file must be finished before another is begun. Files of version 2.0 get looser
 * rules: blocks may run past their parent, and a tag that a patch cannot use is handed back up to
 * the LOD or object.
 */
#include "filelib/zef_binary_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "filelib/jrw_stream.h"
#include "filelib/zef_accessors.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_materials.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_node_lists.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_strings.h"
#include "lib/load/binary/quf_format.h"

namespace {

namespace id = quf::id;

// Zero means unknown, so the zero-filled tables below need entries just for the tags they accept.
// A leaf holds plain fields; a container holds further tags and takes a level on the block stack.
enum : std::uint8_t { tag_unknown = 0, tag_leaf = 1, tag_container = 3 };

// Known tags, by low byte: without bit 13, and with it.
constexpr std::array<std::uint8_t, 256> plain_tags = [] {
    std::array<std::uint8_t, 256> t{};
    for (int leaf : {0x00, 0x01, 0x02, 0x04, 0x05, 0x31, 0x47, 0x49, 0x4C, 0x80, 0x81, 0x82, 0x84, 0x88, 0x89, 0x8A,
                     0x8C, 0x90, 0x91, 0x92, 0x94})
        t[leaf] = tag_leaf;
    for (int leaf = 0x11; leaf <= 0x17; ++leaf) t[leaf] = tag_leaf;
    for (int leaf = 0x21; leaf <= 0x28; ++leaf) t[leaf] = tag_leaf;
    for (int container : {0x03, 0x10, 0x20, 0x30, 0x48, 0x4A, 0x4B}) t[container] = tag_container;
    for (int container = 0x40; container <= 0x46; ++container) t[container] = tag_container;
    return t;
}();
constexpr std::array<std::uint8_t, 256> attribute_tags = [] {
    std::array<std::uint8_t, 256> t{};
    for (int leaf = 0x00; leaf <= 0x0A; ++leaf) t[leaf] = tag_leaf;
    for (int leaf = 0x30; leaf <= 0x38; ++leaf) t[leaf] = tag_leaf;
    for (int leaf = 0x40; leaf <= 0x48; ++leaf) t[leaf] = tag_leaf;
    return t;
}();

// Expects a tag as zefBreadTag stores it, with the length bits already removed. Any of bits 8 to
// 11 makes the tag unknown before a table is consulted; otherwise bit 13 picks the table and the
// low byte the entry.
std::uint8_t kind_of(int tag) {
    if (tag & 0x0F00) return tag_unknown;
    return (tag & 0x2000 ? attribute_tags : plain_tags)[tag & 0xFF];
}

using real_reader = int (*)(zefFile*, float*);
using reals_reader = int (*)(zefFile*, std::int64_t, float*);
// These three values must change together: node counts are worked out from real_width while the
// data is read through the pointers, so a mismatch would split the body at the wrong places.
real_reader read_real = zefBreadFloat;
reals_reader read_reals = zefBreadFloats;
int real_width = 4;

// Only the value 1 selects eight-byte reals; any other value means four-byte ones. Both readers
// store floats, so the model has the same layout either way.
void select_reals(int precision) {
    bool wide = precision == 1;
    read_real = wide ? zefBreadDouble : zefBreadFloat;
    read_reals = wide ? zefBreadDoubles : zefBreadFloats;
    real_width = wide ? 8 : 4;
}

const char* name_of(const zefFile* f) { return f->name ? f->name : ""; }
// False until a header block has been entered, so the looser 2.0 rules cannot apply to anything in
// front of the header.
bool is_v20(const zefFile* f) { return f->header_seen && f->version_major == 2 && f->version_minor == 0; }
std::int64_t position(const zefFile* f) { return jrwTell(f->stream); }
// Clamped at zero because the position can lie beyond the end of the stream, and callers use the
// result as a size limit.
std::int64_t bytes_left(const zefFile* f) { return std::max<std::int64_t>(f->stream->length - position(f), 0); }
// Depth never goes below 0, so block_ends[0], the end of the whole file, remains a valid entry to
// look up.
void pop(zefFile* f) { f->depth = std::max(f->depth - 1, 0); }

// An error message of the reader: printed while messages are on, then flushed.
template <class... Args>
void fail_message(const char* format, Args... args) {
    if (zef_error_messages) {
        zef_say(format, args...);
        zef_flush();
    }
}

// Converting a double outside the float range is undefined behaviour in C++, so such values become
// an infinity of the same sign: 1e300 gives INFINITY and -1e300 gives -INFINITY. NaN fails the
// comparison and goes through the cast.
float narrow(double value) {
    if (std::fabs(value) > std::numeric_limits<float>::max()) return value < 0 ? -INFINITY : INFINITY;
    return static_cast<float>(value);
}

int read_u8(zefFile* f, std::uint8_t* value) { return jrwRead8(f->stream, value); }
int read_u16(zefFile* f, std::uint16_t* value) { return jrwRead16(f->stream, value); }
int read_u32(zefFile* f, std::uint32_t* value) { return jrwRead32(f->stream, value); }

// A leaf is read from its start; whatever it holds beyond the fields read
// is passed over, so the next tag is read where the leaf ends.
int finish_leaf(zefFile* f, std::int64_t end) {
    // The seek is absolute, so it works in both directions: a leaf with unread bytes is skipped
    // forward, and one whose fields took more than its stated length is brought back to its end.
    if (position(f) == end) return 0;
    return jrwSeek(f->stream, end, 0) == 0 ? 0 : 1;
}

// The messages of a block for its failure codes.
struct block_texts {
    const char* version;
    const char* corruption;
    const char* unexpected;
};

constexpr block_texts main_texts = {"%s Version format error, unknown tag in known version\n",
                                    "%s Corruption error in main\n", "%s unexpected tag (%x) error in main\n"};
constexpr block_texts header_texts = {"%s Version format error in header, unknown tag in known version\n",
                                      "%s Corruption error in header\n", "%s unexpected tag (%x) error in header\n"};
constexpr block_texts texture_texts = {"%s Version format error in texture, unknown tag in known version\n",
                                       "%s Corruption error in texture\n", "%s unexpected tag (%x) error in texture\n"};
constexpr block_texts material_texts = {"%s Version format error in material, unknown tag in known version\n",
                                        "%s Corruption error in material\n",
                                        "%s unexpected tag (%x) error in material\n"};
constexpr block_texts ramp_texts = {"%s Version format error in ramp, unknown tag in known version\n",
                                    "%s Corruption error in ramp\n", "%s unexpected tag (%x) error in ramp\n"};
constexpr block_texts object_texts = {"%s Version format error in object, unknown tag in known version\n",
                                      "%s Corruption error in object\n", "%s unexpected tag (%x) error in object\n"};
constexpr block_texts lod_texts = {"%s Version format error in object, unknown tag in known version\n",
                                   "%s Corruption error in object\n", "%s unexpected tag (%x) error in lod\n"};
constexpr block_texts patch_texts = {"%s Version format error in patch, unknown tag in known version\n",
                                     "%s Corruption error in patch\n", "%s unexpected tag (%x) error in patch\n"};
constexpr block_texts spherelist_texts = {"%s Version format error in spherelist, unknown tag in known version\n",
                                          "%s Corruption error in spherelist\n",
                                          "%s unexpected tag (%x) error in spherelist\n"};
constexpr block_texts line_texts = {"%s Version format error in Line, unknown tag in known version\n",
                                    "%s Corruption error in Line\n", "%s unexpected tag (%x) error in Line\n"};

// What a block's handler says about a known tag.
inline constexpr int unexpected_tag = -1;

// Reads the children of the current block up to its end. `handle` gets
// each known tag and returns 0 (go on), unexpected_tag, or a result to
// return at once (1 failure, zef_bread_continued). With `resume` set the
// current tag is handled first, without reading a new one.
template <class Handle>
int read_children(zefFile* f, const block_texts& texts, Handle handle, bool resume = false) {
    // Each turn takes one child. A container's handler must read up to its own block end, since
    // that is what drops its level again; a leaf's handler may stop anywhere, because the end is
    // restored below.
    for (;;) {
        int code = resume ? zef_tag_known : zefBreadTag(f);
        resume = false;
        switch (code) {
        case zef_tag_known: {
            // Both values are taken before the handler runs. Handlers of containers read further
            // tags, which overwrite block_length and current_tag and move the position.
            std::int64_t end = position(f) + f->block_length;
            bool leaf = kind_of(f->current_tag) == tag_leaf;
            int result = handle(f->current_tag);
            if (result == unexpected_tag) {
                fail_message(texts.unexpected, name_of(f), f->current_tag);
                return 1;
            }
            // A leaf whose fields run past the end of the file is corrupt;
            // a failing container has told its own failure.
            if (result == 1 && leaf) fail_message(texts.corruption, name_of(f));
            // Passes failures and zef_bread_continued straight up without moving the stream, so
            // the caller that resumes still finds the position at the body of the pending tag.
            if (result != 0) return result;
            if (leaf && finish_leaf(f, end) != 0) {
                fail_message(texts.corruption, name_of(f));
                return 1;
            }
            break;
        }
        case zef_tag_unknown:
            // An unknown tag never gets a level on the stack, so stepping over its length is
            // enough, even if it has children of its own.
            if (zefSkipBlock(f) != 0) return 1;
            break;
        // zefBreadTag has already dropped the level here, so the caller continues in the parent
        // block.
        case zef_tag_block_end: return 0;
        case zef_tag_wrong: fail_message(texts.version, name_of(f)); return 1;
        default: fail_message(texts.corruption, name_of(f)); return 1;
        }
    }
}

// A string leaf whose body begins with a mode byte: the rest is the name.
int read_mode_and_name(zefFile* f, std::uint8_t* mode, int named_mode, char** name) {
    // The length check comes first because the name is read with block_length - 1, which would be
    // negative for an empty leaf.
    if (f->block_length < 1 || read_u8(f, mode) != 0) return 1;
    *name = nullptr;
    // A name is expected just in the named mode; in other modes it stays null and leftover bytes
    // are passed over by finish_leaf. A leaf of 6 bytes in the named mode is one mode byte and 5
    // bytes of text with its terminator. The caller takes over the string.
    if (*mode == named_mode) {
        *name = zefBreadString(f, f->block_length - 1);
        if (!*name) return 1;
    }
    return 0;
}

int read_string_field(zefFile* f, char** field) {
    // The new text is read before the old one is freed, so a failed read leaves the field as it
    // was, and a repeated tag replaces the earlier text without leaking it.
    char* text = zefBreadString(f, f->block_length);
    if (!text) return 1;
    std::free(*field);
    *field = text;
    return 0;
}

// Relies on the ids from f_material to special being consecutive. A tag accepted here must also
// have a case in zefBreadSurfaceVariableBlock, which fails on anything else.
bool is_surface_attribute(int tag) { return tag == id::name || (tag >= id::f_material && tag <= id::special); }

// Reads a geometry container's body into a new geometry of the patch.
int read_geometry(zefFile* f, zefPatch* patch, zefGeometry* geometry, int (*reader)(zefFile*, zefGeometry*),
                  const char* length_error) {
    // Takes ownership of the geometry passed in, null meaning that it could not be created. After
    // this point it is either freed or added to the patch.
    if (!geometry) return 1;
    if (reader(f, geometry) != 0) {
        zefFreeGeometry(geometry);
        return 1;
    }
    // Vertex lists and pmeshes are read as a fixed sequence of children, so the container's block
    // end is still pending and must be consumed here. Readers built on read_children have met it
    // already and pass null; reading another tag for them would take one that belongs to the
    // patch.
    if (length_error) {
        int code = zefBreadTag(f);
        if (code != zef_tag_block_end) {
            fail_message(length_error, name_of(f));
            zefFreeGeometry(geometry);
            return 1;
        }
    }
    zefAddGeometry(patch, geometry);
    return 0;
}

// How many nodes of `size` bytes a body can hold, never more than the file has.
std::int64_t node_count(const zefFile* f, std::int64_t size) {
    // The division drops an incomplete last node: a body of 100 bytes with nodes of 12 gives 8,
    // and finish_leaf passes over the other 4. Limiting by the bytes left keeps a false length
    // from causing a huge allocation: a stated 1200000 bytes with 600 left gives 50 nodes.
    return std::min(f->block_length, bytes_left(f)) / size;
}

}  // namespace

// Reads four bytes and reinterprets their bits. The destination is written only after a successful
// read, so a default value survives a failure.
int zefBreadFloat(zefFile* f, float* destination) {
    std::uint32_t bits;
    if (read_u32(f, &bits) != 0) return 1;
    *destination = std::bit_cast<float>(bits);
    return 0;
}
// Consumes eight bytes but stores a float, with values beyond the float range turned into
// infinities by narrow.
int zefBreadDouble(zefFile* f, float* destination) {
    double value;
    if (zefBreadDoubleToDouble(f, &value) != 0) return 1;
    *destination = narrow(value);
    return 0;
}
// Stops at the first failed read; the elements before it have been overwritten by then, so the
// array is to be treated as incomplete on a result of 1.
int zefBreadFloats(zefFile* f, std::int64_t n, float* destination) {
    for (std::int64_t i = 0; i < n; ++i)
        if (zefBreadFloat(f, destination + i) != 0) return 1;
    return 0;
}
int zefBreadDoubles(zefFile* f, std::int64_t n, float* destination) {
    for (std::int64_t i = 0; i < n; ++i)
        if (zefBreadDouble(f, destination + i) != 0) return 1;
    return 0;
}
// The readers that deliver doubles have a fixed width in the file and do not follow the precision
// chosen in the header. Widening a float changes no value.
int zefBreadFloatToDouble(zefFile* f, double* destination) {
    float value;
    if (zefBreadFloat(f, &value) != 0) return 1;
    *destination = value;
    return 0;
}
int zefBreadDoubleToDouble(zefFile* f, double* destination) {
    std::uint64_t bits;
    if (jrwRead64(f->stream, &bits) != 0) return 1;
    *destination = std::bit_cast<double>(bits);
    return 0;
}
int zefBreadFloatsToDoubles(zefFile* f, std::int64_t n, double* destination) {
    for (std::int64_t i = 0; i < n; ++i)
        if (zefBreadFloatToDouble(f, destination + i) != 0) return 1;
    return 0;
}
int zefBreadDoublesToDoubles(zefFile* f, std::int64_t n, double* destination) {
    for (std::int64_t i = 0; i < n; ++i)
        if (zefBreadDoubleToDouble(f, destination + i) != 0) return 1;
    return 0;
}

// Reads one tag and its length, leaving the stream at the first byte of the body. A known
// container also becomes the current block, so its handler must either reach the block end or call
// pop. A leaf or unknown tag leaves the depth alone, and the caller has to consume block_length
// bytes.
int zefBreadTag(zefFile* f) {
    std::int64_t p = position(f);
    std::int64_t e = f->block_ends[f->depth];
    const char* name = name_of(f);
    // Ending exactly at the limit closes the block without reading a byte. An empty container
    // therefore reports its end on the very next call.
    if (p == e) {
        zef_trace_line("%s - Got BLOCK END  Old Depth %d, end point %lld position %lld, New Depth %d\n", name, f->depth,
                       static_cast<long long>(e), static_cast<long long>(p), std::max(f->depth - 1, 0));
        pop(f);
        return zef_tag_block_end;
    }
    if (p > e) {
        // Beyond the end of the block, other versions give up, while a 2.0 file reads on as if the
        // block were longer, since its stated lengths are not relied on.
        if (!is_v20(f)) {
            fail_message("%s - Got OVER-RUN  Depth %d, end point %lld position %lld\n", name, f->depth,
                         static_cast<long long>(e), static_cast<long long>(p));
            return zef_tag_over_run;
        }
        fail_message("%s - Got OVER-RUN  Depth %d, end point %lld position %lld, CONTINUING as v2.0\n", name, f->depth,
                     static_cast<long long>(e), static_cast<long long>(p));
    }
    std::uint16_t word;
    if (read_u16(f, &word) != 0) return zef_tag_over_run;  // the file ends inside a tag
    // The mask 0x2F drops the two length bits and bit 12, and keeps bit 13 and bits 8 to 11. For
    // example 0x6030 becomes 0x2030, and its top bits 01 say that a 16-bit length follows.
    f->current_tag = ((word >> 8) & 0x2F) * 256 + (word & 0xFF);
    std::int64_t length = 0;
    // The top two bits give the size of the length field: 0 for one byte, 1 for two, 2 for four.
    // The value 3 has no meaning and is rejected, as the start of the body could not be found.
    switch (word >> 14) {
    case 0: {
        std::uint8_t l;
        if (read_u8(f, &l) != 0) return zef_tag_over_run;
        length = l;
        break;
    }
    case 1: {
        std::uint16_t l;
        if (read_u16(f, &l) != 0) return zef_tag_over_run;
        length = l;
        break;
    }
    case 2: {
        std::uint32_t l;
        if (read_u32(f, &l) != 0) return zef_tag_over_run;
        // A length word with its top bit set is a negative length.
        if (l > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
            fail_message("%s - Got NEGATIVE LENGTH  QUF tag %4x, block length %d position %lld\n", name,
                         f->current_tag, static_cast<std::int32_t>(l), static_cast<long long>(position(f)));
            return zef_tag_nested_size;
        }
        length = l;
        break;
    }
    default:
        fail_message("%s - Got BAD ID TAG   QUF tag %4x, block length %lld position %lld\n", name, f->current_tag,
                     static_cast<long long>(f->block_length), static_cast<long long>(p));
        return zef_tag_bad_id;
    }
    // Stored only once the length has been read and accepted. Because of the check on the
    // four-byte form it lies between 0 and the largest 32-bit signed value.
    f->block_length = length;
    // From here p is the start of the body rather than of the tag, which is what the end positions
    // are measured from.
    p = position(f);
    // A child may end exactly where its parent does. With a parent end of 200 and a body at 150, a
    // length of 50 is accepted and 51 is too long.
    if (p + length > e) {
        if (!is_v20(f)) {
            fail_message("Nested Block size greater than parent block size.\nTag %x, Parent end %lld, child %lld+%lld\n",
                         f->current_tag, static_cast<long long>(e), static_cast<long long>(p),
                         static_cast<long long>(length));
            return zef_tag_nested_size;
        }
        fail_message(
            "Nested Block size greater than parent block size.\nTag %x, Parent end %lld, child %lld+%lld - CONTINUING "
            "as v2.0\n",
            f->current_tag, static_cast<long long>(e), static_cast<long long>(p), static_cast<long long>(length));
    }
    std::uint8_t kind = kind_of(f->current_tag);
    zef_trace_line("Got %s tag %x %x, %x %d %lld\n", word & 0x2000 ? "CON" : "def", word, word & 0xFF, word & 0x2000,
                   kind, static_cast<long long>(length));
    if (kind == tag_leaf) {
        zef_trace_line("%s - Got KNOWN NO IND QUF tag %4x, block length %lld position %lld\n", name, f->current_tag,
                       static_cast<long long>(length), static_cast<long long>(p));
        return zef_tag_known;
    }
    if (kind == tag_container) {
        // Checked before the level is added, so depth stays below zef_max_depth while block_ends
        // is indexed with it. Nesting that is too deep is reported with the same code as a bad
        // size and ends the read.
        if (f->depth + 1 >= zef_max_depth) {
            fail_message("%s - Got TOO DEEP  QUF tag %4x, block length %lld position %lld\n", name, f->current_tag,
                         static_cast<long long>(length), static_cast<long long>(p));
            return zef_tag_nested_size;
        }
        ++f->depth;
        // The end is kept as an absolute position: a body at 40 with length 100 ends at 140,
        // however its children move the stream.
        f->block_ends[f->depth] = p + length;
        zef_trace_line("%s - Got KNOWN IND    QUF tag %4x, block length %lld position %lld, New Depth %d\n", name,
                       f->current_tag, static_cast<long long>(length), static_cast<long long>(p), f->depth);
        return zef_tag_known;
    }
    // For versions below 2.2 an unlisted plain tag counts as an error, since their tags are all
    // expected to be known. From 2.2 on, before the header, or with bit 13 or any of bits 8 to 11
    // set, the tag is merely unknown and read_children skips it.
    bool old_version = f->version_major < 2 || (f->version_major == 2 && f->version_minor < 2);
    if (!(word & 0x0F00) && !(word & 0x2000) && f->header_seen && old_version) {
        zef_trace_line("%s - Got WRONG TAG    QUF tag %4x, block length %lld position %lld\n", name, f->current_tag,
                       static_cast<long long>(length), static_cast<long long>(p));
        return zef_tag_wrong;
    }
    zef_trace_line("%s - Got UNKNOWN      QUF tag %4x, block length %lld position %lld\n", name, f->current_tag,
                   static_cast<long long>(length), static_cast<long long>(p));
    return zef_tag_unknown;
}

// Returns a malloc'ed buffer that the caller owns, or null on failure. A count of 0 is valid and
// gives a real buffer, so null can be used as the sign of an error.
std::uint8_t* zefBreadData(zefFile* f, std::int64_t count) {
    // Compared with the rest of the file before allocating, so a corrupt length fails here instead
    // of asking for memory that could never be filled.
    if (count < 0 || count > bytes_left(f)) {
        zef_say("Error reading data block.\n");
        return nullptr;
    }
    // The extra byte keeps the allocation from being empty and gives zefBreadString room for a
    // terminator when count is 0. It is not initialised here.
    auto* data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(count) + 1));
    if (!data) {
        zef_say("Out of memory.\n");
        return nullptr;
    }
    if (count > 0 && jrwFill(data, count, f->stream) != 0) {
        std::free(data);
        zef_say("Error reading data block.\n");
        return nullptr;
    }
    return data;
}

// The count includes the terminator stored in the file. The result must be released with std::free
// by whoever ends up owning it.
char* zefBreadString(zefFile* f, std::int64_t count) {
    std::uint8_t* data = zefBreadData(f, count);
    if (!data) return nullptr;
    auto* text = reinterpret_cast<char*>(data);
    if (count == 0) {
        text[0] = '\0';  // an empty block stores an empty string
    } else if (text[count - 1] != '\0') {
        // The last byte is overwritten rather than one added, so three bytes ABC without a
        // terminator become AB.
        text[count - 1] = '\0';
        fail_message("Warning: string was not null terminated: truncated to %s", text);
    }
    return text;
}

// Moves forward from the current position; a negative count is refused, as it would send the
// reader back over data it has already handled.
int zefSkipData(zefFile* f, std::int64_t count) {
    if (count < 0 || jrwSeek(f->stream, count, 1) != 0) {
        zef_say("Error skipping data block.\n");
        return 1;
    }
    return 0;
}

// Valid only directly after zefBreadTag, while the stream is at the start of the body and
// block_length still describes it.
int zefSkipBlock(zefFile* f) {
    fail_message("Skipping block with token %d, length %lld\n", f->current_tag, static_cast<long long>(f->block_length));
    return zefSkipData(f, f->block_length);
}

zefString* zefBreadStringBlock(zefFile* f) {
    zefString* string = zefCreateString();
    if (!string) return nullptr;
    // An empty block returns a string object that has no data set, so callers can treat null
    // purely as a failure.
    if (f->block_length > 0) {
        std::uint8_t* data = zefBreadData(f, f->block_length);
        if (!data) {
            zefFreeString(string);
            return nullptr;
        }
        // The cast cannot lose anything, since zefBreadTag refuses lengths above the signed 32-bit
        // maximum.
        zefSetString(string, static_cast<std::int32_t>(f->block_length), data);
    }
    return string;
}

int zefBreadFile(zefFile* f) {
    if (!f || !f->stream) return 1;
    // The precision choice outlives a read, so it is reset here; otherwise a file without a
    // precision tag would be read with the width of the file before it.
    select_reals(0);
    f->depth = 0;
    // The whole stream acts as the outermost block, which lets the top level use the same loop and
    // end test as nested ones.
    f->block_ends[0] = f->stream->length;
    // In this handler 2 means that the trailer was reached. It has to be nonzero so that
    // read_children stops and passes it up, and it is turned into success below.
    int result = read_children(f, main_texts, [f](int tag) -> int {
        switch (tag) {
        case id::header:
            zef_trace_line("Reading header section of length %lld.\n", static_cast<long long>(f->block_length));
            return zefBreadHeaderBlock(f);
        case id::texture:
            zef_trace_line("Reading texture section of length %lld.\n", static_cast<long long>(f->block_length));
            return zefBreadTextureBlock(f);
        case id::material:
            zef_trace_line("Reading material section of length %lld.\n", static_cast<long long>(f->block_length));
            return zefBreadMaterialBlock(f);
        case id::ramp:
            zef_trace_line("Reading ramp section of length %lld.\n", static_cast<long long>(f->block_length));
            return zefBreadRampBlock(f);
        case id::object: {
            zef_trace_line("Reading object section of length %lld.\n", static_cast<long long>(f->block_length));
            int code = zefBreadObjectBlock(f);
            // An object hands this code up when a trailer tag cut its patch short in a 2.0 file.
            // That tag is consumed, so the loop must not look for another one.
            if (code == zef_bread_continued) return is_v20(f) ? 2 : 1;  // 2: the trailer is read
            return code;
        }
        case id::trailer: {
            zef_trace_line("Read end of file tag.\n");
            // Any body of the trailer is stepped over first, so that the next call can tell
            // whether the file really ends here. Data behind the trailer causes a message but the
            // read still succeeds.
            if (f->block_length > 0 && finish_leaf(f, position(f) + f->block_length) != 0) return 2;
            if (zefBreadTag(f) != zef_tag_block_end)
                fail_message("%s done tag not at end of file,end of file %lld, current position %lld\n", name_of(f),
                             static_cast<long long>(f->block_ends[0]), static_cast<long long>(position(f)));
            return 2;
        }
        default: return unexpected_tag;
        }
    });
    if (result == 2) return 0;
    // A result of 0 means the stream ran out before a trailer was seen, which is a failure even if
    // each block was read well. Blocks already added to the file are not taken back here.
    if (result == 0) fail_message("%s Format error, unexpected end of file.\n", name_of(f));
    return 1;
}

int zefBreadHeaderBlock(zefFile* f) {
    // Set before the children are read, because the version rules in zefBreadTag and is_v20 depend
    // on it and apply from the header's own tags onwards.
    f->header_seen = 1;
    return read_children(f, header_texts, [f](int tag) -> int {
        switch (tag) {
        case id::null_block:
        case id::comment:
        case id::header_comment: {
            zefString* comment = zefBreadStringBlock(f);
            if (!comment) return 1;
            zefSetFileComment(f, comment);
            return 0;
        }
        case id::version: {
            std::uint8_t major, minor;
            if (read_u8(f, &major) != 0 || read_u8(f, &minor) != 0) return 1;
            // Both bytes are consumed even when the caller has fixed the version with
            // keep_version; just the storing is left out.
            if (!f->keep_version) f->version_major = major, f->version_minor = minor;
            return 0;
        }
        case id::date:
            return read_u8(f, &f->day) || read_u8(f, &f->month) || read_u8(f, &f->year) ? 1 : 0;
        case id::time: return read_u8(f, &f->hour) || read_u8(f, &f->minute) ? 1 : 0;
        case id::scale: {
            std::uint32_t bits;
            // The scale is a four-byte float whatever the precision, so it is read directly and
            // not through read_real. It may stand before or after the precision tag.
            if (read_u32(f, &bits) != 0) return 1;
            f->scale = std::bit_cast<float>(bits);
            return 0;
        }
        case id::precision:
            if (read_u8(f, &f->precision) != 0) return 1;
            // Takes effect at once, for all reals read through read_real and read_reals from here
            // on.
            select_reals(f->precision);
            return 0;
        default: return unexpected_tag;
        }
    });
}

// The texture stays private to this function until all its children are read, so a failure can
// free it without touching the file's lists.
int zefBreadTextureBlock(zefFile* f) {
    zefTexture* t = zefCreateTexture();
    if (!t) return 1;
    auto small_code = [f](std::uint8_t& field) {
        std::uint8_t value;
        if (read_u8(f, &value) != 0) return 1;
        // Codes above 2 are ignored and leave the value the texture was created with. The byte has
        // been consumed, so an odd code does not stop the read.
        if (value <= 2) field = value;
        return 0;
    };
    int result = read_children(f, texture_texts, [&](int tag) -> int {
        switch (tag) {
        case id::name: return read_string_field(f, &t->name);
        case id::map: return read_string_field(f, &t->map);
        case id::minify: return read_u8(f, &t->minify);
        case id::magnify: return read_u8(f, &t->magnify);
        case id::alpha: return small_code(t->alpha);
        case id::wrap_u: return small_code(t->wrap_u);
        case id::wrap_v: return small_code(t->wrap_v);
        case id::detail: {
            std::uint8_t mode;
            if (f->block_length < 1 || read_u8(f, &mode) != 0) return 1;
            // The map name is everything after the mode byte, in every mode. A leaf of one byte
            // gives an empty name, not a failure.
            char* map = zefBreadString(f, f->block_length - 1);
            if (!map) return 1;
            zefSetTextureDetail(t, mode, map);
            return 0;
        }
        case id::scope: return read_u8(f, &t->scope);
        default: return unexpected_tag;
        }
    });
    if (result != 0) {
        zefFreeTexture(t);
        return 1;
    }
    // The texture is given up here and must not be used afterwards; the block counts as read
    // whatever becomes of it.
    zef_add_or_free(f, t);
    return 0;
}

int zefBreadMaterialBlock(zefFile* f) {
    zefMaterial* m = zefCreateMaterial();
    if (!m) return 1;
    int result = read_children(f, material_texts, [&](int tag) -> int {
        switch (tag) {
        case id::name: return read_string_field(f, &m->name);
        case id::scope: return read_u8(f, &m->scope);
        case id::material_texture: {
            std::uint8_t mode;
            char* name;
            // A texture name follows for mode 2 only; with other modes a null name is passed on.
            if (read_mode_and_name(f, &mode, 2, &name) != 0) return 1;
            zefSetMaterialTexture(m, mode, name);
            return 0;
        }
        case id::material_ramp: return read_string_field(f, &m->ramp_name);
        // The colours follow the precision of the header: three reals take 12 bytes as floats or
        // 24 as doubles. Specular has a fourth value in the same leaf.
        case id::ambient: return read_reals(f, 3, m->ambient);
        case id::diffuse: return read_reals(f, 3, m->diffuse);
        case id::emissive: return read_reals(f, 3, m->emissive);
        case id::opacity: return read_reals(f, 3, m->opacity);
        case id::specular: return read_reals(f, 4, m->specular);
        default: return unexpected_tag;
        }
    });
    if (result != 0) {
        zefFreeMaterial(m);
        return 1;
    }
    zef_add_or_free(f, m);
    return 0;
}

int zefBreadRampBlock(zefFile* f) {
    zefRamp* r = zefCreateRamp();
    if (!r) return 1;
    int result = read_children(f, ramp_texts, [&](int tag) -> int {
        switch (tag) {
        // One leaf holds both ends of the ramp in order, six reals in all, so it is 24 bytes long
        // with floats and 48 with doubles. The second triple is not tried if the first one fails.
        case id::data: return read_reals(f, 3, r->first) || read_reals(f, 3, r->second) ? 1 : 0;
        case id::name: return read_string_field(f, &r->name);
        case id::scope: return read_u8(f, &r->scope);
        default: return unexpected_tag;
        }
    });
    if (result != 0) {
        zefFreeRamp(r);
        return 1;
    }
    zef_add_or_free(f, r);
    return 0;
}

// Handles a single attribute for an object, LOD or patch, and takes the tag from current_tag. It
// must be called before another tag is read, and the caller's read_children moves to the end of
// the leaf.
int zefBreadSurfaceVariableBlock(zefFile* f, zefSurface* s) {
    switch (f->current_tag) {
    case id::name: return read_string_field(f, &s->name);
    case id::f_material:
    case id::b_material: {
        std::uint8_t mode;
        char* name;
        if (read_mode_and_name(f, &mode, zef_material_named, &name) != 0) return 1;
        // current_tag still names this leaf, as read_mode_and_name reads bytes but no tags.
        if (f->current_tag == id::f_material)
            zefSetSurfaceF_Material(s, mode, name);
        else
            zefSetSurfaceB_Material(s, mode, name);
        return 0;
    }
    case id::plane: return read_u8(f, &s->plane);
    case id::faceted: return read_u8(f, &s->facet);
    case id::vertex: return read_u8(f, &s->vertex);
    case id::drawmode:
        if (read_u8(f, &s->draw_mode) != 0) return 1;
        // A line width is stored only with a nonzero draw mode. Trying to read one for mode 0
        // could run into the following tag, or off the end of the file.
        return s->draw_mode != 0 ? read_u8(f, &s->line_width) : 0;
    case id::decal: {
        std::uint32_t value;
        if (read_u32(f, &value) != 0) return 1;
        // The word is unsigned in the stream but stands for a signed number: 0xFFFFFFFF is stored
        // as -1.
        s->decal = static_cast<std::int32_t>(value);
        return 0;
    }
    case id::special: {
        zefString* special = zefBreadStringBlock(f);
        if (!special) return 1;
        zefSetSurfaceSpecial(s, special);
        return 0;
    }
    default:
        fail_message("Quf reader failing! zefBreadSurfaceVariableBlock called with wrong tag %x.\n", f->current_tag);
        return 1;
    }
}

// Patches may sit inside LOD blocks or directly in the object, but not both. For direct patches
// one LOD is made on demand to hold them, so the rest of the model always finds patches under a
// LOD.
int zefBreadObjectBlock(zefFile* f) {
    zefObject* object = zefCreateObject();
    if (!object) return 1;
    zefLOD* implicit = nullptr;
    bool lod_seen = false;
    bool resume = false;
    int result;
    // Normally runs once. It turns again only for 2.0 files, where a patch was ended by a tag that
    // belongs to this level; that tag is then handled without being read anew.
    for (;;) {
        result = read_children(
            f, object_texts,
            [&](int tag) -> int {
                if (is_surface_attribute(tag)) return zefBreadSurfaceVariableBlock(f, &object->surface);
                if (tag == id::lod) {
                    // Once patches have been gathered in the implicit LOD, a real LOD block is
                    // refused; the test on lod_seen below refuses the opposite order.
                    if (implicit) {
                        fail_message("%s Format error, patch found outside LOD\n", name_of(f));
                        return 1;
                    }
                    lod_seen = true;
                    zef_trace_line("Reading LOD section of length %lld.\n", static_cast<long long>(f->block_length));
                    return zefBreadLODBlock(f, object);
                }
                if (tag == id::patch) {
                    if (lod_seen) {
                        fail_message("%s Format error, patch found outside LOD\n", name_of(f));
                        return 1;
                    }
                    if (!implicit) {
                        implicit = zefCreateLOD();
                        if (!implicit) return 1;
                        // Distances of -1 mark the LOD as made here and not read from a distance
                        // tag.
                        zefSetLODDistance(implicit, -1.0f, -1.0f);
                    }
                    zef_trace_line("Reading patch section of length %lld.\n", static_cast<long long>(f->block_length));
                    // The patch starts from the object's surface as it stands now, so an attribute
                    // that comes later in the object does not reach patches already read.
                    return zefBreadPatchBlock(f, implicit, &object->surface);
                }
                return unexpected_tag;
            },
            resume);
        if (result != zef_bread_continued || !is_v20(f)) break;
        // The interrupted block never met its own end, so one level is taken off by hand. Without
        // it the depth would grow with each tag handed back.
        pop(f);
        if (f->current_tag == id::trailer) break;
        resume = true;  // the tag that ended the patch belongs to this object
    }
    if (result != 0 && result != zef_bread_continued) {
        // The implicit LOD is attached to the object only after success, so until then it has to
        // be freed separately.
        if (implicit) zefFreeLOD(implicit);
        zefFreeObject(object);
        return 1;
    }
    if (implicit) zefAddLOD(object, implicit);
    zefAddObject(f, object);
    // Passes zef_bread_continued on after the object has been added, so zefBreadFile learns that
    // the trailer is already consumed.
    return result;
}

int zefBreadLODBlock(zefFile* f, zefObject* object) {
    zefLOD* lod = zefCreateLOD();
    if (!lod) return 1;
    // Version 2.0 wrote LOD lengths too short: the LOD runs to the end of its object.
    if (is_v20(f) && f->depth > 0) f->block_ends[f->depth] = f->block_ends[f->depth - 1];
    bool resume = false;
    int result;
    for (;;) {
        result = read_children(
            f, lod_texts,
            [&](int tag) -> int {
                // Attributes inside a LOD change the surface of the object, not of the LOD, so
                // they also carry over to patches in later LODs.
                if (is_surface_attribute(tag)) return zefBreadSurfaceVariableBlock(f, &object->surface);
                switch (tag) {
                case id::patch:
                    zef_trace_line("Reading patch section of length %lld.\n", static_cast<long long>(f->block_length));
                    return zefBreadPatchBlock(f, lod, &object->surface);
                case id::distance: return read_real(f, &lod->in_distance) || read_real(f, &lod->out_distance) ? 1 : 0;
                case id::reference:
                    if (read_reals(f, 3, lod->reference) != 0) return 1;
                    // Set after all three coordinates have arrived, so the flag is never raised
                    // for a partly read point.
                    lod->reference_flag = 1;
                    return 0;
                case id::transition: return read_u8(f, &lod->transition);
                default: return unexpected_tag;
                }
            },
            resume);
        if (result != zef_bread_continued || !is_v20(f)) break;
        pop(f);
        // Neither tag can be handled inside a LOD. The object takes a new LOD up again through its
        // own resume step, and a trailer travels on to zefBreadFile.
        if (f->current_tag == id::trailer || f->current_tag == id::lod) break;
        resume = true;
    }
    if (result != 0 && result != zef_bread_continued) {
        zefFreeLOD(lod);
        return 1;
    }
    // A LOD cut short by such a tag is complete as far as the model is concerned, so it is kept
    // just like one that reached its block end.
    zefAddLOD(object, lod);
    return result;
}

int zefBreadPatchBlock(zefFile* f, zefLOD* lod, const zefSurface* surface) {
    zefPatch* patch = zefCreatePatch();
    if (!patch) return 1;
    // Copied before any child is read, so the patch inherits the object's values and its own
    // attributes override them for this patch alone.
    zefCpySurface(&patch->surface, surface);
    auto announce = [f](const char* kind) {
        zef_trace_line("Reading %s section of length %lld.\n", kind, static_cast<long long>(f->block_length));
    };
    int result = read_children(f, patch_texts, [&](int tag) -> int {
        if (is_surface_attribute(tag)) return zefBreadSurfaceVariableBlock(f, &patch->surface);
        switch (tag) {
        case id::polygon:
            announce("polygon");
            return read_geometry(f, patch, zefCreatePolygon(), zefBreadVertexListBlock, "%s POLYGON block length error\n");
        case id::tristrip:
            announce("tristrip");
            return read_geometry(f, patch, zefCreateTristrip(), zefBreadVertexListBlock,
                                 "%s TRISTRIP block length error\n");
        case id::polystrip:
            announce("polystrip");
            return read_geometry(f, patch, zefCreatePolystrip(), zefBreadVertexListBlock,
                                 "%s POLYSTRIP block length error\n");
        case id::pmesh:
            announce("pmesh");
            return read_geometry(f, patch, zefCreatePmesh(), zefBreadPmeshBlock, "%s PMESH block length error\n");
        case id::spherelist:
            announce("Sphere");
            // No length message is passed, here or for lines and text, because these readers loop
            // until they have consumed the block end themselves.
            return read_geometry(f, patch, zefCreateSphereList(), zefBreadSphereListBlock, nullptr);
        case id::line:
            announce("line");
            return read_geometry(f, patch, zefCreateLine(), zefBreadLineBlock, nullptr);
        case id::text:
            announce("text");
            return read_geometry(f, patch, zefCreateText(), zefBreadTextBlock, nullptr);
        default:
            // In a 2.0 file a foreign tag means the patch is over. Nothing of its body is read, so
            // the enclosing LOD or object can handle it as its own child.
            if (is_v20(f)) {
                fail_message("%s unexpected tag (%x) error in patch - CONINUING as v2.0\n", name_of(f), tag);
                return zef_bread_continued;
            }
            return unexpected_tag;
        }
    });
    // A continued patch is whole and is added below; only real failures discard it.
    if (result != 0 && result != zef_bread_continued) {
        zefFreePatch(patch);
        return 1;
    }
    zefAddPatch(lod, patch);
    return result;
}

int zefBreadVertexListBlock(zefFile* f, zefGeometry* geometry) {
    // Exactly one vertex block is expected as the next child, so this reads the tag itself instead
    // of looping. The enclosing container's end is left for the caller.
    int code = zefBreadTag(f);
    if (code != zef_tag_known || !quf::is_vertex_block(static_cast<std::uint16_t>(f->current_tag))) {
        // Depends on the order of the tag codes: zef_tag_wrong and those after it stand for
        // damaged data, the lower ones for a valid tag or block end in the wrong place.
        if (code >= zef_tag_wrong)
            fail_message("%s Corruption error on Vertex list\n", name_of(f));
        else
            fail_message("%s Format error, Vertex list expected\n", name_of(f));
        return 1;
    }
    // The low five bits of the tag say which values follow each point, so the size of a vertex is
    // fixed for the whole block.
    int flags = f->current_tag & 0x1F;
    zef_trace_line("Reading vertex list section of length %lld, vertex types %d.\n",
                   static_cast<long long>(f->block_length), flags);
    std::int64_t end = position(f) + f->block_length;
    // Luminance and 3-D texture values have no place in the model: they are
    // read past.
    std::int64_t reals = quf::reals_per_vertex(static_cast<std::uint8_t>(flags));
    std::int64_t count = node_count(f, reals * real_width);
    zefVertex* vertices = zefCreateVertexBlock(count);
    // An empty list is allowed, so a null block is an error only when vertices were expected.
    if (count > 0 && !vertices) return 1;
    for (std::int64_t i = 0; i < count; ++i) {
        zefVertex* v = vertices + i;
        float values[16] = {};
        if (read_reals(f, reals, values) != 0) {
            // Vertices before i already belong to the geometry and are freed with it; those from i
            // on have no owner yet and must be released here.
            for (std::int64_t j = i; j < count; ++j) zef_release_node(vertices + j);
            return 1;
        }
        // The pointer walks over the optional parts in their fixed order. With flags 0x0B the
        // normal starts at real 3, the colour at 6 and the texture at 10.
        const float* at = values;
        std::memcpy(v->point, at, 3 * sizeof(float));
        at += 3;
        if (flags & 0x01) std::memcpy(v->normal, at, 3 * sizeof(float)), at += 3;
        if (flags & 0x02) std::memcpy(v->colour, at, 4 * sizeof(float)), at += 4;
        if (flags & 0x04) at += 2;
        // Only the first two texture values are kept. The pointer need not move on, since nothing
        // after them is used.
        if (flags & 0x08) std::memcpy(v->texture, at, 2 * sizeof(float));
        zefAddVertex(geometry, v);
    }
    return finish_leaf(f, end);
}

int zefBreadPmeshBlock(zefFile* f, zefGeometry* geometry) {
    // The connection list refers to vertices, and the file stores it second, so the vertex list
    // must be read first. The stream then stands at the next tag.
    if (zefBreadVertexListBlock(f, geometry) != 0) return 1;
    int code = zefBreadTag(f);
    if (code == zef_tag_known && f->current_tag == id::pmesh && is_v20(f)) {
        fail_message("%s Format error, unexpected tag (%x) expecting connection list - CONTINUING as v2.0\n", name_of(f),
                     f->current_tag);
        // The pmesh tag is a container and was given a level, but its body is read here as a plain
        // leaf and no block end will be met. Dropping the level lets read_geometry find the end of
        // the outer pmesh.
        pop(f);
    } else if (code != zef_tag_known || f->current_tag != id::connection_list) {
        if (code >= zef_tag_wrong)
            fail_message("%s Corruption error on connection list\n", name_of(f));
        else if (code == zef_tag_known)
            fail_message("%s Format error, unexpected tag (%x) got when Pmesh connection list expected\n", name_of(f),
                         f->current_tag);
        else
            fail_message("%s Format error, Pmesh connection list expected\n", name_of(f));
        return 1;
    }
    std::int64_t end = position(f) + f->block_length;
    // Each connection is three 32-bit words, 12 bytes, whatever the precision of the reals. A body
    // of 36 bytes gives 3 connections.
    std::int64_t count = node_count(f, 12);
    zefVertList* connections = zefCreateVertListBlock(count);
    if (count > 0 && !connections) return 1;
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint32_t words[3];
        if (jrwReadN32(f->stream, 3, words) != 0) {
            for (std::int64_t j = i; j < count; ++j) zef_release_node(connections + j);
            return 1;
        }
        for (int k = 0; k < 3; ++k) connections[i].verts[k] = static_cast<std::int32_t>(words[k]);
        zefAddVERTLIST(geometry, connections + i);
    }
    return finish_leaf(f, end);
}

namespace {

// Reads `count` nodes of a block, `reals` reals each into `place(node)`;
// on a short read the nodes not yet added are freed.
template <class Node, class Place, class Add>
int read_nodes(zefFile* f, Node* nodes, std::int64_t count, int reals, Place place, Add add, zefGeometry* g) {
    for (std::int64_t i = 0; i < count; ++i) {
        // The function given as place must return storage for at least the requested number of
        // reals, as they are written straight into the node.
        if (read_reals(f, reals, place(nodes[i])) != 0) {
            for (std::int64_t j = i; j < count; ++j) zef_release_node(nodes + j);
            return 1;
        }
        // Adding hands the node over to the geometry, which is why the clean-up above begins at
        // the current index and not at 0.
        add(g, nodes + i);
    }
    return 0;
}

}  // namespace

int zefBreadSphereListBlock(zefFile* f, zefGeometry* geometry) {
    auto* data = static_cast<zefSphereListData*>(geometry->data);
    return read_children(f, spherelist_texts, [&](int tag) -> int {
        switch (tag) {
        case id::spheres: {
            // A sphere takes four reals, so 16 bytes with floats or 32 with doubles, and the count
            // has to use the width now in force.
            std::int64_t count = node_count(f, 4 * real_width);
            zefSphereNode* spheres = zefCreateSphereBlock(count);
            if (count > 0 && !spheres) return 1;
            return read_nodes(f, spheres, count, 4, [](zefSphereNode& s) { return s.data; }, zefAddSphere, geometry);
        }
        case id::dice_u:
        case id::dice_v: {
            // The dice values are 16-bit words in the file regardless of precision, and are stored
            // as signed numbers.
            std::uint16_t value;
            if (read_u16(f, &value) != 0) return 1;
            (tag == id::dice_u ? data->dice_u : data->dice_v) = static_cast<std::int16_t>(value);
            return 0;
        }
        default: return unexpected_tag;
        }
    });
}

int zefBreadLineBlock(zefFile* f, zefGeometry* geometry) {
    auto* data = static_cast<zefLineData*>(geometry->data);
    return read_children(f, line_texts, [&](int tag) -> int {
        switch (tag) {
        case id::vertex_first: {
            // Each point of the line is three reals. Several such leaves in one block add their
            // points one after the other to the same geometry.
            std::int64_t count = node_count(f, 3 * real_width);
            zefLineNode* nodes = zefCreateLineNodeBlock(count);
            if (count > 0 && !nodes) return 1;
            return read_nodes(f, nodes, count, 3, [](zefLineNode& n) { return n.point; }, zefAddLine, geometry);
        }
        case id::thickness: return read_u8(f, &data->thickness);
        default: return unexpected_tag;
        }
    });
}

int zefBreadTextBlock(zefFile* f, zefGeometry* geometry) {
    auto* data = static_cast<zefTextData*>(geometry->data);
    return read_children(f, line_texts, [&](int tag) -> int {
        switch (tag) {
        case id::string: {
            std::int64_t position_bytes = 3 * real_width;
            // The leaf must hold at least the position, otherwise the text length below would be
            // negative. A leaf of 20 bytes with floats is 12 bytes of position and 8 of text; one
            // of exactly 12 gives an empty text.
            if (f->block_length < position_bytes) return 1;
            zefTextNode* node = zefCreateTextNode();
            if (!node) return 1;
            if (read_reals(f, 3, node->point) != 0 ||
                !(node->text = zefBreadString(f, f->block_length - position_bytes))) {
                // The node is not yet part of the geometry, so a failure in either the position or
                // the text has to free it here.
                zefFreeTextNode(node);
                return 1;
            }
            zefAddText(geometry, node);
            return 0;
        }
        case id::font: return read_u8(f, &data->font);
        // Scale and orientation are three reals each and apply to the geometry as a whole, not to
        // a single string, so their order relative to the string leaves does not matter.
        case id::text_scale: return read_reals(f, 3, data->scale);
        case id::orientation: return read_reals(f, 3, data->orientation);
        default: return unexpected_tag;
        }
    });
}
