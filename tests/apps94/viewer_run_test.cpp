// Every viewer build on its bundled example, run through the program seam
// against the emulated board: the scene on the board after loading, the
// camera's matrix after keys and along a spline, the console and the exit.
#include "program_fixture.h"

#include <cmath>

#include "apps94/drift/spline94.h"
#include "lib94/names/name_table.h"

namespace test_apps94 {
namespace {

using gex94::gex_DCS;
using gex94::gex_VIEW;

const char* example_scene(const std::string& build) {
    if (build == "drift" || build == "driftb") return "drift.scn";
    if (build == "driftc") return "driftc.scn";
    return "driftd.scn";
}

// The DCSs of a sibling chain from `first`.
std::vector<gex_DCS*> chain(gex_DCS* first) {
    std::vector<gex_DCS*> out;
    for (gex_DCS* d = first; d; d = d->sibling) out.push_back(d);
    return out;
}

class ViewerRun : public ProgramTest, public ::testing::WithParamInterface<drift::DriftBuild> {
protected:
    RunResult run_example(int frames, std::vector<std::string> more = {}) {
        frame_limit(frames);
        std::vector<std::string> args = {example_scene(std::string(GetParam().name))};
        args.insert(args.end(), more.begin(), more.end());
        return run_drift(std::string(GetParam().name), args);
    }
};

TEST_P(ViewerRun, LoadsItsExampleOntoTheBoardAndEndsAtTheFrameLimit) {
    const drift::DriftBuild& build = GetParam();
    const RunResult r = run_example(3);
    EXPECT_EQ(r.status, 0);
    const std::size_t loading = r.out.find("create static object cube\n");
    EXPECT_NE(loading, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("loaded object\n", loading), std::string::npos);
    EXPECT_NE(r.out.find("create dynamic object ball\n"), std::string::npos);
    EXPECT_NE(r.out.find("hey, read the scene\n"), std::string::npos);
    EXPECT_EQ(board()->draws(), 3);

    // Root with the light chain beside it and the object chain below it.
    const drift::LoadedScene& scene = viewer_->scene();
    ASSERT_NE(scene.root, nullptr);
    EXPECT_EQ(viewer_->zone()->root_dcs, scene.root);
    const std::vector<gex_DCS*> objects = chain(scene.root->child);
    ASSERT_EQ(objects.size(), 4u);  // two STATIC, one DYNAMIC, one empty
    EXPECT_EQ(objects[3]->node, nullptr);
    const std::vector<gex_DCS*> lights = chain(scene.root->sibling);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[1]->node, nullptr);
    const board::DcsLinks94 root_links = board()->dcs_links(scene.root->remote);
    EXPECT_EQ(root_links.child, objects[0]->remote);
    EXPECT_EQ(root_links.sibling, lights[0]->remote);
    for (std::size_t i = 0; i + 1 < objects.size(); ++i) {
        EXPECT_EQ(board()->dcs_links(objects[i]->remote).sibling, objects[i + 1]->remote);
        EXPECT_EQ(twin_image(objects[i]), host_image(objects[i])) << "object DCS " << i;
    }
    EXPECT_EQ(twin_image(lights[0]), host_image(lights[0]));
    EXPECT_EQ(board()->list_of(scene.lmodel->remote).size(), 2u);  // AMBIENT and LIGHT
    // The textures' maps reached the board with their texels.
    for (const auto& [map, edge] : {std::pair{"sky", 64}, std::pair{"water", 128}}) {
        const gex94::gex_node* texmap = gex94::gex_LookupTypedNode(gex94::gex94_type_texmap, map);
        ASSERT_NE(texmap, nullptr) << map;
        const board::Texels94* texels = board()->texels(texmap->remote);
        ASSERT_NE(texels, nullptr) << map;
        EXPECT_EQ(texels->u, edge);
        EXPECT_EQ(texels->v, edge);
    }
    // The second STATIC: scale 8 and its translation.
    EXPECT_FLOAT_EQ(objects[1]->matrix[0][0], 8.0f);
    EXPECT_FLOAT_EQ(objects[1]->matrix[3][1], -12.0f);

    // The view: clip distances (drift's from the CLIP line), fog, scale constant.
    gex_VIEW* eye = viewer_->eye();
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(twin_image(eye), host_image(eye));
    EXPECT_FLOAT_EQ(eye->hither_clip, 6.0f);
    EXPECT_FLOAT_EQ(eye->yon_clip, build.clip_prescan ? 8000.0f : 12000.0f);
    EXPECT_FLOAT_EQ(eye->zeye, build.projection_scale);
    EXPECT_FLOAT_EQ(eye->x_size, 832.0f);
    EXPECT_EQ(eye->fog_enable, 1);
    EXPECT_FLOAT_EQ(eye->back_color[2], 0.5f);
}

TEST_P(ViewerRun, ScrollsTheTexturesOfItsTable) {
    run_example(1);
    auto* sky = static_cast<gex94::gex_TEXTURE*>(gex94::gex_LookupTypedNode(gex94::gex94_type_texture, "sky_tex"));
    auto* water = static_cast<gex94::gex_TEXTURE*>(gex94::gex_LookupTypedNode(gex94::gex94_type_texture, "water1"));
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(water, nullptr);
    EXPECT_FLOAT_EQ(sky->rate_v, 0.13f);  // the first rate in the later word
    EXPECT_FLOAT_EQ(sky->rate_u, 0.0373f);
    EXPECT_EQ(twin_image(sky), host_image(sky));
    EXPECT_FLOAT_EQ(water->rate_v, GetParam().full_scroll_table ? -0.01f : 0.0f);
    EXPECT_FLOAT_EQ(water->rate_u, GetParam().full_scroll_table ? -0.03f : 0.0f);
}

TEST_P(ViewerRun, MovesTheDynamicObjectAlongItsSplineAfterEveryFrame) {
    run_example(10);
    const drift::cheesy_scene* ball = viewer_->scene().head;
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->p, nullptr);
    // Ten steps of 0.02 from the first knot of the orbit.
    EXPECT_NEAR(ball->t, 0.2f, 1e-5);
    const std::unique_ptr<SplineRing> ring = drift::init_splines94("orbit.spl", GetParam().splines);
    const cntl_point* k = ring->first();
    const float t = 9 * 0.02f;  // the pose of the last frame, taken before its step
    gex_DCS* dcs = ball->dcs;
    EXPECT_NEAR(dcs->matrix[3][0], eval(k->x_pos_cubic, t), 1e-3);
    EXPECT_NEAR(dcs->matrix[3][2], eval(k->z_pos_cubic, t), 1e-3);
    EXPECT_NEAR(dcs->matrix[0][0] * dcs->matrix[0][0] + dcs->matrix[0][1] * dcs->matrix[0][1] +
                    dcs->matrix[0][2] * dcs->matrix[0][2],
                1.5f * 1.5f, 1e-3);
    EXPECT_EQ(twin_image(dcs), host_image(dcs));
}

INSTANTIATE_TEST_SUITE_P(Builds, ViewerRun, ::testing::ValuesIn(drift::drift_builds),
                         [](const ::testing::TestParamInfo<drift::DriftBuild>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace test_apps94
