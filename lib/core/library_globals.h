#pragma once
// State of the scene library that several modules share.
#include <cstdint>

#include "nodes.h"

extern gex_SCENE the_scene;
// Nonzero turns on the tag checks of the interface functions; nothing in the
// library sets it.
extern std::int32_t checktypes;
extern const char* last_api_op;
// Views created so far; the n-th view's id is 1 << (n mod 32).
extern std::int32_t total_views;
// Older builds: one LOD switch range per entry, all -1 after every object
// creation.
extern float lod_transitions[32];

namespace gex {
// Puts the shared state back as it is at program start (for tests and for
// programs that run the library more than once in one process).
void reset_library_globals();
}  // namespace gex
