#include "library_globals.h"

gex_SCENE the_scene;
std::int32_t checktypes = 0;
const char* last_api_op = "nothing";
std::int32_t total_views = 0;
float lod_transitions[32] = {};

namespace gex {

void reset_library_globals() {
    the_scene = gex_SCENE{};
    checktypes = 0;
    last_api_op = "nothing";
    total_views = 0;
    for (float& t : lod_transitions) t = 0.0f;
}

}  // namespace gex
