#pragma once
// The combined file reader of soard to soark (.q2f): one XQR-QUF2 file holds
// the textures, materials, ramps and objects of a model, and defines its
// named items through the older caches (gexcache.h).
#include "lib/core/nodes.h"

// Reads the combined file at `path`: the object node of the last OBJECT
// block, or NULL. Messages go to the standard error stream.
gex_node* gex_q2fRead(const char* path);
