#pragma once
// Start-up helpers of the 1994 viewers: the word lookup in the configuration
// string, the video formats of this generation, and the name and number
// helpers the viewers carry along.
#include <array>
#include <string>
#include <string_view>

#include "platform/program_context.h"

namespace drift {

// The value after the first occurrence of `word` (as a plain substring) and
// the "~" that follows it: the rest of the string; null when there is none.
const char* find_gex_arg(const char* gex_arg, const char* word);

struct VideoFormat {
    std::string_view word;
    int x_size, y_size;
};

// Tried in this order, each as a prefix of the value of `video`. This
// generation drives NTSC at 480 lines and the kaiser headset at 640 x 480,
// where the current viewer has 512 lines and 832 x 256.
constexpr std::array<VideoFormat, 6> video_formats = {{
    {"ntsc", 704, 480},
    {"vga", 640, 480},
    {"hires", 1024, 768},
    {"svga", 832, 512},
    {"nucolor", 640, 480},
    {"kaiser", 640, 480},
}};

// Sets the screen size from the `video` word: 1 on a known format; 0 for an
// unknown one ("Unknown video format %s\n", 640 x 480) or when the word is
// missing (silently).
int screen_resolution(const char* gex_arg, int* x_size, int* y_size);

// The value of `variable` with `name` appended, or the name unchanged when
// the variable is unset.
std::string make_env_name(const platform::Environment& env, const char* variable, const char* name);
std::string makeWumName(const platform::Environment& env, const char* name);
std::string makeTexName(const platform::Environment& env, const char* name);
void makegexName(const platform::Environment& env, char* buffer, std::size_t size, const char* name);

// The variable read as hexadecimal; unset or unreadable: "Defaulting on %s
// to 0x%x\n" and the default.
unsigned env2hex(const platform::Environment& env, const char* name, unsigned fallback);

}  // namespace drift
