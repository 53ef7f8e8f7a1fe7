/*
 * Prints the message as given, adding no newline, then exits.
 */
#include "fatal.h"

#include <cstdio>

#include "platform/exit.h"

namespace soar {

void fatal(const std::string& message) {
    std::fputs(message.c_str(), stdout);
    platform::program_exit(666);
}

}  // namespace soar
