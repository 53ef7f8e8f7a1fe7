/*
 * Keeps key and datum pointers in a fixed array of singly linked chains. Lookup and removal find
 * the chain with bucket_of and walk it with the table's compare function, while install pushes at
 * the head without comparing. Entries come from the table's own block allocator, fed by malloc, so
 * deleting the table releases them in bulk. An iterator held by the caller walks the chains bucket
 * by bucket.
 */
#include "hash.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t entries_per_chunk = 100;

std::uint32_t string_hash(const void* key, std::uint32_t size) {
    return hashpjw(static_cast<const char*>(key), size);
}

int string_compare(const void* stored, const void* searched) {
    return std::strcmp(static_cast<const char*>(stored), static_cast<const char*>(searched));
}

void* heap_alloc(std::size_t bytes) { return std::malloc(bytes); }
void heap_free(void* memory) { std::free(memory); }

tbuHashElem** bucket_of(tbuHashTab* h, const void* key) {
    std::uint32_t index = h->hashfun(key, h->TabSize);
    // A hash function that ignores its size argument must not index past the table.
    return &h->Tab[index % h->TabSize];
}

// Returns the datum of e (with its key) or NULL; parks the iterator at the end.
void* report(tbuHashIterator* it, tbuHashElem* e, const void** keyOut) {
    it->e = e;
    if (!e) {
        // A bucket equal to TabSize marks the end, and tbuHashIterateK tests for it before it
        // touches a chain.
        it->bucket = it->h->TabSize;
        return nullptr;
    }
    if (keyOut) *keyOut = e->key;
    return e->datum;
}

tbuHashElem* first_from(const tbuHashTab* h, std::uint32_t& bucket) {
    for (; bucket < h->TabSize; ++bucket)
        if (h->Tab[bucket]) return h->Tab[bucket];
    return nullptr;
}

}  // namespace

std::uint32_t hashpjw(const char* str, std::uint32_t size) {
    std::uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(str); *p; ++p) {
        h = (h << 4) + *p;
        // The top four bits are folded into bits 4 to 7 and then cleared, so the next shift by
        // four pushes no set bit out. For "ab" h is 97, then 97 * 16 + 98 = 1650, and with size
        // 101 the result is 34.
        std::uint32_t g = h & 0xF0000000u;
        if (g) {
            h ^= g >> 24;
            h ^= g;
        }
    }
    return h % size;
}

tbuHashTab* tbuNewHashTab(int size, tbuHfunc hashfun, tbuCfunc cmpfun) {
    if (size <= 0) return nullptr;
    auto* h = new (std::nothrow) tbuHashTab{};
    if (!h) return nullptr;
    h->Tab = new (std::nothrow) tbuHashElem*[static_cast<std::size_t>(size)]();
    if (!h->Tab) {
        delete h;
        return nullptr;
    }
    h->TabSize = static_cast<std::uint32_t>(size);
    h->hashfun = hashfun ? hashfun : string_hash;
    h->cmpfun = cmpfun ? cmpfun : string_compare;
    tbuBlkAllocConstruct(&h->localMemory, sizeof(tbuHashElem), entries_per_chunk, alignof(tbuHashElem));
    return h;
}

void tbuDeleteHashTab(tbuHashTab* h) {
    if (!h) return;
    // The allocator's control record lies inside h, so the chunks have to go before h does.
    tbuBlkAllocDestruct(&h->localMemory, heap_free);
    delete[] h->Tab;
    delete h;
}

int tbuHashInstall(tbuHashTab* h, const void* key, void* datum) {
    void* memory = tbuBlkAlloc(&h->localMemory, heap_alloc);
    if (!memory) return 0;
    tbuHashElem** head = bucket_of(h, key);
    *head = new (memory) tbuHashElem{*head, key, datum};
    return 1;
}

void* tbuHashLookup(tbuHashTab* h, const void* key) {
    for (tbuHashElem* e = *bucket_of(h, key); e; e = e->next)
        if (h->cmpfun(e->key, key) == 0) return e->datum;
    return nullptr;
}

void* tbuHashRemoveKDatum(tbuHashTab* h, const void* key, void* datum, const void** keyOut) {
    // link is the address of the pointer that leads to e, either the bucket head or the previous
    // entry's next, so one assignment unlinks both cases.
    for (tbuHashElem** link = bucket_of(h, key); *link; link = &(*link)->next) {
        tbuHashElem* e = *link;
        if (h->cmpfun(e->key, key) != 0) continue;
        if (datum && e->datum != datum) continue;
        *link = e->next;
        if (keyOut) *keyOut = e->key;
        // The datum is read out first, because tbuBlkFree overwrites the start of the entry with
        // its free link.
        void* found = e->datum;
        e->~tbuHashElem();
        tbuBlkFree(&h->localMemory, e);
        return found;
    }
    return nullptr;
}

void* tbuHashRemoveK(tbuHashTab* h, const void* key, const void** keyOut) {
    return tbuHashRemoveKDatum(h, key, nullptr, keyOut);
}

void* tbuHashIterateInitK(tbuHashIterator* it, tbuHashTab* h, const void** keyOut) {
    it->h = h;
    it->bucket = 0;
    it->e = nullptr;
    if (!h) return nullptr;
    return report(it, first_from(h, it->bucket), keyOut);
}

void* tbuHashIterateK(tbuHashIterator* it, const void** keyOut) {
    if (!it->h || it->bucket >= it->h->TabSize) return nullptr;
    // This reads the entry returned last, so that entry must still be in the table when the
    // iteration goes on.
    tbuHashElem* next = it->e ? it->e->next : nullptr;
    if (!next) {
        ++it->bucket;
        next = first_from(it->h, it->bucket);
    }
    return report(it, next, keyOut);
}
