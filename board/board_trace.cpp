/*
 * Formats record words and writes log lines to one stream, chosen from the environment when a
 * Trace is constructed and replaceable through to(). Without a stream, line() returns at once. The
 * owned_ flag separates a file opened here, which close() has to close, from stderr or a caller's
 * stream, which stays open.
 */
#include "board/board_trace.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace board {

std::string trace_words(const std::vector<std::uint8_t>& data, std::size_t first, std::size_t most) {
    std::string out;
    // Whole words only: a 10-byte record shows two words and its last two bytes are left out.
    const std::size_t words = data.size() / 4;
    std::size_t i = first;
    for (; i < words && i < first + most; ++i) {
        const std::uint8_t* p = &data[4 * i];
        char word[16];
        // The lowest byte comes first: 01 02 00 00 prints as 0x201.
        std::snprintf(word, sizeof word, " 0x%x",
                      static_cast<unsigned>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<unsigned>(p[3]) << 24));
        out += word;
    }
    if (i < words) out += " ...";
    return out;
}

Trace::Trace() {
    const char* setting = std::getenv("GEX_BOARD_TRACE");
    if (!setting || !*setting || std::strcmp(setting, "0") == 0) return;
    if (std::strcmp(setting, "1") == 0) {
        file_ = stderr;
        return;
    }
    file_ = std::fopen(setting, "a");
    owned_ = file_ != nullptr;
    if (!file_) std::fprintf(stderr, "board: cannot open trace file %s\n", setting);
}

Trace::~Trace() { close(); }

void Trace::close() {
    if (owned_ && file_) std::fclose(file_);
    file_ = nullptr;
    owned_ = false;
}

void Trace::to(std::FILE* file) {
    close();
    file_ = file;
}

void Trace::line(const char* format, ...) {
    if (!file_) return;
    std::fputs("board: ", file_);
    std::va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fputc('\n', file_);
    std::fflush(file_);
}

}  // namespace board
