/*
 * Translates a file character by character while reading it, either whole or one line at a time.
 */
#include "dos_text.h"

namespace soar {

namespace {

// The next character in text mode, or EOF.
int next_char(std::FILE* file) {
    int c = std::fgetc(file);
    if (c == ctrl_z) return EOF;
    if (c != '\r') return c;
    const int after = std::fgetc(file);
    if (after == '\n') return '\n';
    // Only a CR directly before a line feed is dropped; another character goes back to be read
    // next, so a Ctrl-Z there still ends the text.
    if (after != EOF) std::ungetc(after, file);
    return '\r';
}

}  // namespace

std::string read_dos_text(std::FILE* file) {
    std::string text;
    for (int c = next_char(file); c != EOF; c = next_char(file)) text.push_back(static_cast<char>(c));
    return text;
}

std::optional<std::string> read_dos_line(std::FILE* file, std::size_t limit) {
    std::string line;
    while (line.size() < limit) {
        const int c = next_char(file);
        if (c == EOF) break;
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (line.empty()) return std::nullopt;
    return line;
}

}  // namespace soar
