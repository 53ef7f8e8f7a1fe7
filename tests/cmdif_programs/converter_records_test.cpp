// The converter's vertex packing, colour mapping, normal check and name
// handling, apart from the board.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cmdif/convert/converter_records.h"

namespace {

using namespace cmdif;

// Runs the converter's small helpers directly on values in memory, with no board and no files.
// They cover the steps a vertex or name goes through before it is put in a message: counting and
// packing floats, scaling colours, replacing bad normals, trimming names and reading ramp numbers.
// Some helpers print as they work, so the tests capture the output and compare it along with the
// result.
TEST(ConverterVertexPacking, FloatsFollowTheSurfaceFlags) {
    struct Case {
        std::uint8_t surface;
        int k;
        std::vector<float> floats;
    };
    // The numbers 1 to 8 name their own places in the output. The lone 1.0f after the position
    // appears in none of the results, so it is not packed.
    const ConverterVertex v{1, 2, 3, 1.0f, {4, 5, 6}, 7, 8};
    const Case cases[] = {
        {0, 3, {1, 2, 3}},
        {zef_vertex_texture2d, 5, {1, 2, 3, 7, 8}},
        {zef_vertex_normals, 6, {1, 2, 3, 4, 5, 6}},
        {zef_vertex_rgb, 6, {1, 2, 3, 4, 5, 6}},
        {zef_vertex_normals | zef_vertex_rgb, 6, {1, 2, 3, 4, 5, 6}},
        {zef_vertex_rgb | zef_vertex_texture2d, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.surface));
        EXPECT_EQ(floats_per_vertex(c.surface), c.k);
        float out[8] = {};
        // Packing is told the count and not the flags, so the count must settle the layout: 5 adds
        // texture coordinates to the position, 6 a normal or colour, and 8 both. The pointer
        // returned is just past the last float written, ready for the next vertex.
        const float* end = packVertex(out, v, c.k);
        EXPECT_EQ(end - out, c.k);
        EXPECT_EQ(std::vector<float>(out, out + c.k), c.floats);
    }
    // Strips have flags of their own but must reach the same counts, as they share the layouts
    // above.
    EXPECT_EQ(strip_floats_per_vertex(0), 3);
    EXPECT_EQ(strip_floats_per_vertex(strip_has_texture), 5);
    EXPECT_EQ(strip_floats_per_vertex(strip_has_colour), 6);
    EXPECT_EQ(strip_floats_per_vertex(strip_has_normal | strip_has_texture), 8);
}

TEST(ConverterVertexPacking, ColoursMapOntoTheBoardsRange) {
    EXPECT_FLOAT_EQ(map_colour(1.5f), 255.99f);
    EXPECT_FLOAT_EQ(map_colour(-0.2f), 0.0f);
    EXPECT_FLOAT_EQ(map_colour(0.5f), 127.995f);
    EXPECT_FLOAT_EQ(map_colour(1.0f), 255.99f);
    EXPECT_FLOAT_EQ(map_colour(0.0f), 0.0f);
}

TEST(ConverterNormals, ANonUnitNormalBecomesTheDefaultAndIsReportedOnce) {
    // The caller keeps this mark and passes it to every check of a file; the first bad normal sets
    // it to 1, which silences the rest.
    int reported = 0;
    float unit[3] = {0.6f, 0.8f, 0};
    testing::internal::CaptureStderr();
    checkNormal("a.w2m", unit, &reported);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(unit[0], 0.6f);

    float twice[3] = {0, 0, 2};
    float zero[3] = {0, 0, 0};
    // Comparisons with NaN are false, so a check that asks whether the length is too far from 1
    // would let this one pass.
    float not_a_number[3] = {NAN, 0, 0};
    testing::internal::CaptureStderr();
    checkNormal("a.w2m", twice, &reported);
    checkNormal("a.w2m", zero, &reported);
    checkNormal("a.w2m", not_a_number, &reported);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              ">>> Enforcing raster renderer restriction on normals\n"
              ">>> normals must be unit vectors, use qobcheck with -a option\n"
              ">>>   normal set to default value - file [a.w2m]\n");
    EXPECT_EQ(reported, 1);
    // The normals are replaced in place, each by (0, 0, 1), including the two that were not
    // reported.
    for (const float* n : {twice, zero, not_a_number}) {
        EXPECT_EQ(n[0], 0);
        EXPECT_EQ(n[1], 0);
        EXPECT_EQ(n[2], 1);
    }
}

// The scan goes from the end down to index 1 and cuts at each space it meets. In red  glass it
// cuts at index 4 and then at 3, taking glass along; index 0 is not looked at, so the space before
// lead stays.
TEST(ConverterNames, SpacesAreCutFromTheEndDownToTheSecondCharacter) {
    struct Case {
        const char* name;
        const char* result;
        const char* printed;
    };
    const Case cases[] = {
        {"red  ", "red", "stripped a space off red \nstripped a space off red\n"},
        {"red  glass", "red", "stripped a space off red \nstripped a space off red\n"},
        {" lead", " lead", ""},
        {"", "", ""},
        {"a", "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char name[32];
        // Stripping writes into the name, so each case is copied to a buffer first.
        copy_name(name, sizeof name, c.name);
        testing::internal::CaptureStdout();
        stripSpaces(name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_STREQ(name, c.result);
    }
}

// One digit is taken from the end, so 12 gives 2 and a ramp number cannot exceed 9. A null name
// gives 0 without a message; a name with no digit there gives 0 and prints one.
TEST(ConverterNames, TheRampNumberIsTheLastDigit) {
    struct Case {
        const char* ramp;
        int number;
        const char* printed;
    };
    const Case cases[] = {
        {nullptr, 0, ""},
        {"", 0, ""},
        {"ramp7", 7, ""},
        {"12", 2, ""},
        {"rampx", 0, "didnt scan ramp numeric biti in rampx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ramp ? c.ramp : "(none)");
        testing::internal::CaptureStdout();
        EXPECT_EQ(rampNumber(c.ramp), c.number);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    }
}

TEST(ConverterNames, CopiesAreCutToTheRecordField) {
    char field[32];
    const std::string long_name(40, 'n');
    copy_name(field, sizeof field, long_name.c_str());
    // The field of 32 keeps 31 characters and the closing NUL.
    EXPECT_EQ(std::string(field), std::string(31, 'n'));
    // A null name is accepted and overwrites the long one still in the field.
    copy_name(field, sizeof field, nullptr);
    EXPECT_STREQ(field, "");
}

}  // namespace
