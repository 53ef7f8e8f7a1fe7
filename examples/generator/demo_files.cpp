/*
 * Writes the input files of the demonstrations: some are copied from a text directory, the rest
 * are computed here. Geometry is put together from nested Blocks, each turning itself into bytes
 * when it is added to its parent, and file_of wraps the finished blocks with a signature, a header
 * and a trailer. Textures are raw four-byte texels made by a pattern function called for each
 * pixel. The results depend on no clock or random source, so the computed files come out the same
 * on each run.
 */
#include "examples/generator/demo_files.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "examples/generator/output_files.h"

namespace examples {
namespace {

// Tags of the binary geometry format that these files use.
namespace tag {
constexpr std::uint16_t header = 0x03, trailer = 0x05;
constexpr std::uint16_t texture = 0x10, map = 0x11, magnify = 0x13;
constexpr std::uint16_t material = 0x20, material_texture = 0x21, diffuse = 0x24, specular = 0x25;
constexpr std::uint16_t object = 0x40, patch = 0x42, tristrip = 0x44, pmesh = 0x46, connection_list = 0x47;
// The flags become part of the tag: normals alone give 0x81, normals with texture coordinates
// 0x89.
constexpr std::uint16_t vertices = 0x80;  // + vertex flags
constexpr std::uint16_t version = 0x2002, name = 0x2008, f_material = 0x2030, vertex = 0x2036;
}  // namespace tag

constexpr std::uint8_t with_normals = 0x01, with_texture = 0x08;

// One block of the format: a tag word with the 32-bit length form, the
// length, then the body; containers hold other blocks as their body.
class Block {
public:
    explicit Block(std::uint16_t t) : tag_(t) {}
    Block& u8(std::uint8_t v) { return bytes({v}); }
    Block& u32(std::uint32_t v) {
        // Lowest byte first on any machine: 0x12345678 is stored as 78 56 34 12.
        for (int i = 0; i < 4; ++i) body_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Block& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
    Block& text(const std::string& s) {
        body_.insert(body_.end(), s.begin(), s.end());
        // The closing NUL counts towards the block's length, so "tank" makes a body of 5 bytes.
        body_.push_back(0);
        return *this;
    }
    Block& bytes(std::initializer_list<std::uint8_t> b) {
        body_.insert(body_.end(), b);
        return *this;
    }
    Block& add(const Block& child) {
        // The child is copied as bytes at this moment, so it must be complete before it is added;
        // later changes to it do not reach the parent.
        const std::string c = child.encoded();
        body_.insert(body_.end(), c.begin(), c.end());
        return *this;
    }
    std::string encoded() const {
        // Bit 15 marks the 32-bit length form, and the mask keeps the low byte and bit 13 of the
        // tag. Version 0x2002 thus becomes 0xA002, written as 02 A0.
        const std::uint16_t word = static_cast<std::uint16_t>((tag_ & 0x20FF) | 0x8000);
        std::string out;
        out.push_back(static_cast<char>(word & 0xFF));
        out.push_back(static_cast<char>(word >> 8));
        // The length covers the body alone, not the six bytes of tag and length, so an empty block
        // such as the trailer takes 6 bytes.
        const auto n = static_cast<std::uint32_t>(body_.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(n >> (8 * i)));
        out.append(body_.begin(), body_.end());
        return out;
    }

private:
    std::uint16_t tag_;
    std::vector<std::uint8_t> body_;
};

std::string file_of(std::initializer_list<Block> blocks) {
    // The signature is eight bare characters, with neither a NUL nor a length.
    std::string out = "XQR-QUF2";
    out += Block(tag::header).add(Block(tag::version).bytes({2, 2})).encoded();
    for (const Block& b : blocks) out += b.encoded();
    return out + Block(tag::trailer).encoded();
}

Block material(const std::string& name, float r, float g, float b, const std::string& texture = "") {
    Block m(tag::material);
    m.add(Block(tag::name).text(name));
    m.add(Block(tag::diffuse).f32(r).f32(g).f32(b));
    m.add(Block(tag::specular).f32(0.2f).f32(0.2f).f32(0.2f).f32(8));
    // The texture is referred to by the name of a texture block, not by a file name; without one
    // the block is left out.
    if (!texture.empty()) m.add(Block(tag::material_texture).u8(2).text(texture));
    return m;
}

// The flags given here must match those in the tag of the vertex lists added to the patch, as both
// describe the same vertex layout.
Block surface_patch(const std::string& material_name, std::uint8_t flags) {
    Block p(tag::patch);
    p.add(Block(tag::f_material).u8(1).text(material_name));
    p.add(Block(tag::vertex).u8(flags));
    return p;
}

// Takes coordinates of the whole terrain rather than of one tile, which is what lets neighbouring
// tiles agree along their edges.
float tile_height(float x, float z) { return 40.0f * std::sin(x * 0.004f) * std::cos(z * 0.003f); }

}  // namespace

std::string terrain_tile_file(int i, int j) {
    // A 5 x 5 grid of 250-unit squares, heights continuing across tiles.
    constexpr int n = 5;
    constexpr float step = 250.0f;
    Block pool(tag::vertices | with_normals);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // Tiles advance by n - 1 vertices, so edges are shared: column 4 of tile 0 and column
            // 0 of tile 1 both sample x = 1000 and get the same height and normal.
            const float x = (i * (n - 1) + c) * step, z = (j * (n - 1) + r) * step;
            // A central difference over 2 units, halved to give the slope per unit.
            const float dx = (tile_height(x + 1, z) - tile_height(x - 1, z)) * 0.5f;
            const float dz = (tile_height(x, z + 1) - tile_height(x, z - 1)) * 0.5f;
            const float len = std::sqrt(dx * dx + 1 + dz * dz);
            // The position is local to the tile, running from 0 to 1000, while height and normal
            // come from the terrain coordinates. Whoever places the tile has to supply its offset.
            // The normal is (-dx, 1, -dz) scaled to length 1.
            pool.f32(c * step).f32(tile_height(x, z)).f32(r * step).f32(-dx / len).f32(1 / len).f32(-dz / len);
        }
    }
    Block connections(tag::connection_list);
    // The last row and column start no square, so the 25 vertices give 16 squares and 32
    // triangles.
    for (int r = 0; r + 1 < n; ++r) {
        for (int c = 0; c + 1 < n; ++c) {
            // Corner a has b beside it, d in the next row and e diagonally opposite. At r = 1, c =
            // 2 they are 7, 8, 12 and 13, giving triangles 7 12 8 and 8 12 13.
            const std::uint32_t a = r * n + c, b = a + 1, d = a + n, e = d + 1;
            connections.u32(a).u32(d).u32(b).u32(b).u32(d).u32(e);
        }
    }
    Block mesh(tag::pmesh);
    mesh.add(pool).add(connections);
    Block object(tag::object);
    // Doubled indices, as in the file names written below: i = 1, j = 3 gives terr26. Indices up
    // to 4 keep each part to one digit.
    object.add(Block(tag::name).text("terr" + std::to_string(2 * i) + std::to_string(2 * j)));
    object.add(surface_patch("ground", with_normals).add(mesh));
    // Green rises with i and blue with j, so tiles next to each other differ slightly in colour.
    return file_of({material("ground", 0.35f, 0.5f + 0.02f * i, 0.25f + 0.02f * j), object});
}

std::string tank_file() {
    // A hull and a turret: strips of unit-normal, textured vertices.
    struct V {
        float x, y, z, nx, ny, nz, u, v;
    };
    auto strip = [](std::initializer_list<V> vs) {
        Block s(tag::tristrip);
        Block list(tag::vertices | with_normals | with_texture);
        // Eight floats a vertex, in the order position, normal, texture coordinates; the order and
        // number must agree with the two flags in the list's tag.
        for (const V& v : vs) list.f32(v.x).f32(v.y).f32(v.z).f32(v.nx).f32(v.ny).f32(v.nz).f32(v.u).f32(v.v);
        return s.add(list);
    };
    Block p = surface_patch("tankskin", with_normals | with_texture);
    // Four vertices in zigzag order make the two triangles of a rectangle. The first five strips
    // are the top and four sides of the hull.
    p.add(strip({{-40, 30, -70, 0, 1, 0, 0, 0}, {40, 30, -70, 0, 1, 0, 1, 0},
                 {-40, 30, 70, 0, 1, 0, 0, 1}, {40, 30, 70, 0, 1, 0, 1, 1}}));
    p.add(strip({{-40, 0, 70, 0, 0, 1, 0, 0}, {40, 0, 70, 0, 0, 1, 1, 0},
                 {-40, 30, 70, 0, 0, 1, 0, 0.25f}, {40, 30, 70, 0, 0, 1, 1, 0.25f}}));
    p.add(strip({{40, 0, -70, 0, 0, -1, 0, 0}, {-40, 0, -70, 0, 0, -1, 1, 0},
                 {40, 30, -70, 0, 0, -1, 0, 0.25f}, {-40, 30, -70, 0, 0, -1, 1, 0.25f}}));
    p.add(strip({{-40, 0, -70, -1, 0, 0, 0, 0}, {-40, 0, 70, -1, 0, 0, 1, 0},
                 {-40, 30, -70, -1, 0, 0, 0, 0.25f}, {-40, 30, 70, -1, 0, 0, 1, 0.25f}}));
    p.add(strip({{40, 0, 70, 1, 0, 0, 0, 0}, {40, 0, -70, 1, 0, 0, 1, 0},
                 {40, 30, 70, 1, 0, 0, 0, 0.25f}, {40, 30, -70, 1, 0, 0, 1, 0.25f}}));
    // The turret is a single flat top at height 50, and the last strip is a barrel at height 42
    // that reaches z = -110, 40 units beyond the hull.
    p.add(strip({{-20, 50, -25, 0, 1, 0, 0.2f, 0.2f}, {20, 50, -25, 0, 1, 0, 0.8f, 0.2f},
                 {-20, 50, 25, 0, 1, 0, 0.2f, 0.8f}, {20, 50, 25, 0, 1, 0, 0.8f, 0.8f}}));
    p.add(strip({{-4, 42, -25, 0, 1, 0, 0.5f, 0}, {4, 42, -25, 0, 1, 0, 0.6f, 0},
                 {-4, 42, -110, 0, 1, 0, 0.5f, 1}, {4, 42, -110, 0, 1, 0, 0.6f, 1}}));
    Block texture(tag::texture);
    texture.add(Block(tag::name).text("tank")).add(Block(tag::map).text("tank.rzm")).add(Block(tag::magnify).u8(2));
    Block object(tag::object);
    object.add(Block(tag::name).text("tank_dea")).add(p);
    // The names form a chain: the patch asks for material "tankskin", which asks for texture
    // "tank", which gives the file tank.rzm. Each is placed ahead of the block that uses it.
    return file_of({texture, material("tankskin", 0.9f, 0.9f, 0.9f, "tank"), object});
}

namespace {

// side x side texels of four bytes (red, green, blue, alpha) from a pattern.
template <typename Pattern>
std::string texels(int side, Pattern colour) {
    std::string out;
    // The sides used here give sizes the texture loader accepts: 64 makes 16384 bytes and 128
    // makes 65536.
    out.reserve(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::uint32_t rgba = colour(x, y);
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(rgba >> (8 * i)));
        }
    }
    return out;
}

// Red sits in the lowest byte, so texels writes red first and alpha last. Components must lie in 0
// to 255, or they would spill into their neighbours.
std::uint32_t rgba(int r, int g, int b, int a = 255) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(a) << 24;
}

std::string fire_texels() {
    return texels(64, [](int x, int y) {
        // Hottest in the middle of the first row, with 255 at (32, 0), and falling by 2 per texel
        // sideways and down to 65 at (0, 63). Heat also serves as alpha, so cooler texels are more
        // transparent.
        const int heat = 255 - (std::abs(x - 32) + y) * 2;
        return heat > 0 ? rgba(255, heat, heat / 4, heat) : rgba(0, 0, 0, 0);
    });
}

// The i860 program image: seven header words (segment sizes first), then the
// three segments.
std::string i860_program() {
    const std::uint32_t sizes[3] = {1024, 256, 64};
    std::string out;
    for (std::uint32_t w : {sizes[0], sizes[1], sizes[2], 0u, 0u, 0u, 0u})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(w >> (8 * i)));
    // The segments hold a pattern rather than instructions: the low byte of n * 7, so n = 37 gives
    // 3. With the 28 header bytes the image is 1372 bytes long.
    for (std::uint32_t n = 0; n < sizes[0] + sizes[1] + sizes[2]; ++n) out.push_back(static_cast<char>(n * 7));
    return out;
}

}  // namespace

bool write_demonstration_files(const std::filesystem::path& text_dir, const std::filesystem::path& out_dir) {
    // Without the directory nothing can be written, so this failure ends the work at once. Later
    // ones only clear ok, and the remaining files are still attempted.
    if (!make_directory(out_dir)) return false;
    bool ok = true;
    for (const char* name : {"F15.w2m", "F16.w2m", "flame.w2m", "mtl_frig.w2m", "hills.w2m", "planes.spl", "camera.spl"})
        ok &= copy_into(text_dir / name, out_dir);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            ok &= write_bytes(out_dir / ("terr" + std::to_string(2 * i) + std::to_string(2 * j) + ".q2f"),
                              terrain_tile_file(i, j));
    ok &= write_bytes(out_dir / "tank_dea.q2f", tank_file());
    // The same picture goes out under two names; allovem.rzm is the one tankrun loads for its
    // explosions.
    ok &= write_bytes(out_dir / "allovem.rzm", fire_texels());
    ok &= write_bytes(out_dir / "flame.rzm", fire_texels());
    ok &= write_bytes(out_dir / "tank.rzm", texels(128, [](int x, int y) {
        // A checkerboard of 16-texel squares: (0, 0) sums to 0 and is light, (16, 0) sums to 1 and
        // is dark, (16, 16) is light again.
        const bool stripe = ((x / 16) + (y / 16)) % 2;
        return stripe ? rgba(70, 90, 40) : rgba(90, 110, 50);
    }));
    ok &= write_bytes(out_dir / "road.rzm", texels(64, [](int x, int) {
        // Columns 30 to 33 are bright, a line four texels wide down the middle of the grey road.
        return x > 29 && x < 34 ? rgba(230, 230, 200) : rgba(60, 60, 60);
    }));
    ok &= write_bytes(out_dir / "rbmon2.btl", std::string(512, '\x5a'));
    ok &= write_bytes(out_dir / "qobrb5.mng", i860_program());
    return ok;
}

}  // namespace examples
