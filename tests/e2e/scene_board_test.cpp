// The scene library against the emulated board, in every build: after each
// step the board's twin model must match the host's scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/core/node_edit.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"
#include "lib/link/hyl_comms.h"
#include "support/twin_session.h"

namespace {

using test_support::expect_board_matches;
using test_support::TwinSession;

class SceneOnBoard : public ::testing::TestWithParam<gex::Build> {};

void forget(std::vector<gex_node*>& nodes, gex_node* node) {
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
}

TEST_P(SceneOnBoard, BuildEditDrawAndDeleteKeepTheTwinInStep) {
    TwinSession session(GetParam());
    board::TwinBoard& twin = session.board();
    std::vector<gex_node*> nodes;
    auto keep = [&](auto* node) {
        EXPECT_NE(node, nullptr);
        nodes.push_back(node);
        return node;
    };

    // Every node type.
    gex_ZONE* zone = keep(gex_NewZone());
    gex_VIEW* view = keep(gex_NewView());
    gex_LIGHT* light = keep(gex_NewLight());
    gex_DCS* root = keep(gex_NewDCS());
    gex_DCS* arm = keep(gex_NewDCS());
    gex_DCS* hand = keep(gex_NewDCS());
    gex_INSTANCE* i1 = keep(gex_NewInstance());
    gex_INSTANCE* i2 = keep(gex_NewInstance());
    gex_OBJECT* object = keep(gex_NewObject());
    gex_LOD* lod = keep(gex_NewLod());
    gex_GEOGROUP* gg = keep(gex_NewGeogroup());
    gex_GEOMETRY* g1 = keep(gex_NewGeometry());
    gex_GEOMETRY* g2 = keep(gex_NewGeometry());
    gex_MATERIAL* material = keep(gex_NewMaterial());
    gex_TEXTURE* texture = keep(gex_NewTexture());
    gex_TEXMAP* texmap = keep(gex_NewTexmap());
    gex_RAMP* ramp = keep(gex_NewRamp());
    expect_board_matches(twin, nodes);

    // Structure and references, then flushes of everything.
    gex_AddViewToScene(view);
    gex_AddDCSToScene(root);
    gex_AddDCSToDCS(root, arm);
    gex_AddDCSToDCS(arm, hand);
    gex_AddInstanceToDCS(hand, i1);
    gex_AddInstanceToDCS(hand, i2);
    addNodeToDCS(root, light);
    gex_AddLodToObject(object, lod);
    gex_AddGeogroupToLod(lod, gg);
    gex_AddGeometryToGeogroup(gg, g1);
    gex_AddGeometryToGeogroup(gg, g2);
    root->zone = zone;
    root->matrix[3][0] = 12.5f;
    root->traversal = 7;
    view->dcs = arm;
    light->dcs = root;
    i1->object = object;
    i1->dcs = hand;
    i1->f_material = material;
    gg->f_material = gg->b_material = material;
    material->texture = texture;
    material->ramp = ramp;
    texture->texmap = texmap;
    gex_FlushZone(zone);
    gex_FLushView(view);
    gex_FlushLight(light);
    gex_FlushDCS(root);
    gex_FlushDCS(arm);
    gex_FlushDCS(hand);
    gex_FlushInstance(i1);
    gex_FlushInstance(i2);
    gex_FlushObject(object);
    gex_FlushLod(lod);
    gex_FlushGeogroup(gg);
    gex_FlushGeometry(g1);
    gex_FlushGeometry(g2);
    gex_FlushMaterial(material);
    gex_FlushTexture(texture);
    gex_FlushTexmap(texmap);
    gex_FlushRamp(ramp);
    expect_board_matches(twin, nodes);

    // Frames.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(gex_DrawScene(), 1);
    gex_WaitSceneComplete();
    EXPECT_EQ(gex_DrawSceneComplete(), 1);
    EXPECT_EQ(twin.draws(), 3);
    EXPECT_EQ(twin.acks_sent(), 3);

    // Edits: move the hand under the root, take an instance off, a geometry out.
    gex_AddDCSToDCS(root, hand);
    EXPECT_EQ(gex_RemoveInstanceFromDCS(hand, i2), 1);
    gex_RemoveGeometryFromGeogroup(gg, g1);
    gex_FlushGeometry(g1);  // its image's parent is cleared by the next flush
    gex_RemoveViewFromScene(view);
    expect_board_matches(twin, nodes);

    // Deletes, some of nodes that structures still hold: the host takes them
    // out first, so the board never holds a deleted twin.
    gex_DeleteGeometry(g1);
    forget(nodes, g1);
    gex_DeleteDCS(arm);  // still under root, with no children left
    forget(nodes, arm);
    view->dcs = nullptr;
    gex_DeleteObject(object);  // still holds its LOD
    forget(nodes, object);
    i1->object = nullptr;
    gex_FlushLod(lod);
    gex_FLushView(view);
    gex_FlushInstance(i1);
    gex_DeleteDCS(hand);  // holds i1 on its chain
    forget(nodes, hand);
    i1->dcs = nullptr;
    gex_FlushInstance(i1);
    gex_DeleteZone(zone);
    forget(nodes, zone);
    root->zone = nullptr;
    gex_FlushDCS(root);
    gex_DeleteLight(light);  // on the root's chain and in the scene
    forget(nodes, light);
    EXPECT_EQ(gex_DrawScene(), 1);
    expect_board_matches(twin, nodes);

    for (gex_node* node : nodes) free_node(node);
    nodes.clear();
    gex_WaitSceneComplete();
    expect_board_matches(twin, nodes);
    EXPECT_EQ(gex::registered_node_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, SceneOnBoard, ::testing::ValuesIn(gex::all_builds),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

}  // namespace
