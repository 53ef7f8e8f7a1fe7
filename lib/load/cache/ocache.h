#pragma once
// The object file cache: each object file is read once and shared by every
// name it was asked for; its named LODs and geogroups are items that can be
// looked up by name and kept alive beyond the unload of their file.
#include <cstdint>

#include "lib/core/nodes.h"
#include "lib/load/util/hash.h"
#include "lib/load/files/load_mode.h"
#include "lib/load/files/namelist.h"

enum gex_OBJECT_ITEM_TYPE {
    gex_object_item_type_lod = 0,
    gex_object_item_type_geogroup = 1,
};

struct s_gexobjectitem {
    char* name;
    void* special;
    std::uint32_t special_len;
    std::int32_t ref_count;
    gex_node* parent;  // NULL once the container is taken apart (an orphan)
    gex_node* data;
    s_gexobjectitem* next;
};
typedef s_gexobjectitem gex_OBJECT_ITEM;

struct s_gexobjectfile {
    char* name;
    void* special;
    std::uint32_t special_len;
    char* long_name;  // NULL for a private load
    char* def_short_name;
    gex_NAME_LIST* short_names;
    std::int32_t ref_count;
    gex_OBJECT_ITEM* lods;
    gex_OBJECT_ITEM* geogroups;
    gex_OBJECT* data;
    s_gexobjectfile* prev;
    s_gexobjectfile* next;
};
typedef s_gexobjectfile gex_OBJECT_FILE;

extern tbuHashTab* gex_object_file_cache;
extern int gex_object_file_cache_size;
extern gex_OBJECT_FILE* gex_object_files;
extern gex_OBJECT_FILE* gex_current_object_file;

gex_OBJECT* gex_LoadObject(const char* name, int mode);
void gex_UnloadObject(gex_OBJECT* object);
void gex_SetObjectFileCacheSize(int size);
int gex_GetObjectFileCacheSize();

// For readers; they do nothing while no reader runs.
void gex_SetObjectName(const char* name);
void gex_SetObjectSpecial(const void* bytes, std::uint32_t length);
gex_OBJECT_ITEM* gex_AddObjectItem(int type, const char* name, const void* special, std::uint32_t special_len,
                                   gex_node* parent, gex_node* data);
// The forms of soarb and soarc, whose specials are NUL-terminated strings.
void gex_SetObjectSpecial(const char* special);
gex_OBJECT_ITEM* gex_AddObjectItem(int type, const char* name, const char* special, gex_node* parent,
                                   gex_node* data);

const char* gex_LookupObjectFileName(gex_OBJECT* object);
const char* gex_LookupObjectName(gex_OBJECT* object);
const void* gex_LookupObjectSpecial(gex_OBJECT* object, std::uint32_t* length);
const char* gex_LookupLodName(gex_LOD* lod);
const char* gex_LookupGeogroupName(gex_GEOGROUP* geogroup);
const void* gex_LookupGeogroupSpecial(gex_GEOGROUP* geogroup, std::uint32_t* length);
// The forms of soarb and soarc: the special as the string it was stored as.
const char* gex_LookupObjectSpecial(gex_OBJECT* object);
const char* gex_LookupGeogroupSpecial(gex_GEOGROUP* geogroup);

gex_OBJECT_ITEM* gex_LookupObjectItem(int type, gex_OBJECT* object, const char* name);
gex_LOD* gex_LookupLod(gex_OBJECT* object, const char* name, int mode, int* defined);
gex_GEOGROUP* gex_LookupGeogroup(gex_OBJECT* object, const char* name, int mode, int* defined);
void gex_ReferenceLod(gex_LOD* lod);
void gex_ReferenceGeogroup(gex_GEOGROUP* geogroup);
void gex_UnreferenceLod(gex_LOD* lod);
void gex_UnreferenceGeogroup(gex_GEOGROUP* geogroup);

gex_LOD* gex_GetFirstLod(const char** name);
gex_LOD* gex_GetNextLod(const char** name);
gex_GEOGROUP* gex_GetFirstGeogroup(const char** name);
gex_GEOGROUP* gex_GetNextGeogroup(const char** name);

namespace gex::load {
// Forgets every record (library shutdown, tests); the nodes stay with the library.
void reset_object_cache();
}  // namespace gex::load
