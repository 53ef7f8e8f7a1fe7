#pragma once
// The short text naming the last board operation; the remote layer sets it and
// the host-server error message prints it.

// Points at a string literal or at the text of set_last_op; never null.
extern const char* last_op;

// Formats the text into a 256-byte buffer (longer text is cut) and points
// last_op at it.
void set_last_op(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
