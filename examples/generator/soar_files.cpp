/*
 * Assembles block files and texture maps in memory and writes them into a run directory together
 * with copied text and boot files. The small helpers return encoded byte strings that nest:
 * polygons go into an object, objects and materials into block_file, which adds the magic, header
 * and trailer. write_soar_files then stores the results. The objects refer to materials by name,
 * so the names in material_items and in the object calls must stay in step.
 */
#include "examples/generator/soar_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "examples/generator/output_files.h"
#include "tests/support/block_writer.h"

namespace examples {
namespace {

using test_support::block_writer;
using test_support::body;
using test_support::bytes;
namespace id = quf::id;

bytes u8(std::uint8_t v) { return body().u8(v); }
bytes str(const std::string& s) { return body().str(s); }
bytes reals(const std::vector<float>& values) {
    body b;
    for (float v : values) b.f32(v);
    return b;
}
// A reference to another item: one mode byte, then the name.
bytes named(std::uint8_t mode, const std::string& name) { return body().u8(mode).str(name); }
bytes concat(const std::vector<bytes>& parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// `header` and `blocks` must already be encoded. The header bytes are wrapped in a header leaf,
// while the blocks are appended as they stand, so they must be complete blocks with each begin
// closed.
bytes block_file(const bytes& header, const bytes& blocks) {
    block_writer w;
    w.magic();
    w.leaf(id::header, header);
    return w.raw(blocks).trailer().bytes_written();
}

using Face = std::vector<std::vector<float>>;  // corners, x y z each

// Polygons with coordinates only.
bytes polygons(const std::vector<Face>& faces) {
    // This writer gets no magic or trailer, because its bytes are spliced into a patch through
    // raw().
    block_writer w;
    for (const Face& face : faces) {
        std::vector<float> coords;
        for (const auto& corner : face) coords.insert(coords.end(), corner.begin(), corner.end());
        // All corners of a face share one leaf of consecutive x, y, z values: a quad gives 12
        // floats, a triangle 9.
        w.begin(id::polygon).leaf(id::vertex_first, reals(coords)).end();
    }
    return w.bytes_written();
}

// Six quads with corners at plus and minus 1, each running counter-clockwise seen from outside.
std::vector<Face> cube_faces() {
    const float h = 1.0f;
    return {
        {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},      {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}},
        {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}},      {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}},
        {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}},      {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}},
    };
}

// An octahedron: for each pole, four triangles reach down or up to the unit circle at y = 0, one
// per quarter turn (1.5707964 is half of pi).
std::vector<Face> ball_faces() {
    std::vector<Face> faces;
    for (float sy : {1.0f, -1.0f})
        for (int q = 0; q < 4; ++q) {
            const float a0 = q * 1.5707964f, a1 = (q + 1) * 1.5707964f;
            faces.push_back({{0, sy, 0}, {std::cos(a0), 0, std::sin(a0)}, {std::cos(a1), 0, std::sin(a1)}});
        }
    return faces;
}

// An object of one LOD with one named patch.
bytes object(const std::string& name, const bytes& material, const std::vector<Face>& faces) {
    return block_writer()
        .begin(id::object)
        .leaf(id::name, str(name))
        .leaf(id::f_material, material)
        .begin(id::lod)
        .leaf(id::name, str(name + "_near"))
        .leaf(id::distance, reals({0, 100000}))
        .begin(id::patch)
        .leaf(id::name, str(name + "_skin"))
        .raw(polygons(faces))
        .end()
        .end()
        .end()
        .bytes_written();
}

// The texture, ramp and materials; `scope` 0 makes the names program-wide.
bytes material_items(std::uint8_t scope) {
    // The texture "checker" comes before the material "paint" that refers to it. Renaming an item
    // here means changing the references too: "checker" inside "paint", and "paint" and "glass" in
    // write_soar_files.
    return block_writer()
        .begin(id::texture).leaf(id::name, str("checker")).leaf(id::scope, u8(scope)).leaf(id::map, str("checker")).end()
        .begin(id::ramp).leaf(id::name, str("glow")).leaf(id::scope, u8(scope))
        .leaf(id::data, reals({0.1f, 0.1f, 0.2f, 0.9f, 0.8f, 0.3f})).end()
        .begin(id::material).leaf(id::name, str("paint")).leaf(id::scope, u8(scope))
        .leaf(id::diffuse, reals({0.8f, 0.7f, 0.6f})).leaf(id::material_texture, named(2, "checker")).end()
        .begin(id::material).leaf(id::name, str("glass")).leaf(id::scope, u8(scope))
        .leaf(id::diffuse, reals({0.3f, 0.6f, 0.9f})).leaf(id::opacity, reals({0.5f, 0.5f, 0.5f})).end()
        .bytes_written();
}

// 64 x 64 texels of 32 bits, most significant byte first: a checker.
bytes checker_map() {
    body texels;
    for (int v = 0; v < 64; ++v)
        for (int u = 0; u < 64; ++u) texels.u32(((u / 8 + v / 8) % 2) ? 0xFFFFFFFFu : 0x202080FFu);
    // The reader takes each texel most significant byte first.
    bytes swapped = texels.data();
    // Reverses each group of four bytes, so 0x202080FF lies in the file as 20 20 80 FF.
    for (std::size_t i = 0; i + 3 < swapped.size(); i += 4) {
        std::swap(swapped[i], swapped[i + 3]);
        std::swap(swapped[i + 1], swapped[i + 2]);
    }
    block_writer w;
    w.magic(quf::texmap_magic);
    w.begin(id::header).leaf(id::version, {1}).leaf(id::filetype, {2}).leaf(id::unit, {1}).end();
    // The two sizes must match the loops above, which produce 64 x 64 texels.
    w.begin(id::texmap).leaf(id::texmap_attribute_0, {3}).leaf(id::texmap_size, body().i32(64).i32(64));
    w.leaf(id::texels_32, swapped).end().trailer();
    return w.bytes_written();
}

// 256 x 256 texels of 4 bytes: bands of colour, so each page tile differs.
bytes big_map() {
    // The first two bytes of a texel are its own u and v, so no two texels are equal: u = 3, v = 5
    // gives 03 05 06 FF. The result is 256 * 256 * 4 = 262144 bytes with no header.
    bytes out;
    out.reserve(262144);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            out.push_back(static_cast<std::uint8_t>(u));
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>((u ^ v) & 0xFF));
            out.push_back(0xFF);
        }
    return out;
}

}  // namespace

bool write_soar_files(const std::filesystem::path& source_dir, const std::filesystem::path& run_dir) {
    const std::filesystem::path boot = run_dir / "boot";
    // The directories must exist before anything is copied or written, so a failure here ends the
    // call. create_directories also makes run_dir itself as their parent.
    bool ok = make_directory(run_dir / "geometry") && make_directory(run_dir / "texture") && make_directory(boot);
    if (!ok) return false;
    // From here on `&=` is used, which still evaluates its right side after a failure, so each
    // remaining file is attempted and reports its own error.
    ok &= copy_files(source_dir / "scenes", run_dir, ".scn");
    ok &= copy_files(source_dir / "paths", run_dir);
    ok &= copy_files(source_dir / "boot", boot, ".btl");
    ok &= copy_files(source_dir / "boot", boot, ".mng");
    auto put = [&](const char* rel, const bytes& contents) { ok &= write_bytes(run_dir / rel, contents); };
    // A writer without magic or trailer, used only to encode the leaves that block_file puts
    // inside the header.
    const bytes geometry_header = block_writer().leaf(id::filetype, u8(0)).leaf(id::unit, u8(1)).bytes_written();
    // soar to soarc: objects name their material in the material file "scene".
    put("geometry/cube.bgf", block_file(geometry_header, object("cube", named(1, "scene:paint"), cube_faces())));
    put("geometry/ball.bgf", block_file(geometry_header, object("ball", named(1, "scene:glass"), ball_faces())));
    put("geometry/scene.bmf", block_file(block_writer().leaf(id::filetype, u8(1)).bytes_written(), material_items(0)));
    // soard to soark: the cube's file defines the program-wide items.
    const bytes combined_header = block_writer().leaf(id::unit, u8(1)).leaf(id::scale, reals({1000})).bytes_written();
    put("geometry/cube.q2f",
        block_file(combined_header, concat({material_items(0), object("cube", named(1, "paint"), cube_faces())})));
    // This file holds no materials of its own: "glass" is defined in cube.q2f, so the two files
    // belong together.
    put("geometry/ball.q2f", block_file(combined_header, object("ball", named(1, "glass"), ball_faces())));
    put("texture/checker.tqm", checker_map());
    put("texture/bigmap.raw", big_map());
    return ok;
}

}  // namespace examples
