/*
 * Caches loaded object and texmap files and the named items that belong to them. A file cache
 * finds a node by short name or by the path it was found at, so two short names for one path share
 * a node. Adding an object file makes it the current one, and loader lookups can qualify item
 * names with it as "#name#file". gex_InitCaching must come first, as it makes the tables and
 * allocators that the others rely on. The name table leads from a library node back to strings
 * that the caches own.
 */
#include "lib/load/older/gexcache.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "lib/core/scene.h"
#include "lib/load/util/balloc.h"
#include "lib/load/older/gexfile.h"
#include "lib/load/cache/mcache.h"
#include "lib/load/util/sfopen.h"

namespace gex::older {

gex_FILE_CACHE* gex_obj_cache = nullptr;
gex_FILE_CACHE* gex_texmap_cache = nullptr;
gex_CACHE* gex_mat_cache = nullptr;
gex_CACHE* gex_tex_cache = nullptr;
gex_CACHE* gex_ramp_cache = nullptr;
gex_CACHE* gex_lod_cache = nullptr;
gex_CACHE* gex_patch_cache = nullptr;
tbuHashTab* gex_name_cache = nullptr;
const char* gex_short_name = nullptr;

namespace {

constexpr int cache_buckets = 257;
constexpr int name_buckets = 521;
constexpr std::uint32_t items_per_chunk = 32;
constexpr std::size_t path_buffer_bytes = 1024;
constexpr std::size_t name_buffer_step = 40;

bool allocators_made = false;
tbuBlkCtrl file_node_memory;
tbuBlkCtrl cnode_memory;

// The two name buffers, grown in steps.
std::string expanded_name;
std::string resolved_name;

char* copy_of(const char* s) {
    const std::size_t n = std::strlen(s) + 1;
    char* c = static_cast<char*>(std::malloc(n));
    if (c) std::memcpy(c, s, n);
    return c;
}

// Keeps the buffer's capacity a multiple of the step; false when out of memory.
bool fill(std::string& buffer, const std::string& text) {
    try {
        const std::size_t need = text.size() + 1;
        // Rounds up to a multiple of 40: a text of 50 characters needs 51 bytes and reserves 80.
        if (buffer.capacity() < need) buffer.reserve((need + name_buffer_step - 1) / name_buffer_step * name_buffer_step);
        buffer = text;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

gex_node* new_material() { return gex_NewDefaultMaterial(); }
gex_node* new_texture() { return gex_NewTexture(); }
gex_node* new_ramp() { return gex_NewDefaultRamp(); }
gex_node* new_lod() { return gex_NewLod(); }
gex_node* new_patch() { return gex_NewGeogroup(); }

template <typename T>
int typed_lookup(gex_CACHE* cache, const char* name, int mode, gex_NEW_FUNC make, T** out) {
    gex_node* node = nullptr;
    const int defined = gex_LookupCnode(cache, name, mode, make, &node);
    if (out) *out = static_cast<T*>(node);
    return defined;
}

// Frees the keys, which are this table's own copies. The gex_CNODE records stay in the block
// allocator, and the library nodes they point to are not deleted.
void delete_cache(gex_CACHE*& cache) {
    if (!cache) return;
    if (cache->cache) {
        tbuHashIterator it;
        const void* key = nullptr;
        for (void* d = tbuHashIterateInitK(&it, cache->cache, &key); d; d = tbuHashIterateK(&it, &key))
            std::free(const_cast<void*>(key));
        tbuDeleteHashTab(cache->cache);
    }
    std::free(cache->iter);
    std::free(cache);
    cache = nullptr;
}

// Short-name keys belong to the short table alone. A node's two strings are freed through the long
// table, where the node stands once however many short names lead to it.
void delete_file_cache(gex_FILE_CACHE*& cache) {
    if (!cache) return;
    tbuHashIterator it;
    const void* key = nullptr;
    if (cache->short_cache) {
        for (void* d = tbuHashIterateInitK(&it, cache->short_cache, &key); d; d = tbuHashIterateK(&it, &key))
            std::free(const_cast<void*>(key));
        tbuDeleteHashTab(cache->short_cache);
    }
    if (cache->long_cache) {
        for (void* d = tbuHashIterateInitK(&it, cache->long_cache, &key); d; d = tbuHashIterateK(&it, &key)) {
            auto* node = static_cast<gex_FILE_CACHE_NODE*>(d);
            std::free(node->long_name);
            std::free(node->short_name);
        }
        tbuDeleteHashTab(cache->long_cache);
    }
    std::free(cache);
    cache = nullptr;
}

// Returns the cached data when the short name is known and its file was read; otherwise searches
// the path and goes by the file found. A second short name for a file already read gets its data
// without another read. A failed read leaves a node with NULL data, so the next load tries again.
gex_node* load(gex_FILE_CACHE* cache, gex_FILE_PATH* path, const char* name,
               gex_FILE_CACHE_NODE* (*add)(const char*, const char*)) {
    if (!name || !cache) return nullptr;
    if (auto* known = static_cast<gex_FILE_CACHE_NODE*>(tbuHashLookup(cache->short_cache, name)); known && known->data)
        return known->data;
    if (!path) return nullptr;
    char found[path_buffer_bytes];
    int ext = -1;
    if (!tbuSearchingFlook(name, path->paths, path->exts.strings, 1, found, sizeof found, &ext, 1)) return nullptr;
    // The node is added before the reader runs: for objects this sets gex_short_name, which loader
    // lookups made by the reader need to build local names.
    gex_FILE_CACHE_NODE* node = add(name, found);
    if (!node) return nullptr;
    if (!node->data) {
        if (gex_LOAD_FUNCTION reader = gex_GetFilePathFunc(path, ext + 1)) {
            node->data = reader(found);
            if (node->data) gex_AddName(node->data, node->short_name);
        }
    }
    return node->data;
}

}  // namespace

gex_FILE_CACHE* gex_NewFileCache() {
    auto* cache = static_cast<gex_FILE_CACHE*>(std::calloc(1, sizeof(gex_FILE_CACHE)));
    if (!cache) return nullptr;
    cache->short_cache = tbuNewHashTab(cache_buckets, nullptr, nullptr);
    cache->long_cache = tbuNewHashTab(cache_buckets, nullptr, nullptr);
    // delete_file_cache sets this local pointer to NULL through its reference, so a half-made
    // cache is returned as NULL.
    if (!cache->short_cache || !cache->long_cache) delete_file_cache(cache);
    return cache;
}

gex_CACHE* gex_NewCache() {
    auto* cache = static_cast<gex_CACHE*>(std::calloc(1, sizeof(gex_CACHE)));
    if (!cache) return nullptr;
    cache->cache = tbuNewHashTab(cache_buckets, nullptr, nullptr);
    cache->iter = static_cast<tbuHashIterator*>(std::calloc(1, sizeof(tbuHashIterator)));
    if (!cache->cache || !cache->iter) delete_cache(cache);
    return cache;
}

int gex_InitCaching() {
    if (!allocators_made) {
        tbuBlkAllocConstruct(&file_node_memory, sizeof(gex_FILE_CACHE_NODE), items_per_chunk, alignof(gex_FILE_CACHE_NODE));
        tbuBlkAllocConstruct(&cnode_memory, sizeof(gex_CNODE), items_per_chunk, alignof(gex_CNODE));
        allocators_made = true;
    }
    if (!gex_obj_cache && !(gex_obj_cache = gex_NewFileCache())) return 0;
    if (!gex_texmap_cache && !(gex_texmap_cache = gex_NewFileCache())) return 0;
    for (gex_CACHE** c : {&gex_mat_cache, &gex_tex_cache, &gex_ramp_cache, &gex_lod_cache, &gex_patch_cache})
        if (!*c && !(*c = gex_NewCache())) return 0;
    if (!gex_name_cache && !(gex_name_cache = tbuNewHashTab(name_buckets, gex_NameHash, gex_NameCmp))) return 0;
    return 1;
}

// Returns whether the item was defined before this call. A 0 can mean a new item, one not yet
// defined or a failed lookup; after a failure `node` holds NULL.
int gex_LookupCnode(gex_CACHE* cache, const char* name, int mode, gex_NEW_FUNC newFunc, gex_node** node) {
    if (node) *node = nullptr;
    if (!name || !cache) return 0;
    const char* key = name;
    gex_CNODE* cnode = nullptr;
    // Outside a loader, a "#name#file" name is first rewritten with the file's stored short name,
    // which may load the file. If that fails, the name is looked up as written.
    if (!(mode & gex_lookup_loader)) {
        if (name[0] == '#')
            if (const char* resolved = gex_ResolveLocalName(name)) key = resolved;
        cnode = static_cast<gex_CNODE*>(tbuHashLookup(cache->cache, key));
    } else if (mode & gex_lookup_local) {
        key = gex_ExpandLocalName(name);
        if (!key) return 0;
        cnode = static_cast<gex_CNODE*>(tbuHashLookup(cache->cache, key));
    } else if (mode & gex_lookup_global) {
        cnode = static_cast<gex_CNODE*>(tbuHashLookup(cache->cache, key));
    } else {
        // With neither scope asked for, the current file's own item wins over a global one. When
        // neither exists, key is still the plain name, so a new item is made global.
        const char* local = gex_ExpandLocalName(name);
        if (local) cnode = static_cast<gex_CNODE*>(tbuHashLookup(cache->cache, local));
        if (cnode)
            key = local;
        else
            cnode = static_cast<gex_CNODE*>(tbuHashLookup(cache->cache, key));
    }
    if (!cnode && !(mode & gex_lookup_nocreate)) {
        // The key may live in a name buffer that the creator's work reuses: copy it first.
        char* copy = copy_of(key);
        if (!copy) return 0;
        cnode = allocators_made ? static_cast<gex_CNODE*>(tbuBlkAlloc(&cnode_memory, std::malloc)) : nullptr;
        if (!cnode || !tbuHashInstall(cache->cache, copy, cnode)) {
            if (cnode) tbuBlkFree(&cnode_memory, cnode);
            std::free(copy);
            return 0;
        }
        cnode->defined = 0;
        cnode->data = newFunc ? newFunc() : nullptr;
        if (cnode->data) gex_AddName(cnode->data, copy);
    }
    if (!cnode) return 0;
    if (node) *node = cnode->data;
    // Read before it is set: the first lookup with gex_lookup_define returns 0 and the next
    // returns 1, which lets a caller notice a second definition.
    const int defined = cnode->defined;
    if (mode & gex_lookup_define) cnode->defined = 1;
    return defined;
}

int gex_LookupMaterial(const char* name, int mode, gex_MATERIAL** node) {
    return typed_lookup(gex_mat_cache, name, mode, new_material, node);
}
int gex_LookupTexture(const char* name, int mode, gex_TEXTURE** node) {
    return typed_lookup(gex_tex_cache, name, mode, new_texture, node);
}
int gex_LookupRamp(const char* name, int mode, gex_RAMP** node) {
    return typed_lookup(gex_ramp_cache, name, mode, new_ramp, node);
}
int gex_LookupLod(const char* name, int mode, gex_LOD** node) {
    // gex_LookupCnode tests local before global, so the added bit overrides a global request, and
    // two files can each hold a LOD of the same name. Without a current object file such a lookup
    // fails.
    if (mode & gex_lookup_loader) mode |= gex_lookup_local;
    return typed_lookup(gex_lod_cache, name, mode, new_lod, node);
}
int gex_LookupPatch(const char* name, int mode, gex_GEOGROUP** node) {
    if (mode & gex_lookup_loader) mode |= gex_lookup_local;
    return typed_lookup(gex_patch_cache, name, mode, new_patch, node);
}

// The position is kept in the cache's one iterator, so two walks over the same cache cannot be
// nested. The name handed out is the table's own key and must not be freed.
gex_CNODE* gex_IterateCnodeInit(gex_CACHE* cache, const char** name) {
    if (name) *name = nullptr;
    if (!cache) return nullptr;
    const void* key = nullptr;
    auto* cnode = static_cast<gex_CNODE*>(tbuHashIterateInitK(cache->iter, cache->cache, &key));
    if (name && cnode) *name = static_cast<const char*>(key);
    return cnode;
}

gex_CNODE* gex_IterateCnode(gex_CACHE* cache, const char** name) {
    if (name) *name = nullptr;
    if (!cache) return nullptr;
    const void* key = nullptr;
    auto* cnode = static_cast<gex_CNODE*>(tbuHashIterateK(cache->iter, &key));
    if (name && cnode) *name = static_cast<const char*>(key);
    return cnode;
}

gex_CNODE* gex_GetFirstMaterial(const char** name) { return gex_IterateCnodeInit(gex_mat_cache, name); }
gex_CNODE* gex_GetNextMaterial(const char** name) { return gex_IterateCnode(gex_mat_cache, name); }
gex_CNODE* gex_GetFirstTexture(const char** name) { return gex_IterateCnodeInit(gex_tex_cache, name); }
gex_CNODE* gex_GetNextTexture(const char** name) { return gex_IterateCnode(gex_tex_cache, name); }
gex_CNODE* gex_GetFirstRamp(const char** name) { return gex_IterateCnodeInit(gex_ramp_cache, name); }
gex_CNODE* gex_GetNextRamp(const char** name) { return gex_IterateCnode(gex_ramp_cache, name); }
gex_CNODE* gex_GetFirstLod(const char** name) { return gex_IterateCnodeInit(gex_lod_cache, name); }
gex_CNODE* gex_GetNextLod(const char** name) { return gex_IterateCnode(gex_lod_cache, name); }
gex_CNODE* gex_GetFirstPatch(const char** name) { return gex_IterateCnodeInit(gex_patch_cache, name); }
gex_CNODE* gex_GetNextPatch(const char** name) { return gex_IterateCnode(gex_patch_cache, name); }

// Stores the caller's pointer, not a copy, so the string must outlive the entry; the callers here
// pass a table key or a node's short name.
int gex_AddName(gex_node* node, const char* name) {
    return gex_name_cache && node && name ? tbuHashInstall(gex_name_cache, node, const_cast<char*>(name)) : 0;
}

const char* gex_LookupName(gex_node* node) {
    return gex_name_cache && node ? static_cast<const char*>(tbuHashLookup(gex_name_cache, node)) : nullptr;
}

std::uint32_t gex_NameHash(const void* node, std::uint32_t size) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
    // Address 0x2000 gives 1024, which falls in bucket 503 of 521. Nodes that lie a multiple of 16
    // MiB apart share a bucket; size must not be 0.
    return static_cast<std::uint32_t>((address >> 3) & 0x1FFFFF) % size;
}

int gex_NameCmp(const void* a, const void* b) {
    if (a == b) return 0;
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b) ? -1 : 1;
}

// With "house" as the current object file, "metal" becomes "#metal#house". The result lies in a
// shared buffer and lasts until the next expansion.
const char* gex_ExpandLocalName(const char* name) {
    if (!name || !gex_short_name) return nullptr;
    try {
        if (!fill(expanded_name, std::string("#") + name + "#" + gex_short_name)) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return expanded_name.c_str();
}

// Turns "#metal#b" into "#metal#a" when file b was first cached under the short name a, so that it
// matches the key made while loading. Loads the file if its short name is unknown, which can also
// change gex_short_name.
const char* gex_ResolveLocalName(const char* name) {
    if (!name || name[0] == '\0') return nullptr;
    const char* second = std::strchr(name + 1, '#');
    if (!second || second[1] == '\0') return nullptr;
    const char* file = second + 1;
    gex_FILE_CACHE_NODE* node = gex_FindObjectCacheNode(file);
    if (!node) {
        gex_LoadObject(file);
        node = gex_FindObjectCacheNode(file);
    }
    if (!node) return nullptr;
    try {
        if (!fill(resolved_name, std::string(name, second + 1) + node->short_name)) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return resolved_name.c_str();
}

gex_FILE_CACHE_NODE* gex_NewCacheNode(gex_FILE_CACHE* cache, const char* short_name, const char* long_name) {
    if (!cache || !short_name || !long_name || !allocators_made) return nullptr;
    auto* node = static_cast<gex_FILE_CACHE_NODE*>(tbuBlkAlloc(&file_node_memory, std::malloc));
    if (!node) return nullptr;
    node->data = nullptr;
    node->long_name = copy_of(long_name);
    node->short_name = copy_of(short_name);
    // The node's own long_name is the table key, so it must stay allocated as long as the entry
    // does.
    if (!node->long_name || !node->short_name || !tbuHashInstall(cache->long_cache, node->long_name, node)) {
        std::free(node->long_name);
        std::free(node->short_name);
        tbuBlkFree(&file_node_memory, node);
        return nullptr;
    }
    return node;
}

// Makes the short name lead to the node of the long name. If "house" led to /a/house.q2f and is
// now found as /b/house.q2f, it moves to the second node, while the first stays in the long table.
// The node returned keeps the short_name it was created with, which may differ from the argument.
gex_FILE_CACHE_NODE* gex_AddCacheNode(gex_FILE_CACHE* cache, const char* short_name, const char* long_name) {
    if (!cache || !short_name || !long_name) return nullptr;
    auto* s = static_cast<gex_FILE_CACHE_NODE*>(tbuHashLookup(cache->short_cache, short_name));
    auto* l = static_cast<gex_FILE_CACHE_NODE*>(tbuHashLookup(cache->long_cache, long_name));
    if (s) {
        if (!l) l = gex_NewCacheNode(cache, short_name, long_name);
        if (!l) return nullptr;
        if (l != s) {
            // The short name now means the other file: it moves, keeping its stored key.
            const void* key = nullptr;
            tbuHashRemoveK(cache->short_cache, short_name, &key);
            if (!tbuHashInstall(cache->short_cache, key, l)) std::free(const_cast<void*>(key));
        }
        return l;
    }
    gex_FILE_CACHE_NODE* result = l ? l : gex_NewCacheNode(cache, short_name, long_name);
    if (!result) return nullptr;
    char* key = copy_of(short_name);
    // A failure here loses only the short-name entry: the node is still returned, and a later call
    // finds it by its long name.
    if (!key || !tbuHashInstall(cache->short_cache, key, result)) std::free(key);
    return result;
}

gex_FILE_CACHE_NODE* gex_AddObjectCacheNode(const char* short_name, const char* long_name) {
    // Cleared first, so that a failed add leaves no current file rather than the previous one.
    gex_short_name = nullptr;
    gex_FILE_CACHE_NODE* node = gex_AddCacheNode(gex_obj_cache, short_name, long_name);
    if (node) gex_short_name = node->short_name;
    return node;
}

// Leaves gex_short_name alone, so a texmap loaded while an object is being read does not change
// the file that local names belong to.
gex_FILE_CACHE_NODE* gex_AddTexmapCacheNode(const char* short_name, const char* long_name) {
    return gex_AddCacheNode(gex_texmap_cache, short_name, long_name);
}

gex_FILE_CACHE_NODE* gex_FindObjectCacheNode(const char* short_name) {
    return gex_obj_cache && short_name
               ? static_cast<gex_FILE_CACHE_NODE*>(tbuHashLookup(gex_obj_cache->short_cache, short_name))
               : nullptr;
}

gex_FILE_CACHE_NODE* gex_FindTexmapCacheNode(const char* short_name) {
    return gex_texmap_cache && short_name
               ? static_cast<gex_FILE_CACHE_NODE*>(tbuHashLookup(gex_texmap_cache->short_cache, short_name))
               : nullptr;
}

gex_node* gex_LoadObject(const char* name) { return load(gex_obj_cache, gex_geo_file_path, name, gex_AddObjectCacheNode); }

gex_node* gex_LoadTexmap(const char* name) {
    return load(gex_texmap_cache, gex_tex_file_path, name, gex_AddTexmapCacheNode);
}

// The caches go first because deleting a file cache reads its nodes, which lie in the block memory
// released below. Afterwards gex_InitCaching can build everything again.
void reset_caching() {
    delete_file_cache(gex_obj_cache);
    delete_file_cache(gex_texmap_cache);
    for (gex_CACHE** c : {&gex_mat_cache, &gex_tex_cache, &gex_ramp_cache, &gex_lod_cache, &gex_patch_cache})
        delete_cache(*c);
    if (gex_name_cache) tbuDeleteHashTab(gex_name_cache);
    gex_name_cache = nullptr;
    if (allocators_made) {
        tbuBlkAllocDestruct(&file_node_memory, std::free);
        tbuBlkAllocDestruct(&cnode_memory, std::free);
        allocators_made = false;
    }
    gex_short_name = nullptr;
    expanded_name = std::string();
    resolved_name = std::string();
}

}  // namespace gex::older
