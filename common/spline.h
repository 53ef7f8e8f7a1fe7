#pragma once
// Closed camera paths: a ring of knots, one per key pose, each carrying a
// Hermite cubic per channel (three positions, three angles) that runs from
// the knot (t = 0) to the next one (t = 1). A path is followed by keeping a
// knot and a t, evaluating the six cubics at t and stepping t each frame.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct s_cntl_point {
    std::int32_t knot_id = 0;
    float pos[3] = {};
    float vel[3] = {};
    float ang[3] = {};  // pitch (about x), yaw (about y), roll (about z), degrees
    float rot[3] = {};
    float x_pos_cubic[4] = {}, y_pos_cubic[4] = {}, z_pos_cubic[4] = {};
    float x_rot_cubic[4] = {}, y_rot_cubic[4] = {}, z_rot_cubic[4] = {};  // in the order of ang
    s_cntl_point* next = nullptr;
    s_cntl_point* prev = nullptr;
};
typedef s_cntl_point cntl_point;

// The knots of one file, linked into a ring. The knots do not move while the
// ring lives.
class SplineRing {
public:
    explicit SplineRing(std::vector<cntl_point> knots);
    SplineRing(const SplineRing&) = delete;
    SplineRing& operator=(const SplineRing&) = delete;

    cntl_point* first() { return knots_.data(); }
    std::size_t size() const { return knots_.size(); }
    cntl_point& operator[](std::size_t i) { return knots_[i]; }

private:
    std::vector<cntl_point> knots_;
};

// How one knot's tangents are taken from its neighbours (the earlier viewers
// take them their own ways).
using KnotTangents = void (*)(cntl_point* prev, cntl_point* k, cntl_point* next);

// a t^3 + b t^2 + c t + d.
float eval(const float cubic[4], float t);
// Hermite coefficients through p0 (t = 0) and p1 (t = 1) with slopes s0, s1.
void solve_cubic(float out[4], float p0, float p1, float s0, float s1);
void solve_rot_cubic(float out[4], float p0, float p1, float s0, float s1);
// Position tangent from both neighbours; angle tangent from the next knot,
// its difference wrapped into [-180, 180] in steps of 180.
void knot_velocity(cntl_point* prev, cntl_point* k, cntl_point* next);
// The six cubics of a knot towards its next.
void fill_knot(cntl_point* k);
// Moves t by dt along the ring: below 0 onto the previous knot, above 1 onto
// the next, as often as needed; 0 and 1 stay on the knot. A step that is not
// a finite number changes nothing.
cntl_point* walk_spline(cntl_point* k, float* t, float dt);

// The angle difference as the tangent rule wraps it (steps of 180 until it
// lies in [-180, 180]); values that are not finite come back unchanged.
float wrap_angle_step(float d);

// Why a spline file gave no ring.
enum class SplineFailure { none, open, count, first_knot };

// Builds the ring from the knots given (any count from 1 up): links, tangents
// with `tangents`, cubics.
std::unique_ptr<SplineRing> build_spline_ring(std::vector<cntl_point> knots, KnotTangents tangents = knot_velocity);

// At most `count` knots from the stream, each x y z then pitch yaw roll; a
// short knot ends the list.
std::vector<cntl_point> read_knots(std::FILE* file, int count);

// Reads a spline file: the knot count, then x y z pitch yaw roll per knot; a
// short last knot ends the list. On failure prints its reason on the standard
// output ("Failed to open spline file %s\n" when the file does not open) and
// gives null; `why` says which.
std::unique_ptr<SplineRing> init_splines(const char* file, SplineFailure* why = nullptr,
                                         KnotTangents tangents = knot_velocity);
