/*
 * Checks which diagnostic messages get through the level filters, how they are worded, and whether
 * they reach stderr, stdout or a log file. The fixture saves the global warning level and detaches
 * the log file around each test, because both outlive a single call. A test sets the level,
 * selects a build where the channel depends on it, captures the stream around the call and
 * compares the text. The last test covers the build names and family predicates that the
 * build-dependent checks use.
 */
#include <gtest/gtest.h>

#include "lib/core/build_profile.h"
#include "lib/core/warn.h"

#include <cstdio>
#include <string>

namespace {

struct WarnTest : ::testing::Test {
    void SetUp() override {
        saved_level_ = gex_WarningLevel;
        gex_SetWarnLogFile(nullptr);
    }
    // Detaching the log file matters after the log test, which closes its file while it is still
    // registered.
    void TearDown() override {
        gex_WarningLevel = saved_level_;
        gex_SetWarnLogFile(nullptr);
    }
    int saved_level_ = 0;
};

TEST_F(WarnTest, LevelFilterAndPrefix) {
    struct Case {
        int warning_level;
        int message_level;
        const char* expected;
    };
    // A message is printed when its level is not above the warning level: 7 is dropped at 6 and
    // printed at 7. Message levels past 5 have no name of their own and print as UNKNOWN.
    const Case cases[] = {
        {0, 1, ""},
        {1, 1, "gEX Warning (WARN) : x 5\n"},
        {0, 0, "gEX Warning (FATAL) : x 5\n"},
        {5, 2, "gEX Warning (NOTICE) : x 5\n"},
        {5, 3, "gEX Warning (INFO) : x 5\n"},
        {5, 4, "gEX Warning (DEBUG) : x 5\n"},
        {5, 5, "gEX Warning (FP DEBUG) : x 5\n"},
        {9, 6, "gEX Warning (UNKNOWN) : x 5\n"},
        {6, 7, ""},
        {7, 7, "gEX Warning (UNKNOWN) : x 5\n"},
    };
    for (const Case& c : cases) {
        gex_WarningLevel = c.warning_level;
        ::testing::internal::CaptureStderr();
        gex_Warn(c.message_level, "x %d", 5);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected)
            << "warning level " << c.warning_level << ", message level " << c.message_level;
    }
}

TEST_F(WarnTest, LogFileGetsTheSameWords) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    gex_SetWarnLogFile(log);
    gex_WarningLevel = 1;
    ::testing::internal::CaptureStderr();
    // The text ends in its own newline and the printer adds another, which gives the two at the
    // end of the expected string.
    gex_Warn(1, "Attempt to %s", "init NULL list\n");
    gex_Warn(2, "filtered");
    std::string err = ::testing::internal::GetCapturedStderr();

    // The stream was last written, and C requires repositioning before it may be read; this also
    // returns to the first byte.
    std::rewind(log);
    char buffer[256] = {};
    std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, log);
    std::fclose(log);
    EXPECT_EQ(std::string(buffer, n), err);
    EXPECT_EQ(err, "gEX Warning (WARN) : Attempt to init NULL list\n\n");
}

TEST_F(WarnTest, SetWarningLevelTracesAgainstTheOldLevel) {
    gex::ScopedBuild build(gex::Build::soar);
    // The trace is a DEBUG message, level 4, and is filtered before the new level is stored. Going
    // from 4 to 0 therefore prints it, while going from 0 back to 4 prints nothing.
    gex_WarningLevel = 4;
    ::testing::internal::CaptureStderr();
    gex_SetWarningLevel(0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "gEX Warning (DEBUG) : gex_SetWarningLevel\n\n");
    EXPECT_EQ(gex_GetWarningLevel(), 0);

    ::testing::internal::CaptureStderr();
    gex_SetWarningLevel(4);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(WarnTest, OlderBuildsHaveNoEntryTracesAndSoarbAndSoarcKeepTheLinkTraces) {
    gex_WarningLevel = 5;
    for (gex::Build b : gex::all_builds) {
        gex::ScopedBuild build(b);
        ::testing::internal::CaptureStderr();
        gex_trace("gex_Something\n");
        // An entry trace is silent in every older build, a link trace only in the d to k family,
        // so soarb and soarc differ between the two checks.
        EXPECT_EQ(::testing::internal::GetCapturedStderr().empty(), gex::is_older(b)) << gex::build_name(b);
        ::testing::internal::CaptureStderr();
        gex_link_trace("remote Hyperloom FreeMem\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr().empty(), gex::is_d_to_k(b)) << gex::build_name(b);
    }
}

TEST_F(WarnTest, NotifyHasTheOppositeFilter) {
    // gex_notify prints when the message level is at least the warning level, so 1 is dropped and
    // 2 passes. gex_Warn at the same setting would print both.
    gex_WarningLevel = 2;
    ::testing::internal::CaptureStdout();
    gex_notify(1, "parent 0x%x already has child in NestDCS\n", 0x10);
    gex_notify(2, "two %d %d", 3, 4);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "gex_Notify [2] : two 3 4\n");
}

TEST_F(WarnTest, NotifyCutsOverlongMessagesAtItsBuffer) {
    gex_WarningLevel = 0;
    std::string longer(5000, 'a');
    ::testing::internal::CaptureStdout();
    gex_notify(1, "%s", longer.c_str());
    std::string out = ::testing::internal::GetCapturedStdout();
    // Of the 5000 characters 1023 are kept; the prefix and the closing newline do not count
    // towards that limit.
    EXPECT_EQ(out, "gex_Notify [1] : " + std::string(1023, 'a') + "\n");
}

TEST_F(WarnTest, ReportsFollowTheBuildsChannel) {
    // A level 1 message at warning level 1 passes both the filter of gex_Warn and the opposite one
    // of gex_notify, so an empty stream points to the channel and not to the level.
    gex_WarningLevel = 1;
    struct Expect {
        gex::Build build;
        bool report_on_stderr;
        bool node_report_on_stderr;
    };
    const Expect cases[] = {
        {gex::Build::soar, true, true},
        {gex::Build::soarb, true, false},
        {gex::Build::soarc, true, false},
        {gex::Build::soard, false, false},
        {gex::Build::soark, false, false},
    };
    for (const Expect& e : cases) {
        gex::ScopedBuild build(e.build);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        gex_report(1, "r");
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        // Both streams are captured together, so each report must appear on the expected one and
        // leave the other empty.
        EXPECT_EQ(!err.empty(), e.report_on_stderr) << gex::build_name(e.build);
        EXPECT_EQ(!out.empty(), !e.report_on_stderr) << gex::build_name(e.build);

        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        gex_node_report(1, "n");
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(!err.empty(), e.node_report_on_stderr) << gex::build_name(e.build);
        EXPECT_EQ(!out.empty(), !e.node_report_on_stderr) << gex::build_name(e.build);
    }
}

TEST(BuildProfile, NamesRoundTripAndFamiliesMatch) {
    for (gex::Build b : gex::all_builds) EXPECT_EQ(gex::build_from_name(gex::build_name(b)), b);
    EXPECT_FALSE(gex::build_from_name("soarz").has_value());
    EXPECT_FALSE(gex::is_older(gex::Build::soar));
    EXPECT_TRUE(gex::is_bc(gex::Build::soarc));
    // soarc and soard, like soarg and soarh below, lie on either side of a family's edge, where a
    // wrong comparison would show first.
    EXPECT_FALSE(gex::is_d_to_k(gex::Build::soarc));
    EXPECT_TRUE(gex::is_d_to_k(gex::Build::soard));
    EXPECT_TRUE(gex::has_lmodel_tags(gex::Build::soarg));
    EXPECT_FALSE(gex::has_lmodel_tags(gex::Build::soarh));
    EXPECT_TRUE(gex::has_short_header(gex::Build::soarj));
}

}  // namespace
