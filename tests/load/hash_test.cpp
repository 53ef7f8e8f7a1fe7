/*
 * Checks a string hash, a hash table that keeps the caller's key and datum pointers, and an
 * allocator that hands out fixed-size items from larger chunks. The table takes its entries from
 * such an allocator, so one table test reads the allocator's counters to see when entries are
 * reused. Most checks compare addresses and not contents, which shows exactly which entry or item
 * came back. The allocator tests pass in their own functions for getting and releasing chunks, to
 * make them fail or to record the order of release.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/load/util/balloc.h"
#include "lib/load/util/hash.h"

namespace {

TEST(Hashpjw, MatchesThe32BitPjwHashOfHandComputedStrings) {
    struct Case {
        const char* text;
        std::uint32_t size;
        std::uint32_t expected;
    };
    // The size is a modulus: 146296678 % 521 is 399. With 0xFFFFFFFF the full hash remains
    // visible, because these values are far below it.
    const Case cases[] = {
        {"", 521, 0},
        {"a", 521, 97},
        {"\xff", 1000, 255},  // bytes above 127 count as 128..255
        {"tree.bgf", 0xFFFFFFFFu, 146296678u},
        {"tree.bgf", 521, 399},
        // Long enough that the top nibble folds back many times: a 64-bit
        // accumulator would give a different value.
        {"c:/geometry/very/long/path/name/tree.bgf", 0xFFFFFFFFu, 197024486u},
        {"\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\xff", 0xFFFFFFFFu, 198010463u},
    };
    for (const Case& c : cases) EXPECT_EQ(hashpjw(c.text, c.size), c.expected) << c.text;
}

// Passing null for both functions selects the table's defaults, which the tests below use with
// string keys.
struct HashTable : ::testing::Test {
    void SetUp() override { h = tbuNewHashTab(7, nullptr, nullptr); }
    void TearDown() override { tbuDeleteHashTab(h); }
    tbuHashTab* h = nullptr;
    // The values do not matter. The addresses of these three serve as the stored data.
    int a = 1, b = 2, c = 3;
};

TEST(HashTableCreation, ZeroOrNegativeBucketCountIsRefused) {
    EXPECT_EQ(tbuNewHashTab(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(tbuNewHashTab(-5, nullptr, nullptr), nullptr);
}

TEST_F(HashTable, EmptyTableFindsNothingAndIterationEndsAtOnce) {
    tbuHashIterator it;
    EXPECT_EQ(tbuHashLookup(h, "x"), nullptr);
    EXPECT_EQ(tbuHashRemoveKDatum(h, "x", nullptr, nullptr), nullptr);
    EXPECT_EQ(tbuHashIterateInitK(&it, h, nullptr), nullptr);
    EXPECT_EQ(tbuHashIterateK(&it, nullptr), nullptr);
    // Asking again after the end must keep giving null.
    EXPECT_EQ(tbuHashIterateK(&it, nullptr), nullptr);
}

TEST_F(HashTable, SecondInstallShadowsAndRemovalExposesTheOlderDatum) {
    std::string k1 = "stone", k2 = "stone";  // equal keys at different addresses
    tbuHashInstall(h, k1.c_str(), &a);
    tbuHashInstall(h, k2.c_str(), &b);
    EXPECT_EQ(tbuHashLookup(h, "stone"), &b);
    const void* stored = nullptr;
    // Removal takes the newest entry first and hands back the key pointer it was stored with, so a
    // caller that owns its keys knows which one to release.
    EXPECT_EQ(tbuHashRemoveK(h, "stone", &stored), &b);
    EXPECT_EQ(stored, k2.c_str());
    EXPECT_EQ(tbuHashLookup(h, "stone"), &a);
}

TEST_F(HashTable, RemovalWithADatumRemovesOnlyThatPair) {
    tbuHashInstall(h, "k", &a);
    tbuHashInstall(h, "k", &b);
    EXPECT_EQ(tbuHashRemoveKDatum(h, "k", &c, nullptr), nullptr);  // not stored under k
    EXPECT_EQ(tbuHashLookup(h, "k"), &b);
    EXPECT_EQ(tbuHashRemoveKDatum(h, "k", &a, nullptr), &a);  // the older one, by identity
    EXPECT_EQ(tbuHashLookup(h, "k"), &b);
    EXPECT_EQ(tbuHashRemoveKDatum(h, "k", &a, nullptr), nullptr);
}

std::uint32_t by_value(const void* key, std::uint32_t size) {
    return static_cast<std::uint32_t>(*static_cast<const int*>(key)) % size;
}
// Returns 0 for equal keys and nonzero otherwise, as strcmp does.
int same_value(const void* x, const void* y) { return *static_cast<const int*>(x) != *static_cast<const int*>(y); }

TEST(HashTableIteration, AscendingBucketsNewestFirstAndNullForeverAfterTheEnd) {
    tbuHashTab* h = tbuNewHashTab(4, by_value, same_value);
    int keys[] = {6, 1, 2, 5, 9};  // buckets 2, 1, 2, 1, 1
    // The loop variable has to be a reference. The table stores the address, and a copy would be
    // gone after each pass.
    for (int& k : keys) tbuHashInstall(h, &k, &k);
    std::vector<int> seen;
    tbuHashIterator it;
    const void* key = nullptr;
    for (void* d = tbuHashIterateInitK(&it, h, &key); d; d = tbuHashIterateK(&it, &key)) {
        // Each key was installed as its own datum, so a mismatch would mean that the iterator
        // paired the wrong two.
        EXPECT_EQ(key, d);
        seen.push_back(*static_cast<int*>(d));
    }
    // Bucket 1 received 1, 5 and 9 in that order and bucket 2 received 6 and then 2, so each
    // bucket reads backwards.
    EXPECT_EQ(seen, (std::vector<int>{9, 5, 1, 2, 6}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tbuHashIterateK(&it, nullptr), nullptr);
    tbuDeleteHashTab(h);
}

std::uint32_t ignores_size(const void*, std::uint32_t) { return 1000; }

TEST(HashTableIteration, AHashBeyondTheBucketCountStaysInsideTheTable) {
    // The hash function returns 1000 whatever the size, so the table itself has to bring it into
    // its three buckets.
    tbuHashTab* h = tbuNewHashTab(3, ignores_size, nullptr);
    tbuHashInstall(h, "a", &h);
    EXPECT_EQ(tbuHashLookup(h, "a"), &h);
    tbuDeleteHashTab(h);
}

TEST_F(HashTable, RemovedEntriesAreReusedBeforeANewChunkIsCarved) {
    std::vector<std::string> keys;
    // All keys are made before the first is installed. The table holds pointers into these
    // strings, and growing the vector later could move them.
    for (int i = 0; i < 150; ++i) keys.push_back("key" + std::to_string(i));
    for (int i = 0; i < 100; ++i) tbuHashInstall(h, keys[i].c_str(), &a);
    EXPECT_EQ(h->localMemory.totalItems, 100u);
    for (int i = 0; i < 10; ++i) tbuHashRemoveK(h, keys[i].c_str(), nullptr);
    // Ten entries were released and ten are installed, so the total stays at 100 with none free.
    for (int i = 100; i < 110; ++i) tbuHashInstall(h, keys[i].c_str(), &b);
    EXPECT_EQ(h->localMemory.totalItems, 100u);
    EXPECT_EQ(h->localMemory.freeItems, 0u);
    // The 101st live entry finds no free item, and a second chunk of 100 raises the total to 200.
    tbuHashInstall(h, keys[110].c_str(), &c);
    EXPECT_EQ(h->localMemory.totalItems, 200u);
    for (int i = 10; i < 100; ++i) EXPECT_EQ(tbuHashLookup(h, keys[i].c_str()), &a);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(tbuHashLookup(h, keys[i].c_str()), nullptr);
    EXPECT_EQ(tbuHashLookup(h, "key110"), &c);
}

TEST(BlockAllocator, ConstructionRoundsAlignmentAndSize) {
    struct Case {
        std::uint32_t size, per_chunk, align;
        std::uint32_t chunk, item_align, item_size;
    };
    // Zero items per chunk means 100, and an alignment of 0 or 2 becomes 4. The size is rounded up
    // to a multiple of the alignment: 10 with 8 gives 16, and 13 with 4 gives 16.
    const Case cases[] = {
        {12, 0, 0, 100, 4, 12},
        {12, 0, 2, 100, 4, 12},
        {10, 5, 8, 5, 8, 16},
        {13, 1, 4, 1, 4, 16},
        // A free item holds the link to the next one: never below a pointer.
        {4, 0, 4, 100, 4, static_cast<std::uint32_t>(sizeof(void*))},
    };
    for (const Case& c : cases) {
        tbuBlkCtrl cb;
        tbuBlkAllocConstruct(&cb, c.size, c.per_chunk, c.align);
        EXPECT_EQ(cb.chunkSize, c.chunk);
        EXPECT_EQ(cb.itemAlign, c.item_align);
        EXPECT_EQ(cb.itemSize, c.item_size);
        // Construction takes no memory. The first chunk comes with the first allocation.
        EXPECT_EQ(cb.freeChunks, nullptr);
        EXPECT_EQ(cb.totalItems, 0u);
    }
}

std::vector<void*> freed;
// Notes the address and then really frees it, so the order of release can be checked without
// leaking the chunks.
void record_free(void* p) {
    freed.push_back(p);
    std::free(p);
}
void* no_memory(std::size_t) { return nullptr; }
void* heap(std::size_t n) { return std::malloc(n); }

TEST(BlockAllocator, FreshChunkHandsOutLowestAddressFirstThenMostRecentlyFreed) {
    tbuBlkCtrl cb;
    tbuBlkAllocConstruct(&cb, 12, 3, 4);
    auto* i0 = static_cast<char*>(tbuBlkAlloc(&cb, heap));
    auto* i1 = static_cast<char*>(tbuBlkAlloc(&cb, heap));
    EXPECT_EQ(i1, i0 + 12);
    EXPECT_EQ(cb.totalItems, 3u);
    EXPECT_EQ(cb.freeItems, 1u);
    // A released item goes to the front of the free list, so the next allocation returns i0 again
    // before the untouched third item.
    tbuBlkFree(&cb, i0);
    EXPECT_EQ(tbuBlkAlloc(&cb, heap), i0);
    auto* i2 = static_cast<char*>(tbuBlkAlloc(&cb, heap));
    EXPECT_EQ(i2, i0 + 24);
    EXPECT_EQ(cb.freeList, nullptr);  // the last item linked to nothing
    tbuBlkAlloc(&cb, heap);           // a second chunk
    EXPECT_EQ(cb.totalItems, 6u);
    // Both chunk addresses are saved now, because the chunks that link to each other are gone
    // after destruction.
    tbuBlkAllocChunk* newest = cb.freeChunks;
    tbuBlkAllocChunk* oldest = newest->next;
    freed.clear();
    tbuBlkAllocDestruct(&cb, record_free);
    EXPECT_EQ(freed, (std::vector<void*>{newest, oldest}));
}

TEST(BlockAllocator, ChunkOfOneItemAndFailingChunkSource) {
    tbuBlkCtrl cb;
    tbuBlkAllocConstruct(&cb, 8, 1, 0);
    // A failed request leaves the allocator as it was, so the same call with a working source
    // succeeds below.
    EXPECT_EQ(tbuBlkAlloc(&cb, no_memory), nullptr);
    EXPECT_EQ(cb.totalItems, 0u);
    EXPECT_EQ(cb.freeChunks, nullptr);
    void* only = tbuBlkAlloc(&cb, heap);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(cb.freeList, nullptr);
    // The single item is in use, so another chunk is needed. When that fails the total stays at 1.
    EXPECT_EQ(tbuBlkAlloc(&cb, no_memory), nullptr);
    EXPECT_EQ(cb.totalItems, 1u);
    tbuBlkAllocDestruct(&cb, std::free);
}

}  // namespace
