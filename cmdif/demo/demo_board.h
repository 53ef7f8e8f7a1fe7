#pragma once
// Start-up routines the flight and tank demonstrations share: the board
// boot, the interface and its views, the eye placement, the flame effect's
// texels, and the frame loops' end at the frame limit.
#include <cstdint>
#include <string>

#include "cmdif/records.h"
#include "cmdif/convert/convert.h"
#include "cmdif/demo/demo_environment.h"

namespace demo {

// Keeps a copy of the program name for the file library, whose messages
// begin with it.
void store_program_name(const char* name);

// The display words from LEFTMAGIC and RIGHTMAGIC (default `default_word`),
// the screen size of the left word, near 12.8 and the given far distance.
Display read_display(const platform::Environment& env, std::uint32_t default_word, float far_distance);

// start_board with the boot files "rbmon2.btl" and "qobrb5.mng" found
// through KORAXBIN, no JTC file, the base from TRANSPUTER (default given),
// link A 1 and no link B.
void boot_renderer(const platform::Environment& env, std::uint32_t default_base);

struct Eyes {
    std::int32_t scene = 0;
    cmdif::QOBview* view1 = nullptr;
    cmdif::QOBview* view2 = nullptr;  // null for a single view
};

void initialize_qob(const Display& display, int channel_a, int channel_b);
Eyes initialize_eyes(const Display& display, int channel_a, int channel_b);
Eyes initialize_all(const Display& display, int channel_a, int channel_b);

// Places a view for the left eye (0), the right eye (1) or alone (-1).
void eyeStuff(cmdif::QOBview* view, int eye);

// Sends the effect texels of the raw file `texture_path` 32 texels a block,
// then converts "flame.w2m" and returns its object id.
std::int32_t load_flames(const platform::Environment& env, const std::string& texture_path,
                         const cmdif::TexturePathFunction& texture_names);

// True once the run's frame limit has been reached; the frame loops then
// return instead of leaving through the limit's exit, so that a test running
// the program in its own process sees the board afterwards.
bool frame_limit_reached(platform::ProgramContext& context);

}  // namespace demo
