#pragma once
// The reading of a scene-description file: white-space separated tokens of
// any length, numbers read from the text as decimal (or, for `x`,
// hexadecimal) numbers, and comments to the end of the line. Numbers and
// words may stand on following lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace soar {

class SceneScanner {
public:
    explicit SceneScanner(std::string text) : text_(std::move(text)) {}

    // The next run of non-blank characters (the blanks after it are
    // skipped too); nothing at the end of the file.
    std::optional<std::string> next_token();

    // Each skips blanks first and reads nothing when the text there does not
    // begin with a number of that kind; a hexadecimal number must also end
    // its token.
    std::optional<float> read_float();
    std::optional<std::int32_t> read_int();
    std::optional<std::int32_t> read_hex();
    std::optional<std::string> read_word() { return next_token(); }

    // Drops the characters up to and including the next line end (a line
    // feed or a Ctrl-Z), or to the end of the file.
    void skip_comment();

    bool at_end() const { return pos_ >= text_.size(); }

private:
    void skip_blanks();
    std::size_t digits_from(std::size_t at, bool hex) const;

    std::string text_;
    std::size_t pos_ = 0;
};

// The arguments of one keyword line. Once an argument fails to read, the
// line's later arguments are not read either and stay 0 or empty, so the
// text that failed is read as the next keyword.
class ArgumentReader {
public:
    explicit ArgumentReader(SceneScanner& scanner) : scanner_(scanner) {}

    float f();
    std::int32_t d();
    std::int32_t x();
    std::string s();

    bool complete() const { return !failed_; }

private:
    template <typename T>
    T take(std::optional<T> value);

    SceneScanner& scanner_;
    bool failed_ = false;
};

}  // namespace soar
