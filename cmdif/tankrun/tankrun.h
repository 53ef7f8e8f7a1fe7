#pragma once
// tankrun, the tank demonstration: a terrain, 16 textured tanks and two
// explosions going off in turn; a keypad camera flies over the scene while
// the fog colour drifts.
#include "platform/program_context.h"

namespace tankrun {

// The whole program; renders until the frame limit ends it (the program has
// no exit key). Returns its exit status.
int run(platform::ProgramContext& context);

}  // namespace tankrun
