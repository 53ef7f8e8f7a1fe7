#pragma once
// The handle cache: from a library node back to the cache record that loaded
// or named it. Each pair also records which kind of record it is, so that a
// lookup for one kind never hands out a record of another.
#include <cstdint>

#include "lib/core/nodes.h"

enum gex_HANDLE_RECORD_KIND {
    gex_handle_object_file = 0,    // gex_OBJECT_FILE, for an object node
    gex_handle_object_item = 1,    // gex_OBJECT_ITEM, for a LOD or geogroup node
    gex_handle_texmap_file = 2,    // gex_TEXMAP_FILE, for a texmap node
    gex_handle_material_item = 3,  // gex_MATERIAL_ITEM, for a material, texture or ramp node
};

// Bucket count of the cache (default 521); only before the cache exists.
void gex_SetHandleCacheSize(int size);
int gex_GetHandleCacheSize();

// Installs the pair (no duplicate check); makes the cache on first use.
// 1, or 0 with a warning when the cache or the pair cannot be made.
int gex_CacheHandle(gex_node* node, gex_HANDLE_RECORD_KIND kind, void* record);
// The record of the node's newest pair when it is of `kind`, else NULL (also
// before the cache exists).
void* gex_LookupHandle(const gex_node* node, gex_HANDLE_RECORD_KIND kind);
// Whether the node has a pair; its kind is stored when `kind` is given.
int gex_LookupHandleKind(const gex_node* node, gex_HANDLE_RECORD_KIND* kind);
// Removes the node's newest pair.
void gex_RemoveHandle(const gex_node* node);

// ((node >> 3) & 0x1FFFFF) modulo size, the node taken as a 32-bit address.
std::uint32_t gex_HandleHash(const void* node, std::uint32_t size);
// 0 for the same node, else -1 or 1 by address order.
int gex_HandleCmp(const void* a, const void* b);

namespace gex::load {
// Deletes the cache and its pairs (library shutdown, tests).
void reset_handle_cache();
}  // namespace gex::load
