// The event file reader and the replay of its events along a fixed path, as
// the viewer's playback step does it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/soar/camera.h"
#include "apps/soar/viewer_state.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "support/board_session.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const test_support::temp_dir dir;
    static const std::string path = dir.file("path.spl", "3\n0 0 0  0 0 0\n10 0 0  0 90 0\n20 5 0  0 180 0\n");
    const std::string events = dir.file("input.sfx", std::string(reinterpret_cast<const char*>(data), size));
    {
        test_support::TwinSession session(gex::Build::soar);
        soar::reset_viewer_state();
        gex_DCS* head = gex_NewDCS();
        gex_DCS* eye_dcs = gex_NewDCS();
        gex_AddDCSToDCS(head, eye_dcs);
        gex_VIEW* eye = gex_NewView();
        gex_SetViewDCS(eye, eye_dcs);
        // Three rounds of the path in large steps.
        for (int frame = 0; frame < 60; ++frame) soar::camera_move(eye, path.c_str(), events.c_str(), 0.05f);
        soar::reset_viewer_state();
    }
    return 0;
}
