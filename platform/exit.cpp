/*
 * Ends the process, letting an installed hook see the exit code first.
 */
#include "exit.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
exit_hook current_hook = nullptr;
}

exit_hook set_exit_hook(exit_hook hook) {
    exit_hook previous = current_hook;
    current_hook = hook;
    return previous;
}

void program_exit(int code) {
    // The hook gets the full code, such as 666, before it is cut to 8 bits.
    if (current_hook) current_hook(code);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(observed_status(code));
}

}  // namespace platform
