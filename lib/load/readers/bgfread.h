#pragma once
// The geometry file reader (.bgf): builds the objects of a block file,
// level by level (object, LODs, geogroups, geometry), flushes them to the
// board and reports names, special data and named items to the object cache.
#include "lib/core/nodes.h"

// Per-file state: the default hot spot of the LODs read after a BOUNDARY.
struct bgfData {
    float lod_reference[3];
};

// Reads the geometry file at `path`; the object node of the last OBJECT
// block, or NULL. Bound to ".bgf" as an object file reader.
gex_node* gex_bgfRead(const char* path);
