/*
 * Checks the frame limit by itself and then as part of a program context. A limit is made from a
 * text value and counts calls to frame_begins(), ending the process when one call too many
 * arrives, so that case runs as a death test in a child process.
 */
#include <gtest/gtest.h>

#include "platform/frame_limit.h"
#include "platform/program_context.h"

namespace {

TEST(FrameLimit, UnsetOrUnreadableChangesNothing) {
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile.
    for (const char* value : {static_cast<const char*>(nullptr), "", "ten", "-3", "5x"}) {
        platform::FrameLimit limit = platform::FrameLimit::from_value(value);
        EXPECT_FALSE(limit.limit()) << (value ? value : "unset");
        for (int i = 0; i < 100; ++i) limit.frame_begins();
    }
}

TEST(FrameLimitDeathTest, EndsWithStatusZeroAfterTheLastFrame) {
    platform::FrameLimit limit = platform::FrameLimit::from_value("3");
    // With a limit of 3 the fourth call exits with status 0. The closing $ rejects any output
    // after the third frame.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 3; ++i) limit.frame_begins();
            std::fprintf(stderr, "three frames ran\n");
            limit.frame_begins();
            std::fprintf(stderr, "a fourth began\n");
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "three frames ran\n$");
}

TEST(ProgramContext, CarriesArgumentsEnvironmentAndConsole) {
    platform::ScriptedKeyboard kb("k");
    platform::ScriptedMouse mouse;
    // The keyboard and mouse are declared first so that they outlive the context that refers to
    // them.
    platform::ProgramContext ctx({"soar", "scene.scn"},
                                 platform::Environment::from_list({{"gexarg", "video~vga"}, {"GEX_FRAME_LIMIT", "2"}}),
                                 kb, mouse);
    EXPECT_EQ(ctx.argc(), 2);
    EXPECT_STREQ(ctx.argv()[1], "scene.scn");
    EXPECT_EQ(ctx.argv()[2], nullptr);
    EXPECT_STREQ(ctx.getenv("gexarg"), "video~vga");
    EXPECT_EQ(ctx.getenv("TRANSPUTER"), nullptr);
    EXPECT_EQ(ctx.frame_limit().limit(), 2);
    EXPECT_EQ(&platform::current_keyboard(), &kb);
    EXPECT_EQ(&platform::current_mouse(), &mouse);
    ctx.frame_begins();
    EXPECT_EQ(kb.frames(), 1);
}

}  // namespace
