/*
 * Loads texture maps through a hash table, so that cached requests for one file share one node
 * under whatever name they use. A request tries the name as given, then searches the file path and
 * tries the path it found, and only then runs the reader chosen by file extension. A handle on the
 * node leads back to its record, which is how unloading and the name lookup find it. The path and
 * extension tables must be set before the first load, and each counted load needs its own unload.
 */
#include "tcache.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "lib/core/build_profile.h"
#include "lib/core/scene.h"
#include "lib/core/warn.h"
#include "lib/load/cache/cache_memory.h"
#include "lib/load/files/file.h"
#include "lib/load/files/hcache.h"

// Created by the first cached load with the size below, so a new size is accepted only before
// that.
tbuHashTab* gex_texmap_file_cache = nullptr;
int gex_texmap_file_cache_size = 63;

namespace {

using gex::load::copy_string;

// soarb and soarc trace neither the read nor the deletion of a map.
constexpr std::array<bool, 11> traces_read_and_delete = {true,  false, false, true, true, true,
                                                         true,  true,  true,  true, true};
bool traced() { return traces_read_and_delete[gex::index_of(gex::current_build())]; }

// Every record alive, so that a reset can free the private loads as well.
std::unordered_set<gex_TEXMAP_FILE*> live_files;

// Frees the record and its strings but not the texmap node. It also serves half-filled records,
// whose unset strings calloc left null. While the table stays in use, the record's keys must be
// removed first, since they are these same strings.
void free_record(gex_TEXMAP_FILE* file) {
    live_files.erase(file);
    for (gex_NAME_LIST* alias = file->short_names; alias; alias = alias->next) std::free(alias->name);
    gex_DeleteNameList(file->short_names);
    std::free(file->long_name);
    std::free(file->def_short_name);
    std::free(file);
}

gex_TEXMAP_FILE* file_of(const gex_node* texmap) {
    return static_cast<gex_TEXMAP_FILE*>(gex_LookupHandle(texmap, gex_handle_texmap_file));
}

gex_TEXMAP_FILE* read_file(const char* name, const char* path, int index, bool cached) {
    auto* file = static_cast<gex_TEXMAP_FILE*>(std::calloc(1, sizeof(gex_TEXMAP_FILE)));
    if (!file) {
        gex_Warn(gex_warn_warn, "gex_LoadTexmap failed to allocate memory.");
        return nullptr;
    }
    // Registered before anything else can fail, so that each later exit can go through
    // free_record.
    live_files.insert(file);
    if (cached && !(file->long_name = copy_string(path))) {
        gex_Warn(gex_warn_warn, "gex_LoadTexmap failed to copy long name.");
        free_record(file);
        return nullptr;
    }
    if (!(file->def_short_name = copy_string(name))) {
        gex_Warn(gex_warn_warn, "gex_LoadTexmap failed to copy short name.");
        free_record(file);
        return nullptr;
    }
    if (traced()) gex_Warn(gex_warn_debug, "loading texmap \"%s\".", path);
    // funcs runs parallel to extns, so the index of the matched extension picks the reader; an
    // extension bound to null ends in the same warning as a failed read.
    gex_LOAD_FUNCTION reader = gex_texmap_file_extns->funcs[index];
    gex_node* node = reader ? reader(path) : nullptr;
    if (!node) {
        gex_Warn(gex_warn_warn, "gex_LoadTexmap failed to load texmap file \"%s\".", path);
        free_record(file);
        return nullptr;
    }
    file->data = static_cast<gex_TEXMAP*>(node);
    // Table and handle learn of the record only after the reader succeeded, so a failed load
    // leaves no trace in either.
    if (cached) tbuHashInstall(gex_texmap_file_cache, file->long_name, file);
    gex_CacheHandle(node, gex_handle_texmap_file, file);
    return file;
}

}  // namespace

gex_TEXMAP* gex_LoadTexmap(const char* name, int mode) {
    gex_Warn(gex_warn_debug, "load texmap \"%s\".", name ? name : "(null)");
    if (!name) {
        gex_Warn(gex_warn_warn, "gex_LoadTexmap - no texmap file name given.");
        return nullptr;
    }
    if (!gex_texmap_file_path) {
        gex_Warn(gex_warn_warn, "gex_LoadTexmap - no texmap file path set.");
        return nullptr;
    }
    if (!gex_texmap_file_extns) {
        gex_Warn(gex_warn_warn, "gex_LoadTexmap - no texmap file extensions set.");
        return nullptr;
    }
    const bool cached = !(mode & gex_load_nocache);
    gex_TEXMAP_FILE* file = nullptr;
    if (cached) {
        if (!gex_texmap_file_cache) {
            gex_texmap_file_cache = tbuNewHashTab(gex_texmap_file_cache_size, nullptr, nullptr);
            if (!gex_texmap_file_cache) {
                gex_Warn(gex_warn_warn, "gex_LoadTexmap failed to create file cache.");
                return nullptr;
            }
        } else {
            file = static_cast<gex_TEXMAP_FILE*>(tbuHashLookup(gex_texmap_file_cache, name));
        }
    }
    if (!file) {
        char path[1024];
        int index = 0;
        if (!gex_FileSearch(name, gex_texmap_file_path, gex_texmap_file_extns->extns, path, sizeof path, &index))
            return nullptr;
        // Catches a second name for a loaded file: if "brick" and "brick.rgb" both resolve to
        // "maps/brick.rgb", the later request finds the earlier record and reads nothing.
        if (cached) file = static_cast<gex_TEXMAP_FILE*>(tbuHashLookup(gex_texmap_file_cache, path));
        // With gex_load_noload a file that isn't cached gives null without a warning.
        if (!file && !(mode & gex_load_noload)) {
            file = read_file(name, path, index, cached);
            if (!file) return nullptr;
        }
        // Makes the name a further key, so its next request ends at the first lookup. A failure
        // costs only that shortcut, as the path still finds the record.
        if (file && cached && std::strcmp(name, path) != 0) {
            char* alias = copy_string(name);
            if (!alias) {
                gex_Warn(gex_warn_warn, "gex_LoadTexmap failed to copy short name.");
            } else if (!gex_AddNameList(&file->short_names, alias)) {
                std::free(alias);
            } else {
                tbuHashInstall(gex_texmap_file_cache, alias, file);
            }
        }
    }
    if (!file) return nullptr;
    if (!(mode & gex_load_noreference)) ++file->ref_count;
    return file->data;
}

void gex_UnloadTexmap(gex_TEXMAP* texmap) {
    gex_TEXMAP_FILE* file = file_of(texmap);
    if (!file) return;
    // After two counted loads the first unload goes from 2 to 1 and returns, the second reaches 0
    // and deletes. A record loaded only with gex_load_noreference stands at 0 and goes at the
    // first unload.
    if (--file->ref_count > 0) return;
    gex_Warn(gex_warn_debug, "unloading texmap \"%s\".", file->def_short_name);
    gex_RemoveHandle(texmap);
    // Each key is removed with its own record, so a shadowed equal key of
    // another record stays.
    if (gex_texmap_file_cache) {
        if (file->long_name) tbuHashRemoveKDatum(gex_texmap_file_cache, file->long_name, file, nullptr);
        for (gex_NAME_LIST* alias = file->short_names; alias; alias = alias->next)
            tbuHashRemoveKDatum(gex_texmap_file_cache, alias->name, file, nullptr);
    }
    if (traced()) gex_Warn(gex_warn_debug, "deleting texmap 0x%x.", gex::load::trace_address(texmap));
    gex_DeleteTexmap(texmap);
    free_record(file);
}

const char* gex_LookupTexmapFileName(gex_TEXMAP* texmap) {
    const gex_TEXMAP_FILE* file = file_of(texmap);
    return file ? file->def_short_name : nullptr;
}

void gex_SetTexmapFileCacheSize(int size) {
    if (gex_texmap_file_cache) {
        gex_Warn(gex_warn_warn, "gex_SetTexmapFileCacheSize - texmap file cache already created.");
        return;
    }
    gex_texmap_file_cache_size = size;
}

int gex_GetTexmapFileCacheSize() { return gex_texmap_file_cache_size; }

namespace gex::load {
void reset_texmap_cache() {
    // Walks a copy, because free_record erases from live_files and would invalidate the loop's
    // iterator.
    for (gex_TEXMAP_FILE* file : std::unordered_set<gex_TEXMAP_FILE*>(live_files)) free_record(file);
    if (gex_texmap_file_cache) tbuDeleteHashTab(gex_texmap_file_cache);
    gex_texmap_file_cache = nullptr;
    gex_texmap_file_cache_size = 63;
}
}  // namespace gex::load
