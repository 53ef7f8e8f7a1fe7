/*
 * Checks the buffered reader of the older builds, where the caller supplies both the file record
 * and the buffer. The fixture owns one record and one 1024-byte buffer and reuses them for each
 * file it opens. The tests read values, strings and word blocks, skip and seek, and follow the
 * unread count, the error flag and the reported position. The last test puts the record behind a
 * block source and walks a generated file through it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/load/older/gexread.h"
#include "lib/load/binary/quf_walk.h"
#include "support/block_writer.h"
#include "support/temp_dir.h"

namespace {

using test_support::bytes;
using test_support::temp_dir;

// A fixed seed gives the same bytes on every run.
bytes pattern(std::size_t n) {
    std::mt19937 rng(3);
    bytes b(n);
    for (auto& v : b) v = static_cast<std::uint8_t>(rng());
    return b;
}

// A reader's static record and buffer, as the readers of the older builds keep them.
struct OlderReader : ::testing::Test {
    temp_dir tmp;
    std::vector<char> buffer = std::vector<char>(1024);
    q2fFile f;
    // Returns the address of the fixture's only record, so a second call replaces the file that an
    // earlier pointer refers to.
    q2fFile* open(const bytes& contents, int little = 1) {
        std::string path = tmp / "data.q2f";
        test_support::write_file(path, contents);
        EXPECT_TRUE(q2f::open(f, path.c_str(), buffer, little));
        return &f;
    }
};

TEST_F(OlderReader, ValuesAsStoredOrReversed) {
    const bytes data = {0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x3F, 0xFE};
    open(data, 1);
    EXPECT_EQ(q2fReadInt16(&f), 0x0201);
    EXPECT_EQ(q2fReadInt32(&f), 0x04030201);
    EXPECT_EQ(q2fReadFloat32(&f), 1.0f);
    EXPECT_EQ(q2fReadInt8(&f), -2);
    // Opening again starts at the first byte, now with the order reversed.
    open(data, 0);
    EXPECT_EQ(q2fReadInt16(&f), 0x0102);
    EXPECT_EQ(q2fReadInt32(&f), 0x01020304);
    EXPECT_EQ(f.error, 0);
    EXPECT_FALSE(q2f::open(f, (tmp / "missing").c_str(), buffer, 1));
    // Smaller than the 1024 bytes used elsewhere, and refused although the file exists.
    std::vector<char> small(1000);
    EXPECT_FALSE(q2f::open(f, (tmp / "data.q2f").c_str(), small, 1));
}

TEST_F(OlderReader, ValueCutByTheEndOfTheFileSetsErrorAndConsumesNothing) {
    open({0xAA, 0xBB, 0xCC});
    EXPECT_EQ(q2fReadInt32(&f), 0);
    EXPECT_EQ(f.error, 1);
    EXPECT_EQ(f.bytes, 3);
    // The failed read took nothing, so the position is still the start of the file.
    EXPECT_EQ(q2f::tell(f), 0u);
}

TEST_F(OlderReader, WordBlocksThroughTheBufferOrStraightIntoTheDestination) {
    const bytes data = pattern(10000);
    open(data);
    std::vector<std::uint8_t> head(1000);
    ASSERT_EQ(q2fReadString(&f, head.data(), 1000), 1);
    ASSERT_EQ(f.bytes, 24);
    std::vector<std::uint32_t> words(250);  // 1000 bytes: 24 buffered, the rest fits the buffer
    ASSERT_EQ(q2fReadInt32Block(&f, words.data(), 250), 1);
    EXPECT_EQ(std::memcmp(words.data(), data.data() + 1000, 1000), 0);
    // 24 bytes came from the buffer and 976 from a refill. What remains unread shows that this
    // block went through the buffer.
    EXPECT_GT(f.bytes, 0);
    words.resize(1500);  // 6000 bytes: more than the buffer, read straight
    ASSERT_EQ(q2fReadInt32Block(&f, words.data(), 1500), 1);
    EXPECT_EQ(std::memcmp(words.data(), data.data() + 2000, 6000), 0);
    EXPECT_EQ(f.bytes, 0);
    // The blocks so far cover offsets 1000 to 2000 and 2000 to 8000. The direct read leaves
    // nothing buffered.
    EXPECT_EQ(q2f::tell(f), 8000u);
    words.resize(1000);  // 4000 bytes, only 2000 left: the direct read comes up short
    EXPECT_EQ(q2fReadInt32Block(&f, words.data(), 1000), 0);
    EXPECT_EQ(f.error, 1);
}

TEST_F(OlderReader, ShortStringIsReportedAndNeverPaddedWithStaleBytes) {
    const bytes data = pattern(1030);
    open(data);
    std::vector<std::uint8_t> first(1024);
    ASSERT_EQ(q2fReadString(&f, first.data(), 1024), 1);
    std::uint8_t rest[10];
    std::memset(rest, 0xEE, sizeof rest);
    EXPECT_EQ(q2fReadString(&f, rest, 10), 0);
    EXPECT_EQ(f.error, 1);
    // The six bytes left in the file are delivered although the call reports failure, and the
    // seventh place keeps its marker.
    EXPECT_EQ(bytes(rest, rest + 6), bytes(data.begin() + 1024, data.end()));
    EXPECT_EQ(rest[6], 0xEE);
}

TEST_F(OlderReader, SwappedWordsAcrossRefillsAndSkips) {
    test_support::body b;
    for (std::uint32_t i = 0; i < 600; ++i) b.u8(0x10).u8(0x20).u8(0x30).u8(static_cast<std::uint8_t>(i));
    open(b.data(), 0);
    q2fReadInt8(&f);
    // One byte read and three skipped put the position at 4, the start of word 1. That is why
    // words[i] is compared with i + 1 below.
    EXPECT_EQ(q2fSkipBlock(&f, 3), 3u);
    std::vector<std::uint32_t> words(299);
    ASSERT_EQ(q2fReadInt32Block(&f, words.data(), 299), 1);
    for (std::uint32_t i = 0; i < 299; ++i) ASSERT_EQ(words[i], 0x10203000u + ((i + 1) & 0xFF)) << i;
    // 299 words from offset 4 end at 1200, and 1196 more lead to 2396, the last of the 600 words.
    // Its low byte is 599 & 0xFF = 87.
    EXPECT_EQ(q2fSkipBlock(&f, 1196), 1196u);  // past the buffer: a seek
    EXPECT_EQ(f.bytes, 0);
    EXPECT_EQ(q2f::tell(f), 2396u);
    EXPECT_EQ(static_cast<std::uint32_t>(q2fReadInt32(&f)), 0x10203000u + (599 & 0xFF));
    // Goes back to word 1, far before anything still buffered.
    EXPECT_TRUE(q2f::seek(f, 4));
    EXPECT_EQ(static_cast<std::uint32_t>(q2fReadInt32(&f)), 0x10203001u);
    EXPECT_EQ(f.error, 0);
}

TEST_F(OlderReader, TheBlockWalkRunsOverIt) {
    test_support::block_writer w;
    w.magic();
    // Leaf bodies grow from 0 to 6300 bytes, so block headers fall at changing places in the
    // buffer and the bodies from 1400 bytes up are larger than it.
    for (int i = 0; i < 10; ++i)
        w.begin(quf::id::object).begin(quf::id::patch).leaf(0x80, test_support::body().fill(700u * i)).end().end();
    w.leaf(quf::id::reserved_1).trailer();
    open(w.bytes_written());
    quf::q2f_source in(&f);
    EXPECT_EQ(in.size(), w.bytes_written().size());
    ASSERT_TRUE(quf::check_magic(in, quf::magic));
    // Adds one for each object block and asks the walk to continue every time.
    struct counter : quf::visitor {
        int objects = 0;
        quf::flow on_block(quf::source&, const quf::block& b, quf::context, quf::action) override {
            objects += b.id == quf::id::object;
            return quf::flow::next;
        }
    } v;
    // The status tells that the walk ended at the trailer.
    EXPECT_EQ(quf::walk_file(in, quf::reader::combined, v), quf::walk_status::trailer);
    EXPECT_EQ(v.objects, 10);
    EXPECT_EQ(f.error, 0);
}

}  // namespace
