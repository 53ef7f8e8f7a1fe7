#pragma once
// The scanner of the text geometry format: longest match over the format's
// token shapes, keywords only in upper case and only as whole words, quoted
// strings with escapes (adjacent ones join while the grammar has not taken
// the first), comments, and the three skips of the grammar's recovery. Its
// state belongs to one parse: line count, push-back, token text and the
// pending quoted string start afresh for every file.
#include <cstdint>
#include <string>

#include "filelib/zef_model.h"

struct zef_token_value {
    std::int32_t integer = 0;
    float real = 0;
    char* text = nullptr;  // a new copy of a name (tSTRING)
};

class zef_lexer {
public:
    explicit zef_lexer(jrwStream* stream) : stream_(stream) {}
    ~zef_lexer();
    zef_lexer(const zef_lexer&) = delete;
    zef_lexer& operator=(const zef_lexer&) = delete;

    // The next token code, with its value.
    int next(zef_token_value& value);
    int line() const { return line_; }
    // The characters of the last token, and of the one before it (the
    // grammar's look-ahead may already have been read past a keyword).
    const std::string& text() const { return text_; }
    const std::string& previous_text() const { return previous_text_; }

    // Takes the pending quoted string (NULL when there is none).
    zefString* take_pending();

    // Error recovery: skip to the brace that closes the current one, or up
    // to and including the next ';' or ')'. Quoted strings are skipped whole.
    void skip_block();
    void skip_to(int byte);

    // Reads the body of a connection list ("{ i j k }" ...) into the pmesh,
    // up to the closing brace, which stays unread. 0, or 2 on bad input.
    int read_pmesh_connections(zefGeometry* pmesh);

private:
    int get();
    void unget(int byte);
    void skip_comment();
    void skip_line();
    // Scans the rest of a quoted string; `keep` false discards it silently.
    void scan_quoted(bool keep);
    int scan_escape(bool report);
    int scan_word(int first, zef_token_value& value);

    jrwStream* stream_;
    int line_ = 1;
    std::string pushback_;  // read ahead and given back; the last byte is read next
    std::string text_;
    std::string previous_text_;
    std::string pending_;
    bool has_pending_ = false;
    bool ended_ = false;
};
