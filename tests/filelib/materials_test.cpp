// Textures, materials and ramps: comparisons, the one-name-per-file adds,
// hooks, generated names, copies and joining files.
#include <gtest/gtest.h>

#include "filelib/zef_accessors.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_materials.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"
#include "filelib/zef_strings.h"

namespace {

// The name goes through zefStrDup because the record takes over the string and frees it with
// itself. The caller owns the returned material until an add accepts it or a hook refuses it.
zefMaterial* material(const char* name) {
    zefMaterial* m = zefCreateMaterial();
    m->name = zefStrDup(name);
    return m;
}

// Gives each test two empty files. The add hook and the message switch are set without naming a
// file, so a test that changes them would affect later tests if TearDown did not put them back.
class files : public testing::Test {
protected:
    // File a is freed unconditionally, so a test must leave it alive. File b may have been used up
    // by a join, and the test then sets b to null so that it is not freed twice.
    void TearDown() override {
        zefFreeFile(a);
        if (b) zefFreeFile(b);
        zefSetMaterialAddHook(nullptr);
        zefErrorMessagesOff();
    }
    zefFile* a = zefCreateFile("a.w2m");
    zefFile* b = zefCreateFile("b.w2m");
};

TEST_F(files, SameNameKeepsTheFirstAndReportsDifferencesOnly) {
    zefErrorMessagesOn();
    zefMaterial* first = material("m");
    ASSERT_EQ(zefAddMaterial(a, first), first);
    zefMaterial* same = material("m");
    // Messages are on here, so the empty capture proves that a duplicate with equal values is
    // dropped silently. The only sign of it is that the first record comes back instead of the new
    // one.
    testing::internal::CaptureStderr();
    EXPECT_EQ(zefAddMaterial(a, same), first);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    zefMaterial* different = material("m");
    // One changed diffuse component is enough to turn the silent duplicate into a reported one.
    // The first record still wins.
    different->diffuse[1] = 0.5f;
    testing::internal::CaptureStderr();
    EXPECT_EQ(zefAddMaterial(a, different), first);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zefAddMaterial Error! 2 materials with the same name [m]\nbut different characturistics in file "
              "[a.w2m]. NEW MATERIAL IGNORED\n");
    // An add that answers with the older record leaves the rejected one with the caller, so both
    // duplicates have to be freed here.
    zefFreeMaterial(same);
    zefFreeMaterial(different);
}

TEST(Compare, FourthComponentsScopeAndUnusedDetailMapsDoNotCount) {
    zefMaterial* x = material("m");
    zefMaterial* y = material("m");
    // The fourth ambient component and the scope may differ and the materials still compare as
    // equal. The fourth specular component does count, as the next comparison shows.
    y->ambient[3] = 9;
    y->scope = 1;
    EXPECT_EQ(zefCmpMaterial(x, y), 0);
    y->specular[3] = 2;
    EXPECT_EQ(zefCmpMaterial(x, y), 1);
    zefFreeMaterial(x);
    zefFreeMaterial(y);

    zefTexture* s = zefCreateTexture();
    zefTexture* t = zefCreateTexture();
    // Only s has a detail map, yet the two textures are equal while the detail mode is the one
    // they were created with. Once both modes are 1, the same difference counts.
    s->detail_map = zefStrDup("one");
    EXPECT_EQ(zefCmpTexture(s, t), 0);
    s->detail_mode = t->detail_mode = 1;
    EXPECT_EQ(zefCmpTexture(s, t), 1);
    zefFreeTexture(s);
    zefFreeTexture(t);

    zefRamp* p = zefCreateRamp();
    zefRamp* q = zefCreateRamp();
    q->second[2] = 1;
    EXPECT_EQ(zefCmpRamp(p, q), 1);
    zefFreeRamp(p);
    zefFreeRamp(q);
}

TEST_F(files, AddingARecordOfAnotherFileMovesIt) {
    zefMaterial* m = material("m");
    // The material is now linked into b. Adding it to a must first take it out of b, or both files
    // would free it at teardown.
    zefAddMaterial(b, m);
    EXPECT_EQ(zefAddMaterial(a, m), m);
    EXPECT_EQ(b->material_head, nullptr);
    EXPECT_EQ(m->file, a);
}

int refuse(zefMaterial*) { return 1; }
int allow(zefMaterial*) { return 0; }

// A hook answer of 1 makes the add return null and free the material. That is why the refused one
// can be created in the call and needs no cleanup, and why no list holds it afterwards.
TEST_F(files, HookAnsweringOneRefusesAndFrees) {
    zefSetMaterialAddHook(refuse);
    EXPECT_EQ(zefAddMaterial(a, material("m")), nullptr);
    EXPECT_EQ(a->material_head, nullptr);
    zefSetMaterialAddHook(allow);
    EXPECT_NE(zefAddMaterial(a, material("m")), nullptr);
}

TEST_F(files, UnnamedMaterialIsNamedFromItsValues) {
    zefMaterial* m = zefCreateMaterial();
    // The ambient values appear in the expected name in thousandths: 0.5 gives G500 and 0.25 gives
    // B250, while a full 1 is written as max. The specular 0.5 becomes S50 and its fourth
    // component 10 becomes P10.
    const float ambient[4] = {1, 0.5f, 0.25f, 0};
    const float specular[4] = {0.5f, 0.5f, 0.5f, 10};
    zefSetMaterialAmbient(m, ambient);
    zefSetMaterialSpecular(m, specular);
    ASSERT_EQ(zefAddUnnamedMaterial(a, m), m);
    EXPECT_STREQ(m->name, "RmaxG500B250S50P10Os");
}

// Both reports appear although this test has not switched messages on. The material without a name
// is not taken over by the failed add, so it is freed here.
TEST_F(files, MissingNameIsReportedWithThePosition) {
    zefMaterial* m = zefCreateMaterial();
    testing::internal::CaptureStderr();
    EXPECT_EQ(zefAddMaterial(a, m), nullptr);
    EXPECT_EQ(zefAddTexture(a, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zefAddMaterial Error! NULL material name pointer given\nzefAddTexture Error! NULL pointer given\n");
    zefFreeMaterial(m);
}

TEST_F(files, JoinMovesEverythingAndFreesTheSource) {
    zefAddObject(b, zefCreateObject());
    zefTexture* t1 = zefCreateTexture();
    t1->name = zefStrDup("t1");
    zefTexture* t2 = zefCreateTexture();
    t2->name = zefStrDup("t2");
    zefAddTexture(b, t1);
    zefAddTexture(b, t2);
    zefAddMaterial(a, material("shared"));
    // Both files now hold a material named "shared", so the join meets the same one-name-per-file
    // rule as an ordinary add.
    zefAddMaterial(b, material("shared"));  // dropped by the join, and freed
    EXPECT_EQ(zefJoinFile(a, b), 0);
    // The join has freed the source file, so the pointer is cleared to keep TearDown from freeing
    // it again.
    b = nullptr;
    EXPECT_EQ(a->texture_head, t1);
    EXPECT_EQ(a->texture_tail, t2);
    EXPECT_EQ(t2->file, a);
    // Equal head and tail mean that the list has one member, so the second "shared" was not linked
    // in.
    EXPECT_EQ(a->material_head, a->material_tail);
    ASSERT_NE(a->object_head, nullptr);
    EXPECT_EQ(a->object_head->file, a);
}

// Joining moves the records and then frees the source, which for one and the same file would
// destroy the destination. The call answers 1 and leaves the list as it was.
TEST_F(files, JoinOfAFileWithItselfIsRefused) {
    zefAddMaterial(a, material("m"));
    EXPECT_EQ(zefJoinFile(a, a), 1);
    EXPECT_NE(a->material_head, nullptr);
}

TEST(Copy, KeepsTheDestinationsLinksAndCopiesTexts) {
    zefFile* f = zefCreateFile("f");
    zefMaterial* kept = material("kept");
    zefAddMaterial(f, kept);
    zefMaterial* source = material("source");
    source->ramp_name = zefStrDup("ramp");
    // The destination is already linked into f. The copy must bring over the values without
    // replacing those links, or f could no longer reach or free its records properly.
    ASSERT_EQ(zefCpyMaterial(kept, source), 0);
    EXPECT_EQ(kept->file, f);
    EXPECT_STREQ(kept->ramp_name, "ramp");
    // Equal text at different addresses shows that the string was duplicated. With a shared
    // pointer, freeing both records below would free it twice.
    EXPECT_NE(kept->ramp_name, source->ramp_name);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zefCpyTexture(nullptr, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zefCpyTexture Error! NULL pointer given\n");
    zefFreeMaterial(source);
    zefFreeFile(f);
}

}  // namespace
