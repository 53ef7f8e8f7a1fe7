#pragma once
// The texture-map file cache: each texmap file is read once and its texmap
// node shared by every name it was asked for, with a count of the loads.
#include <cstdint>

#include "lib/core/nodes.h"
#include "lib/load/util/hash.h"
#include "lib/load/files/load_mode.h"
#include "lib/load/files/namelist.h"

struct s_gextexmapfile {
    char* long_name;  // NULL for a private load
    char* def_short_name;
    gex_NAME_LIST* short_names;
    std::int32_t ref_count;
    gex_TEXMAP* data;
};
typedef s_gextexmapfile gex_TEXMAP_FILE;

extern tbuHashTab* gex_texmap_file_cache;
extern int gex_texmap_file_cache_size;

gex_TEXMAP* gex_LoadTexmap(const char* name, int mode);
void gex_UnloadTexmap(gex_TEXMAP* texmap);
const char* gex_LookupTexmapFileName(gex_TEXMAP* texmap);
void gex_SetTexmapFileCacheSize(int size);
int gex_GetTexmapFileCacheSize();

namespace gex::load {
// Forgets every record (library shutdown, tests); the nodes stay with the library.
void reset_texmap_cache();
}  // namespace gex::load
