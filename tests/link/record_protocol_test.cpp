/*
 * Checks the rules of the record format by calculation alone, with no board and no port involved.
 * Length words, block sizes and header layouts are compared with worked values. The action codes
 * are checked in both directions, from request to code and back from code to table entry, for each
 * build. A request's code depends on the build, taken either from an argument or from the current
 * build, which one check sets through a scoped guard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/link/endian.h"
#include "lib/link/record_protocol.h"

namespace {

using gex::Build;
using hyl::Request;

TEST(RecordFormat, LengthWords) {
    // A create record: 8 data bytes, the action tag counted, channel 255.
    EXPECT_EQ(hyl::data_length_word(8, false), 0x00FF000Cu);
    // The length is 6 data bytes plus the 4-byte action word, 0x0A. It is not rounded up in FIFO
    // form, which bit 30 marks.
    EXPECT_EQ(hyl::data_length_word(6, true), 0x40FF000Au);
    // A 13-byte host-server reply goes out with length 14 on its channel.
    EXPECT_EQ(hyl::iserver_length_word(3, 13, false), 0x8003000Eu);
    // Three bytes are padded to four and no action word is counted. The top byte 0xC0 joins bit
    // 31, the host-server mark, with bit 30 for the FIFO form.
    EXPECT_EQ(hyl::iserver_length_word(7, 3, true), 0xC0070004u);

    // The top byte 0xBF has bit 31 set and bit 30 clear. Its six low bits are set as well, to show
    // that the decoder ignores them.
    const hyl::LengthWord lw = hyl::decode_length_word(0xBF12040Au);
    EXPECT_EQ(lw.length, 0x040A);
    EXPECT_EQ(lw.channel, 0x12);
    EXPECT_FALSE(lw.fifo);
    EXPECT_TRUE(lw.raw);
    // The FIFO takes whole 32-bit words, so 10 is rounded up to 12, while 1028, a full 1024 bytes
    // of data plus the action word, stays as it is.
    EXPECT_EQ(hyl::fifo_bytes(10), 12);
    EXPECT_EQ(hyl::fifo_bytes(1028), 1028);
}

TEST(RecordFormat, ActionCodesPerBuild) {
    struct Row {
        Request request;
        // Four columns serve the seven builds checked below: soarc shares the codes of soarb,
        // soari those of soard, and soark those of soarj.
        int soar, soarb, soard, soarj;
    };
    constexpr int no = hyl::absent;
    // Codes are not stable across builds. Since soar has get_geometry_vertices at 24, connections
    // are 25 there and 24 in the others, and the shared requests after it are one lower too. Code
    // 22 even changes its meaning, from geometry text in soar to whole geometry in the rest.
    const Row rows[] = {
        {Request::init, 0, 0, 0, 0},
        {Request::draw_scene, 9, 9, 9, 9},
        {Request::morph, 13, 13, 13, 13},
        {Request::read_pixels, 16, 16, 16, 16},
        {Request::i860_arguments, 21, 21, 21, 21},
        {Request::set_geometry_vertices, no, 22, 22, 22},
        {Request::set_geometry_text, 22, no, no, no},
        {Request::update_geometry_vertices, 23, 23, 23, 23},
        {Request::get_geometry_vertices, 24, no, no, no},
        {Request::add_geometry_connections, 25, 24, 24, 24},
        {Request::set_texmap_texels, 26, 25, 25, 25},
        {Request::sfx, 27, 26, 26, 26},
        {Request::install_sfx, 28, 27, 27, 27},
        {Request::flush_articulations, 29, 28, 28, 28},
        {Request::damagize, 30, 29, 29, 29},
        {Request::random_table, 31, 30, 30, 30},
        {Request::gamma, 32, no, no, no},
        {Request::kill_sfx, 33, 32, 32, no},
        {Request::geometrize, 34, 33, 33, no},
        {Request::set_sect_pixel, 35, 34, 34, no},
        {Request::set_render_property, 37, no, no, no},
        {Request::new_2d_list, 38, no, no, no},
        {Request::delete_2d_list, 39, no, no, no},
        {Request::flush_2d_chunk, 40, no, no, no},
        {Request::free_memory, 41, no, no, no},
    };
    for (const Row& r : rows) {
        const auto name = hyl::request_info(r.request).name;
        EXPECT_EQ(hyl::action_code(r.request, Build::soar), r.soar) << name;
        EXPECT_EQ(hyl::action_code(r.request, Build::soarb), r.soarb) << name;
        EXPECT_EQ(hyl::action_code(r.request, Build::soarc), r.soarb) << name;
        EXPECT_EQ(hyl::action_code(r.request, Build::soard), r.soard) << name;
        EXPECT_EQ(hyl::action_code(r.request, Build::soari), r.soard) << name;
        EXPECT_EQ(hyl::action_code(r.request, Build::soarj), r.soarj) << name;
        EXPECT_EQ(hyl::action_code(r.request, Build::soark), r.soarj) << name;
    }
    // The table is the requests' own order, and the codes never clash within a build.
    for (std::size_t i = 0; i < hyl::request_count; ++i)
        EXPECT_EQ(static_cast<std::size_t>(hyl::requests[i].request), i);
    for (Build b : gex::all_builds) {
        std::vector<int> seen;
        for (const auto& info : hyl::requests) {
            const int code = hyl::action_code(info.request, b);
            // Several requests can be absent in the same build, so they have to be skipped before
            // the check for duplicates.
            if (code == hyl::absent) continue;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), code), 0) << code << " in " << gex::build_name(b);
            seen.push_back(code);
            EXPECT_EQ(hyl::request_for_code(code, b), &info);
        }
        // No build uses these codes, and the reverse lookup must answer null for them and not a
        // neighbouring entry.
        for (int unused : {10, 14, 15, 17, 36}) EXPECT_EQ(hyl::request_for_code(unused, b), nullptr);
    }
    {
        gex::ScopedBuild build(Build::soarb);
        // Without a build argument the code follows the current build: 32 here, where soar would
        // give 33.
        EXPECT_EQ(hyl::action_code(Request::kill_sfx), 32);
    }
    EXPECT_EQ(hyl::morph_bytes(Build::soar), 20);
    EXPECT_EQ(hyl::morph_bytes(Build::soarc), 20);
    EXPECT_EQ(hyl::morph_bytes(Build::soard), 16);
    EXPECT_FALSE(hyl::sends_read_pixels(Build::soarj));
    EXPECT_TRUE(hyl::sends_read_pixels(Build::soari));
}

TEST(RecordFormat, VertexBlocksForThreeFloats) {
    EXPECT_EQ(hyl::update_words_per_record(3), 63);  // 21 vertices, 252 bytes
    // A reply holds a 4-byte word besides the vertices and must stay under 256 bytes. As 4 + 252
    // is already 256, at most 62 words fit, which is 20 whole vertices of three.
    EXPECT_EQ(hyl::get_words_per_reply(3), 60);      // 20 vertices, 240 bytes
    EXPECT_EQ(hyl::get_vertices_per_reply(3), 20);
    // 50 vertices are 150 words, which go as 60, 60 and 30.
    EXPECT_EQ(hyl::records_for(50 * 3, hyl::get_words_per_reply(3)), 3);
    EXPECT_EQ(hyl::records_for(0, 63), 0);
    EXPECT_EQ(hyl::update_words_per_record(0), 0);
    // A vertex of 64 words is larger than the 63 a record holds. The result is 0, as for a vertex
    // of no words, and callers must treat it as a refusal.
    EXPECT_EQ(hyl::update_words_per_record(64), 0);
    EXPECT_EQ(hyl::connection_items_per_record(3), 42);
    // Board replies of one word per vertex still stay under 256 bytes.
    EXPECT_LT(4 + 4 * hyl::get_words_per_reply(1), hyl::board_record_limit);
}

TEST(RecordFormat, VertexHeaderWords) {
    std::uint8_t bytes[hyl::vertex_header_bytes];
    // The filler makes sure that the zero found in the tenth word was written by the call and was
    // not there before.
    std::memset(bytes, 0xAA, sizeof bytes);
    const hyl::VertexHeader h{7, 2, 50, 3, 3, 9, 20, 100, 0.5f};
    EXPECT_EQ(hyl::put_vertex_header(bytes, h), bytes + 40);
    std::int32_t w[10];
    for (int i = 0; i < 10; ++i) get_int32(bytes + 4 * i, &w[i]);
    EXPECT_EQ(std::vector<std::int32_t>(w, w + 8), (std::vector<std::int32_t>{7, 2, 50, 3, 3, 9, 20, 100}));
    float scale = 0;
    get_float32(bytes + 32, &scale);
    EXPECT_EQ(scale, 0.5f);
    EXPECT_EQ(w[9], 0);  // not filled, sent as zero
}

TEST(RecordFormat, ArticulationEntries) {
    // A matrix entry is the handle plus 12 elements. Elements 3, 7, 11 and 15 are skipped, so
    // position 3 takes element 4 and position 11 takes element 14.
    EXPECT_EQ(hyl::articulation_entry_words(0), 13);
    for (int kind : {1, 2, 3}) EXPECT_EQ(hyl::articulation_entry_words(kind), 6);
    EXPECT_EQ(hyl::articulation_entry_words(4), 9);
    EXPECT_EQ(hyl::articulation_matrix_elements[3], 4);   // fourth column left out
    EXPECT_EQ(hyl::articulation_matrix_elements[11], 14);
}

TEST(RecordFormat, FrameAckDecodingAndBuildHandling) {
    // The first two words hold two 16-bit times each, with the earlier field in the low half:
    // 0x00020001 is cull time 1 and draw time 2. The remaining words all differ, so a field read
    // from the wrong place would show.
    const hyl::FrameAck ack = hyl::decode_frame_ack({0x00020001, 0x00040003, 55, 9, 10, 11, 12, 13, 14, 15});
    EXPECT_EQ(ack.cull_time, 1u);
    EXPECT_EQ(ack.draw_time, 2u);
    EXPECT_EQ(ack.frame_time, 3u);
    EXPECT_EQ(ack.raster_time, 4u);
    EXPECT_EQ(ack.prims, 55);
    EXPECT_EQ(ack.instance, 9);
    EXPECT_EQ(ack.sect[2], 12);
    EXPECT_EQ(ack.geometry, 15);
    for (Build b : gex::all_builds) {
        const auto& h = hyl::ack_handling[gex::index_of(b)];
        EXPECT_EQ(h.full_decode, !gex::is_d_to_k(b)) << gex::build_name(b);
        // The acknowledgement has ten words, 40 bytes, of which the d to k builds keep 32.
        EXPECT_EQ(h.kept_bytes, gex::is_d_to_k(b) ? 32 : 40) << gex::build_name(b);
    }
}

}  // namespace
