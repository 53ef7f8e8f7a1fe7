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

#include <string>

namespace test_support {

// The text as a regular expression that matches it literally.
inline std::string literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace test_support

// The statement ends the program with status 666 (seen as 154) after printing
// `text` (literally) on the standard output.
#define EXPECT_DIES_PRINTING(statement, text)       \
    EXPECT_EXIT(                                    \
        {                                           \
            ::test_support::stdout_to_stderr();     \
            statement;                              \
        },                                          \
        ::testing::ExitedWithCode(154), ::test_support::literal(text))
