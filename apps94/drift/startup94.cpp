/*
 * Finds words in the configuration string, turns its video word into a screen size, and makes
 * names and numbers from environment variables. Lookups return pointers into the caller's string,
 * not copies, so that string must outlive them.
 */
#include "apps94/drift/startup94.h"

#include <cstdio>
#include <cstring>

namespace drift {

const char* find_gex_arg(const char* gex_arg, const char* word) {
    if (!gex_arg || !word) return nullptr;
    const char* at = std::strstr(gex_arg, word);
    if (!at) return nullptr;
    // The tilde is sought from the word onwards: "a~1 video~vga" gives "vga" for video. A tilde
    // with nothing after it counts as no value.
    const char* tilde = std::strchr(at, '~');
    if (!tilde || tilde[1] == '\0') return nullptr;
    return tilde + 1;
}

int screen_resolution(const char* gex_arg, int* x_size, int* y_size) {
    const char* value = find_gex_arg(gex_arg, "video");
    // Without the word both sizes keep what the caller had in them.
    if (!value) return 0;
    for (const VideoFormat& f : video_formats) {
        if (std::strncmp(value, f.word.data(), f.word.size()) == 0) {
            *x_size = f.x_size;
            *y_size = f.y_size;
            return 1;
        }
    }
    std::printf("Unknown video format %s\n", value);
    *x_size = 640;
    *y_size = 480;
    return 0;
}

std::string make_env_name(const platform::Environment& env, const char* variable, const char* name) {
    const char* prefix = env.get(variable);
    // The programs kept these in 256-byte buffers.
    std::string out = prefix ? std::string(prefix) + name : std::string(name);
    if (out.size() > 255) out.resize(255);
    return out;
}

std::string makeWumName(const platform::Environment& env, const char* name) {
    return make_env_name(env, "WUMPATH", name);
}

std::string makeTexName(const platform::Environment& env, const char* name) {
    return make_env_name(env, "TEXTURE", name);
}

void makegexName(const platform::Environment& env, char* buffer, std::size_t size, const char* name) {
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "%s", make_env_name(env, "KORAXBIN", name).c_str());
}

unsigned env2hex(const platform::Environment& env, const char* name, unsigned fallback) {
    const char* value = env.get(name);
    unsigned n = 0;
    char rest = 0;
    // The %c catches trailing text: "1f" converts one item and is accepted, "1fz" converts two and
    // falls back.
    if (value && std::sscanf(value, "%x%c", &n, &rest) == 1) return n;
    std::printf("Defaulting on %s to 0x%x\n", name, fallback);
    return fallback;
}

}  // namespace drift
