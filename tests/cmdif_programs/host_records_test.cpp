// The host-record initialisers: what each sets, and the program's end on a
// NULL record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cmdif/convert/host_records.h"
#include "support/death.h"

namespace {

using namespace cmdif;

// In sixteen floats laid out row by row the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
// The comparison is exact, with no tolerance.
bool is_identity(const Matrix m) {
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
    return true;
}

// Fields get telling values before each call, so that a field the initialiser clears can be told
// from one it leaves alone.
TEST(HostRecordInitialisers, SetTheirFieldsAndLeaveTheRest) {
    ConverterVertex other;
    ConverterVertex vertex{1, 2, 3, 1.0f, {4, 5, 6}, 7, 8, &other};
    initVertex(&vertex);
    EXPECT_EQ(vertex.next, nullptr);
    EXPECT_EQ(vertex.u, 7);

    StripRecord strip;
    strip.kind = strip_polygons;
    strip.vertices.resize(3);
    initVstrip(&strip);
    EXPECT_EQ(strip.kind, strip_triangles);
    EXPECT_TRUE(strip.vertices.empty());

    QOBpatch patch{1, 1, 1, 8, "front", "back"};
    initPatch(&patch);
    // One sum covers four fields: 1 + 1 + 1 + 8 = 11 before the call and 0 after it.
    EXPECT_EQ(patch.colours + patch.normals + patch.textured + patch.floats_per_vertex, 0);

    QOBinstance a, b, c;
    a.id = 9;
    a.object = 4;
    a.material = 5;
    a.texture = 6;
    a.on = 1;
    a.effect = 1;
    a.board_words = {11, 12, 13, 14};
    a.nest = &b;
    a.link = &c;
    a.parent = &b;
    a.matrix[3] = 2.0f;
    initInstance(&a);
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.object, 0);
    // Only the two middle words are cleared; the first and the last keep 11 and 14.
    EXPECT_EQ(a.board_words, (std::array<std::int32_t, 4>{11, 0, 0, 14}));
    // The one field here that is set to something other than zero or null: on goes from 1 to 3.
    EXPECT_EQ(a.on, 3);
    EXPECT_EQ(a.effect, 0);
    EXPECT_EQ(a.nest, nullptr);
    EXPECT_EQ(a.link, nullptr);
    EXPECT_EQ(a.parent, nullptr);
    EXPECT_EQ(a.material, 5);
    EXPECT_EQ(a.texture, 6);
    EXPECT_EQ(a.matrix[3], 2.0f);

    QOBview view;
    view.id = 3;
    // Spoils one element off the diagonal and one on it, so the identity checks pass only if
    // initView writes the matrices.
    view.matrix[1] = 5.0f;
    view.inverse[0] = 5.0f;
    view.channel = 2;
    initView(&view);
    EXPECT_EQ(view.id, 0);
    EXPECT_TRUE(is_identity(view.matrix));
    EXPECT_TRUE(is_identity(view.inverse));
    EXPECT_EQ(view.channel, 2);
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(view.auxiliary, nullptr);
    EXPECT_EQ(view.auxiliary->words, (std::array<std::int32_t, 8>{}));

    QOBlight light;
    light.id = 7;
    light.type = 2;
    initLight(&light);
    EXPECT_EQ(light.id, 0);
    EXPECT_EQ(light.type, 2);

    HostObject object{{1, 2, 3}};
    initObject(&object);
    HostLOD lod{{4, 5, 6}};
    initLOD(&lod);
    EXPECT_EQ(std::vector<std::int32_t>(object.words, object.words + 3), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(std::vector<std::int32_t>(lod.words, lod.words + 3), (std::vector<std::int32_t>{0, 0, 0}));
}

// The view's auxiliary record is host memory: its two words go to the board
// as 0, the rest of the image as before.
TEST(HostRecordInitialisers, ViewImageCarriesNoHostAddress) {
    QOBview view;
    // The three words land at bytes 256, 260 and 264 of the image, low byte first, which is why 21
    // and 23 can be read as single bytes below.
    view.tail_words = {21, 22, 23};
    std::uint8_t before[QOBview::wire_size];
    encode(view, before);
    EXPECT_EQ(before[256], 21);
    initView(&view);
    std::uint8_t after[QOBview::wire_size];
    encode(view, after);
    // The OR of the four bytes is 0 only if each of them is 0. Byte 264 still holds 23, so the
    // third word is not touched by initView.
    for (int offset : {256, 260}) EXPECT_EQ(after[offset] | after[offset + 1] | after[offset + 2] | after[offset + 3], 0);
    EXPECT_EQ(after[264], 23);
}

TEST(LinkVertices, ChainsConsecutiveVerticesAndReturnsTheLast) {
    ConverterVertex loose;
    std::vector<ConverterVertex> run(3);
    // A stale link on the last vertex: linkVertices must replace it with null, or the chain would
    // run on past the end of the run.
    run[2].next = &loose;
    EXPECT_EQ(linkVertices(run.data(), 3), &run[2]);
    EXPECT_EQ(run[0].next, &run[1]);
    EXPECT_EQ(run[1].next, &run[2]);
    EXPECT_EQ(run[2].next, nullptr);

    ConverterVertex single;
    single.next = &loose;
    EXPECT_EQ(linkVertices(&single, 1), &single);
    EXPECT_EQ(single.next, nullptr);
    // A count of zero has no last vertex, so the result is null.
    EXPECT_EQ(linkVertices(run.data(), 0), nullptr);
}

TEST(HostRecordInitialisersDeathTest, NullRecordEndsTheProgramNamingTheInitialiser) {
    // Pairs a name with a deferred call. The null call then happens only inside the death check,
    // not while the table is being built.
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"initVertex", [] { initVertex(nullptr); }},     {"initVstrip", [] { initVstrip(nullptr); }},
        {"initPatch", [] { initPatch(nullptr); }},       {"initInstance", [] { initInstance(nullptr); }},
        {"initView", [] { initView(nullptr); }},         {"initLight", [] { initLight(nullptr); }},
        {"initObject", [] { initObject(nullptr); }},     {"initLOD", [] { initLOD(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected text has two spaces before the name, and the name is that of the
        // initialiser called.
        EXPECT_DIES_PRINTING(c.call(), "NULL pointer in  " + std::string(c.name) + "\n");
    }
}

}  // namespace
