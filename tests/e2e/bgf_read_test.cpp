// The geometry file reader: block files read through the object cache into
// node trees, vertices and connections on the emulated board.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "reader_fixture.h"

namespace {

using namespace readers;

// Walks from the object through one LOD and one geogroup to geometry 0. The test with cut files
// also calls this on objects that were only partly built, and it handles a null result itself.
gex_GEOMETRY* first_geometry(gex_OBJECT* object, int lod = 0, int geogroup = 0) {
    return gex_GetGeogroupGeometry(gex_GetLodGeogroup(gex_GetObjectLod(object, lod), geogroup), 0);
}

// The caller gives the floats per vertex, and the buffer is sized from that, so the number must
// match the vertex type: 3 for bare coordinates, 4 with a radius, 6 with a normal, 17 with all
// five optional flags set. Nothing is fetched for a geometry without vertices.
std::vector<float> host_vertices(gex_GEOMETRY* g, int floats) {
    std::vector<float> v(static_cast<std::size_t>(gex_GetGeometryNumVertices(g) * floats));
    if (!v.empty()) gex_GetGeometryVertices(g, v.data(), 0, gex_GetGeometryNumVertices(g));
    return v;
}

// Reads back what the emulated board received, as opposed to the host's copy. A geometry with no
// store gives an empty vector, so a test that must tell "never sent" from "sent empty" has to look
// at the store itself.
std::vector<float> board_vertices(board::TwinBoard& b, gex_GEOMETRY* g) {
    std::vector<float> out;
    if (const board::VertexStore* store = b.vertices(g->remote))
        for (std::uint32_t w : store->words) {
            float f;
            // The words are bit patterns of floats, so the bits are copied. Converting the number
            // instead would turn 0x3F800000 into 1065353216 rather than 1.0.
            std::memcpy(&f, &w, 4);
            out.push_back(f);
        }
    return out;
}

// Three vertices with coordinates only, which is what the plain vertex_first id stands for. Only
// the first x can be chosen, which lets a test tell two otherwise equal objects apart, and the
// container id can be swapped for another geometry kind with the same contents.
bytes triangle(std::uint16_t geometry = id::polygon, float x = 1.0f) {
    return block_writer()
        .begin(geometry)
        .leaf(id::vertex_first, reals({x, 2, 3, 4, 5, 6, 7, 8, 9}))
        .end()
        .bytes_written();
}

// The PATCH sits directly in the OBJECT without a LOD, so files made with this also depend on the
// reader supplying an implicit one. Object attributes are written ahead of the PATCH, because the
// blocks are read in order.
bytes one_patch_object(const bytes& patch_body, const bytes& object_attributes = {}) {
    return block_writer()
        .begin(id::object)
        .raw(object_attributes)
        .begin(id::patch)
        .raw(patch_body)
        .end()
        .end()
        .bytes_written();
}

// Returns only the attribute blocks, in the order given; block_file puts them into a HEADER.
// Passing it empty bytes instead yields a file without any HEADER, which the reader treats
// differently from a HEADER that lacks a UNIT.
bytes header_of(std::initializer_list<std::pair<std::uint16_t, bytes>> attributes) {
    block_writer w;
    for (const auto& [block_id, contents] : attributes) w.leaf(block_id, contents);
    return w.bytes_written();
}

TEST_F(Readers, BuildsTheTreeOfAnObjectWithItsNamesSpecialsAndMaterials) {
    std::vector<std::pair<int, gex_TYPE>> created;
    // The callbacks are plain function pointers, so the lambdas cannot capture the local list; a
    // static pointer is something they can reach without capturing.
    static std::vector<std::pair<int, gex_TYPE>>* seen;
    seen = &created;
    // The first number of each pair tells the callbacks apart: 0 for a node being created, 1 for a
    // special being delivered.
    gex_SetCreateNodeCallback([](gex_TYPE type, gex_node*) { seen->push_back({0, type}); });
    gex_SetSpecialCallback([](gex_TYPE type, gex_node*, const void*, std::uint32_t) { seen->push_back({1, type}); });
    // The object's special holds a zero byte in the middle, so it survives only if the reader goes
    // by the block's length and not by string length. The materials are set on the OBJECT and are
    // expected on the geogroup further down, which shows that a PATCH inherits them. The PATCH
    // announces vertex flag 0x01 and the vertex block's id carries the same flag; a block that
    // disagreed would be skipped.
    const bytes object = block_writer()
                             .begin(id::object)
                             .leaf(id::name, str("tree"))
                             .leaf(id::special, body().u8(1).u8(0).u8(2))
                             .leaf(id::f_material, body().u8(1).str("bark"))
                             .leaf(id::b_material, u8(3))
                             .begin(id::lod)
                             .leaf(id::name, str("near"))
                             .leaf(id::distance, reals({0, 10}))
                             .leaf(id::special, str("lod"))
                             .begin(id::patch)
                             .leaf(id::name, str("trunk"))
                             .leaf(id::vertex, u8(0x01))
                             .leaf(id::lock_mode, u8(1))
                             .leaf(id::decal, body().i32(3))
                             .leaf(id::special, str("pp"))
                             .begin(id::polygon)
                             .leaf(id::vertex_first + 1, reals({1, 2, 3, 0, 0, 1, 4, 5, 6, 0, 1, 0, 7, 8, 9, 1, 0, 0}))
                             .end()
                             .end()
                             .end()
                             .end()
                             .bytes_written();
    // Unit 1 leaves lengths as they are, so the floats read back can be compared exactly with
    // those written. A HEADER without it would scale them by 0.0254.
    put("objects/tree.bgf", block_file(header_of({{id::unit, u8(1)}}), object));

    gex_OBJECT* tree = gex_LoadObject("tree", gex_load_normal);
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(gex_LookupObjectName(tree), "tree");
    std::uint32_t length = 0;
    const void* special = gex_LookupObjectSpecial(tree, &length);
    // Checked before the comparison, because memcmp reads three bytes from the returned pointer.
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(std::memcmp(special, "\x01\x00\x02", 3), 0);

    gex_LOD* near = gex_LookupLod(tree, "near", gex_lookup_normal, nullptr);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(gex_GetObjectLod(tree, 0), near);
    gex_GEOGROUP* trunk = gex_LookupGeogroup(tree, "trunk", gex_lookup_normal, nullptr);
    ASSERT_EQ(gex_GetLodGeogroup(near, 0), trunk);
    EXPECT_EQ(gex_GetGeogroupFrontMaterial(trunk), gex_LookupMaterial("bark", gex_lookup_noreference, nullptr));
    // The file's back material is the single byte 3, which makes it follow the front one. Without
    // any such block the back material stays null, as the test of patch attributes shows.
    EXPECT_EQ(gex_GetGeogroupBackMaterial(trunk), gex_GetGeogroupFrontMaterial(trunk));
    EXPECT_EQ(gex_GetGeogroupMaterialLock(trunk), 1);
    EXPECT_EQ(gex_GetGeogroupWireframe(trunk), 0);
    EXPECT_NE(gex_GetGeogroupDecalDisplace(trunk), 0);
    length = 0;
    special = gex_LookupGeogroupSpecial(trunk, &length);
    // The length of "pp" is 3 because the terminating zero is stored in the block, which is also
    // what allows the string comparison below.
    ASSERT_EQ(length, 3u);
    EXPECT_STREQ(static_cast<const char*>(special), "pp");

    gex_GEOMETRY* polygon = gex_GetGeogroupGeometry(trunk, 0);
    EXPECT_EQ(gex_GetGeometryGeoType(polygon), gex_geo_type_polygon);
    EXPECT_EQ(gex_GetGeometryVertexType(polygon), gex_vertex_coord | gex_vertex_normal);
    // Six floats per vertex: the coordinates, then the normal. The host copy and the board copy
    // must both match.
    const std::vector<float> expected = {1, 2, 3, 0, 0, 1, 4, 5, 6, 0, 1, 0, 7, 8, 9, 1, 0, 0};
    EXPECT_EQ(host_vertices(polygon, 6), expected);
    EXPECT_EQ(board_vertices(board(), polygon), expected);
    EXPECT_EQ(gex_GetObjectLodRange(tree, 0), 0.0f);
    EXPECT_EQ(gex_GetObjectLodRange(tree, 1), 10.0f);

    // Each node is created before its own special is delivered, and a parent is finished with both
    // before its child begins. Material creations are then dropped from the recorded and the
    // expected list alike, so the comparison does not depend on how many materials are made or
    // when.
    const std::vector<std::pair<int, gex_TYPE>> order = {
        {0, gex_type_object}, {1, gex_type_object}, {0, gex_type_material}, {0, gex_type_lod},
        {1, gex_type_lod},    {0, gex_type_geogroup}, {1, gex_type_geogroup}};
    std::vector<std::pair<int, gex_TYPE>> readers_part;
    for (auto c : created)
        if (c.second != gex_type_material) readers_part.push_back(c);
    std::vector<std::pair<int, gex_TYPE>> expected_order;
    for (auto c : order)
        if (c.second != gex_type_material) expected_order.push_back(c);
    EXPECT_EQ(readers_part, expected_order);
    expect_tree_on_board();
}

struct scale_case {
    const char* name;
    bytes header;
    float factor;
};

TEST_F(Readers, LengthsAreScaledByScaleTimesTheUnit) {
    // The factor is SCALE times the unit's size, with SCALE 1 and INCH as defaults inside a
    // HEADER. A scale of 2 with no UNIT gives 0.0508, so the first x of 1 is read as 0.0508 and
    // the sixth float, 6, as 0.3048. With no HEADER at all the factor is 1, not 0.0254.
    const scale_case cases[] = {
        {"no HEADER", {}, 1.0f},
        {"INCH, no SCALE", header_of({{id::unit, u8(0)}}), 0.0254f},
        {"no UNIT is INCH", header_of({{id::scale, reals({2})}}), 2.0f * 0.0254f},
        {"MM and SCALE 2", header_of({{id::scale, reals({2})}, {id::unit, u8(1)}}), 2.0f},
    };
    int n = 0;
    for (const scale_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects are loaded by name through a cache, so each case needs a name of its own to be
        // sure that its file is the one read.
        const std::string name = "s" + std::to_string(n++);
        put("objects/" + name + ".bgf", block_file(c.header, one_patch_object(triangle())));
        gex_OBJECT* object = gex_LoadObject(name.c_str(), gex_load_normal);
        ASSERT_NE(object, nullptr);
        const std::vector<float> v = host_vertices(first_geometry(object), 3);
        ASSERT_EQ(v.size(), 9u);
        EXPECT_FLOAT_EQ(v[0], 1.0f * c.factor);
        EXPECT_FLOAT_EQ(v[5], 6.0f * c.factor);
        // The comparison is exact on purpose: the board has to receive the very values kept on the
        // host, already scaled, not the raw ones from the file and not ones scaled twice.
        EXPECT_EQ(board_vertices(board(), first_geometry(object)), v);
    }
    expect_tree_on_board();
}

TEST_F(Readers, LodDistancesSetTheObjectsRangesAndTheHotSpot) {
    // Builds one LOD with its in and out distances and a triangle, plus a reference point if asked
    // for. The REFERENCE precedes the PATCH, as an attribute of the LOD.
    auto lod = [](float in, float out, bool reference) {
        block_writer w;
        w.begin(id::lod).leaf(id::distance, reals({in, out}));
        if (reference) w.leaf(id::reference, reals({1, 2, 3}));
        return w.begin(id::patch).raw(triangle()).end().end().bytes_written();
    };
    const bytes header = header_of({{id::scale, reals({2})}, {id::unit, u8(1)}});
    // The header's factor is 2, so the out distance 50 becomes 100 and the reference point (1, 2,
    // 3) becomes (2, 4, 6). The in distance -1 is a marker and not a length: it must come out as
    // FLT_MAX, not as -2.
    bytes unlimited = block_writer().begin(id::object).raw(lod(-1, 50, true)).end().bytes_written();
    put("objects/far.bgf", block_file(header, unlimited));
    // Both LODs end up inside one OBJECT. Their distances meet at 10, and the object stores them
    // as one shared list: two LODs give three ranges, 0, 10 and 100, where the middle one is both
    // the end of the first and the start of the second.
    bytes two = lod(0, 10, false);
    bytes second = lod(10, 100, false);
    two.insert(two.end(), second.begin(), second.end());
    put("objects/two.bgf", block_file({}, block_writer().begin(id::object).raw(two).end().bytes_written()));

    gex_OBJECT* far = gex_LoadObject("far", gex_load_normal);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(gex_GetObjectLodRange(far, 0), FLT_MAX);
    EXPECT_EQ(gex_GetObjectLodRange(far, 1), 100.0f);
    float x, y, z;
    gex_GetObjectLodHotSpot(far, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{2, 4, 6}));

    gex_OBJECT* object = gex_LoadObject("two", gex_load_normal);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ((std::vector<float>{gex_GetObjectLodRange(object, 0), gex_GetObjectLodRange(object, 1),
                                  gex_GetObjectLodRange(object, 2)}),
              (std::vector<float>{0, 10, 100}));
    EXPECT_EQ(gex_GetObjectLod(object, 1)->parent, object);
    expect_tree_on_board();
}

TEST_F(Readers, ABoundarySetsTheHotSpotOfTheLodsReadAfterIt) {
    // The box runs from (0, 0, 0) to (2, 4, 6), and the expected hot spot is its middle, (1, 2,
    // 3), times the header's factor of 10. The reserved block beside it must not disturb the
    // result.
    const bytes boundary = block_writer()
                               .begin(id::boundary)
                               .leaf(id::box, reals({0, 0, 0, 2, 4, 6, 0, 0, 0}))
                               .leaf(id::boundary_reserved)
                               .end()
                               .bytes_written();
    const bytes header = header_of({{id::scale, reals({10})}, {id::unit, u8(1)}});
    // The two files hold the same blocks in opposite order. The reader goes through a file once,
    // so a BOUNDARY placed behind the OBJECT comes too late for its LOD, and that hot spot stays
    // at the origin.
    bytes before = boundary;
    const bytes object = one_patch_object(triangle());
    before.insert(before.end(), object.begin(), object.end());
    bytes after = object;
    after.insert(after.end(), boundary.begin(), boundary.end());
    put("objects/before.bgf", block_file(header, before));
    put("objects/after.bgf", block_file(header, after));

    float x, y, z;
    gex_GetObjectLodHotSpot(gex_LoadObject("before", gex_load_normal), &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{10, 20, 30}));
    gex_GetObjectLodHotSpot(gex_LoadObject("after", gex_load_normal), &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, 0}));
}

TEST_F(Readers, PatchAttributesStayInTheirPatch) {
    // Three patches under one object-wide front material. The first overrides the material and
    // sets a wireframe draw mode, the second changes only the draw mode, and the third sets
    // nothing. If the first patch's attributes leaked, the others would show its material or its
    // wireframe.
    const bytes object = block_writer()
                             .begin(id::object)
                             .leaf(id::f_material, u8(2))
                             .begin(id::patch)
                             .leaf(id::drawmode, body().u8(1).u8(3))
                             .leaf(id::f_material, body().u8(1).str("red"))
                             .raw(triangle())
                             .end()
                             .begin(id::patch)
                             .leaf(id::drawmode, body().u8(2).u8(1))
                             .raw(triangle(id::tristrip))
                             .end()
                             .begin(id::patch)
                             .raw(triangle(id::polystrip))
                             .end()
                             .end()
                             .bytes_written();
    put("objects/patches.bgf", block_file({}, object));
    gex_OBJECT* o = gex_LoadObject("patches", gex_load_normal);
    ASSERT_NE(o, nullptr);
    gex_LOD* lod = gex_GetObjectLod(o, 0);
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(gex_GetObjectLod(o, 1), nullptr);  // one implicit LOD for all direct patches
    // The object's front material block is the single byte 2 without a name, and the checks below
    // expect it to mean this default material.
    gex_MATERIAL* deflt = gex_LookupMaterial("DEFAULT", gex_lookup_noreference, nullptr);
    EXPECT_EQ(gex_GetGeogroupWireframe(gex_GetLodGeogroup(lod, 0)), 1);
    // Only this patch names a material of its own; the next two must fall back to the object's
    // setting, not to the last one read.
    EXPECT_NE(gex_GetGeogroupFrontMaterial(gex_GetLodGeogroup(lod, 0)), deflt);
    EXPECT_EQ(gex_GetGeogroupWireframe(gex_GetLodGeogroup(lod, 1)), 0);  // DOTTED is not wireframe
    EXPECT_EQ(gex_GetGeogroupFrontMaterial(gex_GetLodGeogroup(lod, 1)), deflt);
    EXPECT_EQ(gex_GetGeogroupFrontMaterial(gex_GetLodGeogroup(lod, 2)), deflt);
    EXPECT_EQ(gex_GetGeogroupBackMaterial(gex_GetLodGeogroup(lod, 2)), nullptr);
    EXPECT_EQ(gex_GetGeometryGeoType(first_geometry(o, 0, 1)), gex_geo_type_tristrip);
    EXPECT_EQ(gex_GetGeometryGeoType(first_geometry(o, 0, 2)), gex_geo_type_polystrip);
    expect_tree_on_board();
}

TEST_F(Readers, APmeshCarriesItsConnectionsAndStrips) {
    // A connection list holds bare indices and is always taken as triangles. The other two kinds
    // start with a byte: the corners per polygon for a connectivity block, or the kind of strip, 3
    // or 4, for a strip list. The quads count downwards from 7 so that their set cannot be
    // mistaken for one of the ascending ones.
    body triangles;
    for (int i = 0; i < 6; ++i) triangles.i32(i);
    body quads = body().u8(4);
    for (int i = 0; i < 8; ++i) quads.i32(7 - i);
    body strip = body().u8(3);
    for (int i = 0; i < 5; ++i) strip.i32(i);
    body quad_strip = body().u8(4);
    for (int i = 0; i < 6; ++i) quad_strip.i32(i);
    const bytes patch = block_writer()
                            .begin(id::pmesh)
                            .leaf(id::vertex_first, reals({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}))
                            .leaf(id::connection_list, triangles)
                            .leaf(id::polygon_connectivity, quads)
                            .leaf(id::strip_list, strip)
                            .leaf(id::strip_list, quad_strip)
                            .end()
                            .bytes_written();
    put("objects/mesh.bgf", block_file({}, one_patch_object(patch)));
    gex_OBJECT* o = gex_LoadObject("mesh", gex_load_normal);
    ASSERT_NE(o, nullptr);
    gex_GEOMETRY* mesh = first_geometry(o);
    EXPECT_EQ(gex_GetGeometryGeoType(mesh), gex_geo_type_pmesh);
    EXPECT_EQ(gex_GetGeometryNumVertices(mesh), 4);
    const std::vector<board::ConnectionSet>& sets = board().connections(mesh->remote);
    // Each block becomes one set, in the order of the file. The six triangle indices stay together
    // as a single set with polygon size 3, not as one set per triangle.
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].polysize, 3);
    EXPECT_EQ(sets[0].words, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(sets[1].polysize, 4);
    EXPECT_EQ(sets[1].words, (std::vector<std::int32_t>{7, 6, 5, 4, 3, 2, 1, 0}));
    // The strip flag is what sets this apart from a plain connection set; its indices arrive
    // without the leading byte, which is not an index.
    EXPECT_NE(sets[2].strip, 0);
    EXPECT_EQ(sets[2].words, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(sets[3].words, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    expect_tree_on_board();
}

TEST_F(Readers, SpheresLinesAndText) {
    // Three kinds of geometry in one patch, each with an attribute of its own. In the text, the
    // scale comes before the string and the orientation after it, so the reader cannot depend on
    // the string being first.
    const bytes patch = block_writer()
                            .begin(id::spherelist)
                            .leaf(id::spheres, reals({1, 2, 3, 4, 5, 6, 7, 8}))
                            .leaf(id::dice_u, body().i16(5))
                            .end()
                            .begin(id::line)
                            .leaf(id::vertex_first, reals({0, 0, 0, 1, 1, 1}))
                            .leaf(id::thickness, u8(2))
                            .end()
                            .begin(id::text)
                            .leaf(id::font, u8(1))
                            .leaf(id::text_scale, reals({2, 2, 2}))
                            .leaf(id::string, body().f32(1).f32(2).f32(3).str("hello"))
                            .leaf(id::orientation, reals({0, 0, 9}))
                            .end()
                            .bytes_written();
    put("objects/misc.bgf", block_file(header_of({{id::scale, reals({2})}, {id::unit, u8(1)}}), one_patch_object(patch)));
    gex_OBJECT* o = nullptr;
    // The library keeps no dice; its entry trace shows what it was given.
    const std::string traced = messages([&] { o = gex_LoadObject("misc", gex_load_normal); }, 4);
    // The file gives only the first dice value, 5, so the 20 is the reader's default for the
    // other. Entry traces are DEBUG messages, which is why the load runs at level 4.
    EXPECT_NE(traced.find("gex_SetGeometryDice 20 5\n"), std::string::npos);  // DICE_V first, then DICE_U
    ASSERT_NE(o, nullptr);
    gex_GEOGROUP* g = gex_GetLodGeogroup(gex_GetObjectLod(o, 0), 0);
    gex_GEOMETRY* spheres = gex_GetGeogroupGeometry(g, 0);
    EXPECT_EQ(gex_GetGeometryVertexType(spheres), gex_vertex_coord | gex_vertex_radius);
    // Four floats per sphere, the last being the radius. The factor of 2 applies to the radius as
    // well as to the centre: (1, 2, 3, 4) becomes (2, 4, 6, 8).
    EXPECT_EQ(host_vertices(spheres, 4), (std::vector<float>{2, 4, 6, 8, 10, 12, 14, 16}));
    gex_GEOMETRY* line = gex_GetGeogroupGeometry(g, 1);
    EXPECT_EQ(gex_GetGeometryGeoType(line), gex_geo_type_polyline);
    EXPECT_EQ(host_vertices(line, 3), (std::vector<float>{0, 0, 0, 2, 2, 2}));
    gex_GEOMETRY* text = gex_GetGeogroupGeometry(g, 2);
    EXPECT_EQ(gex_GetGeometryGeoType(text), gex_geo_type_string);
    EXPECT_STREQ(gex_GetGeometryText(text), "hello");
    // A text keeps its placement as three vertices: position, scale and orientation, in that order
    // whatever the order in the file. Position and scale are doubled by the header's factor, (1,
    // 2, 3) to (2, 4, 6) and 2 to 4, while the orientation's 9 is an angle and stays as it is.
    EXPECT_EQ(host_vertices(text, 3), (std::vector<float>{2, 4, 6, 4, 4, 4, 0, 0, 9}));
    expect_tree_on_board();
}

TEST_F(Readers, RunsLargerThanTheReadBufferArriveWhole) {
    // 17 reals per vertex: runs never line up with the 16384-byte buffer.
    constexpr int count = 3000;
    // A vertex of 17 floats takes 68 bytes and 16384 is no multiple of that: 240 vertices fill
    // 16320 bytes and the next one straddles the buffer's end. The values count upwards, so a
    // lost, repeated or shifted float shows at its exact place; the highest, 50999, is still exact
    // in a float.
    body vertices;
    for (int i = 0; i < count * 17; ++i) vertices.f32(static_cast<float>(i));
    // 5000 indices take 20000 bytes and the 6000 of the triangles take 24000, so each list also
    // needs more than one buffer. Wrapping at the vertex count keeps every index valid.
    body strip = body().u8(3);
    for (int i = 0; i < 5000; ++i) strip.i32(i % count);
    body triangles;
    for (int i = 0; i < 3 * 2000; ++i) triangles.i32(i % count);
    const bytes patch = block_writer()
                            .leaf(id::vertex, u8(0x1F))
                            .begin(id::pmesh)
                            .leaf(id::vertex_first + 0x1F, vertices)
                            .leaf(id::strip_list, strip)
                            .leaf(id::connection_list, triangles)
                            .end()
                            .bytes_written();
    put("objects/big.bgf", block_file({}, one_patch_object(patch)));
    gex_OBJECT* o = gex_LoadObject("big", gex_load_normal);
    ASSERT_NE(o, nullptr);
    gex_GEOMETRY* mesh = first_geometry(o);
    ASSERT_EQ(gex_GetGeometryNumVertices(mesh), count);
    // The five flags of the file move up one bit, and the 1 stands for the coordinates, which are
    // present in every vertex and have no flag in the file: 1 + 2 * 31 = 63.
    EXPECT_EQ(gex_GetGeometryVertexType(mesh), 1 + 2 * 0x1F);
    const std::vector<float> v = board_vertices(board(), mesh);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(count * 17));
    for (int i = 0; i < count * 17; ++i) ASSERT_EQ(v[static_cast<std::size_t>(i)], static_cast<float>(i)) << i;
    EXPECT_EQ(host_vertices(mesh, 17), v);
    // A long list may reach the board in several sets, so the words are added up by kind. The
    // totals must match the file, with nothing dropped or sent twice where one buffer gives way to
    // the next.
    std::size_t strip_words = 0, triangle_words = 0;
    for (const board::ConnectionSet& s : board().connections(mesh->remote))
        (s.strip ? strip_words : triangle_words) += s.words.size();
    EXPECT_EQ(strip_words, 5000u);
    EXPECT_EQ(triangle_words, 6000u);
    expect_tree_on_board();
}

TEST_F(Readers, TheFileReaderReturnsTheLastObject) {
    // The second object differs in its first x, 5 instead of 1, which identifies the one returned.
    // Neither is scaled, as the file has no HEADER.
    bytes objects = one_patch_object(triangle());
    const bytes second = one_patch_object(triangle(id::polygon, 5), block_writer().leaf(id::name, str("two")).bytes_written());
    objects.insert(objects.end(), second.begin(), second.end());
    const std::string path = put("objects/pair.bgf", block_file({}, objects));
    gex_node* result = gex_bgfRead(path.c_str());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type_check, gex_type_object);
    EXPECT_EQ(host_vertices(first_geometry(static_cast<gex_OBJECT*>(result)), 3)[0], 5.0f);
    // Only the last object is returned, but the earlier one must exist as well, so the registry of
    // nodes is searched for both.
    std::size_t objects_built = 0;
    for (gex_node* n : gex::registered_nodes()) objects_built += n->type_check == gex_type_object;
    EXPECT_EQ(objects_built, 2u);
    expect_tree_on_board();
}

// Files that are wrong in one place: the message, and whether the read still
// yields the object.
struct malformed_case {
    const char* name;
    bytes file;
    // Text that must occur somewhere in the output. An empty string is found in any output, so
    // such a row checks only the result and not what was printed.
    std::string message;
    bool object;
    int board_floats = -1;  // the vertex floats of the first geometry that reach the board; -1 not checked
};

// Writes just the magic and the given bytes. Unlike block_file it adds no TRAILER, which suits
// files that are meant to stop early.
bytes with_magic(const bytes& rest, std::string_view magic = quf::magic) {
    return block_writer().magic(magic).raw(rest).bytes_written();
}

// The number of bytes to drop must not exceed the size: the subtraction is unsigned and would wrap
// to a huge length.
bytes truncated(bytes b, std::size_t drop) {
    b.resize(b.size() - drop);
    return b;
}

TEST_F(Readers, MalformedFilesGiveAMessageAndNeverOverrun) {
    // Most rows pair one fault with this object. Where the fault follows it or can be skipped, the
    // object must still be returned; where the file as a whole is refused, as with a wrong file
    // type, nothing is.
    const bytes good = one_patch_object(triangle());
    auto in_patch = [](const bytes& blocks) { return block_file({}, one_patch_object(blocks)); };
    auto in_pmesh = [&](const bytes& leaf) {
        return in_patch(block_writer().begin(id::pmesh).raw(leaf).end().bytes_written());
    };
    // Some expected values need working out. The unit byte 0xFE is read as signed, so it is
    // reported as 0xfffffffe. Header 0xC040 has both top bits set, which is width code 3. The cut
    // file loses 5 of its 36 vertex bytes; the remaining 31 hold two whole vertices, so 6 floats
    // reach the board. A geometry claiming 0xFFFFFFF0 bytes takes whatever follows as its
    // contents, hence a complaint about a block id and not about the length.
    const malformed_case cases[] = {
        {"wrong magic", {}, "", false},  // made below
        {"double precision", block_file(header_of({{id::precision, u8(1)}}), good),
         "gex_bgfRead cannot process double-precision files.", false},
        {"material file", block_file(header_of({{id::filetype, u8(1)}}), good),
         "gex_bgfRead - file is not a geometry file.", false},
        {"unknown unit", block_file(header_of({{id::unit, u8(0xFE)}}), good),
         "gex_bgfRead got unrecognized units value 0xfffffffe.", false},
        {"width code 3", with_magic(body().raw(good).u16(0xC040).u8(0)), "gex_bgfRead got unrecognised block header 0xc040.", true},
        {"file cut inside the vertices", truncated(with_magic(good), 5), "gex_bgfRead failed to read in all the vertices.",
         true, 6},
        {"OBJECT running past the end of the file",
         with_magic(body().raw(test_support::block_header(id::object, static_cast<std::uint32_t>(good.size()) + 100))
                        .raw(bytes(good.begin() + 3, good.end()))),  // behind its own 3-byte header
         "", true, 9},
        {"no TRAILER", with_magic(good), "ends before its TRAILER.", true},
        {"child longer than its container", {}, "", true},  // made below
        {"oversize geometry length", in_patch(body().u16(quf::header_word(id::polygon, quf::length_width::u32)).u32(0xFFFFFFF0u)),
         "gex_bgfRead got unrecognized block id 0x5 in poly geometry.", true},
        {"oversize vertex length", in_patch(block_writer().begin(id::polygon).raw(body().u16(quf::header_word(id::vertex_first, quf::length_width::u32)).u32(0xFFFFFFF0u).f32(1)).end().bytes_written()),
         "gex_bgfRead failed to read in all the vertices.", true},
        {"oversize special length", in_patch(body().u16(quf::header_word(id::special, quf::length_width::u32)).u32(0xFFFFFFF0u)), "", true},
        {"connectivity of 0 indices", in_pmesh(block_writer().leaf(id::polygon_connectivity, body().u8(0).i32(1)).bytes_written()),
         "gex_bgfRead got unrecognized block id 0x4d in pmesh.", true},
        {"negative connectivity", in_pmesh(block_writer().leaf(id::polygon_connectivity, body().u8(0xFF).i32(1)).bytes_written()),
         "gex_bgfRead got unrecognized block id 0x4d in pmesh.", true},
        {"strip of another kind", in_pmesh(block_writer().leaf(id::strip_list, body().u8(5).i32(0).i32(1).i32(2)).bytes_written()),
         "gex_bgfRead got unrecognised type of strip list (5).", true},
        {"strip too short", in_pmesh(block_writer().leaf(id::strip_list, body().u8(3).i32(0).i32(1)).bytes_written()),
         "gex_bgfRead got an invalid number of indices for strip list.", true},
        {"empty strip", in_pmesh(block_writer().leaf(id::strip_list).bytes_written()), "too short for its data.", true},
        {"second vertex block",
         in_patch(block_writer().begin(id::polygon).leaf(id::vertex_first, reals({1, 2, 3})).leaf(id::vertex_first, reals({1, 2, 3})).end().bytes_written()),
         "gex_bgfRead vertices already defined, skipping vertices.", true},
        {"second string",
         in_patch(block_writer().begin(id::text).leaf(id::string, body().f32(0).f32(0).f32(0).str("a")).leaf(id::string, body().f32(0).f32(0).f32(0).str("b")).end().bytes_written()),
         "gex_bgfRead already defined string, skipping.", true},
        {"string without its position", in_patch(block_writer().begin(id::text).leaf(id::string, body().f32(0)).end().bytes_written()),
         "gex_bgfRead got block id 0x4c too short for its data.", true},
        {"short decal", in_patch(block_writer().leaf(id::decal, body().u8(1)).bytes_written()),
         "gex_bgfRead got block id 0x2034 too short for its data.", true},
        {"connection list in a polygon", in_patch(block_writer().begin(id::polygon).leaf(id::connection_list, body().i32(0)).end().bytes_written()),
         "gex_bgfRead got unrecognized block id 0x47 in poly geometry.", true},
        {"reserved surface block", in_patch(block_writer().leaf(id::surface_reserved).bytes_written()),
         "gex_bgfRead got unrecognized block id 0x2038 in PATCH.", true},
        {"texture block at the top", block_file({}, block_writer().raw(good).begin(id::texture).end().bytes_written()),
         "gex_bgfRead got unrecognized block id 0x10 in main section.", true},
        {"comment in HEADER", block_file(header_of({{id::header_comment, str("c")}}), good),
         "gex_bgfRead got unrecognized block id 0x2001 in HEADER.", true},
        {"null block in BOUNDARY", block_file({}, block_writer().begin(id::boundary).leaf(id::null_block).end().raw(good).bytes_written()),
         "gex_bgfRead got unrecognized block id 0x0 in BOUNDARY.", true},
    };
    int n = 0;
    // Taken by value, so the two rows left empty in the const table can be filled in here.
    for (malformed_case c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "wrong magic") {
            c.file = block_file({}, good);
            c.file[3] = 'x';
            c.message = "is not a valid quf file.";
            c.object = false;
        }
        if (std::string(c.name) == "child longer than its container") {
            // The OBJECT claims 4 bytes, while the name inside it needs 5 for "long" and its zero,
            // before counting the name's own header.
            bytes object = body().u16(quf::header_word(id::object, quf::length_width::u8)).u8(4).raw(
                block_writer().leaf(id::name, str("long")).bytes_written());
            c.file = block_file({}, object);
            c.message = "";  // read whole; the OBJECT then ends by its count
            c.object = true;
        }
        const std::string path = put("objects/bad" + std::to_string(n++) + ".bgf", c.file);
        gex_node* result = nullptr;
        const std::string printed = messages([&] { result = gex_bgfRead(path.c_str()); });
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_EQ(result != nullptr, c.object) << printed;
        // Only rows that state a number of floats are checked on the board; the others may have no
        // geometry to look at.
        if (c.board_floats >= 0 && result) {
            gex_GEOMETRY* g = first_geometry(static_cast<gex_OBJECT*>(result));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(board_vertices(board(), g).size(), static_cast<std::size_t>(c.board_floats));
        }
    }
    expect_tree_on_board();
}

TEST_F(Readers, AVertexBlockOfTheWrongTypeLeavesAnEmptyGeometry) {
    // The PATCH announces flag 0x01 but the block carries 0x08. The warning gives the type found
    // first and the announced one in brackets.
    put("objects/wrong.bgf",
        block_file({}, one_patch_object(block_writer()
                                            .leaf(id::vertex, u8(0x01))
                                            .begin(id::polygon)
                                            .leaf(id::vertex_first + 0x08, reals({1, 2, 3, 4, 5}))
                                            .end()
                                            .bytes_written())));
    gex_OBJECT* o = nullptr;
    const std::string printed = messages([&] { o = gex_LoadObject("wrong", gex_load_normal); });
    EXPECT_EQ(printed, warning("gex_bgfRead got vertices of incorrect type 0x8 (0x1), skipping them."));
    ASSERT_NE(o, nullptr);
    gex_GEOMETRY* g = first_geometry(o);
    ASSERT_NE(g, nullptr);
    // The geometry node exists because its container was opened before the vertices were refused,
    // so it stays in the tree with a count of 0.
    EXPECT_EQ(gex_GetGeometryNumVertices(g), 0);
    // A null store, not an empty one: no vertices were ever sent for this geometry.
    EXPECT_EQ(board().vertices(g->remote), nullptr);
    expect_tree_on_board();
}

TEST_F(Readers, NoPathAndNoFileAreRefused) {
    // The whole output is compared, so each refusal must print exactly one warning. A missing path
    // and a file that cannot be opened are told apart by their text.
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_bgfRead(nullptr), nullptr); }), warning("gex_bgfRead got no file to open."));
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_bgfRead("nothing.bgf"), nullptr); }),
              warning("gex_bgfRead failed to open file \"nothing.bgf\"."));
}

// soarb and soarc: specials are strings, BOUNDARY and STRIP_LIST are not read.
class OlderGeometry : public ReadersIn {};

TEST_P(OlderGeometry, SpecialsAreStringsAndHotSpotsComeOnlyFromReferences) {
    // Placed ahead of the OBJECT, where the soar build would take a hot spot from it. The older
    // builds must leave the hot spot at the origin.
    const bytes boundary = block_writer().begin(id::boundary).leaf(id::box, reals({0, 0, 0, 2, 2, 2, 0, 0, 0})).end().bytes_written();
    bytes blocks = boundary;
    const bytes object = block_writer()
                             .begin(id::object)
                             .leaf(id::special, str("obj"))
                             .begin(id::lod)
                             .leaf(id::name, str("l"))
                             .leaf(id::special, str("ls"))
                             .begin(id::patch)
                             .leaf(id::name, str("p"))
                             .leaf(id::special, str("ps"))
                             .begin(id::pmesh)
                             .leaf(id::vertex_first, reals({0, 0, 0}))
                             .leaf(id::strip_list, body().u8(3).i32(0).i32(0).i32(0))
                             .end()
                             .end()
                             .end()
                             .end()
                             .bytes_written();
    blocks.insert(blocks.end(), object.begin(), object.end());
    put("objects/old.bgf", block_file({}, blocks));
    gex_OBJECT* o = nullptr;
    const std::string printed = messages([&] { o = gex_LoadObject("old", gex_load_normal); });
    // Exactly one warning is expected. The strip list is reported as unknown, while the BOUNDARY
    // is passed over without a word.
    EXPECT_EQ(printed, warning("gex_bgfRead got unrecognized block id 0x4e in pmesh."));
    ASSERT_NE(o, nullptr);
    // No length is asked for here, unlike in the soar test: in these builds a special is a string
    // that ends at its zero.
    EXPECT_STREQ(gex_LookupObjectSpecial(o), "obj");
    EXPECT_STREQ(gex_LookupGeogroupSpecial(gex_GetLodGeogroup(gex_GetObjectLod(o, 0), 0)), "ps");
    // Starting from 7 shows that the zeros below were written by the call and are not leftovers.
    float x = 7, y = 7, z = 7;
    gex_GetObjectLodHotSpot(o, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(gex_LookupLod(o, "l", gex_lookup_normal, nullptr), gex_GetObjectLod(o, 0));
    expect_tree_on_board();
}

// Runs the test above once for each of the two builds.
INSTANTIATE_TEST_SUITE_P(Builds, OlderGeometry, ::testing::Values(gex::Build::soarb, gex::Build::soarc));

// Nests a wide range of block kinds so that cutting the file at every byte falls into headers,
// lengths and contents of many sorts. The polygon has to stay the first geometry and keep three
// vertices with coordinates only, because the cut test counts on 9 floats from it.
bytes rich_object() {
    return block_writer()
        .begin(id::object)
        .leaf(id::name, str("o"))
        .leaf(id::special, str("s"))
        .begin(id::lod)
        .leaf(id::name, str("l"))
        .leaf(id::distance, reals({0, 10}))
        .begin(id::patch)
        .leaf(id::vertex, u8(0))
        .begin(id::polygon)
        .leaf(id::vertex_first, reals({1, 2, 3, 4, 5, 6, 7, 8, 9}))
        .end()
        .begin(id::pmesh)
        .leaf(id::vertex_first, reals({1, 2, 3, 4, 5, 6, 7, 8, 9}))
        .leaf(id::connection_list, body().i32(0).i32(1).i32(2))
        .leaf(id::strip_list, body().u8(3).i32(0).i32(1).i32(2))
        .leaf(id::polygon_connectivity, body().u8(3).i32(0).i32(1).i32(2))
        .end()
        .begin(id::text)
        .leaf(id::string, body().f32(0).f32(0).f32(0).str("hi"))
        .end()
        .begin(id::spherelist)
        .leaf(id::spheres, reals({1, 2, 3, 4}))
        .leaf(id::dice_u, body().i16(3))
        .end()
        .end()
        .end()
        .end()
        .bytes_written();
}

TEST_F(Readers, AGeometryFileCutAtEveryByteReturnsWhatWasBuilt) {
    // Without a HEADER the OBJECT starts right after the first 8 bytes, and its own header takes
    // 3. That is where the bound of 8 + 3 below comes from.
    const bytes file = block_file({}, rich_object());
    for (std::size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        const std::string path = put("objects/cut" + std::to_string(size) + ".bgf", cut);
        gex_node* result = nullptr;
        // The text is not looked at, since what gets printed depends on where the cut falls; only
        // the returned tree counts here.
        messages([&] { result = gex_bgfRead(path.c_str()); });
        // Once the OBJECT's header is read, the object is built.
        EXPECT_EQ(result != nullptr, size >= 8 + 3);
        // Only whole vertices reach the board, and the complete first polygon once its block is in.
        gex_GEOMETRY* g = result ? first_geometry(static_cast<gex_OBJECT*>(result)) : nullptr;
        const std::size_t floats = g ? board_vertices(board(), g).size() : 0;
        // Each vertex is three floats, and a partly read one must be held back: with 20 of the 36
        // bytes present, one vertex is whole and 3 floats arrive, not 5.
        EXPECT_EQ(floats % 3, 0u);
        // Holds for the last four cuts: three that remove all or part of the 3-byte TRAILER, and
        // one that also takes the final byte of the OBJECT. The polygon lies far ahead of all of
        // them, so it must have arrived in full.
        if (size >= file.size() - 3 - 1) {
            EXPECT_EQ(floats, 9u);
        }
    }
    expect_tree_on_board();
}

}  // namespace
