#pragma once
// The camera module's state: the flown pose and its rates, the toggles, the
// mouse as last read, the path and event recording and the playback cursor.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/spline.h"
#include "lib/core/gex_math_types.h"

namespace soar {

// One recorded pose (24 bytes).
struct s_friggy_location {
    float x = 0, y = 0, z = 0, roll = 0, pitch = 0, yaw = 0;
};
typedef s_friggy_location friggy_location;

// One recorded effect (24 bytes).
struct s_fraggy_location {
    std::int32_t knot = 0;  // path knot the event belongs to
    float t = 0;            // recording clock at the event
    std::int32_t code = 0;  // effect code
    float x = 0, y = 0, z = 0;
};
typedef s_fraggy_location fraggy_location;

constexpr std::size_t friggy_capacity = 256;
constexpr std::size_t fraggy_capacity = 512;
constexpr float keyrate = 0.3f;

struct CameraState {
    float px = 0, py = 0, pz = 0;
    float pitch = 0, yaw = 0, roll = 0;
    float x_velocity = 0, y_velocity = 0, z_velocity = 0;
    float pitch_velocity = 0, yaw_velocity = 0, roll_velocity = 0;
    float start_x = 0, start_y = 0, start_z = 0, start_pitch = 0, start_yaw = 0, start_roll = 0;
    float dspin = keyrate, dspeed = keyrate;
    gex_MATRIX id_matrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool wire = false;
    bool halcyon = false;
    bool random_state = false;
    bool turned_round = false;  // key 3 alternates +180 and -180
    bool extended_key = false;  // a 0 byte came: the next key is a scan code

    // The mouse as last read; the flag stays set until a mouse was found.
    std::int32_t mouse_x = 0, mouse_y = 0, mouse_buttons = 0;
    bool mouse_missing = true;

    // Recording (interactive step).
    bool kbd_inited = false;
    std::vector<friggy_location> friggy;  // friggy_capacity once allocated
    std::int32_t friggy_ix = 0;
    std::int32_t friggy_count = 0;
    float spline_time = 0;
    std::vector<fraggy_location> fraggy;  // fraggy_capacity once allocated
    std::size_t frag = 0;                 // cursor into fraggy
    std::int32_t fraggy_ix = 0;
    std::int32_t frag_count = 0;
    bool fraggy_full_noticed = false;
    // Replay: passes over an interval so far (one more each time the path
    // crosses a knot), and the pass on which each event last fired.
    std::int64_t replay_pass = 0;
    std::vector<std::int64_t> fired_on_pass;  // beside fraggy; -1 before the first

    // Playback.
    std::unique_ptr<SplineRing> path;
    cntl_point* camerahead = nullptr;
    float camera_t = 0;
    bool camera_inited = false;
};

}  // namespace soar
