// The reading of scene files: tokens, numbers from their text, comments,
// and the arguments of one line.
#include <gtest/gtest.h>

#include <cmath>

#include "apps/soar/scene_scanner.h"

namespace {

using soar::ArgumentReader;
using soar::SceneScanner;

TEST(SceneScanner, TokensAreRunsOfNonBlanksOfAnyLength) {
    const std::string long_token(400, 'x');
    // The separators mix a leading blank, a tab, a carriage return, an empty line and a double
    // space; runs of them must not yield empty tokens.
    SceneScanner s(" FOG\t1\r\n\n" + long_token + "  last");
    EXPECT_EQ(s.next_token(), "FOG");
    EXPECT_EQ(s.next_token(), "1");
    EXPECT_EQ(s.next_token(), long_token);
    EXPECT_EQ(s.next_token(), "last");
    EXPECT_EQ(s.next_token(), std::nullopt);
}

TEST(SceneScanner, FloatsAreDecimalNumbersReadFromTheText) {
    struct Case {
        const char* text;
        std::optional<float> value;
        const char* rest;  // the next token afterwards
    };
    // The longest valid number is taken and the rest stays: 1e has no exponent digits, so 1 is
    // read and e remains. When nothing valid is found, or 1e99 exceeds the range of a float, the
    // whole token stays unread.
    const Case cases[] = {
        {"1.5 x", 1.5f, "x"},       {"-2 x", -2.0f, "x"},         {"+3 x", 3.0f, "x"},
        {".5 x", 0.5f, "x"},        {"5. x", 5.0f, "x"},          {"1e3 x", 1000.0f, "x"},
        {"2.5E-1 x", 0.25f, "x"},   {"1e x", 1.0f, "e"},          {"12abc", 12.0f, "abc"},
        {"nan", std::nullopt, "nan"}, {"inf", std::nullopt, "inf"}, {"NOVIEWMATRIX", std::nullopt, "NOVIEWMATRIX"},
        {"-x", std::nullopt, "-x"}, {".", std::nullopt, "."},     {"1e99 x", std::nullopt, "1e99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SceneScanner s(c.text);
        // Exact comparison works because each expected value, such as 0.25, has an exact binary
        // form.
        EXPECT_EQ(s.read_float(), c.value);
        EXPECT_EQ(s.next_token(), c.rest);
    }
}

TEST(SceneScanner, IntegersDecimalAndHexadecimal) {
    SceneScanner s("42 -7 1.5 0x1F ff -10 zz");
    EXPECT_EQ(s.read_int(), 42);
    EXPECT_EQ(s.read_int(), -7);
    // An integer stops at the decimal point, so 1.5 gives 1 and leaves .5 as a token of its own.
    EXPECT_EQ(s.read_int(), 1);
    EXPECT_EQ(s.next_token(), ".5");
    EXPECT_EQ(s.read_hex(), 0x1F);
    EXPECT_EQ(s.read_hex(), 0xFF);
    // The sign comes before hexadecimal digits, so -10 is minus sixteen.
    EXPECT_EQ(s.read_hex(), -0x10);
    EXPECT_EQ(s.read_hex(), std::nullopt);
    EXPECT_EQ(s.next_token(), "zz");
}

TEST(SceneScanner, AHexadecimalNumberNeverEatsTheKeywordThatFollows) {
    // GEOMETRIZE or READBACK without their value, then a keyword that
    // begins with the letters A to F.
    for (const char* keyword : {"DAMAGE 1", "FOG 1 2 3 4 5", "END", "BACKGND 1 1 1", "AMBIENT 1 1 1", "CLIP 1 2"}) {
        SCOPED_TRACE(keyword);
        SceneScanner s(keyword);
        // Reading digits greedily would take 0xDA from DAMAGE and leave MAGE, or 0xE from END and
        // leave ND, losing the keyword.
        EXPECT_EQ(s.read_hex(), std::nullopt);
        // For END, which has no blank, find returns npos and substr keeps the whole text.
        EXPECT_EQ(s.next_token(), std::string_view(keyword).substr(0, std::string_view(keyword).find(' ')));
    }
    SceneScanner s("3F\nDAMAGE");
    EXPECT_EQ(s.read_hex(), 0x3F);
    EXPECT_EQ(s.next_token(), "DAMAGE");
}

TEST(SceneScanner, ACommentEndsAtALineEndACtrlZOrTheEndOfTheFile) {
    // The literal is split after \x1a because a hexadecimal escape takes in every hex digit that
    // follows, and would swallow the A and F of AFTER.
    SceneScanner s("rest of line\nNEXT more\x1a" "AFTER tail");
    s.skip_comment();
    EXPECT_EQ(s.next_token(), "NEXT");
    s.skip_comment();
    EXPECT_EQ(s.next_token(), "AFTER");
    s.skip_comment();
    EXPECT_TRUE(s.at_end());
}

TEST(ArgumentReader, AFailedArgumentLeavesTheRestOfTheLineUnread) {
    SceneScanner s("1 2 NEXT 3");
    ArgumentReader a(s);
    EXPECT_EQ(a.f(), 1.0f);
    EXPECT_EQ(a.f(), 2.0f);
    // NEXT is not a number, so this call yields zero and marks the line as failed; s() could
    // otherwise have taken NEXT as its string.
    EXPECT_EQ(a.f(), 0.0f);
    EXPECT_EQ(a.s(), "");  // not read: the failure stops the line
    EXPECT_EQ(a.d(), 0);
    EXPECT_FALSE(a.complete());
    // The scanner still stands at NEXT, so it can be read as the following keyword.
    EXPECT_EQ(s.next_token(), "NEXT");
}

}  // namespace
