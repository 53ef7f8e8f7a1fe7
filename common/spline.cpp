/*
 * Builds closed paths from knots and moves a position along them. A file is read into a list of
 * knots, the list is linked into a ring, and the tangents and then the cubics are worked out once.
 * After that, walk_spline only picks a knot and a t for eval to use. The links are plain pointers
 * into the ring's own vector, so that vector must not grow or be reordered.
 */
#include "spline.h"

#include <cmath>
#include <cstdio>

#include "platform/c_file.h"

SplineRing::SplineRing(std::vector<cntl_point> knots) : knots_(std::move(knots)) {}

float eval(const float c[4], float t) { return c[0] * t * t * t + c[1] * t * t + c[2] * t + c[3]; }

// Solves for a curve that has the given values and slopes at both ends. out[1] is derived from
// out[0], so it has to come last. Going from 0 to 10 with zero slopes gives -20, 30, 0, 0, which
// is 5 at t = 0.5 and 10 at t = 1.
void solve_cubic(float out[4], float p0, float p1, float s0, float s1) {
    out[3] = p0;
    out[2] = s0;
    out[0] = s1 + s0 - 2 * p1 + 2 * p0;
    out[1] = p1 - p0 - s0 - out[0];
}

// Angles take the same arithmetic in this viewer.
void solve_rot_cubic(float out[4], float p0, float p1, float s0, float s1) { solve_cubic(out, p0, p1, s0, s1); }

// The steps are 180, not 360, so 190 becomes 10 and 450 becomes 90.
float wrap_angle_step(float d) {
    if (!std::isfinite(d)) return d;
    // The remainder is exact, so this equals subtracting (or adding) 180 one
    // step at a time, without the steps.
    if (d > 180.0f) {
        const float r = static_cast<float>(std::fmod(static_cast<double>(d), 180.0));
        // Stepwise subtraction stops as soon as it reaches 180, so a multiple such as 360 gives
        // 180, not 0.
        return r == 0.0f ? 180.0f : r;
    }
    if (d < -180.0f) {
        const float r = static_cast<float>(std::fmod(static_cast<double>(d), 180.0));
        return r == 0.0f ? -180.0f : r;
    }
    return d;
}

// Position uses the slope between the two neighbours, while the angles look only at the step
// ahead. In a ring of one knot the neighbours are the knot itself and both tangents are zero.
void knot_velocity(cntl_point* prev, cntl_point* k, cntl_point* next) {
    for (int i = 0; i < 3; ++i) {
        k->vel[i] = (next->pos[i] - prev->pos[i]) * 0.5f;
        k->rot[i] = wrap_angle_step(next->ang[i] - k->ang[i]) * 0.5f;
    }
}

void fill_knot(cntl_point* k) {
    const cntl_point* n = k->next;
    float* pos_cubics[3] = {k->x_pos_cubic, k->y_pos_cubic, k->z_pos_cubic};
    float* rot_cubics[3] = {k->x_rot_cubic, k->y_rot_cubic, k->z_rot_cubic};
    for (int i = 0; i < 3; ++i) {
        solve_cubic(pos_cubics[i], k->pos[i], n->pos[i], k->vel[i], n->vel[i]);
        solve_rot_cubic(rot_cubics[i], k->ang[i], n->ang[i], k->rot[i], n->rot[i]);
    }
}

namespace {

// `steps` knots along the ring, forwards or backwards; whole rounds are
// skipped, so a huge count costs one round at most.
cntl_point* move_along(cntl_point* k, double steps, bool forwards) {
    if (steps > 64) {
        double ring = 1;
        // Counting stops once the ring is longer than the steps, since the remainder would then
        // leave them unchanged.
        for (const cntl_point* p = k->next; p != k && ring <= steps; p = p->next) ++ring;
        steps = std::fmod(steps, ring);
    }
    for (double i = 0; i < steps; ++i) k = forwards ? k->next : k->prev;
    return k;
}

}  // namespace

cntl_point* walk_spline(cntl_point* k, float* t, float dt) {
    const float moved = *t + dt;
    // Tested before anything is written, so a bad step leaves both the knot and t as they were.
    if (!std::isfinite(dt) || !std::isfinite(moved)) return k;
    // As many whole steps as the stepwise rule would take, all at once.
    double result = moved;
    if (moved < 0.0f) {
        // A t of -0.25 takes one step back and becomes 0.75; exactly -1 also takes one step and
        // becomes 0.
        const double steps = std::ceil(-result);
        result = static_cast<float>(result + steps);
        k = move_along(k, steps, false);
    } else if (moved > 1.0f) {
        // Exactly 1 still belongs to the current knot, hence the subtraction: 2.3 moves two knots
        // on with t near 0.3, while 2.0 moves one knot on with t = 1.
        double steps = std::ceil(result - 1.0);
        result = static_cast<float>(result - steps);
        if (result <= 0.0) {  // a value too large to have a fraction
            result += 1.0;
            steps -= 1.0;
        }
        k = move_along(k, steps, true);
    }
    *t = static_cast<float>(result);
    return k;
}

std::unique_ptr<SplineRing> build_spline_ring(std::vector<cntl_point> knots, KnotTangents tangents) {
    if (knots.empty()) return nullptr;
    auto ring = std::make_unique<SplineRing>(std::move(knots));
    const std::size_t n = ring->size();
    for (std::size_t i = 0; i < n; ++i) {
        cntl_point& k = (*ring)[i];
        k.knot_id = static_cast<std::int32_t>(i);
        // Linked only after the knots have moved into the ring, so the pointers refer to the
        // elements it owns. A single knot becomes its own neighbour.
        k.next = &(*ring)[(i + 1) % n];
        // Adding n first keeps the unsigned index from going below zero: with 4 knots, knot 0 gets
        // knot 3.
        k.prev = &(*ring)[(i + n - 1) % n];
    }
    // Every tangent first: a knot's cubics need its next knot's tangents.
    for (std::size_t i = 0; i < n; ++i) tangents((*ring)[i].prev, &(*ring)[i], (*ring)[i].next);
    for (std::size_t i = 0; i < n; ++i) fill_knot(&(*ring)[i]);
    return ring;
}

namespace {

// Lets each failing branch record its reason and return null in one statement; callers may pass no
// place for the reason.
std::unique_ptr<SplineRing> refuse(SplineFailure reason, SplineFailure* why) {
    if (why) *why = reason;
    return nullptr;
}

}  // namespace

std::vector<cntl_point> read_knots(std::FILE* file, int count) {
    // The array grows with the knots that are there, whatever the count says.
    std::vector<cntl_point> knots;
    for (int i = 0; i < count; ++i) {
        cntl_point k;
        // A knot is stored only once all six numbers are read, so one with a position but
        // incomplete angles is dropped entirely.
        if (std::fscanf(file, "%f %f %f", &k.pos[0], &k.pos[1], &k.pos[2]) != 3) break;
        if (std::fscanf(file, "%f %f %f\n", &k.ang[0], &k.ang[1], &k.ang[2]) != 3) break;
        knots.push_back(k);
    }
    return knots;
}

std::unique_ptr<SplineRing> init_splines(const char* file, SplineFailure* why, KnotTangents tangents) {
    if (why) *why = SplineFailure::none;
    platform::CFile f = platform::open_file(file, "r");
    if (!f) {
        std::printf("Failed to open spline file %s\n", file ? file : "(none)");
        return refuse(SplineFailure::open, why);
    }
    int count = 0;
    if (std::fscanf(f.get(), "%d", &count) != 1) {
        std::printf("Spline file %s holds no knot count\n", file);
        return refuse(SplineFailure::count, why);
    }
    if (count <= 0) {
        std::printf("Spline file %s gives %d knots\n", file, count);
        return refuse(SplineFailure::count, why);
    }
    // The count is only an upper limit: a file that announces 10 knots and holds 3 gives a ring of
    // 3.
    std::vector<cntl_point> knots = read_knots(f.get(), count);
    f.reset();
    if (knots.empty()) {
        std::printf("Spline file %s has no complete knot\n", file);
        return refuse(SplineFailure::first_knot, why);
    }
    return build_spline_ring(std::move(knots), tangents);
}
