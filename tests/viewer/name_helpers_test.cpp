// The start-up module's helpers: prefixed file names, hexadecimal settings
// and the matrix printout.
#include <gtest/gtest.h>

#include "apps/soar/name_helpers.h"

namespace {

TEST(NameHelpers, PrefixWithTheDirectoryOfTheirVariableOfAnyLength) {
    // With 600 characters of directory, a separator and 300 of name, the expected result is 901
    // characters long, so a helper that cut the name to some shorter limit would fail.
    const std::string long_dir(600, 'd');
    // Both values end in their own separator, since the helpers join prefix and name with nothing
    // between them.
    const platform::Environment env =
        platform::Environment::from_list({{"WUMPATH", long_dir + "/"}, {"TEXTURE", "tex\\"}});
    const std::string long_name(300, 'n');
    EXPECT_EQ(soar::makeWumName(env, long_name.c_str()), long_dir + "/" + long_name);
    EXPECT_EQ(soar::makeTexName(env, "a.tqm"), "tex\\a.tqm");
    // The old content shows that makegexName replaces the buffer instead of appending; an unset
    // variable gives an empty prefix, not an error.
    std::string buffer = "old";
    soar::makegexName(env, buffer, "boot.btl");
    EXPECT_EQ(buffer, "boot.btl");  // KORAXBIN unset
}

TEST(NameHelpers, Env2hexReadsHexadecimalOrTellsOfItsDefault) {
    struct Case {
        const char* value;  // null: unset
        std::uint32_t result;
        const char* printed;
    };
    const Case cases[] = {
        {"150", 0x150, ""},
        {"0x2A0", 0x2A0, ""},
        {"ff zz", 0xFF, ""},
        {"zz", 0x150, "Defaulting on PORT to 0x150\n"},
        {nullptr, 0x150, "Defaulting on PORT to 0x150\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        platform::Environment env;
        if (c.value) env.set("PORT", c.value);
        ::testing::internal::CaptureStdout();
        // The default equals the value of the first case, so there the result alone can't show
        // whether the text was read; the captured output, empty or a message, tells the two apart.
        EXPECT_EQ(soar::env2hex(env, "PORT", 0x150), c.result);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    }
}

TEST(NameHelpers, PrintMatrixPrintsTheTitleThenFourRows) {
    // The values 4, 5, 6 sit in the fourth row, so a transposed printout would move them to the
    // last column and fail.
    const gex_MATRIX m = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 3, 0}, {4, 5, 6, 1}};
    ::testing::internal::CaptureStdout();
    // The title holds a %d with no argument to go with it: it has to come out literally, never be
    // used as a format string.
    soar::print_matrix("M %d\n", m);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "M %d\n"
              "[ 1.000000, 0.000000, 0.000000, 0.000000 ]\n"
              "[ 0.000000, 2.000000, 0.000000, 0.000000 ]\n"
              "[ 0.000000, 0.000000, 3.000000, 0.000000 ]\n"
              "[ 4.000000, 5.000000, 6.000000, 1.000000 ]\n");
}

}  // namespace
