/*
 * Checks the setters and getters of node properties, mostly by setting a value and reading either
 * the field behind it or the matching getter. Many of them change what they are given: bits are
 * packed, arguments reordered, sizes copied from the pipe table, and some values ignored. Several
 * also read or write globals, which the fixture clears before each test. The remaining tests fix
 * what happens on bad input, which is a fatal exit for some node types and a warning for others,
 * and where the debug trace comes relative to those checks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/core/build_profile.h"
#include "lib/core/library_globals.h"
#include "lib/core/node_init.h"
#include "lib/core/properties.h"
#include "lib/core/texel_packing.h"
#include "support/core_fixture.h"
#include "support/death.h"

namespace {

using gex::Build;

// The pipe table and the bilinear flag are set to zero here after the base set-up, so a window or
// a filter chosen by one test cannot decide the result of another.
struct Properties : test_support::CoreState {
    void SetUp() override {
        CoreState::SetUp();
        for (auto& p : pipes)
            for (auto& v : p) v = 0;
        bilinear_texture = 0;
    }
    template <class T>
    T make(gex_TYPE type) {
        T node;
        node.type_check = type;
        gex_initialiser_of(type)(&node);
        return node;
    }
};

// The axes sit in bits 3 to 5 above the default traversal value 3. Axes 5 give 3 | 5 << 3 = 43,
// and 0xFF is cut to 7, giving 3 | 0x38 = 59. Each set clears the old axes first, so 0 brings back
// 3.
TEST_F(Properties, ReorientAxesPackIntoTheTraversalWord) {
    auto dcs = make<gex_DCS>(gex_type_dcs);
    gex_SetDCSReorientAxes(&dcs, 5);
    EXPECT_EQ(dcs.traversal, 43);
    EXPECT_EQ(gex_GetDCSReorientAxes(&dcs), 5);
    gex_SetDCSReorientAxes(&dcs, 0xFF);  // only the three axis bits are taken
    EXPECT_EQ(dcs.traversal, 3 | 0x38);
    gex_SetDCSReorientAxes(&dcs, 0);
    EXPECT_EQ(dcs.traversal, 3);
}

// The last two arguments of the setter are stored first, and the getter returns the values in
// stored order. Setting 1 2 3 4 5 therefore reads back as 4 5 1 2 3, so the getter's results
// cannot be passed straight back to the setter.
TEST_F(Properties, ViewFogIsStoredInItsOwnOrder) {
    auto view = make<gex_VIEW>(gex_type_view);
    gex_SetViewFog(&view, 5, 1, 2, 3, 4, 5);
    std::int32_t enable;
    float g[5];
    gex_GetViewFog(&view, &enable, &g[0], &g[1], &g[2], &g[3], &g[4]);
    EXPECT_EQ(enable, 5);
    EXPECT_EQ((std::vector<float>(g, g + 5)), (std::vector<float>{4, 5, 1, 2, 3}));
}

TEST_F(Properties, ViewTakesItsWindowSizeFromThePipeTable) {
    auto view = make<gex_VIEW>(gex_type_view);
    // The window is set before the pipe is chosen, so the table already holds 640 by 480 when the
    // view takes its size from it.
    gex_SetPipeWindow(2, 0, 0, 640, 480);
    gex_SetViewPipe(&view, 2);
    EXPECT_EQ(view.pipe, 2);
    EXPECT_FLOAT_EQ(view.x_size, 640.0f);
    EXPECT_FLOAT_EQ(view.y_size, 480.0f);
    std::int32_t x0, y0, x1, y1;
    gex_GetPipeWindow(2, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x1, 640);
    float px0, py0, px1, py1;
    gex_GetViewPort(&view, &px0, &py0, &px1, &py1);
    // Still the default edge: choosing a pipe changes the view's size, not its viewport.
    EXPECT_EQ(px1, 1.0f);
}

TEST_F(Properties, PipeOutsideTheTableIsFatalEverywhere) {
    auto view = make<gex_VIEW>(gex_type_view);
    const char* message = "^invalid pipe identifier\n$";
    // Pipes run from 0 to 7, so 8 is the first one too many. The comma joins the redirection and
    // the call into one expression, which lets both run in the child process.
    EXPECT_EXIT((test_support::stdout_to_stderr(), gex_SetPipeWindow(8, 0, 0, 1, 1)), ::testing::ExitedWithCode(154),
                message);
    std::int32_t v;
    EXPECT_EXIT((test_support::stdout_to_stderr(), gex_GetPipeWindow(-1, &v, &v, &v, &v)),
                ::testing::ExitedWithCode(154), message);
    EXPECT_EXIT((test_support::stdout_to_stderr(), gex_SetViewPipe(&view, 8)), ::testing::ExitedWithCode(154),
                message);
}

TEST_F(Properties, NullNodesAreFatalWithTheirMessages) {
    struct Row {
        const char* message;
        void (*call)();
    };
    // The messages differ from node to node in wording and capitals, and the texmap one ends
    // without a newline, so each is matched from start to end. Lambdas without captures fit the
    // plain function pointer, and every row dies in a child of its own.
    const Row rows[] = {
        {"^NULL dcs in setDCSmatrix\n$", [] { gex_MATRIX m{}; gex_SetDCSMatrix(nullptr, m); }},
        {"^NULL dcs in getDCSreorientaxes\n$", [] { gex_GetDCSReorientAxes(nullptr); }},
        {"^NULL zone\n$", [] { gex_SetZoneAllViewsOn(nullptr); }},
        {"^NULL view\n$", [] { gex_ZONE z; gex_SetZoneViewOn(&z, nullptr); }},
        {"^NULL view\n$", [] { gex_SetZoneViewOn(nullptr, nullptr); }},  // the view is tested first
        {"^NULL instance\n$", [] { gex_SetInstanceVisibility(nullptr, 1); }},
        {"^NULL Object\n$", [] { gex_GetObjectLodFadeRange(nullptr); }},
        {"^NULL light\n$", [] { gex_SetLightType(nullptr, 1); }},
        {"^NULL view\n$", [] { gex_SetViewClipPlanes(nullptr, 1, 2); }},
        {"^NULL texmap$", [] { gex_SetTexmapEdgeSize(nullptr, 1, 1); }},
    };
    for (const Row& r : rows)
        EXPECT_EXIT((test_support::stdout_to_stderr(), r.call()), ::testing::ExitedWithCode(154), r.message);
}

TEST_F(Properties, NullMaterialsAndRampsWarnAndChangeNothing) {
    gex_WarningLevel = 1;
    // Marker values: a getter given a null material must warn and leave the caller's variables
    // alone.
    float r = 7, g = 7, b = 7;
    ::testing::internal::CaptureStderr();
    gex_SetMaterialDiffuse(nullptr, 1, 2, 3);
    gex_GetMaterialAmbient(nullptr, &r, &g, &b);
    EXPECT_EQ(gex_GetMaterialTexture(nullptr), nullptr);
    gex_SetRampComponents(nullptr, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "gEX Warning (WARN) : attempt to manipulate NULL material\n\n"
              "gEX Warning (WARN) : attempt to manipulate NULL material\n\n"
              "gEX Warning (WARN) : attempt to manipulate NULL material\n\n"
              "gEX Warning (WARN) : attempt to manipulate NULL ramp\n\n");
    EXPECT_EQ(r, 7);
}

TEST_F(Properties, ZoneBitsFollowEachViewsIdMask) {
    auto zone = make<gex_ZONE>(gex_type_zones);
    std::vector<gex_VIEW> views;
    for (int i = 0; i < 6; ++i) views.push_back(make<gex_VIEW>(gex_type_view));
    gex_SetZoneAllViewsOff(&zone);
    // The bit comes from the view's id, not from its place in the vector. The sixth view has id 1
    // << 5 = 32, so it shares no bit with the first view's 1.
    gex_SetZoneViewOn(&zone, &views[5]);
    EXPECT_EQ(zone.view_enable, 32);
    EXPECT_EQ(gex_GetZoneView(&zone, &views[5]), 1);
    EXPECT_EQ(gex_GetZoneView(&zone, &views[0]), 0);  // a later view shares no bit with the first
    gex_SetZoneAllViewsOn(&zone);
    gex_SetZoneViewOff(&zone, &views[1]);
    // All views on is -1, every bit set; taking out the second view, id 2, leaves ~2.
    EXPECT_EQ(zone.view_enable, ~2);
    gex_SetZoneBitmask(&zone, 9);
    EXPECT_EQ(gex_GetZoneBitmask(&zone), 9);
}

// Properties are chosen by number: here 6 reaches magnify, 5 minify and 10 bitslice. Setting
// magnify also updates a global flag, 1 for value 10 and 0 for value 9, so the last texture set
// decides it.
TEST_F(Properties, TextureMagnifyDrivesTheBilinearUploadFlag) {
    auto texture = make<gex_TEXTURE>(gex_type_texture);
    gex_SetTextureProperty(&texture, 6, 10);
    EXPECT_EQ(bilinear_texture, 1);
    EXPECT_EQ(texture.magnify, 10);
    gex_SetTextureProperty(&texture, 6, 9);
    EXPECT_EQ(bilinear_texture, 0);
    gex_SetTextureProperty(&texture, 5, 14);
    gex_SetTextureProperty(&texture, 10, 3);
    gex_SetTextureProperty(&texture, 1, 4);  // accepted, stored nowhere
    EXPECT_EQ(texture.minify, 14);
    EXPECT_EQ(texture.bitslice, 3);
    EXPECT_EQ(texture.wrap_u, 0);
    // The getter gives 0 for this property although 14 is stored, so the stored value has to be
    // read from the field.
    EXPECT_EQ(gex_GetTextureProperty(&texture, 5), 0);
}

TEST_F(Properties, IllegalTexturePropertiesWarn) {
    gex_WarningLevel = 1;
    auto texture = make<gex_TEXTURE>(gex_type_texture);
    // The accepted numbers have a hole: 9 is refused although 10 is taken. The number is printed
    // as unsigned hex, so -1 appears as 0xffffffff.
    for (int property : {9, 0, 11, -1}) {
        ::testing::internal::CaptureStderr();
        gex_SetTextureProperty(&texture, property, 1);
        gex_GetTextureProperty(&texture, property);
        char expected[256];
        std::snprintf(expected, sizeof expected,
                      "gEX Warning (WARN) : Illegal property 0x%x in gex_SetTextureProperty\n\n"
                      "gEX Warning (WARN) : Illegal property 0x%x in gex_GetTextureProperty\n\n",
                      property, property);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
    }
}

TEST_F(Properties, GeogroupWireframeAndDecal) {
    auto g = make<gex_GEOGROUP>(gex_type_geogroup);
    g.draw_mode = 5;
    gex_SetGeogroupWireframe(&g, 7);
    // Wireframe is the single bit 0x1000 beside the draw mode: 5 becomes 0x1005 and goes back to 5
    // when it is cleared. Any non-zero argument counts as on, so 7 reads back as 1.
    EXPECT_EQ(g.draw_mode, 0x1005);
    EXPECT_EQ(gex_GetGeogroupWireframe(&g), 1);
    gex_SetGeogroupWireframe(&g, 0);
    EXPECT_EQ(g.draw_mode, 5);
    gex_SetGeogroupDecalDisplace(&g, -3);
    EXPECT_FLOAT_EQ(g.decal_offs, -3.0f);
    g.decal_offs = -2.7f;
    // The getter cuts towards zero; rounding down would give -3.
    EXPECT_EQ(gex_GetGeogroupDecalDisplace(&g), -2);
    gex_SetGeogroupMaterialLockOn(&g);
    EXPECT_EQ(gex_GetGeogroupMaterialLock(&g), 1);
    EXPECT_EQ(gex_GetGeogroupWireframe(nullptr), 0);
}

// The two counts passed in have no effect on what is read back.
TEST_F(Properties, GeometryDiceIsAlwaysEight) {
    auto geometry = make<gex_GEOMETRY>(gex_type_geometry);
    gex_SetGeometryDice(&geometry, 3, 4);
    std::int16_t u = 0, v = 0;
    gex_GetGeometryDice(&geometry, &u, &v);
    EXPECT_EQ(u, 8);
    EXPECT_EQ(v, 8);
}

// In soar each object has its own table of 16 ranges, and an index outside it is ignored on
// writing and read as 0. In soard the index goes to a global table of 32 shared by all objects,
// while the object keeps the last range it was given, whatever the index. After 250, 300 and 350
// it therefore holds 350, and entry 0 still has its -1.
TEST_F(Properties, LodRangesBySoarAndByTheOlderBuilds) {
    {
        auto object = make<gex_OBJECT>(gex_type_object);
        gex_SetObjectLodRange(&object, 3, 100.0f);
        gex_SetObjectLodRange(&object, 16, 5.0f);  // outside the table: nothing
        EXPECT_FLOAT_EQ(gex_GetObjectLodRange(&object, 3), 100.0f);
        EXPECT_FLOAT_EQ(gex_GetObjectLodRange(&object, 16), 0.0f);
        EXPECT_FLOAT_EQ(gex_GetObjectLodRange(&object, -1), 0.0f);
    }
    gex::ScopedBuild build(Build::soard);
    auto object = make<gex_OBJECT>(gex_type_object);
    gex_SetObjectLodRange(&object, 31, 250.0f);
    gex_SetObjectLodRange(&object, 32, 300.0f);  // the table has 32 entries: only the object's range
    gex_SetObjectLodRange(&object, -5, 350.0f);
    EXPECT_FLOAT_EQ(lod_transitions[31], 250.0f);
    EXPECT_FLOAT_EQ(lod_transitions[0], -1.0f);
    EXPECT_FLOAT_EQ(gex_GetObjectLodRange(&object), 350.0f);
    EXPECT_FLOAT_EQ(gex_GetObjectLodRange(nullptr), 0.0f);
}

TEST_F(Properties, EntryTracesOnlyInSoar) {
    gex_WarningLevel = 4;
    // Made before the capture starts, so that anything the initialiser traces stays out of the
    // compared text.
    auto view = make<gex_VIEW>(gex_type_view);
    ::testing::internal::CaptureStderr();
    gex_SetViewClipPlanes(&view, 1, 2);
    // Leaves two lines, the entry trace and then one with the values, while the clip planes leave
    // one.
    gex_SetViewPort(&view, 1, 2, 3, 4);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "gEX Warning (DEBUG) : gex_SetViewClipplanes\n\n"
              "gEX Warning (DEBUG) : gex_SetViewPort\n\n"
              "gEX Warning (DEBUG) : gex_SetViewPort 1.000000 2.000000 3.000000 4.000000\n\n");
    gex::ScopedBuild build(Build::soarb);
    ::testing::internal::CaptureStderr();
    gex_SetViewClipPlanes(&view, 1, 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Rows whose own text stands in for the entry trace still trace first: a
// wrong or NULL node is reported after the trace, not in place of it.
TEST_F(Properties, RowTracesComeBeforeTheChecks) {
    gex_WarningLevel = 4;
    auto dcs = make<gex_DCS>(gex_type_dcs);
    // Passes a DCS off as a geometry. The check goes by the tag stored in the node, so the cast
    // does not hide the mismatch.
    auto* as_geometry = reinterpret_cast<gex_GEOMETRY*>(&dcs);
    checktypes = 1;
    // The pattern holds the trace first and the type error after it, so it fails if the check runs
    // before the trace.
    EXPECT_EXIT(gex_SetGeometryDice(as_geometry, 3, 4), ::testing::ExitedWithCode(154),
                "gex_SetGeometryDice 3 4\n\n.*expected geometry found dcs");
    checktypes = 0;
    int buffer[4];
    char expected[128];
    // The trace prints the pointer as a 32-bit number, so the expected text must cut the address
    // in the same way on a 64-bit host.
    std::snprintf(expected, sizeof expected, "gEX Warning (DEBUG) : gex_GetTexmapTexels2D texels 0x%x u 5 v 6\n\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(buffer)));
    EXPECT_DIES_PRINTING(gex_GetTexmapTexels2D(nullptr, buffer, 5, 6), std::string(expected) + "NULL texmap");
}

TEST_F(Properties, TypeChecksOnlyInSoarWithTheFlagSet) {
    auto dcs = make<gex_DCS>(gex_type_dcs);
    auto* as_view = reinterpret_cast<gex_VIEW*>(&dcs);  // a wrong node passed by a caller
    // The flag must be on, since gex_check_type lets mismatches pass while it is 0.
    checktypes = 1;
    EXPECT_EXIT(gex_GetViewPipe(as_view), ::testing::ExitedWithCode(154), "expected view found dcs");
}

}  // namespace
