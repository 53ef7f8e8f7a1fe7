/*
 * Keeps the one process-wide build selection, which starts as soar.
 */
#include "build_profile.h"

namespace gex {
namespace {
Build selected = Build::soar;
}

Build current_build() { return selected; }
void select_build(Build b) { selected = b; }

}  // namespace gex
