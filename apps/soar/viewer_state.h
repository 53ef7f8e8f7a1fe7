#pragma once
// The viewer's program-wide values: filled by the start-up, read and changed
// by the scene loader, the camera steps and the frame dumps. One object, so
// that a test can put every build's viewer back to its start.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/soar/camera_state.h"
#include "apps/soar/frame_dump_state.h"
#include "lib/core/nodes.h"

namespace platform {
class ProgramContext;
}

namespace soar {

struct ViewerState {
    std::string progname;
    std::string gex_arg;
    // The words of the configuration string, as many as it holds; argv
    // points into argv_copies.
    std::vector<char*> argv;
    std::vector<std::unique_ptr<char[]>> argv_copies;
    std::int32_t x_size = 832, y_size = 512;
    std::int32_t total_pipes = 1;
    float near_clip = 2.0f, far_clip = 12000.0f;
    gex_VIEW* eye = nullptr;
    gex_VIEW* rye = nullptr;
    gex_ZONE* zone = nullptr;
    std::int32_t frames = 0;
    // The last intersection result.
    gex_INSTANCE* sect_inst = nullptr;
    gex_DCS* sect_dcs = nullptr;
    gex_GEOGROUP* sect_gg = nullptr;
    gex_GEOMETRY* sect_geom = nullptr;

    CameraState camera;
    FrameDumpState dump;
    // The program's arguments, environment and console, while it runs.
    platform::ProgramContext* program = nullptr;
};

// The viewer's state.
ViewerState& viewer();
// Puts it back as at program start.
void reset_viewer_state();

}  // namespace soar
