#pragma once
// The block file format "XQR-QUF2" (and the texture-map files "XQR-TQM2",
// which use the same container): a tree of tagged, length-prefixed blocks,
// little-endian throughout. Block ids, the block header, which blocks are
// containers, the vertex layout and the attribute code tables.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quf {

inline constexpr std::string_view magic = "XQR-QUF2";
inline constexpr std::string_view texmap_magic = "XQR-TQM2";
inline constexpr std::size_t magic_size = 8;

// Block ids. Where two blocks share a name, the one inside a MATERIAL or TEXT
// carries a prefix.
namespace id {
inline constexpr std::uint16_t null_block = 0x00;
inline constexpr std::uint16_t reserved_1 = 0x01;
inline constexpr std::uint16_t reserved_2 = 0x02;
inline constexpr std::uint16_t header = 0x03;
inline constexpr std::uint16_t comment = 0x04;
inline constexpr std::uint16_t trailer = 0x05;
inline constexpr std::uint16_t texture = 0x10;
inline constexpr std::uint16_t map = 0x11;
inline constexpr std::uint16_t minify = 0x12;
inline constexpr std::uint16_t magnify = 0x13;
inline constexpr std::uint16_t alpha = 0x14;
inline constexpr std::uint16_t wrap_u = 0x15;
inline constexpr std::uint16_t wrap_v = 0x16;
inline constexpr std::uint16_t detail = 0x17;
inline constexpr std::uint16_t slice_mode = 0x18;
inline constexpr std::uint16_t material = 0x20;
inline constexpr std::uint16_t material_texture = 0x21;
inline constexpr std::uint16_t environment = 0x22;
inline constexpr std::uint16_t ambient = 0x23;
inline constexpr std::uint16_t diffuse = 0x24;
inline constexpr std::uint16_t specular = 0x25;
inline constexpr std::uint16_t emissive = 0x26;
inline constexpr std::uint16_t opacity = 0x27;
inline constexpr std::uint16_t material_ramp = 0x28;
inline constexpr std::uint16_t ramp = 0x30;
inline constexpr std::uint16_t data = 0x31;
inline constexpr std::uint16_t object = 0x40;
inline constexpr std::uint16_t lod = 0x41;
inline constexpr std::uint16_t patch = 0x42;
inline constexpr std::uint16_t polygon = 0x43;
inline constexpr std::uint16_t tristrip = 0x44;
inline constexpr std::uint16_t polystrip = 0x45;
inline constexpr std::uint16_t pmesh = 0x46;
inline constexpr std::uint16_t connection_list = 0x47;
inline constexpr std::uint16_t spherelist = 0x48;
inline constexpr std::uint16_t spheres = 0x49;
inline constexpr std::uint16_t line = 0x4A;
inline constexpr std::uint16_t text = 0x4B;
inline constexpr std::uint16_t string = 0x4C;
inline constexpr std::uint16_t polygon_connectivity = 0x4D;
inline constexpr std::uint16_t strip_list = 0x4E;
inline constexpr std::uint16_t texmap = 0x60;
inline constexpr std::uint16_t texels_8 = 0x68;
inline constexpr std::uint16_t texels_16 = 0x69;
inline constexpr std::uint16_t texels_24 = 0x6A;
inline constexpr std::uint16_t texels_32 = 0x6B;
inline constexpr std::uint16_t boundary = 0x70;
inline constexpr std::uint16_t box = 0x71;
inline constexpr std::uint16_t boundary_reserved = 0x72;
inline constexpr std::uint16_t vertex_first = 0x80;  // 0x80 + vertex flags
inline constexpr std::uint16_t vertex_last = 0x9F;
inline constexpr std::uint16_t attribute_null = 0x2000;
inline constexpr std::uint16_t header_comment = 0x2001;
inline constexpr std::uint16_t version = 0x2002;
inline constexpr std::uint16_t date = 0x2003;
inline constexpr std::uint16_t time = 0x2004;
inline constexpr std::uint16_t scale = 0x2005;
inline constexpr std::uint16_t precision = 0x2006;
inline constexpr std::uint16_t filetype = 0x2007;
inline constexpr std::uint16_t name = 0x2008;
inline constexpr std::uint16_t unit = 0x2009;
inline constexpr std::uint16_t scope = 0x200A;
inline constexpr std::uint16_t f_material = 0x2030;
inline constexpr std::uint16_t b_material = 0x2031;
inline constexpr std::uint16_t plane = 0x2032;
inline constexpr std::uint16_t drawmode = 0x2033;
inline constexpr std::uint16_t decal = 0x2034;
inline constexpr std::uint16_t faceted = 0x2035;
inline constexpr std::uint16_t vertex = 0x2036;
inline constexpr std::uint16_t special = 0x2037;
inline constexpr std::uint16_t surface_reserved = 0x2038;
inline constexpr std::uint16_t lock_mode = 0x2039;
inline constexpr std::uint16_t dice_u = 0x2040;
inline constexpr std::uint16_t dice_v = 0x2041;
inline constexpr std::uint16_t thickness = 0x2042;
inline constexpr std::uint16_t font = 0x2043;
inline constexpr std::uint16_t text_scale = 0x2044;
inline constexpr std::uint16_t orientation = 0x2045;
inline constexpr std::uint16_t distance = 0x2046;
inline constexpr std::uint16_t reference = 0x2047;
inline constexpr std::uint16_t transition = 0x2048;
inline constexpr std::uint16_t texmap_attribute_0 = 0x2060;
inline constexpr std::uint16_t texmap_attribute_1 = 0x2061;
inline constexpr std::uint16_t texmap_size = 0x2062;
inline constexpr std::uint16_t boundary_attribute_first = 0x2070;
inline constexpr std::uint16_t boundary_attribute_last = 0x2072;
}  // namespace id

// Block header: a 16-bit word W (bits 0-13 id, bits 14-15 the width of the
// body length that follows), then the length of the body.
enum class length_width : std::uint8_t { u8 = 0, u16 = 1, u32 = 2, invalid = 3 };

constexpr std::uint16_t id_of(std::uint16_t word) { return word & 0x3FFF; }
constexpr length_width width_of(std::uint16_t word) { return static_cast<length_width>(word >> 14); }
constexpr std::uint16_t header_word(std::uint16_t block_id, length_width w) {
    return static_cast<std::uint16_t>((block_id & 0x3FFF) | (static_cast<unsigned>(w) << 14));
}
// Header bytes for a width: 3, 4 or 6; 0 for the invalid code.
constexpr std::uint32_t header_size(length_width w) {
    constexpr std::array<std::uint32_t, 4> sizes = {3, 4, 6, 0};
    return sizes[static_cast<unsigned>(w)];
}
// The narrowest width that holds a body length.
constexpr length_width narrowest_width(std::uint32_t length) {
    return length <= 0xFF ? length_width::u8 : length <= 0xFFFF ? length_width::u16 : length_width::u32;
}

constexpr bool is_null_block(std::uint16_t block_id) {
    return block_id == id::null_block || block_id == id::attribute_null;
}
constexpr bool is_vertex_block(std::uint16_t block_id) {
    return block_id >= id::vertex_first && block_id <= id::vertex_last;
}
constexpr bool is_attribute(std::uint16_t block_id) { return (block_id & 0x2000) != 0; }

// Blocks whose body is a sequence of complete blocks.
constexpr bool is_container(std::uint16_t block_id) {
    switch (block_id) {
    case id::header: case id::texture: case id::material: case id::ramp: case id::object:
    case id::lod: case id::patch: case id::polygon: case id::tristrip: case id::polystrip:
    case id::pmesh: case id::spherelist: case id::line: case id::text: case id::texmap:
    case id::boundary:
        return true;
    default:
        return false;
    }
}

// Vertex flags (bits 0-4 of a vertex block's id, and the VERTEX attribute).
namespace vertex_flag {
inline constexpr std::uint8_t normal = 0x01;
inline constexpr std::uint8_t rgba = 0x02;
inline constexpr std::uint8_t luminance = 0x04;
inline constexpr std::uint8_t texture_2d = 0x08;
inline constexpr std::uint8_t texture_3d = 0x10;
}  // namespace vertex_flag

constexpr std::uint8_t vertex_flags_of(std::uint16_t block_id) { return block_id & 0x1F; }
// Reals per vertex: x, y, z, then normal 3, colour 4, luminance 2, u v 2, u v w 3.
constexpr std::uint32_t reals_per_vertex(std::uint8_t flags) {
    return 3 + (flags & vertex_flag::normal ? 3 : 0) + (flags & vertex_flag::rgba ? 4 : 0) +
           (flags & vertex_flag::luminance ? 2 : 0) + (flags & vertex_flag::texture_2d ? 2 : 0) +
           (flags & vertex_flag::texture_3d ? 3 : 0);
}

// HEADER attribute values.
enum class precision_code : std::uint8_t { single = 0, double_ = 1 };
enum class filetype_code : std::uint8_t { geometry = 0, material = 1, texture = 2 };
enum class unit_code : std::uint8_t { inch = 0, mm = 1 };

// Codes of the other one-byte attributes. The texture modes of a MATERIAL
// and the material modes of a surface number DEFAULT and "named" the other
// way round.
enum class texture_mode : std::uint8_t { none = 0, default_ = 1, named = 2 };  // TEXTURE 0x21, ENVIRONMENT
enum class material_mode : std::uint8_t { none = 0, named = 1, default_ = 2, same_as_front = 3 };  // F_/B_MATERIAL
enum class scope_code : std::uint8_t { global = 0, local = 1 };
enum class plane_code : std::uint8_t { normal = 0, underlay = 1, overlay = 2 };
enum class drawmode_code : std::uint8_t { filled = 0, wireframe = 1, dotted = 2 };
enum class faceted_code : std::uint8_t { none = 0, backface = 1, frontface = 2, twofaced = 3 };
enum class font_code : std::uint8_t { quick = 0, bitmap = 1, vector = 2, polygonal_2d = 3, polygonal_3d = 4, texture = 5 };
enum class transition_code : std::uint8_t { snap = 0, blend = 1 };
enum class strip_kind : std::uint8_t { triangle = 3, quadrilateral = 4 };  // STRIP_LIST

// The code tables of the texture attributes: the names of the codes that a
// reader accepts, indexed from the table's first code.
struct code_table {
    std::uint8_t first;
    std::array<std::string_view, 9> names;
    std::uint8_t count;
    constexpr bool accepts(int code) const { return code >= first && code < first + count; }
    constexpr std::string_view name_of(int code) const { return accepts(code) ? names[code - first] : ""; }
};

inline constexpr code_table minify_codes = {
    1,
    {"POINT_SAMPLED", "BILINEAR", "TRILINEAR", "MIP_MAP_LINEAR", "MIP_MAP_BILINEAR", "MIP_MAP_TRILINEAR",
     "MIP_MAP_QUADLINEAR", "MIP_MAP_POINT_SAMPLED"},
    8};
inline constexpr code_table magnify_codes = {1, {"POINT_SAMPLED", "BILINEAR", "TRILINEAR", "BICUBIC", "SHARPEN"}, 5};
inline constexpr code_table alpha_codes = {0, {"BLEND", "CUT", "BLEND_CUT"}, 3};
inline constexpr code_table wrap_codes = {0, {"REPEAT", "CLAMP", "SELECT"}, 3};
inline constexpr code_table detail_codes = {0, {"none", "ADD", "MODULATE"}, 3};
inline constexpr code_table slice_mode_codes = {0, {"0", "1", "2", "3", "4", "5", "6", "7", "8"}, 9};

}  // namespace quf
