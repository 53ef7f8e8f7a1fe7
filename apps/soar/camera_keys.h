#pragma once
// Which keys each build's camera steps know, and how it picks and which DCS
// it moves.
#include "lib/core/build_profile.h"

namespace soar {

enum class LevelKeys {
    none,        // no keys 1 and 3
    round_yaw,   // 1 levels and rounds the yaw to 90 degrees, 3 turns round
    set_angles,  // 1 sets the angles to 0, 3 to (0, 180, 0)
};

struct CameraKeys {
    bool halcyon = true;      // Ctrl-V
    bool free_memory = true;  // k
    bool wireframe = true;    // w
    LevelKeys level = LevelKeys::round_yaw;
    bool dumps = true;        // f and F
    // Playback: Escape, and the keys beside r.
    bool playback_escape = true;
    bool playback_dumps = true;
    bool playback_render_keys = true;  // w, Ctrl-V and k
    bool pixel_request = false;        // picks with gex_SectPixel (else gex_RapidSectPixel)
    bool own_view_dcs = false;         // moves the eye view's DCS, not its parent
};

constexpr CameraKeys camera_keys(gex::Build b) {
    using gex::Build;
    CameraKeys k;
    if (b == Build::soar) return k;
    k.halcyon = k.free_memory = k.wireframe = false;
    k.playback_render_keys = false;
    k.level = b == Build::soari ? LevelKeys::set_angles : LevelKeys::none;
    k.pixel_request = gex::is_d_to_k(b);
    // soarj and soark drop, beyond soari's keys, 1, 3 and the dumps, and
    // play back with r alone.
    if (b == Build::soarj || b == Build::soark) {
        k.level = LevelKeys::none;
        k.dumps = false;
        k.playback_escape = false;
        k.playback_dumps = false;
        k.own_view_dcs = true;
    }
    return k;
}

}  // namespace soar
