#pragma once
// The library-wide state of the 1994 library: the OK flag with its error
// latch, the status text, the trace level and the exit path.
#include <cstddef>
#include <cstdint>

namespace gex94 {

constexpr std::size_t status_text_bytes = 256;

extern std::int32_t gex_ok_flag;     // 0 at start; gex_Init sets 1, every detected error clears it
extern std::int32_t gex_error_flag;  // set by every detected error, never cleared
extern char gex_status_text[status_text_bytes];
extern std::int32_t gex_log_level;

using gex_exit_hook = void (*)();
extern gex_exit_hook gex_exit_hook1;
extern gex_exit_hook gex_exit_hook2;
extern gex_exit_hook gex_exit_hook3;
void gex_default_exit_hook();

// The library's error report: clears the OK flag, sets the error flag and
// formats the message into gex_status_text. The message is also printed once
// on the standard error stream, so that a user sees why the library stopped.
void gex_latch_error(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Calls the three exit hooks and ends the program with `status`.
[[noreturn]] void gex_fatal_exit(int status);

// Puts the state back to program start (tests).
void reset_library_state();

}  // namespace gex94
