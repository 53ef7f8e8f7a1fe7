/*
 * Holds constant tables that say, per dialect and node kind, what each word of a flushed node
 * image means, and the lookups over them. A caller goes from a tag to a kind with kind_of_tag,
 * from the kind to a layout with image_layout, and from a name to a field with find_field. The
 * dialect matters in the first two steps, because both the tag numbers and some layouts differ.
 * The tables have static storage, so returned layout and field pointers stay valid and need no
 * freeing.
 */
#include "board/node_images.h"

#include <array>

namespace board {
namespace {

using K = NodeKind;
using W = WordKind;

// The offset counts bytes but the length counts 4-byte words: back_color at 60 with 3 words covers
// bytes 60 to 71, and the next field starts at 72.
constexpr ImageField val(std::string_view name, std::uint16_t offset, std::uint16_t words = 1) {
    return {name, offset, words, W::value, K::none};
}
// A handle is one word, and the kind given here says which sort of node it refers to.
constexpr ImageField ref(std::string_view name, std::uint16_t offset, NodeKind kind) {
    return {name, offset, 1, W::handle, kind};
}
// Pointer words are listed although the board cannot use them, so the fields of an image follow
// one another without gaps.
constexpr ImageField ptr(std::string_view name, std::uint16_t offset, std::uint16_t words = 1) {
    return {name, offset, words, W::host_pointer, K::none};
}

// Every image starts with the twin's handle and the node's tag.
#define IMAGE_HEAD val("remote", 0), val("tag", 4)

constexpr ImageField zone[] = {IMAGE_HEAD, val("view_enable", 8)};

// Serves as the whole view image outside soar, and as the front part of the soar one.
constexpr ImageField view_common[] = {
    IMAGE_HEAD,           ptr("next_node", 8),    ref("dcs", 12, K::dcs), val("view_id", 16),  val("pipe", 20),
    val("x0", 24),        val("y0", 28),          val("x1", 32),          val("y1", 36),       val("zeye", 40),
    val("x_size", 44),    val("y_size", 48),      val("hither_clip", 52), val("yon_clip", 56), val("back_color", 60, 3),
    val("fog_enable", 72), val("fog", 76, 5),     ptr("share_view", 96),
};
// Copies the common fields and appends one list handle at byte 100, right where share_view ends.
// The array size follows view_common, but the 100 does not: a change to the length of the common
// part must move it too.
constexpr auto view_soar = [] {
    std::array<ImageField, std::size(view_common) + 1> f{};
    for (std::size_t i = 0; i < std::size(view_common); ++i) f[i] = view_common[i];
    f.back() = {"display_2d", 100, 1, W::list_handle, K::none};
    return f;
}();

constexpr ImageField instance[] = {
    IMAGE_HEAD,
    ptr("next_node", 8),
    ref("dcs", 12, K::dcs),
    val("intersectmode", 16),
    val("visibility", 20),
    ref("object", 24, K::object),
    ref("forcelod", 28, K::lod),
    ref("f_material", 32, K::material),
    ref("b_material", 36, K::material),
    val("intersect_mask", 40),
};

// The matrix fills bytes 16 to 79, so traversal lands at 80; the lighting mask at the end makes
// this image 100 bytes long.
constexpr ImageField dcs_soar[] = {
    IMAGE_HEAD,         ptr("nodes", 8),    ref("zone", 12, K::zone), val("matrix", 16, 16), val("traversal", 80),
    ptr("parent", 84),  ptr("sibling", 88), ptr("child", 92),         val("lighting_mask", 96),
};
constexpr ImageField dcs_soarb[] = {
    IMAGE_HEAD,        ptr("nodes", 8),    ref("zone", 12, K::zone), val("matrix", 16, 16), val("traversal", 80),
    ptr("parent", 84), ptr("sibling", 88), ptr("child", 92),
};
// Traversal comes before the matrix here, which then fills bytes 20 to 83. The pointers stay at 84
// and the length stays 96 as in dcs_soarb, so the image length cannot tell these two apart; the
// dialect has to.
constexpr ImageField dcs_soard[] = {
    IMAGE_HEAD,        ptr("nodes", 8),    ref("zone", 12, K::zone), val("traversal", 16), val("matrix", 20, 16),
    ptr("parent", 84), ptr("sibling", 88), ptr("child", 92),
};

// The trailing lighting mask is the one difference from the shorter form below, as with the DCS.
constexpr ImageField light_soar[] = {
    IMAGE_HEAD,        ptr("next_node", 8),   ref("dcs", 12, K::dcs), val("light_type", 16), val("color", 20, 3),
    val("radius", 32, 2), val("umbra", 40, 2), val("lighting_mask", 48),
};
constexpr ImageField light_soarb[] = {
    IMAGE_HEAD,           ptr("next_node", 8), ref("dcs", 12, K::dcs), val("light_type", 16), val("color", 20, 3),
    val("radius", 32, 2), val("umbra", 40, 2),
};

// Sixteen range words push the last two fields to 104 and 108. The other form has a single range
// word, which brings them down to 44 and 48.
constexpr ImageField object_soar[] = {
    IMAGE_HEAD,         ptr("lod_list", 8, 4),      val("lod_hot_spot", 24, 4),
    val("lod_ranges", 40, 16), val("lod_fade_range", 104), val("invalid_lods", 108),
};
constexpr ImageField object_soarb[] = {
    IMAGE_HEAD,         ptr("lod_list", 8, 4),     val("lod_hot_spot", 24, 4),
    val("lod_range", 40), val("lod_fade_range", 44), val("invalid_lods", 48),
};

constexpr ImageField lod_soar[] = {
    IMAGE_HEAD, val("bounds", 8, 8), ref("parent", 40, K::object), ptr("geogroup_list", 44, 4), val("hot_spot", 60, 3),
};
// switch_in and switch_out take bytes 60 to 67, so hot_spot moves from 60 to 68 and the image
// grows from 72 to 80 bytes.
constexpr ImageField lod_soarb[] = {
    IMAGE_HEAD,           val("bounds", 8, 8),    ref("parent", 40, K::object), ptr("geogroup_list", 44, 4),
    val("switch_in", 60), val("switch_out", 64), val("hot_spot", 68, 3),
};

constexpr ImageField geogroup[] = {
    IMAGE_HEAD,
    val("bounds", 8, 8),
    ref("parent", 40, K::lod),
    val("draw_mode", 44),
    ptr("geometry_list", 48, 4),
    ref("f_material", 64, K::material),
    ref("b_material", 68, K::material),
    val("decal_offs", 72),
    val("lock", 76),
};

// The parent handle sits in the middle at byte 20, unlike the LOD and geogroup images, which have
// it at 40 behind the bounds.
constexpr ImageField geometry[] = {
    IMAGE_HEAD,           val("geometry_type", 8),  val("vertex_type", 12), val("num_vertices", 16),
    ref("parent", 20, K::geogroup), ptr("connections", 24), ptr("vertices", 28),
};

constexpr ImageField material[] = {
    IMAGE_HEAD,           ref("texture", 8, K::texture), val("immunity", 12),     ref("ramp", 16, K::ramp),
    val("emissive", 20, 3), val("ambient", 32, 3),       val("diffuse", 44, 3),   val("opacity", 56, 3),
    val("specular", 68, 4), val("dither", 84),
};

// Matches the other texture form up to byte 55. Word 56 is bitslice here and animate_behaviour
// there, so it must be read through the right layout.
constexpr ImageField texture_soar[] = {
    IMAGE_HEAD,         ref("texmap", 8, K::texmap), val("minify", 12),      val("magnify", 16), val("alpha", 20),
    val("wrap_u", 24),  val("wrap_v", 28),           val("detail", 32),      val("u0", 36),      val("v0", 40),
    val("rate_u", 44),  val("rate_v", 48),           val("animate_time", 52), val("bitslice", 56), val("delta_size", 60),
    val("delta_offs", 64),
};
constexpr ImageField texture_soarb[] = {
    IMAGE_HEAD,        ref("texmap", 8, K::texmap), val("minify", 12),       val("magnify", 16), val("alpha", 20),
    val("wrap_u", 24), val("wrap_v", 28),           val("detail", 32),       val("u0", 36),      val("v0", 40),
    val("rate_u", 44), val("rate_v", 48),           val("animate_time", 52), val("animate_behaviour", 56),
};

constexpr ImageField texmap[] = {
    IMAGE_HEAD, ptr("texels", 8), val("u_size", 12), val("v_size", 16), val("bits_per_texel", 20), val("alpha", 24),
};

constexpr ImageField ramp[] = {IMAGE_HEAD, val("color0", 8, 3), val("color1", 20, 3), val("cntl_word", 32)};

#undef IMAGE_HEAD

// The byte lengths are written by hand and equal the end of the last field: dither at 84 plus one
// word gives 88 for a material. A change to a table's end needs the same change here.
constexpr ImageLayout zone_l{K::zone, 12, zone};
constexpr ImageLayout view_soar_l{K::view, 104, view_soar};
constexpr ImageLayout view_soarb_l{K::view, 100, view_common};
constexpr ImageLayout instance_l{K::instance, 44, instance};
constexpr ImageLayout dcs_soar_l{K::dcs, 100, dcs_soar};
constexpr ImageLayout dcs_soarb_l{K::dcs, 96, dcs_soarb};
constexpr ImageLayout dcs_soard_l{K::dcs, 96, dcs_soard};
constexpr ImageLayout light_soar_l{K::light, 52, light_soar};
constexpr ImageLayout light_soarb_l{K::light, 48, light_soarb};
constexpr ImageLayout object_soar_l{K::object, 112, object_soar};
constexpr ImageLayout object_soarb_l{K::object, 52, object_soarb};
constexpr ImageLayout lod_soar_l{K::lod, 72, lod_soar};
constexpr ImageLayout lod_soarb_l{K::lod, 80, lod_soarb};
constexpr ImageLayout geogroup_l{K::geogroup, 80, geogroup};
constexpr ImageLayout geometry_l{K::geometry, 32, geometry};
constexpr ImageLayout material_l{K::material, 88, material};
constexpr ImageLayout texture_soar_l{K::texture, 68, texture_soar};
constexpr ImageLayout texture_soarb_l{K::texture, 60, texture_soarb};
constexpr ImageLayout texmap_l{K::texmap, 28, texmap};
constexpr ImageLayout ramp_l{K::ramp, 36, ramp};

// Tags by kind (index = NodeKind) in the two numberings.
constexpr std::int32_t tags_first[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1};
// lmodel takes tag 6, and the kinds from light to ramp move up by one, so light is 7 and ramp is
// 15.
constexpr std::int32_t tags_lmodel[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6};

const std::int32_t* tags(ImageDialect d) { return d == ImageDialect::soarg ? tags_lmodel : tags_first; }

}  // namespace

std::string_view kind_name(NodeKind kind) {
    // Indexed by the enum value, so the names must stay in the order of NodeKind.
    constexpr std::string_view names[] = {"none",     "scene",    "zone",     "view",     "instance", "dcs",
                                          "light",    "object",   "lod",      "geogroup", "geometry", "material",
                                          "texture",  "texmap",   "ramp",     "lmodel"};
    return names[static_cast<int>(kind)];
}

// Tag 6 gives light under soarb but lmodel under soarg, and tag 15 gives none or ramp. The test
// for a positive tag keeps -1, the mark for a kind without a tag, from matching lmodel in the
// first numbering. Unknown tags give none.
NodeKind kind_of_tag(ImageDialect dialect, std::int32_t tag) {
    const std::int32_t* t = tags(dialect);
    for (int k = 1; k <= static_cast<int>(NodeKind::lmodel); ++k)
        if (t[k] == tag && tag > 0) return static_cast<NodeKind>(k);
    return NodeKind::none;
}

// Gives -1 for lmodel in dialects other than soarg, and 0 for none.
std::int32_t tag_of_kind(ImageDialect dialect, NodeKind kind) { return tags(dialect)[static_cast<int>(kind)]; }

const ImageLayout* image_layout(ImageDialect d, NodeKind kind) {
    // Most kinds that vary do so only between soar and the rest; the DCS alone has a third form.
    const bool soar = d == ImageDialect::soar;
    switch (kind) {
        case K::zone: return &zone_l;
        case K::view: return soar ? &view_soar_l : &view_soarb_l;
        case K::instance: return &instance_l;
        // Both soard and soarg reach the last layout, since they differ in tags and not in the DCS
        // image.
        case K::dcs: return soar ? &dcs_soar_l : d == ImageDialect::soarb ? &dcs_soarb_l : &dcs_soard_l;
        case K::light: return soar ? &light_soar_l : &light_soarb_l;
        case K::object: return soar ? &object_soar_l : &object_soarb_l;
        case K::lod: return soar ? &lod_soar_l : &lod_soarb_l;
        case K::geogroup: return &geogroup_l;
        case K::geometry: return &geometry_l;
        case K::material: return &material_l;
        case K::texture: return soar ? &texture_soar_l : &texture_soarb_l;
        case K::texmap: return &texmap_l;
        case K::ramp: return &ramp_l;
        default: return nullptr;
    }
}

// Names are compared exactly and may exist in one dialect only: lod_ranges is found in the soar
// object, lod_range in the other. Callers must expect null for a name the layout lacks.
const ImageField* find_field(const ImageLayout& layout, std::string_view name) {
    for (const ImageField& f : layout.fields)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace board
