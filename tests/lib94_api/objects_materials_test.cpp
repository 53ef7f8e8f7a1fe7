// Objects, LODs, geogroups and geometry with their vertex chains and
// bounds, morphing, materials, texture maps, textures and ramps.
#include "library94_fixture.h"

#include <array>
#include <cstring>

#include "lib94/api/geometry.h"
#include "lib94/api/materials.h"
#include "lib94/api/objects.h"

namespace test94 {
namespace {

using namespace gex94;

// Builds nodes with the gex_ calls and checks them on both sides: the host fields, and the copy
// the board holds under each node's remote handle. image() gives that copy as words, board() gives
// the lists, blocks, texels and records that were sent, and status() gives the latched error text.
// The helpers build the small geometries and geogroups that the bounding tests measure. The suite
// is parameterised by Edition, and tests branch on GetParam() where the editions differ.
class ObjectsAndMaterials : public Library94 {
protected:
    // A geometry of the given kind holding the points (x, y, z, w).
    gex_GEOMETRY* geometry_with(int type, const std::vector<std::array<float, 4>>& points) {
        gex_GEOMETRY* g = gex_NewGeometry();
        gex_SetGeometryGeotype(g, type);
        // An empty list leaves the geometry with no vertex chain. Asking for a list of 0 vertices
        // here would latch an error and spoil the ok() check of the test using it.
        if (points.empty()) return g;
        gex_VERTBLOCK* v = gex_NewVertexList(static_cast<int>(points.size()));
        // 16 bytes are the four floats of a position, w included. For a sphere list w is the
        // radius, so it must not be dropped.
        for (std::size_t i = 0; i < points.size(); ++i)
            std::memcpy(vertex_of(v, static_cast<int>(i))->position, points[i].data(), 16);
        EXPECT_EQ(gex_SetGeometryVertices(g, v, nullptr), 1);
        return g;
    }
    // Walks the blocks and takes each block's count off i until i falls inside one. With 9
    // vertices, i = 8 is not below the first count of 8, becomes 0, and names the first vertex of
    // the second block. Past the end the result is null; i must not be negative.
    static s_gex94vertex* vertex_of(gex_VERTBLOCK* v, int i) {
        for (; v; v = v->next) {
            if (i < v->count) return &v->vertex[i];
            i -= v->count;
        }
        return nullptr;
    }
    gex_GEOGROUP* geogroup_of(std::vector<gex_GEOMETRY*> geometry) {
        gex_GEOGROUP* gg = gex_NewGeogroup();
        for (gex_GEOMETRY* g : geometry) gex_AddGeometryToGeogroup(gg, g);
        return gg;
    }
    // Eight floats: the minimum x, y, z and a fourth word, then the maximum x, y, z and a fourth
    // word.
    static std::vector<float> bounds(const float* b) { return std::vector<float>(b, b + 8); }
};

TEST_P(ObjectsAndMaterials, VertexChainsOfNineReachTheBoardInTwoBlocks) {
    gex_VERTBLOCK* v = gex_NewVertexList(9);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->next, nullptr);
    EXPECT_EQ(v->count, 8);
    EXPECT_EQ(v->next->count, 1);
    // The vertex links cross the block boundary, so a walk by vertex meets all nine without
    // knowing about blocks.
    EXPECT_EQ(v->vertex[7].next, &v->next->vertex[0]);
    EXPECT_EQ(v->next->vertex[0].next, nullptr);
    gex_CONNBLOCK* c = gex_NewConnectionList(3);
    c->connection[1].n_verts = 3;
    gex_GEOMETRY* g = gex_NewGeometry();
    // The geometry owns both chains from here on. v may still be read below, but no longer once
    // the second gex_SetGeometryVertices has freed it.
    ASSERT_EQ(gex_SetGeometryVertices(g, v, c), 1);
    EXPECT_EQ(gex_GetGeometryNumVertices(g), 9);
    EXPECT_EQ(gex_GetGeometryNumConnections(g), 3);
    EXPECT_EQ(gex_GetGeometryVertex(g, 8), &v->next->vertex[0]);
    EXPECT_EQ(gex_GetGeometryConnection(g, 1)->n_verts, 3);
    const board::GeometryBlocks94* blocks = board()->geometry_blocks(g->remote);
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(blocks->vertex_blocks.size(), 2u);
    EXPECT_EQ(blocks->connection_blocks.size(), 1u);
    EXPECT_TRUE(ok());

    // A new pair replaces the chains the geometry held (and frees them).
    ASSERT_EQ(gex_SetGeometryVertices(g, gex_NewVertexList(2), nullptr), 1);
    EXPECT_EQ(gex_GetGeometryNumVertices(g), 2);
    EXPECT_EQ(gex_GetGeometryNumConnections(g), 0);
}

struct IndexFault {
    int count;
    int index;
    const char* message;
};

TEST_P(ObjectsAndMaterials, VertexIndexOutsideTheChainLatchesAndGivesNull) {
    // Index 9 is one past the last of nine vertices, and -1 must not pass as being below the first
    // block's count. A count of 0 attaches no chain, which has a message of its own.
    const IndexFault faults[] = {
        {9, 9, "GetGeometryVertex : index beyond end of list\n"},
        {9, -1, "GetGeometryVertex : index beyond end of list\n"},
        {0, 0, "Attempt to GetGeometryVertex on NULL vertices\n"},
    };
    for (const IndexFault& f : faults) {
        SCOPED_TRACE(f.index);
        gex_Init("gex");
        gex_GEOMETRY* g = gex_NewGeometry();
        if (f.count) gex_SetGeometryVertices(g, gex_NewVertexList(f.count), nullptr);
        EXPECT_EQ(gex_GetGeometryVertex(g, f.index), nullptr);
        EXPECT_EQ(status(), f.message);
    }
    gex_Init("gex");
    gex_GEOMETRY* g = gex_NewGeometry();
    gex_SetGeometryVertices(g, nullptr, gex_NewConnectionList(2));
    EXPECT_EQ(gex_GetGeometryConnection(g, -3), nullptr);
    EXPECT_EQ(status(), "GetGeometryConnection : index beyond end of list\n");
}

TEST_P(ObjectsAndMaterials, EmptyChainsLatch) {
    // The text names 0 even for a count of -2, and the second error replaces the first in
    // status().
    EXPECT_EQ(gex_NewVertexList(0), nullptr);
    EXPECT_EQ(status(), "Attempt to allocate 0 vertices\n");
    EXPECT_EQ(gex_NewConnectionList(-2), nullptr);
    EXPECT_EQ(status(), "Attempt to allocate 0 connections\n");
}

TEST_P(ObjectsAndMaterials, GeogroupBoundsFromItsGeometry) {
    gex_GEOGROUP* gg = geogroup_of({geometry_with(3, {{1, 2, 3, 7}, {-1, 5, 0, 1}})});
    gex_BoundGeogroup(gg);
    // The minimum takes x from the second point and y from the first. The fourth word is 7 in both
    // halves although the second point has w = 1, so it is not a componentwise minimum.
    EXPECT_EQ(bounds(gg->bounds), (std::vector<float>{-1, 2, 0, 7, 1, 5, 3, 7}));
    // Two words precede the bounds in the image, so bounds[0] is word 2 and bounds[6] is word 8.
    EXPECT_EQ(image(gg)[2], bits(-1.0f));
    EXPECT_EQ(image(gg)[8], bits(3.0f));  // maximum z
    EXPECT_TRUE(ok());
}

TEST_P(ObjectsAndMaterials, GeometryWithoutVerticesAddsNothingAndIsNoError) {
    // The empty geometry comes first on purpose: if it started the box at zero, the minimum would
    // be 0, 0, 0 instead of 4, 5, 6.
    gex_GEOGROUP* gg = geogroup_of({geometry_with(4, {}), geometry_with(3, {{4, 5, 6, 1}, {5, 6, 7, 1}})});
    gex_BoundGeogroup(gg);
    EXPECT_TRUE(ok());
    EXPECT_EQ(bounds(gg->bounds), (std::vector<float>{4, 5, 6, 1, 5, 6, 7, 1}));
    gex_GEOGROUP* empty = geogroup_of({});
    gex_BoundGeogroup(empty);
    EXPECT_EQ(bounds(empty->bounds), (std::vector<float>(8, 0.0f)));
}

TEST_P(ObjectsAndMaterials, SphereListsAreBoundedInTheLatestEditionOnly) {
    gex_GEOGROUP* gg = geogroup_of({geometry_with(5, {{0, 0, 0, 2}})});
    gex_BoundGeogroup(gg);
    if (GetParam() == Edition::L) {
        EXPECT_TRUE(ok());
        EXPECT_EQ(bounds(gg->bounds), (std::vector<float>{-2, -2, -2, 2, 2, 2, 2, 2}));
    } else {
        EXPECT_EQ(status(), "cant bound spheres yet\n");
    }
}

TEST_P(ObjectsAndMaterials, LodBoundsMergeItsGeogroups) {
    gex_LOD* lod = gex_NewLod();
    gex_GEOGROUP* a = geogroup_of({});
    gex_GEOGROUP* b = geogroup_of({});
    // The boxes are written straight into geogroups without geometry, so the merged result can
    // only come from the stored bounds. Minimum x is the lesser of 0 and -1, maximum y the greater
    // of 1 and 2.
    const float box_a[8] = {0, 0, 0, 1, 1, 1, 1, 1};
    const float box_b[8] = {-1, 0.5f, 0, 1, 0.5f, 2, 0.5f, 1};
    std::memcpy(a->bounds, box_a, sizeof box_a);
    std::memcpy(b->bounds, box_b, sizeof box_b);
    gex_AddGeogroupToLod(lod, a);
    gex_AddGeogroupToLod(lod, b);
    EXPECT_EQ(a->parent, lod);
    gex_BoundLod(lod);
    EXPECT_EQ(bounds(lod->bounds), (std::vector<float>{-1, 0, 0, 1, 1, 2, 1, 1}));
    // The hot spot is the centre of the merged box: x = (-1 + 1) / 2 = 0 and y = (0 + 2) / 2 = 1.
    // The image is three words longer in this edition.
    if (GetParam() == Edition::L) {
        EXPECT_EQ(lod->hot_spot[0], 0.0f);
        EXPECT_EQ(lod->hot_spot[1], 1.0f);
        EXPECT_EQ(image(lod).size(), 20u);
    } else {
        EXPECT_EQ(image(lod).size(), 17u);
    }
}

TEST_P(ObjectsAndMaterials, ObjectListsTheirLodsAndAFreedObjectLetsThemGo) {
    gex_OBJECT* o = gex_NewObject();
    gex_LOD* a = gex_NewLod();
    gex_LOD* b = gex_NewLod();
    gex_AddLodToObject(o, a);
    gex_AddLodToObject(o, b);
    EXPECT_EQ(a->parent, o);
    EXPECT_EQ(board()->list_of(o->remote), (std::vector<std::uint32_t>{a->remote, b->remote}));
    // The position in the list is kept between calls, not passed in, so gex_GetObjectFirstLod must
    // come before the gex_GetObjectNextLod calls.
    EXPECT_EQ(gex_GetObjectFirstLod(o), a);
    EXPECT_EQ(gex_GetObjectNextLod(o), b);
    EXPECT_EQ(gex_GetObjectNextLod(o), nullptr);
    gex_RemoveLodFromObject(o, a);
    EXPECT_EQ(a->ref_count, 0);
    // The handle is saved first because o cannot be read after the delete. The LOD b can: it loses
    // a reference but is not freed with its object.
    const std::uint32_t handle = o->remote;
    gex_DeleteObject(o);
    EXPECT_EQ(board()->twin(handle), nullptr);
    EXPECT_EQ(b->ref_count, 0);
}

TEST_P(ObjectsAndMaterials, MorphSendsTheThreeHandlesAndNullSendsNothing) {
    gex_OBJECT* a = gex_NewObject();
    gex_OBJECT* b = gex_NewObject();
    gex_OBJECT* c = gex_NewObject();
    gex_MorphObject(a, b, c, 0.25f);
    auto sent = board()->records_of(13);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->word(0), a->remote);
    EXPECT_EQ(sent[0]->word(2), c->remote);
    EXPECT_EQ(sent[0]->word(3), bits(0.25f));
    // A null object latches an error before anything goes out, so the count of morph records stays
    // at one.
    gex_MorphObject(a, nullptr, c, 0.5f);
    EXPECT_FALSE(ok());
    EXPECT_EQ(board()->records_of(13).size(), 1u);
}

TEST_P(ObjectsAndMaterials, MaterialColoursAndTextureReachTheTwin) {
    gex_MATERIAL* m = gex_NewMaterial();
    gex_TEXTURE* t = gex_NewTexture();
    auto fresh = image(m);
    ASSERT_EQ(fresh.size(), 20u);
    EXPECT_EQ(fresh[6], bits(1.0f));   // ambient red
    EXPECT_EQ(fresh[12], bits(1.0f));  // opacity
    gex_SetMtlEmissive(m, 0.1f, 0.2f, 0.3f);
    gex_SetMtlAmbient(m, 0.4f, 0.5f, 0.6f);
    gex_SetMtlDiffuse(m, 0.7f, 0.8f, 0.9f);
    gex_SetMtlOpacity(m, 1, 1, 0.5f);
    gex_SetMtlSpecular(m, 0.25f, 0.5f, 0.75f, 8);
    gex_SetMaterialTexture(m, t);
    // Word 2 is the texture handle. The colours follow without gaps: emissive from 3, ambient from
    // 6, diffuse from 9, opacity from 12, and specular from 15 with its power in word 18.
    auto img = image(m);
    EXPECT_EQ(img[2], t->remote);
    EXPECT_EQ(img[3], bits(0.1f));
    EXPECT_EQ(img[8], bits(0.6f));
    EXPECT_EQ(img[11], bits(0.9f));
    EXPECT_EQ(img[14], bits(0.5f));
    EXPECT_EQ(img[18], bits(8.0f));
    float r, g, b, p;
    gex_GetMtlSpecular(m, &r, &g, &b, &p);
    EXPECT_EQ(p, 8.0f);
    gex_GetMtlDiffuse(m, &r, &g, &b);
    EXPECT_EQ(g, 0.8f);
    gex_GetMtlEmissive(m, &r, &g, &b);
    EXPECT_EQ(r, 0.1f);
    gex_GetMtlAmbient(m, &r, &g, &b);
    EXPECT_EQ(b, 0.6f);
    gex_GetMtlOpacity(m, &r, &g, &b);
    EXPECT_EQ(b, 0.5f);
    EXPECT_EQ(gex_GetMaterialTexture(m), t);
    EXPECT_EQ(t->ref_count, 1);
    gex_DeleteMaterial(m);
    EXPECT_EQ(t->ref_count, 0);
    gex_SetMaterialTexture(nullptr, t);
    EXPECT_EQ(status(), "Attempt to SetMaterialTexture on NULL mtl\n");
}

TEST_P(ObjectsAndMaterials, EachTexmapOwnsItsTexels) {
    gex_TEXMAP* a = gex_NewTexmap();
    gex_TEXMAP* b = gex_NewTexmap();
    // The two maps get different patterns, so storage shared between them would show in a's texels
    // once b is written or deleted.
    ASSERT_EQ(gex_SetTexmapTexels(a, std::vector<std::uint32_t>(64 * 64, 0x11223344u), 64, 64, 0), 1);
    ASSERT_EQ(gex_SetTexmapTexels(b, std::vector<std::uint32_t>(64 * 64, 0x55667788u), 64, 64, 1), 1);
    const board::Texels94* sent = board()->texels(a->remote);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->u, 64);
    EXPECT_EQ(sent->texels.front(), 0x11223344u);
    EXPECT_EQ(board()->texels(b->remote)->mode, 1);
    gex_DeleteTexmap(b);
    EXPECT_EQ(a->texels.size(), 4096u);
    EXPECT_EQ(a->texels[4095], 0x11223344u);
    // A replacement frees the earlier buffer first.
    ASSERT_EQ(gex_SetTexmapTexels(a, std::vector<std::uint32_t>(128 * 128, 1u), 128, 128, 0), 1);
    EXPECT_EQ(image(a)[3], 128u);
    // More texels asked for than given: nothing is sent past the buffer.
    EXPECT_EQ(gex_SetTexmapTexels(a, std::vector<std::uint32_t>(64, 1u), 64, 64, 0), 0);
    EXPECT_EQ(status(), "Failed to perform remote set_texmap_texels\n");
    // The refused call does not bring back the 128 by 128 buffer; the map is left without texels.
    EXPECT_TRUE(a->texels.empty());
}

TEST_P(ObjectsAndMaterials, TextureDropsItsTexmapWhenDeleted) {
    gex_TEXTURE* t = gex_NewTexture();
    gex_TEXMAP* map = gex_NewTexmap();
    t->texmap = map;
    ++map->ref_count;  // as the reader stores it
    // The texmap was stored directly in the host node, which sends nothing, so the flush is what
    // brings its handle to the board.
    t->flush(t);
    EXPECT_EQ(image(t)[2], map->remote);
    gex_DeleteTexture(t);
    EXPECT_EQ(map->ref_count, 0);
}

TEST_P(ObjectsAndMaterials, RampsExistOutsideEditionN) {
    gex_RAMP* r = gex_NewRamp();
    if (GetParam() == Edition::N) {
        EXPECT_EQ(r, nullptr);
        return;
    }
    ASSERT_NE(r, nullptr);
    // The six colour components fill words 2 to 7, so word 5 is the fourth, the first component of
    // the second colour.
    EXPECT_EQ(image(r)[5], bits(0.999f));
    gex_SetRampColors(r, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
    EXPECT_EQ(image(r)[7], bits(0.6f));
    float v[6];
    gex_GetRampColors(r, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_EQ(v[3], 0.4f);
}

EDITIONS_94(ObjectsAndMaterials);

}  // namespace
}  // namespace test94
