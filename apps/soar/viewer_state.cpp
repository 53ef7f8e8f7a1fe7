/*
 * Keeps one shared state object; a reset assigns into it, so references stay valid.
 */
#include "viewer_state.h"

namespace soar {

namespace {
ViewerState state;
}

ViewerState& viewer() { return state; }

void reset_viewer_state() { state = ViewerState{}; }

}  // namespace soar
