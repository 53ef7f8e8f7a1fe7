#pragma once
// The scene-description file: read once at start-up into library nodes and
// a list of things that move along spline paths (frame_effects.h moves them).
#include <cstdint>
#include <memory>

#include "common/spline.h"
#include "lib/core/nodes.h"

namespace soar {

// A DCS moved along a spline ring (DYNAMIC and FAIRY lines).
struct s_cheesy {
    gex_DCS* dcs = nullptr;
    cntl_point* p = nullptr;  // current knot; null when the spline file gave no ring
    float scale = 1.0f;
    float t = 0;
    float dt = 0;
    s_cheesy* next = nullptr;
    std::unique_ptr<SplineRing> ring;  // owns the knots p walks
};
typedef s_cheesy cheesy_scene;

// Reads the file; fatal when it does not open or holds an unknown keyword.
// The moving list (newest line first), or null.
cheesy_scene* load_cheesy_scene(const char* file);

}  // namespace soar
