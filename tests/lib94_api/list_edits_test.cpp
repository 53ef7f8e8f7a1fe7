// The remaining list edits, deletes and accessors of the interface, against
// the board's twin.
#include "library94_fixture.h"

#include <cstring>

#include "lib94/api/geometry.h"
#include "lib94/api/materials.h"
#include "lib94/api/objects.h"
#include "lib94/api/scene_structure.h"
#include "lib94/nodes/node_creation.h"

namespace test94 {
namespace {

using namespace gex94;

class ListEdits : public Library94 {};

TEST_P(ListEdits, RemovalsReachTheBoardAndDeletesRemoveTwins) {
    gex_VIEW* v = gex_NewView();
    gex_AddViewToScene(v);
    gex_RemoveViewFromScene(v);
    EXPECT_TRUE(board()->list_of(0).empty());

    gex_LOD* lod = gex_NewLod();
    gex_GEOGROUP* gg = gex_NewGeogroup();
    gex_GEOMETRY* g = gex_NewGeometry();
    gex_AddGeogroupToLod(lod, gg);
    gex_AddGeometryToGeogroup(gg, g);
    gex_RemoveGeometryFromGeogroup(gg, g);
    gex_RemoveGeogroupFromLod(lod, gg);
    EXPECT_TRUE(board()->list_of(lod->remote).empty());
    EXPECT_TRUE(board()->list_of(gg->remote).empty());

    std::vector<std::uint32_t> handles = {v->remote, lod->remote, gg->remote, g->remote};
    gex_DeleteView(v);
    gex_DeleteLod(lod);
    gex_DeleteGeogroup(gg);
    gex_DeleteGeometry(g);
    if (GetParam() != Edition::N) {
        gex_RAMP* r = gex_NewRamp();
        handles.push_back(r->remote);
        gex_DeleteRamp(r);
    }
    for (std::uint32_t h : handles) EXPECT_EQ(board()->twin(h), nullptr) << h;
    EXPECT_TRUE(ok()) << status();

    // Removing what is not on the list latches.
    gex_ZONE* z = gex_NewZone();
    gex_RemoveZoneFromScene(z);
    char expected[64];
    std::snprintf(expected, sizeof expected, "item 0x%x type %d not found in list\n", z->host_id, 2);
    EXPECT_EQ(status(), expected);
}

TEST_P(ListEdits, FilePathItemsKeepTheCallersStrings) {
    static const char directory[] = "maps";
    static const char extension[] = "rzm";
    gex_FILEPATH* fp = gex_NewFilePath();
    gex_PATHITEM* pi = gex_NewPathItem();
    gex_EXTNITEM* ei = gex_NewExtnItem();
    gex_SetPathItemPath(pi, directory);
    gex_SetExtnItemExtn(ei, extension);
    const gex_LOAD_FUNC loader = [](gex_node*, const char*) { return 1; };
    gex_SetExtnItemLoadFunc(ei, loader);
    EXPECT_EQ(gex_GetPathItemPath(pi), directory);
    EXPECT_EQ(gex_GetExtnItemExtn(ei), extension);
    EXPECT_EQ(gex_GetExtnItemLoadFunc(ei), loader);
    gex_AddPathItemToFilePath(fp, pi);
    gex_AddExtnItemToFilePath(fp, ei);
    EXPECT_EQ(pi->ref_count, 1);
    // Local-only lists tell the board nothing.
    const std::size_t twins = board()->twin_count();
    gex_RemovePathItemFromFilePath(fp, pi);
    gex_DeletePathItem(pi);
    gex_DeleteFilePath(fp);  // lets its extension item go
    EXPECT_EQ(ei->ref_count, 0);
    gex_DeleteExtnItem(ei);
    EXPECT_EQ(board()->twin_count(), twins);
    gex_SetTextureFilePath(nullptr);
    EXPECT_EQ(status(), "Attempt to SetFilePath with NULL\n");
    EXPECT_EQ(gex_GetTextureFilePath(), nullptr);
}

// The node layer's delete is the one every gex_DeleteX runs: a freed owner
// lets its members go, and a name entry that the table keeps keeps its name.
TEST_P(ListEdits, TheOneDeleteReleasesListsAndKeepsAKeptNamesString) {
    gex_OBJECT* o = gex_NewObject();
    gex_LOD* lod = gex_NewLod();
    gex_AddLodToObject(o, lod);
    EXPECT_EQ(delete_node(o, "Attempt to delete NULL object\n", nullptr), 0);
    EXPECT_EQ(lod->ref_count, 0);
    EXPECT_EQ(delete_node(lod, "Attempt to delete NULL lod\n", nullptr), 0);

    gex_NAMEENTRY* entry = gex_NewName();
    gex_SetNameString(entry, "tree");
    gex_AddNameToTable(entry);
    EXPECT_EQ(delete_node(entry, "Attempt to delete NULL name\n", nullptr), 1);
    EXPECT_EQ(entry->name, "tree");
    gex_RemoveNameFromTable(entry);
    EXPECT_TRUE(ok()) << status();
    EXPECT_EQ(delete_node(entry, "Attempt to delete NULL name\n", nullptr), 0);
}

// A count stays at 0 when a drop finds nothing counted, so the node can still
// be freed by its delete.
TEST_P(ListEdits, ACountNeverGoesBelowZero) {
    gex_TEXTURE* t = gex_NewTexture();
    drop_reference(t);
    EXPECT_EQ(t->ref_count, 0);
    const std::size_t live = live_node_count();
    gex_DeleteTexture(t);
    EXPECT_EQ(live_node_count(), live - 1);
}

TEST_P(ListEdits, FrameAckCopyInTheLatestEditionOnly) {
    gex_DrawScene(1);
    gex_WaitSceneComplete();
    std::uint8_t buffer[32];
    std::memset(buffer, 0xAB, sizeof buffer);
    EXPECT_EQ(gex_GetFrameAck(buffer), buffer);
    if (GetParam() == Edition::L)
        EXPECT_EQ(std::memcmp(buffer, ack_buffer, sizeof buffer), 0);
    else
        EXPECT_EQ(buffer[0], 0xAB);
    gex_ReadPixels();
    EXPECT_EQ(gex_SectPixel(nullptr), 0);
}

EDITIONS_94(ListEdits);

}  // namespace
}  // namespace test94
