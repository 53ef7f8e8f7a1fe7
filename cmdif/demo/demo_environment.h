#pragma once
// The start-up settings both demonstrations take from their environment:
// display words, boot, geometry and texture directories, and the display
// size that the left display word selects.
#include <cstdint>
#include <string>

#include "platform/program_context.h"

namespace demo {

// The variable read as hexadecimal, or the default after "Defaulting on %s
// to 0x%x\n" when it is unset or not hexadecimal.
std::uint32_t env2hex(const platform::Environment& env, const char* name, std::uint32_t fallback);

// KORAXBIN + name (boot files), or the name when KORAXBIN is unset.
std::string makegexName(const platform::Environment& env, const char* name);
// WUMPATH + name (geometry files), or the name when WUMPATH is unset.
std::string makeWumName(const platform::Environment& env, const char* name);

// How a texture name without any '.' is completed.
enum class TextureExtension { append_rzm, as_given };
// TEXTURE + name, or the name when TEXTURE is unset; with append_rzm, ".rzm"
// is added when the joined path holds no '.' at all.
std::string makeTexName(const platform::Environment& env, const char* name, TextureExtension extension);

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// 1024 x 768 for bit 0x08; 640 x 480 for bit 0x10 or when neither 0x20 nor
// 0x80 is set; 832 x 512 otherwise.
constexpr ScreenSize set_screen_size(std::uint32_t video_word) {
    if (video_word & 0x08) return {1024, 768};
    if ((video_word & 0x10) || !(video_word & (0x20 | 0x80))) return {640, 480};
    return {832, 512};
}

// The display settings of one run.
struct Display {
    std::uint32_t left_word = 0;
    std::uint32_t right_word = 0;
    ScreenSize size;
    float near_distance = 0;
    float far_distance = 0;
};

// The scale argument: "%f" of the text, or `fallback` when it does not scan.
float scan_scale(const char* text, float fallback);

}  // namespace demo
