#include "lib/link/last_op.h"

#include <cstdarg>
#include <cstdio>

namespace {
char last_op_text[256];
}

const char* last_op = "";

void set_last_op(const char* format, ...) {
    char text[sizeof last_op_text];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::snprintf(last_op_text, sizeof last_op_text, "%s", text);
    last_op = last_op_text;
}
