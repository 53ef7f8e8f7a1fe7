/*
 * Checks the byte-order helpers by writing values into small buffers, comparing the exact bytes
 * and reading them back. Each put or get returns the cursor just past what it handled, so calls
 * chain and the final pointer confirms the total size. The struct copies depend on the global
 * gex_little_endian, which tests set directly or through a scoped guard that puts the old value
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib/link/endian.h"

namespace {

// Simulates a host that stores words high byte first for the scope.
struct BigEndianHost {
    BigEndianHost() : saved(gex_little_endian) { gex_little_endian = 0; }
    ~BigEndianHost() { gex_little_endian = saved; }
    int saved;
};

TEST(ByteOrder, ThisHostIsLittleEndian) {
    // Starting from the wrong value means the check passes only if endian_ness really sets the
    // flag.
    gex_little_endian = 0;
    endian_ness();
    EXPECT_EQ(gex_little_endian, 1);
}

TEST(ByteOrder, ScalarsGoLowByteFirstAndCursorsAdvance) {
    std::uint8_t buffer[16] = {};
    std::uint8_t* p = put_int8(buffer, 0x1AB);  // only the low byte
    p = put_int16(p, -2);
    p = put_int32(p, 0x11223344);
    p = put_fast_int32(p, -1);
    p = put_float32(p, 1.0f);
    // The sizes add up to 1 + 2 + 4 + 4 + 4 = 15, so the last byte of the buffer stays unused.
    ASSERT_EQ(p, buffer + 15);
    const std::uint8_t expected[15] = {0xAB, 0xFE, 0xFF, 0x44, 0x33, 0x22, 0x11, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

    std::uint8_t c = 0;
    std::int16_t s = 0;
    std::int32_t i = 0, j = 0;
    float f = 0;
    const std::uint8_t* q = get_char(buffer, &c);
    q = get_int16(q, &s);
    q = get_int32(q, &i);
    q = get_int32(q, &j);
    q = get_float32(q, &f);
    EXPECT_EQ(q, buffer + 15);
    EXPECT_EQ(c, 0xAB);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(i, 0x11223344);
    EXPECT_EQ(j, -1);
    EXPECT_EQ(f, 1.0f);
}

TEST(ByteOrder, StringsKeepTheirNul) {
    std::uint8_t buffer[8];
    std::memset(buffer, 0x55, sizeof buffer);
    EXPECT_EQ(put_string(buffer, "abc"), buffer + 4);
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(buffer[4], 0x55);
    char out[8];
    EXPECT_EQ(get_string(buffer, out), buffer + 4);
    EXPECT_STREQ(out, "abc");
}

TEST(ByteOrder, StructsCopyOnLittleEndianAndReverseWordsOtherwise) {
    const std::uint8_t words[6] = {1, 2, 3, 4, 5, 6};
    std::uint8_t out[6] = {};
    EXPECT_EQ(put_struct32(out, words, 6), out + 6);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    {
        BigEndianHost big;
        put_struct32(out, words, 6);
        // The whole word is reversed; the part word after it goes as it is.
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6), (std::vector<std::uint8_t>{4, 3, 2, 1, 5, 6}));
        std::uint8_t back[6] = {};
        EXPECT_EQ(get_struct32(out, back, 6), out + 6);
        EXPECT_EQ(std::memcmp(back, words, 6), 0);
        // In place, as a received record is converted.
        std::uint8_t in_place[4] = {1, 2, 3, 4};
        // Source and destination are the same, so the reversal must not read a byte it has already
        // overwritten. A plain backwards copy would leave 4, 3, 3, 4.
        put_struct32(in_place, in_place, 4);
        EXPECT_EQ(std::vector<std::uint8_t>(in_place, in_place + 4), (std::vector<std::uint8_t>{4, 3, 2, 1}));
        // Bytes are never reordered.
        put_struct8(out, words, 6);
        EXPECT_EQ(std::memcmp(out, words, 6), 0);
    }
    std::uint8_t got[6] = {};
    EXPECT_EQ(get_struct8(words, got, 6), words + 6);
    EXPECT_EQ(std::memcmp(got, words, 6), 0);
}

}  // namespace
