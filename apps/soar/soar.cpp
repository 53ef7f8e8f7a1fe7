/*
 * Starts the viewer for one build and runs its frames. run_soar installs the board and enters
 * soar_main, which calls start_soar once and then soar_frame without end. Start-up fills the
 * shared ViewerState from the arguments and the environment and loads the scene; the resulting
 * list is handed to each frame. Frames move the eye held in that same state, so start_soar must
 * have run first.
 */
#include "soar.h"

#include <cstdio>
#include <optional>
#include <string>

#include "apps/soar/camera.h"
#include "apps/soar/gex_args.h"
#include "apps/soar/frame_effects.h"
#include "apps/soar/loadscn.h"
#include "apps/soar/scene_scanner.h"
#include "apps/soar/startgex.h"
#include "apps/soar/startup_profile.h"
#include "apps/soar/viewer_state.h"
#include "apps/soar/emulated_board.h"
#include "lib/core/scene.h"
#include "apps/soar/fatal.h"

namespace soar {

namespace {

constexpr float default_near_clip = 2.0f;
constexpr float default_far_clip = 12000.0f;
constexpr float camera_rate = 0.01f;

// A clip distance from the environment, read as a decimal number (0 when
// the value does not begin with one, as the C library's atof gives).
float clip_from(const platform::Environment& env, const char* name, float fallback) {
    const char* value = env.get(name);
    if (!value) return fallback;
    return SceneScanner(value).read_float().value_or(0.0f);
}

cheesy_scene* nain_start(platform::ProgramContext& program) {
    ViewerState& v = viewer();
    // The last argument is half the far distance: 6000 with the default of 12000.
    v.zone = initialize_all(v.gex_arg, 0, &v.eye, &v.rye, v.far_clip * 0.5f);
    // args()[1] exists because start_soar stops when there are fewer than two arguments.
    cheesy_scene* list = load_cheesy_scene(program.args()[1].c_str());
    if (startup_profile(gex::current_build()).nested_view_test) nested_view_test(v.eye);
    return list;
}

}  // namespace

void soar_main(gex::Build build, platform::ProgramContext& program) {
    cheesy_scene* list = start_soar(build, program);
    for (;;) soar_frame(program, list);
}

void soar_frame(platform::ProgramContext& program, cheesy_scene* list) {
    ViewerState& v = viewer();
    const std::vector<std::string>& args = program.args();
    program.frame_begins();
    // File arguments after the third are not read.
    const std::size_t files = args.size() - 1;
    // The scene file is counted too: "soar s a b" gives 3, and a and b go to camera_move; with the
    // scene alone camera_move_kbd is called. start_soar ensured at least one file, so the
    // subtraction above cannot wrap.
    if (files >= 3)
        camera_move(v.eye, args[2].c_str(), args[3].c_str(), camera_rate);
    else if (files == 2)
        camera_move(v.eye, args[2].c_str(), nullptr, camera_rate);
    else
        camera_move_kbd(v.eye, "dontneed.one", "no_sfx_here", camera_rate);
    ++v.frames;
    gex_DrawScene();
    // Runs after the drawing, so a change it makes to the scene shows in the next frame at the
    // earliest. The list may be null.
    execute(list);
}

cheesy_scene* start_soar(gex::Build build, platform::ProgramContext& program) {
    // Comes first because later steps, such as nain_start and the scene library, ask
    // gex::current_build() which way to go.
    gex::select_build(build);
    ViewerState& v = viewer();
    v.program = &program;
    const std::vector<std::string>& args = program.args();
    v.progname = args.empty() ? std::string(gex::build_name(build)) : args[0];
    if (args.size() < 2) fatal("usage " + v.progname + ": <scenefile>\n");
    const StartupProfile& profile = startup_profile(build);
    std::optional<std::string> gex_arg;
    if (profile.indirect_gex_arg) {
        gex_arg = get_gex_arg(program.env(), "gexarg");
    } else if (const char* value = program.getenv("gexarg")) {
        gex_arg = value;
    }
    // The dereference below relies on fatal not returning. In the direct read, a gexarg that is
    // set but empty passes this test and is left to screen_resolution.
    if (!gex_arg) fatal("failed to getenv gexarg\n");
    v.gex_arg = *gex_arg;
    if (!screen_resolution(v.gex_arg)) fatal("failed to understand video format\n");
    // These stand unchanged in builds whose profile does not read the environment; there NEARCLIP
    // and FARCLIP are not looked at.
    v.near_clip = default_near_clip;
    v.far_clip = default_far_clip;
    if (profile.clip_from_env) {
        v.near_clip = clip_from(program.env(), "NEARCLIP", default_near_clip);
        v.far_clip = clip_from(program.env(), "FARCLIP", default_far_clip);
        std::printf("near_clip=%f, far_clip=%f\n", v.near_clip, v.far_clip);
    }
    return nain_start(program);
}

int run_soar(gex::Build build, int argc, char** argv) {
    return platform::run_console_program(argc, argv, [build](platform::ProgramContext& program) {
        // Whatever base port the link opens, the emulated board answers there.
        board::install_default_board(action_list_for(build), twin_factory(build));
        soar_main(build, program);
        // soar_main loops without end, so this only gives the lambda its int result.
        return 0;
    });
}

}  // namespace soar
