// Golden node images: the words a flush sends, written out by hand from the
// record layouts of each family of builds.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "lib/core/build_profile.h"
#include "lib/core/node_layout.h"
#include "lib/core/nodes.h"

namespace {

using gex::Build;
using Words = std::vector<std::uint32_t>;

// Golden words compare bit patterns, not values, so a float is reinterpreted instead of converted:
// F(1) is 0x3F800000, and 0.1f needs no tolerance.
std::uint32_t F(float f) { return std::bit_cast<std::uint32_t>(f); }

// Groups builds by record body alone. Header size and tag numbering cut across these groups: soarj
// and soark are in d with the rest, yet have a shorter header.
enum class Family { soar, bc, d };

// Any build not named here falls into d, so a new build is compared with the d bodies until it
// gets a branch of its own.
Family family_of(Build b) {
    if (b == Build::soar) return Family::soar;
    if (b == Build::soarb || b == Build::soarc) return Family::bc;
    return Family::d;
}

// Board tags by type (library numbering 1-14), written out per build family.
std::uint32_t board_tag(gex_TYPE type, Build b) {
    static constexpr std::uint32_t plain[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    static constexpr std::uint32_t renumbered[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // soarh sits between soarg and soari in name but keeps the plain numbering. The renumbered
    // table leaves out 6, so type 5 still gives 5, type 6 gives 7 and type 14 gives 15.
    bool g_to_k = b == Build::soarg || b == Build::soari || b == Build::soarj || b == Build::soark;
    return g_to_k ? renumbered[type] : plain[type];
}

// Turns the byte image back into words so that a mismatch prints as fields. A size that is no
// multiple of 4 fails the expectation, but the function carries on and drops the leftover bytes.
Words image_words(const gex_node& node, const gex::HandleLookup& handles) {
    std::vector<std::uint8_t> bytes = gex::node_image(node, handles);
    EXPECT_EQ(bytes.size() % 4, 0u);
    Words words(bytes.size() / 4);
    // Bytes are joined lowest first, whatever the host's own order: BC 0A 00 00 becomes 0xABC. The
    // top byte is made unsigned before its shift because a uint8_t promotes to int, where 0xFF <<
    // 24 would reach the sign bit.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 | std::uint32_t(bytes[4 * i + 3]) << 24;
    return words;
}

// Stands in for the table of 2D display handles. It tests the pointer without following it, which
// is what lets the tests pass a made-up address; 0x2D in an image then proves that the lookup was
// asked.
struct Lookup : gex::HandleLookup {
    std::uint32_t display_handle(const s_gex2d_display* list) const override { return list ? 0x2D : 0; }
};

// Referenced nodes with recognisable board handles.
struct Refs {
    // Each handle set below is different, so a reference written into the wrong slot shows up as
    // the wrong number. The nodes must outlive the image call, since fill stores their addresses.
    gex_DCS dcs;
    gex_ZONE zone;
    gex_OBJECT object;
    gex_LOD lod;
    gex_GEOGROUP geogroup;
    gex_MATERIAL front, back;
    gex_TEXTURE texture;
    gex_TEXMAP texmap;
    gex_RAMP ramp;
    // Gets no handle in the constructor, unlike the others; the golden images hold 0 wherever a
    // field refers to it.
    gex_VIEW other_view;
    Refs() {
        dcs.remote = 0xD5;
        zone.remote = 0x20;
        object.remote = 0x0B;
        lod.remote = 0x10D;
        geogroup.remote = 0x66;
        front.remote = 0xF1;
        back.remote = 0xB1;
        texture.remote = 0x7E;
        texmap.remote = 0x7A;
        ramp.remote = 0x4A;
    }
};

// A host pointer that must never reach the board.
s_gex2d_display* const some_display = reinterpret_cast<s_gex2d_display*>(0x1234);

// One row holds up to three bodies, and a later family lists its own only where the record
// differs. The build's tag and the node's handle are left out because the test adds them in front.
struct Case {
    const char* name;
    gex_TYPE type;
    Words soar, bc, d;  // after the two header words; empty = same as soar / bc
};

// Gives the fields of a node values that differ from their neighbours, so that swapped, missing or
// extra words change the image. It picks the cast from type_check, so the node must really be of
// that type and make must have set the tag first.
void fill(gex_node& node, Refs& r) {
    // This handle comes back as the first header word of every expected image.
    node.remote = 0xABC;
    switch (node.type_check) {
        case gex_type_zones: static_cast<gex_ZONE&>(node).view_enable = 7; break;
        case gex_type_view: {
            auto& v = static_cast<gex_VIEW&>(node);
            v.next_node = &r.other_view;
            v.dcs = &r.dcs;
            v.view_id = 0x10;
            v.pipe = 2;
            v.x0 = -1.5f, v.y0 = -2.5f, v.x1 = 1.5f, v.y1 = 2.5f;
            v.zeye = 3;
            v.x_size = 640, v.y_size = 480;
            v.hither_clip = 8, v.yon_clip = 12000;
            v.back_color[0] = 0.1f, v.back_color[1] = 0.2f, v.back_color[2] = 0.3f;
            v.fog_enable = 1;
            for (int i = 0; i < 5; ++i) v.fog[i] = float(i + 1);
            // Fields that exist in one family are filled in every build. Here display_2d gives the
            // last word, 0x2D, in soar, while the bc image stops one word earlier at the 0 for
            // share_view.
            v.share_view = &r.other_view;
            v.display_2d = some_display;
            break;
        }
        case gex_type_instance: {
            auto& i = static_cast<gex_INSTANCE&>(node);
            i.next_node = &r.other_view;
            i.dcs = &r.dcs;
            i.intersectmode = 2;
            i.visibility = 1;
            i.object = &r.object;
            i.forcelod = &r.lod;
            i.f_material = &r.front;
            i.b_material = &r.back;
            i.intersect_mask = 0x55;
            break;
        }
        case gex_type_dcs: {
            auto& d = static_cast<gex_DCS&>(node);
            d.nodes = &r.other_view;
            d.zone = &r.zone;
            // Row k / 4 and column k % 4 store the matrix row by row, so element [1][2] is 6. A
            // transposed matrix would no longer match matrix_words.
            for (int k = 0; k < 16; ++k) d.matrix[k / 4][k % 4] = float(k);
            d.traversal = 3;
            // These links point to a node whose handle is 0xD5, yet the image expects three zeros.
            // That shows they are host links which must go out as 0; null pointers here would
            // prove nothing.
            d.parent = d.sibling = d.child = &r.dcs;
            // Ends the soar image as 0xFFFFFFFF. The bc and d images have no such word.
            d.lighting_mask = -1;
            break;
        }
        case gex_type_light: {
            auto& l = static_cast<gex_LIGHT&>(node);
            l.next_node = &r.other_view;
            l.dcs = &r.dcs;
            l.light_type = 4;
            l.color[0] = 1, l.color[1] = 2, l.color[2] = 3;
            l.radius[0] = 4, l.radius[1] = 5;
            l.umbra[0] = 6, l.umbra[1] = 7;
            l.lighting_mask = 9;
            break;
        }
        case gex_type_object: {
            auto& o = static_cast<gex_OBJECT&>(node);
            // The list is given a non-null owner on purpose: its place in the image is still four
            // zero words, because host list pointers mean nothing to the board.
            o.lod_list.gexnode = &o;
            o.lod_hot_spot[0] = 1, o.lod_hot_spot[1] = 2, o.lod_hot_spot[2] = 3, o.lod_hot_spot[3] = 4;
            // Both forms of the range are filled. The soar image must carry the sixteen values 10
            // to 25 and no 99, the other builds the single 99 and none of the sixteen.
            for (int k = 0; k < 16; ++k) o.lod_ranges[k] = float(10 + k);
            o.lod_range = 99;
            o.lod_fade_range = 5;
            o.invalid_lods = 6;
            break;
        }
        case gex_type_lod: {
            auto& l = static_cast<gex_LOD&>(node);
            // Fills the four pairs in memory order, [0][0] = 1, [0][1] = 2, [1][0] = 3, up to
            // [3][1] = 8, so the image reads 1 to 8.
            for (int k = 0; k < 8; ++k) l.bounds[k / 2][k % 2] = float(k + 1);
            l.parent = &r.object;
            l.geogroup_list.gexnode = &l;
            l.hot_spot[0] = 20, l.hot_spot[1] = 21, l.hot_spot[2] = 22;
            // In the bc image these two stand before the hot spot, as 30, 31, 20, 21, 22. The soar
            // image goes straight from the list to 20.
            l.switch_in = 30, l.switch_out = 31;
            break;
        }
        case gex_type_geogroup: {
            auto& g = static_cast<gex_GEOGROUP&>(node);
            for (int k = 0; k < 8; ++k) g.bounds[k / 2][k % 2] = float(k + 1);
            g.parent = &r.lod;
            g.draw_mode = 1;
            g.geometry_list.gexnode = &g;
            g.f_material = &r.front;
            g.b_material = &r.back;
            g.decal_offs = 0.5f;
            g.lock = 1;
            break;
        }
        case gex_type_geometry: {
            auto& g = static_cast<gex_GEOMETRY&>(node);
            g.geometry_type = 4;
            g.vertex_type = 3;
            g.num_vertices = 12;
            g.parent = &r.geogroup;
            // Any non-null address will do here. The last two words of the geometry image must be
            // 0, so neither this pointer nor the vertices may leak into it.
            g.connections = &r;
            // Static because the node keeps the address after fill returns.
            static float some_vertices[3];
            g.vertices = some_vertices;
            break;
        }
        case gex_type_material: {
            auto& m = static_cast<gex_MATERIAL&>(node);
            m.texture = &r.texture;
            m.immunity = 3;
            m.ramp = &r.ramp;
            // The colours count up across the fields, emissive 1 to 3, ambient 4 to 6, diffuse 7
            // to 9, opacity 10 to 12 and specular 13 to 16, so the image order can be read
            // straight off the numbers.
            for (int k = 0; k < 3; ++k) {
                m.emissive[k] = float(1 + k);
                m.ambient[k] = float(4 + k);
                m.diffuse[k] = float(7 + k);
                m.opacity[k] = float(10 + k);
            }
            for (int k = 0; k < 4; ++k) m.specular[k] = float(13 + k);
            m.dither = 0.25f;
            break;
        }
        case gex_type_texture: {
            auto& t = static_cast<gex_TEXTURE&>(node);
            t.texmap = &r.texmap;
            t.minify = 9, t.magnify = 10, t.alpha = 7;
            t.wrap_u = 3, t.wrap_v = 4;
            t.detail = 1;
            t.u0 = 0.5f, t.v0 = 0.75f;
            t.rate_u = 2, t.rate_v = 3;
            t.animate_time = 4;
            // The next three values close the soar image as 0x11, 0x12, 0x13. The other builds
            // send animate_behaviour, 0x14, in their place, which makes their record two words
            // shorter.
            t.bitslice = 0x11;
            t.delta_size = 0x12;
            t.delta_offs = 0x13;
            t.animate_behaviour = 0x14;
            break;
        }
        case gex_type_texmap: {
            auto& t = static_cast<gex_TEXMAP&>(node);
            // Real texels with all bits set, so that any of them reaching the node image would be
            // seen. The image expects 0 in the first word, followed by the sizes.
            t.texels.assign(4, 0xFFFFFFFFu);
            t.u_size = 2, t.v_size = 2;
            t.bits_per_texel = 32;
            t.alpha = 3;
            break;
        }
        case gex_type_ramp: {
            auto& r2 = static_cast<gex_RAMP&>(node);
            for (int k = 0; k < 3; ++k) r2.color0[k] = float(k), r2.color1[k] = float(3 + k);
            r2.cntl_word = 0x77;
            break;
        }
        default: break;
    }
}

// Handles the types from zones to ramp; others must not be passed, because the tag is written
// through the pointer after the switch. The caller owns the node and deletes it.
gex_node* make(gex_TYPE type) {
    gex_node* node = nullptr;
    switch (type) {
        case gex_type_zones: node = new gex_ZONE; break;
        case gex_type_view: node = new gex_VIEW; break;
        case gex_type_instance: node = new gex_INSTANCE; break;
        case gex_type_dcs: node = new gex_DCS; break;
        case gex_type_light: node = new gex_LIGHT; break;
        case gex_type_object: node = new gex_OBJECT; break;
        case gex_type_lod: node = new gex_LOD; break;
        case gex_type_geogroup: node = new gex_GEOGROUP; break;
        case gex_type_geometry: node = new gex_GEOMETRY; break;
        case gex_type_material: node = new gex_MATERIAL; break;
        case gex_type_texture: node = new gex_TEXTURE; break;
        case gex_type_texmap: node = new gex_TEXMAP; break;
        case gex_type_ramp: node = new gex_RAMP; break;
        default: break;
    }
    // Set here by hand because no initialiser runs in these tests; fill depends on it.
    node->type_check = type;
    return node;
}

Words matrix_words() {
    Words w;
    for (int k = 0; k < 16; ++k) w.push_back(F(float(k)));
    return w;
}

// Joins pieces of a body, so that the DCS rows can place the same sixteen matrix words before or
// after the traversal word.
Words cat(std::initializer_list<Words> parts) {
    Words all;
    for (const Words& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays good. A type without a row throws, which gtest reports as a failure.
const Case& golden(gex_TYPE type) {
    static const std::vector<Case> cases = {
        {"zone", gex_type_zones, {7}, {}, {}},
        {"view", gex_type_view,
         {0, 0xD5, 0x10, 2, F(-1.5f), F(-2.5f), F(1.5f), F(2.5f), F(3), F(640), F(480), F(8), F(12000), F(0.1f),
          F(0.2f), F(0.3f), 1, F(1), F(2), F(3), F(4), F(5), 0, 0x2D},
         {0, 0xD5, 0x10, 2, F(-1.5f), F(-2.5f), F(1.5f), F(2.5f), F(3), F(640), F(480), F(8), F(12000), F(0.1f),
          F(0.2f), F(0.3f), 1, F(1), F(2), F(3), F(4), F(5), 0},
         {}},
        {"instance", gex_type_instance, {0, 0xD5, 2, 1, 0x0B, 0x10D, 0xF1, 0xB1, 0x55}, {}, {}},
        {"dcs", gex_type_dcs, cat({{0, 0x20}, matrix_words(), {3, 0, 0, 0, 0xFFFFFFFF}}),
         cat({{0, 0x20}, matrix_words(), {3, 0, 0, 0}}), cat({{0, 0x20, 3}, matrix_words(), {0, 0, 0}})},
        {"light", gex_type_light, {0, 0xD5, 4, F(1), F(2), F(3), F(4), F(5), F(6), F(7), 9},
         {0, 0xD5, 4, F(1), F(2), F(3), F(4), F(5), F(6), F(7)}, {}},
        {"object", gex_type_object,
         {0, 0, 0, 0, F(1), F(2), F(3), F(4), F(10), F(11), F(12), F(13), F(14), F(15), F(16), F(17), F(18), F(19),
          F(20), F(21), F(22), F(23), F(24), F(25), F(5), 6},
         {0, 0, 0, 0, F(1), F(2), F(3), F(4), F(99), F(5), 6}, {}},
        {"lod", gex_type_lod,
         {F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), 0x0B, 0, 0, 0, 0, F(20), F(21), F(22)},
         {F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), 0x0B, 0, 0, 0, 0, F(30), F(31), F(20), F(21), F(22)}, {}},
        {"geogroup", gex_type_geogroup,
         {F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), 0x10D, 1, 0, 0, 0, 0, 0xF1, 0xB1, F(0.5f), 1}, {}, {}},
        {"geometry", gex_type_geometry, {4, 3, 12, 0x66, 0, 0}, {}, {}},
        {"material", gex_type_material,
         {0x7E, 3, 0x4A, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12), F(13), F(14),
          F(15), F(16), F(0.25f)},
         {}, {}},
        {"texture", gex_type_texture,
         {0x7A, 9, 10, 7, 3, 4, 1, F(0.5f), F(0.75f), F(2), F(3), F(4), 0x11, 0x12, 0x13},
         {0x7A, 9, 10, 7, 3, 4, 1, F(0.5f), F(0.75f), F(2), F(3), F(4), 0x14}, {}},
        {"texmap", gex_type_texmap, {0, 2, 2, 32, 3}, {}, {}},
        {"ramp", gex_type_ramp, {F(0), F(1), F(2), F(3), F(4), F(5), 0x77}, {}, {}},
    };
    for (const Case& c : cases)
        if (c.type == type) return c;
    throw "no golden image";
}

// Falls back from d to bc to soar. For soard the DCS has its own d body, the light takes the bc
// body without its lighting mask, and the zone goes all the way back to soar.
const Words& expected_body(const Case& c, Family f) {
    if (f == Family::d && !c.d.empty()) return c.d;
    if (f != Family::soar && !c.bc.empty()) return c.bc;
    return c.soar;
}

class NodeImage : public ::testing::TestWithParam<Build> {};

TEST_P(NodeImage, EveryTypeMatchesItsGoldenImage) {
    // node_image is given no build, so the build in force must be set before the first image and
    // stay set through the loop.
    gex::ScopedBuild build(GetParam());
    Refs refs;
    Lookup lookup;
    for (int t = gex_type_zones; t <= gex_type_ramp; ++t) {
        auto type = static_cast<gex_TYPE>(t);
        const Case& c = golden(type);
        gex_node* node = make(type);
        fill(*node, refs);
        Words expected = cat({{0xABC, board_tag(type, GetParam())}, expected_body(c, family_of(GetParam()))});
        EXPECT_EQ(image_words(*node, lookup), expected) << c.name << " in " << gex::build_name(GetParam());
        // The image is smaller than the record in memory: a zone sends two header words and one
        // body word, 12 bytes, while its record takes 20, or 16 with the short header.
        EXPECT_EQ(gex::image_size(type, GetParam()), expected.size() * 4) << c.name;
        delete node;
    }
}

// gtest wants parameter names that are unique and made of letters, digits and underscores, so
// build_name has to keep to that.
INSTANTIATE_TEST_SUITE_P(AllBuilds, NodeImage, ::testing::ValuesIn(gex::all_builds),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

TEST(NodeLayout, RecordSizesOfEveryBuild) {
    // zone, view, instance, DCS, light, object, LOD, geogroup, geometry, material, texture, texmap, ramp
    const std::vector<std::size_t> soar = {20, 112, 52, 108, 60, 120, 80, 88, 40, 96, 76, 36, 44};
    const std::vector<std::size_t> older = {20, 108, 52, 104, 56, 60, 88, 88, 40, 96, 68, 36, 44};
    // Each entry is 4 less than in the row above, the difference between a 16-byte and a 12-byte
    // header. The bodies are equal.
    const std::vector<std::size_t> short_header = {16, 104, 48, 100, 52, 56, 84, 84, 36, 92, 64, 32, 40};
    for (Build b : gex::all_builds) {
        const auto& expected = b == Build::soar ? soar
                               : (b == Build::soarj || b == Build::soark) ? short_header
                                                                          : older;
        std::vector<std::size_t> sizes;
        for (int t = gex_type_zones; t <= gex_type_ramp; ++t) sizes.push_back(gex::node_size(gex_TYPE(t), b));
        EXPECT_EQ(sizes, expected) << gex::build_name(b);
        EXPECT_EQ(gex::header_size(b), (b == Build::soarj || b == Build::soark) ? 12u : 16u);
    }
    EXPECT_EQ(gex::node_size(gex_type_scene, Build::soar), 80u);
    // Types without a record give a null layout, so callers must test the result before they use
    // it.
    EXPECT_EQ(gex::node_layout(gex_type_error, Build::soar), nullptr);
    EXPECT_EQ(gex::node_layout(gex_type_lmodel, Build::soarg), nullptr);
}

// Offsets are counted from the start of the record, header included. In soar the DCS matrix
// follows 16 header bytes and two words, at 24, and the traversal comes 64 bytes later, at 88. In
// soard the traversal takes 24 and pushes the matrix to 28; soarj's shorter header brings both
// down by 4. A field the build lacks gives -1.
TEST(NodeLayout, FieldOffsetsFollowTheBuild) {
    struct Row {
        Build build;
        gex_TYPE type;
        const char* field;
        int offset;
    };
    const Row rows[] = {
        {Build::soar, gex_type_dcs, "matrix", 24},     {Build::soar, gex_type_dcs, "traversal", 88},
        {Build::soarb, gex_type_dcs, "traversal", 88}, {Build::soard, gex_type_dcs, "traversal", 24},
        {Build::soard, gex_type_dcs, "matrix", 28},    {Build::soarj, gex_type_dcs, "traversal", 20},
        {Build::soarj, gex_type_dcs, "matrix", 24},    {Build::soar, gex_type_view, "display_2d", 108},
        {Build::soarc, gex_type_view, "display_2d", -1}, {Build::soarb, gex_type_lod, "switch_out", 72},
        {Build::soar, gex_type_lod, "switch_in", -1},  {Build::soarf, gex_type_texture, "animate_behaviour", 64},
        {Build::soar, gex_type_texture, "delta_offs", 72}, {Build::soarh, gex_type_light, "lighting_mask", -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(gex::field_offset(r.type, r.build, r.field), r.offset)
            << gex::build_name(r.build) << " " << r.field;
}

TEST(NodeLayout, FieldsNeverOverlapAndStayInsideTheRecord) {
    for (Build b : gex::all_builds) {
        for (int t = gex_type_scene; t <= gex_type_ramp; ++t) {
            const gex::NodeLayout* layout = gex::node_layout(gex_TYPE(t), b);
            // A fatal assertion, because the loop below reads through the pointer.
            ASSERT_NE(layout, nullptr);
            // Starts at 16 even for soarj and soark, so the layout's own offsets are expected on
            // the 16-byte header, unlike the results of field_offset, which gives 20 for soarj's
            // traversal.
            std::size_t end = 16;
            for (const gex::FieldLayout& f : layout->fields) {
                // Needs the fields listed in rising offset order. A gap between two fields would
                // pass here, but the last field must end exactly at the record size.
                EXPECT_GE(f.offset, end) << gex::build_name(b) << " " << f.name;
                end = f.offset + 4u * f.words;
            }
            EXPECT_EQ(end, layout->size) << gex::build_name(b) << " type " << t;
        }
    }
}

}  // namespace
