#pragma once
// skyrun, the flight demonstration: 25 terrain tiles, a sky and five
// aircraft flying in formation along a spline while circling the origin,
// the camera following the lead aircraft and looking at the formation.
#include "platform/program_context.h"

namespace skyrun {

// The whole program; renders until the frame limit ends it (the program has
// no exit key). Returns its exit status.
int run(platform::ProgramContext& context);

}  // namespace skyrun
