#pragma once
// The library's reader of block geometry files (.q2f): objects with their
// levels of detail, geogroups and geometry, and the textures, texture maps,
// materials and colour ramps that a file defines, found or made by name.
#include <string_view>

#include "lib94/nodes/nodes.h"

namespace gex94 {

// Reads the file into the object (a new object when NULL); true when the
// file was read to its TRAILER.
bool gex_q2fRead(gex_OBJECT* object, const char* path);

// How the mesh connectivity of a file is taken: collected over the whole
// mesh (drift to drifte), written into connection blocks block by block
// (driftf), or in the older connectivity layout (gextest). A program's main
// names its own.
enum class ConnectivityReading { collected, direct, older_layout };
ConnectivityReading connectivity_reading();
void select_connectivity_reading(ConnectivityReading reading);
// The reading of a program of the library, by its name.
ConnectivityReading connectivity_reading_of(std::string_view program);

}  // namespace gex94
