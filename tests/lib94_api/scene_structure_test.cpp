// Zones, views, the DCS tree, instances, lighting models and lights, checked
// against the board's twins in every edition.
#include "library94_fixture.h"

#include "lib94/api/materials.h"
#include "lib94/api/objects.h"
#include "lib94/api/scene_structure.h"

namespace test94 {
namespace {

using namespace gex94;

// Adds nothing to Library94 and only names the suite. The test parameter is the edition, so each
// body below has to hold for every edition it is run with, or branch on GetParam().
class SceneStructure : public Library94 {};

// Follows a zone's references from the setters through the board image to deletion. The setters
// take host pointers, while the image carries the remote handles of the same nodes.
TEST_P(SceneStructure, ZoneSettersReachTheTwinWithHandlesAndCountTheirReferences) {
    gex_ZONE* z = gex_NewZone();
    gex_DCS* root = gex_NewDCS();
    gex_LMODEL* lm = gex_NewLmodel();
    // The image words are handle, type 2, root DCS, lighting model and enable. A fresh zone refers
    // to nothing, so both reference words are 0, and it starts enabled.
    EXPECT_EQ(image(z), (std::vector<std::uint32_t>{z->remote, 2, 0, 0, 1}));
    gex_SetZoneRootDcs(z, root);
    gex_SetZoneLmodel(z, lm);
    gex_SetZoneEnable(z, 0);
    EXPECT_EQ(image(z), (std::vector<std::uint32_t>{z->remote, 2, root->remote, lm->remote, 0}));
    EXPECT_EQ(gex_GetZoneRootDcs(z), root);
    EXPECT_EQ(gex_GetZoneLmodel(z), lm);
    EXPECT_EQ(gex_GetZoneEnable(z), 0);
    // Counted where set, dropped where deleted.
    EXPECT_EQ(root->ref_count, 1);
    EXPECT_EQ(lm->ref_count, 1);
    // Deleting the zone gives back the count it held on each referenced node. It does not delete
    // those nodes, which is why their counts can still be read here.
    gex_DeleteZone(z);
    EXPECT_EQ(root->ref_count, 0);
    EXPECT_EQ(lm->ref_count, 0);
    EXPECT_TRUE(ok());
}

// The board keeps one list per owner handle, and the scene, having no node of its own, uses owner
// 0. Zones and views share that list in the order they were added.
TEST_P(SceneStructure, SceneListsGoToTheBoardWithOwnerZero) {
    gex_ZONE* a = gex_NewZone();
    gex_ZONE* b = gex_NewZone();
    gex_VIEW* v = gex_NewView();
    gex_AddZoneToScene(a);
    gex_AddZoneToScene(b);
    gex_AddViewToScene(v);
    gex_AddZoneToView(v, a);
    EXPECT_EQ(board()->list_of(0), (std::vector<std::uint32_t>{a->remote, b->remote, v->remote}));
    EXPECT_EQ(board()->list_of(v->remote), (std::vector<std::uint32_t>{a->remote}));
    // The First call starts a walk and each Next call steps it on, giving nullptr past the end.
    // Only zones are returned, although the view sits in the same board list.
    EXPECT_EQ(gex_GetSceneFirstZone(), a);
    EXPECT_EQ(gex_GetSceneNextZone(), b);
    EXPECT_EQ(gex_GetSceneNextZone(), nullptr);
    // Zone a is on two lists, the scene's and the view's, and each membership holds a count.
    // Leaving the scene gives back one of them and keeps the order of the rest.
    gex_RemoveZoneFromScene(a);
    EXPECT_EQ(board()->list_of(0), (std::vector<std::uint32_t>{b->remote, v->remote}));
    EXPECT_EQ(a->ref_count, 1);  // still on the view's list
}

// Checks the position of the view's fields in its image, then reads them back through the getters.
// The matrix takes words 2 to 17, the view word is 18, the window 19 to 22 and zeye 23; the screen
// size, clip planes, background and fog follow up to word 36.
TEST_P(SceneStructure, ViewSettersFillTheImage) {
    gex_VIEW* v = gex_NewView();
    auto fresh = image(v);
    // This has to be an ASSERT, because the checks below index the vector directly and a shorter
    // image would be read past its end.
    ASSERT_EQ(fresh.size(), 41u);
    EXPECT_EQ(fresh[2], bits(1.0f));   // identity
    EXPECT_EQ(fresh[18], 1u);          // view_word
    EXPECT_EQ(fresh[19], bits(-1.0f));  // x0
    EXPECT_EQ(fresh[22], bits(1.0f));   // y1
    EXPECT_EQ(fresh[23], bits(1.0f));   // zeye

    gex_MATRIX m;
    gex_IdMatrix(m);
    // The translation lands in row 3 of the matrix. Stored row by row from word 2, x is at 2 + 3*4
    // + 0 = 14 and z at 2 + 3*4 + 2 = 16.
    gex_Translate(m, 1, 2, 3);
    gex_SetViewMatrix(v, m);
    // The argument order is not the image order: the size comes first here, but in the image it
    // follows the window and zeye, so 2.0 is in word 23 and 640 in word 24.
    gex_SetViewProjn(v, 640, 480, -1, -1, 1, 1, 2.0f);
    gex_SetViewClipplanes(v, 0.5f, 900.0f);
    gex_SetViewBackGround(v, 0.1f, 0.2f, 0.3f);
    // The setter takes the colour before the two distances, whereas the image stores the distances
    // first. Swapping them on one side only would put 0.5 where 5000 belongs.
    gex_SetViewFog(v, 1, 0.5f, 0.5f, 0.6f, 5000, 10000);
    auto img = image(v);
    EXPECT_EQ(img[2 + 12], bits(1.0f));
    EXPECT_EQ(img[2 + 14], bits(3.0f));
    EXPECT_EQ(img[23], bits(2.0f));
    EXPECT_EQ(img[24], bits(640.0f));
    EXPECT_EQ(img[25], bits(480.0f));
    EXPECT_EQ(img[26], bits(0.5f));
    EXPECT_EQ(img[27], bits(900.0f));
    EXPECT_EQ(img[28], bits(0.1f));
    // Fog: mode, then near, far, r, g, b.
    EXPECT_EQ((std::vector<std::uint32_t>(img.begin() + 31, img.begin() + 37)),
              (std::vector<std::uint32_t>{1, bits(5000), bits(10000), bits(0.5f), bits(0.5f), bits(0.6f)}));

    int mode = 0;
    float r, g, b, n, f, hither, yon, xs, ys, x0, y0, x1, y1, ze;
    gex_GetViewFog(v, &mode, &r, &g, &b, &n, &f);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(n, 5000.0f);
    EXPECT_EQ(b, 0.6f);
    gex_GetViewClipplanes(v, &hither, &yon);
    EXPECT_EQ(yon, 900.0f);
    gex_GetViewProjn(v, &xs, &ys, &x0, &y0, &x1, &y1, &ze);
    EXPECT_EQ(xs, 640.0f);
    EXPECT_EQ(ze, 2.0f);
    // Reuses r, g and b, which still hold the fog colour from above, so g equals 0.2 only if this
    // getter really writes it.
    gex_GetViewBackGround(v, &r, &g, &b);
    EXPECT_EQ(g, 0.2f);
    gex_MATRIX back;
    gex_GetViewMatrix(v, back);
    EXPECT_EQ(back[3][1], 2.0f);
}

// The two enables share the traversal word: bit 0 is the node and bit 1 the subtree. It starts at
// 3, becomes 2 with the node off, 0 with the subtree off as well, and 1 once the node is on again.
// Each setter must leave the other's bit alone.
TEST_P(SceneStructure, DcsEnablesAndMatrix) {
    gex_DCS* d = gex_NewDCS();
    // Handle, type and node come first, then the 16 matrix words from word 3, which puts the
    // traversal word at 3 + 16 = 19.
    EXPECT_EQ(image(d)[2 + 16 + 1], 3u);  // traversal
    gex_SetDcsNodeEnable(d, 0);
    EXPECT_EQ(d->traversal, 2);
    EXPECT_EQ(gex_GetDcsNodeEnable(d), 0);
    EXPECT_EQ(gex_GetDcsSubtreeEnable(d), 1);
    gex_SetDcsSubtreeEnable(d, 0);
    gex_SetDcsNodeEnable(d, 1);
    EXPECT_EQ(image(d)[19], 1u);
    gex_MATRIX m;
    gex_IdMatrix(m);
    gex_Scale(m, 2, 2, 2);
    gex_SetDcsMatrix(d, m);
    EXPECT_EQ(image(d)[3], bits(2.0f));
    gex_MATRIX back;
    gex_GetDcsMatrix(d, back);
    EXPECT_EQ(back[1][1], 2.0f);
}

// In edition L the setter stores the whole word. In the other editions it leaves the initial 3 in
// place, and the getter gives 0 rather than that stored value.
TEST_P(SceneStructure, TraversalWordOnlyInTheLatestEdition) {
    gex_DCS* d = gex_NewDCS();
    gex_SetDcsNodeTraversal(d, 7);
    const bool latest = GetParam() == Edition::L;
    EXPECT_EQ(d->traversal, latest ? 7 : 3);
    EXPECT_EQ(gex_GetDcsNodeTraversal(d), latest ? 7 : 0);
}

// A DCS carries one node at a time and counts it, and the node points back at its carrier through
// dcs. Attaching another node first has to let go of the old one.
TEST_P(SceneStructure, DcsNodeAttachesInstancesAndLightsWithCounts) {
    gex_DCS* d = gex_NewDCS();
    gex_INSTANCE* i = gex_NewInstance();
    gex_LIGHT* l = gex_NewLight();
    gex_SetDcsNode(d, i);
    EXPECT_EQ(i->dcs, d);
    EXPECT_EQ(i->ref_count, 1);
    EXPECT_EQ(image(d)[2], i->remote);
    EXPECT_EQ(gex_GetDcsNodeType(d), gex94_type_instance);
    // Replaces the instance: its count falls to 0 while the light's rises to 1. The light in turn
    // holds a count on the DCS, so the two refer to each other.
    gex_SetDcsNode(d, l);
    EXPECT_EQ(i->ref_count, 0);
    EXPECT_EQ(l->ref_count, 1);
    EXPECT_EQ(l->dcs, d);
    EXPECT_EQ(d->ref_count, 1);  // the light counts its carrier
    EXPECT_EQ(gex_GetDcsNode(d), l);
    // Deleting the light breaks that mutual hold from its side: it gives up its count on d at
    // once, but stays alive because d still counts it.
    gex_DeleteLight(l);  // the DCS still holds it
    EXPECT_EQ(d->ref_count, 0);
    EXPECT_EQ(l->ref_count, 1);
    gex_DeleteDCS(d);  // lets the light go; both are freed now
    gex_DeleteLight(l);
    gex_DeleteInstance(i);
}

// The type is checked before anything is released, so a refused call leaves the old node attached
// with its count intact. The 0x2 in the message is the type word of a zone, as seen in a zone's
// image.
TEST_P(SceneStructure, DcsNodeOfAnotherTypeLatchesAndAttachesNothing) {
    gex_DCS* d = gex_NewDCS();
    gex_INSTANCE* i = gex_NewInstance();
    gex_ZONE* z = gex_NewZone();
    gex_SetDcsNode(d, i);
    gex_SetDcsNode(d, z);
    EXPECT_FALSE(ok());
    EXPECT_EQ(status(), "wrong type 0x2 for SetDcsNode\n");
    EXPECT_EQ(d->node, i);
    EXPECT_EQ(i->ref_count, 1);
    EXPECT_EQ(z->ref_count, 0);
}

// Tree links are counted in both directions. After the two calls d1 is counted by d2's back link,
// and d2 both by d1's child link and by d3's back link, which gives 1 and 2.
TEST_P(SceneStructure, NestLinkAndPruneShapeTheTreeOnBothSides) {
    gex_DCS* d1 = gex_NewDCS();
    gex_DCS* d2 = gex_NewDCS();
    gex_DCS* d3 = gex_NewDCS();
    gex_NestDCS(d1, d2);
    gex_LinkDCS(d2, d3);
    EXPECT_EQ(board()->dcs_links(d1->remote).child, d2->remote);
    EXPECT_EQ(board()->dcs_links(d2->remote).sibling, d3->remote);
    EXPECT_EQ(d1->ref_count, 1);
    EXPECT_EQ(d2->ref_count, 2);
    gex_DCS *back = nullptr, *child = nullptr, *sibling = nullptr;
    gex_GetDcsLinkage(d2, &back, &child, &sibling);
    EXPECT_EQ(back, d1);
    EXPECT_EQ(sibling, d3);
    // Pruning cuts only the link between d1 and d2, on the host and on the board. One count goes
    // from each node, and the 1 left on d2 comes from d3's back link.
    gex_PruneDCS(d2);
    EXPECT_EQ(d1->child, nullptr);
    EXPECT_EQ(d2->back, nullptr);
    EXPECT_EQ(d2->sibling, d3);  // its sisters leave with it
    EXPECT_EQ(board()->dcs_links(d1->remote).child, 0u);
    EXPECT_EQ(d1->ref_count, 0);
    EXPECT_EQ(d2->ref_count, 1);
    EXPECT_TRUE(ok());
}

// One refused tree edit. The message serves twice: as the format of the expected text and, through
// its first word, as the key by which the test picks the ids to print.
struct TreeFault {
    const char* name;
    void (*edit)(gex_DCS* a, gex_DCS* b, gex_DCS* c);
    const char* message;  // %x: host ids of a, b, c in this order
};

// In every row but the last, a legal call first links a and b, and a second call that brings in c
// is refused. So c must come out untouched. The ids expected in the message are the two arguments
// of the refused call; for the second child they are a and c, not the b already there.
const TreeFault tree_faults[] = {
    {"second child", [](gex_DCS* a, gex_DCS* b, gex_DCS* c) { gex_NestDCS(a, b), gex_NestDCS(a, c); },
     "parent 0x%x already has child 0x%x in NestDCS\n"},
    {"child that has a parent", [](gex_DCS* a, gex_DCS* b, gex_DCS* c) { gex_NestDCS(a, b), gex_NestDCS(c, b); },
     "child 0x%x already has parent 0x%x in NestDCS\n"},
    {"second sister", [](gex_DCS* a, gex_DCS* b, gex_DCS* c) { gex_LinkDCS(a, b), gex_LinkDCS(a, c); },
     "bro 0x%x already has sibling 0x%x in LinkDCS\n"},
    {"brother that is linked", [](gex_DCS* a, gex_DCS* b, gex_DCS* c) { gex_NestDCS(a, b), gex_LinkDCS(c, b); },
     "sis 0x%x already has bro 0x%x in LinkDCS\n"},
    {"prune without parent", [](gex_DCS*, gex_DCS* b, gex_DCS*) { gex_PruneDCS(b); },
     "attempt to prune DCS 0x%x has no parent\n"},
};

// Runs each row on three fresh nodes and checks both the exact message and that c gained no link
// or count on either side.
TEST_P(SceneStructure, TreeEditsOnLinkedNodesLatchAndChangeNothing) {
    for (const TreeFault& f : tree_faults) {
        SCOPED_TRACE(f.name);
        // Starts every row afresh. An error stays latched, and creators give NULL after one, so
        // without this the second row would have no nodes to work on.
        gex_Init("gex");
        gex_DCS* a = gex_NewDCS();
        gex_DCS* b = gex_NewDCS();
        gex_DCS* c = gex_NewDCS();
        f.edit(a, b, c);
        EXPECT_FALSE(ok());
        char expected[128];
        const std::string m = f.message;
        // The first word of the message selects the ids. A row whose message starts with anything
        // else falls through to the last branch, which supplies b's id alone, so a new message
        // with two ids needs its own branch.
        if (m.starts_with("parent"))
            std::snprintf(expected, sizeof expected, f.message, a->host_id, c->host_id);
        else if (m.starts_with("child"))
            std::snprintf(expected, sizeof expected, f.message, b->host_id, c->host_id);
        else if (m.starts_with("bro"))
            std::snprintf(expected, sizeof expected, f.message, a->host_id, c->host_id);
        else if (m.starts_with("sis"))
            std::snprintf(expected, sizeof expected, f.message, b->host_id, c->host_id);
        else
            std::snprintf(expected, sizeof expected, f.message, b->host_id);
        EXPECT_EQ(status(), expected);
        EXPECT_EQ(c->ref_count, 0);
        EXPECT_EQ(c->back, nullptr);
        EXPECT_EQ(c->child, nullptr);
        EXPECT_EQ(c->sibling, nullptr);
        EXPECT_EQ(board()->dcs_links(c->remote), board::DcsLinks94{});
    }
}

// Deletion of a DCS that is still in the tree is deferred: the links count it, so it and its twin
// outlive the delete call until the parent lets go.
TEST_P(SceneStructure, DeletingALinkedDcsKeepsItUntilPruned) {
    gex_DCS* parent = gex_NewDCS();
    gex_DCS* child = gex_NewDCS();
    gex_INSTANCE* i = gex_NewInstance();
    gex_SetDcsNode(child, i);
    gex_NestDCS(parent, child);
    // Saved now because the child no longer exists at the end of the test, when its twin has to be
    // looked up by handle.
    const std::uint32_t handle = child->remote;
    gex_DeleteDCS(child);
    // Its instance is let go at once; the tree link keeps the DCS alive.
    EXPECT_EQ(i->ref_count, 0);
    EXPECT_EQ(child->ref_count, 1);
    EXPECT_NE(board()->twin(handle), nullptr);
    gex_PruneDCS(child);
    EXPECT_EQ(parent->ref_count, 0);
    gex_DeleteDCS(child);  // a second delete drops nothing twice
    EXPECT_EQ(board()->twin(handle), nullptr);
    EXPECT_EQ(i->dcs, nullptr);
    EXPECT_TRUE(ok());
}

// Setting a reference again moves the count from the old node to the new one, so o1 returns to 0
// when o2 takes its place.
TEST_P(SceneStructure, InstanceReferencesMoveAndReachTheBoard) {
    gex_INSTANCE* i = gex_NewInstance();
    gex_OBJECT* o1 = gex_NewObject();
    gex_OBJECT* o2 = gex_NewObject();
    gex_LOD* lod = gex_NewLod();
    gex_MATERIAL* m = gex_NewMaterial();
    gex_TEXTURE* t = gex_NewTexture();
    gex_SetInstanceObject(i, o1);
    gex_SetInstanceObject(i, o2);
    EXPECT_EQ(o1->ref_count, 0);
    EXPECT_EQ(o2->ref_count, 1);
    gex_SetInstForceLOD(i, lod);
    gex_SetInstanceFrontMtl(i, m);
    gex_SetInstanceBackMtl(i, m);
    gex_SetInstanceFrontTex(i, t);
    gex_SetInstanceBackTex(i, t);
    gex_SetInstBillboard(i, 1);
    gex_SetInstIntersect(i, 0);
    // From word 5 on the image holds the object, forced LOD, front and back material, and front
    // and back texture, each as a remote handle. The 1 in word 3 is the billboard flag.
    EXPECT_EQ(image(i), (std::vector<std::uint32_t>{i->remote, 4, 0, 1, 0, o2->remote, lod->remote, m->remote,
                                                    m->remote, t->remote, t->remote}));
    EXPECT_EQ(gex_GetInstanceObject(i), o2);
    EXPECT_EQ(gex_GetInstForceLOD(i), lod);
    EXPECT_EQ(gex_GetInstFrontMtl(i), m);
    EXPECT_EQ(gex_GetInstBackMtl(i), m);
    EXPECT_EQ(gex_GetInstFrontTex(i), t);
    EXPECT_EQ(gex_GetInstBackTex(i), t);
    EXPECT_EQ(gex_GetInstBillboard(i), 1);
    EXPECT_EQ(gex_GetInstIntersect(i), 0);
    // References are counted per slot and not per node: the same material on front and back counts
    // twice, and deleting the instance must give back both.
    EXPECT_EQ(m->ref_count, 2);
    gex_DeleteInstance(i);
    EXPECT_EQ(m->ref_count, 0);
    EXPECT_EQ(t->ref_count, 0);
    EXPECT_EQ(o2->ref_count, 0);
    EXPECT_EQ(lod->ref_count, 0);
}

// A lighting model owns a list of lights, kept on the board under the model's own handle. The walk
// goes in the order of adding, and removing one light leaves the others in place.
TEST_P(SceneStructure, LightsInLightingModels) {
    gex_LMODEL* lm = gex_NewLmodel();
    gex_LIGHT* a = gex_NewLight();
    gex_LIGHT* b = gex_NewLight();
    gex_AddLightToLmodel(lm, a);
    gex_AddLightToLmodel(lm, b);
    EXPECT_EQ(board()->list_of(lm->remote), (std::vector<std::uint32_t>{a->remote, b->remote}));
    EXPECT_EQ(gex_GetLmodelFirstLight(lm), a);
    EXPECT_EQ(gex_GetLmodelNextLight(lm), b);
    gex_SetLightType(a, 3);
    gex_SetLightColor(a, 1, 0.5f, 0.25f);
    gex_SetLightRadii(a, 10, 20);
    gex_SetLightUmbra(a, 0.1f, 0.2f);
    // After the handle and type 7 come a zero word, the light type, three colour words, two radii
    // and the two umbra values. The floats are compared by bit pattern.
    EXPECT_EQ(image(a), (std::vector<std::uint32_t>{a->remote, 7, 0, 3, bits(1), bits(0.5f), bits(0.25f), bits(10),
                                                    bits(20), bits(0.1f), bits(0.2f)}));
    float r, g, bl, x, y;
    EXPECT_EQ(gex_GetLightType(a), 3);
    gex_GetLightColor(a, &r, &g, &bl);
    EXPECT_EQ(bl, 0.25f);
    gex_GetLightRadii(a, &x, &y);
    EXPECT_EQ(y, 20.0f);
    gex_GetLightUmbra(a, &x, &y);
    EXPECT_EQ(x, 0.1f);
    gex_RemoveLightFromLmodel(lm, a);
    EXPECT_EQ(board()->list_of(lm->remote), (std::vector<std::uint32_t>{b->remote}));
}

// Being on a list holds a count on the member, so freeing the owner has to release each member.
// This is checked for a model's lights and for a view's zones.
TEST_P(SceneStructure, FreedOwnerLetsItsMembersGo) {
    gex_LMODEL* lm = gex_NewLmodel();
    gex_LIGHT* a = gex_NewLight();
    gex_AddLightToLmodel(lm, a);
    gex_DeleteLmodel(lm);
    EXPECT_EQ(a->ref_count, 0);
    gex_VIEW* v = gex_NewView();
    gex_ZONE* z = gex_NewZone();
    gex_AddZoneToView(v, z);
    gex_DeleteView(v);
    EXPECT_EQ(z->ref_count, 0);
}

// With update mode 0 a setter changes only the host copy, so the twin keeps the 1 it was created
// with. The node's own flush then sends the new value. Elsewhere in this suite setters reach the
// twin without a flush.
TEST_P(SceneStructure, UpdateModeZeroKeepsSettersOnTheHost) {
    gex_ZONE* z = gex_NewZone();
    gex_SetUpdateMode(0);
    gex_SetZoneEnable(z, 0);
    EXPECT_EQ(image(z)[4], 1u);
    z->flush(z);
    EXPECT_EQ(image(z)[4], 0u);
}

// Each NULL node latches its own message; the library is then not OK and a
// later creator gives NULL.
struct NullCall {
    // A plain function pointer, so a row cannot capture anything. A row that needs a live node
    // creates it inside the call, which runs after gex_Init.
    void (*call)();
    const char* message;
};

// Where several arguments are NULL, the message expected is the one for the node or list, so that
// check has to come first. Getters must also reach it before writing through their output
// pointers. The last row passes nothing: no zone has joined the scene since gex_Init.
const NullCall null_calls[] = {
    {[] { gex_DeleteZone(nullptr); }, "Attempt to delete NULL zone\n"},
    {[] { gex_SetZoneRootDcs(nullptr, nullptr); }, "SetZoneRootDcs on NULL zone\n"},
    {[] { gex_GetZoneRootDcs(nullptr); }, "Attempt to GetZoneRootDcs NULL zone\n"},
    {[] { gex_SetViewClipplanes(nullptr, 1, 2); }, "Attempt to SetViewClipplanes on NULL view\n"},
    {[] { gex_GetViewClipplanes(nullptr, nullptr, nullptr); }, "Attempt to GetViewClipplanes on NULL view\n"},
    {[] { gex_SetViewMatrix(gex_NewView(), nullptr); }, "Attempt to SetViewMatrix on NULL matrix\n"},
    {[] { gex_GetDcsMatrix(gex_NewDCS(), nullptr); }, "Attempt to GetDcsMatrix into NULL matrix\n"},
    {[] { gex_DeleteDCS(nullptr); }, "Attempt to Delete NULL DCS\n"},
    {[] { gex_PruneDCS(nullptr); }, "attempt to prune NULL DCS\n"},
    {[] { gex_GetInstanceObject(nullptr); }, "Attempt to GetInstanceObject on NULL object\n"},
    {[] { gex_GetInstBackMtl(nullptr); }, "Attempt to GetInstBackMtl on NULL inst\n"},
    {[] { gex_GetLmodelNextLight(nullptr); }, "Attempt to GetLmodelNextLight on NULL Lmodel\n"},
    {[] { gex_SetLightUmbra(nullptr, 1, 2); }, "Attempt to SetLightUmbra on NULL light\n"},
    {[] { gex_AddZoneToView(nullptr, nullptr); }, "Attempt to add to NULL superlist\n"},
    {[] { gex_GetSceneNextZone(); }, "Attempt to get next on NULL superlist\n"},
};

// Each row needs its own gex_Init to clear the error latched by the row before. The status must
// equal the message exactly, so no second message may be added to it.
TEST_P(SceneStructure, NullArgumentsLatchTheirMessages) {
    for (const NullCall& c : null_calls) {
        SCOPED_TRACE(c.message);
        gex_Init("gex");
        c.call();
        EXPECT_FALSE(ok());
        EXPECT_EQ(status(), c.message);
        EXPECT_EQ(gex_NewZone(), nullptr);
        // Completion is reported even in the error state, so a caller that polls for the end of a
        // drawing does not wait forever.
        EXPECT_EQ(gex_DrawSceneComplete(), 1);
    }
}

// The last two requests follow each other without an explicit wait, and the board must still count
// all three.
TEST_P(SceneStructure, DrawRequestsAreAcknowledged) {
    gex_DrawScene(1);
    gex_WaitSceneComplete();
    gex_DrawScene(1);
    gex_DrawScene(1);
    EXPECT_EQ(board()->draws(), 3);
}

// TEST_P bodies run only once the suite is instantiated; the parameters here are the editions that
// GetParam() returns.
EDITIONS_94(SceneStructure);

}  // namespace
}  // namespace test94
