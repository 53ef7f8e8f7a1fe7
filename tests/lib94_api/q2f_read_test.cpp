// The block geometry file reader and the raw texel loader, on files made by
// the test-side writer; the nodes on the host are compared with the twins on
// the board.
#include "library94_fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "lib94/api/geometry.h"
#include "lib94/api/materials.h"
#include "lib94/api/objects.h"
#include "lib94/nodes/node_image.h"
#include "lib94/reader/rzm_read.h"
#include "support/block_writer.h"
#include "support/temp_dir.h"

namespace test94 {
namespace {

using namespace gex94;
using test_support::block_writer;
using test_support::body;
using test_support::bytes;
using test_support::width;
namespace qid = quf::id;

// Writes small block files, reads them with gex_q2fRead into a fresh object, and checks the
// result, the printed text and the node tree. A test builds its bytes with block_writer,
// Q2fRead::read() stores and reads them, and the lods_of, geogroups_of and geometry_of walks
// flatten the tree for indexing. expect_scene_on_board then compares that tree with the twins on
// the board. Raw texel files go through load_rzm, either directly or by way of a texture's map
// name. Malformed files are table driven, with the expected result, message and number of
// surviving geometries in each row.
struct read_result {
    bool ok = false;
    std::string out;  // what the reader printed
    gex_OBJECT* object = nullptr;
};

// The nodes below an object, in list order.
std::vector<gex_LOD*> lods_of(gex_OBJECT* o) {
    std::vector<gex_LOD*> out;
    for (gex_list* e = o->lod_list.head; e; e = e->next) out.push_back(static_cast<gex_LOD*>(e->item));
    return out;
}
std::vector<gex_GEOGROUP*> geogroups_of(gex_OBJECT* o) {
    std::vector<gex_GEOGROUP*> out;
    // Goes LOD by LOD, so the result is in file order across the whole object. The tests index it
    // on that assumption.
    for (gex_LOD* l : lods_of(o))
        for (gex_list* e = l->geogroup_list.head; e; e = e->next) out.push_back(static_cast<gex_GEOGROUP*>(e->item));
    return out;
}
std::vector<gex_GEOMETRY*> geometry_of(gex_OBJECT* o) {
    std::vector<gex_GEOMETRY*> out;
    for (gex_GEOGROUP* g : geogroups_of(o))
        for (gex_list* e = g->geometry_list.head; e; e = e->next) out.push_back(static_cast<gex_GEOMETRY*>(e->item));
    return out;
}

bytes floats(std::initializer_list<float> values) {
    body b;
    for (float v : values) b.f32(v);
    return b;
}

// A file of one object with one patch around `patch_body`.
bytes object_file(const std::function<void(block_writer&)>& patch_body) {
    // patch_body must close every block it begins: the two end() calls below belong to the patch
    // and the object.
    block_writer w;
    w.magic().begin(qid::object).begin(qid::patch);
    patch_body(w);
    w.end().end().trailer();
    return w.bytes_written();
}

class Q2fRead : public Library94 {
protected:
    // Each call makes a new object but reuses the file name, so an earlier result stays usable
    // while its file is overwritten.
    read_result read(const bytes& file) {
        const std::string path = dir_ / "object.q2f";
        test_support::write_file(path, file);
        read_result r;
        r.object = gex_NewObject();
        ::testing::internal::CaptureStdout();
        r.ok = gex_q2fRead(r.object, path.c_str());
        // What the reader printed may still sit in the stdio buffer; the flush moves it into the
        // capture before the capture is read.
        std::fflush(stdout);
        r.out = ::testing::internal::GetCapturedStdout();
        return r;
    }

    // The twin holds what the host node holds, word for word.
    void expect_twin_matches(const gex_node* node) {
        ASSERT_NE(node, nullptr);
        const std::vector<std::uint8_t> host = node_image(*node);
        std::vector<std::uint32_t> words(host.size() / 4);
        // Builds words with the lowest byte first, whatever the byte order of the host: bytes 01
        // 02 03 04 give 0x04030201. The top byte is made unsigned before its shift, as a value of
        // 0x80 or more would otherwise reach the sign bit of an int.
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = host[4 * i] | host[4 * i + 1] << 8 | host[4 * i + 2] << 16 |
                       static_cast<std::uint32_t>(host[4 * i + 3]) << 24;
        EXPECT_EQ(image(node), words) << gex_TypeToString(node->type_check);
    }

    void expect_scene_on_board(gex_OBJECT* o) {
        expect_twin_matches(o);
        for (gex_LOD* l : lods_of(o)) expect_twin_matches(l);
        for (gex_GEOGROUP* g : geogroups_of(o)) expect_twin_matches(g);
        // The member handles are compared in list order, so a geometry sent to the board but never
        // added to its geogroup fails here.
        for (gex_GEOGROUP* gg : geogroups_of(o)) {
            std::vector<std::uint32_t> members;
            for (gex_list* e = gg->geometry_list.head; e; e = e->next) members.push_back(e->item->remote);
            EXPECT_EQ(board()->list_of(gg->remote), members);
        }
        for (gex_GEOMETRY* g : geometry_of(o)) {
            // A geometry is sent before it joins its geogroup, so the board
            // knows its parent from the list, not from the image.
            auto twin = image(g);
            ASSERT_EQ(twin.size(), 6u);
            EXPECT_EQ(twin[2], static_cast<std::uint32_t>(g->geometry_type));
            const board::GeometryBlocks94* blocks = board()->geometry_blocks(g->remote);
            // A geometry read from an empty vertex block has no chain. It must be passed over
            // before the assertion that the board holds blocks for it.
            if (!g->vertices) continue;
            ASSERT_NE(blocks, nullptr);
            std::size_t k = 0;
            // Word 1 of a vertex block is its count, and the vertices start at word 2 with 12
            // words each, position first. The y of vertex 3 is therefore word 2 + 36 + 1 = 39. k
            // is checked before use, so a block missing on the board fails the test instead of
            // reading past the vector.
            for (const gex_VERTBLOCK* b = g->vertices; b; b = b->next, ++k) {
                ASSERT_LT(k, blocks->vertex_blocks.size());
                EXPECT_EQ(blocks->vertex_blocks[k][1], static_cast<std::uint32_t>(b->count));
                for (int i = 0; i < b->count; ++i)
                    for (int j = 0; j < 4; ++j)
                        EXPECT_EQ(blocks->vertex_blocks[k][static_cast<std::size_t>(2 + 12 * i + j)],
                                  bits(b->vertex[i].position[j]));
            }
        }
    }

    test_support::temp_dir dir_;
};

// ---- Well-formed files

TEST_P(Q2fRead, MaterialsOnlyDefineMaterialsWithAnEmptyObject) {
    block_writer w;
    w.magic()
        .begin(qid::header)
        .leaf(qid::version, body().u8(2).u8(1))
        .leaf(qid::unit, body().u8(1))
        .end()
        .begin(qid::material)
        .leaf(qid::name, body().str("steel"))
        .leaf(qid::diffuse, floats({0.5f, 0.25f, 0.125f}))
        .leaf(qid::specular, floats({1, 1, 1, 16}))
        .leaf(qid::material_texture, body().u8(2).str("rust"))
        .leaf(qid::material_ramp, body().str("heat"))
        .end()
        .begin(qid::ramp)
        .leaf(qid::name, body().str("heat"))
        .leaf(qid::data, floats({0, 0, 0, 1, 0.5f, 0}))
        .end()
        .trailer();
    // The material names its texture and ramp before the file defines the ramp, and the texture is
    // never defined at all. Both names must still give nodes, and the later ramp block must fill
    // the node the material already points to.
    const read_result r = read(w.bytes_written());
    EXPECT_TRUE(r.ok) << r.out;
    EXPECT_TRUE(lods_of(r.object).empty());
    auto* steel = static_cast<gex_MATERIAL*>(gex_LookupTypedNode(gex94_type_material, "steel"));
    ASSERT_NE(steel, nullptr);
    EXPECT_EQ(steel->diffuse[1], 0.25f);
    EXPECT_EQ(steel->ambient[0], 1.0f);  // not in the file
    EXPECT_EQ(steel->specular[3], 16.0f);
    ASSERT_NE(steel->texture, nullptr);
    EXPECT_EQ(steel->texture, gex_LookupTypedNode(gex94_type_texture, "rust"));
    EXPECT_EQ(steel->texture->ref_count, 2);  // its name and the material
    expect_twin_matches(steel);
    auto* heat = static_cast<gex_RAMP*>(gex_LookupTypedNode(gex94_type_ramp, "heat"));
    if (GetParam() == Edition::N) {
        EXPECT_EQ(heat, nullptr);
        EXPECT_EQ(steel->ramp, nullptr);
    } else {
        ASSERT_NE(heat, nullptr);
        EXPECT_EQ(steel->ramp, heat);
        // The ramp data is two colours of three floats each, so color1 begins at the fourth value
        // and its middle component is 0.5.
        EXPECT_EQ(heat->color1[1], 0.5f);
        expect_twin_matches(heat);
    }
    // The file does not mention DEFAULT, yet the material must be found by that name after the
    // read.
    auto* fallback = static_cast<gex_MATERIAL*>(gex_LookupTypedNode(gex94_type_material, "DEFAULT"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->specular[3], 1.0f);
}

TEST_P(Q2fRead, APatchWithTwoPolygonsGivesTwoGeometriesInOneGeogroup) {
    // Block 0x80 holds bare positions, three floats a vertex: nine floats make the triangle and
    // twelve make the strip of four.
    const read_result r = read(object_file([](block_writer& w) {
        w.leaf(qid::f_material, body().u8(2));
        w.begin(qid::polygon).leaf(0x80, floats({0, 0, 0, 1, 0, 0, 0, 1, 0})).end();
        // The same id with a 32-bit length is the same block.
        w.begin(qid::tristrip).leaf(0x80, floats({5, 5, 5, -1, 2, 3, 4, 4, 4, 1, 1, 1}), width::u32).end();
    }));
    ASSERT_TRUE(r.ok) << r.out;
    // The patch stands directly in the object without a LOD block around it, and it still hangs
    // below a LOD.
    ASSERT_EQ(lods_of(r.object).size(), 1u);
    ASSERT_EQ(geogroups_of(r.object).size(), 1u);
    const auto geometry = geometry_of(r.object);
    ASSERT_EQ(geometry.size(), 2u);
    EXPECT_EQ(geometry[0]->geometry_type, 3);
    EXPECT_EQ(geometry[1]->geometry_type, 2);
    EXPECT_EQ(gex_GetGeometryNumVertices(geometry[1]), 4);
    gex_GEOGROUP* gg = geogroups_of(r.object)[0];
    EXPECT_EQ(gg->f_material, gex_LookupTypedNode(gex94_type_material, "DEFAULT"));
    // The box spans both geometries: the strip gives the minimum x of -1 and the maximum of 5, and
    // the triangle gives the minimum y and z of 0.
    EXPECT_EQ((std::vector<float>(gg->bounds, gg->bounds + 8)), (std::vector<float>{-1, 0, 0, 0, 5, 5, 5, 0}));
    expect_scene_on_board(r.object);
}

TEST_P(Q2fRead, VertexLayoutsFillTheirWords) {
    // Each leaf holds exactly one vertex, so its float count shows the layout: 3 + 3 + 4 for 0x83,
    // 3 + 2 + 2 for 0x8C and 3 + 3 + 3 for 0x91.
    const read_result r = read(object_file([](block_writer& w) {
        // position, normal (dropped beside a colour), colour
        w.begin(qid::polygon).leaf(0x83, floats({1, 2, 3, 9, 9, 9, 0.1f, 0.2f, 0.3f, 0.4f})).end();
        // position, luminance, 2-D texture
        w.begin(qid::polygon).leaf(0x8C, floats({1, 2, 3, 0.5f, 0.75f, 0.25f, 0.125f})).end();
        // position, normal, 3-D texture
        w.begin(qid::polygon).leaf(0x91, floats({1, 2, 3, 0, 0, 1, 7, 8, 9})).end();
    }));
    ASSERT_TRUE(r.ok) << r.out;
    const auto geometry = geometry_of(r.object);
    ASSERT_EQ(geometry.size(), 3u);
    const s_gex94vertex* colour = gex_GetGeometryVertex(geometry[0], 0);
    // Normal and colour share the four words of normcol, so only one can be kept. A 9 here would
    // mean that the normal had won.
    EXPECT_EQ((std::vector<float>(colour->normcol, colour->normcol + 4)), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    const s_gex94vertex* lum = gex_GetGeometryVertex(geometry[1], 0);
    // The one luminance value is spread over red, green and blue, and the second float becomes the
    // fourth word. A 2-D texture coordinate gets 1 as its third component.
    EXPECT_EQ((std::vector<float>(lum->normcol, lum->normcol + 4)), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.75f}));
    EXPECT_EQ((std::vector<float>(lum->texcoords, lum->texcoords + 3)), (std::vector<float>{0.25f, 0.125f, 1.0f}));
    const s_gex94vertex* tex3 = gex_GetGeometryVertex(geometry[2], 0);
    // A normal fills three words of normcol, and the fourth is set to 1.
    EXPECT_EQ(tex3->normcol[2], 1.0f);
    EXPECT_EQ(tex3->normcol[3], 1.0f);
    EXPECT_EQ(tex3->texcoords[2], 9.0f);
    expect_scene_on_board(r.object);
}

// The mesh has four shared vertices, the corners of a unit square, so valid indices in the
// connectivity leaves are 0 to 3.
bytes pmesh_file(const bytes& connectivity_leaves) {
    return object_file([&](block_writer& w) {
        w.begin(qid::pmesh).leaf(0x80, floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})).raw(connectivity_leaves).end();
    });
}

// Gives the bare leaf without magic or trailer, so that several can be joined and spliced into a
// mesh with raw().
bytes leaf_bytes(std::uint16_t id, const bytes& contents) {
    block_writer w;
    w.leaf(id, contents);
    return w.bytes_written();
}

TEST_P(Q2fRead, MeshConnectivityReachesTheBoardInConnectionBlocks) {
    // connection_list is plain triples, whereas polygon_connectivity starts with a byte for the
    // vertices per polygon, here 4. The two leaves differ in kind but must end up in one chain,
    // triangle first.
    bytes leaves = leaf_bytes(qid::connection_list, body().i32(0).i32(1).i32(2));
    const bytes quads = leaf_bytes(qid::polygon_connectivity, body().u8(4).i32(0).i32(1).i32(2).i32(3));
    leaves.insert(leaves.end(), quads.begin(), quads.end());
    const read_result r = read(pmesh_file(leaves));
    ASSERT_TRUE(r.ok) << r.out;
    const auto geometry = geometry_of(r.object);
    ASSERT_EQ(geometry.size(), 1u);
    EXPECT_EQ(geometry[0]->geometry_type, 4);
    ASSERT_EQ(gex_GetGeometryNumConnections(geometry[0]), 2);
    const s_gex94connection* quad = gex_GetGeometryConnection(geometry[0], 1);
    EXPECT_EQ(quad->n_verts, 4);
    EXPECT_EQ(quad->index[3], 3);
    const board::GeometryBlocks94* blocks = board()->geometry_blocks(geometry[0]->remote);
    ASSERT_NE(blocks, nullptr);
    ASSERT_EQ(blocks->connection_blocks.size(), 1u);
    // A connection block has its count in word 1 and its connections from word 2 on, eight words
    // each. Within a connection n_verts is the second word and the indices start at the third, so
    // the quad's fourth index is word 2 + 8 + 2 + 3 = 15.
    EXPECT_EQ(blocks->connection_blocks[0][1], 2u);                     // count
    EXPECT_EQ(blocks->connection_blocks[0][2 + 8 + 1], 4u);             // second connection's n_verts
    EXPECT_EQ(blocks->connection_blocks[0][2 + 8 + 2 + 3], 3u);         // and its fourth index
    expect_scene_on_board(r.object);
}

TEST_P(Q2fRead, ConnectivityReadingsOfDriftfAndGextest) {
    // Two blocks written straight into connection blocks: the last one stands.
    select_connectivity_reading(ConnectivityReading::direct);
    bytes two = leaf_bytes(qid::connection_list, body().i32(0).i32(1).i32(2));
    const bytes more = leaf_bytes(qid::connection_list, body().i32(0).i32(2).i32(3).i32(1).i32(2).i32(3));
    two.insert(two.end(), more.begin(), more.end());
    read_result r = read(pmesh_file(two));
    ASSERT_TRUE(r.ok) << r.out;
    // The first list holds one triangle and the second two. Collecting them would give 3; 2 shows
    // that the second replaced the first.
    EXPECT_EQ(gex_GetGeometryNumConnections(geometry_of(r.object)[0]), 2);

    // The older layout: a total, then groups of count, size and indices.
    select_connectivity_reading(ConnectivityReading::older_layout);
    r = read(pmesh_file(leaf_bytes(qid::polygon_connectivity,
                                   body().i32(3).i32(2).i32(3).i32(0).i32(1).i32(2).i32(1).i32(2).i32(3)
                                       .i32(1).i32(4).i32(0).i32(1).i32(2).i32(3))));
    ASSERT_TRUE(r.ok) << r.out;
    gex_GEOMETRY* g = geometry_of(r.object)[0];
    // The total of 3 is met by two groups: two polygons of 3 indices, then one of 4. Connection 1
    // is thus the triangle 1, 2, 3 and connection 2 the quad.
    ASSERT_EQ(gex_GetGeometryNumConnections(g), 3);
    EXPECT_EQ(gex_GetGeometryConnection(g, 2)->n_verts, 4);
    EXPECT_EQ(gex_GetGeometryConnection(g, 1)->index[2], 3);
    // A group of empty polygons counts towards the total at once, however
    // many it claims; the group behind it is still read.
    r = read(pmesh_file(leaf_bytes(qid::polygon_connectivity,
                                   body().i32(0x7FFFFFFF).i32(0x7FFFFFFE).i32(0).i32(1).i32(3).i32(0).i32(1).i32(2))));
    ASSERT_TRUE(r.ok) << r.out;
    g = geometry_of(r.object)[0];
    // The empty group takes 0x7FFFFFFE off a total of 0x7FFFFFFF and leaves exactly one polygon,
    // the triangle behind it. The empty polygons give no connections, so the chain holds only that
    // one.
    ASSERT_EQ(gex_GetGeometryNumConnections(g), 1);
    EXPECT_EQ(gex_GetGeometryConnection(g, 0)->index[2], 2);
    // A polygon claiming more indices than the block holds ends the block.
    r = read(pmesh_file(leaf_bytes(qid::polygon_connectivity, body().i32(1).i32(1).i32(0x7FFFFFFF).i32(0))));
    EXPECT_TRUE(r.ok) << r.out;
    // The file holds a single index where 0x7FFFFFFF are claimed. The read still succeeds, but the
    // unfinished polygon leaves no connection.
    EXPECT_EQ(gex_GetGeometryNumConnections(geometry_of(r.object)[0]), 0);
    EXPECT_EQ(connectivity_reading_of("gextest"), ConnectivityReading::older_layout);
    EXPECT_EQ(connectivity_reading_of("drifte"), ConnectivityReading::collected);
}

TEST_P(Q2fRead, LodsAndSphereListsByEdition) {
    // Three LODs cover the orders that matter: distances before the patch, distances with no patch
    // at all, and distances after the patch.
    block_writer w;
    w.magic()
        .begin(qid::object)
        .begin(qid::lod)
        .leaf(qid::distance, floats({10, 200}))
        .leaf(qid::reference, floats({1, 2, 3}))
        .begin(qid::patch)
        .begin(qid::spherelist)
        .leaf(qid::spheres, floats({0, 0, 0, 2, 4, 0, 0, 1}))
        .end()
        .end()
        .end()
        .begin(qid::lod)
        .leaf(qid::distance, floats({200, 1000}))
        .end()
        .begin(qid::lod)  // its distances behind its patch
        .begin(qid::patch)
        .begin(qid::polygon)
        .leaf(0x80, floats({0, 0, 0}))
        .end()
        .end()
        .leaf(qid::distance, floats({1000, 5000}))
        .end()
        .end()
        .trailer();
    const read_result r = read(w.bytes_written());
    ASSERT_TRUE(r.ok) << r.out;
    const auto lods = lods_of(r.object);
    // All editions make a node for each LOD block, even those that skip its contents.
    ASSERT_EQ(lods.size(), 3u);
    if (GetParam() == Edition::L) {
        EXPECT_EQ(lods[0]->switch_out, 200.0f);
        // The file's reference point wins over the centre of the bounds.
        EXPECT_EQ((std::vector<float>(lods[0]->hot_spot, lods[0]->hot_spot + 3)), (std::vector<float>{1, 2, 3}));
        const auto geometry = geometry_of(r.object);
        ASSERT_EQ(geometry.size(), 2u);
        EXPECT_EQ(geometry[0]->geometry_type, 5);
        // The spheres are centred at x = 0 with radius 2 and at x = 4 with radius 1, so x runs
        // from -2 to 4 + 1 = 5, while y and z come from the larger sphere alone.
        EXPECT_EQ((std::vector<float>(lods[0]->bounds, lods[0]->bounds + 8)),
                  (std::vector<float>{-2, -2, -2, 2, 5, 2, 2, 2}));
        // A LOD without patches still reaches the board with its distances.
        EXPECT_EQ(image(lods[1])[2 + 8 + 1 + 4 + 1], bits(1000.0f));
        // Distances read after the last patch's bounding still reach the board.
        EXPECT_EQ(image(lods[2])[2 + 8 + 1 + 4 + 1], bits(5000.0f));
    } else {
        // The earlier editions skip what a LOD holds.
        EXPECT_EQ(lods[0]->switch_out, -1.0f);
        EXPECT_TRUE(geogroups_of(r.object).empty());
    }
    expect_scene_on_board(r.object);
}

TEST_P(Q2fRead, LockModeAndDecalInTheLatestEditionOnly) {
    block_writer w;
    w.magic()
        .begin(qid::object)
        .leaf(qid::lock_mode, body().u8(1))
        .begin(qid::patch)
        .leaf(qid::lock_mode, body().u8(1))
        .leaf(qid::decal, body().i32(-3))
        .end()
        .end()
        .trailer();
    const read_result r = read(w.bytes_written());
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(geogroups_of(r.object).size(), 1u);
    gex_GEOGROUP* gg = geogroups_of(r.object)[0];
    if (GetParam() == Edition::L) {
        EXPECT_EQ(gg->lock, 1);
        // The file stores the decal as an integer and the node keeps it as a float.
        EXPECT_EQ(gg->decal_offs, -3.0f);
        EXPECT_EQ(r.out.find("Unexpected"), std::string::npos) << r.out;
    } else {
        // An unexpected block is only reported and the read goes on, which is why r.ok was true
        // above for these editions too. The search stops at "length=", so the number printed after
        // it is left unchecked.
        EXPECT_NE(r.out.find("Unexpected header 0x2039 in object, bytes=3 length="), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Unexpected header 0x2039 in patch\n"), std::string::npos) << r.out;
        EXPECT_EQ(gg->decal_offs, 0.0f);
    }
    expect_scene_on_board(r.object);
}

TEST_P(Q2fRead, TexturesLoadTheirMapsFromRawTexelFiles) {
    std::string texels;
    // A raw texel file has no header: 64 * 64 texels of 4 bytes are 16384 bytes, and the size
    // alone tells the dimensions.
    for (int i = 0; i < 64 * 64; ++i) texels += std::string("\x01\x02\x03\x04", 4);
    dir_.file("maps/brick.rzm", texels);
    // The geometry file gives only the name "brick". The loader needs the directory and the
    // extension from this file path to reach maps/brick.rzm, so the path must be set before the
    // read.
    gex_FILEPATH* fp = gex_NewFilePath();
    gex_PATHITEM* pi = gex_NewPathItem();
    const std::string maps = dir_ / "maps";
    gex_SetPathItemPath(pi, maps.c_str());
    gex_AddPathItemToFilePath(fp, pi);
    gex_EXTNITEM* ei = gex_NewExtnItem();
    gex_SetExtnItemExtn(ei, "rzm");
    gex_AddExtnItemToFilePath(fp, ei);
    gex_SetTextureFilePath(fp);

    block_writer w;
    w.magic()
        .begin(qid::texture)
        .leaf(qid::name, body().str("wall"))
        .leaf(qid::map, body().str("brick"))
        .leaf(qid::magnify, body().u8(2))
        .leaf(qid::wrap_u, body().u8(1))
        .end()
        .trailer();
    const read_result r = read(w.bytes_written());
    ASSERT_TRUE(r.ok) << r.out;
    auto* wall = static_cast<gex_TEXTURE*>(gex_LookupTypedNode(gex94_type_texture, "wall"));
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(wall->texmap, nullptr);
    EXPECT_EQ(wall->magnify, 2);
    EXPECT_EQ(wall->wrap_u, 1);
    EXPECT_EQ(wall->texmap->ref_count, 2);  // its name and the texture
    EXPECT_EQ(wall->texmap->u_size, 64);
    EXPECT_EQ(wall->texmap->bits_per_texel, 32);
    const board::Texels94* sent = board()->texels(wall->texmap->remote);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->mode, 1);  // filtered
    // The four file bytes 01 02 03 04 become one word with the first byte lowest.
    EXPECT_EQ(sent->texels[100], 0x04030201u);
    expect_twin_matches(wall);
    expect_twin_matches(wall->texmap);
}

// One file size and the dimensions it should load as. At 4 bytes a texel, 32768 bytes are 8192
// texels, or 128 by 64, a shape that only the latest edition accepts.
struct RzmCase {
    std::size_t bytes;
    int u, v;  // 0: refused
    bool latest_only;
};

TEST_P(Q2fRead, RawTexelFilesByTheirSize) {
    const RzmCase cases[] = {
        {16384, 64, 64, false}, {32768, 128, 64, true}, {65536, 128, 128, false},
        {262144, 256, 256, false}, {1000, 0, 0, false}, {0, 0, 0, false},
    };
    // Loaded before the loop with a byte of its own and looked at again after it: a buffer shared
    // between maps would by then hold the 0x01 pattern.
    gex_TEXMAP* first = gex_NewTexmap();
    ASSERT_EQ(load_rzm(first, dir_.file("first.rzm", std::string(16384, '\x07')).c_str()), 1);
    for (const RzmCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        gex_TEXMAP* t = gex_NewTexmap();
        const std::string path = dir_.file("t.rzm", std::string(c.bytes, '\x01'));
        const bool loads = c.u != 0 && (!c.latest_only || GetParam() == Edition::L);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(load_rzm(t, path.c_str()), loads ? 1 : 0);
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (!loads) {
            EXPECT_NE(out.find("Bad texture file size"), std::string::npos);
            continue;
        }
        EXPECT_EQ(t->u_size, c.u);
        EXPECT_EQ(t->v_size, c.v);
        EXPECT_EQ(t->texels.size(), static_cast<std::size_t>(c.u * c.v));
        // The last texel shows that the file was read to its end, not just that the buffer was
        // sized for it.
        EXPECT_EQ(t->texels.back(), 0x01010101u);
    }
    // Each map keeps its own texels.
    EXPECT_EQ(first->texels[0], 0x07070707u);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(load_rzm(first, (dir_ / "none.rzm").c_str()), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("failed to open file"), std::string::npos);
}

// ---- Malformed files

struct Malformed {
    const char* name;
    // A function rather than bytes, so a file is built only when its case runs.
    std::function<bytes()> file;
    // True does not mean a clean file: in such rows the reader passes over the bad part, often
    // with a message, and still finishes.
    bool result;
    const char* message;  // printed by the reader; empty: anything
    // How many geometries the object must hold afterwards, also when the read fails.
    std::size_t geometries;
    bool message_in_latest_only = false;  // the earlier editions skip a LOD whole
};

bytes with_trailer_cut(bytes b, std::size_t cut) {
    // The cut is limited to the size, so the erase cannot start before the beginning. Cutting 3
    // bytes of the two polygons leaves both whole and kept although the read fails, while cutting
    // 20 reaches into the object and keeps neither.
    b.erase(b.end() - static_cast<std::ptrdiff_t>(std::min(cut, b.size())), b.end());
    return b;
}

bytes two_polygons() {
    return object_file([](block_writer& w) {
        w.begin(qid::polygon).leaf(0x80, floats({0, 0, 0})).end();
        w.begin(qid::polygon).leaf(0x80, floats({1, 1, 1})).end();
    });
}

const Malformed malformed[] = {
    {"wrong magic", [] { return block_writer().magic("XQR-QUF1").trailer().bytes_written(); }, false,
     "Not a valid q2f file\n", 0},
    {"empty file", [] { return bytes{}; }, false, "Not a valid q2f file\n", 0},
    {"truncated inside the object", [] { return with_trailer_cut(two_polygons(), 20); }, false, "", 0},
    {"no trailer", [] { return with_trailer_cut(two_polygons(), 3); }, false, "", 2},
    {"child longer than its container",
     [] {
         // The patch header claims 200 bytes inside an object that holds nothing more, so the
         // length must be checked against the container and not just against the file.
         block_writer w;
         w.magic().begin(qid::object).raw(test_support::block_header(qid::patch, 200)).end().trailer();
         return w.bytes_written();
     },
     false, "Block 0x42 runs past the end of its container\n", 0},
    {"length past the end of the file",
     [] { return block_writer().magic().raw(test_support::block_header(qid::object, 5000)).bytes_written(); },
     false, "Block 0x4040 runs past the end of the file\n", 0},
    {"width code 3", [] { return block_writer().magic().raw({0x40, 0xC0, 0}).trailer().bytes_written(); }, false,
     "Unrecognised block header, exiting\n", 0},
    {"unknown top-level id", [] { return block_writer().magic().leaf(0x99, {1}).trailer().bytes_written(); }, false,
     "ERROR : unexpected tag 0x99\n", 0},
    {"double precision",
     [] {
         return block_writer().magic().begin(qid::header).leaf(qid::precision, {1}).end().trailer().bytes_written();
     },
     false, "Error, cannot process double-precision files\n", 0},
    {"unknown unit",
     [] { return block_writer().magic().begin(qid::header).leaf(qid::unit, {7}).end().trailer().bytes_written(); },
     false, "Error, unrecognized units 0x7\n", 0},
    {"header attribute with a 16-bit length",
     [] {
         // A tristrip with a wider length field counts as the same block, but this header
         // attribute does not: it is reported with its raw id and passed over.
         return block_writer()
             .magic()
             .begin(qid::header)
             .leaf(qid::scale, floats({2}), width::u16)
             .end()
             .trailer()
             .bytes_written();
     },
     true, "Unrecognized block 0x6005 in header\n", 0},
    {"connectivity of zero vertices per polygon",
     [] { return pmesh_file(leaf_bytes(qid::polygon_connectivity, body().u8(0).i32(1).i32(2))); }, true, "", 1},
    {"connectivity of seven vertices per polygon",
     [] { return pmesh_file(leaf_bytes(qid::polygon_connectivity, body().u8(7).fill(28))); }, true,
     "Polygons of 7 vertices skipped in vertex list, at most 6 fit\n", 1},
    {"unknown block inside a LOD",
     [] {
         // Both outcomes leave one geometry. The latest edition gives up the LOD at the unknown
         // tag, the earlier ones skip the LOD whole, and in either case the patch behind it is
         // still read.
         block_writer w;
         w.magic()
             .begin(qid::object)
             .begin(qid::lod)
             .leaf(0x77, {1, 2, 3, 4})
             .begin(qid::patch)
             .begin(qid::polygon)
             .leaf(0x80, floats({0, 0, 0}))
             .end()
             .end()
             .end()
             .begin(qid::patch)
             .begin(qid::polygon)
             .leaf(0x80, floats({1, 1, 1}))
             .end()
             .end()
             .end()
             .trailer();
         return w.bytes_written();
     },
     true, "Unknown tag 0x77 parsing LOD\n", 1, true},
    {"vertex block of an unlisted layout",
     [] { return object_file([](block_writer& w) { w.begin(qid::polygon).leaf(0x86, floats({0, 0, 0})).end(); }); },
     true, "Unexpected vertex type 0x86 in vertex list\n", 0},
    {"name without its NUL",
     [] {
         // The diffuse block follows the two name bytes directly, so a name read up to the next
         // NUL would run on into its header.
         block_writer w;
         w.magic().begin(qid::material).leaf(qid::name, {'a', 'b'}).leaf(qid::diffuse, floats({0, 1, 0})).end();
         return w.trailer().bytes_written();
     },
     true, "", 0},
    {"empty vertex block", [] { return object_file([](block_writer& w) { w.begin(qid::polygon).leaf(0x80).end(); }); },
     true, "", 1},
};

TEST_P(Q2fRead, MalformedFilesAreRefusedOrPassedOverWithTheirMessage) {
    for (const Malformed& m : malformed) {
        SCOPED_TRACE(m.name);
        gex_Init("gex");
        const read_result r = read(m.file());
        EXPECT_EQ(r.ok, m.result) << r.out;
        // Rows with an empty message leave the output unchecked, and the LOD message is not
        // expected from editions that never look inside a LOD.
        if (m.message[0] && (!m.message_in_latest_only || GetParam() == Edition::L)) {
            EXPECT_NE(r.out.find(m.message), std::string::npos) << r.out;
        }
        EXPECT_EQ(geometry_of(r.object).size(), m.geometries);
        // The reader's complaints go to standard output. They must not latch a library error, even
        // when the file is refused.
        EXPECT_TRUE(ok()) << status();
        // Whatever a failed read leaves on the host must be on the board as well, so half-read
        // scenes are compared too.
        expect_scene_on_board(r.object);
    }
    // The bounded name: the two bytes of its block and nothing of the next.
    auto* ab = static_cast<gex_MATERIAL*>(gex_LookupTypedNode(gex94_type_material, "ab"));
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->diffuse[1], 1.0f);
}

TEST_P(Q2fRead, MissingFileFails) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(gex_q2fRead(gex_NewObject(), (dir_ / "none.q2f").c_str()));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Failed to open file"), std::string::npos);
}

// Gives the TEST_P bodies above their Edition values; GetParam() has nothing to return without
// such an instantiation.
EDITIONS_94(Q2fRead);

}  // namespace
}  // namespace test94
