#pragma once
// Death-test regexes see only the child's standard error, while the fatal
// messages of the library go to its standard output. Calling this first in the
// death statement sends the child's standard output to standard error.
#include <cstdio>
#include <unistd.h>

namespace test_support {

inline void stdout_to_stderr() {
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

}  // namespace test_support
