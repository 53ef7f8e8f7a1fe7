// The viewer's start-up failures and the scene-description file's edge
// cases, on the emulated board.
#include <gtest/gtest.h>

#include <bit>
#include <optional>

#include "lib/core/node_registry.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "support/block_writer.h"
#include "viewer_fixture.h"

namespace {

using viewer_e2e::ViewerRun;
using board::NodeKind;

// ---- Start-up failures: each prints its line and ends with 666.

struct Failure {
    const char* what;
    gex::Build build;
    std::vector<std::string> args;           // empty: the build's example scene
    std::optional<std::string> gexarg;       // none: unset
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
};

// The table drives one death test per case. Every row changes just what its failure needs and
// leaves the rest in working order, so start-up gets as far as the step that must fail.
TEST(ViewerStartup, EachFailureEndsWithItsMessageAndStatus666) {
    using gex::Build;
    // Enough configuration to get past the video check, so the rows that use it fail later, on the
    // arguments or the scene file.
    const std::string words = "video~vga";
    // The message must give all 300 characters back, which a reader with a short token buffer
    // could not do.
    const std::string long_token(300, 'Q');
    const std::vector<Failure> cases = {
        {"no scene file", Build::soar, {"soar"}, words, {}, "usage soar: <scenefile>\n"},
        {"gexarg unset", Build::soar, {}, std::nullopt, {}, "failed to getenv gexarg\n"},
        {"@file missing", Build::soar, {}, "@nothere.txt", {}, "Failed to open gex_arg indirect file nothere.txt\n"},
        {"@file empty", Build::soar, {}, "@empty.txt", {{"empty.txt", ""}},
         "Failed to read gex_arg string from indirect file empty.txt\n"},
        {"unknown video word", Build::soar, {}, "video~svg", {},
         "Unknown video format svg\nfailed to understand video format\n"},
        {"no video word", Build::soar, {}, "pipes~2", {}, "failed to understand video format\n"},
        {"soarb reads no @file", Build::soarb, {}, "@gexarg.txt", {}, "failed to understand video format\n"},
        {"ntsc_rgb is soarj's", Build::soari, {}, "video~pal", {},
         "Unknown video format pal\nfailed to understand video format\n"},
        {"scene file missing", Build::soar, {"soar", "none.scn"}, words, {}, "couldnt open scene file\n"},
        {"unknown keyword", Build::soar, {"soar", "bad.scn"}, words, {{"bad.scn", "FOG 1 2 3 4 5\nWOBBLE 3\n"}},
         "Huh, dont understand WOBBLE\n"},
        {"a keyword the build lacks", Build::soarb, {"soarb", "bad.scn"}, words, {{"bad.scn", "TWOD\n"}},
         "Huh, dont understand TWOD\n"},
        {"nan is no number", Build::soar, {"soar", "bad.scn"}, words, {{"bad.scn", "BACKGND nan 0 0\n"}},
         "Huh, dont understand nan\n"},
        {"a long token", Build::soar, {"soar", "bad.scn"}, words, {{"bad.scn", long_token + "\n"}},
         "Huh, dont understand " + long_token + "\n"},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(c.build);
        // Empty args leave the pair that the ViewerRun constructor made, so a soarb row without
        // args runs as soarb with soarb.scn.
        if (!c.args.empty()) run.args = c.args;
        // The constructor has already set gexarg for the build, so a row without one has to remove
        // it; leaving it alone would test a working configuration.
        if (c.gexarg)
            run.env.set("gexarg", *c.gexarg);
        else
            run.env.unset("gexarg");
        // Written after the constructor has made the fresh directory the working directory, so
        // bare names such as bad.scn or @empty.txt are found there.
        for (const auto& [name, text] : c.files) run.write(name, text);
        // run() leaves through exit and does not return, so it has to be the last step of the
        // dying statement, with the exit handler registered before it.
        EXPECT_DIES_PRINTING(
            {
                viewer_e2e::keep_nodes_at_exit();
                run.run();
            },
            c.message);
    }
}

// ---- Scene files: started on a scene of the test's own, with what it printed.

class SceneFile : public ::testing::Test {
protected:
    // Starts a viewer on the given text and returns what start() printed. A test that loads twice
    // must reset run_ first: the new ViewerRun is built before the assignment destroys the old
    // one, and the old destructor would then reset the library and viewer state under the new run.
    std::string load(const std::string& text, gex::Build b = gex::Build::soar, const std::string& gexarg = "") {
        run_ = std::make_unique<ViewerRun>(b);
        run_->write("test.scn", text);
        run_->args = {"soar", "test.scn"};
        // Without an argument the gexarg chosen by the constructor for the build stays in force.
        if (!gexarg.empty()) run_->env.set("gexarg", gexarg);
        return run_->start();
    }
    ViewerRun& run() { return *run_; }
    board::TwinBoard& board() { return run_->board(); }
    // Reads the host's left view, not the board's twin of it, so it is valid only once load() or
    // start() has created the views.
    std::vector<float> background() {
        float r, g, b;
        gex_GetViewBackGround(soar::viewer().eye, &r, &g, &b);
        return {r, g, b};
    }
    // Counts what reached the board, so an object made on the host but not sent would be missed
    // here.
    std::size_t instances() { return board().handles_of(NodeKind::instance).size(); }
    std::size_t lights() { return board().handles_of(NodeKind::light).size(); }

    // The violations are read before the reset, because the ViewerRun destructor puts the board
    // and library back to their start. The check covers the run still held at the end; one that a
    // test dropped itself is already gone.
    void TearDown() override {
        if (run_) {
            EXPECT_EQ(board().violations(), std::vector<std::string>{});
        }
        run_.reset();
    }

    std::unique_ptr<ViewerRun> run_;
};

// WOBBLE after ENDING proves that reading stopped: an unknown keyword that was reached would end
// the program with a Huh line, as the start-up cases show.
TEST_F(SceneFile, KeywordsMatchByTheirPrefixAndCommentsAndEndByTheirFirstCharacters) {
    const std::string out = load(
        "AMBIENTLIGHT 0.1 0.2 0.3\n"
        "FOGGY 1 2 3 4 5\n"
        "STATICS cube 1  0 0 0  0 0 0\n"
        "#comment STATIC cube 1 0 0 0 0 0 0\n"
        "//another comment\n"
        "ENDING\n"
        "WOBBLE\n");
    EXPECT_NE(out.find("fog 1.000000, 2.000000  3.000000, 4.000000, 5.000000\n"), std::string::npos);
    EXPECT_EQ(lights(), 1u);
    // Only STATICS places the cube; the STATIC behind #comment would have made a second instance.
    EXPECT_EQ(instances(), 1u);
}

TEST_F(SceneFile, TheFileEndsWithItsLastTokenOrACommentWithoutALineEnd) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<float> background;
    };
    // The background tells which lines were read. 0.4 0.6 0.9 is what the view has when no BACKGND
    // took effect, so it marks the rows whose BACKGND was swallowed. In the Ctrl-Z row the literal
    // is split after \x1a because B and A are hex digits and would otherwise become part of the
    // escape.
    const std::vector<Case> cases = {
        {"empty file", "", {0.4f, 0.6f, 0.9f}},
        {"no END", "BACKGND 1 0 0", {1, 0, 0}},
        {"comment on the last line", "BACKGND 0 1 0\n# the end, no line end", {0, 1, 0}},
        {"a lone # swallows the next line", "BACKGND 0 0 1\n#\nBACKGND 1 1 1\n", {0, 0, 1}},
        {"a comment token alone on its line does too", "#note\nBACKGND 1 1 1\n", {0.4f, 0.6f, 0.9f}},
        {"a comment ends at Ctrl-Z", "// x\x1a" "BACKGND 1 1 1\n", {0.4f, 0.6f, 0.9f}},
        {"numbers on the next line", "BACKGND 1\n0.5\n0.25\n", {1, 0.5f, 0.25f}},
        {"DOS line ends", "BACKGND 0.5 0.5 0.5\r\n# c\r\nCLIP 3 4\r\n", {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = load(c.text);
        EXPECT_NE(out.find("hey, read the scene\n"), std::string::npos);
        EXPECT_EQ(run().list, nullptr);
        EXPECT_EQ(background(), c.background);
        // Drops this run before the next load() builds its own, so the old destructor cannot reset
        // state that the new run is using.
        run_.reset();
    }
}

// BACKGND finds one number and then a word, so green and blue become 0 and NOVIEWMATRIX is still
// there to be read as the next keyword. CLIP 5 likewise gives near 5 and far 0.
TEST_F(SceneFile, MissingNumbersAreZeroAndTheNextKeywordIsNotEaten) {
    const std::string out = load("BACKGND 1 NOVIEWMATRIX cube 2  1 2 3  0 0 0\nCLIP 5\n");
    EXPECT_EQ(background(), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(instances(), 1u);
    gex_DCS* placed = gex_GetSceneDCS(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->traversal, 7);
    // Row 3 of the matrix holds the translation, so this is the x of the position 1 2 3.
    EXPECT_EQ(placed->matrix[3][0], 1.0f);
    EXPECT_EQ(soar::viewer().near_clip, 5.0f);
    EXPECT_EQ(soar::viewer().far_clip, 0.0f);
}

TEST_F(SceneFile, MovingThingsRunInReverseFileOrderAndAllMove) {
    // More than the 127 of a fixed table.
    std::string text = "DYNAMIC cube 1 fly.spl 0 0.1\n";
    for (int i = 0; i < 130; ++i) text += "FAIRY fly.spl 1 1 1 1 2 0 0.1\n";
    // A missing spline file is reported but does not end the load: the thing joins the list with a
    // null p and stays where it is.
    text += "DYNAMIC cube 2 missing.spl 0 0.1\n";
    const std::string out = load(text);
    EXPECT_NE(out.find("Failed to open spline file missing.spl\n"), std::string::npos);
    std::vector<soar::cheesy_scene*> things;
    for (soar::cheesy_scene* t = run().list; t; t = t->next) things.push_back(t);
    // One DYNAMIC, 130 FAIRY and the DYNAMIC without a spline make 132.
    ASSERT_EQ(things.size(), 132u);
    EXPECT_EQ(things.front()->scale, 2.0f);  // the last line is the head
    EXPECT_EQ(things.front()->p, nullptr);
    EXPECT_EQ(things.back()->scale, 1.0f);
    EXPECT_NE(things.back()->p, nullptr);
    run().frames(2);
    // Two frames give two articulations to whatever has a spline, and none to the head, whose p is
    // null.
    for (soar::cheesy_scene* t : things) EXPECT_EQ(board().articulations(t->dcs->remote), t->p ? 2 : 0);
}

// With a single pose in one.spl the position cannot depend on the time, so the whole matrix can be
// compared exactly. The run is set up by hand because the spline file has to exist before start()
// reads the scene.
TEST_F(SceneFile, AMovingThingIsScaledAndPutWhereItsSplineIs) {
    run_ = std::make_unique<ViewerRun>(gex::Build::soar);
    run().write("one.spl", "1\n1 2 3  0 0 0\n");
    run().write("test.scn", "DYNAMIC cube 2 one.spl 0 0.1\nFAIRY one.spl 1 1 1 1 2 0 0.1\n");
    run().args = {"soar", "test.scn"};
    run().start();
    run().frames(1);
    for (soar::cheesy_scene* t = run().list; t; t = t->next) {
        const float s = t->scale;
        // The scale sits on the diagonal only; the translation 1 2 3 is not multiplied by it, so
        // the cube of scale 2 is still at 1 2 3.
        const gex_MATRIX want = {{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}, {1, 2, 3, 1}};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(t->dcs->matrix[i / 4][i % 4], want[i / 4][i % 4]) << i;
        EXPECT_EQ(board().articulations(t->dcs->remote), 1);
    }
    EXPECT_EQ(run().list->scale, 1.0f);  // FAIRY, the newest, at full size
}

TEST_F(SceneFile, PartsActOnTheObjectOfTheLastPlacingLine) {
    // With nothing placed yet, the part keywords print their trace lines but have no object to
    // work on, and loading goes on.
    std::string out = load("DAMAGE scene:glass\nPUNCH\nWIREFRAME\nGEOMETRIZE 2\n");
    EXPECT_NE(out.find("Damage with material scene:glass\nPunch\nWireframe\nGeometrize 0x2\n"), std::string::npos);
    EXPECT_EQ(out.find("Doing the"), std::string::npos);
    run_.reset();

    out = load("STATIC cube 1 0 0 0 0 0 0\nSECTVECT 0 0 0  1 0 0  2\nWIREFRAME\n");
    gex_OBJECT* ball = soar::scene_effects().current_object;
    ASSERT_NE(ball, nullptr);
    gex_GEOGROUP* gg = gex_GetLodGeogroup(gex_GetObjectLod(ball, 0), 0);
    EXPECT_EQ(gex_GetGeogroupWireframe(gg), 1);
    // One cube from STATIC and three balls from SECTVECT. As SECTVECT is the later placing line,
    // WIREFRAME above went to a ball and not to the cube.
    EXPECT_EQ(instances(), 4u);
    // The marker goes far away on a miss, to the hit scaled on a hit.
    gex_DCS* marker = soar::scene_effects().sect_marker_d;
    // No intersection answer has been set on the board yet, so this frame is the miss.
    run().frames(1);
    EXPECT_EQ(marker->matrix[3][2], 20000000.0f);
    board::SectAnswer hit;
    // The answer names the instance by its host id, which the viewer must turn back into the
    // pointer compared below.
    hit.result = soar::scene_effects().sect_marker_i->host_id;
    hit.point = {5, 6, 7};
    board().set_sect_answer(hit);
    run().frames(1);
    EXPECT_EQ(soar::viewer().sect_inst, soar::scene_effects().sect_marker_i);
    EXPECT_EQ(marker->matrix[0][0], 2.0f);
    EXPECT_EQ(marker->matrix[3][0], 5.0f);
    EXPECT_EQ(marker->matrix[3][2], 7.0f);
    // Element 12 is row 3, column 0 in row order (3 * 4 + 0), so the moved x has reached the
    // board's twin and not only the host's matrix.
    EXPECT_EQ(board().float_field(marker->remote, "matrix", 12), 5.0f);
}

TEST_F(SceneFile, EachPlacedLightIsMadeAfterItsDcs) {
    load("AMBIENT 1 1 1\nLIGHT 1 1 1  0 0 0\nPOINTLIGHT 1 1 1  0 0 0  1 2\nFAIRY fly.spl 1 1 1  1 2  0 0.1\n");
    int placed = 0;
    for (gex_node* node : gex::registered_nodes()) {
        if (node->type_check != gex_type_light) continue;
        auto* light = static_cast<gex_LIGHT*>(node);
        gex_DCS* dcs = gex_GetLightDCS(light);
        if (gex_GetLightType(light) == gex_light_type_ambient) {
            EXPECT_EQ(dcs, nullptr);
            continue;
        }
        ASSERT_NE(dcs, nullptr);
        // Creation order is read from the host ids: the DCS must have the lower one.
        EXPECT_LT(dcs->host_id, light->host_id) << "light type " << gex_GetLightType(light);
        ++placed;
    }
    // LIGHT, POINTLIGHT and FAIRY each bring a light with a DCS; the count keeps the loop from
    // passing without having compared anything.
    EXPECT_EQ(placed, 3);
}

TEST_F(SceneFile, ClipSetsBothViewsOfAStereoPair) {
    load("CLIP 3 300\n", gex::Build::soar, "video~vga~pipes~2");
    soar::ViewerState& v = soar::viewer();
    ASSERT_NE(v.rye, nullptr);
    for (gex_VIEW* view : {v.eye, v.rye}) {
        float hither, yon;
        gex_GetViewClipPlanes(view, &hither, &yon);
        EXPECT_EQ(hither, 3.0f);
        EXPECT_EQ(yon, 300.0f);
        EXPECT_EQ(board().float_field(view->remote, "hither_clip"), 3.0f);
    }
    EXPECT_EQ(gex_GetViewPipe(v.rye), 1);
}

// The first line has a missing file, the second a texture that does not exist. Both are skipped
// without ending the load, and no big map is kept.
TEST_F(SceneFile, AutopageWithoutItsFileOrTextureSendsNothing) {
    const std::string out = load("AUTOPAGE scene:checker texture\\none.raw\nAUTOPAGE nowhere:none texture\\bigmap.raw\n");
    EXPECT_EQ(out.find("Have gone sfx_texels_2d"), std::string::npos) << out;
    EXPECT_TRUE(soar::scene_effects().big_map.empty());
}

TEST_F(SceneFile, PagingCopiesEachTileIntoTheLeftHalfOfThePageAndZeroFillsTheRest) {
    // A short big map: 1024 bytes of 0x11, the rest reads as zero.
    run_ = std::make_unique<ViewerRun>(gex::Build::soar);
    // All bytes are equal, so a texel of four of them reads 0x11111111 whatever the byte order.
    run().write("short.raw", std::string(1024, '\x11'));
    run().write("test.scn", "PAGE scene:checker short.raw\n");
    run().args = {"soar", "test.scn"};
    run().start();
    const soar::SceneEffects& fx = soar::scene_effects();
    ASSERT_EQ(fx.big_map.size(), soar::big_map_bytes);
    EXPECT_EQ(fx.big_map[1023], 0x11);
    EXPECT_EQ(fx.big_map[1024], 0);
    run().frames(1);
    const board::TexelMap* texels = board().texels(fx.small_page_map->remote);
    ASSERT_NE(texels, nullptr);
    ASSERT_EQ(texels->texels.size(), 64u * 64u);
    // Tile 0, row 0: the first 32 texels come from the file, the rest is zero.
    EXPECT_EQ(texels->texels[0], 0x11111111u);
    EXPECT_EQ(texels->texels[31], 0x11111111u);
    EXPECT_EQ(texels->texels[32], 0u);
    // The page is 64 texels wide, so index 64 starts row 1. Its source begins at byte 1024, just
    // past the end of the file, hence zero.
    EXPECT_EQ(texels->texels[64], 0u);  // row 1 comes from byte 1024 on
    EXPECT_EQ(fx.big_map_index, 1);
}

TEST_F(SceneFile, TheOverlayTurnsOnASmoothTriangleOf512Frames) {
    load("TWOD\n");
    const gex2d_DISPLAY* turning = soar::scene_effects().rotate_me;
    ASSERT_NE(turning, nullptr);
    EXPECT_EQ(gex2d_GetViewDisplayList(soar::viewer().eye), soar::scene_effects().overlay[0]);
    // Reads the cosine and sine from the board's copy of the list, so a turn that was computed but
    // not sent would fail.
    auto rotation = [&] {
        const board::List2D* list = board().list_2d(turning->remote);
        EXPECT_NE(list, nullptr);
        const auto& d = list->chunks.at(0).data;
        EXPECT_EQ(d[0], 17);  // concatenate matrix
        return std::pair{std::bit_cast<float>(d[1]), std::bit_cast<float>(d[2])};
    };
    // Frame k of the triangle 0..255..0: k / 255.1 through the smoothstep,
    // one turn. The list drawn after frame n is turned for n - 1.
    struct Step {
        int frames;  // more frames
        float c, s;
    };
    // The frame counts add up to 65, 129, 448 and 577. For k = 64, t = 64 / 255.1 = 0.2509, the
    // smoothstep 3t² - 2t³ gives 0.1572 of a turn, or 56.6 degrees: cosine 0.5505, sine 0.8349.
    // Frame 447 is on the way back, at 511 - 447 = 64.
    const Step steps[] = {
        {65, 0.5505f, 0.8349f},        // k = 64 on the way out
        {64, -0.99986f, -0.0166f},     // k = 128: about half a turn
        {319, 0.5505f, 0.8349f},       // frame 447: k = 64 on the way back
        {129, 0.5505f, 0.8349f},       // frame 576: the next round
    };
    for (const Step& step : steps) {
        run().frames(step.frames);
        const auto [c, sn] = rotation();
        // The tolerance still catches a slip of one frame: at k = 64 a frame turns the triangle by
        // about 0.028 radians, which moves the cosine by about 0.023.
        EXPECT_NEAR(c, step.c, 2e-3);
        EXPECT_NEAR(sn, step.s, 2e-3);
    }
}

TEST_F(SceneFile, ReadbackHoldsEveryFloatOfTheVertexLayout) {
    // A triangle whose vertices carry every component a file can give: 17
    // floats each, far more than nine.
    using test_support::block_writer;
    using test_support::body;
    namespace id = quf::id;
    // Three vertices of 17 floats, numbered 0 to 50. The 0x1F in the patch's vertex leaf and the
    // 0x1F added to the vertex id below have to agree, as both describe the same layout.
    body coords;
    for (int i = 0; i < 3 * 17; ++i) coords.f32(static_cast<float>(i));
    const auto file = block_writer()
                          .magic()
                          .leaf(id::header, block_writer().leaf(id::unit, {1}).bytes_written())
                          .begin(id::object)
                          .begin(id::patch)
                          .leaf(id::vertex, {0x1F})
                          .begin(id::polygon)
                          .leaf(static_cast<std::uint16_t>(id::vertex_first + 0x1F), coords)
                          .end()
                          .end()
                          .end()
                          .trailer()
                          .bytes_written();
    run_ = std::make_unique<ViewerRun>(gex::Build::soar);
    // The run's constructor makes the directory, so the model can be written only after it, and
    // before start() looks for full.
    test_support::write_file(run().dir / "geometry/full.bgf", file);
    run().write("test.scn", "STATIC full 1 0 0 0 0 0 0\nREADBACK 0\n");
    run().args = {"soar", "test.scn"};
    const std::string out = run().start();
    EXPECT_NE(out.find("has 3 vertices\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Iteration 19 - read the vertices!!!\n"), std::string::npos);
}

}  // namespace
