/*
 * Reads words and numbers from a text held in memory, moving one position forward through it. A
 * number is first measured by hand and then converted from those characters; the position moves
 * past it only when both steps succeed, so a failed read loses nothing but the blanks before it.
 * ArgumentReader adds the memory of a failure: after the first one it leaves the scanner alone and
 * returns zeros or empty strings, and complete() tells the caller.
 */
#include "scene_scanner.h"

#include <cctype>
#include <charconv>

#include "apps/soar/dos_text.h"

namespace soar {

namespace {

// isspace is undefined for negative values other than EOF, which a plain char above 127 can have,
// hence the cast.
bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void SceneScanner::skip_blanks() {
    while (pos_ < text_.size() && blank(text_[pos_])) ++pos_;
}

std::size_t SceneScanner::digits_from(std::size_t at, bool hex) const {
    std::size_t end = at;
    while (end < text_.size() && (hex ? hex_digit(text_[end]) : digit(text_[end]))) ++end;
    return end - at;
}

std::optional<std::string> SceneScanner::next_token() {
    skip_blanks();
    if (at_end()) return std::nullopt;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !blank(text_[pos_])) ++pos_;
    std::string token = text_.substr(start, pos_ - start);
    // With the blanks gone, at_end() is true right after the last word even when the file ends in
    // line feeds.
    skip_blanks();
    return token;
}

std::optional<float> SceneScanner::read_float() {
    skip_blanks();
    std::size_t at = pos_;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
    const std::size_t whole = digits_from(at, false);
    at += whole;
    std::size_t fraction = 0;
    if (at < text_.size() && text_[at] == '.') {
        fraction = digits_from(at + 1, false);
        // The point is taken with digits on either side: 5. and .5 are numbers, a lone point is
        // not.
        if (whole > 0 || fraction > 0) at += 1 + fraction;
    }
    if (whole == 0 && fraction == 0) return std::nullopt;
    if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
        std::size_t e = at + 1;
        if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) ++e;
        const std::size_t exponent = digits_from(e, false);
        // An e without digits after it is left unread: 2e gives 2 and the next read starts at the
        // e.
        if (exponent > 0) at = e + exponent;
    }
    std::size_t first = pos_;
    if (text_[first] == '+') ++first;  // from_chars takes no plus sign
    float value = 0;
    const auto [end, ec] = std::from_chars(text_.data() + first, text_.data() + at, value);
    if (ec != std::errc{} || end != text_.data() + at) return std::nullopt;
    pos_ = at;
    return value;
}

std::optional<std::int32_t> SceneScanner::read_int() {
    skip_blanks();
    std::size_t at = pos_;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
    const std::size_t n = digits_from(at, false);
    if (n == 0) return std::nullopt;
    std::size_t first = pos_;
    if (text_[first] == '+') ++first;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text_.data() + first, text_.data() + at + n, value);
    // A number that does not fit, such as 2147483648, reads nothing; 12.5 gives 12 and leaves .5
    // for the next read.
    if (ec != std::errc{}) return std::nullopt;
    pos_ = at + n;
    return value;
}

std::optional<std::int32_t> SceneScanner::read_hex() {
    skip_blanks();
    std::size_t at = pos_;
    bool negative = false;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
    // from_chars takes no 0x prefix, so it is stepped over, but only when a hexadecimal digit
    // follows.
    if (at + 1 < text_.size() && text_[at] == '0' && (text_[at + 1] == 'x' || text_[at + 1] == 'X') &&
        digits_from(at + 2, true) > 0)
        at += 2;
    const std::size_t n = digits_from(at, true);
    if (n == 0) return std::nullopt;
    // A to F begin keywords too: DAMAGE is no number, not 0xDA and "MAGE".
    if (at + n < text_.size() && !blank(text_[at + n])) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text_.data() + at, text_.data() + at + n, value, 16);
    if (ec != std::errc{}) return std::nullopt;
    pos_ = at + n;
    // The value is built unsigned so that all 32 bits can be given: FFFFFFFF returns -1, and -1
    // negates to the same bits.
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

void SceneScanner::skip_comment() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_++];
        if (c == '\n' || c == ctrl_z) return;
    }
}

template <typename T>
T ArgumentReader::take(std::optional<T> value) {
    if (failed_) return T{};
    if (!value) {
        failed_ = true;
        return T{};
    }
    return *value;
}

// The failed_ test stands before the read because take alone would return 0 only after the scanner
// had moved on.
float ArgumentReader::f() { return take(failed_ ? std::nullopt : scanner_.read_float()); }
std::int32_t ArgumentReader::d() { return take(failed_ ? std::nullopt : scanner_.read_int()); }
std::int32_t ArgumentReader::x() { return take(failed_ ? std::nullopt : scanner_.read_hex()); }
std::string ArgumentReader::s() { return take(failed_ ? std::nullopt : scanner_.read_word()); }

}  // namespace soar
