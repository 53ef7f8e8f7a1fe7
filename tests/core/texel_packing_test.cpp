/*
 * Converts raw texture bytes into packed 32-bit texels and checks the words, the alpha state and
 * the model number that result, along with the small packing helpers and the staging buffer. The
 * fixture owns one texmap and a helper that works out the texel count, runs gex_explodeTexels and
 * confirms that the word after the output is untouched. The texmap keeps its alpha state from one
 * call to the next, so the order of conversions inside a test matters. Tests whose result depends
 * on the build select one through ScopedBuild before converting.
 */
#include <gtest/gtest.h>

#include "lib/core/build_profile.h"
#include "lib/core/nodes.h"
#include "lib/core/texel_packing.h"
#include "lib/core/warn.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Marks output words that were not written; no texel value expected in these tests equals it.
constexpr std::uint32_t untouched = 0xDEADBEEF;

struct TexelPackingTest : ::testing::Test {
    // The conversion writes this global, so it is saved here and put back in TearDown; otherwise
    // the value would leak into later tests.
    void SetUp() override { saved_model_ = __texture_model; }
    void TearDown() override { __texture_model = saved_model_; }

    // Converts the bytes as texels of the given size into a fresh buffer
    // with one spare word after them.
    std::vector<std::uint32_t> explode(int bytes_per_texel, const std::vector<std::uint8_t>& in, int restart,
                                       int bilinear = 0) {
        // The field takes a number of bytes here, whatever its name says.
        texmap.bits_per_texel = bytes_per_texel;
        // Four input bytes at 2 bytes per texel give a count of 2. Sizes outside 1 to 4 ask for
        // one texel, which avoids dividing by 0 and leaves one word to check.
        const int count = bytes_per_texel >= 1 && bytes_per_texel <= 4 ? int(in.size()) / bytes_per_texel : 1;
        std::vector<std::uint32_t> out(count + 1, untouched);
        gex_explodeTexels(&texmap, out.data(), in.data(), count, restart, bilinear);
        EXPECT_EQ(out.back(), untouched) << "wrote past count";
        out.pop_back();
        return out;
    }

    gex_TEXMAP texmap{};
    std::int32_t saved_model_ = 0;
};

TEST(TexelForms, GoldenValues) {
    EXPECT_EQ(pack_texel(255, 0, 0, 255), 0x0FF00000u);
    EXPECT_EQ(pack_texel(0, 255, 0, 0), 0xF0000000u);
    EXPECT_EQ(pack_texel(0, 0, 255, 0), 0x000F0000u);
    EXPECT_EQ(pack_texel(0, 0, 0, 0), 0u);
    // Each argument fills one nibble of the upper half. From the top the order is second, first,
    // fourth, third argument, hence 2, 1, 4, 3.
    EXPECT_EQ(pack_texel(0x1F, 0x2F, 0x3F, 0x4F), 0x21430000u);  // only the high nibbles count
    // The weights seen in the next three cases, 51, 179 and 25, add up to 255, so the largest grey
    // is 65025 >> 8 = 254, or 0xFE, and not 0xFF.
    EXPECT_EQ(black_texel(255, 255, 255), 0xFEFEFE00u);
    EXPECT_EQ(black_texel(100, 0, 0, 7), 0x13131300u);  // 5100 >> 8, alpha ignored
    EXPECT_EQ(black_texel(0, 100, 0), 0x45454500u);      // 17900 >> 8
    EXPECT_EQ(black_texel(0, 0, 100), 0x09090900u);      // 2500 >> 8
}

TEST(TexelForms, LittleEndianInt32) {
    const std::uint8_t positive[4] = {0x78, 0x56, 0x34, 0x12};
    const std::uint8_t minus_one[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t lowest[4] = {0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(little_endian_int32(positive), 0x12345678);
    EXPECT_EQ(little_endian_int32(minus_one), -1);
    EXPECT_EQ(little_endian_int32(lowest), INT32_MIN);
}

TEST_F(TexelPackingTest, SourceLayoutsGiveTheColourForm) {
    gex::ScopedBuild build(gex::Build::soar);
    // One byte is a grey with full alpha, and two bytes are grey then alpha. Longer texels are
    // stored back to front: three bytes end with the first colour argument, and four bytes start
    // with alpha.
    EXPECT_EQ(explode(1, {0x00, 0xFF}, 1), (std::vector<std::uint32_t>{pack_texel(0, 0, 0, 255), pack_texel(255, 255, 255, 255)}));
    EXPECT_EQ(explode(2, {0x80, 0x40}, 1), (std::vector<std::uint32_t>{pack_texel(0x80, 0x80, 0x80, 0x40)}));
    EXPECT_EQ(explode(3, {0x10, 0x20, 0x30}, 1), (std::vector<std::uint32_t>{pack_texel(0x30, 0x20, 0x10, 255)}));
    EXPECT_EQ(explode(4, {0x40, 0x10, 0x20, 0x30}, 1), (std::vector<std::uint32_t>{pack_texel(0x30, 0x20, 0x10, 0x40)}));
    EXPECT_EQ(__texture_model, 1);
}

TEST_F(TexelPackingTest, OtherSizesWriteNothing) {
    gex::ScopedBuild build(gex::Build::soar);
    for (int size : {0, 5, 32}) {
        EXPECT_EQ(explode(size, {1, 2, 3, 4}, 1), (std::vector<std::uint32_t>{untouched})) << size;
        // The state starts at 0 in the fixture, so 2 shows that the call updated it although it
        // wrote no texel.
        EXPECT_EQ(texmap.alpha, 2);
    }
}

TEST_F(TexelPackingTest, AlphaStateFollowsTheConversions) {
    gex::ScopedBuild build(gex::Build::soar);
    struct Step {
        int bytes_per_texel;
        std::vector<std::uint8_t> in;
        int restart;
        int bilinear;
        std::int32_t alpha_after;
    };
    // The rows run in order on one texmap. State 3 means that a texel below 255 alpha was met
    // since the last restart, 2 that none was, and 0 that the grey form was made.
    const Step steps[] = {
        {3, {1, 2, 3}, 1, 0, 2},             // opaque
        {3, {1, 2, 3}, 0, 0, 2},             // still opaque
        {4, {200, 1, 2, 3}, 0, 0, 3},        // one texel not opaque
        {3, {1, 2, 3}, 0, 0, 3},             // kept without restart
        {4, {255, 1, 2, 3}, 0, 0, 3},        // kept without restart
        {4, {255, 1, 2, 3}, 1, 0, 2},        // restart forgets it
        {2, {9, 254}, 0, 0, 3},              // grey-alpha source
        {1, {9}, 1, 0, 2},
        {4, {0, 1, 2, 3}, 1, 1, 0},          // grey form
        {3, {1, 2, 3}, 0, 0, 2},             // after the grey form
    };
    for (const Step& s : steps) {
        explode(s.bytes_per_texel, s.in, s.restart, s.bilinear);
        EXPECT_EQ(texmap.alpha, s.alpha_after)
            << s.bytes_per_texel << " bytes, restart " << s.restart << ", bilinear " << s.bilinear;
    }
}

TEST_F(TexelPackingTest, BilinearSelectsTheGreyForm) {
    gex::ScopedBuild build(gex::Build::soar);
    EXPECT_EQ(explode(4, {0x00, 0x10, 0x20, 0x30}, 1, 1), (std::vector<std::uint32_t>{black_texel(0x30, 0x20, 0x10)}));
    EXPECT_EQ(explode(1, {0xFF}, 1, 1), (std::vector<std::uint32_t>{0xFEFEFE00u}));
    EXPECT_EQ(texmap.alpha, 0);
}

TEST_F(TexelPackingTest, OlderBuildsIgnoreBilinearAndSetModelZero) {
    for (gex::Build b : gex::all_builds) {
        if (!gex::is_older(b)) continue;
        gex::ScopedBuild build(b);
        // A value that neither kind of build sets, so the 0 below must come from the call; soar
        // sets 1.
        __texture_model = 7;
        EXPECT_EQ(explode(3, {0x10, 0x20, 0x30}, 1, 1), (std::vector<std::uint32_t>{pack_texel(0x30, 0x20, 0x10, 255)}))
            << gex::build_name(b);
        EXPECT_EQ(texmap.alpha, 2) << gex::build_name(b);
        EXPECT_EQ(__texture_model, 0) << gex::build_name(b);
    }
}

TEST_F(TexelPackingTest, NullArgumentsAreRefused) {
    gex::ScopedBuild build(gex::Build::soar);
    std::uint32_t word = untouched;
    const std::uint8_t byte = 0;
    const int saved_level = gex_WarningLevel;
    gex_WarningLevel = gex_warn_warn;
    ::testing::internal::CaptureStderr();
    gex_explodeTexels(nullptr, &word, &byte, 1, 1, 0);
    texmap.bits_per_texel = 1;
    // All the refused calls below pass restart 1, so a 3 that survives shows they return before
    // touching the state.
    texmap.alpha = 3;
    gex_explodeTexels(&texmap, nullptr, &byte, 1, 1, 0);
    gex_explodeTexels(&texmap, &word, nullptr, 1, 1, 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    gex_WarningLevel = saved_level;
    // The first newline belongs to the message and the second is added by the warning printer.
    const std::string line = "gEX Warning (WARN) : Attempt to explode texels with NULL texmap or buffer\n\n";
    EXPECT_EQ(err, line + line + line);
    EXPECT_EQ(word, untouched);
    EXPECT_EQ(texmap.alpha, 3);
}

TEST(StagingBuffer, AllocatedOnceAndHoldsTheLargestTexmap) {
    std::uint32_t* first = worst_case_texels();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(worst_case_texels(), first);
    first[0] = 1;
    first[worst_case_texel_count - 1] = 2;  // the sanitizer build checks the extent
    EXPECT_EQ(bilinear_texture, 0);
}

}  // namespace
