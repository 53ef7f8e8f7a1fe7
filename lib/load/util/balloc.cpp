#include "balloc.h"

#include <cassert>
#include <cstring>

namespace {

constexpr std::uint32_t round_up(std::uint32_t value, std::uint32_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// The pool starts behind the chunk header at an offset that keeps every
// alignment a caller may ask for that the heap itself guarantees.
constexpr std::size_t pool_offset = round_up(sizeof(tbuBlkAllocChunk), alignof(std::max_align_t));

// Items need not be aligned for a pointer, so the free link is copied
// rather than stored through a cast.
void* next_free(const void* item) {
    void* next;
    std::memcpy(&next, item, sizeof next);
    return next;
}

void set_next_free(void* item, void* next) { std::memcpy(item, &next, sizeof next); }

}  // namespace

void tbuBlkAllocConstruct(tbuBlkCtrl* cb, std::uint32_t itemSize, std::uint32_t itemsPerChunk,
                          std::uint32_t align) {
    cb->freeChunks = nullptr;
    cb->freeList = nullptr;
    cb->totalItems = 0;
    cb->freeItems = 0;
    cb->chunkSize = itemsPerChunk ? itemsPerChunk : 100;
    cb->itemAlign = round_up(align ? align : 4, 4);
    // A free item holds the link to the next one, so no item is smaller than a pointer.
    if (itemSize < sizeof(void*)) itemSize = sizeof(void*);
    cb->itemSize = round_up(itemSize, cb->itemAlign);
}

void* tbuBlkAlloc(tbuBlkCtrl* cb, tbuAllocFunc allocfunc) {
    assert(cb != NULL);
    assert(cb->totalItems >= cb->freeItems);
    if (!cb->freeList) {
        std::size_t pool = std::size_t{cb->chunkSize} * cb->itemSize;
        auto* chunk = static_cast<tbuBlkAllocChunk*>(allocfunc(pool_offset + pool));
        if (!chunk) return nullptr;
        chunk->nitems = cb->chunkSize;
        chunk->next = cb->freeChunks;
        cb->freeChunks = chunk;
        auto* items = reinterpret_cast<unsigned char*>(chunk) + pool_offset;
        for (std::uint32_t i = 0; i < cb->chunkSize; ++i) {
            void* next = i + 1 < cb->chunkSize ? items + std::size_t{i + 1} * cb->itemSize : nullptr;
            set_next_free(items + std::size_t{i} * cb->itemSize, next);
        }
        cb->freeList = items;
        cb->totalItems += cb->chunkSize;
        cb->freeItems += cb->chunkSize;
    }
    void* item = cb->freeList;
    cb->freeList = next_free(item);
    --cb->freeItems;
    return item;
}

void tbuBlkFree(tbuBlkCtrl* cb, void* item) {
    assert(cb != NULL);
    assert(cb->totalItems >= cb->freeItems);
    set_next_free(item, cb->freeList);
    cb->freeList = item;
    ++cb->freeItems;
}

void tbuBlkAllocDestruct(tbuBlkCtrl* cb, tbuFreeFunc freefunc) {
    assert(cb != NULL);
    tbuBlkAllocChunk* chunk = cb->freeChunks;
    while (chunk) {
        tbuBlkAllocChunk* older = chunk->next;
        freefunc(chunk);
        chunk = older;
    }
    cb->freeChunks = nullptr;
    cb->freeList = nullptr;
    cb->totalItems = 0;
    cb->freeItems = 0;
}
