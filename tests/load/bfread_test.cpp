/*
 * Checks a buffered binary file reader by calling its functions and then looking at both the
 * returned values and the reader's own fields. The fixture writes given bytes to a temporary file
 * and opens it with a chosen buffer size and byte order. File sizes and offsets are picked against
 * the buffer size, so that an operation ends inside the buffer, exactly at its end or past it.
 * Later tests swap in a failing open function to count retries, and run a long random sequence of
 * operations against the same bytes held in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/core/build_profile.h"
#include "lib/load/binary/bfread.h"
#include "support/block_writer.h"
#include "support/temp_dir.h"

namespace {

using test_support::bytes;
using test_support::temp_dir;

// The seed is fixed, so two calls with the same arguments give identical bytes. Tests rely on this
// when they call it again to get the expected value.
bytes pattern(std::size_t n, std::uint32_t seed = 1) {
    std::mt19937 rng(seed);
    bytes b(n);
    for (auto& v : b) v = static_cast<std::uint8_t>(rng());
    return b;
}

struct Reader : ::testing::Test {
    temp_dir tmp;
    std::string path;
    // Each call rewrites the same data.bin. The check is EXPECT and not ASSERT because gtest's
    // fatal assertions need a function returning void, so after a failed open the caller gets the
    // null pointer.
    bf_file_ptr open(const bytes& contents, std::uint32_t buffer = 1024, int little = 1) {
        path = tmp / "data.bin";
        test_support::write_file(path, contents);
        bf_file_ptr f(bfOpenFile(path.c_str(), buffer, little));
        EXPECT_NE(f, nullptr);
        return f;
    }
    // The buffer holds bytes_read bytes, of which the last bytes are unread, and pos points at the
    // first unread one. With 1024 read and 1023 unread, pos is buffer + 1.
    static void expect_invariants(const bfFile* f) {
        EXPECT_GE(f->bytes, 0);
        EXPECT_LE(f->bytes, f->bytes_read);
        EXPECT_LE(static_cast<std::uint32_t>(f->bytes_read), f->buffer_size);
        EXPECT_EQ(f->pos, f->buffer.get() + f->bytes_read - f->bytes);
    }
};

TEST_F(Reader, BufferIsNeverBelow1024Bytes) {
    for (auto [wanted, expected] : {std::pair{0u, 1024u}, {1000u, 1024u}, {1024u, 1024u}, {5000u, 5000u}})
        EXPECT_EQ(open({1, 2, 3}, wanted)->buffer_size, expected) << wanted;
    EXPECT_EQ(bfOpenFile((tmp / "missing").c_str(), 1024, 1), nullptr);
}

TEST_F(Reader, ValuesInBothByteOrders) {
    // Laid out as a 16-bit value, a 32-bit value, 1.0f (0x3F800000) stored low byte first, 1.0f
    // stored high byte first, and one last byte. Each reader reads the float in its own order and
    // skips the other.
    const bytes data = {0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x3F, 0x3F, 0x80, 0x00, 0x00, 0xFE};
    auto le = open(data, 0, 1);
    EXPECT_EQ(bfReadInt16(le.get()), 0x0201);
    EXPECT_EQ(bfReadInt32(le.get()), 0x04030201);
    EXPECT_EQ(bfReadFloat32(le.get()), 1.0f);
    bfSkipBytes(le.get(), 4);
    EXPECT_EQ(bfReadInt8(le.get()), -2);
    // This rewrites data.bin under the first reader, which has finished its reads by now.
    auto be = open(data, 0, 0);
    EXPECT_EQ(bfReadInt16(be.get()), 0x0102);
    EXPECT_EQ(bfReadInt32(be.get()), 0x01020304);
    bfSkipBytes(be.get(), 4);
    EXPECT_EQ(bfReadFloat32(be.get()), 1.0f);
    EXPECT_EQ(le->error, 0);
    EXPECT_EQ(be->error, 0);
}

TEST_F(Reader, ValueCutByTheEndOfTheFileSetsErrorAndConsumesNothing) {
    auto f = open({0xAA, 0xBB, 0xCC});
    // Four bytes are wanted and three exist, so the result is 0 and all three stay unread.
    EXPECT_EQ(bfReadInt32(f.get()), 0);
    EXPECT_EQ(f->error, 1);
    EXPECT_EQ(f->bytes, 3);
    expect_invariants(f.get());
    // The bytes kept by the failed read are still readable: AA BB, low byte first, is 0xBBAA. The
    // cast makes the expected value negative like the returned one.
    EXPECT_EQ(bfReadInt16(f.get()), static_cast<std::int16_t>(0xBBAA));
    // Only 0xCC is left, so a second 16-bit read fails in the same way and leaves it in place.
    EXPECT_EQ(bfReadInt16(f.get()), 0);
    EXPECT_EQ(f->bytes, 1);
    expect_invariants(f.get());
}

TEST_F(Reader, RefillThatOnlyCompactsOrFindsTheBufferFullIsNotAnEndOfFile) {
    auto f = open(pattern(1500));
    bfReadInt8(f.get());  // 1024 buffered, 1023 unread
    EXPECT_EQ(bfFillReadBuffer(f.get()), 1024);  // compacts and tops up
    EXPECT_EQ(bfFillReadBuffer(f.get()), 1024);  // full: nothing to read
    EXPECT_EQ(f->error, 0);
    // Leaves 24 bytes unread at offset 1001. The file has 475 bytes beyond the 1025 already
    // buffered, and 24 + 475 gives the 499 below.
    bfSkipBytes(f.get(), 1000);
    EXPECT_EQ(bfFillReadBuffer(f.get()), 499);  // the rest of the file
    EXPECT_EQ(bfFillReadBuffer(f.get()), 499);  // at the end, still bytes unread
    EXPECT_EQ(f->error, 0);
    EXPECT_EQ(bfEnsureBytes(f.get(), 500), 0);  // one byte more than the file has
    EXPECT_EQ(f->error, 1);
    EXPECT_EQ(f->bytes, 499);
}

TEST_F(Reader, EmptyRefillAtTheEndIsAnEndOfFile) {
    auto f = open({1, 2});
    // Consuming exactly the last byte does not raise the error flag. That happens only when a
    // refill has nothing unread to keep and gets nothing from the file.
    bfSkipBytes(f.get(), 2);
    EXPECT_EQ(f->error, 0);
    EXPECT_EQ(bfFillReadBuffer(f.get()), 0);
    EXPECT_EQ(f->error, 1);
}

TEST_F(Reader, ShortStringIsReportedAndNeverPaddedWithStaleBytes) {
    const bytes data = pattern(1030);
    auto f = open(data);
    std::vector<std::uint8_t> first(1024);
    // Drains the whole first buffer, so that the next read has to refill and finds just six bytes.
    ASSERT_EQ(bfReadString(f.get(), first.data(), 1024), 1);
    std::uint8_t rest[10];
    // The marker value shows which bytes of the destination were left unwritten.
    std::memset(rest, 0xEE, sizeof rest);
    EXPECT_EQ(bfReadString(f.get(), rest, 10), 0);
    EXPECT_EQ(f->error, 1);
    // Unlike a cut number, a cut string delivers what there was: six bytes arrive, and the return
    // value and error flag report the shortage.
    EXPECT_EQ(bytes(rest, rest + 6), bytes(data.begin() + 1024, data.end()));
    for (int i = 6; i < 10; ++i) EXPECT_EQ(rest[i], 0xEE) << i;
    expect_invariants(f.get());
}

TEST_F(Reader, StringGetsNoTerminator) {
    auto f = open({'a', 'b', 'c', 'd'});
    char text[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(bfReadString(f.get(), text, 3), 1);
    // The fourth character keeps its old value, so callers that need a C string must add the
    // terminator themselves.
    EXPECT_EQ(std::string(text, 4), "abcx");
}

TEST_F(Reader, SetPosInsideTheBufferUpToItsEndSeeksOnlyBeyond) {
    auto f = open(pattern(5000));
    // Loads offsets 0 to 1023 into the buffer. Without this read there would be nothing buffered
    // to move within.
    bfReadInt8(f.get());
    ASSERT_EQ(f->bytes_read, 1024);
    EXPECT_EQ(bfSetPos(f.get(), 1024), 1024u);  // the end of what is buffered
    EXPECT_EQ(f->bytes_read, 1024);
    EXPECT_EQ(f->bytes, 0);
    // file_pos is the file offset where the buffer starts, not the read position. The position is
    // file_pos + bytes_read - bytes, here 0 + 1024 - 0.
    EXPECT_EQ(f->file_pos, 0u);
    EXPECT_EQ(bfSetPos(f.get(), 1025), 1025u);  // one further: a seek, buffer emptied
    EXPECT_EQ(f->bytes_read, 0);
    EXPECT_EQ(f->file_pos, 1025u);
    EXPECT_EQ(bfReadInt8(f.get()), static_cast<std::int8_t>(pattern(5000)[1025]));
    // The refill after the seek starts the buffer at 1025: going back there is served from it.
    EXPECT_EQ(bfSetPos(f.get(), 1025), 1025u);
    EXPECT_EQ(f->file_pos, 1025u);
    EXPECT_EQ(f->bytes_read, 1024);
    EXPECT_EQ(f->bytes, 1024);
    expect_invariants(f.get());
}

TEST_F(Reader, SkipAfterASeekKeepsTheFilePosition) {
    const bytes data = pattern(5000);
    auto f = open(data);
    bfReadInt16(f.get());
    EXPECT_EQ(bfSkipBytes(f.get(), 3000), 3000u);
    // 2 + 3000 lies beyond the 1024 buffered bytes, so the skip becomes a seek: the buffer is
    // emptied and file_pos takes the new position.
    EXPECT_EQ(f->file_pos, 3002u);
    EXPECT_EQ(f->bytes_read, 0);
    EXPECT_EQ(bfReadInt8(f.get()), static_cast<std::int8_t>(data[3002]));
    EXPECT_EQ(bfSkipBytes(f.get(), 10), 10u);  // inside the buffer
    // 3002 after the seek, plus one byte read, plus ten skipped.
    EXPECT_EQ(bfTell(f.get()), 3013u);
    // The refill began at 3002, so this steps back within the buffer.
    EXPECT_EQ(bfSetPos(f.get(), 3003), 3003u);
    EXPECT_EQ(bfReadInt8(f.get()), static_cast<std::int8_t>(data[3003]));
}

TEST_F(Reader, LargeWordBlockCopiesTheBufferThenReadsStraightIntoTheDestination) {
    const bytes data = pattern(16384 + 20000);
    auto f = open(data, 16384);
    // Leaves 16384 - 16284 = 100 bytes in the buffer. The 20000-byte block below then takes those
    // 100 first and the other 19900 directly from the file.
    std::vector<std::uint8_t> head(16284);
    ASSERT_EQ(bfReadString(f.get(), head.data(), 16284), 1);
    ASSERT_EQ(f->bytes, 100);
    std::vector<std::uint32_t> words(5000);
    ASSERT_EQ(bfReadInt32Block(f.get(), words.data(), 5000), 1);
    // A direct read leaves the buffer empty and moves file_pos past the block. The file still has
    // 100 bytes after it, so no error is raised.
    EXPECT_EQ(f->bytes_read, 0);
    EXPECT_EQ(f->file_pos, 16284u + 20000u);
    EXPECT_EQ(std::memcmp(words.data(), data.data() + 16284, 20000), 0);
    EXPECT_EQ(f->error, 0);
}

TEST_F(Reader, SwappedWordBlockReversesEachWordAcrossRefills) {
    test_support::body b;
    // Each word reads high byte first as 0x10203000 plus the low byte of its index, so a lost,
    // repeated or split word shows up. The 2400 bytes span more than two buffers.
    for (std::uint32_t i = 0; i < 600; ++i) b.u8(0x10).u8(0x20).u8(0x30).u8(static_cast<std::uint8_t>(i));
    auto f = open(b.data(), 1024, 0);  // big-endian file
    // Fills the buffer and then steps back to offset 0, so the block read starts from a full
    // buffer.
    bfReadInt8(f.get());
    bfSetPos(f.get(), 0);
    std::vector<std::uint32_t> words(600);
    ASSERT_EQ(bfReadInt32Block(f.get(), words.data(), 600), 1);
    for (std::uint32_t i = 0; i < 600; ++i) ASSERT_EQ(words[i], 0x10203000u + (i & 0xFF)) << i;
    EXPECT_EQ(bfReadInt32Block(f.get(), words.data(), 1), 0);
    EXPECT_EQ(f->error, 1);
}

// Interrupted opens: a double that fails with a chosen error a number of times.
int open_calls = 0;
// Number of leading calls that fail. A negative value makes every call fail.
int fail_times = 0;
int fail_errno = EINTR;
// Counts failed and successful calls alike, and sets errno as fopen would, since the caller
// decides from it whether to try again.
std::FILE* flaky_open(const char* path, const char* mode) {
    ++open_calls;
    if (fail_times < 0 || open_calls <= fail_times) {
        errno = fail_errno;
        return nullptr;
    }
    return std::fopen(path, mode);
}

TEST_F(Reader, InterruptedOpenIsRetriedOnlyForEintrAndABoundedNumberOfTimes) {
    path = tmp / "data.bin";
    test_support::write_file(path, {1, 2, 3});
    struct Case {
        gex::Build build;
        int fails;  // -1: always
        int error;
        bool opens;
        int calls;
    };
    // Eight retries follow the first attempt, so an open that keeps being interrupted ends after
    // nine calls.
    const int retries = 8;
    const Case cases[] = {
        {gex::Build::soar, 3, EINTR, true, 4},
        {gex::Build::soar, -1, EINTR, false, retries + 1},
        {gex::Build::soar, 1, ENOENT, false, 1},
        {gex::Build::soar, 1, EBUSY, false, 1},  // DOS's number 16 is not this machine's EINTR
        {gex::Build::soarb, 1, EINTR, false, 1},
        {gex::Build::soard, 2, EINTR, true, 3},
    };
    // The previous function is put back after the loop. The loop uses only EXPECT checks, so a
    // failing case still reaches that line.
    bf::open_function saved = bf::set_open_function(flaky_open);
    for (const Case& c : cases) {
        // The retry depends on the build: one EINTR ends the open under soarb, while soar and
        // soard carry on.
        gex::ScopedBuild build(c.build);
        // The double compares this count with fail_times, so it has to start at zero for each
        // case.
        open_calls = 0;
        fail_times = c.fails;
        fail_errno = c.error;
        bf_file_ptr f(bfOpenFile(path.c_str(), 0, 1));
        EXPECT_EQ(f != nullptr, c.opens) << gex::build_name(c.build) << " fails " << c.fails;
        EXPECT_EQ(open_calls, c.calls) << gex::build_name(c.build) << " fails " << c.fails;
    }
    bf::set_open_function(saved);
}

TEST_F(Reader, OpenFindsTheFileWithoutRegardToCase) {
    // Both the directory and the file name differ in case from the path requested below.
    tmp.file("Geometry/Tree.BGF", "XQR");
    bf_file_ptr f(bfOpenFile((tmp.path() + "/geometry/tree.bgf").c_str(), 0, 1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(bfReadInt8(f.get()), 'X');
}

// Random operations against a model of the file held in memory.
TEST_F(Reader, RandomOperationsAgreeWithAnInMemoryReference) {
    for (int little : {1, 0}) {
        const bytes data = pattern(60000, 7);
        auto f = open(data, 1024, little);
        std::mt19937 rng(12345);
        // The model's read position. It must match bfTell after each step.
        std::size_t at = 0;
        // Builds the expected integer from the raw bytes: 01 02 gives 0x0201 when little is 1 and
        // 0x0102 when it is 0.
        auto value = [&](std::size_t offset, int size) {
            std::uint32_t v = 0;
            for (int i = 0; i < size; ++i) {
                std::uint32_t b = data[offset + i];
                v |= little ? b << (8 * i) : b << (8 * (size - 1 - i));
            }
            return v;
        };
        for (int step = 0; step < 20000; ++step) {
            int op = static_cast<int>(rng() % 9);
            std::size_t n = 0;
            bool fits = true;
            switch (op) {
            case 0:
                fits = at + 1 <= data.size();
                if (fits) {
                    EXPECT_EQ(static_cast<std::uint8_t>(bfReadInt8(f.get())), data[at]);
                } else {
                    EXPECT_EQ(bfReadInt8(f.get()), 0);
                }
                if (fits) at += 1;
                break;
            case 1:
                fits = at + 2 <= data.size();
                if (fits) {
                    EXPECT_EQ(static_cast<std::uint16_t>(bfReadInt16(f.get())), value(at, 2));
                } else {
                    bfReadInt16(f.get());
                }
                if (fits) at += 2;
                break;
            case 2:
                fits = at + 4 <= data.size();
                if (fits) {
                    EXPECT_EQ(static_cast<std::uint32_t>(bfReadInt32(f.get())), value(at, 4));
                } else {
                    bfReadInt32(f.get());
                }
                if (fits) at += 4;
                break;
            case 3:
                fits = at + 4 <= data.size();
                if (fits) {
                    // Compared as bits because random bytes can form a NaN, which is not equal to
                    // itself.
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(bfReadFloat32(f.get())), value(at, 4));
                } else {
                    bfReadFloat32(f.get());
                }
                if (fits) at += 4;
                break;
            case 4: {
                n = rng() % 3 ? rng() % 64 : rng() % 1200;  // sometimes more than the buffer
                std::vector<std::uint32_t> words(n);
                fits = at + 4 * n <= data.size();
                int ok = bfReadInt32Block(f.get(), words.data(), static_cast<std::uint32_t>(n));
                EXPECT_EQ(ok, fits ? 1 : 0);
                if (fits) {
                    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(words[i], value(at + 4 * i, 4)) << step;
                    at += 4 * n;
                }
                break;
            }
            case 5: {
                n = rng() % 3 ? rng() % 200 : rng() % 3000;
                std::vector<std::uint8_t> out(n);
                fits = at + n <= data.size();
                EXPECT_EQ(bfReadString(f.get(), out.data(), static_cast<std::uint32_t>(n)), fits ? 1 : 0);
                if (fits) {
                    ASSERT_TRUE(std::equal(out.begin(), out.end(), data.begin() + static_cast<long>(at))) << step;
                    at += n;
                }
                break;
            }
            case 6:
                n = rng() % 2 ? rng() % 100 : rng() % 5000;
                // Skips are tried only within the file. Otherwise this step becomes a seek to a
                // random valid offset, and the assignment in the argument keeps the model in step.
                if (at + n <= data.size()) {
                    EXPECT_EQ(bfSkipBytes(f.get(), static_cast<std::uint32_t>(n)), n);
                    at += n;
                } else {
                    bfSetPos(f.get(), static_cast<std::uint32_t>(at = rng() % data.size()));
                }
                break;
            case 7:
                // The test for 50 keeps the unsigned subtraction, which takes off at most 49, from
                // wrapping below zero.
                at = rng() % 2 ? rng() % data.size() : (at >= 50 ? at - rng() % 50 : at);  // often near, behind
                EXPECT_EQ(bfSetPos(f.get(), static_cast<std::uint32_t>(at)), at);
                break;
            case 8:
                // Between 1 and 1024, so never more than the buffer can hold at once. The call
                // consumes nothing, which is why at does not change.
                n = 1 + rng() % 1024;
                fits = at + n <= data.size();
                EXPECT_EQ(bfEnsureBytes(f.get(), static_cast<std::uint32_t>(n)), fits ? 1 : 0);
                if (fits) {
                    ASSERT_EQ(std::memcmp(f->pos, data.data() + at, n), 0) << step;
                }
                break;
            }
            // Runs before the repositioning below, so the fields must be consistent right after a
            // failed operation too.
            expect_invariants(f.get());
            if (!fits) {
                ASSERT_EQ(f->error, 1) << "step " << step << " op " << op;
                // The flag is cleared by hand and both sides move to a new random offset, because
                // a failed string or block read may already have consumed bytes that the model did
                // not count.
                f->error = 0;
                at = rng() % data.size();
                bfSetPos(f.get(), static_cast<std::uint32_t>(at));
            }
            ASSERT_EQ(f->error, 0) << "step " << step << " op " << op;
            ASSERT_EQ(bfTell(f.get()), at) << "step " << step << " op " << op;
        }
    }
}

}  // namespace
