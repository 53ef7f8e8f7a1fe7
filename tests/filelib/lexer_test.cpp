// The scanner of the text format: token shapes by longest match, keywords,
// quoted strings with their escapes, comments and the skips.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "filelib/jrw_stream.h"
#include "filelib/zef_lexer.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_strings.h"
#include "filelib/zef_tokens.h"

namespace {

namespace tok = zef_token;

// One token as the scanner gave it: code and text, the value for numbers
// and names, the string for quoted strings.
struct token {
    int code;
    std::string text;
    // GoogleTest compares whole token vectors with this. Code and text must both match, so the
    // name "1" differs from the integer 1.
    bool operator==(const token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const token& t) { return os << t.code << ":" << t.text; }

// Holds a stream and the lexer reading from it for one input text. Tests either drive the lexer
// directly through lexer() or collect what remains with all(), and may mix the two because both
// advance the same lexer.
class scanner {
public:
    explicit scanner(const std::string& text)
        : stream_(jrwOpenMemory(text.data(), text.size(), "lex", 0)), lexer_(stream_) {}
    ~scanner() { jrwClose(stream_); }
    zef_lexer& lexer() { return lexer_; }

    // Every token up to the end; numbers and names by their value, quoted
    // strings by their bytes.
    std::vector<token> all() {
        std::vector<token> out;
        for (;;) {
            // The code tells which member of the value was set, so it has to be checked before one
            // is read.
            zef_token_value value;
            int code = lexer_.next(value);
            if (code == tok::end_of_input) return out;
            // Keywords and single characters keep the matched text; the branches below replace it
            // for the other kinds.
            std::string text = lexer_.text();
            if (code == tok::tSTRING) {
                text = value.text;
                // A name's text is allocated with malloc and belongs to the caller.
                std::free(value.text);
            } else if (code == tok::tINT) {
                text = std::to_string(value.integer);
            } else if (code == tok::tFLOAT) {
                // std::to_string writes six decimals, so reals compare at that precision and
                // infinity becomes "inf".
                text = std::to_string(value.real);
            } else if (code == tok::tQUOTED_STRING) {
                // Taking the string after each quoted token keeps neighbouring strings apart here;
                // left in the lexer, they would join.
                zefString* s = lexer_.take_pending();
                // The length is passed explicitly because the bytes may include zeros.
                text.assign(reinterpret_cast<const char*>(s->data), static_cast<std::size_t>(s->length));
                zefFreeString(s);
            }
            out.push_back({code, text});
        }
    }

private:
    jrwStream* stream_;
    zef_lexer lexer_;
};

token name(const std::string& s) { return {tok::tSTRING, s}; }
token integer(int v) { return {tok::tINT, std::to_string(v)}; }
token real(float v) { return {tok::tFLOAT, std::to_string(v)}; }
token keyword(int code, const std::string& s) { return {code, s}; }
// A single character is its own token code. The cast keeps codes above 127 from turning negative
// where char is signed.
token character(char c) { return {static_cast<unsigned char>(c), std::string(1, c)}; }
token quoted(const std::string& s) { return {tok::tQUOTED_STRING, s}; }

struct scan_case {
    std::string input;
    std::vector<token> tokens;
};

void PrintTo(const scan_case& c, std::ostream* os) { *os << c.input; }

class ScannerTokens : public testing::TestWithParam<scan_case> {};

TEST_P(ScannerTokens, LongestMatchWithTheFirstRuleWinningTies) {
    scanner s(GetParam().input);
    EXPECT_EQ(s.all(), GetParam().tokens) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ScannerTokens,
    testing::Values(
        scan_case{"VERSION version Version", {keyword(tok::tVERSION, "VERSION"), name("version"), name("Version")}},
        scan_case{"VERTEX_POOL VERTEX_POOLS", {keyword(tok::tVERTEX_POOL, "VERTEX_POOL"), name("VERTEX_POOLS")}},
        scan_case{"2D_TEXTURE 2D_TEXTUREX", {keyword(tok::tTWOD_TEXTURE, "2D_TEXTURE"),
                                             keyword(tok::tTWOD_TEXTURE, "2D_TEXTURE"), name("X")}},
        scan_case{".5 0.5 -.5 +.5 5. 1e5", {name(".5"), real(0.5f), real(-0.5f), real(0.5f), real(5), real(1e5f)}},
        scan_case{".5e-3 .5e+3", {name(".5e-3"), real(500)}},
        scan_case{"1.2.3", {real(1.2f), name(".3")}},
        scan_case{"1e 12abc -x", {integer(1), name("e"), integer(12), name("abc"), character('-'), name("x")}},
        scan_case{"1.5e-3 -7 +8", {real(1.5e-3f), integer(-7), integer(8)}},
        scan_case{"{1,2,3}", {character('{'), integer(1), integer(2), integer(3), character('}')}},
        scan_case{"/x/y //x // comment\nNAME", {name("/x/y"), name("//x"), keyword(tok::tNAME, "NAME")}},
        scan_case{"a/* x */b", {name("a/"), character('*'), name("x"), character('*'), name("/b")}},
        scan_case{"a /* x **/ still */ b", {name("a"), name("b")}},
        scan_case{"a /* x */ b", {name("a"), name("b")}},
        scan_case{"a^Mb ^x", {name("a"), name("b"), character('^'), name("x")}},
        scan_case{"99999999999 -99999999999", {integer(2147483647), integer(-2147483647 - 1)}},
        scan_case{"1e999 -1e999 1e-999", {real(INFINITY), real(-INFINITY), real(0)}},
        scan_case{"a /* never closed", {name("a")}},
        scan_case{std::string("a\0b", 3), {name("a")}}));

TEST(ScannerTokens, NamesHaveNoLengthLimit) {
    std::string long_name(5000, 'q');
    scanner s(long_name + " 1");
    EXPECT_EQ(s.all(), (std::vector<token>{name(long_name), integer(1)}));
}

TEST(ScannerTokens, NumbersIgnoreTheLocale) {
    // Expected and scanned values are both formatted under this locale, so a decimal comma from
    // std::to_string does not upset the comparison.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma locale, when the machine has it
    scanner s("2.5");
    EXPECT_EQ(s.all(), (std::vector<token>{real(2.5f)}));
    // The locale belongs to the whole process, so it is reset for later tests; the check above is
    // non-fatal and cannot skip this.
    std::setlocale(LC_NUMERIC, "C");
}

// The bytes are a std::string so that an expected zero byte counts. The message is compared whole,
// so a final line break, or the lack of one, matters.
struct escape_case {
    const char* input;  // the string's bytes, between the quotes
    std::string bytes;
    const char* message;  // printed while messages are on
};

void PrintTo(const escape_case& c, std::ostream* os) { *os << c.input; }

class QuotedEscapes : public testing::TestWithParam<escape_case> {};

TEST_P(QuotedEscapes, GiveTheirByteAndReportErrors) {
    // Messages have to be on before the scan, since the errors are printed while the string is
    // being read.
    zefErrorMessagesOn();
    testing::internal::CaptureStderr();
    zef_token_value value;
    std::string text = std::string("\"") + GetParam().input + "\"";
    jrwStream* stream = jrwOpenMemory(text.data(), text.size(), "lex", 0);
    {
        // The inner block destroys the lexer before its stream is closed.
        zef_lexer lexer(stream);
        ASSERT_EQ(lexer.next(value), tok::tQUOTED_STRING);
        zefString* s = lexer.take_pending();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->data), static_cast<std::size_t>(s->length)),
                  GetParam().bytes);
        zefFreeString(s);
    }
    jrwClose(stream);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().message);
    zefErrorMessagesOff();
}

// The octal 101 is 64 + 1 = 65, the letter A, and so is hex 41. A bad second hex digit adds
// nothing, so 4G gives 64, the @ sign. A broken octal escape yields its first digit and drops the
// rest up to and including the offending character, so \12yz becomes 1z. A backslash before a line
// break removes both.
INSTANTIATE_TEST_SUITE_P(
    Table, QuotedEscapes,
    testing::Values(escape_case{"a\\\nb", "ab", ""}, escape_case{"\\\"\\\\", "\"\\", ""},
                    escape_case{"\\b\\n\\r\\t", "\b\n\r\t", ""}, escape_case{"\\101", "A", ""},
                    escape_case{"\\0x41", "A", ""}, escape_case{"\\0x4G", "@", "Error in hex string."},
                    escape_case{"\\0xG1", std::string(1, static_cast<char>(63 + 1)), "Error in hex string.\n"},
                    escape_case{"\\8yz", "8z", "Error in octal string.\n"},
                    escape_case{"\\1yz", "1z", "Error in octal string."},
                    escape_case{"\\12yz", "1z", "Error in octal string"},
                    escape_case{"\\q", "q", "Unknown \\ directive.\n"},
                    escape_case{"\\000x", std::string("\0x", 2), ""}));

TEST(ScannerTokens, AdjacentQuotedStringsJoinUntilTheGrammarTakesThem) {
    scanner s("\"a\" /* c */ \"b\" x \"c\"");
    zef_token_value value;
    EXPECT_EQ(s.lexer().next(value), tok::tQUOTED_STRING);
    // The comment between the strings does not separate them: this call adds b to the pending a.
    EXPECT_EQ(s.lexer().next(value), tok::tQUOTED_STRING);
    zefString* joined = s.lexer().take_pending();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(joined->data), 2), "ab");
    zefFreeString(joined);
    // After the take nothing is pending, so the later string is "c" and not "abc".
    EXPECT_EQ(s.all(), (std::vector<token>{name("x"), quoted("c")}));
}

TEST(ScannerState, EveryParseStartsAtLineOneWithNothingPending) {
    const std::string text = "\"a\"\n\n";
    for (int round = 0; round < 2; ++round) {
        scanner s(text);
        zef_token_value value;
        ASSERT_EQ(s.lexer().next(value), tok::tQUOTED_STRING);
        EXPECT_EQ(s.lexer().line(), 1);
        EXPECT_EQ(s.lexer().next(value), tok::end_of_input);
        EXPECT_EQ(s.lexer().line(), 3);
        // The string is never taken; the next scanner must not see it.
    }
    scanner fresh("x");
    EXPECT_EQ(fresh.lexer().take_pending(), nullptr);
}

TEST(ScannerSkips, BracesCountAndQuotedStringsAreSkippedWhole) {
    scanner s("a { b \"}\" } c } d ; e \")\" ) f");
    zef_token_value value;
    // The skip starts as if an opening brace had already been read. The inner pair cancels out,
    // the quoted brace is ignored, and the brace after c ends the block, leaving d as the next
    // token.
    s.lexer().skip_block();
    EXPECT_EQ(s.all().front(), name("d"));
    scanner t("x \";\" ; y ) z");
    // The quoted semicolon does not count. The skip consumes the real one, and the next skip goes
    // on from there to the parenthesis.
    t.lexer().skip_to(';');
    t.lexer().skip_to(')');
    EXPECT_EQ(t.all(), (std::vector<token>{name("z")}));
}

TEST(PmeshConnections, FastReaderTakesTriplesUpToTheClosingBrace) {
    zefGeometry* pmesh = zefCreatePmesh();
    {
        // The text starts after the list's own opening brace. The comma between triples is
        // accepted, and the closing brace stays in the input for the scanner to return.
        scanner s(" {0 1 2}, {3 4 5} } rest");
        EXPECT_EQ(s.lexer().read_pmesh_connections(pmesh), 0);
        EXPECT_EQ(static_cast<zefPmeshData*>(pmesh->data)->connection_count, 2);
        EXPECT_EQ(static_cast<zefPmeshData*>(pmesh->data)->connection_tail->verts[2], 5);
        EXPECT_EQ(s.all(), (std::vector<token>{character('}'), name("rest")}));
    }
    zefErrorMessagesOn();
    testing::internal::CaptureStderr();
    {
        // A name where the third index belongs fails with the first message below.
        scanner bad("{0 1 x}");
        EXPECT_EQ(bad.lexer().read_pmesh_connections(pmesh), 2);
        // All three indices are read, but a fourth number stands where the closing brace must be,
        // which gives the second message.
        scanner open("{0 1 2 3}");
        EXPECT_EQ(open.lexer().read_pmesh_connections(pmesh), 2);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Couldn't read indices within pmesh correctly\n"
              "Syntax error reading pmesh connection list (missing '}')\n");
    zefErrorMessagesOff();
    zefFreeGeometry(pmesh);
}

}  // namespace
