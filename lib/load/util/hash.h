#pragma once
// Chained hash table with opaque keys and data and pluggable hash and compare
// functions; the containers of every cache of the asset loaders. The table
// never copies or frees the keys and data it is given, and never grows.
#include <cstdint>

#include "lib/load/util/balloc.h"

// Bucket index in 0 .. size-1 for a key.
using tbuHfunc = std::uint32_t (*)(const void* key, std::uint32_t size);
// 0 when the stored key equals the searched key (strcmp convention).
using tbuCfunc = int (*)(const void* stored, const void* searched);

struct tbuHashElem {
    tbuHashElem* next;
    const void* key;
    void* datum;
};

struct tbuHashTab {
    tbuHfunc hashfun;
    tbuCfunc cmpfun;
    tbuBlkCtrl localMemory;  // where the entries come from
    std::uint32_t TabSize;   // bucket count, fixed at creation
    tbuHashElem** Tab;       // TabSize chain heads
};

struct tbuHashIterator {
    tbuHashTab* h;
    std::uint32_t bucket;
    tbuHashElem* e;  // the entry returned last
};

// The classic PJW string hash, in 32 bits, modulo size.
std::uint32_t hashpjw(const char* str, std::uint32_t size);

// A table of `size` empty buckets. NULL hashfun means hashpjw and NULL cmpfun
// strcmp (string keys). NULL when size is not positive or memory runs out.
tbuHashTab* tbuNewHashTab(int size, tbuHfunc hashfun, tbuCfunc cmpfun);
// Frees the entries and the table; keys and data are not touched.
void tbuDeleteHashTab(tbuHashTab* h);

// Puts the pair at the head of its chain; an equal key installed earlier is
// shadowed, not replaced. Returns 1, or 0 when no entry could be allocated.
int tbuHashInstall(tbuHashTab* h, const void* key, void* datum);
// The datum of the first entry in chain order whose key is equal, else NULL.
void* tbuHashLookup(tbuHashTab* h, const void* key);
// Removes the first entry with an equal key (and, when datum is not NULL,
// that very datum) and returns its datum; NULL when none matches. keyOut,
// when given, receives the stored key.
void* tbuHashRemoveKDatum(tbuHashTab* h, const void* key, void* datum, const void** keyOut);
// The form of the older builds: the same without a datum.
void* tbuHashRemoveK(tbuHashTab* h, const void* key, const void** keyOut);

// Iteration in bucket order, within a bucket newest first. Each call returns
// the next datum (storing its key when keyOut is given), NULL at the end and
// on every call after the end.
void* tbuHashIterateInitK(tbuHashIterator* it, tbuHashTab* h, const void** keyOut);
void* tbuHashIterateK(tbuHashIterator* it, const void** keyOut);
