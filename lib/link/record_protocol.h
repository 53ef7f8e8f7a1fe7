#pragma once
// The hylNet record format between the library and the board software:
// length words, limits, the action codes of every request per build with
// their payload and reply, the vertex headers, the articulation entries, the
// frame acknowledgement and the host-server subset that the host serves.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/core/build_profile.h"

namespace hyl {

// ---- Framing -------------------------------------------------------------

constexpr int data_channel = 255;
constexpr int max_send_data = 1024;        // data bytes in one record the host sends
constexpr int max_receive_payload = 1040;  // payload bytes in one record the host accepts
constexpr int min_board_payload = 8;       // action tag and one word
constexpr int board_record_limit = 256;    // board records stay below this, action tag included
constexpr int packet_data_bytes = 508;     // bulk transfers: data bytes per record

constexpr std::uint32_t length_mask = 0x0000FFFF;
constexpr std::uint32_t fifo_bit = 0x40000000;
constexpr std::uint32_t iserver_bit = 0x80000000;

struct LengthWord {
    int length;   // payload bytes
    int channel;  // bits 16-23
    bool fifo;    // bit 30
    bool raw;     // bit 31: a host-server record
};

constexpr LengthWord decode_length_word(std::uint32_t word) {
    return {static_cast<int>(word & length_mask), static_cast<int>((word >> 16) & 0xFF), (word & fifo_bit) != 0,
            (word & iserver_bit) != 0};
}

// A host data record of `data_bytes` data bytes: the action tag is counted in
// the length, the channel is always 255.
constexpr std::uint32_t data_length_word(int data_bytes, bool fifo) {
    return (static_cast<std::uint32_t>(data_bytes + 4) & length_mask) | 0x00FF0000u | (fifo ? fifo_bit : 0u);
}

// A host-server reply: its size rounded up to even, on the request's channel.
constexpr int even_size(int size) { return size + (size & 1); }
constexpr std::uint32_t iserver_length_word(int channel, int size, bool fifo) {
    return (static_cast<std::uint32_t>(channel & 0xFF) << 16) |
           (static_cast<std::uint32_t>(even_size(size)) & length_mask) | iserver_bit | (fifo ? fifo_bit : 0u);
}

// Bytes that go through the word port: the record rounded up to whole words.
constexpr int fifo_bytes(int bytes) { return (bytes + 3) & ~3; }

// ---- Requests and their action codes --------------------------------------

enum class Request {
    init,
    create,
    delete_node,
    flush,
    sect_pixel,
    sect_vector,
    nest_dcs,
    link_dcs,
    prune_dcs,
    draw_scene,
    add_item,
    remove_item,
    morph,
    read_pixels,
    i860_segment_1,
    i860_segment_2,
    i860_segment_3,
    i860_arguments,
    set_geometry_vertices,
    set_geometry_text,
    update_geometry_vertices,
    get_geometry_vertices,
    add_geometry_connections,
    set_texmap_texels,
    sfx,
    install_sfx,
    flush_articulations,
    damagize,
    random_table,
    gamma,
    kill_sfx,
    geometrize,
    set_sect_pixel,
    set_render_property,
    new_2d_list,
    delete_2d_list,
    flush_2d_chunk,
    free_memory,
};
constexpr std::size_t request_count = static_cast<std::size_t>(Request::free_memory) + 1;

// What the host waits for after a request.
enum class Reply {
    none,           // nothing answers
    any_record,     // one data record of any action, content not used (init)
    same_action,    // one data record of the same action
    unchecked,      // one data record whose action is not checked (sect, read pixels)
    frame_ack,      // the frame acknowledgement, later
    vertex_blocks,  // one record of the same action per block of R words
};

constexpr int absent = -1;  // the build does not send the request

struct RequestInfo {
    Request request;
    std::string_view name;
    int soar;          // action code in soar
    int older;         // action code in soarb to soark
    bool in_soarj_k;   // soarj and soark send it too (with the older code)
    Reply reply;
    int sent_bytes;    // data bytes of the record (the header record for bulk requests); 0 = variable
    int filled_bytes;  // of those, the bytes the request fills (the rest are unfilled words)
    int reply_words;   // words the host uses from the reply; 0 = none or variable
};

// Every request: sizes are those of soar; morph_bytes and the notes below give
// the build differences.
constexpr std::array<RequestInfo, request_count> requests = {{
    {Request::init, "init", 0, 0, true, Reply::any_record, 0, 0, 0},
    {Request::create, "create", 1, 1, true, Reply::same_action, 8, 8, 1},
    {Request::delete_node, "delete", 2, 2, true, Reply::same_action, 8, 8, 0},
    {Request::flush, "flush", 3, 3, true, Reply::none, 0, 0, 0},
    {Request::sect_pixel, "sect pixel", 4, 4, true, Reply::unchecked, 16, 16, 8},
    {Request::sect_vector, "sect vector", 5, 5, true, Reply::unchecked, 32, 28, 8},
    {Request::nest_dcs, "nest DCS", 6, 6, true, Reply::none, 8, 8, 0},
    {Request::link_dcs, "link DCS", 7, 7, true, Reply::none, 8, 8, 0},
    {Request::prune_dcs, "prune DCS", 8, 8, true, Reply::none, 8, 8, 0},
    {Request::draw_scene, "draw scene", 9, 9, true, Reply::frame_ack, 16, 16, 0},
    {Request::add_item, "add item", 11, 11, true, Reply::none, 8, 8, 0},
    {Request::remove_item, "remove item", 12, 12, true, Reply::none, 8, 8, 0},
    {Request::morph, "morph", 13, 13, true, Reply::none, 20, 20, 0},
    {Request::read_pixels, "read pixels", 16, 16, true, Reply::unchecked, 12, 12, 32},
    {Request::i860_segment_1, "i860 segment 1", 18, 18, true, Reply::none, 40, 28, 0},
    {Request::i860_segment_2, "i860 segment 2", 19, 19, true, Reply::none, 0, 0, 0},
    {Request::i860_segment_3, "i860 segment 3", 20, 20, true, Reply::none, 0, 0, 0},
    {Request::i860_arguments, "i860 arguments", 21, 21, true, Reply::none, 0, 0, 0},
    {Request::set_geometry_vertices, "set geometry vertices", absent, 22, true, Reply::same_action, 20, 20, 0},
    {Request::set_geometry_text, "set geometry text", 22, absent, false, Reply::same_action, 48, 48, 0},
    {Request::update_geometry_vertices, "update geometry vertices", 23, 23, true, Reply::same_action, 40, 36, 0},
    {Request::get_geometry_vertices, "get geometry vertices", 24, absent, false, Reply::vertex_blocks, 40, 36, 0},
    {Request::add_geometry_connections, "add geometry connections", 25, 24, true, Reply::same_action, 16, 16, 0},
    {Request::set_texmap_texels, "set texmap texels", 26, 25, true, Reply::same_action, 32, 20, 0},
    {Request::sfx, "sfx", 27, 26, true, Reply::none, 72, 72, 0},
    {Request::install_sfx, "install sfx", 28, 27, true, Reply::none, 80, 80, 0},
    {Request::flush_articulations, "flush articulations", 29, 28, true, Reply::none, 0, 0, 0},
    {Request::damagize, "damagize", 30, 29, true, Reply::none, 24, 20, 0},
    {Request::random_table, "random table", 31, 30, true, Reply::none, 80, 72, 0},
    {Request::gamma, "gamma", 32, absent, false, Reply::none, 40, 40, 0},
    {Request::kill_sfx, "kill sfx", 33, 32, false, Reply::none, 4, 4, 0},
    {Request::geometrize, "geometrize", 34, 33, false, Reply::none, 8, 8, 0},
    {Request::set_sect_pixel, "set sect pixel", 35, 34, false, Reply::none, 16, 16, 0},
    {Request::set_render_property, "set render property", 37, absent, false, Reply::none, 8, 8, 0},
    {Request::new_2d_list, "new 2D list", 38, absent, false, Reply::same_action, 8, 8, 1},
    {Request::delete_2d_list, "delete 2D list", 39, absent, false, Reply::same_action, 8, 8, 0},
    {Request::flush_2d_chunk, "flush 2D chunk", 40, absent, false, Reply::none, 136, 136, 0},
    {Request::free_memory, "free memory", 41, absent, false, Reply::same_action, 8, 8, 1},
}};

constexpr const RequestInfo& request_info(Request r) { return requests[static_cast<std::size_t>(r)]; }

namespace detail {
constexpr int code_in(const RequestInfo& info, gex::Build b) {
    if (b == gex::Build::soar) return info.soar;
    if (!info.in_soarj_k && (b == gex::Build::soarj || b == gex::Build::soark)) return absent;
    return info.older;
}
constexpr auto make_action_codes() {
    std::array<std::array<int, gex::all_builds.size()>, request_count> table{};
    for (std::size_t r = 0; r < request_count; ++r)
        for (gex::Build b : gex::all_builds) table[r][gex::index_of(b)] = code_in(requests[r], b);
    return table;
}
}  // namespace detail

// action_codes[request][build]: the action code, or `absent`.
constexpr auto action_codes = detail::make_action_codes();

constexpr int action_code(Request r, gex::Build b) {
    return action_codes[static_cast<std::size_t>(r)][gex::index_of(b)];
}
inline int action_code(Request r) { return action_code(r, gex::current_build()); }

// The request that an action code stands for in a build, if any.
constexpr const RequestInfo* request_for_code(int code, gex::Build b) {
    for (const RequestInfo& info : requests)
        if (code != absent && detail::code_in(info, b) == code) return &info;
    return nullptr;
}

// Morph: three remotes and two 32-bit values; one float weight in soard to soark.
constexpr int morph_bytes(gex::Build b) { return gex::is_d_to_k(b) ? 16 : 20; }
// Read pixels: nothing is sent in soarj and soark.
constexpr bool sends_read_pixels(gex::Build b) { return b != gex::Build::soarj && b != gex::Build::soark; }

// ---- Bulk request layouts -------------------------------------------------

constexpr int vertex_header_words = 10;  // the tenth word is not filled
constexpr int vertex_header_bytes = 4 * vertex_header_words;

// Words per update-vertices record (B) and per get-vertices reply (R) for F
// floats per vertex; 0 when F does not fit a record.
constexpr int update_words_per_record(int floats_per_vertex) {
    return floats_per_vertex > 0 ? (254 / (floats_per_vertex * 4)) * floats_per_vertex : 0;
}
constexpr int get_words_per_reply(int floats_per_vertex) {
    return floats_per_vertex > 0 ? (250 / (floats_per_vertex * 4)) * floats_per_vertex : 0;
}
constexpr int get_vertices_per_reply(int floats_per_vertex) {
    return floats_per_vertex > 0 ? 250 / (floats_per_vertex * 4) : 0;
}
constexpr int records_for(int words, int words_per_record) {
    return words_per_record > 0 ? (words + words_per_record - 1) / words_per_record : 0;
}

// Words 0-8 of the update (23) and get (24) vertex headers.
struct VertexHeader {
    std::int32_t geometry;           // the geometry's remote handle
    std::int32_t first_vertex;
    std::int32_t vertex_count;
    std::int32_t floats_per_vertex;  // F
    std::int32_t record_count;
    std::int32_t vertex_type;        // the geometry's vertex type
    std::int32_t word6;              // update: the geometry type; get: vertices per reply record
    std::int32_t geometry_vertices;  // the geometry's vertex count
    float scale;                     // __geometry_scale_factor
};

// Writes the ten header words in wire order (the tenth as 0).
std::uint8_t* put_vertex_header(std::uint8_t* dest, const VertexHeader& header);

// Connections: items per record for a polysize (P).
constexpr int connection_items_per_record(int polysize) { return polysize > 0 ? 508 / (4 * polysize) : 0; }

constexpr int texel_header_bytes = 32;  // 20 filled
constexpr int max_texmap_texels = 65536;  // the largest map, 256 x 256
constexpr int texels_per_record = 64;   // 256-byte records
constexpr int text_header_bytes = 48;
constexpr int text_block_chars = 32;
constexpr int flush_2d_chunk_bytes = 136;
constexpr int articulation_record_limit = 512;

// Articulation entries by the kind in bits 24-27 of a DCS's traversal word:
// the remote handle, then these matrix elements.
constexpr std::array<int, 12> articulation_matrix_elements = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
constexpr std::array<int, 5> articulation_axis_elements = {0, 1, 2, 3, 4};
// A quaternion entry: the handle, matrix words 0-3 (the quaternion) and 4-6
// (the translation), then one zero word: the nine words the batching budgets.
constexpr std::array<int, 7> articulation_quaternion_elements = {0, 1, 2, 3, 4, 5, 6};
constexpr int articulation_kind_matrix = 0;
constexpr int articulation_kind_quaternion = 4;
// Words of a kind's entry in the record.
constexpr int articulation_entry_words(int kind) {
    if (kind == articulation_kind_matrix) return 1 + static_cast<int>(articulation_matrix_elements.size());
    if (kind >= 1 && kind <= 3) return 1 + static_cast<int>(articulation_axis_elements.size());
    if (kind == articulation_kind_quaternion) return 2 + static_cast<int>(articulation_quaternion_elements.size());
    return 0;
}

// ---- Replies ---------------------------------------------------------------

constexpr int sect_reply_words = 8;
constexpr int read_pixels_per_request = 32;

// The frame acknowledgement: action 9, ten words.
constexpr int frame_ack_action = 9;
constexpr int frame_ack_words = 10;
constexpr int frame_ack_bytes = 4 * frame_ack_words;

struct FrameAck {
    std::uint32_t cull_time;    // the stored times are these multiplied by 256
    std::uint32_t draw_time;
    std::uint32_t frame_time;
    std::uint32_t raster_time;
    std::int32_t prims;
    std::int32_t instance;  // host id from the instance's create record, 0 = none
    std::array<std::int32_t, 3> sect;
    std::int32_t dcs;
    std::int32_t geogroup;
    std::int32_t geometry;
};

constexpr FrameAck decode_frame_ack(const std::array<std::uint32_t, frame_ack_words>& w) {
    return {w[0] & 0xFFFF,
            (w[0] >> 16) & 0xFFFF,
            w[1] & 0xFFFF,
            (w[1] >> 16) & 0xFFFF,
            static_cast<std::int32_t>(w[2]),
            static_cast<std::int32_t>(w[3]),
            {static_cast<std::int32_t>(w[4]), static_cast<std::int32_t>(w[5]), static_cast<std::int32_t>(w[6])},
            static_cast<std::int32_t>(w[7]),
            static_cast<std::int32_t>(w[8]),
            static_cast<std::int32_t>(w[9])};
}

// How a build takes in an acknowledgement: soard to soark keep 32 bytes and
// decode only word 2 (the unscaled last frame time), and only while waiting
// for the acknowledgement.
struct AckHandling {
    bool full_decode;
    int kept_bytes;
};
constexpr std::array<AckHandling, gex::all_builds.size()> ack_handling = [] {
    std::array<AckHandling, gex::all_builds.size()> table{};
    for (gex::Build b : gex::all_builds)
        table[gex::index_of(b)] = gex::is_d_to_k(b) ? AckHandling{false, 32} : AckHandling{true, frame_ack_bytes};
    return table;
}();

// ---- Host-server subset ----------------------------------------------------

namespace iserver {
constexpr int tag_write = 13;
constexpr int tag_flush = 16;
constexpr int tag_putblock = 24;
constexpr int tag_getenv = 32;
constexpr int tag_exit = 35;
constexpr int tag_command_line = 40;
constexpr int tag_id = 42;

constexpr int write_header_bytes = 7;   // tag, stream (int32), count (int16)
constexpr int getenv_header_bytes = 3;  // tag, name length (int16)
constexpr int write_reply_bytes = 3;    // result, count (int16)
constexpr std::array<std::uint8_t, 3> flush_reply = {0, 1, 0};
constexpr std::string_view command_line_text = "Hyperloom";
constexpr std::array<std::uint8_t, 5> id_reply = {0, 15, 1, 1, 1};  // result, version, host, OS, board
// The longest value a getenv reply can carry in one record.
constexpr int max_getenv_value = max_send_data - 3;
}  // namespace iserver

}  // namespace hyl
