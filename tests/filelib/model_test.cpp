// The file model: defaults, the list families, node blocks, counting, LOD
// references, surfaces, joins and hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "filelib/zef_accessors.h"
#include "filelib/zef_count.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_materials.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"
#include "filelib/zef_strings.h"

namespace {

// A file with one object, one LOD and one patch, freed with the test.
class model : public testing::Test {
protected:
    // Each record is linked to its parent, so freeing the file releases the whole tree and a test
    // frees only what it has kept out of it.
    void SetUp() override {
        file = zefCreateFile("model");
        object = zefCreateObject();
        lod = zefCreateLOD();
        patch = zefCreatePatch();
        zefAddObject(file, object);
        zefAddLOD(object, lod);
        zefAddPatch(lod, patch);
    }
    // The hooks and the message switch apply beyond this file, so they are reset for the tests
    // that follow.
    void TearDown() override {
        zefFreeFile(file);
        zefSetObjectAddHook(nullptr);
        zefSetPatchAddHook(nullptr);
        zefErrorMessagesOff();
    }
    // Hands the same pointer back so that a geometry can be created, linked and kept in one
    // expression. From then on the patch owns it.
    zefGeometry* add(zefGeometry* g) {
        zefAddGeometry(patch, g);
        return g;
    }
    // The new vertices belong to g. Its type must accept vertices, since the result of the add is
    // not looked at here.
    void add_vertices(zefGeometry* g, int n) {
        for (int i = 0; i < n; ++i) zefAddVertex(g, zefCreateVertex());
    }

    zefFile* file = nullptr;
    zefObject* object = nullptr;
    zefLOD* lod = nullptr;
    zefPatch* patch = nullptr;
};

TEST(FileModel, NewFileHasTheHeaderDefaultsAndNothingCounted) {
    zefFile* f = zefCreateFile("x");
    int major, minor;
    EXPECT_EQ(zefGetFileVersion(f, &major, &minor), 0);
    // Packs both numbers into one check: major 2 and minor 1 give 2 * 10 + 1 = 21.
    EXPECT_EQ(major * 10 + minor, 21);
    EXPECT_EQ(f->scale, 1.0f);
    EXPECT_EQ(f->precision, 0);
    EXPECT_EQ(f->unit, 0);
    EXPECT_EQ(f->comment, nullptr);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The year is kept as years since 1900, modulo 256, and the month runs from 1 to 12, whereas
    // tm_mon starts at 0.
    EXPECT_EQ(f->year, local.tm_year % 256);
    EXPECT_EQ(f->month, local.tm_mon + 1);
    // A counter of -1 means "not counted yet", which keeps it apart from a counted zero. The
    // getters rely on this to report contents that have not been counted.
    for (int c : f->counters) EXPECT_EQ(c, -1);
    zefFreeFile(f);

    zefLOD* lod = zefCreateLOD();
    // An in_distance of -1 marks an LOD whose distances were not given. The counting test relies
    // on it to tell the implicit LOD from a real one.
    EXPECT_EQ(lod->in_distance, -1.0f);
    EXPECT_EQ(lod->out_distance, 0.0f);
    zefFreeLOD(lod);
    zefPatch* p = zefCreatePatch();
    EXPECT_EQ(p->surface.line_width, 1);
    EXPECT_EQ(p->surface.draw_mode, 0);
    zefFreePatch(p);
}

TEST_F(model, UnlinkMovesTheTailAndAMemberOutsideListsIsLeftAlone) {
    zefGeometry* a = add(zefCreatePolygon());
    zefGeometry* b = add(zefCreatePolygon());
    EXPECT_EQ(zefGetPrevGeometry(a), nullptr);
    EXPECT_EQ(zefGetPrevGeometry(b), a);
    EXPECT_EQ(zefUnlinkGeometry(b), 0);
    // Removing the last member has to move the tail back to a. A stale tail would make the next
    // add link onto a geometry that is no longer in the patch.
    EXPECT_EQ(patch->geometry_tail, a);
    // Unlinking a second time succeeds and does nothing, so a caller need not know whether the
    // record is still in a list.
    EXPECT_EQ(zefUnlinkGeometry(b), 0);  // no longer in a list
    EXPECT_EQ(zefGetPrevGeometry(b), nullptr);
    EXPECT_EQ(zefUnlinkGeometry(a), 0);
    EXPECT_EQ(patch->geometry_head, nullptr);
    EXPECT_EQ(patch->geometry_tail, nullptr);
    zefFreeGeometry(a);
    zefFreeGeometry(b);  // in no patch: freed without touching a list
}

// The vertex starts as the first of two in the strip. Adding it to the mesh leaves one vertex on
// each side, so the count has to move together with the links and the owner pointer.
TEST_F(model, AddingANodeOfAnotherOwnerMovesItAndItsCount) {
    zefGeometry* a = add(zefCreateTristrip());
    zefGeometry* b = add(zefCreatePmesh());
    add_vertices(a, 2);
    zefVertex* moved = zefGetFrstVERTEX(a);
    EXPECT_EQ(zefAddVertex(b, moved), 0);
    EXPECT_EQ(zefGetVertexCount(a), 1);
    EXPECT_EQ(zefGetVertexCount(b), 1);
    // The cast is valid because b was made by zefCreatePmesh. The data pointer has a different
    // layout for other geometry types.
    EXPECT_EQ(static_cast<zefPmeshData*>(b->data)->vertex_tail, moved);
    EXPECT_EQ(moved->geometry, b);
}

// The error results differ by call: the head getter gives null, the count gives -1, and the add
// gives 1 for a null vertex but 4 for a geometry that takes none.
TEST_F(model, WrongGeometryTypesAreReportedWithTheirType) {
    zefGeometry* spheres = add(zefCreateSphereList());
    zefGeometry* line = add(zefCreateLine());
    testing::internal::CaptureStderr();
    EXPECT_EQ(zefGetFrstVERTEX(spheres), nullptr);
    EXPECT_EQ(zefGetVertexCount(line), -1);
    EXPECT_EQ(zefAddVertex(line, nullptr), 1);
    zefVertex* v = zefCreateVertex();
    // This failure is reported under the name zefGetVertexHead, which accounts for the third
    // expected message. The null vertex before it adds no message at all.
    EXPECT_EQ(zefAddVertex(line, v), 4);
    // The refused vertex was not taken over, so it is still the test's to free.
    zefFreeVertex(v);
    EXPECT_EQ(zefGetVertexCount(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zefGetVertexHead Error! Geometry given is not valid type. geomType 72\n"
              "zefGetVertexCount Error! Geometry given is not valid type. geomType 74\n"
              "zefGetVertexHead Error! Geometry given is not valid type. geomType 74\n"
              "zefGetVertexCount error : NULL pointer given\n");
}

TEST_F(model, UnlinkOfANodeNotInItsListLeavesTheCount) {
    zefGeometry* g = add(zefCreatePolygon());
    add_vertices(g, 2);
    zefVertex* stray = zefCreateVertex();
    stray->geometry = g;  // claims an owner whose list does not hold it
    // The call succeeds, but the count may drop only when the node was really found in the list.
    // Trusting the owner pointer alone would leave 1 here with two vertices still linked.
    EXPECT_EQ(zefUnlinkVertex(stray), 0);
    EXPECT_EQ(zefGetVertexCount(g), 2);
    zefFreeVertex(stray);
}

// The three nodes share one allocation, and its count says how many are still in use. Freeing a
// node unlinks it from the line and lowers that count, and the last one releases the memory.
TEST_F(model, NodeBlocksGoWithTheirLastNode) {
    zefGeometry* g = add(zefCreateLine());
    zefLineNode* nodes = zefCreateLineNodeBlock(3);
    ASSERT_NE(nodes, nullptr);
    for (int i = 0; i < 3; ++i) zefAddLine(g, nodes + i);
    EXPECT_EQ(nodes[0].block->count, 3);
    // The middle node goes first, to show that the order of freeing does not matter. Reading
    // nodes[0].block afterwards is valid because two nodes still keep the block alive.
    zefFreeLineNode(nodes + 1);
    EXPECT_EQ(nodes[0].block->count, 2);
    EXPECT_EQ(zefGetLineNodeCount(g), 2);
    zefFreeLineNode(nodes + 0);
    zefFreeLineNode(nodes + 2);  // the block goes here; the sanitizer build checks it
    // Only the geometry may be asked now, since the nodes array no longer exists.
    EXPECT_EQ(zefGetLineNodeCount(g), 0);
}

// The expected totals add up over three geometries: 5 + 4 + 1 = 10 vertices. The triangles are 5 -
// 2 = 3 from the strip plus 2 from the mesh connections.
TEST_F(model, CountingWalksTheTree) {
    zefGeometry* strip = add(zefCreateTristrip());
    add_vertices(strip, 5);
    zefGeometry* mesh = add(zefCreatePmesh());
    add_vertices(mesh, 4);
    zefAddVERTLIST(mesh, zefCreateVertList());
    zefAddVERTLIST(mesh, zefCreateVertList());
    zefGeometry* short_strip = add(zefCreatePolystrip());
    // A strip of n vertices has n - 2 triangles, which for one vertex would be -1. It has to count
    // as zero, or the total would come out as 4.
    add_vertices(short_strip, 1);
    ASSERT_EQ(zefCountFileContent(file), 0);
    EXPECT_EQ(zefGetFileNoGeometries(file), 3);
    EXPECT_EQ(zefGetFileNoTristrips(file), 1);
    EXPECT_EQ(zefGetFileNoPmeshes(file), 1);
    EXPECT_EQ(zefGetFileNoVertices(file), 10);
    EXPECT_EQ(zefGetFileNoTriangles(file), 5);  // the one-vertex strip adds none
    EXPECT_EQ(file->counters[zef_count_pmesh_connections], 2);
    EXPECT_EQ(zefGetFileNoLODs(file), 0);  // the implicit LOD is not counted
    // Any LOD with a given in_distance is counted, so changing it from -1 to 0 turns the implicit
    // LOD into a real one. The geometry must be counted again because the getters return stored
    // totals.
    lod->in_distance = 0;
    zefCountGeometry(file);
    EXPECT_EQ(zefGetFileNoLODs(file), 1);
}

TEST_F(model, GettersOfUncountedContentsSaySo) {
    zefErrorMessagesOn();
    testing::internal::CaptureStderr();
    // The file does hold one object, so the value 1 alone would not show a failure. The captured
    // message proves that this is the error result.
    EXPECT_EQ(zefGetFileNoObjects(file), 1);
    // Fills the counters of the object tree but leaves those of the material list at -1, so the
    // material getter still complains until zefCountMaterials has run.
    zefCountGeometry(file);
    EXPECT_EQ(zefGetFileNoMaterials(file), 1);  // the lists are counted apart
    zefCountMaterials(file);
    EXPECT_EQ(zefGetFileNoMaterials(file), 0);
    EXPECT_EQ(zefGetFileNoObjects(nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zefGetFileNoObjects Error! File contents have not been counted.\nUse zefCountFileContent first.\n"
              "zefGetFileNoMaterials Error! File contents have not been counted.\nUse zefCountFileContent first.\n"
              "zefGetFileNoObjects Error! NULL pointer given\n");
}

// Setting a reference moves in_distance from -1 to 0 and out_distance from 0 to -1. Clearing it
// brings in_distance back to -1, the mark of an LOD without distances.
TEST(LODReference, SettingAndClearingMovesTheDistances) {
    zefLOD* lod = zefCreateLOD();
    const float point[4] = {1, 2, 3, 4};
    zefSetLODReference(lod, 1, point);
    EXPECT_EQ(lod->in_distance, 0);
    EXPECT_EQ(lod->out_distance, -1);
    // All four components are stored, not just the three coordinates.
    EXPECT_EQ(lod->reference[3], 4);
    zefSetLODReference(lod, 0, point);
    EXPECT_EQ(lod->in_distance, -1);
    zefFreeLOD(lod);
}

TEST(Surfaces, CompareIgnoresTheNameAndTheWidthOfFilledSurfaces) {
    zefSurface a, b;
    a.name = zefStrDup("a");
    b.name = zefStrDup("b");
    EXPECT_EQ(zefCmpSurface(&a, &b), 0);
    // The width differs from here on, but it does not count while both surfaces have draw mode 0.
    // With draw mode 1 on both, the same difference makes them unequal.
    a.line_width = 3;
    EXPECT_EQ(zefCmpSurface(&a, &b), 0);
    a.draw_mode = b.draw_mode = 1;
    EXPECT_EQ(zefCmpSurface(&a, &b), 1);
    // The surfaces live on the stack, so nothing else frees the strings they hold. The reset also
    // clears the pointer, which leaves the surface usable.
    zefResetSurface(&a);
    zefResetSurface(&b);
    EXPECT_EQ(a.name, nullptr);
}

TEST(Surfaces, SettersAndCopiesFreeWhatTheyReplace) {
    zefSurface s;
    zefSetSurfaceName(&s, zefStrDup("one"));
    zefSetSurfaceName(&s, zefStrDup("two"));
    zefSetSurfaceF_Material(&s, zef_material_named, zefStrDup("m"));
    // The default mode keeps no name. The setter therefore has to free both the stored "m" and the
    // string passed in, since it owns either one.
    zefSetSurfaceF_Material(&s, zef_material_default, zefStrDup("ignored"));
    EXPECT_EQ(s.front_name, nullptr);
    zefSetSurfaceSpecial(&s, zefCreateString());
    zefSetSurfaceSpecial(&s, zefCreateString());
    zefSurface copy;
    zefCpySurface(&copy, &s);
    // The copy already holds its own strings from the call before, so this one must release them
    // before it duplicates those of s.
    zefSetSurface(&copy, &s);
    EXPECT_STREQ(copy.name, "two");
    EXPECT_NE(copy.name, s.name);
    zefResetSurface(&s);
    zefResetSurface(&copy);  // the sanitizer build finds any leak of the above
}

TEST(Accessors, ModeSettersGivenTheirOwnNameFreeItOnce) {
    zefSurface s;
    zefSetSurfaceF_Material(&s, zef_material_named, zefStrDup("m"));
    // The argument is the very pointer the surface already holds. Freeing the old name and then
    // the unused argument would free one string twice.
    zefSetSurfaceF_Material(&s, zef_material_default, s.front_name);
    EXPECT_EQ(s.front_name, nullptr);
    zefSetSurfaceB_Material(&s, zef_material_named, zefStrDup("m"));
    // In named mode the same string has to survive, so the setter must not free the old name
    // before noticing that it is also the new one.
    zefSetSurfaceB_Material(&s, zef_material_named, s.back_name);
    EXPECT_STREQ(s.back_name, "m");
    zefResetSurface(&s);

    zefMaterial* m = zefCreateMaterial();
    zefSetMaterialTexture(m, 2, zefStrDup("t"));
    // Material textures follow the same rule with other codes: mode 2 keeps the name, and mode 1
    // drops it.
    zefSetMaterialTexture(m, 1, m->texture_name);
    EXPECT_EQ(m->texture_name, nullptr);
    zefFreeMaterial(m);

    zefTexture* t = zefCreateTexture();
    zefSetTextureDetail(t, 1, zefStrDup("d"));
    // Mode 0 keeps no detail map, so the map is freed once and the pointer cleared.
    zefSetTextureDetail(t, 0, t->detail_map);
    EXPECT_EQ(t->detail_map, nullptr);
    zefFreeTexture(t);
}

// The join relinks the geometries instead of copying them, so the pointers a and b stay valid and
// only their owner changes. The emptied patch is freed by the call, so the test does not free it.
TEST_F(model, JoinPatchMovesTheGeometryInOrder) {
    zefPatch* other = zefCreatePatch();
    zefGeometry* a = zefCreatePolygon();
    zefGeometry* b = zefCreateText();
    zefAddGeometry(other, a);
    zefAddGeometry(other, b);
    other->surface.name = zefStrDup("gone with the record");
    EXPECT_EQ(zefJoinPatch(patch, other), 0);
    EXPECT_EQ(patch->geometry_head, a);
    EXPECT_EQ(patch->geometry_tail, b);
    EXPECT_EQ(a->patch, patch);
    EXPECT_EQ(b->patch, patch);
}

// A record joined to itself would be emptied and freed while its parent still points at it. The
// three calls answer 1 and leave the tree untouched.
TEST_F(model, JoinsOfARecordWithItselfAreRefused) {
    EXPECT_EQ(zefJoinPatch(patch, patch), 1);
    EXPECT_EQ(zefJoinLOD(lod, lod), 1);
    EXPECT_EQ(zefJoinObject(object, object), 1);
    EXPECT_EQ(file->object_head, object);
    EXPECT_EQ(object->lod_head, lod);
}

TEST_F(model, JoinObjectTakesTheOtherOutOfItsFile) {
    zefObject* other = zefCreateObject();
    zefAddObject(file, other);
    zefLOD* second = zefCreateLOD();
    zefAddLOD(other, second);
    EXPECT_EQ(zefJoinObject(object, other), 0);
    // The other object was the tail of the file's list, so taking it out must move the tail back
    // to the first object. Its LOD is appended after the one from SetUp.
    EXPECT_EQ(file->object_tail, object);
    EXPECT_EQ(object->lod_tail, second);
    EXPECT_EQ(second->object, object);
}

int refuse(zefObject*) { return 1; }
int refuse_patch(zefPatch*) { return 1; }
// Any answer other than 1 should let the record in; 7 is used to show that a nonzero result is not
// by itself a refusal.
int accept(zefObject*) { return 7; }

TEST_F(model, HookRefusalsAreReportedAndFreeTheRecord) {
    zefSetObjectAddHook(refuse);
    zefObject* o = zefCreateObject();
    // The object gets an LOD of its own so that the refusal has a subtree to free, not just a
    // single record.
    zefAddLOD(o, zefCreateLOD());
    EXPECT_EQ(zefAddObject(file, o), 2);
    EXPECT_EQ(file->object_tail, object);
    zefSetObjectAddHook(accept);
    // The earlier object was freed by the refused add, so the pointer is given a new one instead
    // of being used again.
    o = zefCreateObject();
    EXPECT_EQ(zefAddObject(file, o), 0);
    EXPECT_EQ(file->object_tail, o);
    zefSetPatchAddHook(refuse_patch);
    EXPECT_EQ(zefAddPatch(lod, zefCreatePatch()), 2);
    EXPECT_EQ(lod->patch_tail, patch);
}

TEST_F(model, FreeFileGeometryKeepsTheStructure) {
    add_vertices(add(zefCreatePolygon()), 3);
    // Only the geometries and their nodes are released. The object, LOD and patch keep their
    // addresses, so the file can be filled again through the same pointers.
    EXPECT_EQ(zefFreeFileGeometry(file), 0);
    EXPECT_EQ(patch->geometry_head, nullptr);
    EXPECT_EQ(file->object_head->lod_head->patch_head, patch);
}

TEST(Accessors, DiceKeepSixteenBits) {
    zefGeometry* g = zefCreateSphereList();
    // The value 300 does not fit in eight bits, where it would come back as 44, and -2 shows that
    // the sign is kept.
    ASSERT_EQ(zefSetSphereDice(g, 300, -2), 0);
    std::int16_t u, v;
    zefGetSphereDice(g, &u, &v);
    EXPECT_EQ(u, 300);
    EXPECT_EQ(v, -2);
    testing::internal::CaptureStderr();
    zefGeometry* line = zefCreateLine();
    EXPECT_EQ(zefSetSphereDice(line, 1, 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zefSetSphereDice error : Geometry is not a sphere type\n");
    zefFreeGeometry(g);
    zefFreeGeometry(line);
}

TEST(Accessors, VectorsAreCopiedWhole) {
    zefVertex* v = zefCreateVertex();
    const float point[4] = {1, 2, 3, 4};
    zefSetVertexPoint(v, point);
    // Starts at zero so that a getter copying only three components would leave the fourth at 0
    // instead of 4 and fail the comparison. As out is an array, its sizeof covers all four floats.
    float out[4] = {};
    zefGetVertexPoint(v, out);
    EXPECT_EQ(std::memcmp(out, point, sizeof out), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zefSetVertexPoint(nullptr, point), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zefSetVertexPoint error : NULL pointer given\n");
    zefFreeVertex(v);
}

}  // namespace
