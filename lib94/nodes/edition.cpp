/*
 * Keeps the selected edition in one variable that all callers share.
 */
#include "lib94/nodes/edition.h"

namespace gex94 {
namespace {
Edition selected = Edition::D;
}

Edition current_edition() { return selected; }
void select_edition(Edition e) { selected = e; }

}  // namespace gex94
