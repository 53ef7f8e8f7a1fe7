/*
 * Provides one sample scene in two encodings: a text constant, and a function that assembles the
 * same scene as bytes through block_writer. Small helpers build the leaf bodies, and nested begin
 * and end calls mirror the braces of the text. The binary form carries its own magic and trailer,
 * while the text constant starts at HEADER and needs the magic put in front of it. Values, codes
 * and record order must stay in step, so a change to one form needs the same change in the other.
 */
#pragma once
// A model written twice, as a text file body and as a binary file, with
// every kind of record in it; the tests compare the two readings and the
// fuzz targets start from them.
#include <initializer_list>
#include <string>

#include "support/block_writer.h"

namespace filelib_test {

using test_support::block_writer;
using test_support::body;
namespace id = quf::id;

// Appends the values as consecutive 32-bit floats with no count in front, so the number of values
// has to be right at the call.
inline body reals(std::initializer_list<float> values) {
    body b;
    for (float v : values) b.f32(v);
    return b;
}

inline body text_of(const std::string& s) { return body().str(s); }
// An empty name leaves the mode byte alone, with no string after it. The default back material of
// the object is written this way, while its front material has mode 1 followed by "turf".
inline body mode_and_name(std::uint8_t mode, const std::string& name) {
    body b;
    b.u8(mode);
    if (!name.empty()) b.str(name);
    return b;
}

// Separators vary on purpose of coverage: DIFFUSE has commas between its numbers and AMBIENT has
// only spaces. The second LOD and some patches leave out optional attributes, and the binary form
// leaves out the same leaves.
inline const char* const model_text = R"(
HEADER ( VERSION = 2 : 1 ; DATE = 12 : 6 : 94 ; TIME = 13 : 45 ; SCALE = 2.5 ) { COMMENT { "made by hand" } }
TEXTURE ( NAME = grass ; SCOPE = LOCAL ) {
  MAP { "grass.tqm" } MINIFY { BILINEAR } MAGNIFY { BICUBIC } ALPHA { CUT }
  WRAP_U { CLAMP } WRAP_V { SELECT } DETAIL { MODULATE "fine.tqm" } }
MATERIAL ( NAME = turf ) { TEXTURE { grass } AMBIENT { 0.25 0.5 0.75 } DIFFUSE { 1, 0.5, 0 }
  SPECULAR { 0.5 0.5 0.5 8 } EMISSIVE { 0 0 0.125 } OPACITY { 1 1 1 } RAMP { dusk } }
RAMP ( NAME = dusk ) { DATA { 0 0 0 1 0.5 0.25 } }
OBJECT ( NAME = hill ; F_MATERIAL = turf ; B_MATERIAL = DEFAULT ; DRAWMODE = WIREFRAME 2 ;
         FACETED = TWOFACED ; PLANE = OVERLAY ; DECAL = 3 ) {
  LOD ( DISTANCE = 0 100 ; REFERENCE = 1 2 3 ; TRANSITION = BLEND ) {
    PATCH ( NAME = top ; VERTEX = NORMALS ) {
      POLYGON { {0 0 0 0 0 1} {1 0 0 0 0 1} {1 1 0 0 0 1} }
      TRISTRIP { {0 0 1 0 1 0} {1 0 1 0 1 0} {0 1 1 0 1 0} {1 1 1 0 1 0} } }
    PATCH ( VERTEX = RGB 2D_TEXTURE ) {
      PMESH { VERTEX_POOL { {0 0 0 1 0 0 1 0 0} {1 0 0 0 1 0 1 1 0} {0 1 0 0 0 1 1 0 1} }
              CONNECTION_LIST { {0 1 2} {2 1 0} } } } }
  LOD ( DISTANCE = 100 1000 ) {
    PATCH { SPHERELIST ( DICE_U = 4 ; DICE_V = 6 ) { {0 0 0 1} {5 5 5 2} }
            LINE ( THICKNESS = 3 ) { {0 0 0} {1 1 1} }
            TEXT ( FONT = VECTOR ; SCALE = 2 2 2 ; ORIENTATION = 0 90 0 ) {
              STRING { 1 2 3 "hello" } STRING { 4 5 6 "world" } } } } }
)";

// Builds the file in the order of the text: header, texture, material, ramp, then the object tree.
// Each begin opens a block that stays open until its own end, so a missing or extra end would move
// later records to another level.
inline test_support::bytes model_binary() {
    block_writer w;
    w.magic();
    // The numbers follow the text field by field, so VERSION 2 : 1 becomes the bytes 2 and 1. The
    // comment is written as raw characters, whereas names go through str.
    w.begin(id::header)
        .leaf(id::version, body().u8(2).u8(1))
        .leaf(id::date, body().u8(12).u8(6).u8(94))
        .leaf(id::time, body().u8(13).u8(45))
        .leaf(id::scale, body().f32(2.5f))
        .leaf(id::header_comment, body().raw({'m', 'a', 'd', 'e', ' ', 'b', 'y', ' ', 'h', 'a', 'n', 'd'}))
        .end();
    // Keywords of the text become one-byte codes: BILINEAR is 2, BICUBIC is 4, CLAMP is 1 and
    // SELECT is 2. The detail leaf joins its mode byte for MODULATE and the map name in one body.
    w.begin(id::texture)
        .leaf(id::name, text_of("grass"))
        .leaf(id::scope, body().u8(1))
        .leaf(id::map, text_of("grass.tqm"))
        .leaf(id::minify, body().u8(2))
        .leaf(id::magnify, body().u8(4))
        .leaf(id::alpha, body().u8(1))
        .leaf(id::wrap_u, body().u8(1))
        .leaf(id::wrap_v, body().u8(2))
        .leaf(id::detail, mode_and_name(2, "fine.tqm"))
        .end();
    // SPECULAR has four floats where the other colours have three, just as in the text. The
    // texture reference is a mode byte of 2 followed by the name.
    w.begin(id::material)
        .leaf(id::name, text_of("turf"))
        .leaf(id::material_texture, mode_and_name(2, "grass"))
        .leaf(id::ambient, reals({0.25f, 0.5f, 0.75f}))
        .leaf(id::diffuse, reals({1, 0.5f, 0}))
        .leaf(id::specular, reals({0.5f, 0.5f, 0.5f, 8}))
        .leaf(id::emissive, reals({0, 0, 0.125f}))
        .leaf(id::opacity, reals({1, 1, 1}))
        .leaf(id::material_ramp, text_of("dusk"))
        .end();
    w.begin(id::ramp).leaf(id::name, text_of("dusk")).leaf(id::data, reals({0, 0, 0, 1, 0.5f, 0.25f})).end();
    // No end follows these leaves, because the LOD blocks below must nest inside the object.
    w.begin(id::object)
        .leaf(id::name, text_of("hill"))
        .leaf(id::f_material, mode_and_name(1, "turf"))
        .leaf(id::b_material, mode_and_name(2, ""))
        .leaf(id::drawmode, body().u8(1).u8(2))
        .leaf(id::faceted, body().u8(3))
        .leaf(id::plane, body().u8(2))
        .leaf(id::decal, body().i32(3));
    w.begin(id::lod)
        .leaf(id::distance, reals({0, 100}))
        .leaf(id::reference, reals({1, 2, 3}))
        .leaf(id::transition, body().u8(1));
    w.begin(id::patch).leaf(id::name, text_of("top")).leaf(id::vertex, body().u8(1));
    // The leaf id 0x81 is 0x80 with the patch's vertex code 1, for NORMALS, in its low bits. Each
    // vertex is then a point and a normal, six floats, so the 18 values make three vertices.
    w.begin(id::polygon).leaf(0x81, reals({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1})).end();
    w.begin(id::tristrip)
        .leaf(0x81, reals({0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0}))
        .end();
    // Closes the patch named top. The polygon and the strip have already closed themselves.
    w.end();
    // The code 0x0A stands for RGB 2D_TEXTURE in the text, and the vertex pool leaf below is
    // accordingly 0x8A. Each vertex takes nine floats, for point, colour and texture coordinates,
    // so 27 values make three vertices.
    w.begin(id::patch).leaf(id::vertex, body().u8(0x0A));
    w.begin(id::pmesh)
        .leaf(0x8A, reals({0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1}))
        .leaf(id::connection_list, body().i32(0).i32(1).i32(2).i32(2).i32(1).i32(0))
        .end();
    w.end();
    w.end();  // LOD
    w.begin(id::lod).leaf(id::distance, reals({100, 1000}));
    // This patch has no vertex leaf, as in the text, and the line inside it uses the bare 0x80
    // with three floats for each point.
    w.begin(id::patch);
    // The dice counts are 16-bit integers, and the spheres are groups of four floats, so eight
    // values make two spheres.
    w.begin(id::spherelist)
        .leaf(id::dice_u, body().i16(4))
        .leaf(id::dice_v, body().i16(6))
        .leaf(id::spheres, reals({0, 0, 0, 1, 5, 5, 5, 2}))
        .end();
    w.begin(id::line).leaf(id::thickness, body().u8(3)).leaf(0x80, reals({0, 0, 0, 1, 1, 1})).end();
    // A string leaf holds three floats for the position with the text straight after them, which
    // is why str is chained onto the result of reals.
    w.begin(id::text)
        .leaf(id::font, body().u8(2))
        .leaf(id::text_scale, reals({2, 2, 2}))
        .leaf(id::orientation, reals({0, 90, 0}))
        .leaf(id::string, reals({1, 2, 3}).str("hello"))
        .leaf(id::string, reals({4, 5, 6}).str("world"))
        .end();
    // Three blocks are still open at this point, and they must be closed from the inside out
    // before the trailer.
    w.end().end().end();  // PATCH, LOD, OBJECT
    w.trailer();
    return w.bytes_written();
}

}  // namespace filelib_test
