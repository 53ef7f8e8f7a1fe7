// Node creation, list edits and the scene structure, with the requests that
// reach the board (soar unless a test says otherwise).
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "lib/core/library_globals.h"
#include "lib/core/node_edit.h"
#include "lib/core/node_layout.h"
#include "lib/core/node_lists.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"
#include "support/death.h"
#include "support/twin_session.h"

namespace {

using board::Record;
using test_support::TwinSession;

// Checks node creation, list edits, DCS trees and deletion on the host together with the requests
// each call sends. A test typically notes the record count with mark(), calls the library, then
// compares sent_since() with the expected triples or checks that the count has not moved. In the
// triples, action 1 creates a twin, 2 deletes it, 3 flushes an image, 7 links a DCS under a parent
// and 8 prunes it; 11 adds to a scene list. Refused edits have to leave both the host's links and
// the record count as they were.
class Scene : public ::testing::Test {
protected:
    TwinSession session{gex::Build::soar};
    board::TwinBoard& twin() { return session.board(); }

    // (action, word 0, word 1) of every record after `from`.
    std::vector<std::array<std::uint32_t, 3>> sent_since(std::size_t from) {
        std::vector<std::array<std::uint32_t, 3>> out;
        const auto& records = twin().records();
        for (std::size_t i = from; i < records.size(); ++i)
            out.push_back({static_cast<std::uint32_t>(records[i].action), records[i].word(0), records[i].word(1)});
        return out;
    }
    std::size_t mark() { return twin().records().size(); }
};

using Sent = std::vector<std::array<std::uint32_t, 3>>;

// The create names the node by type tag and host id; the flush puts the handle first and the tag
// second, which is 5 for a DCS here. The node is clean afterwards because its first image has
// already gone out.
TEST_F(Scene, NewNodeCreatesTheTwinThenSendsTheFirstImage) {
    const std::size_t from = mark();
    gex_DCS* dcs = gex_NewDCS();
    ASSERT_NE(dcs, nullptr);
    EXPECT_EQ(dcs->clean, 1);
    EXPECT_NE(dcs->host_id, 0u);
    EXPECT_EQ(gex::node_from_id(dcs->host_id, gex_type_dcs), dcs);
    // create {tag, host id}, then the flush of the whole image.
    EXPECT_EQ(sent_since(from), (Sent{{1, 5, dcs->host_id}, {3, dcs->remote, 5}}));
    EXPECT_EQ(twin().records().back().data.size(), 100u);
    // Kept in a local because the node is freed before the id is looked up again.
    const std::uint32_t id = dcs->host_id;
    EXPECT_EQ(free_node(dcs), 0);
    EXPECT_EQ(gex::node_from_id(id), nullptr);
    EXPECT_EQ(twin().twin_count(), 0u);
}

// A bad tag is not refused: the message is printed, then the node is created, flushed and left
// clean like any other. It is the board that objects, with a violation for each such tag.
TEST_F(Scene, AnUnknownTagIsReportedAndStillCreatedAndFlushedWithZeroFields) {
    for (int tag : {0, 15, 99}) {
        SCOPED_TRACE(tag);
        const std::size_t from = mark();
        ::testing::internal::CaptureStdout();
        gex_node* node = new_node(40, static_cast<gex_TYPE>(tag), nullptr);
        char expected[64];
        std::snprintf(expected, sizeof expected, "Deeply erroneous - cant create type 0x%x\n", tag);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->clean, 1);
        EXPECT_EQ(sent_since(from), (Sent{{1, static_cast<std::uint32_t>(tag), node->host_id},
                                          {3, node->remote, static_cast<std::uint32_t>(tag)}}));
        EXPECT_EQ(twin().records().back().data.size(), 32u);  // 40 bytes less the two host words
        // Words 0 and 1 of the image are the handle and the tag, so the fields are words 2 to 7.
        for (std::size_t w = 2; w < 8; ++w) EXPECT_EQ(twin().records().back().word(w), 0u);
        const std::string violation = "create of tag " + std::to_string(tag) + ", which is no node type";
        EXPECT_NE(std::find(twin().violations().begin(), twin().violations().end(), violation),
                  twin().violations().end());
        free_node(node);
    }
}

// In soarg gex_type_lmodel has the number 6, and both the message and the flushed image carry it.
// As with the unknown tags, a node is still made and has to be freed.
TEST_F(Scene, TheLightingModelTagIsReportedInTheBuildsThatNumberIt) {
    gex::ScopedBuild build(gex::Build::soarg);
    ::testing::internal::CaptureStdout();
    gex_node* node = new_node(40, gex_type_lmodel, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Deeply erroneous - cant create type 0x6\n");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(twin().records().back().word(1), 6u);
    free_node(node);
}

// A new zone joins the scene by itself, sent with owner 0 in place of a handle. A new view does
// not, so removing it fails: the failure is reported and no record goes out.
TEST_F(Scene, SceneListEditsNameOwnerZeroAndAbsentRemovalsSendNothing) {
    gex_ZONE* zone = gex_NewZone();
    EXPECT_EQ(gex_GetSceneZone(0), zone);
    EXPECT_EQ(gex_GetSceneZone(1), nullptr);
    EXPECT_EQ(twin().records().back().action, 11);
    EXPECT_EQ(twin().records().back().word(0), 0u);
    EXPECT_EQ(twin().records().back().word(1), zone->remote);

    gex_VIEW* view = gex_NewView();
    gex_WarningLevel = 1;
    const std::size_t from = mark();
    ::testing::internal::CaptureStderr();
    gex_RemoveViewFromScene(view);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(mark(), from);
    const std::string id = std::to_string(view->host_id);
    EXPECT_NE(err.find("item 0x" + id + " not found in list"), std::string::npos) << err;
    // The list code reports first, and the scene call adds its own message once the list removal
    // has failed.
    EXPECT_LT(err.find("not found in list"), err.find("Failed to remove view"));
    EXPECT_EQ(remove_item(&the_scene.views, view), 0);

    gex_DeleteZone(zone);
    EXPECT_EQ(gex_GetSceneZone(0), nullptr);
    EXPECT_TRUE(twin().violations().empty());
}

// With both arguments null, add_item complains about the list; the message about a null node needs
// a real list, as in gex_AddLodToObject(object, nullptr). The calls return 0 or null where they
// return anything, and the object's list stays empty.
TEST_F(Scene, NullListsAndNullNodesWarnAndSendNothing) {
    gex_WarningLevel = 1;
    const std::size_t from = mark();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(add_item(nullptr, nullptr), 0);
    gex_OBJECT* object = gex_NewObject();
    // Creating the object does send records, so the count that must not move is taken after it.
    const std::size_t after_new = mark();
    EXPECT_EQ(gex_AddLodToObject(object, nullptr), 0);
    gex_AddZoneToScene(nullptr);
    EXPECT_EQ(object->lod_list.head, nullptr);
    EXPECT_EQ(gex_GetSceneZone(0), nullptr);
    EXPECT_EQ(remove_item(nullptr, nullptr), 0);
    gex_DeleteZone(nullptr);
    gex_DeleteView(nullptr);
    gex_DeleteTexmap(nullptr);
    gex_AddDCSToDCS(nullptr, nullptr);
    EXPECT_EQ(addNodeToDCS(nullptr, nullptr), 0);
    EXPECT_EQ(gex_RemoveNodeFromDCS(nullptr, nullptr), 0);
    EXPECT_EQ(gex_GetDCSInstance(nullptr, 1), nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    for (const char* text : {"Attempt to add to NULL superlist", "Attempt to add NULL node to superlist",
                             "Attempt to remove from NULL superlist",
                             "Attempt to Delete NULL ZONE", "Attempt to delete NULL view",
                             "Attempt to delete NULL texmap", "attempt to add dcs 0x0 to a NULL parent",
                             "attempt to add node to NULL DCS", "attempt to remove node to NULL DCS",
                             "NULL dcs in GetDCSInstance"})
        EXPECT_NE(err.find(text), std::string::npos) << text;
    EXPECT_EQ(mark(), after_new);
    EXPECT_GT(after_new, from);
    gex_DeleteObject(object);
}

// Removal looks for the LOD in the list of the object it is given and clears parent only if it was
// found there. Clearing it first would leave a's list holding a LOD that claims to have no parent.
TEST_F(Scene, HierarchyRemovalChecksMembershipBeforeClearingTheParent) {
    gex_OBJECT* a = gex_NewObject();
    gex_OBJECT* b = gex_NewObject();
    gex_LOD* lod = gex_NewLod();
    EXPECT_NE(gex_AddLodToObject(a, lod), 0);
    EXPECT_EQ(lod->parent, a);
    EXPECT_EQ(gex_GetObjectLod(a, 0), lod);

    ::testing::internal::CaptureStdout();
    gex_RemoveLodFromObject(b, lod);
    const std::string out = ::testing::internal::GetCapturedStdout();
    char expected[128];
    std::snprintf(expected, sizeof expected, "Failed to remove lod 0x%x (0x%x) from object 0x%x (0x%x)\n",
                  lod->host_id, lod->remote, b->host_id, b->remote);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(lod->parent, a);  // still a's

    gex_RemoveLodFromObject(a, lod);
    EXPECT_EQ(lod->parent, nullptr);
    EXPECT_EQ(gex_GetObjectLod(a, 0), nullptr);
    EXPECT_TRUE(twin().violations().empty());
}

// New nodes go in at the head, so adding i1, light and i2 gives the chain i2, light, i1.
// gex_GetDCSInstance counts only the instances along it: 1 is i2, 2 is i1, while 0 and 3 give
// null.
TEST_F(Scene, DcsChainsGrowAtTheHeadAndCountInstancesFromOne) {
    gex_DCS* dcs = gex_NewDCS();
    gex_INSTANCE* i1 = gex_NewInstance();
    gex_LIGHT* light = gex_NewLight();
    gex_INSTANCE* i2 = gex_NewInstance();
    gex_AddInstanceToDCS(dcs, i1);
    addNodeToDCS(dcs, light);
    gex_AddInstanceToDCS(dcs, i2);
    EXPECT_EQ(gex_GetDCSInstance(dcs, 0), nullptr);
    EXPECT_EQ(gex_GetDCSInstance(dcs, 1), i2);
    EXPECT_EQ(gex_GetDCSInstance(dcs, 2), i1);  // the light is skipped
    EXPECT_EQ(gex_GetDCSInstance(dcs, 3), nullptr);

    // The middle one of three comes out; the other two keep their order.
    EXPECT_EQ(gex_RemoveNodeFromDCS(dcs, light), 1);
    EXPECT_EQ(dcs->nodes, i2);
    EXPECT_EQ(i2->next_node, i1);
    // The link of the removed node has to be cleared, or it would still lead into the chain it has
    // left.
    EXPECT_EQ(light->next_node, nullptr);
    EXPECT_EQ(twin().chain(dcs->remote), (std::vector<std::uint32_t>{i2->remote, i1->remote}));
    EXPECT_EQ(gex_RemoveNodeFromDCS(dcs, light), 0);
}

// next_node alone cannot show that a node is in use, because the last node of a chain has a null
// there just like a free one. Both instances here are in that position, and adding them again must
// still be refused without a record.
TEST_F(Scene, ANodeOnAChainCannotBeAddedAgain) {
    gex_DCS* a = gex_NewDCS();
    gex_DCS* b = gex_NewDCS();
    gex_INSTANCE* only = gex_NewInstance();
    gex_INSTANCE* head = gex_NewInstance();
    gex_AddInstanceToDCS(a, only);  // last on a's chain: next_node stays NULL
    gex_AddInstanceToDCS(b, head);
    gex_WarningLevel = 1;
    const std::size_t from = mark();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(gex_AddInstanceToDCS(a, only), 0);  // would point at itself
    EXPECT_EQ(gex_AddInstanceToDCS(b, only), 0);  // would splice a's chain into b's
    EXPECT_EQ(gex_AddInstanceToDCS(a, head), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("error in AddNodeToDCS - node already connected"), std::string::npos);
    EXPECT_EQ(mark(), from);
    EXPECT_EQ(only->next_node, nullptr);
    EXPECT_EQ(b->nodes, head);
    EXPECT_EQ(head->next_node, nullptr);

    // Once taken off, it can go elsewhere.
    gex_RemoveInstanceFromDCS(a, only);
    EXPECT_EQ(gex_AddInstanceToDCS(b, only), 1);
    EXPECT_TRUE(twin().violations().empty());
}

// The board is told to prune before it is told to link, so c does not hang under two parents
// there. Children are appended at the end; once c has left p1, d moves up to index 0.
TEST_F(Scene, MovingADcsPrunesItFromItsOldParentBeforeTheLink) {
    gex_DCS* p1 = gex_NewDCS();
    gex_DCS* p2 = gex_NewDCS();
    gex_DCS* c = gex_NewDCS();
    gex_DCS* d = gex_NewDCS();
    gex_AddDCSToDCS(p1, c);
    gex_AddDCSToDCS(p1, d);
    std::size_t from = mark();
    gex_AddDCSToDCS(p2, c);
    EXPECT_EQ(sent_since(from), (Sent{{8, p1->remote, c->remote}, {7, p2->remote, c->remote}}));
    EXPECT_EQ(gex_GetDCSChildDCS(p1, 0), d);
    EXPECT_EQ(gex_GetDCSChildDCS(p2, 0), c);
    EXPECT_EQ(gex_GetDCSParentDCS(c), p2);

    // Again under the same parent: to the end of its children.
    gex_AddDCSToDCS(p2, d);
    from = mark();
    // p2 holds c, d at this point. Adding c again prunes and relinks it, giving d, c; the null at
    // index 2 shows that c is not listed twice.
    gex_AddDCSToDCS(p2, c);
    EXPECT_EQ(sent_since(from), (Sent{{8, p2->remote, c->remote}, {7, p2->remote, c->remote}}));
    EXPECT_EQ(gex_GetDCSChildDCS(p2, 0), d);
    EXPECT_EQ(gex_GetDCSChildDCS(p2, 1), c);
    EXPECT_EQ(gex_GetDCSChildDCS(p2, 2), nullptr);
    EXPECT_TRUE(twin().violations().empty());
}

// With a over b over c, each of the three links would close a loop: a under itself, a under its
// grandchild c, and b under its child c. The refusal has to come before any pruning, or b would
// already have lost its parent a when the third link fails.
TEST_F(Scene, TheDcsTreeNeverBecomesACycle) {
    gex_DCS* a = gex_NewDCS();
    gex_DCS* b = gex_NewDCS();
    gex_DCS* c = gex_NewDCS();
    gex_AddDCSToDCS(a, b);
    gex_AddDCSToDCS(b, c);
    gex_WarningLevel = 1;
    const std::size_t from = mark();
    ::testing::internal::CaptureStderr();
    gex_AddDCSToDCS(a, a);
    gex_AddDCSToDCS(c, a);
    gex_AddDCSToDCS(c, b);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("under itself or its own descendant"), std::string::npos);
    EXPECT_EQ(mark(), from);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->parent, a);
    EXPECT_EQ(c->child, nullptr);
}

// The parent passed in has to be the real one. c hangs under a, so taking it from b gives a
// warning and leaves the links and the board alone.
TEST_F(Scene, RemovingADcsFromTheWrongParentChangesNothing) {
    gex_DCS* a = gex_NewDCS();
    gex_DCS* b = gex_NewDCS();
    gex_DCS* c = gex_NewDCS();
    gex_AddDCSToDCS(a, c);
    gex_WarningLevel = 1;
    const std::size_t from = mark();
    ::testing::internal::CaptureStderr();
    gex_RemoveDCSFromDCS(b, c);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("badly formed DCS tree in RemoveDCS 0x" + std::to_string(b->host_id) + " from 0x" +
                       std::to_string(c->host_id)),
              std::string::npos);
    EXPECT_EQ(mark(), from);
    EXPECT_EQ(c->parent, a);
    EXPECT_EQ(a->child, c);
}

// Deleting a node that something still holds unlinks it first (with the
// board told), so no list, chain, tree or hierarchy keeps freed memory.
TEST_F(Scene, DeletingAHeldNodeUnlinksItFirst) {
    // dcs is held by the scene list and by parent, and itself holds a child, an instance and a
    // view whose dcs field points back at it. The single delete has to undo all of these links.
    gex_DCS* parent = gex_NewDCS();
    gex_DCS* dcs = gex_NewDCS();
    gex_DCS* child = gex_NewDCS();
    gex_INSTANCE* inst = gex_NewInstance();
    gex_VIEW* view = gex_NewView();
    gex_AddDCSToScene(dcs);
    gex_AddDCSToDCS(parent, dcs);
    gex_AddDCSToDCS(dcs, child);
    gex_AddInstanceToDCS(dcs, inst);
    addNodeToDCS(dcs, view);
    view->dcs = dcs;
    gex_DeleteDCS(dcs);
    EXPECT_EQ(parent->child, nullptr);
    // The child is left without a parent; it is not handed on to the parent of the deleted DCS.
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(inst->next_node, nullptr);
    EXPECT_EQ(view->next_node, nullptr);
    EXPECT_EQ(view->dcs, nullptr);
    EXPECT_EQ(gex_GetSceneDCS(0), nullptr);
    EXPECT_EQ(gex_AddInstanceToDCS(parent, inst), 1);  // free again

    gex_OBJECT* object = gex_NewObject();
    gex_LOD* lod = gex_NewLod();
    gex_GEOGROUP* gg = gex_NewGeogroup();
    gex_AddLodToObject(object, lod);
    gex_AddGeogroupToLod(lod, gg);
    gex_DeleteLod(lod);  // held by the object, holding the geogroup
    EXPECT_EQ(object->lod_list.head, nullptr);
    EXPECT_EQ(gg->parent, nullptr);
    // inst went onto this chain with the add above, so deleting it has to leave the chain empty.
    gex_DeleteInstance(inst);  // on the parent's chain
    EXPECT_EQ(parent->nodes, nullptr);
    // Flushing the survivors sends their images again, so a leftover handle of a deleted node
    // would reach the board. The front() call below is evaluated only when the check fails, and
    // then the list is not empty.
    gex_FlushDCS(parent);
    gex_FLushView(view);
    EXPECT_TRUE(twin().violations().empty()) << twin().violations().front();
}

// gex_DrawScene returns before its own frame is acknowledged, but holds back a new frame while the
// previous one is outstanding. In delayed mode the acknowledgement waits for further records from
// the host, which creating the zone provides.
TEST_F(Scene, DrawWaitsForThePreviousFrame) {
    twin().set_ack_mode(board::AckMode::delayed, 1);
    EXPECT_EQ(gex_DrawScene(), 1);
    EXPECT_EQ(gex_DrawSceneComplete(), 0);
    gex_NewZone();  // records from the host let the delayed acknowledgement go
    EXPECT_EQ(gex_DrawScene(), 1);
    EXPECT_EQ(twin().draws(), 2);
    EXPECT_TRUE(twin().violations().empty());
    EXPECT_EQ(gex_DrawSceneComplete(), 0);
    // The second frame's acknowledgement is still held back here; releasing it lets the wait below
    // end.
    twin().release_acks();
    gex_WaitSceneComplete();
    EXPECT_EQ(gex_DrawSceneComplete(), 1);
}

// The 4096 texels belong to the host's node, so the board gets just the one delete record.
TEST_F(Scene, DeletingATexmapFreesItsTexels) {
    gex_TEXMAP* texmap = gex_NewTexmap();
    texmap->texels.assign(64 * 64, 7);
    const std::size_t from = mark();
    gex_DeleteTexmap(texmap);
    ASSERT_EQ(sent_since(from).size(), 1u);
    EXPECT_EQ(sent_since(from)[0][0], 2u);
}

// With checktypes on, a node of the wrong type ends the program with status 154; the cast is there
// to get a DCS past the compiler. EXPECT_EXIT runs the block in a child process and matches its
// stderr only, hence the redirection of stdout.
TEST_F(Scene, CheckedTypesEndTheProgramOnAWrongNode) {
    checktypes = 1;
    gex_DCS* dcs = gex_NewDCS();
    EXPECT_EXIT(
        {
            test_support::stdout_to_stderr();
            gex_AddZoneToScene(reinterpret_cast<gex_ZONE*>(dcs));
        },
        ::testing::ExitedWithCode(154), "inconsistent type check");
}

}  // namespace

namespace {

// Deletion also clears plain pointer fields in other nodes, and only those that name the deleted
// node: instance->object becomes null, while f_material names a living material and stays.
TEST_F(Scene, DeletingANodeClearsTheFieldsThatNameIt) {
    gex_INSTANCE* instance = gex_NewInstance();
    gex_OBJECT* object = gex_NewObject();
    gex_MATERIAL* material = gex_NewMaterial();
    gex_TEXTURE* texture = gex_NewTexture();
    instance->object = object;
    instance->f_material = material;
    material->texture = texture;
    gex_FlushInstance(instance);
    EXPECT_EQ(twin().field(instance->remote, "object"), object->remote);

    gex_DeleteObject(object);
    gex_DeleteTexture(texture);
    EXPECT_EQ(instance->object, nullptr);
    EXPECT_EQ(instance->f_material, material);
    EXPECT_EQ(material->texture, nullptr);
    // The holders are flushed before the board's fields are read, so that their images carry the
    // cleared references.
    gex_FlushInstance(instance);
    gex_FlushMaterial(material);
    EXPECT_EQ(twin().field(instance->remote, "object"), 0u);
    EXPECT_EQ(twin().field(material->remote, "texture"), 0u);
    EXPECT_EQ(twin().violations(), std::vector<std::string>{});
}

// A flush checks that a referenced node is alive before using its handle. The stray carries 0x77,
// so a zero on the board shows that this value was not sent.
TEST_F(Scene, AFieldNamingANodeThatIsNotAliveIsSentAsZeroAndNeverRead) {
    gex_INSTANCE* instance = gex_NewInstance();
    gex_OBJECT stray;  // never created through the library
    stray.remote = 0x77;
    instance->object = &stray;
    gex_WarningLevel = 1;
    ::testing::internal::CaptureStderr();
    gex_FlushInstance(instance);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "gEX Warning (WARN) : reference to a deleted node sent as 0\n\n");
    EXPECT_EQ(twin().field(instance->remote, "object"), 0u);
    // stray goes out of scope with this body while the session lives on, so the instance must not
    // keep pointing at it.
    instance->object = nullptr;
}

}  // namespace
