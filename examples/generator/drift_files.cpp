/*
 * Builds small geometry objects and raw checker textures in memory and writes them beside copied
 * text files. Face lists pass through object_file, which wraps them in texture, material and
 * object blocks, while drift_object_file picks the names and the shape. write_drift_files makes
 * its three directories before filling them and writes nothing further once a step has failed.
 */
#include "examples/generator/drift_files.h"

#include <array>
#include <cmath>

#include "examples/generator/output_files.h"
#include "tests/support/block_writer.h"

namespace examples {

namespace {

using test_support::block_writer;
using test_support::body;
using test_support::bytes;
namespace id = quf::id;

// Position and 2-D texture coordinates per corner.
constexpr std::uint16_t position_and_uv = id::vertex_first + 0x08;

using Corner = std::array<float, 5>;
using Face = std::vector<Corner>;

// Each quad hands out the texture corners (0,0), (1,0), (1,1), (0,1) in the order its points are
// given, so one whole map covers each face. The points run counter-clockwise seen from outside the
// cube; keep that order when editing a face.
std::vector<Face> cube_faces() {
    const float h = 1.0f;
    auto quad = [](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c, std::array<float, 3> d) {
        return Face{{a[0], a[1], a[2], 0, 0}, {b[0], b[1], b[2], 1, 0}, {c[0], c[1], c[2], 1, 1}, {d[0], d[1], d[2], 0, 1}};
    };
    return {
        quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}),     quad({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}),
        quad({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}),     quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}),
        quad({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}),     quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}),
    };
}

// Eight triangles, each from a pole to a quarter of the unit circle at y = 0. The texture
// coordinates put that circle at radius 0.5 about (0.5, 0.5): for q = 0 the corners get (0.5,
// 0.5), (1, 0.5) and about (0.5, 1). Both halves share the same texels.
std::vector<Face> ball_faces() {
    std::vector<Face> faces;
    for (float sy : {1.0f, -1.0f})
        for (int q = 0; q < 4; ++q) {
            const float a0 = static_cast<float>(q) * 1.5707964f, a1 = static_cast<float>(q + 1) * 1.5707964f;
            faces.push_back({{0, sy, 0, 0.5f, 0.5f},
                             {std::cos(a0), 0, std::sin(a0), 0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)},
                             {std::cos(a1), 0, std::sin(a1), 0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)}});
        }
    return faces;
}

// The texture and material names are each written twice, once in the block they name and once
// where it is referred to, so both uses agree.
struct ObjectLook {
    const char* material;
    const char* texture;
    const char* map;
    float diffuse[3];
};

// A texture on a map, a material wearing it, and an object of one patch of
// polygons in that material (a patch straight in the object, so every
// edition's reader keeps it).
bytes object_file(const ObjectLook& look, const std::vector<Face>& faces) {
    block_writer w;
    w.magic();
    w.begin(id::texture)
        .leaf(id::map, body().str(look.map))
        .leaf(id::magnify, body().u8(2))
        .leaf(id::name, body().str(look.texture))
        .end();
    body diffuse;
    for (float c : look.diffuse) diffuse.f32(c);
    w.begin(id::material)
        .leaf(id::material_texture, body().u8(2).str(look.texture))
        .leaf(id::diffuse, diffuse)
        .leaf(id::name, body().str(look.material))
        .end();
    w.begin(id::object).begin(id::patch).leaf(id::f_material, body().u8(1).str(look.material));
    for (const Face& face : faces) {
        body corners;
        for (const Corner& c : face)
            for (float v : c) corners.f32(v);
        w.begin(id::polygon).leaf(position_and_uv, corners).end();
    }
    // Closes the patch, then the object, both opened before the loop.
    w.end().end();
    return w.trailer().bytes_written();
}

}  // namespace

// An unknown name gives an empty vector, which write_bytes would store as an empty file, so a name
// added to the loop in write_drift_files needs a case here too.
std::vector<std::uint8_t> drift_object_file(const std::string& name) {
    if (name == "cube") return object_file({"paint", "sky_tex", "sky", {0.8f, 0.8f, 0.8f}}, cube_faces());
    if (name == "ball") return object_file({"glass", "water1", "water", {0.6f, 0.7f, 1.0f}}, ball_faces());
    if (name == "little") return object_file({"skin", "plant", "plant", {0.9f, 0.9f, 0.5f}}, cube_faces());
    return {};
}

// The squares are 8 texels wide: texel (0,0) gets `b` and (8,0) gets `a`. The size is not stored
// with the texels.
std::vector<std::uint8_t> raw_texel_file(int u, int v, std::uint32_t a, std::uint32_t b) {
    body texels;
    for (int j = 0; j < v; ++j)
        for (int i = 0; i < u; ++i) texels.u32(((i / 8 + j / 8) % 2) ? a : b);
    return texels.data();
}

bool write_drift_files(const std::filesystem::path& text_dir, const std::filesystem::path& out_dir) {
    const std::filesystem::path work = out_dir / "drift", geometry = out_dir / "geometry", texture = out_dir / "texture";
    if (!make_directory(work) || !make_directory(geometry) || !make_directory(texture)) return false;
    if (!copy_files(text_dir, work)) return false;
    bytes boot;
    // The cast keeps the low eight bits: i = 36 gives 252, i = 37 gives 259 and so 3.
    for (int i = 0; i < 64; ++i) boot.push_back(static_cast<std::uint8_t>(i * 7));
    // Written after the copy, so it replaces any drift.btl that came from text_dir.
    bool ok = write_bytes(work / "drift.btl", boot);
    for (const char* name : {"cube", "ball", "little"})
        ok = ok && write_bytes(geometry / (std::string(name) + ".q2f"), drift_object_file(name));
    ok = ok && write_bytes(texture / "sky.rzm", raw_texel_file(64, 64, 0xFFE0B080u, 0xFF804020u));
    ok = ok && write_bytes(texture / "plant.rzm", raw_texel_file(64, 64, 0xFF20A040u, 0xFF106020u));
    ok = ok && write_bytes(texture / "water.rzm", raw_texel_file(128, 128, 0xFFC08020u, 0xFF803010u));
    return ok;
}

}  // namespace examples
