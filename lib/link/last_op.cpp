#include "lib/link/last_op.h"

#include <cstdarg>
#include <cstdio>

char last_op[256] = "";
const char* __lastop = last_op;

void set_last_op(const char* format, ...) {
    // Formatted aside first: an argument may be last_op itself.
    char text[sizeof last_op];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::snprintf(last_op, sizeof last_op, "%s", text);
}
