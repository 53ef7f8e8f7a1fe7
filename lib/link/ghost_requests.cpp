/*
 * Turns library calls into records for the board, naming nodes by the remote handles of their
 * twins. A call builds a Record in wire order and sends it; transfers too big for one record send
 * a header with the counts first, then the data in pieces. A function that awaits an answer takes
 * it through receive() before it returns, with the words already in host order. Many calls return
 * early when in_build finds no code for the request in the current build. A few globals carry
 * scale and timing values between calls.
 */
#include "lib/link/ghost_requests.h"

#include <algorithm>
#include <climits>
#include <array>
#include <cstdio>
#include <cstring>

#include "lib/core/build_profile.h"
#include "lib/core/node_registry.h"
#include "lib/core/node_types.h"
#include "lib/core/texture_model.h"
#include "lib/core/warn.h"
#include "lib/link/boot.h"
#include "lib/link/endian.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/last_op.h"
#include "lib/link/record_protocol.h"
#include "platform/exit.h"

// Sent as the last field of each vertex header, for updates and reads alike; the vertex data
// itself is not scaled here.
float __geometry_scale_factor = 1.0f;
std::int32_t __min_retraces = 1;
// The value of __last_frame_time that the latest draw_scene record carried.
std::int32_t __last_drawn_frame_time = 0;
// Word 7 of the latest intersection reply, 0 when that reply was too short to hold it.
std::int32_t __sect_time = 0;

namespace {

using hyl::Request;

// One outgoing record, built word by word in wire order.
class Record {
public:
    Record& word(std::uint32_t value) {
        put_int32(grow(4), static_cast<std::int32_t>(value));
        return *this;
    }
    Record& i32(std::int32_t value) { return word(static_cast<std::uint32_t>(value)); }
    Record& f32(float value) {
        put_float32(grow(4), value);
        return *this;
    }
    Record& handle(const gex_node* node) { return word(node ? node->remote : 0); }
    Record& bytes(const void* data, std::size_t n) {
        put_struct8(grow(n), data, n);
        return *this;
    }
    // Unfilled words of a record go out as zeros.
    Record& pad_to(std::size_t n) {
        if (n > size_) grow(n - size_);
        return *this;
    }
    // The old bytes stay in the array; grow zeroes each stretch again before it is used.
    void clear() { size_ = 0; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return size_; }

private:
    // Extends the record by n zeroed bytes and returns where they start. The start is pulled back
    // when fewer than n bytes are left: with 2 left and n = 4 it moves back 2, so the write ends
    // at the array's end. n itself must not exceed the array, or the subtraction would wrap.
    std::uint8_t* grow(std::size_t n) {
        // Callers stay within the session's record limit; the session refuses
        // anything longer.
        std::size_t at = std::min(size_, bytes_.size() - n);
        size_ = at + n;
        std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(at), bytes_.begin() + static_cast<std::ptrdiff_t>(size_),
                  std::uint8_t{0});
        return bytes_.data() + at;
    }
    std::array<std::uint8_t, hyl::max_send_data> bytes_{};
    std::size_t size_ = 0;
};

int code(Request r) { return hyl::action_code(r); }
// False where the build has no code for the request; functions that test it do so before they send
// a record.
bool in_build(Request r) { return code(r) != hyl::absent; }

void send(Request r, const Record& record) {
    hyperloom_transmit(code(r), record.data(), static_cast<int>(record.size()), 1);
}

// A reply: its action and its host-order words.
struct Reply {
    int action = 0;
    int size = 0;
    std::array<std::uint8_t, hyl::holding_buffer_bytes> data{};
    // A word is read if it lies wholly within the reply, else it is 0: with size 8, word(1) ends
    // at byte 8 and is read, while word(2) would end at 12 and gives 0.
    std::uint32_t word(int i) const { return 4 * i + 4 <= size ? hyl::host_word(data.data() + 4 * i) : 0; }
};

Reply receive() {
    Reply reply;
    hyperloom_receive(&reply.action, reply.data.data(), &reply.size, reply.data.size());
    return reply;
}

// Takes one record off the link, so it is called once, after the last record of a request.
int replied(Request r) { return receive().action == code(r) ? 1 : 0; }

const char* type_name(const gex_node* node) { return gex_TypeToString(node ? gex_tag_of(node->type_check) : 0); }
std::int32_t tag(const gex_node* node) { return node ? gex_tag_of(node->type_check) : 0; }

void send_pair(Request r, const gex_node* a, const gex_node* b) {
    Record record;
    record.handle(a).handle(b);
    send(r, record);
}

// Copies the bits without converting the number: 0x3F800000 becomes 1.0f, not 1065353216.0f.
float bits_float(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The eight words of an intersection reply: word 0 the result, 1-6 the
// caller's results, 7 the board's time.
int take_sect_reply(float* x, float* y, float* z, std::int32_t* r1, std::int32_t* r2, std::int32_t* r3) {
    Reply reply = receive();
    // Each result is optional, and a NULL pointer skips it. The first three arrive as float bits,
    // the other three as integers.
    if (x) *x = bits_float(reply.word(1));
    if (y) *y = bits_float(reply.word(2));
    if (z) *z = bits_float(reply.word(3));
    if (r1) *r1 = static_cast<std::int32_t>(reply.word(4));
    if (r2) *r2 = static_cast<std::int32_t>(reply.word(5));
    if (r3) *r3 = static_cast<std::int32_t>(reply.word(6));
    __sect_time = static_cast<std::int32_t>(reply.word(7));
    return static_cast<std::int32_t>(reply.word(0));
}


}  // namespace

// ---- Structure edits

void ghost_gex_add_dcs_item(gex_DCS* dcs, gex_node* node) {
    set_last_op("add %s (0x%x) to %s (0x%x)", type_name(node), tag(node), type_name(dcs), tag(dcs));
    // The container's handle goes first, then the item's. Both twins must have been created by
    // now, since remote is what hyperloom_create fills in.
    send_pair(Request::add_item, dcs, node);
}

void ghost_gex_remove_dcs_item(gex_DCS* dcs, gex_node* node) {
    set_last_op("remove %s (0x%x) from %s (0x%x)", type_name(node), tag(node), type_name(dcs), tag(dcs));
    send_pair(Request::remove_item, dcs, node);
}

void ghost_gex_add_list_item(gex_superlist* list, gex_node* node) {
    if (!list || !list->gexnode) {
        gex_report(gex_warn_warn, "internal error: badly formed superlist\n");
        return;
    }
    gex_node* owner = list->gexnode;
    set_last_op("add %s (0x%x) to %s (0x%x)", type_name(node), tag(node), type_name(owner), tag(owner));
    send_pair(Request::add_item, owner, node);
}

void ghost_gex_remove_list_item(gex_superlist* list, gex_node* node) {
    if (!list || !list->gexnode) {
        gex_report(gex_warn_warn, "attempt to remove item from list - item not present\n");
        return;
    }
    gex_node* owner = list->gexnode;
    set_last_op("remove %s from %s", type_name(node), type_name(owner));
    send_pair(Request::remove_item, owner, node);
}

void ghost_gex_nest_dcs(gex_DCS* parent, gex_DCS* child) {
    set_last_op("nest DCS");
    send_pair(Request::nest_dcs, parent, child);
}

void ghost_gex_link_dcs(gex_DCS* parent, gex_DCS* child) {
    set_last_op("link DCS");
    send_pair(Request::link_dcs, parent, child);
}

void ghost_gex_prune_dcs(gex_DCS* parent, gex_DCS* child) {
    set_last_op("prune DCS");
    send_pair(Request::prune_dcs, parent, child);
}

namespace {
// soard to soark morph with one float weight (ghost_gex_morph_object) and carry
// the whole-geometry request; the other builds have neither.
bool has_float_morph() { return gex::is_d_to_k(gex::current_build()); }
}  // namespace

// The morph request has two layouts under one request name: here three handles and two integers,
// 20 bytes, and in the float builds three handles and a weight, 16 bytes. The opposite tests at
// the top of the two functions make sure that the build's own layout is sent.
void ghost_gex_morph_thing(gex_node* a, gex_node* b, gex_node* c, std::int32_t value1, std::int32_t value2) {
    if (has_float_morph()) return;
    set_last_op("morph thing");
    Record record;
    record.handle(a).handle(b).handle(c).i32(value1).i32(value2);
    send(Request::morph, record);
}

void ghost_gex_morph_object(gex_node* a, gex_node* b, gex_node* c, float weight) {
    if (!has_float_morph()) return;
    if (gex_WarningLevel > 5) std::printf("__gex_morph_object\n");
    set_last_op("morph OBJECT");
    Record record;
    record.handle(a).handle(b).handle(c).f32(weight);
    send(Request::morph, record);
}

// ---- Bulk transfers

int ghost_gex_set_texmap_texels(gex_TEXMAP* texmap, const std::uint32_t* texels, int u, int v, int mode) {
    // 0 here and for a refused map means nothing was sent; 0 at the end means the board answered
    // with another action.
    if (!in_build(Request::set_texmap_texels)) return 0;
    // At most the largest map (256 x 256), counted without overflow.
    if (u < 1 || v < 1 || static_cast<std::int64_t>(u) * v > hyl::max_texmap_texels) {
        gex_report(gex_warn_warn, "set texmap texels: a %d x %d map cannot be sent\n", u, v);
        return 0;
    }
    if (!texels) {
        gex_report(gex_warn_warn, "set texmap texels: NULL texels\n");
        return 0;
    }
    const int count = u * v;
    Record record;
    record.handle(texmap).i32(count).i32(u).i32(v).i32(mode).pad_to(hyl::texel_header_bytes);
    send(Request::set_texmap_texels, record);
    for (int sent = 0; sent < count; sent += hyl::texels_per_record) {
        record.clear();
        const int n = std::min(hyl::texels_per_record, count - sent);
        for (int i = 0; i < n; ++i) record.word(texels[sent + i]);
        // The last record is filled with zeros to full size, so all texel records have the same
        // length.
        record.pad_to(4 * hyl::texels_per_record);
        send(Request::set_texmap_texels, record);
    }
    // One answer covers the whole map; the texel records are not acknowledged one by one.
    return replied(Request::set_texmap_texels);
}

int ghost_gex_set_geometry_text(gex_GEOMETRY* geometry, const char* text, const float v1[3], const float v2[3],
                                const float v3[3]) {
    if (!in_build(Request::set_geometry_text) || !text) return 0;
    const int length = static_cast<int>(std::strlen(text));
    // Rounds up: 33 characters need (33 + 31) / 32 = 2 blocks, 32 need 1, and a text of length 0
    // needs none, so the header goes alone.
    const int blocks = (length + hyl::text_block_chars - 1) / hyl::text_block_chars;
    Record record;
    record.handle(geometry).i32(length).i32(blocks);
    for (const float* vec : {v1, v2, v3})
        for (int i = 0; i < 3; ++i) record.f32(vec[i]);
    send(Request::set_geometry_text, record);

    // One word per character; a block ends after 32 characters or after the
    // NUL, so a text whose length is a multiple of 32 goes without its NUL.
    int at = 0;
    for (int b = 0; b < blocks; ++b) {
        record.clear();
        for (int n = 0; n < hyl::text_block_chars; ++n) {
            // Through unsigned char, so a character above 127 is not sign-extended: byte 0xE9 goes
            // as 0x000000E9.
            const unsigned char c = static_cast<unsigned char>(text[at++]);
            record.word(c);
            // For 33 characters the second record ends here after two words, the last character
            // and the NUL.
            if (c == 0) break;
        }
        send(Request::set_geometry_text, record);
    }
    return replied(Request::set_geometry_text);
}

namespace {

// A vertex transfer that fits the records (at least one whole vertex per
// record or reply, so the loops end) and whose word count fits an int.
bool usable_vertex_transfer(const float* data, int first, int count, int f, int words_per_record, const char* where) {
    // f is a divisor below, and words_per_record is the step of the callers' loops, so 0 in either
    // has to stop here.
    if (f < 1 || words_per_record < 1) {
        gex_report(gex_warn_warn, "%s: %d floats per vertex cannot be sent\n", where, f);
        return false;
    }
    // Division keeps the test itself from overflowing: with f = 8 up to 268435455 vertices pass,
    // which is 2147483640 words.
    if (first < 0 || count < 0 || count > INT_MAX / f) {
        gex_report(gex_warn_warn, "%s: vertices %d to %lld cannot be sent\n", where, first,
                   static_cast<long long>(first) + count - 1);
        return false;
    }
    if (count > 0 && !data) {
        gex_report(gex_warn_warn, "%s: NULL vertex data\n", where);
        return false;
    }
    return true;
}

// word6 differs by direction: the update passes the geometry's type, the read passes the vertices
// per reply. Without a geometry the handle and the geometry's own fields go as 0.
hyl::VertexHeader vertex_header(const gex_GEOMETRY* geometry, int first, int count, int f, int records, int word6) {
    return {static_cast<std::int32_t>(geometry ? geometry->remote : 0),
            first,
            count,
            f,
            records,
            geometry ? geometry->vertex_type : 0,
            word6,
            geometry ? geometry->num_vertices : 0,
            __geometry_scale_factor};
}

}  // namespace

int ghost_gex_update_geometry_vertices(gex_GEOMETRY* geometry, const float* data, int first, int count,
                                       int floats_per_vertex) {
    const int f = floats_per_vertex;
    const int per_record = hyl::update_words_per_record(f);
    if (!usable_vertex_transfer(data, first, count, f, per_record, "update geometry vertices")) return 0;
    int words = count * f;
    const int records = hyl::records_for(words, per_record);
    gex_link_trace("ghost update geom verts vertex0=%d verts=%d fpv=%d n_blocks=%d\n", first, count, f, records);

    std::uint8_t header[hyl::vertex_header_bytes];
    hyl::put_vertex_header(header,
                           vertex_header(geometry, first, count, f, records, geometry ? geometry->geometry_type : 0));
    // The header announces the number of records, so it has to go out before the loop sends them.
    hyperloom_transmit(code(Request::update_geometry_vertices), header, sizeof header, 1);

    Record record;
    while (words > 0) {
        // Full records go first and the remainder last; with no vertices the loop is skipped and
        // the answer is still awaited.
        const int n = std::min(words, per_record);
        record.clear();
        for (int i = 0; i < n; ++i) record.f32(data[i]);
        send(Request::update_geometry_vertices, record);
        data += n;
        words -= n;
    }
    gex_link_trace("hyl_receive for geom update\n");
    const int ok = replied(Request::update_geometry_vertices);
    gex_link_trace("successfully hyl_received\n");
    return ok;
}

void ghost_gex_get_geometry_vertices(gex_GEOMETRY* geometry, float* dest, int first, int count,
                                     int floats_per_vertex) {
    const int f = floats_per_vertex;
    if (!in_build(Request::get_geometry_vertices)) return;
    const int per_reply = hyl::get_words_per_reply(f);
    if (!usable_vertex_transfer(dest, first, count, f, per_reply, "get geometry vertices")) return;
    int words = count * f;
    const int records = hyl::records_for(words, per_reply);
    gex_link_trace("ghost get geom verts vertex0=%d verts=%d fpv=%d n_blocks=%d\n", first, count, f, records);

    std::uint8_t header[hyl::vertex_header_bytes];
    hyl::put_vertex_header(header, vertex_header(geometry, first, count, f, records, hyl::get_vertices_per_reply(f)));
    hyperloom_transmit(code(Request::get_geometry_vertices), header, sizeof header, 1);

    // One reply is read per block and stored straight after the previous one in dest, so the
    // replies must arrive in vertex order.
    while (words > 0) {
        const int n = std::min(words, per_reply);
        Reply reply = receive();
        if (reply.action != code(Request::get_geometry_vertices)) {
            std::printf("Protocol error, action=%d in get_geom_vertices\n", reply.action);
            platform::program_exit(666);
        }
        // Only the words this block may fill, so a wrong board cannot write
        // past the caller's buffer; words a short reply lacks read as 0.
        if (reply.size != 4 * n)
            gex_report(gex_warn_warn, "get_geom_vertices: reply of %d bytes, expected %d\n", reply.size, 4 * n);
        for (int i = 0; i < n; ++i) dest[i] = bits_float(reply.word(i));
        dest += n;
        words -= n;
    }
}

// The request is a header, then the indices in records of whole polygons, then one answer. For a
// strip, count comes in as the number of polygons and is first turned into the number of vertex
// indices.
int ghost_gex_add_geometry_connections(gex_GEOMETRY* geometry, const std::int32_t* data, int count, int polysize,
                                       int strip) {
    if (strip) {
        // Leaves room for the larger conversion below: at the limit of 1073741822, 2 * count + 2
        // is 2147483646 and still fits an int.
        if (count < 0 || count > (INT_MAX - 2) / 2) {
            gex_report(gex_warn_warn, "add geometry connections: a strip of %d items cannot be sent\n", count);
            return 0;
        }
        if (polysize == 3) {
            // A triangle strip needs two indices to start and one per triangle: 5 triangles take
            // 7.
            count = count + 2;
        } else if (polysize == 4) {
            // A quad strip needs two indices to start and two per quad: 5 quads take 12.
            count = 2 * count + 2;
        } else {
            gex_report(gex_warn_fatal, "polysize != 3, != 4 in Strip\n");
            platform::program_exit(666);
        }
        polysize = 1;  // strips travel as single vertex indices
    }
    const int per_record = hyl::connection_items_per_record(polysize);
    if (per_record < 1) {
        gex_report(gex_warn_warn, "add geometry connections: polysize %d cannot be sent\n", polysize);
        return 0;
    }
    if (count < 0 || count > INT_MAX / polysize) {
        gex_report(gex_warn_warn, "add geometry connections: %d items cannot be sent\n", count);
        return 0;
    }
    if (count > 0 && !data) {
        gex_report(gex_warn_warn, "add geometry connections: NULL connection data\n");
        return 0;
    }
    Record record;
    record.handle(geometry).i32(count).i32(polysize).i32(strip);
    send(Request::add_geometry_connections, record);
    // Full records while more than one remains, then the rest: always one
    // last record, empty for no items.
    do {
        const int items = std::min(count, per_record);
        record.clear();
        for (int i = 0; i < items * polysize; ++i) record.i32(data[i]);
        send(Request::add_geometry_connections, record);
        // data may be NULL when there are no items, so it is not moved then.
        if (items > 0) data += items * polysize;
        count -= items;
    } while (count > 0);
    return replied(Request::add_geometry_connections);
}

int ghost_gex_set_geometry_vertices(gex_GEOMETRY* geometry, const gex_vertex_block* vertices,
                                    const gex_connection_block* connections, std::int32_t word1, std::int32_t word2) {
    if (!has_float_morph() || !in_build(Request::set_geometry_vertices)) return 0;
    int nv = 0;
    int nc = 0;
    // Each list is walked twice, first for the counts the header needs and then to send the
    // blocks, so it must not change in between.
    for (const gex_vertex_block* b = vertices; b; b = b->next) ++nv;
    for (const gex_connection_block* b = connections; b; b = b->next) ++nc;
    Record record;
    record.handle(geometry).i32(nv).i32(nc).i32(word1).i32(word2);
    send(Request::set_geometry_vertices, record);
    // The link word of each block is a host pointer and goes as 0.
    for (const gex_vertex_block* b = vertices; b; b = b->next) {
        record.clear();
        record.word(0);
        for (std::uint32_t w : b->words) record.word(w);
        send(Request::set_geometry_vertices, record);
    }
    // Connections follow all vertex blocks; the two counts in the header tell where one kind ends.
    for (const gex_connection_block* b = connections; b; b = b->next) {
        record.clear();
        record.word(0);
        for (std::uint32_t w : b->words) record.word(w);
        send(Request::set_geometry_vertices, record);
    }
    return replied(Request::set_geometry_vertices);
}

// ---- Effects, articulations, tables

void ghost_gex_sfx(std::int32_t effect_type, gex_DCS* dcs, const gex_MATRIX matrix) {
    Record record;
    record.i32(effect_type).handle(dcs);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) record.f32(matrix[r][c]);
    send(Request::sfx, record);
}

void ghost_gex_kill_sfx(gex_DCS* dcs) {
    if (!in_build(Request::kill_sfx)) return;
    Record record;
    record.handle(dcs);
    send(Request::kill_sfx, record);
}

void ghost_gex_install_sfx(const std::uint32_t description[20]) {
    Record record;
    for (int i = 0; i < 20; ++i) record.word(description[i]);
    send(Request::install_sfx, record);
}

// Packs parts of the matrices of count DCSs into one record. It is sent after the last of them has
// been added, so a NULL entry or a record over the limit ends the call with nothing sent.
void ghost_gex_flush_articulations(gex_DCS* const* dcss, int count) {
    Record record;
    record.i32(count);
    for (int i = 0; i < count; ++i) {
        const gex_DCS* dcs = dcss[i];
        if (!dcs) {
            std::printf("Error - NULL dcs in articulations, %d of %d\n", i, count);
            for (int j = 0; j <= i; ++j) std::printf("  => dcs [%d] is 0x%x\n", j, dcss[j] ? dcss[j]->host_id : 0u);
            return;
        }
        // Bits 24 to 27 of traversal select which matrix elements travel: 0x02000000 gives kind 2.
        const int kind = (dcs->traversal >> 24) & 0xF;
        const float* m = &dcs->matrix[0][0];
        if (kind == hyl::articulation_kind_matrix) {
            record.handle(dcs);
            for (int e : hyl::articulation_matrix_elements) record.f32(m[e]);
        } else if (kind >= 1 && kind <= 3) {
            // Kinds 1, 2 and 3 use the same element list, and the record does not say which of
            // them applies.
            record.handle(dcs);
            for (int e : hyl::articulation_axis_elements) record.f32(m[e]);
        } else if (kind == hyl::articulation_kind_quaternion) {
            // The nine words the batching budgets: the handle, the quaternion
            // and the translation (matrix words 0-6), and a zero word.
            record.handle(dcs);
            for (int e : hyl::articulation_quaternion_elements) record.f32(m[e]);
            record.word(0);
        } else {
            // The count at the front already includes this DCS, so leaving it out would make the
            // record wrong.
            std::printf("Unknown dcs type 0x%x in ghost flush_articulations %d of %d\n", kind, i, count);
            platform::program_exit(666);
        }
        if (record.size() > static_cast<std::size_t>(hyl::articulation_record_limit)) {
            gex_report(gex_warn_warn, "articulation record of %d DCSs does not fit %d bytes, not sent\n", count,
                       hyl::articulation_record_limit);
            return;
        }
    }
    send(Request::flush_articulations, record);
}

void ghost_gex_damagize(const std::int32_t words[5]) {
    Record record;
    for (int i = 0; i < 5; ++i) record.i32(words[i]);
    record.pad_to(24);
    send(Request::damagize, record);
}

void ghost_gex_geometrize(std::int32_t word1, std::int32_t word2) {
    if (!in_build(Request::geometrize)) return;
    Record record;
    record.i32(word1).i32(word2);
    send(Request::geometrize, record);
}

void ghost_gex_random_table(const std::uint8_t* table) {
    Record record;
    if (!table) {
        // A NULL table is signalled by one record with -1 where the offset and the length would
        // be.
        record.i32(-1).i32(-1);
        send(Request::random_table, record);
        return;
    }
    // 64 records of 64 bytes cover a table of 4096 bytes, which the caller must supply in full.
    for (int i = 0; i < 64; ++i) {
        record.clear();
        // Offset, length, data: record 2 starts with 128 and 64 and holds table bytes 128 to 191.
        // That is 72 bytes, padded to 80.
        record.i32(64 * i).i32(64).bytes(table + 64 * i, 64).pad_to(80);
        send(Request::random_table, record);
    }
}

void ghost_gex_gamma(const std::uint8_t table[256]) {
    if (!in_build(Request::gamma)) return;
    if (!table) {
        gex_report(gex_warn_warn, "gamma: NULL table\n");
        return;
    }
    Record record;
    for (int i = 0; i < 8; ++i) {
        record.clear();
        // Eight pieces of 32 cover the 256 entries: piece 3 has offset 96 and holds entries 96 to
        // 127. At 40 bytes the record has no padding.
        record.i32(32 * i).i32(32).bytes(table + 32 * i, 32);
        send(Request::gamma, record);
    }
}

void ghost_gex_set_render_property(std::int32_t property, std::int32_t value) {
    if (!in_build(Request::set_render_property)) return;
    Record record;
    record.i32(property).i32(value);
    send(Request::set_render_property, record);
}

// ---- Drawing

int ghost_gex_draw_scene(std::int32_t argument) {
    set_last_op("draw scene");
    // Keeps the frame time of this draw available after __last_frame_time moves on; the record
    // below carries the same value.
    __last_drawn_frame_time = __last_frame_time;
    Record record;
    record.i32(argument).i32(__texture_model).i32(__last_frame_time).i32(__min_retraces);
    // Calls the transmit directly because send() drops its result, which is the return value here.
    return hyperloom_transmit(code(Request::draw_scene), record.data(), static_cast<int>(record.size()), 1);
}

int ghost_gex_draw_scene_complete() {
    set_last_op("draw scene complete");
    return hyperloom_frameack(0);
}

int ghost_gex_wait_draw_scene_complete() {
    set_last_op("wait scene complete");
    return hyperloom_frameack(1);
}

// ---- Queries

void ghost_gex_version(gex_version_record* record) {
    set_last_op("version");
    // Filled from host data without asking the board. Words other than 3 and 4 are left alone, and
    // a text too long for its field is cut but still ends with a NUL.
    record->words[3] = 3;
    record->words[4] = 0;
    std::snprintf(record->text, sizeof record->text, ":transp=%s :i860=%s", tranny_boot, i860_boot);
}

void ghost_gex_statistics(void* record) {
    set_last_op("statistics 0x%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(record)));
}

void ghost_gex_readpixels(std::uint32_t* dest, std::int32_t x, std::int32_t y, int count) {
    if (hyl::sends_read_pixels(gex::current_build())) {
        // Reads along one row: x moves on while y stays. Each request asks for a full block, even
        // the last.
        for (int n = count; n > 0; n -= hyl::read_pixels_per_request) {
            Record record;
            record.i32(x).i32(y).i32(hyl::read_pixels_per_request);
            send(Request::read_pixels, record);
            Reply reply = receive();
            // Limits the store to the pixels still wanted, so the surplus of the last block is
            // dropped.
            const int take = std::min(n, hyl::read_pixels_per_request);
            for (int i = 0; i < take; ++i) dest[i] = reply.word(i);
            dest += hyl::read_pixels_per_request;
            x += hyl::read_pixels_per_request;
        }
    }
    set_last_op("read pixels");
}

int ghost_gex_sect_vector(float x0, float y0, float z0, float x1, float y1, float z1, std::int32_t mask, float* x,
                          float* y, float* z, std::int32_t* r1, std::int32_t* r2, std::int32_t* r3) {
    Record record;
    // Seven words are 28 bytes, padded with one zero word to 32.
    record.f32(x0).f32(y0).f32(z0).f32(x1).f32(y1).f32(z1).i32(mask).pad_to(32);
    send(Request::sect_vector, record);
    return take_sect_reply(x, y, z, r1, r2, r3);
}

int ghost_gex_sect_pixel(gex_VIEW* view, std::int32_t x, std::int32_t y, std::int32_t third, float* hx, float* hy,
                         float* hz, std::int32_t* r1, std::int32_t* r2, std::int32_t* r3) {
    Record record;
    record.handle(view).i32(x).i32(y).i32(third);
    send(Request::sect_pixel, record);
    return take_sect_reply(hx, hy, hz, r1, r2, r3);
}

void ghost_gex_set_sect_pixel(const std::int32_t words[4]) {
    if (!in_build(Request::set_sect_pixel)) return;
    Record record;
    for (int i = 0; i < 4; ++i) record.i32(words[i]);
    send(Request::set_sect_pixel, record);
}

int ghost_gex_free_memory() {
    if (!in_build(Request::free_memory)) return 0;
    gex_link_trace("remote Hyperloom FreeMem\n");
    Record record;
    record.i32(666).i32(777);
    send(Request::free_memory, record);
    Reply reply = receive();
    if (reply.action != code(Request::free_memory)) {
        std::printf("ERROR : unexpected action %d returned in hyl_freemem\n", reply.action);
        platform::program_exit(666);
    }
    return static_cast<std::int32_t>(reply.word(0));
}

// ---- 2D display lists

void ghost_gex_new_2d(gex2d_DISPLAY* first) {
    if (!in_build(Request::new_2d_list)) return;
    // A list that already has a host id keeps it, so creating its twin again does not renumber it.
    if (!first->host_id) first->host_id = gex::allocate_host_id();
    gex_link_trace("remote Hyperloom create 2d 0x%x\n", first->host_id);
    Record record;
    record.word(first->host_id).word(0);
    send(Request::new_2d_list, record);
    Reply reply = receive();
    if (reply.action != code(Request::new_2d_list)) {
        std::printf("ERROR : unexpected action %d returned in hyl_create_2d\n", reply.action);
        platform::program_exit(666);
    }
    // Without this test a short reply would give word(0) = 0, and that would be stored as the
    // handle.
    if (reply.size != 4) {
        std::printf("ERROR : create reply of %d bytes in hyl_create_2d, expected one handle word\n", reply.size);
        platform::program_exit(666);
    }
    first->remote = reply.word(0);
}

void ghost_gex_delete_2d(gex2d_DISPLAY* first) {
    if (!in_build(Request::delete_2d_list)) return;
    gex_link_trace("remote Hyperloom delete_2d node 0x%x remote 0x%x\n", first->host_id, first->remote);
    Record record;
    record.word(first->remote).word(0);
    send(Request::delete_2d_list, record);
    // The action is all that is used, but the reply has to be taken off the link before the next
    // request's.
    Reply reply = receive();
    if (reply.action != code(Request::delete_2d_list)) {
        std::printf("ERROR : unexpected action %d returned in hyl_delete_2d\n", reply.action);
        platform::program_exit(666);
    }
}

void ghost_gex_flush_2d(const gex2d_DISPLAY* chunk, int first) {
    if (!in_build(Request::flush_2d_chunk)) return;
    gex_link_trace("Hyperloom flush on 2d display 0x%x remote %d size %d\n", chunk->host_id,
              static_cast<int>(chunk->remote), hyl::flush_2d_chunk_bytes);
    int chunks = 0;
    // For a chain of 3 the first chunk carries 1 and 3; a chunk sent with first = 0 carries 0 and
    // 0.
    if (first)
        for (const gex2d_DISPLAY* c = chunk; c; c = c->next) ++chunks;
    // The first two words carry the first flag and the chain's length in the
    // record only; the chunk keeps its links.
    Record record;
    record.i32(first ? 1 : 0).i32(chunks).word(chunk->remote).i32(chunk->size);
    for (std::int32_t w : chunk->data) record.i32(w);
    send(Request::flush_2d_chunk, record);
}

namespace gex {
// Gives the variables defined at the top their starting values again and sets __texture_model to
// 0. It works on the host alone: no record goes to the board, and __last_frame_time is not
// touched.
void reset_remote_layer() {
    __texture_model = 0;
    __geometry_scale_factor = 1.0f;
    __min_retraces = 1;
    __last_drawn_frame_time = 0;
    __sect_time = 0;
}
}  // namespace gex
