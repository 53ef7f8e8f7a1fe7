#pragma once
// Small helpers of the viewer's start-up module: file names prefixed by a
// directory from the environment, a hexadecimal setting with a default, and
// a matrix printout.
#include <cstdint>
#include <string>

#include "lib/core/gex_math_types.h"
#include "platform/program_context.h"

namespace soar {

// `name` after the value of WUMPATH, TEXTURE or KORAXBIN when that is set,
// else `name` unchanged.
std::string makeWumName(const platform::Environment& env, const char* name);
std::string makeTexName(const platform::Environment& env, const char* name);
void makegexName(const platform::Environment& env, std::string& buffer, const char* name);

// The variable read as a hexadecimal number; the default, after "Defaulting
// on %s to 0x%x\n", when it is unset or does not begin with one.
std::uint32_t env2hex(const platform::Environment& env, const char* name, std::uint32_t fallback);

// The title as given, then the four rows as "[ %f, %f, %f, %f ]\n".
void print_matrix(const char* title, const gex_MATRIX matrix);

}  // namespace soar
