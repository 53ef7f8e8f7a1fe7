#pragma once
// The six builds of the 1994 viewer and what sets each apart. Every
// executable's main names its build; the viewer consults this table where
// the builds differ.
#include <array>
#include <string_view>

#include "lib94/nodes/edition.h"

namespace drift {

// How the camera moves each frame.
enum class CameraKind {
    keys_or_spline,  // keyboard flight, or playback of the spline file given as second argument
    look_at_spline,  // always flies raceview.spl looking at a fixed point (drifte)
    keys_only,       // always the keyboard (driftf)
};

// Which keyboard flight: drift's (with steps, reset, start pose and Escape)
// or driftd's (no exit key).
enum class KeyForm { drift, driftd };

// Which spline tangents: wrapping the angle steps, or plain differences.
enum class SplineForm { wrapping, plain };

struct DriftBuild {
    std::string_view name;
    gex94::Edition edition;
    bool long_usage;        // the usage line names the camera spline file
    bool clip_prescan;      // main reads the first CLIP before the library starts
    bool long_dialect;      // //, CLIP, GEOMETRY and TEXTURE are keywords
    bool start_keyword;     // START sets the keyboard camera's start pose
    bool full_scroll_table; // every water texture scrolls, not only the first three entries
    float projection_scale;
    CameraKind camera;
    KeyForm keys;
    bool s_key;             // s stores the current pose as the start pose
    bool fixed_reset_pose;  // the reset pose is (0, 5, 0) rather than the start pose
    float spline_step;      // per-frame step of the camera's own spline
    SplineForm splines;     // tangents of every spline the program reads
};

constexpr std::array<DriftBuild, 6> drift_builds = {{
    {"drift", gex94::Edition::L, true, true, true, true, true, 1.9f, CameraKind::keys_or_spline, KeyForm::drift,
     true, false, 0.0132f, SplineForm::wrapping},
    {"driftb", gex94::Edition::D, true, true, true, true, true, 1.9f, CameraKind::keys_or_spline, KeyForm::drift,
     true, false, 0.0132f, SplineForm::wrapping},
    {"driftc", gex94::Edition::D, true, true, true, false, true, 1.9f, CameraKind::keys_or_spline, KeyForm::drift,
     false, true, 0.0132f, SplineForm::wrapping},
    {"driftd", gex94::Edition::D, false, false, false, false, false, 1.9f, CameraKind::keys_or_spline,
     KeyForm::driftd, false, false, 0.0132f, SplineForm::wrapping},
    {"drifte", gex94::Edition::N, false, false, false, false, false, 2.5f, CameraKind::look_at_spline,
     KeyForm::driftd, false, false, 0.00132f, SplineForm::plain},
    {"driftf", gex94::Edition::N, false, false, false, false, false, 2.0f, CameraKind::keys_only, KeyForm::driftd,
     false, false, 0.0132f, SplineForm::plain},
}};

// The build of that name, or null.
constexpr const DriftBuild* drift_build(std::string_view name) {
    for (const DriftBuild& b : drift_builds)
        if (b.name == name) return &b;
    return nullptr;
}

// The spline drifte always flies, and the point it looks at.
constexpr const char* raceview_spline = "raceview.spl";
constexpr float look_at_target[3] = {0.0f, 0.0f, 0.0f};

}  // namespace drift
