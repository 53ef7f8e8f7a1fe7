#pragma once
// The single way out of a program on a fatal error. DOS took the full exit
// code; a POSIX parent sees its low 8 bits, so 666 arrives as 154.

namespace platform {

// Flushes the standard streams, runs the registered exit handlers and ends
// the process.
[[noreturn]] void program_exit(int code);

// A harness that runs a program's code in its own process (the fuzz targets)
// takes the fatal exits itself: the hook is called first and must not return
// (it throws). Returns the previous hook; null restores the plain exit.
using exit_hook = void (*)(int code);
exit_hook set_exit_hook(exit_hook hook);

// The status a parent process observes for an exit code.
constexpr int observed_status(int code) { return code & 0xFF; }

}  // namespace platform
