#pragma once
// The viewer's fatal errors: one line on the standard output, exit 666.
#include <string>

namespace soar {

[[noreturn]] void fatal(const std::string& message);

}  // namespace soar
