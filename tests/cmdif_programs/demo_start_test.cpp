// The demonstrations' start-up settings and their spline reading.
#include <gtest/gtest.h>

#include "cmdif/demo/demo_environment.h"
#include "cmdif/demo/demo_spline.h"
#include "cmdif/tankrun/random_table.h"
#include "support/temp_dir.h"

namespace {

using demo::TextureExtension;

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
    const auto dotted = platform::Environment::from_list({{"TEXTURE", "tex.d/"}});
    EXPECT_EQ(demo::makeTexName(dotted, "defaulty", TextureExtension::append_rzm), "tex.d/defaulty");
}

TEST(DemoStart, TheScaleFallsBackWhenItIsNoNumber) {
    EXPECT_EQ(demo::scan_scale("2.5", 0.1f), 2.5f);
    EXPECT_EQ(demo::scan_scale("wide", 0.1f), 0.1f);
}

TEST(DemoStart, TheRandomTableStartsAtItsSecondEntryAndWraps) {
    tankrun::RandomTable table;
    EXPECT_EQ(table.next_random(), 0.196f);
    for (int i = 2; i < 67; ++i) table.next_random();
    EXPECT_EQ(table.next_random(), 0.99f);
    for (float f : tankrun::random_table) {
        EXPECT_GE(f, 0.011f);
        EXPECT_LE(f, 0.996f);
    }
}

TEST(DemoSplines, BothTangentsAreHalfTheNeighboursDifference) {
    test_support::temp_dir dir;
    const std::string file = dir.file("path.spl", "3\n0 0 0  0 350 0\n10 0 0  0 10 0\n20 0 0  0 30 0\n");
    testing::internal::CaptureStdout();
    auto ring = demo::read_spline_file(file.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "3 cntl points\nmalloced knots\nclosing spline file\npatched up 3 knots\n"
              "approximating velocities\ncomputing cubics\n");
    ASSERT_TRUE(ring);
    // Knot 1 lies between 350 and 30 degrees: no wrapping, the long way.
    EXPECT_EQ((*ring)[1].rot[1], -160.0f);
    EXPECT_EQ((*ring)[1].vel[0], 10.0f);
    const demo::Pose p = demo::evaluate((*ring)[1], 0);
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.ay, 10.0f);
}

}  // namespace
