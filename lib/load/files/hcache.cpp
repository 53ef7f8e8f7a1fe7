/*
 * Keeps a hash table from node addresses to small kind-and-record pairs, which come from a block
 * allocator. The first caching call makes the table and the allocator together, and the reset
 * deletes both, so the table pointer alone tells whether either exists. Until then lookups and
 * removals find nothing. The records are held as bare pointers and are not freed here.
 */
#include "hcache.h"

#include <cstdlib>
#include <functional>
#include <new>

#include "lib/core/warn.h"
#include "lib/load/util/hash.h"

namespace {

struct handle_pair {
    gex_HANDLE_RECORD_KIND kind;
    void* record;
};

int gex_handle_cache_size = 521;
tbuHashTab* gex_handle_cache = nullptr;
tbuBlkCtrl handle_pairs;

void* heap_alloc(std::size_t bytes) { return std::malloc(bytes); }
void heap_free(void* memory) { std::free(memory); }

handle_pair* pair_of(const gex_node* node) {
    if (!gex_handle_cache || !node) return nullptr;
    return static_cast<handle_pair*>(tbuHashLookup(gex_handle_cache, node));
}

}  // namespace

void gex_SetHandleCacheSize(int size) {
    if (gex_handle_cache) {
        gex_Warn(gex_warn_warn, "gex_SetHandleCacheSize - handle cache already created.");
        return;
    }
    gex_handle_cache_size = size;
}

int gex_GetHandleCacheSize() { return gex_handle_cache_size; }

int gex_CacheHandle(gex_node* node, gex_HANDLE_RECORD_KIND kind, void* record) {
    if (!gex_handle_cache) {
        gex_handle_cache = tbuNewHashTab(gex_handle_cache_size, gex_HandleHash, gex_HandleCmp);
        if (!gex_handle_cache) {
            gex_Warn(gex_warn_warn, "gex_CacheHandle failed to create cache.");
            return 0;
        }
        tbuBlkAllocConstruct(&handle_pairs, sizeof(handle_pair), 100, alignof(handle_pair));
    }
    void* memory = tbuBlkAlloc(&handle_pairs, heap_alloc);
    if (!memory) {
        gex_Warn(gex_warn_warn, "gex_CacheHandle failed to create cache.");
        return 0;
    }
    auto* pair = new (memory) handle_pair{kind, record};
    if (!tbuHashInstall(gex_handle_cache, node, pair)) {
        // A pair that did not get into the table could not be reached again, so it goes back to
        // the allocator.
        tbuBlkFree(&handle_pairs, pair);
        gex_Warn(gex_warn_warn, "gex_CacheHandle failed to create cache.");
        return 0;
    }
    return 1;
}

void* gex_LookupHandle(const gex_node* node, gex_HANDLE_RECORD_KIND kind) {
    handle_pair* pair = pair_of(node);
    return pair && pair->kind == kind ? pair->record : nullptr;
}

int gex_LookupHandleKind(const gex_node* node, gex_HANDLE_RECORD_KIND* kind) {
    handle_pair* pair = pair_of(node);
    if (!pair) return 0;
    if (kind) *kind = pair->kind;
    return 1;
}

void gex_RemoveHandle(const gex_node* node) {
    if (!gex_handle_cache || !node) return;
    void* pair = tbuHashRemoveKDatum(gex_handle_cache, node, nullptr, nullptr);
    if (pair) tbuBlkFree(&handle_pairs, pair);
}

std::uint32_t gex_HandleHash(const void* node, std::uint32_t size) {
    auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(node));
    // Drops the low three bits and keeps the next 21: address 0x1048 gives 521, which lands in
    // bucket 0 of 521. A size of 0 would divide by zero.
    return ((address >> 3) & 0x1FFFFF) % size;
}

int gex_HandleCmp(const void* a, const void* b) {
    if (a == b) return 0;
    // std::less gives a total order even for pointers to unrelated objects, which a plain < does
    // not promise.
    return std::less<const void*>()(a, b) ? -1 : 1;
}

namespace gex::load {

void reset_handle_cache() {
    if (!gex_handle_cache) return;
    tbuDeleteHashTab(gex_handle_cache);
    tbuBlkAllocDestruct(&handle_pairs, heap_free);
    gex_handle_cache = nullptr;
}

}  // namespace gex::load
