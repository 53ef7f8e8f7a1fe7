/*
 * Formats the file library's diagnostics and sends them to the standard error stream. The variadic
 * printers hand their arguments to one helper together with the state of a switch, while the
 * fixed-text printers write directly. Both switches are plain globals read afresh on each call, so
 * turning one on or off takes effect from the next message.
 */
#include "filelib/zef_messages.h"

#include <cstdarg>

const char* progName = "";
bool zef_error_messages = false;
bool zef_trace = false;

void zefErrorMessagesOn() { zef_error_messages = true; }
void zefErrorMessagesOff() { zef_error_messages = false; }
void zefTraceOn() { zef_trace = true; }
void zefTraceOff() { zef_trace = false; }

namespace {

void print_if(bool on, const char* format, std::va_list args) {
    if (on) std::vfprintf(stderr, format, args);
}

}  // namespace

void zef_say(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    print_if(true, format, args);
    va_end(args);
}

void zef_error(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    print_if(zef_error_messages, format, args);
    va_end(args);
}

void zef_trace_line(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    print_if(zef_trace, format, args);
    va_end(args);
}

void zef_flush() {
    std::fflush(stdout);
    std::fflush(stderr);
}

// M is the fallback of the chain below: a form that is neither A nor B gets the malloc text. With
// switchable false the message appears even while error messages are off.
void zef_form_message(const char* operation, zef_form form, bool switchable) {
    if (switchable && !zef_error_messages) return;
    const char* text = form == zef_form::A   ? " error : NULL pointer given\n"
                       : form == zef_form::B ? " Error! NULL pointer given\n"
                                             : " malloc failure\n";
    std::fprintf(stderr, "%s%s", operation, text);
}

void zef_type_message(const char* operation, int type) {
    std::fprintf(stderr, "%s Error! Geometry given is not valid type. geomType %d\n", operation, type);
}

void zef_kind_message(const char* operation, const char* kind) {
    std::fprintf(stderr, "%s error : Geometry is not a %s type\n", operation, kind);
}
