#pragma once
// The board's readable log: one line per record received and sent. Switched
// on by GEX_BOARD_TRACE: "1" writes to the standard error stream, any other
// value except "0" names a file that lines are appended to.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace board {

// The words of a record from `first` on as " 0x.." each, at most `most` of
// them and " ..." when more follow: what a trace line shows of a record.
std::string trace_words(const std::vector<std::uint8_t>& data, std::size_t first = 0, std::size_t most = 6);

class Trace {
public:
    // Reads GEX_BOARD_TRACE.
    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Writes to `file` from now on (not owned; null switches the trace off).
    void to(std::FILE* file);
    bool on() const { return file_ != nullptr; }
    void line(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

private:
    void close();
    std::FILE* file_ = nullptr;
    bool owned_ = false;
};

}  // namespace board
