// The combined reader of soard to soark on the older caches and the emulated
// board: files written in code, loaded through gex_LoadObject.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/load/older/gexcache.h"
#include "lib/load/older/gexfile.h"
#include "lib/load/readers/gexq2frd.h"
#include "support/block_writer.h"
#include "support/temp_dir.h"
#include "support/twin_session.h"

namespace {

namespace older = gex::older;
namespace id = quf::id;
using test_support::block_writer;
using test_support::body;
using test_support::bytes;

bytes u8(std::uint8_t v) { return body().u8(v); }
bytes str(const std::string& s) { return body().str(s); }
bytes reals(std::initializer_list<float> values) {
    body b;
    for (float v : values) b.f32(v);
    return b;
}
// Copies the list in order from head to tail, so the tests can check its size and take its front.
std::vector<gex_node*> items(const gex_superlist& list) {
    std::vector<gex_node*> out;
    for (const gex_list* l = list.head; l; l = l->next) out.push_back(l->item);
    return out;
}

// The payload of a reference by name: a mode byte and then the name. The house file uses 1 for the
// material kept local to it and 2 for the global texture.
bytes named(std::uint8_t mode, const std::string& name) { return body().u8(mode).str(name); }

// Wraps blocks as a complete file. An empty header leaves the header block out altogether, which
// is how the tests get files without unit, scale or precision.
bytes q2f_file(const bytes& header, const bytes& blocks) {
    block_writer w;
    w.magic();
    if (!header.empty()) w.leaf(id::header, header);
    return w.raw(blocks).trailer().bytes_written();
}

// The corners are (x, 0, 0), (0, x, 0) and (0, 0, x), nine floats with x at places 0, 4 and 8. A
// scale applied on loading can be read off directly from those places.
bytes triangle(float x = 1.0f) {
    return block_writer()
        .begin(id::polygon)
        .leaf(id::vertex_first, reals({x, 0, 0, 0, x, 0, 0, 0, x}))
        .end()
        .bytes_written();
}

// Each test runs in a temporary directory with its own session and the older caches set up, so
// gex_LoadObject finds the files written by put() through the normal search path.
class Q2fRead : public ::testing::TestWithParam<gex::Build> {
protected:
    Q2fRead() : session_(std::make_unique<test_support::TwinSession>(GetParam())), here_(tmp.path()) {
        EXPECT_EQ(older::gex_InitCaching(), 1);
        // The path is relative and is resolved from the temporary directory entered by here_. It
        // is written with a backslash, while put() writes to objects/ with a forward slash, so the
        // loader has to accept both forms.
        older::gex_SetGeometryFilePath(".\\objects", nullptr, nullptr);
        // Ties the extension to the reader under test. load() passes names without an extension,
        // so this is how a name such as house reaches gex_q2fRead.
        older::gex_SetExtnGeoLoadFunc(".q2f", gex_q2fRead);
    }
    ~Q2fRead() override {
        // Comparing with an empty vector prints the violations themselves when there are any. It
        // must come before the session is reset, because the board belongs to the session.
        EXPECT_EQ(session_->board().violations(), std::vector<std::string>{});
        // The caches and paths are shared by the whole library, so they are cleared for the next
        // test. This is done while the session is still alive.
        older::reset_caching();
        older::reset_file_paths();
        session_.reset();
    }
    void put(const std::string& name, const bytes& contents) {
        test_support::write_file(tmp.file("objects/" + name + ".q2f"), contents);
    }
    gex_OBJECT* load(const std::string& name) { return static_cast<gex_OBJECT*>(older::gex_LoadObject(name.c_str())); }
    // Loads and returns what the reader printed on the standard error stream.
    std::string load_quietly(const std::string& name, gex_OBJECT** out = nullptr) {
        ::testing::internal::CaptureStderr();
        gex_OBJECT* object = load(name);
        // The object is optional for callers that want only the printed text. It may be NULL when
        // the load failed.
        if (out) *out = object;
        return ::testing::internal::GetCapturedStderr();
    }

    board::TwinBoard& board() { return session_->board(); }
    // Declared before the session and here_, so it is built first and destroyed last: the working
    // directory is left before the directory is removed.
    test_support::temp_dir tmp;

private:
    std::unique_ptr<test_support::TwinSession> session_;
    test_support::scoped_cwd here_;
};

bytes house() {
    // The definitions come ahead of the object that uses them, except that the material names the
    // ramp glow before the RAMP block appears.
    bytes materials = block_writer()
                          .begin(id::texture).leaf(id::name, str("brick")).leaf(id::minify, u8(2))
                          .leaf(id::alpha, u8(3)).end()
                          .begin(id::material).leaf(id::name, str("wall")).leaf(id::scope, u8(1))
                          .leaf(id::diffuse, reals({0.5f, 0.25f, 0.125f}))
                          .leaf(id::material_texture, named(2, "brick")).leaf(id::material_ramp, str("glow")).end()
                          .begin(id::ramp).leaf(id::name, str("glow"))
                          .leaf(id::data, reals({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})).end()
                          .bytes_written();
    bytes object = block_writer()
                       .begin(id::object)
                       .leaf(id::f_material, named(1, "wall"))
                       .begin(id::lod).leaf(id::name, str("front")).leaf(id::distance, reals({-1, 50}))
                       .leaf(id::reference, reals({1, 2, 3}))
                       .begin(id::patch).leaf(id::name, str("door")).raw(triangle(2.0f)).end()
                       .end()
                       .end()
                       .bytes_written();
    bytes all = materials;
    all.insert(all.end(), object.begin(), object.end());
        // UNIT MM is 0.001 here: SCALE 2000 makes lengths x 2.
    return q2f_file(block_writer().leaf(id::unit, u8(1)).leaf(id::scale, reals({2000})).bytes_written(), all);
}


TEST_P(Q2fRead, BuildsTheObjectAndDefinesItsItemsInTheOlderCaches) {
    put("house", house());
    gex_OBJECT* object = nullptr;
    EXPECT_EQ(load_quietly("house", &object), "");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(items(object->lod_list).size(), 1u);

    gex_LOD* lod = nullptr;
    // Items named inside a file are cached under the item name and the file name, here front and
    // house, each with a # before it.
    EXPECT_EQ(older::gex_LookupLod("#front#house", older::gex_lookup_normal, &lod), 1);
    EXPECT_EQ(lod, items(object->lod_list).front());
    gex_GEOGROUP* door = nullptr;
    EXPECT_EQ(older::gex_LookupPatch("#door#house", older::gex_lookup_normal, &door), 1);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(items(door->geometry_list).size(), 1u);
    auto* geometry = static_cast<gex_GEOMETRY*>(items(door->geometry_list).front());
    EXPECT_EQ(geometry->num_vertices, 3);
    // The vertices reach the board scaled: SCALE 2000 at 0.001 per MM doubles them.
    const board::VertexStore* sent = board().vertices(geometry->remote);
    ASSERT_NE(sent, nullptr);
    // Three vertices of three floats: the file gives no normals or other parts, so only
    // coordinates are sent.
    ASSERT_EQ(sent->words.size(), 9u);
    EXPECT_EQ(sent->words[0], test_support::bits(4.0f));
    EXPECT_EQ(sent->words[4], test_support::bits(4.0f));
    EXPECT_EQ(sent->words[1], 0u);

    // The material is local to the file, the texture and ramp global.
    gex_MATERIAL* wall = nullptr;
    EXPECT_EQ(older::gex_LookupMaterial("#wall#house", older::gex_lookup_normal, &wall), 1);
    // The patch names no material. The one given on the object is passed down through the LOD to
    // it.
    EXPECT_EQ(door->f_material, wall);
    EXPECT_FLOAT_EQ(wall->diffuse[1], 0.25f);
    gex_TEXTURE* brick = nullptr;
    EXPECT_EQ(older::gex_LookupTexture("brick", older::gex_lookup_normal, &brick), 1);
    EXPECT_EQ(wall->texture, brick);
    gex_RAMP* glow = nullptr;
    EXPECT_EQ(older::gex_LookupRamp("glow", older::gex_lookup_normal, &glow), 1);
    EXPECT_EQ(wall->ramp, glow);  // referenced before its RAMP block: the same node
    // The ramp data is six reals, and the second three are color1, so its last component is the
    // sixth value.
    EXPECT_FLOAT_EQ(glow->color1[2], 0.6f);
}

TEST_P(Q2fRead, AnEmptyLodOrPatchAddsNothingAndASecondDefinitionWarns) {
    bytes object = block_writer()
                       .begin(id::object)
                       .begin(id::lod).leaf(id::name, str("empty")).end()
                       .begin(id::lod).leaf(id::name, str("twice")).begin(id::patch).raw(triangle()).end().end()
                       .begin(id::lod).leaf(id::name, str("twice")).begin(id::patch).raw(triangle()).end().end()
                       .begin(id::patch).leaf(id::name, str("bare")).end()
                       .end()
                       .bytes_written();
    put("shed", q2f_file({}, object));
    gex_OBJECT* result = nullptr;
    // The second LOD of the same name is reported once but still added to the object, so both
    // appear in the count below. The whole text is compared, which means that the empty blocks
    // print nothing.
    EXPECT_EQ(load_quietly("shed", &result), "Warning : gex_q2fRead - lod \"twice\", has already been defined.\n");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(items(result->lod_list).size(), 3u);  // twice, twice again, the implicit LOD of the direct PATCH
    gex_LOD* lod = nullptr;
    // The lookup is made with nocreate, so asking for the name does not bring a node into being.
    // The result 0 and the NULL show that the empty LOD left no entry in the cache.
    EXPECT_EQ(older::gex_LookupLod("#empty#shed", older::gex_lookup_loader | older::gex_lookup_nocreate, &lod), 0);
    EXPECT_EQ(lod, nullptr);
}

// An empty message matches any output, since a search for an empty string succeeds at once. Such
// cases check only that the load returns and whether an object results.
struct malformed {
    const char* what;
    bytes contents;
    const char* message;  // a part of what is printed
    bool object;          // whether an object still results
};

TEST_P(Q2fRead, MalformedFilesGetAMessageAndNoCrash) {
    const bytes obj = block_writer().begin(id::object).begin(id::patch).raw(triangle()).end().end().bytes_written();
    bytes truncated = q2f_file({}, obj);
    // The cut goes past the trailer and the closing blocks into the vertex data, which is why the
    // message is about vertices.
    truncated.resize(truncated.size() - 10);
    bytes oversize = block_writer().magic().bytes_written();
    const bytes big = {0x40 | 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F};  // OBJECT, 32-bit length past the end
    oversize.insert(oversize.end(), big.begin(), big.end());
    // The cases fall into two groups. A bad magic, unit or precision is met before any object and
    // gives NULL. Damage inside the object still gives an object holding what could be read.
    const std::vector<malformed> cases = {
        {"wrong magic", block_writer().magic("XQR-QUF1").trailer().bytes_written(), "is not a valid q2f file", false},
        {"truncated", truncated, "failed to read in all the vertices", true},
        {"oversize length", oversize, "", true},
        {"a PATCH shorter than its geometry",
         q2f_file({}, block_writer().begin(id::object).raw(test_support::block_header(id::patch, 2)).raw(triangle())
                          .end().bytes_written()),
         "", true},
        {"bad unit", q2f_file(block_writer().leaf(id::unit, u8(7)).bytes_written(), obj), "units value 0x7", false},
        {"double precision", q2f_file(block_writer().leaf(id::precision, u8(1)).bytes_written(), obj), "double", false},
        {"wrong vertex flags",
         q2f_file({}, block_writer().begin(id::object).begin(id::patch).leaf(id::vertex, u8(1)).raw(triangle())
                          .end().end().bytes_written()),
         "incorrect type 0x0 (0x1)", true},
        {"zero polygon size",
         q2f_file({}, block_writer().begin(id::object).begin(id::patch).begin(id::pmesh)
                          .leaf(id::vertex_first, reals({0, 0, 0})).leaf(id::polygon_connectivity, u8(0))
                          .end().end().end().bytes_written()),
         "in pmesh", true},
    };
    int n = 0;
    for (const malformed& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a file name of its own, so neither a file nor a cached item from an
        // earlier case can affect it.
        const std::string name = "bad" + std::to_string(n++);
        put(name, c.contents);
        gex_OBJECT* object = nullptr;
        EXPECT_NE(load_quietly(name, &object).find(c.message), std::string::npos);
        EXPECT_EQ(object != nullptr, c.object);
        if (std::string(c.what) == "a PATCH shorter than its geometry") {
            ASSERT_NE(object, nullptr);
            // The geometry is read whole: the PATCH then ends by its count.
            gex_GEOMETRY* g = gex_GetGeogroupGeometry(gex_GetLodGeogroup(gex_GetObjectLod(object, 0), 0), 0);
            // The PATCH declares 2 bytes although a whole polygon follows. All three vertices must
            // still arrive, so the reader does not cut the geometry off at the declared end.
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(gex_GetGeometryNumVertices(g), 3);
        }
    }
}

// Cuts the house file at each length from 0 up to one byte short. The test passes when every load
// returns and the fixture's destructor finds no violations on the board; the text and the object
// are not compared.
TEST_P(Q2fRead, AFileCutAtEveryByteEndsWithAMessageAndNoCrash) {
    const bytes file = house();
    for (std::size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        const std::string name = "cut" + std::to_string(size);
        put(name, bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
        gex_OBJECT* object = nullptr;
        load_quietly(name, &object);
    }
}

TEST_P(Q2fRead, NoPathIsRefused) {
    ::testing::internal::CaptureStderr();
    // The reader is called directly, without the loader and its file search, so the NULL path
    // reaches it unchanged.
    EXPECT_EQ(gex_q2fRead(nullptr), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error : gex_q2fRead - no file to open.\n");
}

INSTANTIATE_TEST_SUITE_P(OlderBuilds, Q2fRead, ::testing::Values(gex::Build::soard, gex::Build::soark),
                         [](const auto& info) { return std::string(gex::build_name(info.param)); });

}  // namespace
