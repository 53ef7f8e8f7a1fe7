#pragma once
// Fixed-size block allocator: hands out small records carved from large
// chunks, so that a cache pays one heap call per chunk rather than per entry.
// Chunks are only given back all at once.
#include <cstddef>
#include <cstdint>

using tbuAllocFunc = void* (*)(std::size_t bytes);
using tbuFreeFunc = void (*)(void* memory);

// Header at the start of every chunk; the item pool follows it.
struct tbuBlkAllocChunk {
    tbuBlkAllocChunk* next;  // older chunk
    std::uint32_t nitems;
};

struct tbuBlkCtrl {
    tbuBlkAllocChunk* freeChunks;  // every chunk obtained so far, newest first
    void* freeList;                // first free item; a free item's first word links to the next
    std::uint32_t totalItems;      // items ever carved
    std::uint32_t freeItems;       // items currently free
    std::uint32_t chunkSize;       // items per chunk
    std::uint32_t itemAlign;       // a multiple of 4
    std::uint32_t itemSize;        // a multiple of itemAlign, large enough for the free link
};

// Sets the control record up; allocates nothing. 0 items per chunk means 100,
// an alignment of 0 means 4; the alignment is rounded up to a multiple of 4
// and the item size up to a multiple of the alignment.
void tbuBlkAllocConstruct(tbuBlkCtrl* cb, std::uint32_t itemSize, std::uint32_t itemsPerChunk,
                          std::uint32_t align);

// One item, or NULL when a new chunk is needed and allocfunc fails (the
// control record is then unchanged).
void* tbuBlkAlloc(tbuBlkCtrl* cb, tbuAllocFunc allocfunc);

// Puts an item back at the head of the free list.
void tbuBlkFree(tbuBlkCtrl* cb, void* item);

// Hands every chunk to freefunc, newest first; items still in use die with them.
void tbuBlkAllocDestruct(tbuBlkCtrl* cb, tbuFreeFunc freefunc);
