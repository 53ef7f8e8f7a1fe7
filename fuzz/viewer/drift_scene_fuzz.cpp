// The 1994 viewers' scene file in the dialect of one build (the first byte
// chooses it), read on a started library, then the same bytes as a spline
// file in the build's tangent form, with a walk along the ring.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps94/drift/drift.h"
#include "apps94/drift/spline94.h"
#include "apps94/program_board.h"
#include "board/default_board.h"
#include "lib94/api/scene_structure.h"
#include "lib94/files/file_paths.h"
#include "lib94/link/link94.h"
#include "lib94/link/remote_ops.h"
#include "lib94/matrix/matrix.h"
#include "lib94/names/name_table.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_creation.h"
#include "lib94/state/library_queries.h"
#include "platform/exit.h"
#include "support/temp_dir.h"

namespace {

// Carries no data: it exists so that the catch below can tell a requested program exit from other
// exceptions.
struct ProgramExit {};
// Throwing unwinds out of the library call that asked to exit, so one bad input ends its own run
// and not the whole process.
void throw_exit(int) { throw ProgramExit{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is needed for the build choice, and size - 1 would wrap around on an empty
    // input.
    if (size == 0) return 0;
    const drift::DriftBuild& build = drift::drift_builds[data[0] % drift::drift_builds.size()];
    static const test_support::temp_dir dir;
    const std::string path = dir.file("input.scn", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // Installed before the library starts, so that an exit asked for during startup or loading
    // lands in the catch below.
    platform::set_exit_hook(throw_exit);

    drift::select_library_for(build);
    apps94::install_board(build.edition);
    // The library's state is global and outlives a call, so each input begins from the same reset
    // state.
    gex94::reset_library_state();
    gex94::reset_link();
    gex94::reset_local_serials();
    gex94::reset_file_paths();
    gex94::reset_angle_mode();
    {
        drift::LoadedScene scene;
        drift::Camera94 camera(build);
        try {
            gex94::gex_Init("gex");
            drift::SceneTargets targets{gex94::gex_NewZone(), gex94::gex_NewView(), nullptr, &camera};
            float near_clip = 6, far_clip = 12000;
            if (build.clip_prescan) drift::prescan_clip(path.c_str(), &near_clip, &far_clip);
            drift::load_cheesy_scene(path.c_str(), build, targets, scene);
            drift::execute(scene.head);
        } catch (const ProgramExit&) {
        }
        // Reached after a normal load and after a caught exit alike, so nodes from a half-read
        // scene are released too, while the scene and camera objects still exist.
        gex94::gex_ClearNameTable();
        gex94::release_all_nodes();
    }
    board::remove_default_boards();

    const auto ring = drift::init_splines94(path.c_str(), build.splines);
    if (ring) {
        cntl_point* k = ring->first();
        float t = 0;
        for (float dt : {0.0132f, 1.5f, -2.75f, 40.0f}) {
            // The volatile result keeps the compiler from dropping the two evaluations, whose
            // value is not used.
            volatile float pose = eval(k->x_pos_cubic, t) + eval(k->z_rot_cubic, t);
            (void)pose;
            k = walk_spline(k, &t, dt);
        }
    }
    platform::set_exit_hook(nullptr);
    return 0;
}
