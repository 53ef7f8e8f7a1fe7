/*
 * Hides from its callers which of two cache layers the selected build uses. The choice is made
 * afresh from the current build whenever a call depends on it, and no state is kept here. The
 * build must therefore be selected before the first call, or paths could be set in one layer and
 * names looked up in the other.
 */
#include "scene_library.h"

#include "lib/core/build_profile.h"
#include "lib/core/scene.h"
#include "lib/load/cache/mcache.h"
#include "lib/load/cache/ocache.h"
#include "lib/load/files/file.h"
#include "lib/load/files/load_mode.h"
#include "lib/load/older/gexcache.h"
#include "lib/load/older/gexfile.h"

namespace soar {

namespace {

bool older_caches() { return gex::is_d_to_k(gex::current_build()); }


}  // namespace

gex_OBJECT* load_object(const char* name) {
    if (older_caches()) return static_cast<gex_OBJECT*>(gex::older::gex_LoadObject(name));
    return gex_LoadObject(name, gex_load_normal);
}

gex_TEXTURE* lookup_texture(const char* name) {
    if (older_caches()) {
        // The older lookup hands its result back through this pointer; starting from null gives
        // the caller null if the call does not write it.
        gex_TEXTURE* texture = nullptr;
        gex::older::gex_LookupTexture(name, gex::older::gex_lookup_normal, &texture);
        return texture;
    }
    return gex_LookupTexture(name, gex_lookup_normal, nullptr);
}

gex_MATERIAL* lookup_material(const char* name) {
    if (older_caches()) {
        gex_MATERIAL* material = nullptr;
        gex::older::gex_LookupMaterial(name, gex::older::gex_lookup_normal, &material);
        return material;
    }
    return gex_LookupMaterial(name, gex_lookup_normal, nullptr);
}

// The three directories are one under the working directory, one at the root of the current drive
// and one beside the working directory.
void set_default_search_paths() {
    if (older_caches()) {
        gex::older::gex_SetGeometryFilePath(".\\geometry", "\\geometry", "..\\geometry");
        gex::older::gex_SetTextureFilePath(".\\texture", "\\texture", "..\\texture");
        return;
    }
    gex_SetObjectFilePath(".\\geometry", "\\geometry", "..\\geometry");
    // Materials are searched for in the geometry directories. This layer keeps a separate path for
    // them, while the older branch sets only a geometry and a texture path.
    gex_SetMaterialFilePath(".\\geometry", "\\geometry", "..\\geometry");
    gex_SetTexmapFilePath(".\\texture", "\\texture", "..\\texture");
}

void add_geometry_path(const char* directory) {
    if (older_caches())
        gex::older::gex_AddToGeometryFilePath(directory, gex_path_user);
    else
        gex_AddToObjectFilePath(directory, gex_path_user);
}

void add_texture_path(const char* directory) {
    if (older_caches())
        gex::older::gex_AddToTextureFilePath(directory, gex_path_user);
    else
        gex_AddToTexmapFilePath(directory, gex_path_user);
}

void add_material_path(const char* directory) { gex_AddToMaterialFilePath(directory, gex_path_user); }

void attach_instance(gex_DCS* dcs, gex_INSTANCE* instance) {
    // soarb and soarc reach the same chain edit through the general call.
    if (gex::is_bc(gex::current_build()))
        addNodeToDCS(dcs, instance);
    else
        gex_AddInstanceToDCS(dcs, instance);
}

}  // namespace soar
