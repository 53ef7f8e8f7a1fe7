#pragma once
// The 1994 viewers' reading of spline files: the shared ring of knots and
// cubics, read with progress lines and with one of two tangent rules. The
// wrapping rule (drift, driftb, driftc, driftd) is the shared one followed by
// a reduction of each knot's angles above 360; the plain rule (drifte,
// driftf, the flight and tank demonstrations) takes both tangents as half the
// difference of the neighbours, with no wrapping at all.
#include <memory>

#include "apps94/drift/drift_build.h"
#include "common/spline.h"

namespace drift {

// The wrapping rule: the shared tangents, then the knot's own angles above
// 360 are brought down by 360 until they are at most 360. The next knot's
// angle is still as read when this knot's rate is taken from it.
void knot_velocity_wrapping(cntl_point* prev, cntl_point* k, cntl_point* next);
// The plain rule: vel and rot are half of next minus prev.
void knot_velocity_plain(cntl_point* prev, cntl_point* k, cntl_point* next);

KnotTangents tangents_of(SplineForm form);

// Reads a spline file as the 1994 viewers do: "%d cntl points\n",
// "malloced knots\n", "closing spline file\n", "patched up %d knots\n",
// "approximating velocities\n", "computing cubics\n". Null when the file does
// not open ("Failed to open spline file %s\n") or gives no knot.
std::unique_ptr<SplineRing> init_splines94(const char* file, SplineForm form);

}  // namespace drift
