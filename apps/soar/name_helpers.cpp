/*
 * Builds file names from directories kept in environment variables, reads a hexadecimal setting
 * and prints a matrix. The three name functions share one helper and differ in the variable they
 * pass to it; nothing is kept between calls.
 */
#include "name_helpers.h"

#include <cstdio>
#include <cstdlib>

namespace soar {

namespace {

std::string prefixed(const platform::Environment& env, const char* variable, const char* name) {
    const char* dir = env.get(variable);
    return dir ? std::string(dir) + name : std::string(name);
}

}  // namespace

std::string makeWumName(const platform::Environment& env, const char* name) { return prefixed(env, "WUMPATH", name); }

std::string makeTexName(const platform::Environment& env, const char* name) { return prefixed(env, "TEXTURE", name); }

void makegexName(const platform::Environment& env, std::string& buffer, const char* name) {
    buffer = prefixed(env, "KORAXBIN", name);
}

std::uint32_t env2hex(const platform::Environment& env, const char* name, std::uint32_t fallback) {
    const char* value = env.get(name);
    unsigned int n = 0;
    // %x also takes a leading 0x and stops at the first other character, so 1fz gives 0x1f.
    if (value && std::sscanf(value, "%x", &n) == 1) return n;
    std::printf("Defaulting on %s to 0x%x\n", name, fallback);
    return fallback;
}

void print_matrix(const char* title, const gex_MATRIX matrix) {
    std::fputs(title, stdout);
    for (int row = 0; row < 4; ++row)
        std::printf("[ %f, %f, %f, %f ]\n", matrix[row][0], matrix[row][1], matrix[row][2], matrix[row][3]);
}

}  // namespace soar
