// The binary reader: a well-formed file against the text file of the same
// model, and a table of malformed files.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "filelib/jrw_stream.h"
#include "filelib/zef_binary_reader.h"
#include "filelib/zef_count.h"
#include "filelib/zef_lists.h"
#include "model_files.h"
#include "same_model.h"
#include "support/block_writer.h"
#include "text_fixture.h"

namespace {

using filelib_test::mode_and_name;
using filelib_test::model_binary;
using filelib_test::model_text;
using filelib_test::read_bytes;
using filelib_test::read_file;
using filelib_test::reals;
using filelib_test::text_of;
using test_support::block_writer;
using test_support::body;
namespace id = quf::id;

// Builds binary model files in memory, block by block, and checks the return code, messages and
// model the reader gives for them. Well-formed files go through block_writer, whose begin and end
// calls must pair up; malformed ones add raw headers whose lengths disagree with the data that
// follows. The result becomes a string, zero bytes included, and goes to read_bytes, which fills a
// read_file with the code, the errors and the file. Many malformed cases come in pairs that differ
// only in the minor version, because the reader forgives some faults in one version and not in
// another.
std::string as_string(const test_support::bytes& b) { return std::string(b.begin(), b.end()); }

// Writes a complete header block holding just the version, and returns the writer so that further
// blocks can be chained as its siblings.
block_writer& header(block_writer& w, int major, int minor) {
    return w.begin(id::header).leaf(id::version, body().u8(major).u8(minor)).end();
}

TEST(BinaryReader, ReadsTheSameModelAsTheTextFile) {
    read_file text, binary;
    read_bytes(text, filelib_test::text_file(model_text));
    read_bytes(binary, as_string(model_binary()));
    ASSERT_EQ(text.code, 0) << text.errors;
    ASSERT_EQ(binary.code, 0) << binary.errors;
    EXPECT_EQ(binary.errors, "");
    EXPECT_EQ(binary.file->type, zef_type_binary);
    EXPECT_EQ(text.file->type, zef_type_text);
    filelib_test::expect_same_model(text.file, binary.file);

    // The comparison is not between two empty models.
    zefFile* f = binary.file;
    // The count has to succeed before the totals below are read from the file.
    ASSERT_EQ(zefCountFileContent(f), 0);
    EXPECT_EQ(zefGetFileNoLODs(f), 2);
    EXPECT_EQ(zefGetFileNoPatches(f), 3);
    EXPECT_EQ(zefGetFileNoGeometries(f), 6);
    EXPECT_EQ(zefGetFileNoVertices(f), 7);
    EXPECT_EQ(zefGetFileNoTriangles(f), 4);
    EXPECT_EQ(zefGetFileNoSpheres(f), 2);
    EXPECT_EQ(zefGetFileNoTextStrings(f), 2);
    EXPECT_STREQ(f->object_head->surface.front_name, "turf");
    EXPECT_EQ(f->material_head->specular[3], 8);
    // The last geometry of the first patch in the last LOD must be the text. The null test turns
    // missing data into a failed comparison instead of a crash.
    EXPECT_STREQ(f->object_head->lod_tail->patch_head->geometry_tail->data
                     ? static_cast<zefTextData*>(f->object_head->lod_tail->patch_head->geometry_tail->data)->head->text
                     : "",
                 "hello");
}

TEST(BinaryReader, DoublePrecisionRealsAreStoredAsFloats) {
    block_writer w;
    w.magic();
    // The scale is still written as a 32-bit float although it follows the precision leaf; the
    // doubles start with the ramp's data.
    w.begin(id::header)
        .leaf(id::version, body().u8(2).u8(1))
        .leaf(id::precision, body().u8(1))
        .leaf(id::scale, body().f32(3))
        .end();
    // Six doubles make two triples: 0.5, 1, 2 go to first and 3, 4, 5 to second, so first[0] is
    // 0.5 and second[2] is 5.
    w.begin(id::ramp).leaf(id::name, text_of("r")).leaf(id::data, body().f64(0.5).f64(1).f64(2).f64(3).f64(4).f64(5));
    w.end().trailer();
    read_file r;
    read_bytes(r, as_string(w.bytes_written()));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.file->scale, 3);
    EXPECT_EQ(r.file->ramp_head->first[0], 0.5f);
    EXPECT_EQ(r.file->ramp_head->second[2], 5);
}

TEST(BinaryReader, NestingDeeperThanTheStackIsCorruption) {
    // Containers are pushed by the tag reader whatever their parent is.
    test_support::bytes deep;
    // Each header takes 4 bytes and its length shrinks by 4, so every block ends at 0x8000: the
    // first starts its data at 4 and holds 0x7FFC bytes. No child outgrows its parent, which
    // leaves depth as the only reason to fail. The 12 headers must number at least zef_max_depth,
    // since that many tags are read below.
    for (int i = 0; i < 12; ++i) {
        test_support::bytes h = test_support::block_header(id::header, 0x8000 - 4 * (i + 1), test_support::width::u16);
        deep.insert(deep.end(), h.begin(), h.end());
    }
    // Padding with zeros puts the declared ends inside the buffer.
    deep.resize(0x8000);
    zefFile* f = zefCreateFile("deep");
    f->stream = jrwOpenMemory(deep.data(), deep.size(), "deep", 0);
    // The tag reader is called directly here, so the test sets the outermost end itself; entry 0
    // stands for the whole file.
    f->block_ends[0] = f->stream->length;
    // Entry 0 is already in use, so zef_max_depth - 1 containers fit and the next one is refused.
    for (int depth = 1; depth < zef_max_depth; ++depth) ASSERT_EQ(zefBreadTag(f), zef_tag_known) << depth;
    EXPECT_EQ(zefBreadTag(f), zef_tag_nested_size);
    // The refused container must not move the depth past the last valid entry.
    EXPECT_EQ(f->depth, zef_max_depth - 1);
    zefFreeFile(f);
}

// One file and the outcome it must have. A code of 0 means that the reader goes on, perhaps with a
// warning, and an empty message matches whatever was printed.
struct malformed_case {
    const char* what;
    std::function<test_support::bytes()> make;
    int code;
    const char* message;  // expected within what was printed
};

// GoogleTest finds this overload through the argument's namespace and shows the case by its
// description rather than as raw bytes.
void PrintTo(const malformed_case& c, std::ostream* os) { *os << c.what; }

// Tag 0x7E is 126 in decimal, the number the skip message prints. Version 2.1 treats it as an
// error, while 2.2 steps over the block.
test_support::bytes object_with_unknown_after_header(int minor) {
    block_writer w;
    w.magic();
    header(w, 2, minor).leaf(0x7E, body().u8(1)).trailer();
    return w.bytes_written();
}

// The LOD header declares length 0, so by its length the distance and the patch that follow lie
// outside it. Version 2.0 accepts this; 2.1 takes the distance as a child of the object and
// rejects it. The LOD is written raw, so the last end closes the object.
test_support::bytes short_lod(int minor) {
    block_writer w;
    w.magic();
    header(w, 2, minor);
    w.begin(id::object).raw(test_support::block_header(id::lod, 0));
    w.leaf(id::distance, reals({0, 10}));
    w.begin(id::patch).begin(id::polygon).leaf(0x80, reals({1, 2, 3})).end().end();
    w.end().trailer();
    return w.bytes_written();
}

// The name claims 200 bytes but only two follow, and the ramp closes right after them, so the
// child runs past its parent. Version 2.0 reports this and continues, yet still fails in the end.
test_support::bytes oversize_child(int minor) {
    block_writer w;
    w.magic();
    header(w, 2, minor);
    w.begin(id::ramp).raw(test_support::block_header(id::name, 200)).raw({'r', 0}).end().trailer();
    return w.bytes_written();
}

class MalformedBinary : public testing::TestWithParam<malformed_case> {};

// Both checks are non-fatal, so a wrong code does not hide a wrong message.
TEST_P(MalformedBinary, FailsOrGoesOnWithItsMessage) {
    const malformed_case& c = GetParam();
    read_file r;
    read_bytes(r, as_string(c.make()));
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << "\n" << r.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedBinary,
    testing::Values(
        malformed_case{"truncated inside a tag",
                       [] {
                           // The file stops after one byte of a block header, before any length.
                           block_writer w;
                           w.magic().raw({0x40});
                           return w.bytes_written();
                       },
                       1, "test.w2m Corruption error in main\n"},
        malformed_case{"truncated inside a vertex list, version 2.0",
                       [] {
                           block_writer w;
                           w.magic();
                           header(w, 2, 0);
                           // The lengths shrink from 0x10000 to 0xF000, so each child fits its
                           // parent and only the object outgrows the file. Version 2.0 lets that
                           // pass with the expected message, and the read then fails when the
                           // vertices run out after four reals.
                           w.raw(test_support::block_header(id::object, 0x10000, test_support::width::u32));
                           w.raw(test_support::block_header(id::patch, 0xFFF0, test_support::width::u32));
                           w.raw(test_support::block_header(id::polygon, 0xFF00, test_support::width::u32));
                           w.raw(test_support::block_header(0x80, 0xF000, test_support::width::u32));
                           w.raw(reals({1, 2, 3, 4}));
                           return w.bytes_written();
                       },
                       1, "CONTINUING as v2.0"},
        malformed_case{"negative length",
                       [] {
                           block_writer w;
                           // As a signed 32-bit number, 0x80000010 is -2147483632.
                           w.magic().raw(test_support::block_header(id::object, 0x80000010u, test_support::width::u32));
                           return w.bytes_written();
                       },
                       1, "Corruption error in main\n"},
        malformed_case{"container longer than the file",
                       [] {
                           block_writer w;
                           w.magic().raw(test_support::block_header(id::object, 5000)).trailer();
                           return w.bytes_written();
                       },
                       1, "Nested Block size greater than parent block size.\nTag 40, Parent end"},
        malformed_case{"leaf cut short by the end of the file",
                       [] {
                           block_writer w;
                           // A ramp's data is six reals, and the file ends after two.
                           w.magic().begin(id::ramp).leaf(id::data, reals({1, 2})).end();
                           return w.bytes_written();
                       },
                       1, "test.w2m Corruption error in ramp\n"},
        malformed_case{"text string shorter than its position",
                       [] {
                           block_writer w;
                           w.magic().begin(id::object).begin(id::patch).begin(id::text);
                           // A string leaf begins with a position of three reals, 12 bytes, but
                           // this one holds only 8.
                           w.leaf(id::string, reals({1, 2})).end().end().end().trailer();
                           return w.bytes_written();
                       },
                       1, "test.w2m Corruption error in Line\n"},
        malformed_case{"bad length width",
                       [] {
                           block_writer w;
                           w.magic().raw({0x40, 0xC0, 0, 0});
                           return w.bytes_written();
                       },
                       1, "Got BAD ID TAG"},
        malformed_case{"unknown tag after a 2.1 header", [] { return object_with_unknown_after_header(1); }, 1,
                       "Version format error, unknown tag in known version\n"},
        malformed_case{"unknown tag after a 2.2 header", [] { return object_with_unknown_after_header(2); }, 0,
                       "Skipping block with token 126"},
        malformed_case{"unknown tag without header",
                       [] {
                           block_writer w;
                           // Without a header, unknown tags are skipped as in version 2.2, not
                           // refused as in 2.1.
                           w.magic().leaf(0x7E, body().u8(1)).trailer();
                           return w.bytes_written();
                       },
                       0, "Skipping block"},
        malformed_case{"short LOD of version 2.0", [] { return short_lod(0); }, 0, ""},
        malformed_case{"short LOD of version 2.1", [] { return short_lod(1); }, 1,
                       "unexpected tag (2046) error in object\n"},
        malformed_case{"child past its parent, version 2.0", [] { return oversize_child(0); }, 1,
                       "child 22+200 - CONTINUING as v2.0"},
        malformed_case{"child past its parent, version 2.1", [] { return oversize_child(1); }, 1,
                       "Corruption error in ramp\n"},
        malformed_case{"bytes after the trailer",
                       [] {
                           block_writer w;
                           // Bytes after the trailer only cause a warning. The 14 in the message
                           // is the file's length with the three zeros counted.
                           w.magic().trailer().raw({0, 0, 0});
                           return w.bytes_written();
                       },
                       0, "done tag not at end of file,end of file 14, current position 14"},
        malformed_case{"no trailer",
                       [] {
                           block_writer w;
                           // The ramp is complete, but a file whose blocks are all closed still
                           // needs its trailer.
                           w.magic().begin(id::ramp).leaf(id::name, text_of("r")).end();
                           return w.bytes_written();
                       },
                       1, "Format error, unexpected end of file.\n"},
        malformed_case{"patch after a LOD",
                       [] {
                           block_writer w;
                           // Once an object has a LOD, a patch placed directly in the object is
                           // refused.
                           w.magic().begin(id::object).begin(id::lod).end().begin(id::patch).end().end().trailer();
                           return w.bytes_written();
                       },
                       1, "Format error, patch found outside LOD\n"},
        malformed_case{"known tag in the wrong place",
                       [] {
                           block_writer w;
                           // Material is a known tag, but not a permitted child of an object, so
                           // it is an error rather than a block to skip.
                           w.magic().begin(id::object).begin(id::material).end().end().trailer();
                           return w.bytes_written();
                       },
                       1, "unexpected tag (20) error in object\n"},
        malformed_case{"unterminated string",
                       [] {
                           block_writer w;
                           // The last byte gives way to the terminator, so abc is kept as ab and
                           // reading goes on.
                           w.magic().begin(id::ramp).leaf(id::name, body().raw({'a', 'b', 'c'})).end().trailer();
                           return w.bytes_written();
                       },
                       0, "Warning: string was not null terminated: truncated to ab"},
        malformed_case{"vertex list missing",
                       [] {
                           block_writer w;
                           w.magic().begin(id::object).begin(id::patch).begin(id::polygon);
                           w.leaf(id::name, text_of("x")).end().end().end().trailer();
                           return w.bytes_written();
                       },
                       1, "Format error, Vertex list expected\n"},
        malformed_case{"second vertex list",
                       [] {
                           block_writer w;
                           w.magic().begin(id::object).begin(id::patch).begin(id::polygon);
                           // The polygon's block has to end with its vertex list, so a second list
                           // is reported as a wrong length and not as a duplicate.
                           w.leaf(0x80, reals({1, 2, 3})).leaf(0x80, reals({1, 2, 3})).end().end().end().trailer();
                           return w.bytes_written();
                       },
                       1, "POLYGON block length error\n"}));

TEST(BinaryReader, LeavesResumeAtTheirEnd) {
    block_writer w;
    w.magic();
    // The version needs two bytes and the leaf holds four. A reader that continued after the bytes
    // it used would take 0x41 for the next tag.
    w.begin(id::header).leaf(id::version, body().u8(2).u8(2).u8(0x41).u8(0x05)).end();
    // Here the scope is the first byte, and the two after it must be passed over in the same way.
    w.begin(id::ramp).leaf(id::name, text_of("r")).leaf(id::scope, body().u8(1).u8(0x05).u8(0)).end();
    w.trailer();
    read_file r;
    read_bytes(r, as_string(w.bytes_written()));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.file->version_minor, 2);
    ASSERT_NE(r.file->ramp_head, nullptr);
    EXPECT_EQ(r.file->ramp_head->scope, 1);
}

TEST(BinaryReader, AStringTheSizeOfTheFileIsRefusedNotAllocated) {
    block_writer w;
    w.magic();
    header(w, 2, 0);  // lenient, so the length is not refused by its parent
    // The length 0x7FFFFF00 is 2147483392, still positive as a signed 32-bit number, so the
    // negative-length check does not catch it and the refusal has to come from reading the data.
    w.begin(id::ramp).raw(test_support::block_header(id::name, 0x7FFFFF00u, test_support::width::u32));
    w.end().trailer();
    read_file r;
    read_bytes(r, as_string(w.bytes_written()));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.errors.find("Error reading data block.\n"), std::string::npos) << r.errors;
}

}  // namespace
