#pragma once
// The short text naming the last board operation; the remote layer sets it and
// the host-server error message prints it.

// The text itself (empty at start) and the pointer through which it is read.
extern char last_op[256];
extern const char* __lastop;

// Formats the text into last_op (longer text is cut).
void set_last_op(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
