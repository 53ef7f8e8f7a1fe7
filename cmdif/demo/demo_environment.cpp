/*
 * Reads start-up settings from environment variables and falls back to a default or the bare name
 * when one is missing. The path builders share one helper that joins directory and name.
 */
#include "cmdif/demo/demo_environment.h"

#include <cstdio>

namespace demo {

std::uint32_t env2hex(const platform::Environment& env, const char* name, std::uint32_t fallback) {
    unsigned value = 0;
    const char* text = env.get(name);
    // Scanning stops at the first character that is not hexadecimal, so "1fz" gives 0x1f; a
    // leading 0x is accepted.
    if (text != nullptr && std::sscanf(text, "%x", &value) == 1) return value;
    std::printf("Defaulting on %s to 0x%x\n", name, fallback);
    return fallback;
}

namespace {
std::string prefixed(const platform::Environment& env, const char* variable, const char* name) {
    const char* directory = env.get(variable);
    // No separator is inserted, so the variable must end with its own slash.
    return directory != nullptr ? std::string(directory) + name : std::string(name);
}
}  // namespace

std::string makegexName(const platform::Environment& env, const char* name) { return prefixed(env, "KORAXBIN", name); }

std::string makeWumName(const platform::Environment& env, const char* name) { return prefixed(env, "WUMPATH", name); }

std::string makeTexName(const platform::Environment& env, const char* name, TextureExtension extension) {
    if (env.get("TEXTURE") == nullptr) return name;
    std::string path = prefixed(env, "TEXTURE", name);
    // The directory's dots count too: "./tex/" with "wall" gets no extension.
    if (extension == TextureExtension::append_rzm && path.find('.') == std::string::npos) path += ".rzm";
    return path;
}

float scan_scale(const char* text, float fallback) {
    float value = 0;
    return text != nullptr && std::sscanf(text, "%f", &value) == 1 ? value : fallback;
}

}  // namespace demo
