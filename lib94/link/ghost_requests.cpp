/*
 * Turns library calls into board records: a request puts its fields at fixed byte offsets in a
 * vector and passes it with its action number to hyl_transmit. Texels and geometry go as one
 * header record followed by a run of block records, and then wait for a single reply with the same
 * action. A draw does not wait; its acknowledgement is tracked in link_state.ack, which the wait
 * call and the next draw consult. The version, statistics and sect queries are answered here
 * without any traffic.
 */
#include "lib94/link/ghost_requests.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib94/link/boot94.h"
#include "lib94/link/link94.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_image.h"

namespace gex94 {
namespace {

// link94.cpp uses the same 9 for the acknowledgement it waits for, and hyl_transmit treats a
// request with this number as a draw. The two constants have to change together.
constexpr int draw_action = 9;
constexpr int morph_action = 13;
constexpr int vertices_action = 22;
constexpr int texels_action = 23;
constexpr int matrix_block_action = 24;

void trace(const char* text) {
    if (gex_log_level > 5) std::fputs(text, stdout);
}

// Waits for the one reply of a bulk request; true when it has the action.
bool reply_is(int expected) {
    // Four bytes are enough because only the action matters; hyperloom_receive cuts a longer reply
    // to fit. A reply with another action is used up as well and gives false.
    int action = 0, size = 0;
    std::uint8_t word[4];
    return hyperloom_receive(&action, word, sizeof word, &size) && action == expected;
}

// A block as its 392 or 264 bytes: host links go as 0.
std::vector<std::uint8_t> vertex_block_record(const gex_VERTBLOCK& b) {
    // All block_items slots are written whatever b.count says, so the record has one fixed size.
    // Word 0, the host link, keeps its initial zero. Within a vertex, position starts at byte 0,
    // normcol at 16 and texcoords at 32.
    std::vector<std::uint8_t> r(vertblock_bytes, 0);
    put_word(r, 4, b.count);
    for (int i = 0; i < block_items; ++i) {
        const s_gex94vertex& v = b.vertex[i];
        const std::size_t at = 8 + static_cast<std::size_t>(i) * vertex_words * 4;
        for (int k = 0; k < 4; ++k) put_word(r, at + 4 * k, v.position[k]);
        for (int k = 0; k < 4; ++k) put_word(r, at + 16 + 4 * k, v.normcol[k]);
        for (int k = 0; k < 3; ++k) put_word(r, at + 32 + 4 * k, v.texcoords[k]);
    }
    return r;
}

std::vector<std::uint8_t> connection_block_record(const gex_CONNBLOCK& b) {
    std::vector<std::uint8_t> r(connblock_bytes, 0);
    put_word(r, 4, b.count);
    for (int i = 0; i < block_items; ++i) {
        const s_gex94connection& c = b.connection[i];
        const std::size_t at = 8 + static_cast<std::size_t>(i) * connection_words * 4;
        // The connection's own first word stays 0, so n_verts lands at byte 4 and the six indexes
        // fill bytes 8 to 31.
        put_word(r, at + 4, c.n_verts);
        for (int k = 0; k < 6; ++k) put_word(r, at + 8 + 4 * k, c.index[k]);
    }
    return r;
}

}  // namespace

// No reply is awaited, so the call returns once the record has been handed to the link.
void __gex_morph_object(gex_OBJECT* result, gex_OBJECT* from, gex_OBJECT* to, float weight) {
    trace("__gex_morph_object\n");
    set_last_operation("morph OBJECT");
    std::vector<std::uint8_t> data(16);
    put_word(data, 0, remote_of(result));
    put_word(data, 4, remote_of(from));
    put_word(data, 8, remote_of(to));
    put_word(data, 12, weight);
    hyl_transmit(morph_action, data.data(), 16, 1);
}

int set_texmap_texels(gex_TEXMAP* texmap, const std::uint32_t* texels, int u, int v, int mode) {
    // The product is taken in 64 bits: in 32 bits a map of 65536 x 65536 would wrap to 0 and slip
    // under the upper limit.
    const long long count = static_cast<long long>(u) * v;
    if (!texmap || !texels || u <= 0 || v <= 0 || count > max_texels) {
        std::printf("set_texmap_texels: a map of %d x %d texels cannot be sent (1 to %d)\n", u, v, max_texels);
        return 0;
    }
    std::vector<std::uint8_t> header(texel_header_bytes, 0);
    put_word(header, 0, texmap->remote);
    put_word(header, 4, static_cast<std::int32_t>(count));
    put_word(header, 8, u);
    put_word(header, 12, v);
    put_word(header, 16, mode);
    hyl_transmit(texels_action, header.data(), texel_header_bytes, 1);
    std::vector<std::uint8_t> record(texels_per_record * 4);
    // A map of 100 texels goes as two records of 256 bytes: 64 texels, then 36 followed by 28
    // zeros. The header's count separates texels from padding.
    for (long long first = 0; first < count; first += texels_per_record) {
        // The vector is reused, so without this the last record would repeat texels of the one
        // before it.
        std::fill(record.begin(), record.end(), 0);
        const long long n = std::min<long long>(texels_per_record, count - first);
        for (long long i = 0; i < n; ++i)
            put_word(record, static_cast<std::size_t>(4 * i), texels[first + i]);
        hyl_transmit(texels_action, record.data(), static_cast<int>(record.size()), 0);
    }
    return reply_is(texels_action) ? 1 : 0;
}

int set_geometry_vertices(gex_GEOMETRY* geometry, const gex_VERTBLOCK* vertices, const gex_CONNBLOCK* connections,
                          std::int32_t word3, std::int32_t word4) {
    std::int32_t vertex_blocks = 0, connection_blocks = 0;
    // The header announces both block counts, so the chains are walked once to count and again to
    // send. They must end in a null link and stay unchanged in between; an empty chain counts 0
    // and sends no block.
    for (const gex_VERTBLOCK* b = vertices; b; b = b->next) ++vertex_blocks;
    for (const gex_CONNBLOCK* b = connections; b; b = b->next) ++connection_blocks;
    std::vector<std::uint8_t> header(vertex_header_bytes, 0);
    put_word(header, 0, remote_of(geometry));
    put_word(header, 4, vertex_blocks);
    put_word(header, 8, connection_blocks);
    put_word(header, 12, word3);
    put_word(header, 16, word4);
    hyl_transmit(vertices_action, header.data(), vertex_header_bytes, 1);
    for (const gex_VERTBLOCK* b = vertices; b; b = b->next) {
        const auto r = vertex_block_record(*b);
        hyl_transmit(vertices_action, r.data(), static_cast<int>(r.size()), 1);
    }
    for (const gex_CONNBLOCK* b = connections; b; b = b->next) {
        const auto r = connection_block_record(*b);
        hyl_transmit(vertices_action, r.data(), static_cast<int>(r.size()), 1);
    }
    return reply_is(vertices_action) ? 1 : 0;
}

void ghost_gex_draw_scene(std::int32_t argument) {
    trace("ghost_gex_draw_scene\n");
    set_last_operation("draw scene");
    std::vector<std::uint8_t> data(4);
    put_word(data, 0, argument);
    // If the previous draw is still unacknowledged, hyl_transmit waits for it here before sending,
    // then marks this one as outstanding.
    hyl_transmit(draw_action, data.data(), 4, 1);
}

int ghost_gex_draw_scene_complete() {
    trace("ghost_gex_draw_scene_complete\n");
    set_last_operation("draw scene complete");
    // This only looks for waiting input and reads nothing; the acknowledgement itself is taken by
    // a later wait or receive.
    return draw_complete_poll();
}

int ghost_gex_wait_draw_scene_complete() {
    trace("ghost_gex_wait_draw_scene_complete\n");
    set_last_operation("wait scene complete");
    // With no draw outstanding there is nothing to wait for.
    if (link_state.ack) return 1;
    // On success frame_ack sets link_state.ack, so a repeated wait returns 1 without touching the
    // link.
    return frame_ack();
}

void ghost_gex_version(s_gex94version* record) {
    record->board_major = 3;
    record->board_minor = 0;
    set_last_operation("version");
    // Two names of 127 characters, 15 characters of labels and the NUL need 270 bytes, which fit
    // here. The record keeps the first 255, so only the end of a long i860 name can be lost.
    char text[2 * boot_name_bytes + 32];
    std::snprintf(text, sizeof text, ":transp=%s :i860=%s", tranny_name, i860_name);
    std::memcpy(record->text, text, sizeof record->text - 1);
    record->text[sizeof record->text - 1] = '\0';
}

void ghost_gex_statistics(s_gex94statistics* record) {
    set_last_operation("statistics");
    // These are constants; nothing is measured or asked of the board.
    constexpr float values[7] = {10, 10, 100, 2000, 1000, 10, 20};
    std::copy(std::begin(values), std::end(values), record->values);
}

void ghost_gex_readpixels() { set_last_operation("read pixels"); }
int ghost_gex_sect_vector() {
    set_last_operation("sect vector");
    return 0;
}
int ghost_gex_sect_pixel() {
    set_last_operation("sect pixel");
    return 0;
}

void ghost_gex_send_matrix_block(std::int32_t word1, std::int32_t word2, const gex_MATRIX matrix) {
    // Two words and 16 floats make 72 bytes, row by row: matrix[1][2] goes to byte 8 + 16 + 8 =
    // 32.
    std::vector<std::uint8_t> data(72, 0);
    put_word(data, 0, word1);
    put_word(data, 4, word2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) put_word(data, static_cast<std::size_t>(8 + 16 * r + 4 * c), matrix[r][c]);
    hyl_transmit(matrix_block_action, data.data(), 72, 0);
}

void gex_SendMatrixBlock(std::int32_t word1, std::int32_t word2, const gex_MATRIX matrix) {
    // Without a usable board, or in an edition that lacks this action, the call is silently
    // dropped.
    if (!gex_ok_flag || !has_matrix_block(current_edition())) return;
    ghost_gex_send_matrix_block(word1, word2, matrix);
}

}  // namespace gex94
