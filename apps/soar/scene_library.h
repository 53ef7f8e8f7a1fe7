#pragma once
// The library calls of the scene loader whose form differs by build: soard
// to soark load objects, look up textures and materials and keep their
// search paths through the older cache layer; soarb and soarc have no
// gex_AddInstanceToDCS.
#include "lib/core/nodes.h"

namespace soar {

gex_OBJECT* load_object(const char* name);
gex_TEXTURE* lookup_texture(const char* name);
gex_MATERIAL* lookup_material(const char* name);

// The default search paths of a scene file.
void set_default_search_paths();
void add_geometry_path(const char* directory);
void add_texture_path(const char* directory);
void add_material_path(const char* directory);

void attach_instance(gex_DCS* dcs, gex_INSTANCE* instance);

}  // namespace soar
