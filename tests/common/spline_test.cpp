/*
 * Checks closed rings of knots joined by cubics, from the arithmetic of a single cubic up to a
 * ring read from a file. Bare knots go into build_spline_ring, which links them and derives their
 * tangents and cubics; walk_spline then carries a parameter from knot to knot round the ring. The
 * file cases write text to a temporary directory, read it through init_splines and compare the
 * reason for failure and the printed message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/spline.h"
#include "support/temp_dir.h"

namespace {

// Fills in only the position and the angles. The links, tangents and cubics are left to
// build_spline_ring.
cntl_point knot(float x, float y, float z, float pitch, float yaw, float roll) {
    cntl_point k;
    k.pos[0] = x, k.pos[1] = y, k.pos[2] = z;
    k.ang[0] = pitch, k.ang[1] = yaw, k.ang[2] = roll;
    return k;
}

TEST(Spline, CubicPassesBothEndsWithTheirSlopes) {
    float c[4];
    // The arguments are the values at 0 and 1, then the slopes there. The coefficients come
    // highest power first: here -8, 10, 1, 2, since -8 + 10 + 1 + 2 = 5 and 3 * -8 + 2 * 10 + 1 =
    // -3.
    solve_cubic(c, 2.0f, 5.0f, 1.0f, -3.0f);
    EXPECT_FLOAT_EQ(eval(c, 0), 2.0f);
    EXPECT_FLOAT_EQ(eval(c, 1), 5.0f);
    EXPECT_FLOAT_EQ(c[2], 1.0f);                       // slope at 0
    EXPECT_FLOAT_EQ(3 * c[0] + 2 * c[1] + c[2], -3.0f);  // slope at 1
}

TEST(Spline, AngleStepsWrapBy180) {
    struct Case {
        float d, wrapped;
    };
    // The step is 180, not 360, and stops as soon as the value is within -180 to 180, ends
    // included. So 360 gives 180 and not 0, 360.5 takes two steps to 0.5, and 1000.5 takes five to
    // 100.5.
    const Case cases[] = {{270, 90},  {-270, -90}, {180, 180},  {-180, -180}, {360, 180},
                          {360.5f, 0.5f}, {-360, -180}, {1000.5f, 100.5f}, {45, 45}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(wrap_angle_step(c.d), c.wrapped) << c.d;
    // Values the step-by-step rule could never finish.
    EXPECT_LE(std::fabs(wrap_angle_step(3e30f)), 180.0f);
    // Near 3e30 neighbouring floats lie far more than 180 apart, so subtracting 180 would change
    // nothing. Infinity has no remainder to give and comes back infinite.
    EXPECT_TRUE(std::isinf(wrap_angle_step(std::numeric_limits<float>::infinity())));
}

TEST(Spline, RingTangentsForOneTwoAndThreeKnots) {
    auto one = build_spline_ring({knot(1, 2, 3, 10, 20, 30)});
    ASSERT_TRUE(one);
    cntl_point* k = one->first();
    // A single knot is its own neighbour on both sides, so its tangents are zero and the curve
    // stays at the knot for any parameter.
    EXPECT_EQ(k->next, k);
    EXPECT_EQ(k->prev, k);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(k->vel[i], 0.0f);
    EXPECT_FLOAT_EQ(eval(k->y_pos_cubic, 0.37f), 2.0f);

    auto two = build_spline_ring({knot(0, 0, 0, 0, 0, 0), knot(4, 0, 0, 0, 270, 0)});
    cntl_point* a = two->first();
    EXPECT_EQ(a->next, a->prev);
    EXPECT_FLOAT_EQ(a->vel[0], 0.0f);  // prev and next are the same knot
    EXPECT_FLOAT_EQ(a->next->vel[0], 0.0f);
    EXPECT_FLOAT_EQ(a->rot[1], 45.0f);          // 270 - 180, halved
    EXPECT_FLOAT_EQ(a->next->rot[1], -45.0f);   // -270 + 180, halved

    // The angle cubic runs through the stored values, not the wrapped way.
    auto three = build_spline_ring({knot(0, 0, 0, 0, 350, 0), knot(1, 0, 0, 0, 10, 0), knot(2, 0, 0, 0, 0, 0)});
    cntl_point* s = three->first();
    EXPECT_FLOAT_EQ(eval(s->y_rot_cubic, 0), 350.0f);
    EXPECT_FLOAT_EQ(eval(s->y_rot_cubic, 1), 10.0f);
    // The knots lie in one array in the order given, and the last one links back to the first to
    // close the ring.
    EXPECT_EQ(three->first()[2].next, s);
    EXPECT_EQ(s->prev->knot_id, 2);
}

TEST(Spline, WalkStaysOnOneAndWrapsRoundTheRing) {
    auto ring = build_spline_ring({knot(0, 0, 0, 0, 0, 0), knot(1, 0, 0, 0, 0, 0), knot(2, 0, 0, 0, 0, 0)});
    cntl_point* k0 = ring->first();
    struct Case {
        float t, dt;
        int knot;
        float t_after;
    };
    // A knot holds the range 0 to 1 with both ends included; beyond it the walk moves one knot for
    // each whole unit. From knot 0, 0.5 - 1.5 = -1 goes one knot back and leaves 0 on knot 2,
    // while 0 + 2.5 goes two knots on and leaves 0.5.
    const Case cases[] = {
        {0.5f, 0.5f, 0, 1.0f},   // 1 itself stays on the knot
        {1.0f, 0.25f, 1, 0.25f},
        {0.0f, -0.25f, 2, 0.75f},  // backwards onto the last knot
        {0.0f, 2.5f, 2, 0.5f},     // skips knots
        {0.5f, -1.5f, 2, 0.0f},    // 0 itself stays too
        {0.0f, 3.0f, 2, 1.0f},     // the stepwise rule stops at 1
        {0.0f, 3.25f, 0, 0.25f},   // once round
    };
    for (const Case& c : cases) {
        // walk_spline writes the new parameter back through the pointer, so it works on a copy of
        // the table's value.
        float t = c.t;
        const cntl_point* k = walk_spline(k0, &t, c.dt);
        EXPECT_EQ(k->knot_id, c.knot) << c.t << " + " << c.dt;
        EXPECT_FLOAT_EQ(t, c.t_after) << c.t << " + " << c.dt;
    }
    // Huge and non-finite steps end at once; a non-finite one changes nothing.
    float t = 0.5f;
    EXPECT_EQ(walk_spline(k0, &t, std::numeric_limits<float>::infinity()), k0);
    EXPECT_EQ(t, 0.5f);
    EXPECT_EQ(walk_spline(k0, &t, std::nanf("")), k0);
    EXPECT_EQ(t, 0.5f);
    // A float of this size has no fraction left, so only the range of the result is checked and
    // not the knot it lands on.
    walk_spline(k0, &t, 3e20f);
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
}

TEST(SplineFile, ReadsKnotsAndRefusesFilesWithoutAUsableRing) {
    test_support::temp_dir dir;
    struct Case {
        std::string text;
        std::size_t knots;  // 0: no ring
        SplineFailure why;
        std::string message;
    };
    // The first number is the knot count, followed by six numbers for each knot. The count is an
    // upper limit: fewer complete knots still make a ring, as long as there is at least one.
    const Case cases[] = {
        {"2\n1 2 3  4 5 6\n7 8 9  10 11 12\n", 2, SplineFailure::none, ""},
        {"2\n1 2 3\n4 5 6 7 8 9\n10 11 12\n", 2, SplineFailure::none, ""},  // line breaks inside a knot
        {"5\n1 2 3 4 5 6\n7 8 9 10 11\n", 1, SplineFailure::none, ""},      // short last knot dropped
        {"2000000000\n1 2 3 4 5 6\n", 1, SplineFailure::none, ""},          // a huge count is not trusted
        {"0\n1 2 3 4 5 6\n", 0, SplineFailure::count, "gives 0 knots"},
        {"-4\n", 0, SplineFailure::count, "gives -4 knots"},
        {"knots\n", 0, SplineFailure::count, "holds no knot count"},
        {"", 0, SplineFailure::count, "holds no knot count"},
        {"3\n1 2 3 4 5\n", 0, SplineFailure::first_knot, "has no complete knot"},
    };
    for (const Case& c : cases) {
        const std::string name = dir.file("path.spl", c.text);
        // Starts from a value that none of the cases expects, which shows that init_splines sets
        // the reason on success too.
        SplineFailure why = SplineFailure::open;
        testing::internal::CaptureStdout();
        auto ring = init_splines(name.c_str(), &why);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(why, c.why) << c.text;
        EXPECT_EQ(ring ? ring->size() : 0, c.knots) << c.text;
        // An empty message means that nothing at all may be printed; otherwise the message need
        // only occur somewhere in the output.
        if (c.message.empty()) EXPECT_EQ(out, "") << c.text;
        else EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    const std::string first = dir.file("path.spl", "2\n1 2 3  4 5 6\n7 8 9  10 11 12\n");
    // The reason is optional. The second knot, 7 8 9 10 11 12, shows the order in the file: the
    // position first, then the three angles.
    auto ring = init_splines(first.c_str());
    EXPECT_FLOAT_EQ((*ring)[1].pos[2], 9.0f);
    EXPECT_FLOAT_EQ((*ring)[1].ang[0], 10.0f);
    EXPECT_FLOAT_EQ((*ring)[1].ang[2], 12.0f);

    SplineFailure why{};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(init_splines((dir / "missing.spl").c_str(), &why));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open spline file " + (dir / "missing.spl") + "\n");
    EXPECT_EQ(why, SplineFailure::open);
}

}  // namespace
