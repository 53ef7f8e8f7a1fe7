#pragma once
// How the builds of the viewer differ in their start-up.
#include <array>

#include "lib/core/build_profile.h"

namespace soar {

enum class Projection {
    aspect,          // (-1, -aspect, 1, aspect) for every view (soar)
    aspect_shifted,  // mono as soar; stereo windows shifted sideways (soarb, soarc)
    square_shifted,  // (-1, -1, 1, 1); stereo shifted, aspect ignored (soard to soari)
    square,          // (-1, -1, 1, 1), mono only (soarj, soark)
};

struct StartupProfile {
    bool indirect_gex_arg;  // `gexarg` may name an @file
    bool warning_level_1;   // gex_SetWarningLevel(1) first
    bool zone_in_scene;     // gex_AddZoneToScene
    bool trace_eyes;        // "initialize eyes ..." and "create 2nd view"
    bool trace_first_view;  // "create 1st view"
    bool init_caching;      // gex_InitCaching after gex_Init
    bool gannet;            // gex_SetTextureModelGannet after that
    bool ranged_fog;        // fog mode 0 from the fog start; else mode 1, zeros
    bool clip_from_env;     // NEARCLIP, FARCLIP
    bool eye_rig;           // head DCS with two eye DCSs, stereo possible
    bool nested_view_test;  // four DCSs above the eye's at the loop start
    float eye_offset;       // x offset of each eye in stereo
    Projection projection;
};

namespace profile_parts {
constexpr StartupProfile soar = {true, false, false, false, false, false, false, false, false, true, false,
                                 1.0625f, Projection::aspect};
constexpr StartupProfile soarb = {false, true, true, true, false, false, false, false, false, true, false,
                                  0.2f, Projection::aspect_shifted};
constexpr StartupProfile soard = {false, false, true, true, true, true, false, true, false, true, false,
                                  0.2f, Projection::square_shifted};
constexpr StartupProfile with(StartupProfile p, bool StartupProfile::*flag, bool value) {
    p.*flag = value;
    return p;
}
constexpr StartupProfile soarf = with(soard, &StartupProfile::ranged_fog, false);
constexpr StartupProfile soarg = with(soard, &StartupProfile::gannet, true);
constexpr StartupProfile soari = with(soarg, &StartupProfile::clip_from_env, true);
constexpr StartupProfile soarj = [] {
    StartupProfile p = soari;
    p.eye_rig = false;
    p.nested_view_test = true;
    p.projection = Projection::square;
    return p;
}();
constexpr StartupProfile soark = with(soarj, &StartupProfile::clip_from_env, false);
}  // namespace profile_parts

constexpr std::array<StartupProfile, 11> startup_profiles = {
    profile_parts::soar,  profile_parts::soarb, profile_parts::soarb, profile_parts::soard,
    profile_parts::soard, profile_parts::soarf, profile_parts::soarg, profile_parts::soard,
    profile_parts::soari, profile_parts::soarj, profile_parts::soark,
};

constexpr const StartupProfile& startup_profile(gex::Build b) { return startup_profiles[gex::index_of(b)]; }

}  // namespace soar
