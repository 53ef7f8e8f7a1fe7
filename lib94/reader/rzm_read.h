#pragma once
// Raw texel files (.rzm): 32-bit texels as stored, the edge told by the size.
#include "lib94/nodes/nodes.h"

namespace gex94 {

// Loads the file's texels into the texture map's own buffer and sets its
// sizes: 1 on success, 0 on failure (with a message on the standard output).
int load_rzm(gex_TEXMAP* texmap, const char* path);

}  // namespace gex94
