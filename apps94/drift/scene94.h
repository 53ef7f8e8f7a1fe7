#pragma once
// The scene-description file of the 1994 viewers, in the long dialect
// (drift, driftb, driftc) or the short one (driftd, drifte, driftf), and the
// objects that move along splines after every frame.
#include <memory>
#include <vector>

#include "apps94/drift/drift_build.h"
#include "common/spline.h"
#include "lib94/nodes/nodes.h"

namespace drift {

class Camera94;

// One DYNAMIC object: its DCS follows a spline ring, scaled.
struct cheesy_scene {
    gex94::gex_DCS* dcs = nullptr;
    cntl_point* p = nullptr;  // none when the spline file gave no ring
    float scale = 1.0f;
    float t = 0;
    float dt = 0;
    cheesy_scene* next = nullptr;
};

// What the file built and what the viewer keeps of it: the moving list (newest
// first), with the records and spline rings it points into.
struct LoadedScene {
    cheesy_scene* head = nullptr;
    gex94::gex_DCS* root = nullptr;
    gex94::gex_LMODEL* lmodel = nullptr;
    std::vector<std::unique_ptr<cheesy_scene>> records;
    std::vector<std::unique_ptr<SplineRing>> rings;
};

// The views the file's FOG and BACKGND lines change, and the camera START
// sets.
struct SceneTargets {
    gex94::gex_ZONE* zone = nullptr;
    gex94::gex_VIEW* eye = nullptr;
    gex94::gex_VIEW* rye = nullptr;
    Camera94* camera = nullptr;
};

// drift's look at the file before the library starts: the two numbers after
// the first token that begins with CLIP ("clip %f, %f\n"). A file without a
// CLIP line leaves both distances as they are, and so does a CLIP line for
// each number it lacks. Exits 666 when the file does not open ("couldnt open
// scene file\n").
void prescan_clip(const char* file, float* near_clip, float* far_clip);

// Reads the whole file and builds its scene tree; exits 666 on the errors of
// the dialect ("couldnt open scene file\n", "Huh, dont understand %s\n",
// "Failed to load object from file %s\n").
void load_cheesy_scene(const char* file, const DriftBuild& build, const SceneTargets& targets, LoadedScene& out);

// After every frame: each moving object with a spline takes its pose at t,
// steps along, and its DCS is flushed.
void execute(cheesy_scene* list);

}  // namespace drift
