/*
 * Defines state that the scene library's modules share and puts it back to its start values; the
 * reset also covers the render properties, pipe windows and sect position defined elsewhere.
 */
#include "library_globals.h"

#include "gex_qtv.h"
#include "properties.h"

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
    for (auto& entry : render_properties) entry[0] = entry[1] = 0;
    for (auto& window : pipes)
        for (std::int32_t& v : window) v = 0;
    sectx = -1.0f;
    secty = -1.0f;
}

}  // namespace gex
