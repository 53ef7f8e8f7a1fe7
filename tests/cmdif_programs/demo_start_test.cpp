// The demonstrations' start-up settings and their spline reading.
#include <gtest/gtest.h>

#include "cmdif/demo/demo_environment.h"
#include "cmdif/demo/demo_spline.h"
#include "cmdif/tankrun/random_table.h"
#include "support/temp_dir.h"

namespace {

using demo::TextureExtension;

// Works through what the demonstrations need before they can draw: a screen size from the display
// word, numbers and directories from the environment, random values from a table, knots from a
// spline file and view matrices. Each result is compared with numbers worked out by hand.
// Environments are built from lists, so the variables of the machine running the tests play no
// part. Where a function reports on stdout, the exact text is checked too, as falling back to a
// default is otherwise silent.
TEST(DemoStart, TheLeftDisplayWordChoosesTheScreenSize) {
    struct Case {
        std::uint32_t word;
        int width, height;
    };
    for (const Case& c : {Case{0x3208, 1024, 768}, Case{0x3220, 832, 512}, Case{0x3230, 640, 480},
                          Case{0x3201, 640, 480}, Case{0x3281, 832, 512}}) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(demo::set_screen_size(c.word).width, c.width);
        EXPECT_EQ(demo::set_screen_size(c.word).height, c.height);
    }
}

TEST(DemoStart, EnvironmentWordsAreHexadecimalOrTheDefault) {
    // The digits are read as hexadecimal without a 0x in front, so 3208 means 0x3208. One variable
    // is not a number and TRANSPUTER is not set at all; both take the default and say so.
    const auto env = platform::Environment::from_list({{"LEFTMAGIC", "3208"}, {"RIGHTMAGIC", "zz"}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(demo::env2hex(env, "LEFTMAGIC", 0x3201), 0x3208u);
    EXPECT_EQ(demo::env2hex(env, "RIGHTMAGIC", 0x3201), 0x3201u);
    EXPECT_EQ(demo::env2hex(env, "TRANSPUTER", 0x150), 0x150u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Defaulting on RIGHTMAGIC to 0x3201\nDefaulting on TRANSPUTER to 0x150\n");
}

TEST(DemoStart, FileNamesTakeTheirDirectories) {
    const auto none = platform::Environment::from_list({});
    EXPECT_EQ(demo::makeTexName(none, "tank.rzm", TextureExtension::as_given), "tank.rzm");
    // Without a directory the name is returned untouched, and the extension asked for is not added
    // either.
    EXPECT_EQ(demo::makeTexName(none, "defaulty", TextureExtension::append_rzm), "defaulty");
    EXPECT_EQ(demo::makeWumName(none, "F15.w2m"), "F15.w2m");
    EXPECT_EQ(demo::makegexName(none, "rbmon2.btl"), "rbmon2.btl");

    const auto set = platform::Environment::from_list(
        {{"TEXTURE", "c:\\tex\\"}, {"WUMPATH", "geo/"}, {"KORAXBIN", "boot/"}});
    EXPECT_EQ(demo::makeTexName(set, "allovem.rzm", TextureExtension::append_rzm), "c:\\tex\\allovem.rzm");
    EXPECT_EQ(demo::makeTexName(set, "defaulty", TextureExtension::append_rzm), "c:\\tex\\defaulty.rzm");
    EXPECT_EQ(demo::makeTexName(set, "defaulty", TextureExtension::as_given), "c:\\tex\\defaulty");
    EXPECT_EQ(demo::makeWumName(set, "F15.w2m"), "geo/F15.w2m");
    EXPECT_EQ(demo::makegexName(set, "rbmon2.btl"), "boot/rbmon2.btl");
    // The dot is looked for in the whole path and not just in the name, so the one in tex.d/
    // counts as an extension and .rzm is not added.
    const auto dotted = platform::Environment::from_list({{"TEXTURE", "tex.d/"}});
    EXPECT_EQ(demo::makeTexName(dotted, "defaulty", TextureExtension::append_rzm), "tex.d/defaulty");
}

TEST(DemoStart, TheScaleFallsBackWhenItIsNoNumber) {
    EXPECT_EQ(demo::scan_scale("2.5", 0.1f), 2.5f);
    // Text that does not start with a number gives the second argument, not zero.
    EXPECT_EQ(demo::scan_scale("wide", 0.1f), 0.1f);
}

TEST(DemoStart, TheRandomTableStartsAtItsSecondEntryAndWraps) {
    tankrun::RandomTable table;
    EXPECT_EQ(table.next_random(), 0.196f);
    // With the call above this makes 66 calls, which use up entries 1 to 66; the next one wraps to
    // entry 0, the 0.99 skipped at the start.
    for (int i = 2; i < 67; ++i) table.next_random();
    EXPECT_EQ(table.next_random(), 0.99f);
    for (float f : tankrun::random_table) {
        EXPECT_GE(f, 0.011f);
        EXPECT_LE(f, 0.996f);
    }
}

TEST(DemoSplines, BothTangentsAreHalfTheNeighboursDifference) {
    test_support::temp_dir dir;
    // The count comes first, then a position and three angles for each knot.
    const std::string file = dir.file("path.spl", "3\n0 0 0  0 350 0\n10 0 0  0 10 0\n20 0 0  0 30 0\n");
    testing::internal::CaptureStdout();
    auto ring = demo::read_spline_file(file.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "3 cntl points\nmalloced knots\nclosing spline file\npatched up 3 knots\n"
              "approximating velocities\ncomputing cubics\n");
    // A file that could not be read would give no ring, so this must stop the test before the ring
    // is used.
    ASSERT_TRUE(ring);
    // Knot 1 lies between 350 and 30 degrees: no wrapping, the long way.
    EXPECT_EQ((*ring)[1].rot[1], -160.0f);
    // The position uses the same rule: (20 - 0) / 2 = 10.
    EXPECT_EQ((*ring)[1].vel[0], 10.0f);
    // At 0 the curve is at the knot itself, so the pose repeats the second line of the file.
    const demo::Pose p = demo::evaluate((*ring)[1], 0);
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.ay, 10.0f);
}

}  // namespace

#include <cmath>

#include "cmdif/cmdif.h"
#include "cmdif/demo/view_matrices.h"

namespace {

TEST(DemoMatrices, LookAtTurnsTheViewsForwardAxisTowardsTheTarget) {
    const float eye[3] = {5, 2, -3};
    const float targets[][3] = {{5, 2, -13}, {15, 2, -3}, {5, 12, -13}, {-4, -7, 9}, {0, 30, -3.001f}};
    for (const auto& target : targets) {
        SCOPED_TRACE(testing::Message() << target[0] << " " << target[1] << " " << target[2]);
        cmdif::QOBview view;
        demo::look_at(&view, eye, target, 0);
        const float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The third row points backwards, hence the minus. For the target (15, 2, -3) the
        // direction is (10, 0, 0) / 10, so the row must be (-1, 0, 0).
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(-view.matrix[8 + c], d[c] / length, 1e-3f);
        // The last row is the eye as given, not negated or turned, so the matrix places the viewer
        // in the world.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(view.matrix[12 + c], eye[c]);
    }
}

TEST(DemoMatrices, TheConsistencyPrintShowsOnlyAMatrixWithoutInverse) {
    float m[16];
    cmdif::matIdentity(m);
    cmdif::matRotate(m, 30, 1, 1);
    // The scale of 80 and the large offsets leave rounding errors when the matrix is multiplied by
    // its inverse, and these must not set off the print.
    cmdif::matScale(m, 80, 80, 80, 1);
    cmdif::matTranslate(m, -795, -40, 530, 1);
    testing::internal::CaptureStdout();
    demo::print_matrix(m, "tank");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    float flat[16];
    cmdif::matIdentity(flat);
    flat[5] = 0;  // no inverse
    testing::internal::CaptureStdout();
    demo::print_matrix(flat, "flat");
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // output begins with the text.
    EXPECT_EQ(out.rfind("MATRIX flat >>>>>\n [ 1.000, 0.000, 0.000, 0.000 ]\n", 0), 0u) << out;
    EXPECT_NE(out.find("concat with inverse flat >>>>>\n"), std::string::npos);
}

}  // namespace
