#pragma once
// Death-test helper: the programs print fatal messages on the standard
// output, while a death test matches what the child wrote to the standard
// error stream. Call this first inside the death statement.
#include <unistd.h>

#include <cstdio>

namespace test_support {

inline void stdout_to_stderr() {
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

}  // namespace test_support
