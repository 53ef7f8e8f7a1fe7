#pragma once
// The demonstrations' spline paths: the spline file of the viewers, read
// with the plain tangent rule (both tangents half the difference of the
// neighbours, no angle wrapping) and with the reader's progress lines.
#include <memory>

#include "common/spline.h"

namespace demo {

void plain_knot_velocity(cntl_point* prev, cntl_point* k, cntl_point* next);

// The ring of the file, or null after the spline module's message.
std::unique_ptr<SplineRing> read_spline_file(const char* file);

// One path being followed: its ring, the current knot and the parameter.
struct SplinePath {
    std::unique_ptr<SplineRing> ring;
    cntl_point* knot = nullptr;
    float t = 0;
};

// The six channels at the path's parameter.
struct Pose {
    float x = 0, y = 0, z = 0;
    float ax = 0, ay = 0, az = 0;
};
Pose evaluate(const cntl_point& knot, float t);

}  // namespace demo
