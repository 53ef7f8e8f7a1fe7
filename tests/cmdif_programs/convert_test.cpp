// The converter against the renderer board: models built in code become
// binary objects, materials and textures, and the board's twin holds what
// the model says.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "cmdif/convert/convert.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_materials.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"
#include "filelib/zef_strings.h"
#include "cmdif_programs/program_fixture.h"
#include "examples/generator/demo_files.h"

namespace cmdif_programs_test {
namespace {

using board::renderer::TwinPart;

// A file model made in code: one object, one LOD, patches added as needed.
struct Model {
    zefFile* file = zefCreateFile("model.w2m");
    zefObject* object = nullptr;
    zefLOD* lod = nullptr;

    // Links the object and its LOD in at once, so patch() has a list to add to from the start.
    Model() {
        object = zefCreateObject();
        zefAddObject(file, object);
        lod = zefCreateLOD();
        zefAddLOD(object, lod);
    }
    // The object, LOD, patches and geometry were all handed to the file, so tests free none of
    // them and must not use them after the model goes out of scope.
    ~Model() { zefFreeFile(file); }

    // The vertex flags decide what follows the position of each vertex on its way to the board: a
    // normal or a colour, then texture coordinates.
    zefPatch* patch(std::uint8_t vertex_flags, std::uint8_t front_mode = 2) {
        zefPatch* p = zefCreatePatch();
        p->surface.vertex = vertex_flags;
        p->surface.front_mode = front_mode;
        zefAddPatch(lod, p);
        return p;
    }
};

// Sets just the z of the normal and relies on the other two starting at zero. That makes (0, 0,
// 1), a unit vector, so vertices pass the normal check unless a test changes them.
zefVertex* vertex(float x, float y, float z) {
    zefVertex* v = zefCreateVertex();
    v->point[0] = x;
    v->point[1] = y;
    v->point[2] = z;
    v->normal[2] = 1;
    return v;
}

// The type is the geometry's letter: 'D' is a tristrip, 'E' a polystrip, and anything else makes a
// polygon, which the converter discards. Vertices lie along the x axis, so x tells a vertex's
// place in the strip.
zefGeometry* strip(zefPatch* patch, int type, int vertices) {
    zefGeometry* g = type == 'D' ? zefCreateTristrip() : type == 'E' ? zefCreatePolystrip() : zefCreatePolygon();
    for (int i = 0; i < vertices; ++i) zefAddVertex(g, vertex(float(i), 0, 0));
    zefAddGeometry(patch, g);
    return g;
}

// The pool has y = 1 where strips have y = 0, so the two can be told apart in the twin. Triples
// are copied in without a check against the pool size, which lets a test pass indices that are out
// of range.
zefGeometry* mesh(zefPatch* patch, int vertices, std::vector<std::array<int, 3>> triples) {
    zefGeometry* g = zefCreatePmesh();
    for (int i = 0; i < vertices; ++i) zefAddVertex(g, vertex(float(i), 1, 0));
    for (const auto& t : triples) {
        zefVertList* c = zefCreateVertList();
        for (int i = 0; i < 3; ++i) c->verts[i] = t[i];
        zefAddVERTLIST(g, c);
    }
    zefAddGeometry(patch, g);
    return g;
}

// Resolves a texture name to itself, with no directory in front, for tests that load no textures.
std::string no_textures(const char* name) { return name; }

// Boots the board after the base set-up, so each test starts with a board ready for messages.
// Tests convert a model or load a file, then use the returned id to read the object's parts back
// from the twin, in the order the board received them.
class Converter : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        boot();
    }

    // Gives the board's id for the object, or 0 if none was sent. The name passed here is the one
    // that turns up in the warnings on stderr.
    std::int32_t convert(Model& model) { return cmdif::convertFileModel(model.file, "model.w2m", no_textures); }

    // An id the twin does not hold makes at() throw, so a failed conversion ends the test instead
    // of yielding an empty list.
    const std::vector<TwinPart>& parts(std::int32_t object) { return twin().objects.at(object).parts; }
    // Reduces an object to its part codes, which show its structure at a glance: 44 is the LOD, 34
    // a patch of strips, 39 a patch of meshes, and 35 a strip, a mesh's vertex pool or its
    // connections.
    std::vector<int> part_codes(std::int32_t object) {
        std::vector<int> out;
        for (const TwinPart& p : parts(object)) out.push_back(p.code);
        return out;
    }
};

TEST_F(Converter, StripsOfOnePatchGoToOneBoardPatch) {
    Model model;
    zefPatch* p = model.patch(zef_vertex_normals);
    strip(p, 'D', 5);
    strip(p, 'E', 4);
    const std::int32_t id = convert(model);
    ASSERT_NE(id, 0);
    // Both strips follow a single 34, since tristrips and polystrips can share a patch.
    EXPECT_EQ(part_codes(id), (std::vector<int>{44, 34, 35, 35}));
    const auto& lod = parts(id)[0].record;
    // An LOD whose distances were not set covers the whole range, from 0 to the largest float.
    EXPECT_EQ(float_at(lod, 0), 0.0f);
    EXPECT_EQ(float_at(lod, 1), FLT_MAX);
    const auto& patch = parts(id)[1].record;
    EXPECT_EQ(word_at(patch, 1), 1u);  // normals
    EXPECT_EQ(word_at(patch, 3), 6u);  // floats per vertex
    // The front material's name starts at byte 16; a patch that names no material goes out as
    // DEFAULT.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(patch.data() + 16)), "DEFAULT");
    const TwinPart& tristrip = parts(id)[2];
    EXPECT_EQ(word_at(tristrip.record, 0), 0u);
    EXPECT_EQ(tristrip.vertex_count, 5u);
    // Position then normal for each vertex, 5 * 6 = 30 floats, with x counting up from 0 to 4.
    EXPECT_EQ(tristrip.vertices, (std::vector<float>{0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 1,
                                                     3, 0, 0, 0, 0, 1, 4, 0, 0, 0, 0, 1}));
    EXPECT_EQ(word_at(parts(id)[3].record, 0), 1u);  // polygon strip
    // Four vertices a message: 4 + 1 for the tristrip, 4 for the polystrip.
    int vertex_messages = 0;
    for (const auto& m : board().messages()) vertex_messages += m.code == 36;
    EXPECT_EQ(vertex_messages, 3);
    EXPECT_EQ(violations(), std::vector<std::string>{});
}

TEST_F(Converter, LodDistancesAndOtherGeometryTypes) {
    Model model;
    model.lod->in_distance = 10;
    // A far distance of -1 means no limit and is sent as FLT_MAX, while the near distance of 10
    // passes unchanged.
    model.lod->out_distance = -1;
    zefPatch* p = model.patch(0);
    strip(p, 'C', 3);
    testing::internal::CaptureStderr();
    const std::int32_t id = convert(model);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              ">>> Enforcing raster renderer restriction on geometry type\n"
              ">>> Only Pmesh, tristrips and polystrips rendered\n"
              ">>>   geometry is being discarded - file [model.w2m]\n");
    // The polygon was all the patch held, so no patch is opened on the board and the LOD stands
    // alone.
    EXPECT_EQ(part_codes(id), (std::vector<int>{44}));
    EXPECT_EQ(float_at(parts(id)[0].record, 0), 10.0f);
    EXPECT_EQ(float_at(parts(id)[0].record, 1), FLT_MAX);
}

// The board keeps strips and meshes in different kinds of patch, so a change of kind closes one
// patch and opens another. Sending all strips first would save a patch but lose the file's order.
TEST_F(Converter, APatchMixingStripsAndMeshesIsSplitInFileOrder) {
    Model model;
    zefPatch* p = model.patch(0);
    strip(p, 'D', 3);
    mesh(p, 3, {{0, 1, 2}});
    strip(p, 'D', 3);
    const std::int32_t id = convert(model);
    // Read as the LOD; 34 and its strip; 39 with the mesh's pool and connections; then a second 34
    // and the last strip.
    EXPECT_EQ(part_codes(id), (std::vector<int>{44, 34, 35, 39, 35, 35, 34, 35}));
    // The mesh: its pool as a polystrip opening, its triples as floats.
    EXPECT_EQ(word_at(parts(id)[4].record, 0), 1u);
    EXPECT_EQ(parts(id)[4].vertex_count, 3u);
    EXPECT_EQ(parts(id)[5].vertices, (std::vector<float>{0, 1, 2}));
    // What was sent before the second split is gone from the model.
    EXPECT_EQ(zefGetGeometryType(p->geometry_head), 'D');
    // Conversion uses up the model: just the last strip is left on the list, so converting the
    // same model again would not give the same object.
    EXPECT_EQ(p->geometry_head->next, nullptr);
}

TEST_F(Converter, MeshVerticesCarryTheNormalBeforeTheColour) {
    Model model;
    zefPatch* p = model.patch(zef_vertex_normals | zef_vertex_rgb | zef_vertex_texture2d);
    // Eight vertices and no triples, one vertex more than a message can hold at this size.
    zefGeometry* g = mesh(p, 8, {});
    for (zefVertex* v = zefGetFrstVERTEX(g); v; v = v->next) {
        v->colour[0] = 0.5f;
        v->texture[0] = 2;
        v->texture[1] = 4;
    }
    const std::int32_t id = convert(model);
    const TwinPart& pool = parts(id)[2];
    ASSERT_EQ(pool.vertex_count, 8u);
    // Position (0, 1, 0), normal (0, 0, 1), then the texture coordinates at a quarter: 2 becomes
    // 0.5 and 4 becomes 1. The 0.5 is not the red set above; with both flags on, the normal takes
    // the three floats and the colour is not sent.
    EXPECT_EQ(std::vector<float>(pool.vertices.begin(), pool.vertices.begin() + 8),
              (std::vector<float>{0, 1, 0, 0, 0, 1, 0.5f, 1}));
    // Seven vertices of eight floats fill a message; the eighth goes alone.
    std::vector<std::uint32_t> counts;
    for (const auto& m : board().messages())
        if (m.code == 36) counts.push_back(m.word(1));
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{7, 1}));
}

TEST_F(Converter, ConnectionsOutsideThePoolAreDropped) {
    Model model;
    zefPatch* p = model.patch(0);
    // A pool of 3 allows indices 0 to 2, so 3 is one too many and -1 one too few. Good triples
    // stand on both sides of the bad ones to show that dropping one does not end the list.
    mesh(p, 3, {{0, 1, 2}, {0, 3, 1}, {-1, 0, 1}, {2, 1, 0}});
    testing::internal::CaptureStderr();
    const std::int32_t id = convert(model);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("connection 0 3 1 outside the vertex pool of 3 dropped - file [model.w2m]"), std::string::npos);
    EXPECT_NE(err.find("connection -1 0 1 outside"), std::string::npos);
    const TwinPart& connections = parts(id)[3];
    // The count in the record is that of the triples kept, 4 - 2 = 2, and must agree with the
    // floats that follow.
    EXPECT_EQ(word_at(connections.record, 1), 2u);
    EXPECT_EQ(connections.vertices, (std::vector<float>{0, 1, 2, 2, 1, 0}));
}

TEST_F(Converter, StripNormalsAreMadeUnitOnceAFileAndColoursMapped) {
    Model model;
    zefPatch* normals = model.patch(zef_vertex_normals);
    zefGeometry* g = strip(normals, 'D', 3);
    // Two normals of the wrong length, 2 and 3, because a single one could not show that the
    // warning is held back the second time.
    zefGetFrstVERTEX(g)->normal[2] = 2;
    zefGetNthVertex(g, 1)->normal[2] = 3;
    zefPatch* colours = model.patch(zef_vertex_rgb);
    zefGeometry* c = strip(colours, 'D', 3);
    zefVertex* v = zefGetFrstVERTEX(c);
    v->colour[0] = 1.5f;
    v->colour[1] = -0.2f;
    v->colour[2] = 0.5f;
    testing::internal::CaptureStderr();
    const std::int32_t id = convert(model);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find(">>> Enforcing raster renderer restriction on normals\n"), 0u);
    // The first and the last occurrence are both at position 0, so there is exactly one.
    EXPECT_EQ(err.rfind(">>> Enforcing"), 0u);  // printed once
    EXPECT_EQ(parts(id)[2].vertices[5], 1.0f);
    // Six floats a vertex: 5 is the z of the first normal and 6 + 5 = 11 that of the second, both
    // back to length 1.
    EXPECT_EQ(parts(id)[2].vertices[11], 1.0f);
    // Part 4 is the strip of the second patch, after the codes 44, 34, 35, 34. Floats 3 to 5 are
    // its first vertex's colour.
    const std::vector<float> mapped(parts(id)[4].vertices.begin() + 3, parts(id)[4].vertices.begin() + 6);
    EXPECT_EQ(mapped, (std::vector<float>{255.99f, 0.0f, 0.5f * 255.99f}));
}

TEST_F(Converter, MaterialsAndTexturesAreSentAfterTheObject) {
    Model model;
    zefMaterial* m = zefCreateMaterial();
    // The two spaces inside the name matter: everything from the first of them on is cut, and the
    // board gets red.
    m->name = zefStrDup("red  glass");
    m->ramp_name = zefStrDup("fire3");
    m->diffuse[0] = 0.5f;
    m->specular[0] = 0.25f;
    // The fourth specular number is the power, which the record keeps in a float of its own after
    // the colour.
    m->specular[3] = 8;
    m->opacity[0] = 0.75f;
    m->texture_mode = 2;
    m->texture_name = zefStrDup("brick");
    zefAddMaterial(model.file, m);
    zefMaterial* plain = zefCreateMaterial();
    plain->name = zefStrDup("plain");
    plain->ramp_name = zefStrDup("");
    zefAddMaterial(model.file, plain);
    zefTexture* t = zefCreateTexture();
    t->name = zefStrDup("brick");
    t->map = zefStrDup("brick.rzm");
    t->magnify = 2;
    zefAddTexture(model.file, t);
    // A texture without name or map, as a reader may leave one; the list's
    // add refuses nameless textures, so it is linked in by hand.
    zefTexture* nameless = zefCreateTexture();
    nameless->file = model.file;
    // The old tail must point to the new texture before the tail itself moves; the other way round
    // the texture would be linked to itself and cut off from the list. There is a tail to link to
    // because brick was added just before.
    model.file->texture_tail->next = nameless;
    model.file->texture_tail = nameless;

    // 0x4000 bytes are 64 * 64 texels of four bytes, the smallest size the loader takes.
    const std::string texels = std::string(0x4000, '\x11');
    dir_.file("brick.rzm", texels);
    // The texture without a map is loaded from a file of this name, so it has to exist in the same
    // directory.
    dir_.file("defaulty", texels);
    const std::string dir = dir_.path() + "/";
    testing::internal::CaptureStdout();
    cmdif::convertFileModel(model.file, "model.w2m", [&](const char* name) { return dir + name; });
    const std::string out = testing::internal::GetCapturedStdout();
    // One line is printed for each space cut, showing the name as it then stands, so the first
    // still ends in a space.
    EXPECT_NE(out.find("stripped a space off red \nstripped a space off red\n"), std::string::npos);

    // The materials come after the object's close: the board takes them
    // between objects.
    EXPECT_EQ(violations(), std::vector<std::string>{});
    const std::vector<TwinPart>& materials = twin().bin_materials;
    ASSERT_EQ(materials.size(), 2u);
    const Bytes& red = materials[0].record;
    EXPECT_EQ(float_at(red, 1), 0.5f);   // colour r
    EXPECT_EQ(float_at(red, 4), 0.25f);  // specular
    EXPECT_EQ(float_at(red, 5), 8.0f);   // power
    EXPECT_EQ(float_at(red, 6), 0.75f);  // opacity
    // The ramp is sent as a number, the digit at the end of fire3.
    EXPECT_EQ(word_at(red, 8), 3u);      // ramp
    // Names fill fields of 32 bytes: the texture's at 52 and the material's own at 52 + 32 = 84.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(red.data() + 52)), "brick");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(red.data() + 84)), "red");
    EXPECT_EQ(word_at(materials[1].record, 8), 0u);

    std::vector<std::pair<std::string, std::uint32_t>> textures;
    for (const auto& [id, texture] : twin().textures) textures.emplace_back(texture.name, texture.flag);
    // The magnify value 2 of brick becomes flag 1, and the nameless texture is sent rather than
    // skipped.
    EXPECT_EQ(textures, (std::vector<std::pair<std::string, std::uint32_t>>{{"brick", 1}, {"", 0}}));
}

TEST_F(Converter, OnlyTheFirstObjectOfAFileIsConverted) {
    Model model;
    strip(model.patch(0), 'D', 3);
    // The second object is empty, yet its presence alone brings the warning.
    zefObject* second = zefCreateObject();
    zefAddObject(model.file, second);
    testing::internal::CaptureStderr();
    const std::int32_t id = convert(model);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              ">>> Enforcing raster renderer restriction of 1 OBJECT per file\n"
              ">>>   geometry is being discarded - file [model.w2m]\n");
    EXPECT_EQ(twin().objects.size(), 1u);
    EXPECT_EQ(twin().objects.begin()->first, static_cast<std::uint32_t>(id));
}

TEST_F(Converter, AFileWithoutAnObjectSendsNoObject) {
    // Made without Model, which adds an object of its own, so the file has to be freed by hand at
    // the end.
    zefFile* file = zefCreateFile("empty.w2m");
    EXPECT_EQ(cmdif::convertFileModel(file, "empty.w2m", no_textures), 0);
    EXPECT_TRUE(twin().objects.empty());
    zefFreeFile(file);
}

TEST_F(Converter, AFileThatCannotBeReadSendsNothing) {
    const std::size_t before = board().messages().size();
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmdif::QOBloadObject((dir_.path() + "/missing.w2m").c_str(), no_textures), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("NULL returned from zefGetFile("), std::string::npos);
    // The header is good and the braces are left open, so reading starts and then fails, unlike
    // the missing file above, which gives no model at all.
    const std::string broken = dir_.file("broken.w2m", "XQR-WUM2\nOBJECT {{{ ");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmdif::QOBloadObject(broken.c_str(), no_textures), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nothing converted"), std::string::npos);
    // One count covers both loads: reading has to finish without error before the first message
    // goes out.
    EXPECT_EQ(board().messages().size(), before);
}

TEST_F(Converter, ATextFileBecomesTheObjectItDescribes) {
    const std::string path = dir_.file("mixed.w2m", R"(XQR-WUM2
MATERIAL (NAME = paint) { DIFFUSE { 0.5 0.25 1 } RAMP { warm9 } }
OBJECT {
  LOD (DISTANCE = -1 50) {
    PATCH (F_MATERIAL = paint; B_MATERIAL = F_MATERIAL; VERTEX = RGB) {
      TRISTRIP { { 0 0 0  1.5 -0.2 0.5 1 } { 1 0 0  1 1 1 1 } { 0 1 0  0 0 0 1 } }
      PMESH { VERTEX_POOL { { 0 0 0  1 0 0 1 } { 1 0 0  0 1 0 1 } { 0 1 0  0 0 1 1 } }
              CONNECTION_LIST { { 0 1 2 } } }
      POLYSTRIP { { 0 0 0  0 0 0 1 } { 1 0 0  0 0 0 1 } { 0 1 0  0 0 0 1 } }
    }
  }
}
)");
    const std::int32_t id = cmdif::QOBloadObject(path.c_str(), no_textures);
    ASSERT_NE(id, 0);
    // The single PATCH of the file is split just as a model built in code is: tristrip, mesh and
    // polystrip each need a patch of their own here, since the mesh stands between the strips.
    EXPECT_EQ(part_codes(id), (std::vector<int>{44, 34, 35, 39, 35, 35, 34, 35}));
    EXPECT_EQ(float_at(parts(id)[0].record, 0), 0.0f);
    EXPECT_EQ(float_at(parts(id)[0].record, 1), FLT_MAX);
    // Parts 1, 3 and 6 are the patch records with codes 34, 39 and 34. Each must repeat the flags
    // and materials of the file's one patch, or the pieces would be drawn differently.
    for (std::size_t patch : {1u, 3u, 6u}) {
        const Bytes& record = parts(id)[patch].record;
        EXPECT_EQ(word_at(record, 0), 1u);  // colours
        EXPECT_EQ(word_at(record, 3), 6u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 16)), "paint");
        // The back material's name starts at 16 + 32 = 48, and B_MATERIAL = F_MATERIAL gives it
        // the front's name.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 48)), "paint");
    }
    // The colour 1.5 -0.2 0.5 is limited to 0 to 1 and scaled. The fourth number of each colour in
    // the file is not sent, as a vertex has room for six floats.
    EXPECT_EQ(std::vector<float>(parts(id)[2].vertices.begin(), parts(id)[2].vertices.begin() + 6),
              (std::vector<float>{0, 0, 0, 255.99f, 0, 0.5f * 255.99f}));
    EXPECT_EQ(parts(id)[5].vertices, (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(word_at(parts(id)[7].record, 0), 1u);
    ASSERT_EQ(twin().bin_materials.size(), 1u);
    EXPECT_EQ(word_at(twin().bin_materials[0].record, 8), 9u);
    EXPECT_EQ(violations(), std::vector<std::string>{});
}

TEST_F(Converter, ABinaryFileBecomesTheObjectItDescribes) {
    const std::string path = dir_.file("tank_dea.q2f", examples::tank_file());
    dir_.file("tank.rzm", std::string(0x4000, '\x01'));
    const std::string dir = dir_.path() + "/";
    testing::internal::CaptureStdout();
    const std::int32_t id = cmdif::QOBloadObject(path.c_str(), [&](const char* name) { return dir + name; });
    testing::internal::GetCapturedStdout();
    ASSERT_NE(id, 0);
    // One LOD and one patch holding seven strips, with no split because there is no mesh among
    // them.
    EXPECT_EQ(part_codes(id), (std::vector<int>{44, 34, 35, 35, 35, 35, 35, 35, 35}));
    EXPECT_EQ(word_at(parts(id)[1].record, 1), 1u);  // normals
    EXPECT_EQ(word_at(parts(id)[1].record, 2), 1u);  // texture
    // 3 for the position, 3 for the normal and 2 for the texture make 8 floats a vertex.
    EXPECT_EQ(word_at(parts(id)[1].record, 3), 8u);
    // The second vertex of the hull's top: texture coordinates at a quarter.
    EXPECT_EQ(std::vector<float>(parts(id)[2].vertices.begin() + 8, parts(id)[2].vertices.begin() + 16),
              (std::vector<float>{40, 30, -70, 0, 1, 0, 0.25f, 0}));
    ASSERT_EQ(twin().textures.size(), 1u);
    EXPECT_EQ(twin().textures.begin()->second.name, "tank");
    EXPECT_EQ(twin().textures.begin()->second.flag, 1u);  // bilinear magnification
    EXPECT_EQ(violations(), std::vector<std::string>{});
}

TEST_F(Converter, APartlyReadBinaryFileSendsNothing) {
    const std::string whole = examples::tank_file();
    // Half the file leaves the reader with a beginning that is valid and an end that is missing.
    const std::string path = dir_.file("cut.q2f", whole.substr(0, whole.size() / 2));
    const std::size_t before = board().messages().size();
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmdif::QOBloadObject(path.c_str(), no_textures), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nothing converted"), std::string::npos);
    // What was read before the break is not sent either, so the board does not end up with part of
    // a tank.
    EXPECT_EQ(board().messages().size(), before);
}

}  // namespace
}  // namespace cmdif_programs_test
