#include "exit.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void program_exit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(observed_status(code));
}

}  // namespace platform
