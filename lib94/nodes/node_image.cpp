/*
 * Builds the bytes that a flush sends for one node. node_image sizes a zero-filled buffer for the
 * current edition, writes the handle and type code, then lets write_fields add the words of the
 * node's type. Offsets in write_fields count from the start of the board's node record, and Image
 * takes off 32 to get buffer positions. A word that nothing writes stays 0, which is how host
 * pointers travel.
 */
#include "lib94/nodes/node_image.h"

#include <bit>

#include "lib/link/endian.h"

namespace gex94 {
namespace {

// Writes at node offsets (the image starts at byte 32 of the node).
class Image {
public:
    // Zero-filling is part of the format: skipped words, such as a list header's, must go out as
    // 0.
    explicit Image(std::size_t bytes) : bytes_(bytes, 0) {}
    void word(int node_offset, std::uint32_t v) { put_word(bytes_, static_cast<std::size_t>(node_offset - image_start), v); }
    void word(int node_offset, std::int32_t v) { word(node_offset, static_cast<std::uint32_t>(v)); }
    // The bit pattern travels, not a converted number: 1.0f goes as 0x3F800000.
    void word(int node_offset, float v) { word(node_offset, std::bit_cast<std::uint32_t>(v)); }
    void ref(int node_offset, const gex_node* n) { word(node_offset, remote_of(n)); }
    template <std::size_t N>
    void floats(int node_offset, const float (&v)[N]) {
        for (std::size_t i = 0; i < N; ++i) word(node_offset + 4 * static_cast<int>(i), v[i]);
    }
    // Row by row: in a view, whose matrix starts at 40, m[3][0] lands at 40 + 48 = 88.
    void matrix(int node_offset, const gex_MATRIX& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) word(node_offset + 16 * r + 4 * c, m[r][c]);
    }
    // A list header travels as four host words: all host pointers, so 0.
    void list(int, const gex_superlist&) {}
    // Moves the buffer out, so call it once, after the last write.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// The casts rely on type_check naming the node's real type. Offsets must agree with the sizes in
// type_table, because put_word drops a word past the end without any sign.
void write_fields(const gex_node& n, Image& out, Edition edition) {
    switch (n.type_check) {
    case gex94_type_zone: {
        const auto& z = static_cast<const gex_ZONE&>(n);
        out.ref(40, z.root_dcs);
        out.ref(44, z.lmodel);
        out.word(48, z.enable);
        break;
    }
    case gex94_type_view: {
        const auto& v = static_cast<const gex_VIEW&>(n);
        out.matrix(40, v.matrix);
        out.word(104, v.view_word);
        out.word(108, v.x0);
        out.word(112, v.y0);
        out.word(116, v.x1);
        out.word(120, v.y1);
        out.word(124, v.zeye);
        out.word(128, v.x_size);
        out.word(132, v.y_size);
        out.word(136, v.hither_clip);
        out.word(140, v.yon_clip);
        out.floats(144, v.back_color);
        out.word(156, v.fog_enable);
        out.floats(160, v.fog);
        out.list(180, v.zone_list);
        break;
    }
    case gex94_type_instance: {
        const auto& i = static_cast<const gex_INSTANCE&>(n);
        // Word 40 is skipped: it is the place of dcs, a host pointer.
        out.word(44, i.billboard);
        out.word(48, i.intersect);
        out.ref(52, i.object);
        out.ref(56, i.forcelod);
        out.ref(60, i.f_material);
        out.ref(64, i.b_material);
        out.ref(68, i.f_texture);
        out.ref(72, i.b_texture);
        break;
    }
    case gex94_type_dcs: {
        const auto& d = static_cast<const gex_DCS&>(n);
        out.ref(40, d.node);
        out.matrix(44, d.matrix);
        out.word(108, d.traversal);
        // Words 116 to 124 stay 0 for back, sibling and child, so the tree links do not reach the
        // board through this image.
        out.word(112, d.dcs_word);
        break;
    }
    case gex94_type_light: {
        const auto& l = static_cast<const gex_LIGHT&>(n);
        out.ref(40, l.dcs);
        out.word(44, l.light_type);
        out.floats(48, l.color);
        out.floats(60, l.radius);
        out.floats(68, l.umbra);
        break;
    }
    case gex94_type_lod: {
        const auto& l = static_cast<const gex_LOD&>(n);
        out.floats(40, l.bounds);
        out.ref(72, l.parent);
        out.word(92, l.switch_in);
        out.word(96, l.switch_out);
        // Present only in the longer record: 100 + 3 * 4 = 112 bytes.
        if (has_lod_extensions(edition)) out.floats(100, l.hot_spot);
        break;
    }
    case gex94_type_geogroup: {
        const auto& g = static_cast<const gex_GEOGROUP&>(n);
        out.floats(40, g.bounds);
        out.ref(72, g.parent);
        out.word(76, g.vertex_format);
        // Words 80 to 92 between vertex_format and here belong to geometry_list and stay 0.
        out.ref(96, g.f_material);
        out.ref(100, g.b_material);
        if (has_lod_extensions(edition)) {
            out.word(104, g.decal_offs);
            out.word(108, g.lock);
        }
        break;
    }
    case gex94_type_geometry: {
        const auto& g = static_cast<const gex_GEOMETRY&>(n);
        out.word(40, g.geometry_type);
        // Words 48 and 52 stay 0: the block chains are host memory.
        out.ref(44, g.parent);
        break;
    }
    case gex94_type_material: {
        const auto& m = static_cast<const gex_MATERIAL&>(n);
        out.ref(40, m.texture);
        out.floats(44, m.emissive);
        out.floats(56, m.ambient);
        out.floats(68, m.diffuse);
        out.floats(80, m.opacity);
        out.floats(92, m.specular);
        out.ref(108, m.ramp);
        break;
    }
    case gex94_type_texmap: {
        const auto& t = static_cast<const gex_TEXMAP&>(n);
        // Word 40 stands for the texel buffer and stays 0; the image carries the map's dimensions,
        // not its texels.
        out.word(44, t.u_size);
        out.word(48, t.v_size);
        out.word(52, t.bits_per_texel);
        break;
    }
    case gex94_type_texture: {
        const auto& t = static_cast<const gex_TEXTURE&>(n);
        out.ref(40, t.texmap);
        out.word(44, t.minify);
        out.word(48, t.magnify);
        out.word(52, t.alpha);
        out.word(56, t.wrap_u);
        out.word(60, t.wrap_v);
        out.word(64, t.detail);
        out.word(68, t.u0);
        out.word(72, t.v0);
        out.word(76, t.rate_u);
        out.word(80, t.rate_v);
        out.word(84, t.word_84);
        out.word(88, t.word_88);
        break;
    }
    case gex94_type_ramp: {
        const auto& r = static_cast<const gex_RAMP&>(n);
        out.floats(40, r.color0);
        out.floats(52, r.color1);
        break;
    }
    default:  // lighting model and object: a list header only; local-only types
        break;
    }
}

}  // namespace

void put_word(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value) {
    put_word(out, offset, static_cast<std::int32_t>(value));
}
void put_word(std::vector<std::uint8_t>& out, std::size_t offset, std::int32_t value) {
    // A word is written whole or not at all. In a zone's 20-byte image offset 16 still fits (16 +
    // 4 = 20), offset 20 does not.
    if (offset + 4 <= out.size()) put_int32(out.data() + offset, value);
}
void put_word(std::vector<std::uint8_t>& out, std::size_t offset, float value) {
    if (offset + 4 <= out.size()) put_float32(out.data() + offset, value);
}

std::vector<std::uint8_t> node_image(const gex_node& node) {
    // Read once, so that the buffer size and the choice of fields follow the same edition.
    const Edition edition = current_edition();
    const int size = node_size(node.type_check, edition);
    // Besides catching codes of size 0, this keeps the subtraction below from going negative and
    // wrapping to a huge size.
    if (size <= image_start) return {};
    Image out(static_cast<std::size_t>(size - image_start));
    out.word(32, node.remote);
    out.word(36, static_cast<std::int32_t>(node.type_check));
    write_fields(node, out, edition);
    return out.take();
}

}  // namespace gex94
