// How each build starts the viewer: the eye rig, the views and their
// projections, fog, the zone, the clip distances and the trace lines.
#include <gtest/gtest.h>

#include <array>

#include "lib/core/properties.h"
#include "lib/core/texture_model.h"
#include "viewer_fixture.h"

namespace {

using gex::Build;
using viewer_e2e::ViewerRun;

// Returns the five values as an array so that a whole projection can be compared in one exact
// check.
std::array<float, 5> projection(gex_VIEW* view) {
    std::array<float, 5> p{};
    gex_GetViewProjection(view, &p[0], &p[1], &p[2], &p[3], &p[4]);
    return p;
}

// The mode comes back through the pointer, apart from the five values, because those are compared
// only when the mode is 0.
std::array<float, 5> fog(gex_VIEW* view, std::int32_t* mode) {
    std::array<float, 5> f{};
    gex_GetViewFog(view, mode, &f[0], &f[1], &f[2], &f[3], &f[4]);
    return f;
}

struct Case {
    Build build;
    bool stereo;                 // pipes~2
    std::array<float, 5> left;   // projection of eye
    std::array<float, 5> right;  // projection of rye (stereo)
    float offset;                // x of the left eye DCS
    // A 0 here also makes the loop check the fog distances and colour.
    std::int32_t fog_mode;
    bool traces;  // the eye rig's lines
};

TEST(ViewerStartupByBuild, EyesViewsFogAndTracesFollowTheBuild) {
    // Height over width of a 640 by 480 picture, 0.75.
    const float a = 480.0f / 640.0f;
    // All zeros doubles as the mark for no right view: the loop expects rye to exist exactly when
    // right differs from it.
    const std::array<float, 5> none{};
    // In the soarb and soard stereo rows the window is shifted by 0.6 against the eye: -1 and 1
    // become -1.6 and 0.4 on the left, -0.4 and 1.6 on the right. soar keeps the same window for
    // both eyes and only moves them apart. soarj is asked for two pipes and must still make one
    // view.
    const Case cases[] = {
        {Build::soar, false, {-1, -a, 1, a, 1.3f}, none, 0, 1, false},
        {Build::soar, true, {-1, -a, 1, a, 1.3f}, {-1, -a, 1, a, 1.3f}, -1.0625f, 1, false},
        {Build::soarb, true, {-1.6f, -a, 0.4f, a, 1.3f}, {-0.4f, -a, 1.6f, a, 1.3f}, -0.2f, 1, true},
        {Build::soard, true, {-1.6f, -1, 0.4f, 1, 1.3f}, {-0.4f, -1, 1.6f, 1, 1.3f}, -0.2f, 0, true},
        {Build::soarf, false, {-1, -1, 1, 1, 1.3f}, none, 0, 1, true},
        {Build::soarg, false, {-1, -1, 1, 1, 1.3f}, none, 0, 0, true},
        {Build::soarj, true, {-1, -1, 1, 1, 1.3f}, none, 0, 0, false},  // mono only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << gex::build_name(c.build) << (c.stereo ? " stereo" : " mono"));
        ViewerRun run(c.build);
        // An empty scene leaves the views as start-up made them, with no CLIP or BACKGND to change
        // them.
        run.write("empty.scn", "");
        run.args = {"soar", "empty.scn"};
        run.env.set("gexarg", std::string("video~vga~pipes~") + (c.stereo ? "2" : "1"));
        const std::string out = run.start();
        const soar::ViewerState& v = soar::viewer();
        EXPECT_EQ(projection(v.eye), c.left);
        EXPECT_EQ(v.rye != nullptr, c.right != none);
        if (v.rye) {
            EXPECT_EQ(projection(v.rye), c.right);
            EXPECT_EQ(gex_GetViewPipe(v.rye), 1);
            // The right eye mirrors the left: for soarb the left is at -0.2 and the right at 0.2.
            EXPECT_EQ(gex_GetViewDCS(v.rye)->matrix[3][0], -c.offset);
        }
        EXPECT_EQ(gex_GetViewDCS(v.eye)->matrix[3][0], c.offset);
        // Starts at a value no row expects, so a getter that wrote nothing would fail the check.
        std::int32_t mode = -1;
        const std::array<float, 5> f = fog(v.eye, &mode);
        EXPECT_EQ(mode, c.fog_mode);
        if (mode == 0) {
            // From half the far distance to the far distance (read back near
            // and far first).
            EXPECT_EQ(f, (std::array<float, 5>{6000.0f, 12000.0f, 0.5f, 0.5f, 0.6f}));
        }
        // Comparing two truth values tests both ways: the line must appear in the builds that
        // trace and be absent in the others.
        EXPECT_EQ(out.find("initialize eyes eye root dcs 0x") != std::string::npos, c.traces);
        EXPECT_EQ(out.find("create 2nd view\n") != std::string::npos, c.traces && c.stereo);
        EXPECT_EQ(out.find("create 1st view\n") != std::string::npos, gex::is_d_to_k(c.build));
        EXPECT_EQ(out.find("Nested view 4 nodes deep!!!\n") != std::string::npos, gex::has_short_header(c.build));
        EXPECT_EQ(__texture_model, gex::has_lmodel_tags(c.build) ? 1 : 0);
        EXPECT_EQ(run.board().violations(), std::vector<std::string>{});
    }
}

// soark gets the same two variables as a counter-check: it must ignore them and keep 2 and 12000.
TEST(ViewerStartupByBuild, SoariTakesItsClipDistancesFromTheEnvironment) {
    for (Build b : {Build::soari, Build::soark}) {
        SCOPED_TRACE(gex::build_name(b));
        ViewerRun run(b);
        run.write("empty.scn", "");
        run.args = {"soar", "empty.scn"};
        run.env.set("NEARCLIP", "0.5");
        run.env.set("FARCLIP", "800");
        const std::string out = run.start();
        float hither = 0, yon = 0;
        gex_GetViewClipPlanes(soar::viewer().eye, &hither, &yon);
        if (b == Build::soari) {
            // The trace line shows that the variables were parsed, the clip planes below that they
            // reached the view.
            EXPECT_NE(out.find("near_clip=0.500000, far_clip=800.000000\n"), std::string::npos);
            EXPECT_EQ(hither, 0.5f);
            EXPECT_EQ(yon, 800.0f);
        } else {
            EXPECT_EQ(out.find("near_clip="), std::string::npos);
            EXPECT_EQ(hither, 2.0f);
            EXPECT_EQ(yon, 12000.0f);
        }
    }
}

// The words are split at each ~ into an argument vector that ends with a null pointer.
TEST(ViewerStartupByBuild, EveryConfigurationWordReachesTheLibrary) {
    ViewerRun run(Build::soar);
    run.write("empty.scn", "");
    run.args = {"soar", "empty.scn"};
    std::string words = "video~vga";
    // video and vga take places 0 and 1, so w0 is at 2 and w49 at 51, with the null behind it at
    // 52.
    for (int i = 0; i < 50; ++i) words += "~w" + std::to_string(i);
    run.env.set("gexarg", words);
    run.start();
    const soar::ViewerState& v = soar::viewer();
    // Asserted, not just expected, because the lines below index up to 52.
    ASSERT_EQ(v.argv.size(), 53u);  // 52 words and the end mark
    EXPECT_STREQ(v.argv[51], "w49");
    EXPECT_EQ(v.argv[52], nullptr);
}

}  // namespace
