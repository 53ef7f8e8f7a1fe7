// The fly-through viewer end to end, in every build, on the bundled example
// scenes: the board's copy of the scene after loading and a few frames, the
// console, the files a run leaves, and the exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "board/hyperloom_actions.h"
#include "viewer_fixture.h"

namespace {

using viewer_e2e::read_file;
using viewer_e2e::ViewerRun;
using board::NodeKind;

struct Expected {
    std::size_t instances;
    std::size_t lights;
    std::size_t moving;  // DYNAMIC and FAIRY lines
};

Expected expected_for(gex::Build b) {
    using gex::Build;
    if (b == Build::soar) return {8, 4, 2};  // five placed objects and the three balls of SECTVECT
    if (gex::is_bc(b)) return {4, 4, 2};
    if (b == Build::soard || b == Build::soare || b == Build::soarf) return {5, 4, 2};
    return {4, 4, 2};
}

// The board holds a twin of every live host node, the scene's lists and
// each DCS's chain and children as the host has them, and found nothing
// wrong. (The readers flush a node before they link it, so the images of
// the object trees are not compared here; the reader tests do that.)
void expect_scene_on_board(board::TwinBoard& twin) {
    using test_support::handles_of;
    using test_support::handle_of;
    EXPECT_EQ(twin.violations(), std::vector<std::string>{});
    const std::vector<gex_node*> nodes = gex::registered_nodes();
    EXPECT_EQ(twin.twin_count(), nodes.size());
    EXPECT_EQ(twin.scene_list(NodeKind::zone), handles_of(the_scene.zones));
    EXPECT_EQ(twin.scene_list(NodeKind::view), handles_of(the_scene.views));
    EXPECT_EQ(twin.scene_list(NodeKind::dcs), handles_of(the_scene.dcss));
    for (gex_node* node : nodes) {
        if (node->type_check != gex_type_dcs) continue;
        auto* dcs = static_cast<gex_DCS*>(node);
        std::vector<std::uint32_t> chain, children;
        for (gex_chain_node* n = dcs->nodes; n; n = n->next_node) chain.push_back(n->remote);
        for (gex_DCS* c = dcs->child; c; c = c->sibling) children.push_back(c->remote);
        EXPECT_EQ(twin.chain(dcs->remote), chain);
        EXPECT_EQ(twin.dcs_children(dcs->remote), children);
        EXPECT_EQ(twin.dcs_parent(dcs->remote), handle_of(dcs->parent));
    }
}

class ViewerOnBoard : public ::testing::TestWithParam<gex::Build> {};

TEST_P(ViewerOnBoard, LoadsTheBundledSceneAndMovesItsThings) {
    const gex::Build b = GetParam();
    ViewerRun run(b);
    const std::string out = run.start();
    EXPECT_NE(out.find(gex::is_older(b) ? "load cheesy_scene, zone=0x" : "load scene, zone=0x"), std::string::npos);
    EXPECT_NE(out.find("hey, read the scene\n"), std::string::npos);
    EXPECT_EQ(out.find("Couldnt"), std::string::npos) << out;
    EXPECT_EQ(out.find("Huh"), std::string::npos) << out;

    run.keys.type("55");
    run.frames(3);
    board::TwinBoard& twin = run.board();
    expect_scene_on_board(twin);

    const Expected want = expected_for(b);
    EXPECT_EQ(twin.handles_of(NodeKind::instance).size(), want.instances);
    EXPECT_EQ(twin.handles_of(NodeKind::light).size(), want.lights);
    EXPECT_EQ(twin.handles_of(NodeKind::view).size(), 1u);
    EXPECT_EQ(twin.scene_list(NodeKind::view).size(), 1u);
    // A new zone joins the scene; the older builds add it once more.
    EXPECT_EQ(twin.scene_list(NodeKind::zone).size(), gex::is_older(b) ? 2u : 1u);
    EXPECT_EQ(twin.draws(), 3);

    // Each moving thing was sent in the frame's articulation batch.
    std::size_t moving = 0;
    for (soar::cheesy_scene* thing = run.list; thing; thing = thing->next, ++moving) {
        ASSERT_NE(thing->p, nullptr);
        EXPECT_EQ(twin.articulations(thing->dcs->remote), 3);
    }
    EXPECT_EQ(moving, want.moving);
    const int batch = board::code_of(test_support::action_list_for(b), "flush articulations");
    EXPECT_EQ(twin.records_of(batch).size(), 3u);
    const int install = board::code_of(test_support::action_list_for(b), "install sfx");
    EXPECT_EQ(twin.records_of(install).size(), 1u);

    if (b == gex::Build::soar) {
        // The page went up once a frame; the overlay is on the view.
        EXPECT_EQ(soar::scene_effects().big_map_index, 3);
        EXPECT_NE(soar::scene_effects().rotate_me, nullptr);
        EXPECT_EQ(twin.list_2d_count(), 5u);
    }
}

TEST_P(ViewerOnBoard, EscapeEndsTheRunWithStatusZeroAfterTheDumpAndThePath) {
    const gex::Build b = GetParam();
    ViewerRun run(b);
    run.keys.type("5f!");
    run.keys.press(platform::key::escape);
    EXPECT_EXIT(
        {
            test_support::stdout_to_stderr();
            viewer_e2e::keep_nodes_at_exit();
            run.run();
        },
        ::testing::ExitedWithCode(0), "dump friggy output");
    const std::string path = read_file(run.dir / "lastrun.spl");
    EXPECT_EQ(path.substr(0, 2), "1\n");
    EXPECT_EQ(read_file(run.dir / "lastrun.sfx"), "0\n");
    const bool dumps = !gex::has_short_header(b);  // soarj and soark have no dump keys
    EXPECT_EQ(std::filesystem::exists(run.dir / "dump0.tga"), dumps);
    if (dumps) {
        EXPECT_EQ(std::filesystem::file_size(run.dir / "dump0.tga"), 18u + 640u * 480u * 3u);
    }
}

TEST_P(ViewerOnBoard, TheFrameLimitEndsThePlaybackWithStatusZero) {
    const gex::Build b = GetParam();
    ViewerRun run(b);
    run.args.push_back("path.spl");
    run.args.push_back("path.sfx");
    run.env.set("GEX_FRAME_LIMIT", "40");
    EXPECT_EXIT(
        {
            test_support::stdout_to_stderr();
            viewer_e2e::keep_nodes_at_exit();
            run.run();
        },
        ::testing::ExitedWithCode(0), "read 2 events from fraggy file");
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, ViewerOnBoard, ::testing::ValuesIn(gex::all_builds), viewer_e2e::build_name);

// The real program, as a user runs it: keys piped in, files left behind.
TEST(ViewerProgram, TheSoarExecutableFliesTheExampleWithPipedKeys) {
    test_support::temp_dir dir;
    test_support::copy_examples(dir.path());
    const std::string command = "cd '" + dir.path() + "' && gexarg=@gexarg.txt '" GEX_SOAR_EXE
                                "' soar.scn < keys.txt > out.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string out = read_file(dir / "out.txt");
    EXPECT_NE(out.find("dumping image to file dump0.tga\n"), std::string::npos) << out;
    EXPECT_NE(out.find("dump friggy output\n"), std::string::npos);
    const std::string dump = read_file(dir / "dump0.tga");
    ASSERT_EQ(dump.size(), 18u + 640u * 480u * 3u);
    // The board behind the program answers with the view's background, set by
    // the example scene to 0.1 0.2 0.4: blue, green, red in the file.
    EXPECT_EQ(dump.substr(18, 3), "\x66\x33\x1a");
    EXPECT_EQ(dump.substr(dump.size() - 3), "\x66\x33\x1a");
    // Over two hundred frames: a pose every hundred.
    EXPECT_EQ(read_file(dir / "lastrun.spl").substr(0, 2), "3\n");
}

}  // namespace
