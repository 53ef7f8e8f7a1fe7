// The material file reader: materials, textures and ramps of block files
// defined as items of their material file, with their nodes on the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_fixture.h"

namespace {

using namespace readers;

// Supplies the HEADER content of a material file: a single FILETYPE leaf of value 1. The malformed
// cases show that value 0 is refused as not a material file, while a file whose header content is
// left empty is still read.
bytes material_header() { return block_writer().leaf(id::filetype, u8(1)).bytes_written(); }

// Encodes one complete MATERIAL block. An empty name leaves the NAME leaf out altogether instead
// of writing an empty one. The bytes in `more` are copied as they stand before end() closes the
// block, so they must already be whole encoded blocks, and they become children of the material.
bytes material(const std::string& name, const bytes& more = {}) {
    block_writer w;
    w.begin(id::material);
    if (!name.empty()) w.leaf(id::name, str(name));
    return w.raw(more).end().bytes_written();
}

// Joins encoded blocks end to end, so they become siblings in the main section in the order given.
// That order matters to the tests that compare the sequence of callbacks or warnings.
bytes concat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Adapts any getter with three float outputs to a vector, so that a colour can be compared in one
// expectation. The floats start uninitialised, so the getter has to write all three. The specular
// getter has a fourth output and cannot go through here.
std::vector<float> rgb(void (*get)(gex_MATERIAL*, float*, float*, float*), gex_MATERIAL* m) {
    float r, g, b;
    get(m, &r, &g, &b);
    return {r, g, b};
}

// Fetches the item attached to a node. It takes the base node type, so it serves materials,
// textures and ramps alike. The tests read its `defined` flag to tell an item whose block was read
// from one that exists only because something refers to it.
gex_MATERIAL_ITEM* item_of(gex_node* node) {
    return static_cast<gex_MATERIAL_ITEM*>(gex_LookupHandle(node, gex_handle_material_item));
}

TEST_F(Readers, DefinesMaterialsTexturesAndRampsOfItsFile) {
    // The map needs to exist but needs no content, since the test checks only that a texmap is
    // attached and how often the file was read.
    tmp.file("maps/grain.tqm", "");
    // The codes written here are checked further down as enum values: minify 8 becomes
    // mipmap_point, magnify 2 becomes bilinear and slice mode 4 becomes slice_mode4.
    const bytes texture = block_writer()
                              .begin(id::texture)
                              .leaf(id::name, str("wood"))
                              .leaf(id::scope, u8(0))
                              .leaf(id::map, str("grain"))
                              .leaf(id::minify, u8(8))
                              .leaf(id::magnify, u8(2))
                              .leaf(id::wrap_u, u8(1))
                              .leaf(id::slice_mode, u8(4))
                              .leaf(id::special, str("tx"))
                              .end()
                              .bytes_written();
    const bytes ramp = block_writer()
                           .begin(id::ramp)
                           .leaf(id::name, str("fade"))
                           .leaf(id::data, reals({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}))
                           .end()
                           .bytes_written();
    // The texture and ramp are referred to by their bare names, "wood" and "fade", and resolve
    // within the same file. Emissive and opacity are left out on purpose so that their defaults
    // can be checked. The fourth specular real, 8, comes back as the exponent `e`.
    const bytes stone = material("stone", block_writer()
                                              .leaf(id::ambient, reals({0.1f, 0.2f, 0.3f}))
                                              .leaf(id::diffuse, reals({0.4f, 0.5f, 0.6f}))
                                              .leaf(id::specular, reals({1, 1, 1, 8}))
                                              .leaf(id::material_texture, body().u8(2).str("wood"))
                                              .leaf(id::material_ramp, str("fade"))
                                              .leaf(id::special, body().u8(9).u8(0))
                                              .bytes_written());
    put("materials/lib.bmf", block_file(material_header(), concat({texture, ramp, stone})));
    // Static storage lets the lambda below use the vector without a capture, which it needs in
    // order to convert to a plain function pointer. The vector outlives the test body, so it is
    // cleared before each run.
    static std::vector<gex_TYPE> specials;
    specials.clear();
    gex_SetSpecialCallback([](gex_TYPE type, gex_node*, const void*, std::uint32_t) { specials.push_back(type); });

    // The lookup itself triggers the read: the part before the colon selects materials/lib.bmf,
    // the part after it the item. The files and the callback must therefore be in place before
    // this line.
    gex_MATERIAL* m = gex_LookupMaterial("lib:stone", gex_lookup_normal, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(item_of(m)->defined, 1);
    EXPECT_EQ(rgb(gex_GetMaterialAmbient, m), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(rgb(gex_GetMaterialDiffuse, m), (std::vector<float>{0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(rgb(gex_GetMaterialEmissive, m), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(rgb(gex_GetMaterialOpacity, m), (std::vector<float>{1, 1, 1}));
    float r, g, b, e;
    gex_GetMaterialSpecular(m, &r, &g, &b, &e);
    EXPECT_EQ(e, 8.0f);
    gex_TEXTURE* wood = gex_GetMaterialTexture(m);
    ASSERT_NE(wood, nullptr);
    // Comparing pointers shows that the material is linked to the very node found under the
    // qualified name, not to a second texture with the same content.
    EXPECT_EQ(wood, gex_LookupTexture("lib:wood", gex_lookup_noreference, nullptr));
    EXPECT_EQ(wood->minify, gex_tex_value_mipmap_point);
    EXPECT_EQ(wood->magnify, gex_tex_value_bilinear);
    EXPECT_EQ(wood->bitslice, gex_tex_value_slice_mode4);
    ASSERT_NE(gex_GetTextureTexmap(wood), nullptr);
    EXPECT_EQ(reads_of("maps/grain.tqm"), 1);
    gex_RAMP* fade = gex_GetMaterialRamp(m);
    ASSERT_NE(fade, nullptr);
    float c[6];
    gex_GetRampComponents(fade, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
    EXPECT_EQ(std::vector<float>(c, c + 6), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
    // The ramp has no SPECIAL leaf and so makes no call. The other two calls come in file order,
    // texture before material.
    EXPECT_EQ(specials, (std::vector<gex_TYPE>{gex_type_texture, gex_type_material}));
    expect_tree_on_board();
}

TEST_F(Readers, WithTextureLoadingOffTexturesAreLeftOutSilently) {
    // The setter hands back the value it was given, 5, while the getter reports the switch as 1,
    // so any comparison with the stored state has to expect 0 or 1.
    EXPECT_EQ(gex_SetTextureLoadEnable(5), 5);
    EXPECT_EQ(gex_GetTextureLoadEnable(), 1);
    gex_SetTextureLoadEnable(0);
    EXPECT_EQ(gex_GetTextureLoadEnable(), 0);
    const bytes texture = block_writer().begin(id::texture).leaf(id::name, str("wood")).end().bytes_written();
    const bytes ramp = block_writer().begin(id::ramp).leaf(id::name, str("fade")).end().bytes_written();
    // The texture reference is a lone byte with no name after it. With loading off this must pass
    // without a complaint and leave the material's other blocks intact.
    const bytes stone = material("stone", block_writer()
                                              .leaf(id::diffuse, reals({0, 1, 0}))
                                              .leaf(id::material_texture, u8(1))
                                              .leaf(id::material_ramp, str("fade"))
                                              .bytes_written());
    put("materials/lib.bmf", block_file(material_header(), concat({texture, ramp, stone})));
    gex_MATERIAL* m = nullptr;
    EXPECT_EQ(messages([&] { m = gex_LookupMaterial("lib:stone", gex_lookup_normal, nullptr); }), "");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(gex_GetMaterialTexture(m), nullptr);
    // With nocreate the lookup cannot bring the item into being itself, so a null result shows
    // that reading the file left no "wood" behind.
    EXPECT_EQ(gex_LookupTexture("lib:wood", gex_lookup_nocreate, nullptr), nullptr);
    EXPECT_EQ(rgb(gex_GetMaterialDiffuse, m), (std::vector<float>{0, 1, 0}));
    // The switch covers textures only. The ramp block is still read, and it counts as defined even
    // though it carries a name and no data.
    ASSERT_NE(gex_GetMaterialRamp(m), nullptr);
    EXPECT_EQ(item_of(gex_GetMaterialRamp(m))->defined, 1);
    expect_board_matches();
}

TEST_F(Readers, TextureCodesOutsideTheirTablesAndDetailsWithoutAModeSetNothing) {
    // Detail textures have a switch of their own, which must be on before the lookup reads the
    // file, or "grit" would not be a fair test.
    gex_SetDetailTextureLoadEnable(1);
    // The two textures differ in the byte before the detail name. Mode 0 in "odd" makes the reader
    // ignore the name "fine", while mode 2 in "rough" makes it refer to "grit".
    const bytes textures = block_writer()
                               .begin(id::texture)
                               .leaf(id::name, str("odd"))
                               .leaf(id::minify, u8(9))
                               .leaf(id::alpha, u8(3))
                               .leaf(id::detail, body().u8(0).str("fine"))
                               .end()
                               .begin(id::texture)
                               .leaf(id::name, str("rough"))
                               .leaf(id::detail, body().u8(2).str("grit"))
                               .end()
                               .bytes_written();
    put("materials/lib.bmf", block_file(material_header(), textures));
    gex_TEXTURE* odd = gex_LookupTexture("lib:odd", gex_lookup_normal, nullptr);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->minify, 0);
    EXPECT_EQ(gex_LookupTexture("lib:fine", gex_lookup_nocreate, nullptr), nullptr);
    gex_TEXTURE* grit = gex_LookupTexture("lib:grit", gex_lookup_nocreate | gex_lookup_noreference, nullptr);
    ASSERT_NE(grit, nullptr);  // referenced as the detail texture of "rough"
    // No block in the file defines "grit". The reference from "rough" created the node, so it can
    // be looked up, but its item stays undefined.
    EXPECT_EQ(item_of(grit)->defined, 0);
    expect_board_matches();
}

TEST_F(Readers, UnnamedAndRepeatedDefinitions) {
    const bytes blocks = concat({material("", block_writer().leaf(id::diffuse, reals({0, 0, 1})).bytes_written()),
                                 material("stone", block_writer().leaf(id::diffuse, reals({0, 1, 0})).bytes_written()),
                                 material("stone", block_writer().leaf(id::diffuse, reals({1, 1, 1})).bytes_written()),
                                 block_writer().begin(id::ramp).leaf(id::name, str("r")).end().begin(id::ramp).leaf(id::name, str("r")).end().bytes_written()});
    put("materials/lib.bmf", block_file(material_header(), blocks));
    gex_MATERIAL* m = nullptr;
    // The whole text is compared, so exactly these two warnings may appear, in file order: one for
    // the second "stone" and one for the second "r".
    EXPECT_EQ(messages([&] { m = gex_LookupMaterial("lib:stone", gex_lookup_normal, nullptr); }),
              warning("gex_bmfRead - material \"stone\" already defined.") +
                  warning("gex_bmfRead - ramp \"r\" already defined."));
    ASSERT_NE(m, nullptr);
    // The first definition wins: the diffuse stays 0, 1, 0 and the repeated block's 1, 1, 1 is
    // discarded.
    EXPECT_EQ(rgb(gex_GetMaterialDiffuse, m), (std::vector<float>{0, 1, 0}));
    std::size_t materials = 0;
    // The comparison adds 1 for a material node and 0 for any other. Three MATERIAL blocks went
    // in, and only one node may remain registered.
    for (gex_node* n : gex::registered_nodes()) materials += n->type_check == gex_type_material;
    EXPECT_EQ(materials, 1u);
    expect_board_matches();
}

TEST_F(Readers, AMaterialLibraryIsAlwaysRefused) {
    const std::string path = put("materials/big.bml", block_file({}, {}));
    std::string printed = messages([] { EXPECT_EQ(gex_LookupMaterial("big:stone", gex_lookup_normal, nullptr), nullptr); });
    // A search is used instead of an exact match, so text printed around this message does not
    // matter.
    EXPECT_NE(printed.find("gex_bmlRead cannot read \"" + absolute("materials/big.bml") + "\" because not implemented yet."),
              std::string::npos)
        << printed;
    EXPECT_EQ(gex_LookupMaterialFile("big"), nullptr);
}

// `message` is a part of the expected output, not all of it. `read` tells whether a file handle
// comes back, which is separate from whether something was printed.
struct malformed_case {
    const char* name;
    bytes file;
    std::string message;
    bool read;
};

TEST_F(Readers, MalformedMaterialFilesAreDroppedWithAMessage) {
    const bytes stone = material("stone");
    bytes wrong_magic = block_file(material_header(), stone);
    wrong_magic[0] = 'Y';
    bytes cut = block_file(material_header(), stone);
    cut.resize(cut.size() - 4);
    // Rows with `read` false make the reader give up the whole file; rows with true report or skip
    // the bad block and keep the file. In 0xC020 the top two bits are both set, which is width
    // code 3. The oversize child sits in a MATERIAL that declares 3 bytes, fewer than the four
    // letters of its NAME alone. The short colour has two reals where ambient takes three.
    const malformed_case cases[] = {
        {"wrong magic", wrong_magic, "is not a valid bmf file.", false},
        {"double precision", block_file(block_writer().leaf(id::precision, u8(1)).bytes_written(), stone),
         "gex_bmfRead cannot process double-precision files.", false},
        {"geometry file", block_file(block_writer().leaf(id::filetype, u8(0)).bytes_written(), stone),
         "gex_bmfRead - file is not a material file.", false},
        {"cut short", cut, "gex_LookupMaterialFile failed to load material file", false},
        {"no TRAILER", block_writer().magic().raw(stone).bytes_written(), "ends before its TRAILER.", false},
        {"width code 3", block_writer().magic().raw(stone).raw(body().u16(0xC020).u8(0)).bytes_written(),
         "gex_bmfRead got unrecognised block header 0xc020.", false},
        {"oversize child", block_file({}, body().u16(quf::header_word(id::material, quf::length_width::u8)).u8(3)
                                              .raw(block_writer().leaf(id::name, str("long")).bytes_written())),
         "", true},  // the NAME is read whole; the MATERIAL then ends by its count
        {"short colour", block_file({}, material("stone", block_writer().leaf(id::ambient, reals({1, 2})).bytes_written())),
         "gex_bmfRead got block id 0x23 too short for its data.", true},
        {"environment", block_file({}, material("stone", block_writer().leaf(id::environment, u8(0)).bytes_written())),
         "gex_bmfRead got unrecognized block id 0x22 in MATERIAL.", true},
        {"object block", block_file({}, block_writer().begin(id::object).end().bytes_written()),
         "gex_bmfRead got unrecognized block id 0x40 in main section.", true},
        {"name in HEADER", block_file(block_writer().leaf(id::name, str("n")).bytes_written(), stone),
         "gex_bmfRead got unrecognized block id 0x2008 in HEADER.", true},
        {"unknown texmap", block_file({}, block_writer().begin(id::texture).leaf(id::name, str("t")).leaf(id::map, str("none")).end().bytes_written()),
         "gex_bmfRead failed to load texmap file \"none\".", true},
    };
    int n = 0;
    for (const malformed_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file name, bad0, bad1 and so on, so that no lookup can be
        // answered by a file from an earlier case.
        const std::string name = "bad" + std::to_string(n++);
        put("materials/" + name + ".bmf", c.file);
        gex_MATERIAL_FILE* file = nullptr;
        const std::string printed = messages([&] { file = gex_LookupMaterialFile(name.c_str()); });
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_EQ(file != nullptr, c.read) << printed;
    }
    // These two call the reader directly, since a null name and a missing path have no file to put
    // in the table. Both must return 0 and print just the one warning.
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_bmfRead(nullptr, nullptr), 0); }), warning("gex_bmfRead got no file to open."));
    EXPECT_EQ(messages([] { EXPECT_EQ(gex_bmfRead("none.bmf", nullptr), 0); }),
              warning("gex_bmfRead failed to open file \"none.bmf\"."));
    expect_board_matches();
}

// soarb and soarc have no load switches: textures are always read.
class OlderMaterials : public ReadersIn {};

TEST_P(OlderMaterials, TexturesAreReadWhateverTheSwitch) {
    // The variable is written directly, before the lookup reads the file, to show that its value
    // has no effect in these builds.
    gex_texture_enable = 0;
    const bytes blocks = concat({block_writer().begin(id::texture).leaf(id::name, str("wood")).end().bytes_written(),
                                 material("stone", block_writer().leaf(id::material_texture, body().u8(2).str("wood")).bytes_written())});
    put("materials/lib.bmf", block_file(material_header(), blocks));
    gex_MATERIAL* m = gex_LookupMaterial("lib:stone", gex_lookup_normal, nullptr);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(gex_GetMaterialTexture(m), nullptr);
    // A texture pointer alone would not be enough, because a mere reference also creates a node.
    // The flag shows that the TEXTURE block itself was read.
    EXPECT_EQ(item_of(gex_GetMaterialTexture(m))->defined, 1);
    gex_texture_enable = 1;
    expect_board_matches();
}

INSTANTIATE_TEST_SUITE_P(Builds, OlderMaterials, ::testing::Values(gex::Build::soarb, gex::Build::soarc));

TEST_F(Readers, AMaterialFileCutAtEveryByteEndsWithoutACrash) {
    const bytes blocks = block_writer()
                             .begin(id::ramp).leaf(id::name, str("r")).leaf(id::data, reals({1, 2, 3, 4, 5, 6})).end()
                             .begin(id::material).leaf(id::name, str("m")).leaf(id::diffuse, reals({1, 1, 1})).end()
                             .bytes_written();
    const bytes file = block_file({}, blocks);
    // Runs through every proper prefix, from the empty file to one byte short of the whole; the
    // intact file is left out.
    for (std::size_t size = 0; size < file.size(); ++size) {
        bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        const std::string name = "cut" + std::to_string(size);
        put("materials/" + name + ".bmf", cut);
        // Neither the result nor the captured text is checked, since both vary with the place of
        // the cut. The test only requires each lookup to return.
        messages([&] { gex_LookupMaterialFile(name.c_str()); });
    }
}

}  // namespace
