#pragma once
// The 1994 fly-through viewer in its six builds: start-up from the command
// line and the configuration string, the library with its file paths, the one
// view, the scene file, the scrolling textures and the endless frame loop.
#include <array>
#include <string_view>

#include "apps94/drift/camera94.h"
#include "apps94/drift/drift_build.h"
#include "apps94/drift/scene94.h"
#include "platform/program_context.h"

namespace drift {

struct ScrollRates {
    std::string_view texture;
    float first, second;
};

// driftd, drifte and driftf scroll only the first three.
constexpr std::array<ScrollRates, 21> scroll_table = {{
    {"sky_tex", 0.13f, 0.0373f}, {"plant", 0.1f, 0.913f},    {"plant4", 0.6f, 0.0f},
    {"water1", -0.01f, -0.03f},  {"water2", -0.02f, -0.07f}, {"water3", -0.03f, -0.1f},
    {"water4", -0.04f, -0.13f},  {"water5", -0.05f, -0.17f}, {"water6", -0.06f, -0.2f},
    {"water7", -0.07f, -0.23f},  {"water8", -0.08f, -0.27f}, {"water9", -0.09f, -0.3f},
    {"water-1", 0.01f, -0.03f},  {"water-2", 0.02f, -0.07f}, {"water-3", 0.03f, -0.1f},
    {"water-4", 0.04f, -0.13f},  {"water-5", 0.05f, -0.17f}, {"water-6", 0.06f, -0.2f},
    {"water-7", 0.07f, -0.23f},  {"water-8", 0.08f, -0.27f}, {"water-9", 0.09f, -0.3f},
}};
constexpr std::size_t short_scroll_count = 3;

class DriftViewer {
public:
    DriftViewer(platform::ProgramContext& context, const DriftBuild& build);

    // The whole program; leaves only through program_exit.
    [[noreturn]] void main();

    // The state the tests look at while the program runs or after it ended.
    const Camera94& camera() const { return camera_; }
    gex94::gex_VIEW* eye() const { return eye_; }
    gex94::gex_ZONE* zone() const { return zone_; }
    const LoadedScene& scene() const { return scene_; }
    float near_clip() const { return near_clip_; }
    float far_clip() const { return far_clip_; }
    int x_size() const { return x_size_; }
    int y_size() const { return y_size_; }

private:
    [[noreturn]] void nain();
    gex94::gex_ZONE* initialize_all(const char* string, int stereo, float fog_start);
    gex94::gex_ZONE* initialize_eyes(int stereo, float fog_start);
    void scroll_textures();
    void camera_step();
    void eyeStuff(gex94::gex_VIEW* view);

    platform::ProgramContext& context_;
    const DriftBuild& build_;
    const char* progname_ = nullptr;
    const char* gex_arg_ = nullptr;
    int x_size_ = 0, y_size_ = 0;
    float near_clip_ = 4.0f, far_clip_ = 2000.0f;
    gex94::gex_VIEW* eye_ = nullptr;
    gex94::gex_VIEW* rye_ = nullptr;
    gex94::gex_ZONE* zone_ = nullptr;
    Camera94 camera_;
    LoadedScene scene_;
};

// The library's edition and geometry reading for the build.
void select_library_for(const DriftBuild& build);

// The body of every viewer executable: the build by its name, the library
// set up for it, then the program.
int run_drift(platform::ProgramContext& context, std::string_view build_name);

}  // namespace drift
