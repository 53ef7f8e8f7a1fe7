#pragma once
// The viewer's library start: the configuration words handed to gex_Init,
// the eye rig (a head DCS with a left and a right eye DCS), the zone and
// the one or two views.
#include <string>

#include "lib/core/nodes.h"

namespace soar {

// Stereo eye offsets and the eye distance of every view.
constexpr float eye_distance = 1.3f;
constexpr float background[3] = {0.4f, 0.6f, 0.9f};

// Splits the string into the viewer's word table, reads the pipes, starts
// the library and builds the views: the zone.
gex_ZONE* initialize_all(const std::string& string, int stereo, gex_VIEW** eye, gex_VIEW** rye, float fog_start);

// As initialize_all; fatal without a string.
gex_ZONE* initialize_gex(const std::string* string, int stereo, gex_VIEW** eye, gex_VIEW** rye, float fog_start);

// The eye rig, the zone and the views. A view that cannot be created is
// fatal ("NULL eye", "NULL rye").
gex_ZONE* initialize_eyes(int stereo, gex_VIEW** eye, gex_VIEW** rye, float fog_start);

// Puts a view's own DCS at a fixed pose and flushes it.
void eyeStuff(gex_VIEW* view);

// soarj and soark at the loop start: four DCSs chained above the eye view's
// DCS that undo each other.
void nested_view_test(gex_VIEW* eye);

}  // namespace soar
