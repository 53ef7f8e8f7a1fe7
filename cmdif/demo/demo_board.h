#pragma once
// Start-up routines the flight and tank demonstrations share: the board
// boot, the interface and its views, the eye placement, the flame effect's
// texels, look-at, and the affine inverse that both keep beside their
// instance matrices.
#include <cstdint>
#include <memory>
#include <vector>

#include "cmdif/records.h"
#include "cmdif/convert/convert.h"
#include "cmdif/demo/demo_environment.h"

namespace demo {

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

// atan2 in degrees; 90 or -90 when x squared is below 0.0001.
float _atan2deg(float y, float x);
// Points the view's matrix from the eye at the target, rolled about its axis.
void look_at(cmdif::QOBview* view, const float eye[3], const float target[3], float roll);

// The host records a demonstration made. The programs never delete them on
// the board; when the frame limit ends a run the host copies are freed here.
class Records {
public:
    cmdif::QOBinstance* keep(cmdif::QOBinstance* r) { return keep_in(instances_, r); }
    cmdif::QOBlight* keep(cmdif::QOBlight* r) { return keep_in(lights_, r); }
    cmdif::QOBmaterial* keep(cmdif::QOBmaterial* r) { return keep_in(materials_, r); }
    cmdif::QOBview* keep(cmdif::QOBview* r) { return keep_in(views_, r); }

private:
    template <typename R>
    static R* keep_in(std::vector<std::unique_ptr<R>>& list, R* r) {
        if (r != nullptr) list.emplace_back(r);
        return r;
    }
    std::vector<std::unique_ptr<cmdif::QOBinstance>> instances_;
    std::vector<std::unique_ptr<cmdif::QOBlight>> lights_;
    std::vector<std::unique_ptr<cmdif::QOBmaterial>> materials_;
    std::vector<std::unique_ptr<cmdif::QOBview>> views_;
};

// out := inverse of the affine m (out may be m).
void affine_inverse(float* out, const float* m);

// A consistency check of a matrix: prints it and its product with its
// affine inverse unless the squares of that product sum to 4 (within 0.01).
void print_matrix(const float* m, const char* title);

// True once the run's frame limit has been reached; the frame loops then
// return instead of leaving through the limit's exit, so that a test running
// the program in its own process sees the board afterwards.
bool frame_limit_reached(platform::ProgramContext& context);

}  // namespace demo
