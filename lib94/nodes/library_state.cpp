/*
 * Holds the flags, status text, trace level and exit hooks that the library shares. An error
 * clears gex_ok_flag, which callers test before they work.
 */
#include "lib94/nodes/library_state.h"

#include <cstdarg>
#include <cstdio>

#include "platform/exit.h"

namespace gex94 {

std::int32_t gex_ok_flag = 0;
std::int32_t gex_error_flag = 0;
char gex_status_text[status_text_bytes] = {};
std::int32_t gex_log_level = 0;

void gex_default_exit_hook() {}

// The hooks start as a function that does nothing, so gex_fatal_exit can call them without a null
// test.
gex_exit_hook gex_exit_hook1 = gex_default_exit_hook;
gex_exit_hook gex_exit_hook2 = gex_default_exit_hook;
gex_exit_hook gex_exit_hook3 = gex_default_exit_hook;

void gex_latch_error(const char* format, ...) {
    gex_ok_flag = 0;
    gex_error_flag = 1;
    std::va_list args;
    va_start(args, format);
    // Longer messages are cut to 255 characters plus the terminator.
    std::vsnprintf(gex_status_text, sizeof gex_status_text, format, args);
    va_end(args);
    // Without this line the library would stop silently: every later call
    // does nothing and only gex_Status tells why.
    std::fprintf(stderr, "gex: %s", gex_status_text);
}

void gex_fatal_exit(int status) {
    gex_exit_hook1();
    gex_exit_hook2();
    gex_exit_hook3();
    platform::program_exit(status);
}

// The exit hooks keep their current values.
void reset_library_state() {
    gex_ok_flag = 0;
    gex_error_flag = 0;
    gex_status_text[0] = '\0';
    gex_log_level = 0;
}

}  // namespace gex94
