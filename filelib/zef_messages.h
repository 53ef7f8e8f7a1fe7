#pragma once
// The file library's message conventions: every message goes to the standard
// error stream and begins with the name of the operation that prints it.
// Messages marked switchable appear only while error messages are on; the
// binary reader's trace lines only while the trace is on. Both start off.
#include <cstdio>

// The program name that a program's main stores; the library prints it.
extern const char* progName;

extern bool zef_error_messages;
extern bool zef_trace;

void zefErrorMessagesOn();
void zefErrorMessagesOff();
void zefTraceOn();
void zefTraceOff();

// Prints to the standard error stream.
[[gnu::format(printf, 1, 2)]] void zef_say(const char* format, ...);
// The same, only while error messages are on.
[[gnu::format(printf, 1, 2)]] void zef_error(const char* format, ...);
// The same, only while the trace is on.
[[gnu::format(printf, 1, 2)]] void zef_trace_line(const char* format, ...);
// Flushes the standard output and error streams, as many messages require.
void zef_flush();

// The message forms: the operation's name followed by a fixed text.
enum class zef_form { A, B, M };
void zef_form_message(const char* operation, zef_form form, bool switchable);
// " Error! Geometry given is not valid type. geomType %d\n", always printed.
void zef_type_message(const char* operation, int type);
// " error : Geometry is not a sphere/line/text type\n", always printed.
void zef_kind_message(const char* operation, const char* kind);
