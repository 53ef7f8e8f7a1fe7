// The spline file reader, and a walk along whatever ring it builds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/spline.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const test_support::temp_dir dir;
    const std::string path = dir.file("input.spl", std::string(reinterpret_cast<const char*>(data), size));
    const auto ring = init_splines(path.c_str());
    // Without a ring there is no control point to start from.
    if (!ring) return 0;
    cntl_point* k = ring->first();
    float t = 0;
    // The steps go from a fraction of a unit through a backward one to a huge one; each continues
    // from the point and t that the previous walk left.
    for (float dt : {0.25f, 1.5f, -2.75f, 40.0f, 1e30f}) {
        volatile float pose = eval(k->x_pos_cubic, t) + eval(k->z_rot_cubic, t);
        (void)pose;
        k = walk_spline(k, &t, dt);
    }
    return 0;
}
