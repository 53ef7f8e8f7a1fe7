// Writes the seed corpora of the fuzz targets, one folder per target under
// the directory given, from the writers that the tests use.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "filelib/model_files.h"
#include "support/block_writer.h"
#include "support/image_files.h"

namespace {

using test_support::block_writer;
using test_support::body;
using test_support::bytes;
namespace id = quf::id;

// Packs the floats one after another in the order given, with no count in front; a list of nine
// makes three points of a polygon below.
bytes reals(std::initializer_list<float> values) {
    body b;
    for (float v : values) b.f32(v);
    return b;
}

// Puts the choosing byte in front that read_input and read_input94 take off again. Targets with a
// single build must not get it, or the file would start one byte late. Choice 0 picks the first
// build or edition in the list.
bytes with_build_byte(const bytes& file, std::uint8_t choice = 0) {
    bytes out{choice};
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

// An object with a LOD of every kind of patch and a direct patch.
void object_blocks(block_writer& w) {
    // Writes into the caller's writer without magic or trailer, so that geometry_file and
    // earlier_file can each put their own frame around the same object. Each begin needs its end:
    // the first patch closes inside the LOD, the second stands directly in the object.
    w.begin(id::object)
        .leaf(id::name, body().str("tree"))
        .leaf(id::f_material, body().u8(1).str("bark"))
        .leaf(id::special, body().str("obj"))
        .begin(id::lod)
        .leaf(id::name, body().str("near"))
        .leaf(id::distance, reals({0, 10}))
        .leaf(id::reference, reals({1, 2, 3}))
        .begin(id::patch)
        .leaf(id::name, body().str("trunk"))
        .leaf(id::b_material, body().u8(3))
        .leaf(id::drawmode, body().u8(1).u8(2))
        .leaf(id::decal, body().i32(1))
        .begin(id::polygon)
        .leaf(id::vertex_first, reals({0, 0, 0, 1, 0, 0, 0, 1, 0}))
        .end()
        .begin(id::pmesh)
        .leaf(id::vertex_first, reals({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}))
        .leaf(id::connection_list, body().i32(0).i32(1).i32(2))
        .leaf(id::polygon_connectivity, body().u8(4).i32(0).i32(1).i32(2).i32(3))
        .leaf(id::strip_list, body().u8(3).i32(0).i32(1).i32(2).i32(3))
        .end()
        .begin(id::spherelist)
        .leaf(id::spheres, reals({0, 0, 0, 1}))
        .leaf(id::dice_u, body().u16(4))
        .end()
        .begin(id::text)
        .leaf(id::string, body().f32(0).f32(0).f32(0).str("hello"))
        .leaf(id::text_scale, reals({1, 1, 1}))
        .end()
        .end()
        .end()
        .begin(id::patch)
        .leaf(id::vertex, body().u8(1))
        .begin(id::line)
        .leaf(id::vertex_first + 1, reals({0, 0, 0, 0, 0, 1}))
        .end()
        .end()
        .end();
}

bytes geometry_file() {
    block_writer w;
    w.magic()
        .begin(id::header)
        .leaf(id::filetype, body().u8(0))
        .leaf(id::unit, body().u8(1))
        .leaf(id::scale, body().f32(2))
        .end()
        .begin(id::boundary)
        .leaf(id::box, reals({0, 0, 0, 2, 2, 2, 0, 0, 0}))
        .end();
    object_blocks(w);
    w.trailer();
    return w.bytes_written();
}

// The names tie up across blocks: the material bark uses the texture wood and the ramp grey, and
// the object of object_blocks names bark. The ramp stands behind the material that names it, so a
// reader also meets a name before its definition.
bytes material_blocks() {
    block_writer w;
    w.begin(id::texture)
        .leaf(id::name, body().str("wood"))
        .leaf(id::map, body().str("wood.tqm"))
        .leaf(id::minify, body().u8(2))
        .leaf(id::detail, body().u8(1).str("grain"))
        .end()
        .begin(id::material)
        .leaf(id::name, body().str("bark"))
        .leaf(id::material_texture, body().u8(2).str("wood"))
        .leaf(id::ambient, reals({1, 0, 0}))
        .leaf(id::specular, reals({1, 1, 1, 8}))
        .leaf(id::material_ramp, body().str("grey"))
        .end()
        .begin(id::ramp)
        .leaf(id::name, body().str("grey"))
        .leaf(id::data, reals({0, 0, 0, 1, 1, 1}))
        .end();
    // No magic and no trailer here: the callers insert these bytes with raw between their own.
    return w.bytes_written();
}

bytes material_file() {
    return block_writer().magic().begin(id::header).leaf(id::filetype, body().u8(1)).end().raw(material_blocks()).trailer().bytes_written();
}

bytes combined_file() {
    // Kept in a variable because the insert below needs both iterators from one and the same
    // vector.
    bytes geometry = geometry_file();
    // The geometry file's blocks behind the material blocks: the same magic.
    bytes out = block_writer().magic().raw(material_blocks()).bytes_written();
    // Skipping the magic keeps a second one out of the middle of the file. The tail still brings
    // its own header and the trailer, so the header follows the materials here.
    out.insert(out.end(), geometry.begin() + quf::magic_size, geometry.end());
    return out;
}

// The 1994 library's top level knows no BOUNDARY: a header, the material
// blocks and the object.
bytes earlier_file() {
    block_writer w;
    w.magic().begin(id::header).leaf(id::unit, body().u8(1)).end().raw(material_blocks());
    object_blocks(w);
    w.trailer();
    return w.bytes_written();
}

// The size is the bytes per texel and has to agree with the id: 4 with texels_32 fills 64 * 64 * 4
// = 16384 bytes, 3 with texels_24 fills 12288. Both match the 64 by 64 stated in the texmap_size
// leaf.
bytes texmap_file(std::uint16_t texels_id, std::uint32_t size) {
    block_writer w;
    w.magic(quf::texmap_magic).begin(id::header).leaf(id::filetype, body().u8(2)).end();
    w.begin(id::texmap).leaf(id::texmap_attribute_0, body().u8(3)).leaf(id::texmap_size, body().i32(64).i32(64));
    w.leaf(texels_id, body().fill(64 * 64 * size)).end().trailer();
    return w.bytes_written();
}

// Text bodies behind the magic: the model that every record kind is in, and
// comments, escapes, bogus blocks and the header without its keyword.
bytes text_body(const std::string& text) { return bytes(text.begin(), text.end()); }

// A raw string, so the backslashes reach the scanner as written: it gets the four characters of
// \x41 and not a finished A. FOO is in no row of the keyword table and stands for an unknown name.
const char* const text_odds = R"(/* a comment ** / still in it */ // a line comment
( VERSION = 2 : 3 ; UNIT = MM ; ) { COMMENT { "a\x41\n" "b" } }
FOO { a { b } } DATE { a }
MATERIAL ( FOO ; ; NAME = m ) { DIFFUSE { .5e-3, 1 1 } SPECULAR { 1 1 1 0 } }
TEXTURE ( NAME = t ) { MAP { "ab" "cd" } WRAP { CLAMP } FOO = "stale" }
OBJECT ( VERTEX = NORMALS ) { FOO = 1 PATCH ( VERTEX = NORMALS 2D_TEXTURE ) {
  POLYSTRIP { {1 2 3 4 5 6 7 8} {1 2 3 4 5 6 7 8} }
  PMESH { VERTEX_POOL { {0 0 0 1 0 0 1 0} {1 0 0 0 1 0 1 1} {0 1 0 0 0 1 1 0} }
          CONNECTION_LIST { {0 1 2} } } }
  PATCH { POLYGON ( ) { { } {1 2 3} } } }
)";

// The filelib targets put the magic in front themselves, so a seed that kept it would carry it
// twice. The file must be at least magic_size bytes long.
bytes without_magic(const bytes& file) { return bytes(file.begin() + quf::magic_size, file.end()); }

bytes board_replies() {
    // Create replies {length word: 8 bytes on channel 255, action 1, handle},
    // then a frame acknowledgement's worth of words.
    body b;
    // The length counts the bytes behind the length word: action and handle are two words, hence
    // 8. The channel sits in the upper half, which makes the word 0x00FF0008.
    for (std::uint32_t handle = 1; handle <= 3; ++handle) b.u32(8 | 255u << 16).u32(1).u32(handle);
    // 44 bytes announce the eleven zero words written next; the two numbers have to change
    // together.
    b.u32(44 | 255u << 16);
    for (int i = 0; i < 11; ++i) b.u32(0);
    return b.data();
}

// The 1994 link's target: the edition byte, then the replies in the order
// the target asks for them: the start-up text's, six creates, the vertices',
// the texture map's create and its texels', two frame acknowledgements and
// the six deletes.
bytes board_replies_94(std::uint8_t edition) {
    body b;
    b.u8(edition);
    // One reply with two words behind the length word, the shape shared by all the replies here
    // but the frame acknowledgements.
    const auto record = [&b](std::uint32_t action, std::uint32_t word) { b.u32(8 | 255u << 16).u32(action).u32(word); };
    record(5, 0);
    // One handle for each node the target makes before it sends vertices: zone, view, DCS, light,
    // lmodel and geometry. The texture map comes later and gets 7.
    for (std::uint32_t handle = 1; handle <= 6; ++handle) record(1, handle);
    record(22, 0);
    record(1, 7);
    record(23, 0);
    for (int ack = 0; ack < 2; ++ack) {
        // The length covers the action 9 and the eight zero words after it: 9 * 4 = 36 bytes.
        b.u32(36 | 255u << 16).u32(9);
        for (int i = 0; i < 8; ++i) b.u32(0);
    }
    for (std::uint32_t handle = 7; handle >= 2; --handle) record(2, handle);
    return b.data();
}

// Writes one seed to its target's folder, which is made if it is not there yet; a failure to make
// it throws and ends the program. An older seed of the same name is replaced.
void put(const std::filesystem::path& dir, const std::string& target, const std::string& name, const bytes& contents) {
    std::filesystem::create_directories(dir / target);
    // Binary mode keeps line ends and zero bytes as they are. A seed whose file cannot be opened
    // is skipped, and the run goes on with the next one.
    std::FILE* f = std::fopen((dir / target / name).c_str(), "wb");
    if (!f) return;
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    // Without exactly one argument nothing is written, and the exit status is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    put(dir, "bgf", "tree", with_build_byte(geometry_file()));
    put(dir, "bmf", "lib", with_build_byte(material_file()));
    // This target lists a single build, so the file goes in without a byte in front.
    put(dir, "q2f", "tree", combined_file());
    put(dir, "tqm", "map32", with_build_byte(texmap_file(id::texels_32, 4)));
    put(dir, "tqm", "map24", with_build_byte(texmap_file(id::texels_24, 3)));
    std::vector<std::uint32_t> words(128 * 64, 0x01020304u);
    put(dir, "bsl", "slice", test_support::bsl_file(128, 64, 4, bytes(4, 0), words));
    // Raw texels carry no header: 64 * 64 texels of 4 bytes each. The parentheses ask for that
    // many copies of 0x40; braces would list the values instead.
    put(dir, "raw_texels", "map", with_build_byte(bytes(64 * 64 * 4, 0x40)));
    // Type 2 is uncompressed true colour in TGA and type 10 its run-length form. The pixel bytes
    // follow the depth: 3 for 24 bits here, 4 for 32 bits below.
    put(dir, "tga", "rgb", test_support::tga_file(test_support::tga(2, 24, 64, 64), bytes(64 * 64 * 3, 0x80)));
    put(dir, "tga", "rle", test_support::tga_file(test_support::tga(10, 32, 64, 64),
                                                 test_support::tga_run_length(bytes(64 * 64 * 4, 0x11), 4)));
    test_support::sgi_spec sgi;
    sgi.x = 64, sgi.y = 64, sgi.z = 3;
    put(dir, "sgi", "verbatim", test_support::sgi_file(sgi, bytes(64 * 64 * 3, 0x22)));
    // 257 is 0x0101: in the SGI header a storage byte of 1 for run-length coding, then 1 for one
    // byte per channel. The same record is reused, so the verbatim seed has to be written before
    // this line.
    sgi.storage = 257;
    put(dir, "sgi", "rle", test_support::sgi_file(sgi, bytes(64 * 64 * 3, 0x33)));
    // The 1994 library's targets: the byte in front picks the edition and the
    // reading of the mesh connectivity.
    for (std::uint8_t choice = 0; choice < 9; ++choice)
        put(dir, "q2f94", "tree" + std::to_string(choice), with_build_byte(earlier_file(), choice));
    // This target uses the byte for the edition alone, so three values are enough.
    for (std::uint8_t edition = 0; edition < 3; ++edition)
        put(dir, "rzm94", "map" + std::to_string(edition), with_build_byte(bytes(64 * 64 * 4, 0x40), edition));
    put(dir, "rzm94", "wide", with_build_byte(bytes(128 * 64 * 4, 0x41), 0));
    put(dir, "link", "replies", board_replies());
    // The first byte 0xFF turns both decoder options on and sets the pause to 1 + 63 = 64 bytes.
    // The 44 bytes after it are fewer than that, so the target flushes once, at the end, where the
    // last lone escape is still unfinished.
    const std::string keys = std::string(1, '\xFF') + "w\033[A~~a\r\n\033OP\033[21~\033[<0;11;6M\033[<0;11;6m\033[M !1\033";
    put(dir, "keys", "typed", bytes(keys.begin(), keys.end()));
    put(dir, "filelib_text", "model", text_body(filelib_test::model_text));
    put(dir, "filelib_text", "odds", text_body(text_odds));
    // The model comes with its magic, unlike the two text seeds above, so it is cut off here.
    put(dir, "filelib_binary", "model", without_magic(filelib_test::model_binary()));
    // board_replies_94 writes the edition byte itself, so with_build_byte would add one too many.
    for (std::uint8_t edition = 0; edition < 3; ++edition)
        put(dir, "link94", "replies" + std::to_string(edition), board_replies_94(edition));
    // The first line counts the rows of six numbers below it; a row added or removed needs a new
    // count.
    const std::string path = "3\n0 0 0  0 0 0\n100 0 0  0 270 0\n200 0 0  0 0 -90\n";
    put(dir, "spline", "three", bytes(path.begin(), path.end()));
    // The drift target's first byte picks the build: 0 is drift (the long
    // dialect), 3 driftd (the short one), 4 drifte (plain spline tangents).
    const std::string long_scene =
        "// a cube and a ball\nCLIP 6.0 8000.0\nFOG 1000.0 8000.0 0.5 0.5 0.6\nBACKGND 0.2 0.3 0.5\n"
        "START 0.0 5.0 40.0 0.0 0.0 0.0\nGEOMETRY ..\\geometry\nTEXTURE ..\\texture\nAMBIENT 0.3 0.3 0.3\n"
        "LIGHT 0.8 0.8 0.7 -45.0 30.0 0.0\nSTATIC cube 4.0 0.0 0.0 0.0 0.0 45.0 0.0\n"
        "DYNAMIC ball 1.5 orbit.spl 0.0 0.02\n";
    // Leaves out the comment and the CLIP, START, GEOMETRY and TEXTURE lines of the long scene.
    const std::string short_scene =
        "FOG 1000.0 8000.0 0.5 0.5 0.6\nBACKGND 0.2 0.3 0.5\nAMBIENT 0.3 0.3 0.3\n"
        "LIGHT 0.8 0.8 0.7 -45.0 30.0 0.0\nSTATIC cube 8.0 0.0 -12.0 0.0 0.0 0.0 0.0\n"
        "DYNAMIC ball 1.5 orbit.spl 0.0 0.02\n";
    const std::string spline = "4\n0 5 40  0 0 0\n40 8 0  -5 90 0\n0 12 -40  -10 180 0\n-40 8 0  -5 270 0\n";
    put(dir, "drift_scene", "long", with_build_byte(bytes(long_scene.begin(), long_scene.end())));
    put(dir, "drift_scene", "short", with_build_byte(bytes(short_scene.begin(), short_scene.end()), 3));
    put(dir, "drift_scene", "spline", with_build_byte(bytes(spline.begin(), spline.end()), 4));
    // The leading 3 is again the number of rows that follow.
    const std::string events = "3\n2 0.500000 1   1.0 2.0 3.0\n4 0.250000 9   200.0 0.0 0.0\n-1 0.1 258   0 0 0\n";
    put(dir, "events", "three", bytes(events.begin(), events.end()));
    // Mixes odd spellings into the keywords: a hexadecimal number, fractions without a leading
    // zero, a carriage return after a comment, nan as a number, and a last line without a line
    // end.
    const std::string scene =
        "# a scene\nFOG 1 2 3 4 5\nSTATIC cube 2 0 0 0 0 45 0\nGEOMETRIZE 0x3\n"
        "SPECIALFX 1 t 2 0 0 0 1 1 1 .5 .5 .5 10 20 3 4\n//x\r\nBACKGND 1 nan\nEND";
    put(dir, "scene", "keywords", bytes(scene.begin(), scene.end()));
    return 0;
}
