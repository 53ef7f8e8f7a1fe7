// Picking through the screen centre, the effects it starts and the events it
// records.
#include <gtest/gtest.h>

#include "camera_rig.h"
#include "lib/core/matrix.h"

namespace {

using camera_test::CameraRig;
using camera_test::word_float;
using gex::Build;

// A hit on an instance under a DCS of the scene.
struct Target {
    gex_DCS* dcs = gex_NewDCS();
    gex_INSTANCE* instance = gex_NewInstance();
    gex_GEOGROUP* geogroup = nullptr;
    gex_GEOMETRY* geometry = nullptr;
};

void aim(CameraRig& rig, const Target& t, float x, float y, float z) {
    if (gex::is_d_to_k(gex::current_build())) {
        board::SectAnswer a;
        a.result = t.instance->host_id;
        a.point = {x, y, z};
        a.words = {t.dcs->host_id, 0, 0};
        rig.board().set_sect_answer(a);
    } else {
        board::PickHit hit;
        hit.instance = t.instance->host_id;
        hit.dcs = t.dcs->host_id;
        hit.point = {test_support::bits(x), test_support::bits(y), test_support::bits(z)};
        rig.board().set_pick_hit(hit);
    }
}

TEST(Picking, FirstKeyOnlyArmsTheCentrePixelAndTheNextStartsTheEffect) {
    CameraRig rig(Build::soar);
    Target target;
    aim(rig, target, 10.0f, 2.0f, -30.0f);
    rig.frame("z");
    EXPECT_TRUE(rig.effects().empty());
    ASSERT_TRUE(rig.board().armed_pick());
    EXPECT_EQ(word_float((*rig.board().armed_pick())[0]), 0.5f);
    EXPECT_EQ(word_float((*rig.board().armed_pick())[2]), 100000.0f);
    EXPECT_EQ((*rig.board().armed_pick())[3], 0xFFFFFFFFu);

    // The acknowledgement of the first draw after arming comes in with the
    // next draw: from then on picks hit.
    rig.frame();
    rig.frame("x");
    ASSERT_EQ(rig.effects().size(), 1u);
    const board::Record& sfx = *rig.effects()[0];
    EXPECT_EQ(sfx.word(0), 2u);  // code of x
    EXPECT_EQ(sfx.word(1), 0u);  // at the hit point, not on a DCS
    EXPECT_EQ(word_float(sfx.word(2 + 12)), 10.0f);
    EXPECT_EQ(word_float(sfx.word(2 + 14)), -30.0f);
    EXPECT_EQ(soar::viewer().sect_inst, target.instance);
    EXPECT_EQ(soar::viewer().sect_dcs, target.dcs);

    // The event: knot = poses so far + 1, t just before the frame's clock.
    const soar::CameraState& c = rig.camera();
    ASSERT_EQ(c.fraggy_ix, 1);
    EXPECT_EQ(c.fraggy[0].knot, 2);
    EXPECT_EQ(c.fraggy[0].code, 2);
    EXPECT_NEAR(c.fraggy[0].t, 0.0099f - 0.0001f, 1e-6);  // the clock restarted with the first pose
    EXPECT_EQ(c.fraggy[0].y, 2.0f);
}

TEST(Picking, DotKeyHangsItsEffectOnTheHitDcs) {
    CameraRig rig(Build::soar);
    Target target;
    aim(rig, target, 10.0f, 2.0f, -30.0f);
    rig.frame(".");
    rig.frame();
    rig.frame(".");
    ASSERT_EQ(rig.effects().size(), 1u);
    EXPECT_EQ(rig.effects()[0]->word(0), 9u);
    EXPECT_EQ(rig.effects()[0]->word(1), target.dcs->remote);
    EXPECT_EQ(word_float(rig.effects()[0]->word(2 + 12)), 200.0f);
    EXPECT_EQ(rig.camera().fraggy[0].x, 200.0f);  // recorded at its local place
}

TEST(Picking, MouseButtonsPickWithTheirOwnCodesOnePickAFrame) {
    CameraRig rig(Build::soar);
    Target target;
    aim(rig, target, 1.0f, 0.0f, 0.0f);
    rig.mouse().set_present(true);
    rig.frame("z");  // arms
    rig.frame();
    rig.mouse().move(0, 0, 1);
    rig.frame();
    rig.mouse().move(0, 0, 1);  // held: no new pick
    rig.frame();
    rig.mouse().move(0, 0, 2);
    rig.frame();
    rig.mouse().move(0, 0, 0);  // released: no pick
    rig.frame();
    rig.mouse().move(0, 0, 4);
    rig.frame("c");  // a key in the same frame wins
    ASSERT_EQ(rig.effects().size(), 3u);
    EXPECT_EQ(rig.effects()[0]->word(0), 258u);
    EXPECT_EQ(rig.effects()[1]->word(0), 772u);
    EXPECT_EQ(rig.effects()[2]->word(0), 3u);
}

TEST(Picking, MissesStartNothingAndUnknownIdsAreNoHit) {
    CameraRig rig(Build::soar);
    rig.frame("z");
    rig.frame("z");
    board::PickHit stray;
    stray.instance = 0x7777;  // no node of the host has this id
    stray.dcs = 0x7778;
    rig.board().set_pick_hit(stray);
    rig.frame("z");
    EXPECT_TRUE(rig.effects().empty());
    EXPECT_EQ(rig.camera().fraggy_ix, 0);
}

class PixelRequestPicking : public ::testing::TestWithParam<Build> {};

TEST_P(PixelRequestPicking, AsksTheBoardAtPixelZeroZeroAndPrintsTheHitDcs) {
    CameraRig rig(GetParam());
    Target target;
    aim(rig, target, 5.0f, 6.0f, 7.0f);
    const std::string out = rig.frame("v");
    const auto requests = rig.board().records_of(board::code_of(rig.board().action_list(), "sect pixel"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->word(0), rig.eye->remote);
    // The pixel's (0.5, 0.5) goes out as whole numbers.
    EXPECT_EQ(requests[0]->word(1), 0u);
    EXPECT_EQ(requests[0]->word(2), 0u);
    EXPECT_EQ(requests[0]->word(3), 0xFFFFFFFFu);
    char line[64];
    std::snprintf(line, sizeof line, "sect dcs is 0x%x\n", target.dcs->host_id);
    EXPECT_EQ(out, line);
    // Answered at once: the first pick already starts the effect.
    ASSERT_EQ(rig.effects().size(), 1u);
    EXPECT_EQ(rig.effects()[0]->word(0), 4u);
    EXPECT_EQ(word_float(rig.effects()[0]->word(2 + 13)), 6.0f);
}

INSTANTIATE_TEST_SUITE_P(SoardToSoark, PixelRequestPicking,
                         ::testing::Values(Build::soard, Build::soare, Build::soarf, Build::soarg, Build::soarh,
                                           Build::soari, Build::soarj, Build::soark),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

TEST(Picking, QuestionKeyReportsTheLastHit) {
    CameraRig rig(Build::soard);
    Target target;
    aim(rig, target, 0, 0, 0);
    rig.frame("z");
    char line[96];
    std::snprintf(line, sizeof line, "sect time 0 dcs 0x%x inst 0x%x\n", target.dcs->host_id,
                  target.instance->host_id);
    EXPECT_EQ(rig.frame("?"), line);
}

}  // namespace
