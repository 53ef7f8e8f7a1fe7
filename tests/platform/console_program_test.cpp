// A real console program off a terminal: keys from a script on standard
// input, one per frame, and the frame limit ending it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {

std::string slurp(const std::string& name) {
    std::ifstream in(name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int exit_status(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string without_first_line(const std::string& s) { return s.substr(s.find('\n') + 1); }

TEST(ConsoleProgram, ReadsAScriptOnStandardInputAndEndsOnItsEscape) {
    test_support::temp_dir dir;
    const std::string out = dir / "keys";
    EXPECT_EQ(exit_status("printf 'w~\\033[Dz\\n\\033' | " CONSOLE_PROBE " " + out), 0);
    EXPECT_EQ(without_first_line(slurp(out)), "key 119\nkey 0\nkey 75\nkey 122\nkey 13\nkey 27\n");
}

TEST(ConsoleProgram, FrameLimitEndsAProgramThatGetsNoKeys) {
    test_support::temp_dir dir;
    const std::string out = dir / "keys";
    EXPECT_EQ(exit_status("GEX_FRAME_LIMIT=5 " CONSOLE_PROBE " " + out + " < /dev/null"), 0);
    EXPECT_EQ(without_first_line(slurp(out)), "");
    // The fatal path still gives 666 as 154 before the limit.
    EXPECT_EQ(exit_status("printf 'q' | GEX_FRAME_LIMIT=5 " CONSOLE_PROBE " " + out), 154);
}

}  // namespace
