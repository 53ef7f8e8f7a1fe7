#pragma once
// The display formats the `video` word names, in the order they are tried.
// soarj and soark know the PAL and RGB formats and run NTSC at 480 lines.
#include <array>
#include <span>
#include <string_view>

#include "lib/core/build_profile.h"

namespace soar {

struct VideoFormat {
    std::string_view word;
    int width;
    int height;
};

constexpr std::array<VideoFormat, 6> video_formats = {{
    {"ntsc", 704, 512},
    {"vga", 640, 480},
    {"hires", 1024, 768},
    {"svga", 832, 512},
    {"nucolor", 640, 480},
    {"kaiser", 832, 256},
}};

constexpr std::array<VideoFormat, 9> video_formats_jk = {{
    {"ntsc", 704, 480},
    {"ntsc_rgb", 704, 480},
    {"vga", 640, 480},
    {"pal", 832, 512},
    {"pal_rgb", 832, 512},
    {"hires", 1024, 768},
    {"svga", 832, 512},
    {"nucolor", 640, 480},
    {"kaiser", 832, 256},
}};

// The size an unknown word falls back to.
constexpr VideoFormat fallback_video = {"", 640, 480};

constexpr std::span<const VideoFormat> video_formats_of(gex::Build b) {
    if (gex::has_short_header(b)) return video_formats_jk;  // soarj, soark
    return video_formats;
}

}  // namespace soar
