#pragma once
// The older builds' asset caches (soard to soark). Every material, texture,
// ramp, LOD and patch that a file defines is a named node record in one of
// five caches, under a program-wide name or under a name local to the object
// file that defines it ("#item#file"). Object and texmap files are cached
// under short names and absolute paths, without reference counts, and are
// never unloaded. Names clash with the current caches, hence the namespace.
#include <cstdint>

#include "lib/core/nodes.h"
#include "lib/load/util/hash.h"

namespace gex::older {

struct s_gexcnode {
    gex_node* data;
    std::int32_t defined;  // 1 once a file has defined the name
};
typedef s_gexcnode gex_CNODE;

struct s_gexcache {
    tbuHashTab* cache;  // name -> gex_CNODE
    tbuHashIterator* iter;
};
typedef s_gexcache gex_CACHE;

struct s_gexfilecache {
    tbuHashTab* short_cache;  // short name -> gex_FILE_CACHE_NODE
    tbuHashTab* long_cache;   // absolute path -> gex_FILE_CACHE_NODE
};
typedef s_gexfilecache gex_FILE_CACHE;

struct s_gexcachenode {
    gex_node* data;    // NULL until a load succeeds
    char* long_name;   // owned
    char* short_name;  // owned: the name by which the file was first loaded
};
typedef s_gexcachenode gex_FILE_CACHE_NODE;

enum gex_LOOKUP_MODE : int {
    gex_lookup_normal = 0,
    gex_lookup_loader = 1,  // the caller is a file reader
    gex_lookup_local = 2,   // a name local to the file being read
    gex_lookup_global = 4,  // a program-wide name
    gex_lookup_nocreate = 8,
    gex_lookup_define = 16,
};

using gex_NEW_FUNC = gex_node* (*)();

extern gex_FILE_CACHE* gex_obj_cache;
extern gex_FILE_CACHE* gex_texmap_cache;
extern gex_CACHE* gex_mat_cache;
extern gex_CACHE* gex_tex_cache;
extern gex_CACHE* gex_ramp_cache;
extern gex_CACHE* gex_lod_cache;
extern gex_CACHE* gex_patch_cache;
extern tbuHashTab* gex_name_cache;
// The short name of the object file whose cache node was added last.
extern const char* gex_short_name;

// Makes the caches, the name table and the allocators: 1, or 0 when one of
// them cannot be made. Called once before anything is loaded.
int gex_InitCaching();

// Each returns the cnode's `defined` flag as it was before the call (0 when
// there is no cnode) and stores the node through the last pointer when given.
int gex_LookupCnode(gex_CACHE* cache, const char* name, int mode, gex_NEW_FUNC newFunc, gex_node** node);
int gex_LookupMaterial(const char* name, int mode, gex_MATERIAL** node);
int gex_LookupTexture(const char* name, int mode, gex_TEXTURE** node);
int gex_LookupRamp(const char* name, int mode, gex_RAMP** node);
// A reader's lookups of LODs and patches are always local.
int gex_LookupLod(const char* name, int mode, gex_LOD** node);
int gex_LookupPatch(const char* name, int mode, gex_GEOGROUP** node);

// Iteration in hash order: the cnode and its name, NULL at the end.
gex_CNODE* gex_IterateCnodeInit(gex_CACHE* cache, const char** name);
gex_CNODE* gex_IterateCnode(gex_CACHE* cache, const char** name);
gex_CNODE* gex_GetFirstMaterial(const char** name);
gex_CNODE* gex_GetNextMaterial(const char** name);
gex_CNODE* gex_GetFirstTexture(const char** name);
gex_CNODE* gex_GetNextTexture(const char** name);
gex_CNODE* gex_GetFirstRamp(const char** name);
gex_CNODE* gex_GetNextRamp(const char** name);
gex_CNODE* gex_GetFirstLod(const char** name);
gex_CNODE* gex_GetNextLod(const char** name);
gex_CNODE* gex_GetFirstPatch(const char** name);
gex_CNODE* gex_GetNextPatch(const char** name);

// The name table: node -> name (the name is not copied).
int gex_AddName(gex_node* node, const char* name);
const char* gex_LookupName(gex_node* node);
std::uint32_t gex_NameHash(const void* node, std::uint32_t size);
int gex_NameCmp(const void* a, const void* b);

// "#name#file" for the current file, or NULL without one. The text lives
// until the next call.
const char* gex_ExpandLocalName(const char* name);
// "#item#file" -> "#item#" + the file's canonical short name, loading the
// file when needed; NULL for a name without a second "#", without a file
// part, or whose file cannot be loaded. The text lives until the next call.
const char* gex_ResolveLocalName(const char* name);

gex_FILE_CACHE* gex_NewFileCache();
gex_CACHE* gex_NewCache();
gex_FILE_CACHE_NODE* gex_NewCacheNode(gex_FILE_CACHE* cache, const char* short_name, const char* long_name);
gex_FILE_CACHE_NODE* gex_AddCacheNode(gex_FILE_CACHE* cache, const char* short_name, const char* long_name);
gex_FILE_CACHE_NODE* gex_AddObjectCacheNode(const char* short_name, const char* long_name);
gex_FILE_CACHE_NODE* gex_AddTexmapCacheNode(const char* short_name, const char* long_name);
gex_FILE_CACHE_NODE* gex_FindObjectCacheNode(const char* short_name);
gex_FILE_CACHE_NODE* gex_FindTexmapCacheNode(const char* short_name);

// The loaded node, or NULL; a failed read is tried again by the next load.
gex_node* gex_LoadObject(const char* name);
gex_node* gex_LoadTexmap(const char* name);

// Frees every cache, name and record of this layer (not the library nodes):
// tests, programs that restart the library.
void reset_caching();

}  // namespace gex::older
