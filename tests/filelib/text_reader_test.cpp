// The text reader: what the grammar accepts, what it builds, and how it
// absorbs or stops at unexpected input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filelib/zef_accessors.h"
#include "filelib/zef_count.h"
#include "filelib/zef_lists.h"
#include "text_fixture.h"

namespace {

using filelib_test::read_bytes;
using filelib_test::read_file;
using filelib_test::text_file;

// One row of the grammar table: a body to put behind the magic, the result code and a piece of the
// expected messages. Rows that only skip unknown input keep code 0, while a syntax error or a
// rejected vertex gives 2.
struct parse_case {
    const char* what;
    const char* body;
    int code;
    const char* message;  // expected within the messages, "" for none at all
};

// Without this overload a failing parameter would be shown as raw bytes. The description
// identifies the row.
void PrintTo(const parse_case& c, std::ostream* os) { *os << c.what; }

class TextParse : public testing::TestWithParam<parse_case> {};

// The same body runs once for each row. The captured messages are added to a failed code check,
// because the code alone does not tell where the reader stopped.
TEST_P(TextParse, GivesItsCodeAndMessage) {
    const parse_case& c = GetParam();
    read_file r;
    read_bytes(r, text_file(c.body));
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.errors;
    // A nonempty message needs to occur only somewhere in the output, so a row can pin part of a
    // line. An empty one is stricter: nothing at all may have been printed.
    if (*c.message)
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << "\n" << r.errors;
    else
        EXPECT_EQ(r.errors, "") << c.what;
}

// The vertex rows follow from the sizes of the parts: 3 numbers of position, 3 for NORMALS and 4
// for RGB. NORMALS therefore expects 3 + 3 = 6 and NORMALS RGB expects 3 + 3 + 4 = 10, which are
// also the patch type numbers in the messages. The row giving flags on both object and patch shows
// that the combination is refused even though its 7 numbers suit RGB alone.
INSTANTIATE_TEST_SUITE_P(
    Pinned, TextParse,
    testing::Values(
        parse_case{"only the magic", "", 0, ""},
        parse_case{"four numbers", "OBJECT { PATCH { POLYGON { {1 2 3 4} } } }", 2,
                   "syntax error at line 1 of file test.w2m\nThe text that follows is: }"},
        parse_case{"ten numbers", "OBJECT { PATCH { POLYGON { {1 2 3 4 5 6 7 8 9 10} } } }", 2, "syntax error"},
        parse_case{"three under normals", "OBJECT { PATCH (VERTEX = NORMALS) { POLYGON { {1 2 3} } } }", 2,
                   "Line 1 of file test.w2m: found wrong number of floats [3] for patch type [6], skipping.\n"},
        parse_case{"normals and colour expect ten",
                   "OBJECT { PATCH (VERTEX = NORMALS RGB) { POLYGON { {1 2 3 4 5 6 7 8 9} } } }", 2,
                   "found wrong number of floats [9] for patch type [10]"},
        parse_case{"object normals, patch colour",
                   "OBJECT (VERTEX = NORMALS) { PATCH (VERTEX = RGB) { POLYGON { {1 2 3 4 5 6 7} } } }", 2,
                   "found patch with both normals and colour values"},
        parse_case{"bogus top-level block", "FOO { a { b } } OBJECT { }", 0,
                   "Line 1 of file test.w2m: Found bogus block FOO, skipping.\n"},
        parse_case{"bogus block named by a keyword", "DATE { a }", 0,
                   "Found bogus block with token DATE as name, skipping.\n"},
        parse_case{"bogus command in an object", "OBJECT { FOO = 1 }", 0,
                   "found bogus command and keyword FOO, skipping.\n"},
        parse_case{"bogus keyword command read past its keyword", "MATERIAL (NAME = m) { TEXTURE = x }", 0,
                   "found bogus command with token TEXTURE, skipping.\n"},
        parse_case{"bogus specifier with its separator", "MATERIAL ( FOO ; ; NAME = x ) { }", 0,
                   "found bogus command and keyword FOO, skipping.\n"},
        parse_case{"bogus specifier without", "MATERIAL ( FOO ; NAME = x ) { }", 2, "syntax error"},
        parse_case{"header bogus without separator", "( FOO ) { }", 2, "syntax error"},
        parse_case{"header bogus with separator", "( FOO ; ) { }", 0, "keyword FOO, skipping.\n"},
        parse_case{"polygon bogus specifier list", "OBJECT { PATCH { POLYGON ( x ) { } } }", 2,
                   "ignoring bogus specifier list.\n"},
        parse_case{"polygon empty specifiers", "OBJECT { PATCH { POLYGON ( ) { } } }", 0, ""},
        parse_case{"empty vertex group", "OBJECT { PATCH { POLYGON { { } } } }", 0, "Skipping unknown data\n"},
        parse_case{"vertex group of a name", "OBJECT { PATCH { POLYGON { { x } } } }", 2, "syntax error"},
        parse_case{"duplicate material", "MATERIAL (NAME = m) { } MATERIAL (NAME = m) { DIFFUSE {0 0 0} }", 0,
                   "2 materials with the same name [m]"},
        parse_case{"material without name", "MATERIAL { }", 0, "NULL material name pointer given\nPoint "},
        parse_case{"syntax error right after a rejected vertex goes unreported",
                   "OBJECT { PATCH (VERTEX = NORMALS) { POLYGON { {1 2 3} x } } }", 2,
                   "found wrong number of floats [3] for patch type [6], skipping.\n"},
        parse_case{"abandoned inside an open object",
                   "TEXTURE (NAME = t) { MAP { \"m\" } } OBJECT { PATCH { POLYGON { {1 2 3} {1 2 3 4} } } }", 2,
                   "syntax error"}));

// What a parse of well-formed text builds.
class TextModel : public testing::Test {
protected:
    // Call this once per test: read_file frees only the pointer it holds when it is destroyed, so
    // a test that needs a second file declares its own read_file.
    void parse(const std::string& body) {
        read_bytes(r, text_file(body));
        ASSERT_EQ(r.code, 0) << r.errors;
    }
    // GoogleTest builds a new fixture object for each test, so each test starts with an empty
    // result and its file is freed when the test ends.
    read_file r;
};

TEST(TextRecovery, RejectedVertexHoldsBackTheNextSyntaxErrorForOneToken) {
    read_file quiet, loud;
    // The vertex has three numbers where NORMALS needs six. The x comes directly after it, and its
    // own syntax error is held back.
    read_bytes(quiet, text_file("OBJECT { PATCH (VERTEX = NORMALS) { POLYGON { {1 2 3} x } } }"));
    EXPECT_EQ(quiet.errors.find("syntax error"), std::string::npos) << quiet.errors;
    // Here the closing brace after the rejected vertex is accepted, which uses up the one silent
    // token, so the stray parenthesis behind it is reported.
    read_bytes(loud, text_file("OBJECT { PATCH (VERTEX = NORMALS) { POLYGON { {1 2 3} } ) } }"));
    EXPECT_EQ(loud.code, 2);
    EXPECT_NE(loud.errors.find("syntax error"), std::string::npos) << loud.errors;
}

TEST_F(TextModel, HeaderWithoutItsKeyword) {
    // The block starts with its specifier list and no name in front. Two adjacent strings in the
    // comment are joined, as they are for a map.
    parse("( VERSION = 2 : 3 ; UNIT = MM ) { COMMENT { \"a\" \"b\" } }");
    zefFile* f = r.file;
    EXPECT_EQ(f->header_seen, 1);
    EXPECT_EQ(f->version_major, 2);
    EXPECT_EQ(f->version_minor, 3);
    EXPECT_EQ(f->unit, 1);
    ASSERT_NE(f->comment, nullptr);
    // The comment is compared as two counted bytes, so the check does not depend on a terminator
    // following them.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f->comment->data), 2), "ab");
}

TEST_F(TextModel, OnlyTheMagicGivesTheDefaults) {
    parse("");
    EXPECT_EQ(r.file->header_seen, 0);
    EXPECT_EQ(r.file->scale, 1.0f);
    EXPECT_EQ(r.file->object_head, nullptr);
    EXPECT_EQ(r.file->stream, nullptr);  // closed after a complete read
}

TEST_F(TextModel, PatchesDirectlyInAnObjectShareOneImplicitLOD) {
    // The first object has patches with no LOD around them; the second writes its LOD blocks out,
    // one of them empty and one with an empty patch.
    parse("OBJECT { PATCH { POLYGON { } } PATCH { POLYGON { } } } OBJECT { LOD { } LOD { PATCH { } } }");
    zefObject* first = r.file->object_head;
    ASSERT_NE(first->lod_head, nullptr);
    // Equal head and tail mean that both patches went into a single LOD instead of opening one
    // each. Its distances of -1 mark that none were given.
    EXPECT_EQ(first->lod_head, first->lod_tail);
    EXPECT_EQ(first->lod_head->in_distance, -1.0f);
    EXPECT_EQ(first->lod_head->out_distance, -1.0f);
    // Both patches survive because a POLYGON block counts as geometry even without vertices; only
    // a patch with no geometry block is dropped, as in the second object.
    EXPECT_NE(first->lod_head->patch_head, first->lod_head->patch_tail);
    zefObject* second = first->next;
    ASSERT_NE(second->lod_head, nullptr);
    EXPECT_NE(second->lod_head, second->lod_tail);
    EXPECT_EQ(second->lod_tail->patch_head, nullptr);  // the empty patch was dropped
}

TEST_F(TextModel, BogusCommandInAnObjectAddsAnEmptyImplicitLOD) {
    // The skipped command stands where a patch could, and the reader has opened the implicit LOD
    // by then. Code that walks the LODs must therefore accept one without patches.
    parse("OBJECT { FOO = 1 }");
    zefLOD* lod = r.file->object_head->lod_head;
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->patch_head, nullptr);
}

TEST_F(TextModel, VerticesTakeTheirNumbersByTheVertexFlags) {
    // Numbers are dealt out in a fixed order: position, then normals, then texture. In the first
    // vertex 4 5 6 are the normal and 7 8 the texture pair, so normal[2] is 6 and texture[1] is 8.
    // With RGB alone the four numbers after the position are the colour.
    parse("OBJECT { PATCH (VERTEX = NORMALS 2D_TEXTURE) { TRISTRIP { {1 2 3 4 5 6 7 8} } }"
          " PATCH (VERTEX = RGB) { POLYGON { {1 2 3 0.1 0.2 0.3 0.4} } }"
          " PATCH (VERTEX = 2D_TEXTURE) { POLYSTRIP { {1 2 3 9 8} } } }");
    zefPatch* p = r.file->object_head->lod_head->patch_head;
    zefVertex* v = zefGetFrstVERTEX(p->geometry_head);
    EXPECT_EQ(v->normal[2], 6);
    EXPECT_EQ(v->texture[1], 8);
    v = zefGetFrstVERTEX(p->next->geometry_head);
    EXPECT_EQ(v->colour[3], 0.4f);
    // The patches keep the order of the text along their next pointers, so the third one is
    // reached in two steps.
    v = zefGetFrstVERTEX(p->next->next->geometry_head);
    EXPECT_EQ(v->texture[0], 9);
    EXPECT_EQ(v->texture[1], 8);
}

TEST_F(TextModel, ObjectVertexFlagsLeaveThePatchAtThreeNumbersAndZeroNormals) {
    // The flag stands on the object. Written on the patch itself, it would make this vertex of
    // three numbers an error, as the table above shows.
    parse("OBJECT (VERTEX = NORMALS) { PATCH { POLYGON { {1 2 3} } } }");
    zefGeometry* g = r.file->object_head->lod_head->patch_head->geometry_head;
    // The object's flag still reaches the patch's surface, so later code sees a patch that claims
    // normals. They must therefore hold defined zeros and not leftover memory.
    EXPECT_EQ(r.file->object_head->lod_head->patch_head->surface.vertex, zef_vertex_normals);
    zefVertex* v = zefGetFrstVERTEX(g);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->normal[0], 0);
    EXPECT_EQ(v->normal[1], 0);
    EXPECT_EQ(v->normal[2], 0);
}

TEST_F(TextModel, DiceBelowThreeAreZero) {
    // The limit applies to each direction by itself: 2 becomes 0 while 8 is kept.
    parse("OBJECT { PATCH { SPHERELIST (DICE_U = 2 ; DICE_V = 8) { {1 2 3 4} } } }");
    // What data points to depends on the kind of geometry, so this cast is right only because the
    // block is a SPHERELIST.
    auto* d = static_cast<zefSphereListData*>(r.file->object_head->lod_head->patch_head->geometry_head->data);
    EXPECT_EQ(d->dice_u, 0);
    EXPECT_EQ(d->dice_v, 8);
}

TEST_F(TextModel, MapOfTwoAdjacentStringsJoins) {
    // A single CLAMP sets both wrap directions, and the detail string is stored apart from the
    // joined map.
    parse("TEXTURE (NAME = t) { MAP { \"ab\" \"cd\" } WRAP { CLAMP } DETAIL { ADD \"d\" } }");
    zefTexture* t = r.file->texture_head;
    EXPECT_STREQ(t->map, "abcd");
    EXPECT_EQ(t->wrap_u, 1);
    EXPECT_EQ(t->wrap_v, 1);
    EXPECT_EQ(t->detail_mode, 1);
    EXPECT_STREQ(t->detail_map, "d");
}

TEST_F(TextModel, UnusedQuotedStringDoesNotLeakIntoTheNext) {
    // Adjacent strings are joined, so a string left over from the skipped command would turn the
    // map into "stalem".
    parse("TEXTURE (NAME = t) { FOO = \"stale\" MAP { \"m\" } }");
    EXPECT_STREQ(r.file->texture_head->map, "m");
}

TEST_F(TextModel, SecondFileStartsCountingLinesAtOne) {
    parse("\n\n\n");
    read_file second;
    read_bytes(second, text_file("\nOBJECT {"));
    EXPECT_NE(second.errors.find("at line 2 of file"), std::string::npos) << second.errors;
}

}  // namespace
