/*
 * Splits the text form of a file into tokens for a parser. Bytes come through get(), which takes
 * returned bytes before the stream and keeps the line number; next() skips blanks and comments,
 * then hands names, keywords and numbers to scan_word. The contents of quoted strings do not
 * travel with the token: they gather in pending_ until take_pending collects them. skip_block,
 * skip_to and read_pmesh_connections work on the same bytes below the token level, so they start
 * exactly where the last token ended.
 */
#include "filelib/zef_lexer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "filelib/jrw_stream.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_strings.h"
#include "filelib/zef_tokens.h"

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_name_start(int c) {
    return c == '.' || c == '/' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_name_char(int c) { return is_name_start(c) || c == '-' || is_digit(c); }
// Characters that may belong to a name, keyword or number.
bool is_word_char(int c) { return is_name_char(c) || c == '+'; }
bool is_octal(int c) { return c >= '0' && c <= '7'; }
// Takes lower case letters only; -1 stands for any other byte, the 0 of the end of input included.
int hex_value(int c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::size_t digits_at(std::string_view s, std::size_t at) {
    std::size_t n = 0;
    while (at + n < s.size() && is_digit(s[at + n])) ++n;
    return n;
}

// Length of an exponent ('e' or 'E', optional sign, one or more digits) at `at`, or 0.
std::size_t exponent_at(std::string_view s, std::size_t at) {
    // The length counts the 'e' and the sign, 3 for the `e-5` in `1e-5`. Without a digit after
    // them there is no exponent, so `12e+` matches as the number 12.
    if (at >= s.size() || (s[at] != 'e' && s[at] != 'E')) return 0;
    std::size_t i = at + 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t d = digits_at(s, i);
    return d ? i + d - at : 0;
}

struct number_match {
    std::size_t length = 0;
    bool is_float = false;
};

// Finds the longest number at the start of `s`, sign included; length 0 means there is none. A
// point needs a digit on at least one side, so `12.` is a float of length 3 and a lone `.` is no
// number. An exponent makes a float even without a point, as in `1e5`.
number_match match_number(std::string_view s) {
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    std::size_t whole = digits_at(s, i);
    number_match best;
    if (whole) best = {i + whole, false};
    if (whole) {
        if (std::size_t e = exponent_at(s, i + whole)) best = {i + whole + e, true};
    }
    std::size_t point = i + whole;
    if (point < s.size() && s[point] == '.') {
        std::size_t fraction = digits_at(s, point + 1);
        if (whole || fraction) {
            std::size_t end = point + 1 + fraction;
            end += exponent_at(s, end);
            if (end > best.length) best = {end, true};
        }
    }
    return best;
}

std::int32_t to_integer(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)end;
    // Values that do not fit are clamped: 3000000000 becomes 2147483647. A text too long even for
    // long long leaves `value` at 0, so the error code has to be tested and the sign taken from
    // the text.
    if (error == std::errc::result_out_of_range || value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min())
        return s[0] == '-' ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

float to_real(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)end;
    bool negative = !s.empty() && s[0] == '-';
    if (error == std::errc::result_out_of_range) {
        // Too small underflows to zero; too large becomes infinity.
        std::size_t e = s.find_first_of("eE");
        // from_chars reports both directions with the same error and leaves `value` alone, so the
        // sign of the exponent decides: `1e-999` gives 0, `1e999` infinity.
        bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative) value = -value;
    }
    // 1e39 fits a double but not a float, so it becomes infinity here, before the cast.
    if (std::fabs(value) > std::numeric_limits<float>::max()) return negative ? -INFINITY : INFINITY;
    return static_cast<float>(value);
}

}  // namespace

zef_lexer::~zef_lexer() = default;

int zef_lexer::get() {
    int c;
    // Returned bytes come before the end test, because scan_word may give back part of a word
    // after the end of the file was already seen.
    if (!pushback_.empty()) {
        c = static_cast<unsigned char>(pushback_.back());
        pushback_.pop_back();
    } else if (ended_) {
        return 0;
    } else {
        c = jrwGetc(stream_);
        // The end of the file reads as byte 0, and so does everything after
        // a NUL byte.
        if (c <= 0) {
            ended_ = true;
            return 0;
        }
    }
    if (c == '\n') ++line_;
    return c;
}

// Returned bytes come out last in, first out, so several must be given back in reverse order. The
// end is not stored, since ended_ remembers it; a newline is taken off the line count because
// get() will count it again.
void zef_lexer::unget(int byte) {
    if (byte == 0) return;
    if (byte == '\n') --line_;
    pushback_.push_back(static_cast<char>(byte));
}

// Hands over the gathered text once and resets the state, even when memory runs out. NULL means
// that no quoted string was read or that no zefString could be made; an empty quoted string gives
// a zefString on which no data is set.
zefString* zef_lexer::take_pending() {
    if (!has_pending_) return nullptr;
    zefString* string = zefCreateString();
    if (string && !pending_.empty()) {
        auto* data = static_cast<std::uint8_t*>(std::malloc(pending_.size()));
        if (data) {
            std::memcpy(data, pending_.data(), pending_.size());
            zefSetString(string, static_cast<std::int32_t>(pending_.size()), data);
        }
    }
    pending_.clear();
    has_pending_ = false;
    return string;
}

void zef_lexer::skip_comment() {
    // A '*' takes the byte after it; only a '/' there ends the comment, and
    // that byte is not looked at again (so "**/" does not close it).
    for (;;) {
        int c = get();
        if (c == 0) return;
        if (c != '*') continue;
        c = get();
        if (c == 0 || c == '/') return;
    }
}

void zef_lexer::skip_line() {
    for (int c = get(); c != 0 && c != '\n'; c = get()) {
    }
}

// Decodes what follows a backslash and returns the byte, -1 at the end of input, or -2 when
// nothing is to be added. `report` is false for skipped text, which then prints no complaints.
int zef_lexer::scan_escape(bool report) {
    auto complain = [report](const char* message) {
        if (report && zef_error_messages) {
            zef_say("%s", message);
            zef_flush();
        }
    };
    int c = get();
    switch (c) {
    case 0: return -1;
    case '\n': return -2;  // a continued line adds nothing
    case '"': return '"';
    case '\\': return '\\';
    case 'b': return 8;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    default: break;
    }
    if (!is_digit(c)) {
        complain("Unknown \\ directive.\n");
        return c;
    }
    int second = get();
    // The 'x' is tested before the octal digits, so any first digit may open a hex escape: `\0x4a`
    // gives 4 * 16 + 10 = 74.
    if (second == 'x') {
        int high = hex_value(get());
        if (high < 0) {
            // Documented choice: a bad first digit stands for 63, and the
            // second digit is added to it.
            complain("Error in hex string.\n");
            int low = hex_value(get());
            if (low < 0) complain("Error in hex string.");
            return low < 0 ? 63 : 63 + low;
        }
        int low = hex_value(get());
        if (low < 0) {
            complain("Error in hex string.");
            return high * 16;
        }
        return high * 16 + low;
    }
    if (c == '8' || c == '9') {
        complain("Error in octal string.\n");
        return c;
    }
    if (!is_octal(second)) {
        complain("Error in octal string.");
        return c;
    }
    int third = get();
    if (!is_octal(third)) {
        complain("Error in octal string");
        return c;
    }
    // `\101` gives 64 + 0 + 1 = 65. Three octal digits reach 511, so the mask keeps the low byte:
    // `\777` gives 255.
    return ((c - '0') * 64 + (second - '0') * 8 + (third - '0')) & 0xFF;
}

void zef_lexer::scan_quoted(bool keep) {
    // Only the first string since take_pending clears the buffer; later ones are appended, so
    // `"ab" "cd"` is collected as abcd.
    if (keep && !has_pending_) {
        pending_.clear();
        has_pending_ = true;
    }
    for (;;) {
        int c = get();
        if (c == 0 || c == '"') return;
        if (c == '\\') {
            // Escapes are decoded even when the text is dropped, so that an escaped quote does not
            // end the string.
            c = scan_escape(keep);
            if (c == -1) return;
            if (c == -2) continue;
        }
        if (keep) pending_.push_back(static_cast<char>(c));
    }
}

// Reads ahead over every word character, picks the best match at the start and gives the rest
// back. `12abc` yields tINT for 12, and abc is left for the next call.
int zef_lexer::scan_word(int first, zef_token_value& value) {
    std::string window(1, static_cast<char>(first));
    int c;
    for (c = get(); c != 0 && is_word_char(c); c = get()) window.push_back(static_cast<char>(c));
    if (c != 0) unget(c);
    std::string_view s = window;

    std::size_t name_length = 0;
    if (is_name_start(s[0]))
        while (name_length < s.size() && is_name_char(s[name_length])) ++name_length;
    int keyword = name_length ? zef_keyword_code(s.substr(0, name_length)) : 0;
    std::size_t keyword_length = keyword ? name_length : 0;
    constexpr std::string_view two_d = "2D_TEXTURE";  // the one keyword that starts with a digit
    if (s.substr(0, two_d.size()) == two_d) {
        keyword = zef_token::tTWOD_TEXTURE;
        keyword_length = two_d.size();
    }
    number_match number = match_number(s);

    // Longest match; on a tie the keyword, then the name, then the number.
    std::size_t length = 1;
    // Used when nothing matches: a sign without a number, as in `-abc`, is returned as its own
    // byte.
    int code = static_cast<unsigned char>(s[0]);
    if (keyword_length && keyword_length >= name_length && keyword_length >= number.length) {
        length = keyword_length;
        code = keyword;
    } else if (name_length && name_length >= number.length) {
        length = name_length;
        code = zef_token::tSTRING;
    } else if (number.length) {
        length = number.length;
        code = number.is_float ? zef_token::tFLOAT : zef_token::tINT;
    }
    // Goes from the last byte down to the first unused one, so that get() delivers them in their
    // old order.
    for (std::size_t i = window.size(); i-- > length;) unget(window[i]);
    text_.assign(window, 0, length);
    if (code == zef_token::tSTRING) value.text = zefStrDup(text_.c_str());
    if (code == zef_token::tINT) value.integer = to_integer(text_);
    if (code == zef_token::tFLOAT) value.real = to_real(text_);
    return code;
}

int zef_lexer::next(zef_token_value& value) {
    previous_text_.swap(text_);  // every token sets text_ afresh
    for (;;) {
        int c = get();
        switch (c) {
        case 0: text_.clear(); return zef_token::end_of_input;
        case '\t': case '\n': case '\r': case ' ': case ',': continue;
        case '"':
            scan_quoted(true);
            text_ = "\"";
            return zef_token::tQUOTED_STRING;
        case '^': {
            int d = get();
            if (d == 'M') continue;
            unget(d);
            text_ = "^";
            return '^';
        }
        case '/': {
            int d = get();
            if (d == '*') {
                skip_comment();
                continue;
            }
            if (d == '/') {
                // Two slashes directly followed by a name character begin a name, not a comment:
                // `//abc` is a word, `// abc` is skipped. The bytes go back in reverse, `e` before
                // `d`.
                int e = get();
                unget(e);
                if (!is_name_char(e)) {
                    skip_line();
                    continue;
                }
            }
            unget(d);
            break;
        }
        default: break;
        }
        if (is_word_char(c)) return scan_word(c, value);
        text_.assign(1, static_cast<char>(c));
        return c;
    }
}

// Expects the opening brace to be read already, hence depth 1, and consumes the matching closing
// one. Braces inside quoted strings do not count.
void zef_lexer::skip_block() {
    int depth = 1;
    while (depth > 0) {
        int c = get();
        if (c == 0) return;
        if (c == '{') ++depth;
        if (c == '}') --depth;
        if (c == '"') scan_quoted(false);
    }
}

void zef_lexer::skip_to(int byte) {
    for (;;) {
        int c = get();
        // Tested before the quote check, so a search for '"' stops at the first quote.
        if (c == 0 || c == byte) return;
        if (c == '"') scan_quoted(false);
    }
}

// Reads triples such as `{0, 1, 2}` up to the closing brace of the list, which goes back for
// next() to return. The result is 0, or 2 on failure; connections added before a failure stay in
// the pmesh.
int zef_lexer::read_pmesh_connections(zefGeometry* pmesh) {
    auto fail = [](const char* message) {
        if (zef_error_messages) {
            zef_say("%s", message);
            zef_flush();
        }
        return 2;
    };
    auto skip_space = [this] {
        int c;
        do c = get();
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',');
        return c;
    };
    for (;;) {
        int c = skip_space();
        if (c == '}') {
            unget(c);
            return 0;
        }
        if (c != '{') return fail("Syntax error reading pmesh connection list\n");
        std::int32_t index[3];
        for (std::int32_t& i : index) {
            c = skip_space();
            if (!is_digit(c)) return fail("Couldn't read indices within pmesh correctly\n");
            long long n = 0;
            // Clamping at each digit keeps the product far inside long long, so 9999999999 ends as
            // 2147483647.
            for (; is_digit(c); c = get()) n = std::min(n * 10 + (c - '0'), 0x7FFFFFFFLL);
            unget(c);
            i = static_cast<std::int32_t>(n);
        }
        if (skip_space() != '}') return fail("Syntax error reading pmesh connection list (missing '}')\n");
        zefVertList* connection = zefCreateVertList();
        if (!connection) return 2;
        std::memcpy(connection->verts, index, sizeof index);
        // A connection that was not accepted still belongs to this function and is freed here.
        if (zefAddVERTLIST(pmesh, connection) != 0) {
            zefFreeVertList(connection);
            return 2;
        }
    }
}
