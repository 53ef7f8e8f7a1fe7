// gextest through the program seam: its fixed scene and the frames it draws,
// checked on the board's twin, and the objects it cannot do without.
#include "program_fixture.h"

#include <cmath>

#include "support/block_writer.h"

namespace test_apps94 {
namespace {

class GexTestRun : public ProgramTest {
protected:
    RunResult run_frames(int frames) {
        frame_limit(frames);
        return run_gextest();
    }
    float board_opacity() const {
        const std::vector<std::uint32_t> twin = twin_image(gextest_->material());
        EXPECT_EQ(twin, host_image(gextest_->material()));
        // remote, type, texture, emissive, ambient, diffuse, then opacity.
        return as_float(twin.at(12));
    }
};

TEST_F(GexTestRun, FadesTheMaterialAndSpinsTheObjectOnTheBoard) {
    struct Case {
        int frames;
        float opacity;
    };
    // The first frame at half opacity; near the top of the wave opaque.
    for (const Case c : {Case{1, 0.5f}, Case{2, std::sin(1.0f / 22) * 0.505f + 0.5f}, Case{33, 1.0f}}) {
        const RunResult r = run_frames(c.frames);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("test is go\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("gex_test_1\n"), std::string::npos);
        EXPECT_EQ(board()->draws(), c.frames);
        EXPECT_NEAR(board_opacity(), c.opacity, 1e-6) << c.frames;
        EXPECT_EQ(twin_image(gextest_->spinning_dcs()), host_image(gextest_->spinning_dcs()));
    }
    // The material wears the object's texture, which scrolls.
    gex94::gex_TEXTURE* texture = gextest_->material()->texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_FLOAT_EQ(texture->rate_u, 0.43f);
    EXPECT_EQ(twin_image(texture), host_image(texture));
}

TEST_F(GexTestRun, StaysOpaqueForTwentyFramesPerStepAtTheTop) {
    run_frames(52);
    EXPECT_NEAR(board_opacity(), 1.0f, 1e-6);
    // Frame 33 took f to 32 and the hold counter began; twenty frames later f moves on.
    EXPECT_EQ(gextest_->frames(), 52);
}

TEST_F(GexTestRun, RunsWithoutAConfigurationString) {
    env_.unset("gexarg");
    const RunResult r = run_frames(2);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(board()->draws(), 2);
}

TEST_F(GexTestRun, MissingPartsOfTheObjectStopTheProgram) {
    using test_support::block_writer;
    using test_support::body;
    namespace id = quf::id;
    const std::string geometry = (std::filesystem::path(dir_.path()) / "geometry" / "little.q2f").string();
    struct Case {
        const char* what;
        test_support::bytes file;  // empty: no file
        const char* message;
    };
    const Case cases[] = {
        {"no file", {}, "No LOD in object little\n"},
        {"no material",
         block_writer().magic().begin(id::object).begin(id::patch).end().end().trailer().bytes_written(),
         "No front material in object little\n"},
        {"untextured material",
         block_writer()
             .magic()
             .begin(id::material)
             .leaf(id::name, body().str("bare"))
             .end()
             .begin(id::object)
             .begin(id::patch)
             .leaf(id::f_material, body().u8(1).str("bare"))
             .end()
             .end()
             .trailer()
             .bytes_written(),
         "No texture on the material of object little\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(geometry);
        if (!c.file.empty()) test_support::write_file(geometry, c.file);
        const RunResult r = run_frames(5);
        EXPECT_EQ(r.status, 666) << c.what;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_EQ(board()->draws(), 0) << c.what;
    }
}

}  // namespace
}  // namespace test_apps94
