/*
 * Turns a node into the block of words sent to the board, driven by constant tables that give each
 * field's place in each family of builds. write_node_image picks the table by node type and
 * current build, then calls each field's writer, which reads the member and stores it through
 * ImageWriter. Table offsets count from the start of a node with a 16-byte header; questions about
 * the node take 4 off for short-header builds, while the image takes 8 off in every build. Sizes
 * and field offsets are answered from the same tables, so they agree with the image.
 */
#include "node_layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace gex {
namespace {

// Splits a pointer-to-member type into the class that declares the field and the field's own type,
// so a table entry needs to name only the member.
template <class M>
struct member_traits;
template <class C, class T>
struct member_traits<T C::*> {
    using owner = C;
    using type = T;
};

// One function is made for each member, which lets a table hold plain function pointers. The
// static_cast is unchecked: the table must belong to the node's real type. The overloads of put
// follow the member's type; bounds, a float[4][2], recurses down to single floats, and its [1][1]
// lands 12 bytes after offset.
template <auto Member>
void write_value(const gex_node& node, ImageWriter& out, std::size_t offset) {
    using Owner = typename member_traits<decltype(Member)>::owner;
    out.put(offset, static_cast<const Owner&>(node).*Member);
}

// Stores the handle the lookup gives at this moment, not the host address. With the default lookup
// that is the target's remote, or 0 for a null reference, so the target needs its handle before
// this image is built.
template <auto Member>
void write_node_ref(const gex_node& node, ImageWriter& out, std::size_t offset) {
    using Owner = typename member_traits<decltype(Member)>::owner;
    out.word(offset, out.handles().node_handle(static_cast<const Owner&>(node).*Member));
}

template <auto Member>
void write_display_ref(const gex_node& node, ImageWriter& out, std::size_t offset) {
    using Owner = typename member_traits<decltype(Member)>::owner;
    out.word(offset, out.handles().display_handle(static_cast<const Owner&>(node).*Member));
}

template <auto Member>
constexpr FieldLayout value(const char* name, std::uint16_t offset) {
    using T = typename member_traits<decltype(Member)>::type;
    // Images are made of 4-byte words, so a bool or 16-bit member is refused at compile time. A
    // float[3] gives 12 / 4 = 3 words.
    static_assert(sizeof(T) % 4 == 0);
    return {name, offset, static_cast<std::uint16_t>(sizeof(T) / 4), FieldKind::value, &write_value<Member>};
}

template <auto Member>
constexpr FieldLayout node_ref(const char* name, std::uint16_t offset) {
    return {name, offset, 1, FieldKind::node_ref, &write_node_ref<Member>};
}

template <auto Member>
constexpr FieldLayout display_ref(const char* name, std::uint16_t offset) {
    return {name, offset, 1, FieldKind::display_ref, &write_display_ref<Member>};
}

// With no writer, write_node_image skips the field and its bytes keep the zeros of the initial
// fill. The entry still lets field_offset find the field.
constexpr FieldLayout host_pointer(const char* name, std::uint16_t offset, std::uint16_t words = 1) {
    return {name, offset, words, FieldKind::host_pointer, nullptr};
}

// A superlist is four host words (owner, cursor, head, tail).
constexpr FieldLayout superlist(const char* name, std::uint16_t offset) { return host_pointer(name, offset, 4); }

// ---- zone, instance, geogroup, geometry, material, texmap, ramp: one layout in all builds

constexpr FieldLayout zone_fields[] = {
    value<&gex_ZONE::view_enable>("view_enable", 16),
};

// The last field ends at 48 + 4 = 52, the size given in the layout sets. A field added beyond that
// size would have its words dropped by ImageWriter::word, so table and size must change together.
constexpr FieldLayout instance_fields[] = {
    host_pointer("next_node", 16),
    node_ref<&gex_INSTANCE::dcs>("dcs", 20),
    value<&gex_INSTANCE::intersectmode>("intersectmode", 24),
    value<&gex_INSTANCE::visibility>("visibility", 28),
    node_ref<&gex_INSTANCE::object>("object", 32),
    node_ref<&gex_INSTANCE::forcelod>("forcelod", 36),
    node_ref<&gex_INSTANCE::f_material>("f_material", 40),
    node_ref<&gex_INSTANCE::b_material>("b_material", 44),
    value<&gex_INSTANCE::intersect_mask>("intersect_mask", 48),
};

constexpr FieldLayout geogroup_fields[] = {
    value<&gex_GEOGROUP::bounds>("bounds", 16),
    node_ref<&gex_GEOGROUP::parent>("parent", 48),
    value<&gex_GEOGROUP::draw_mode>("draw_mode", 52),
    superlist("geometry_list", 56),
    node_ref<&gex_GEOGROUP::f_material>("f_material", 72),
    node_ref<&gex_GEOGROUP::b_material>("b_material", 76),
    value<&gex_GEOGROUP::decal_offs>("decal_offs", 80),
    value<&gex_GEOGROUP::lock>("lock", 84),
};

// connections and vertices go out as 0: this image carries the types and the vertex count, not the
// vertex data.
constexpr FieldLayout geometry_fields[] = {
    value<&gex_GEOMETRY::geometry_type>("geometry_type", 16),
    value<&gex_GEOMETRY::vertex_type>("vertex_type", 20),
    value<&gex_GEOMETRY::num_vertices>("num_vertices", 24),
    node_ref<&gex_GEOMETRY::parent>("parent", 28),
    host_pointer("connections", 32),
    host_pointer("vertices", 36),
};

constexpr FieldLayout material_fields[] = {
    node_ref<&gex_MATERIAL::texture>("texture", 16),
    value<&gex_MATERIAL::immunity>("immunity", 20),
    node_ref<&gex_MATERIAL::ramp>("ramp", 24),
    value<&gex_MATERIAL::emissive>("emissive", 28),
    value<&gex_MATERIAL::ambient>("ambient", 40),
    value<&gex_MATERIAL::diffuse>("diffuse", 52),
    value<&gex_MATERIAL::opacity>("opacity", 64),
    value<&gex_MATERIAL::specular>("specular", 76),
    value<&gex_MATERIAL::dither>("dither", 92),
};

constexpr FieldLayout texmap_fields[] = {
    host_pointer("texels", 16),
    value<&gex_TEXMAP::u_size>("u_size", 20),
    value<&gex_TEXMAP::v_size>("v_size", 24),
    value<&gex_TEXMAP::bits_per_texel>("bits_per_texel", 28),
    value<&gex_TEXMAP::alpha>("alpha", 32),
};

constexpr FieldLayout ramp_fields[] = {
    value<&gex_RAMP::color0>("color0", 16),
    value<&gex_RAMP::color1>("color1", 28),
    value<&gex_RAMP::cntl_word>("cntl_word", 40),
};

// All four fields are host lists, so a scene's image is its handle, its tag and 64 zero bytes.
constexpr FieldLayout scene_fields[] = {
    superlist("zones", 16),
    superlist("views", 32),
    superlist("dcss", 48),
    superlist("lights", 64),
};

// ---- view

constexpr FieldLayout view_common[] = {
    host_pointer("next_node", 16),
    node_ref<&gex_VIEW::dcs>("dcs", 20),
    value<&gex_VIEW::view_id>("view_id", 24),
    value<&gex_VIEW::pipe>("pipe", 28),
    value<&gex_VIEW::x0>("x0", 32),
    value<&gex_VIEW::y0>("y0", 36),
    value<&gex_VIEW::x1>("x1", 40),
    value<&gex_VIEW::y1>("y1", 44),
    value<&gex_VIEW::zeye>("zeye", 48),
    value<&gex_VIEW::x_size>("x_size", 52),
    value<&gex_VIEW::y_size>("y_size", 56),
    value<&gex_VIEW::hither_clip>("hither_clip", 60),
    value<&gex_VIEW::yon_clip>("yon_clip", 64),
    value<&gex_VIEW::back_color>("back_color", 68),
    value<&gex_VIEW::fog_enable>("fog_enable", 80),
    value<&gex_VIEW::fog>("fog", 84),
    host_pointer("share_view", 104),
    display_ref<&gex_VIEW::display_2d>("display_2d", 108),
};
constexpr std::span<const FieldLayout> view_soar{view_common};
// The same table without its last entry, display_2d, so the older view ends at 108. Keep
// display_2d last: an entry appended after it would change which field the older builds lose.
constexpr std::span<const FieldLayout> view_older = view_soar.first(std::size(view_common) - 1);

// ---- DCS

constexpr FieldLayout dcs_soar_fields[] = {
    host_pointer("nodes", 16),
    node_ref<&gex_DCS::zone>("zone", 20),
    value<&gex_DCS::matrix>("matrix", 24),
    value<&gex_DCS::traversal>("traversal", 88),
    host_pointer("parent", 92),
    host_pointer("sibling", 96),
    host_pointer("child", 100),
    value<&gex_DCS::lighting_mask>("lighting_mask", 104),
};
// The first seven entries leave out lighting_mask, ending the record at 100 + 4 = 104. Inserting
// an entry earlier in the table shifts what this count covers; light_older depends on its order in
// the same way.
constexpr std::span<const FieldLayout> dcs_bc = std::span<const FieldLayout>{dcs_soar_fields}.first(7);

// The same words as dcs_bc with traversal ahead of the matrix: 24 + 4 puts the matrix at 28, and
// its 64 bytes end at 92, so parent, sibling and child keep their offsets.
constexpr FieldLayout dcs_d_fields[] = {
    host_pointer("nodes", 16),
    node_ref<&gex_DCS::zone>("zone", 20),
    value<&gex_DCS::traversal>("traversal", 24),
    value<&gex_DCS::matrix>("matrix", 28),
    host_pointer("parent", 92),
    host_pointer("sibling", 96),
    host_pointer("child", 100),
};

// ---- light

constexpr FieldLayout light_fields[] = {
    host_pointer("next_node", 16),
    node_ref<&gex_LIGHT::dcs>("dcs", 20),
    value<&gex_LIGHT::light_type>("light_type", 24),
    value<&gex_LIGHT::color>("color", 28),
    value<&gex_LIGHT::radius>("radius", 40),
    value<&gex_LIGHT::umbra>("umbra", 48),
    value<&gex_LIGHT::lighting_mask>("lighting_mask", 56),
};
constexpr std::span<const FieldLayout> light_older = std::span<const FieldLayout>{light_fields}.first(6);

// ---- object

constexpr FieldLayout object_soar_fields[] = {
    superlist("lod_list", 16),
    value<&gex_OBJECT::lod_hot_spot>("lod_hot_spot", 32),
    value<&gex_OBJECT::lod_ranges>("lod_ranges", 48),
    value<&gex_OBJECT::lod_fade_range>("lod_fade_range", 112),
    value<&gex_OBJECT::invalid_lods>("invalid_lods", 116),
};

// Has one lod_range word at 48 where soar has the 64 bytes of lod_ranges, so the two fields after
// it sit 60 lower: 112 becomes 52 and 116 becomes 56.
constexpr FieldLayout object_older_fields[] = {
    superlist("lod_list", 16),
    value<&gex_OBJECT::lod_hot_spot>("lod_hot_spot", 32),
    value<&gex_OBJECT::lod_range>("lod_range", 48),
    value<&gex_OBJECT::lod_fade_range>("lod_fade_range", 52),
    value<&gex_OBJECT::invalid_lods>("invalid_lods", 56),
};

// ---- LOD

constexpr FieldLayout lod_soar_fields[] = {
    value<&gex_LOD::bounds>("bounds", 16),
    node_ref<&gex_LOD::parent>("parent", 48),
    superlist("geogroup_list", 52),
    value<&gex_LOD::hot_spot>("hot_spot", 68),
};

// The two switch words push hot_spot from 68 to 76 and the size from 80 to 88.
constexpr FieldLayout lod_older_fields[] = {
    value<&gex_LOD::bounds>("bounds", 16),
    node_ref<&gex_LOD::parent>("parent", 48),
    superlist("geogroup_list", 52),
    value<&gex_LOD::switch_in>("switch_in", 68),
    value<&gex_LOD::switch_out>("switch_out", 72),
    value<&gex_LOD::hot_spot>("hot_spot", 76),
};

// ---- texture

constexpr FieldLayout texture_common[] = {
    node_ref<&gex_TEXTURE::texmap>("texmap", 16),
    value<&gex_TEXTURE::minify>("minify", 20),
    value<&gex_TEXTURE::magnify>("magnify", 24),
    value<&gex_TEXTURE::alpha>("alpha", 28),
    value<&gex_TEXTURE::wrap_u>("wrap_u", 32),
    value<&gex_TEXTURE::wrap_v>("wrap_v", 36),
    value<&gex_TEXTURE::detail>("detail", 40),
    value<&gex_TEXTURE::u0>("u0", 44),
    value<&gex_TEXTURE::v0>("v0", 48),
    value<&gex_TEXTURE::rate_u>("rate_u", 52),
    value<&gex_TEXTURE::rate_v>("rate_v", 56),
    value<&gex_TEXTURE::animate_time>("animate_time", 60),
    value<&gex_TEXTURE::bitslice>("bitslice", 64),
    value<&gex_TEXTURE::delta_size>("delta_size", 68),
    value<&gex_TEXTURE::delta_offs>("delta_offs", 72),
};

// Not a prefix of texture_common: offset 64 holds animate_behaviour instead of bitslice, and the
// two delta words are absent, which makes the size 68 instead of 76.
constexpr FieldLayout texture_older_fields[] = {
    node_ref<&gex_TEXTURE::texmap>("texmap", 16),
    value<&gex_TEXTURE::minify>("minify", 20),
    value<&gex_TEXTURE::magnify>("magnify", 24),
    value<&gex_TEXTURE::alpha>("alpha", 28),
    value<&gex_TEXTURE::wrap_u>("wrap_u", 32),
    value<&gex_TEXTURE::wrap_v>("wrap_v", 36),
    value<&gex_TEXTURE::detail>("detail", 40),
    value<&gex_TEXTURE::u0>("u0", 44),
    value<&gex_TEXTURE::v0>("v0", 48),
    value<&gex_TEXTURE::rate_u>("rate_u", 52),
    value<&gex_TEXTURE::rate_v>("rate_v", 56),
    value<&gex_TEXTURE::animate_time>("animate_time", 60),
    value<&gex_TEXTURE::animate_behaviour>("animate_behaviour", 64),
};

// ---- the three families of layouts, indexed by the library's type numbers

using LayoutSet = std::array<NodeLayout, 15>;

// Fills index 0 so that a type number can index a set directly; node_layout turns that number away
// before it gets here.
constexpr NodeLayout none{gex_type_error, 0, {}};

// An entry's position must equal its type number, since node_layout indexes without comparing the
// type stored in the entry.
constexpr LayoutSet soar_layouts = {{
    none,
    {gex_type_scene, 80, scene_fields},
    {gex_type_zones, 20, zone_fields},
    {gex_type_view, 112, view_soar},
    {gex_type_instance, 52, instance_fields},
    {gex_type_dcs, 108, dcs_soar_fields},
    {gex_type_light, 60, light_fields},
    {gex_type_object, 120, object_soar_fields},
    {gex_type_lod, 80, lod_soar_fields},
    {gex_type_geogroup, 88, geogroup_fields},
    {gex_type_geometry, 40, geometry_fields},
    {gex_type_material, 96, material_fields},
    {gex_type_texture, 76, texture_common},
    {gex_type_texmap, 36, texmap_fields},
    {gex_type_ramp, 44, ramp_fields},
}};

constexpr LayoutSet bc_layouts = {{
    none,
    {gex_type_scene, 80, scene_fields},
    {gex_type_zones, 20, zone_fields},
    {gex_type_view, 108, view_older},
    {gex_type_instance, 52, instance_fields},
    {gex_type_dcs, 104, dcs_bc},
    {gex_type_light, 56, light_older},
    {gex_type_object, 60, object_older_fields},
    {gex_type_lod, 88, lod_older_fields},
    {gex_type_geogroup, 88, geogroup_fields},
    {gex_type_geometry, 40, geometry_fields},
    {gex_type_material, 96, material_fields},
    {gex_type_texture, 68, texture_older_fields},
    {gex_type_texmap, 36, texmap_fields},
    {gex_type_ramp, 44, ramp_fields},
}};

// soard to soark: as soarb, with the DCS's traversal word before its matrix.
constexpr LayoutSet d_layouts = [] {
    // Starting from a copy means a change to the bc set reaches these builds too, apart from the
    // DCS entry.
    LayoutSet set = bc_layouts;
    set[gex_type_dcs] = {gex_type_dcs, 104, dcs_d_fields};
    return set;
}();

const LayoutSet& layouts_of(Build build) {
    if (!is_older(build)) return soar_layouts;
    if (is_bc(build)) return bc_layouts;
    return d_layouts;
}

// The image starts at `remote`: byte 8 of a 16-byte header, byte 4 of a
// 12-byte one whose fields all lie 4 lower, so table offsets less 8 are image
// offsets in every build.
constexpr std::size_t image_start_in_table = 8;

}  // namespace

// The range check comes before the indexing, so a type outside the set gives null instead of a
// read past the array. The result points at constant data that callers must not free.
const NodeLayout* node_layout(gex_TYPE type, Build build) {
    if (type <= gex_type_error || type > gex_type_ramp) return nullptr;
    return &layouts_of(build)[type];
}

std::size_t header_size(Build build) { return has_short_header(build) ? 12 : 16; }

std::size_t node_size(gex_TYPE type, Build build) {
    const NodeLayout* layout = node_layout(type, build);
    if (!layout) return 0;
    return layout->size - (has_short_header(build) ? 4 : 0);
}

// Needs no short-header correction: an instance is 52 or 48 bytes, and 52 - 8 and 48 - 4 both give
// 44.
std::size_t image_size(gex_TYPE type, Build build) {
    const NodeLayout* layout = node_layout(type, build);
    return layout ? layout->size - image_start_in_table : 0;
}

// Answers in node offsets, not image offsets. A LOD's hot_spot is at 68 in soar, at 76 in older
// builds with a 16-byte header and at 72 in those with a short one. The name must not be null, as
// strcmp reads it.
int field_offset(gex_TYPE type, Build build, const char* name) {
    const NodeLayout* layout = node_layout(type, build);
    if (!layout) return -1;
    for (const FieldLayout& field : layout->fields)
        if (std::strcmp(field.name, name) == 0) return field.offset - (has_short_header(build) ? 4 : 0);
    return -1;
}

// Writes the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12. A word
// that would not fit whole is dropped without a report, so a short buffer loses its last fields
// rather than being overrun.
void ImageWriter::word(std::size_t image_offset, std::uint32_t value) {
    if (image_offset + 4 > image_.size()) return;
    for (int i = 0; i < 4; ++i) image_[image_offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Keeps the bit pattern, not the numeric value: 1.0f goes out as 0x3F800000, where a cast to an
// integer would send 1.
void ImageWriter::put(std::size_t image_offset, float value) { word(image_offset, std::bit_cast<std::uint32_t>(value)); }

void write_node_image(const gex_node& node, std::span<std::uint8_t> image, const HandleLookup& handles) {
    // Must come first: host pointers, and words no field covers, get their zeros only from this.
    std::fill(image.begin(), image.end(), std::uint8_t{0});
    Build build = current_build();
    const NodeLayout* layout = node_layout(node.type_check, build);
    ImageWriter out(image, handles);
    // These two words head every image. Fields start at table offset 16, which is image offset 8,
    // right after them.
    out.word(0, node.remote);
    out.put(4, gex_wire_tag(node.type_check));
    if (!layout) return;
    for (const FieldLayout& field : layout->fields)
        if (field.write) field.write(node, out, field.offset - image_start_in_table);
}

// The buffer is sized for the current build and write_node_image asks for that build again, so it
// must not change in between.
std::vector<std::uint8_t> node_image(const gex_node& node, const HandleLookup& handles) {
    std::size_t size = image_size(node.type_check, current_build());
    if (size == 0) size = 8;  // a node without a type still sends its two header words
    std::vector<std::uint8_t> image(size);
    write_node_image(node, image, handles);
    return image;
}

}  // namespace gex
