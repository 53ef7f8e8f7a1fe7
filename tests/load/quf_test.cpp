/*
 * Tests the block writer, the walk over blocks and the tables that say what each reader does with
 * a block. Most files are built in memory with block_writer; walk() then wraps them in a
 * memory_source, checks the magic and runs quf::walk_file with a recorder as visitor. The recorder
 * starts the nested walk for a container itself and turns callbacks into short strings, so a test
 * compares one list of events with the status, the failure flag and the furthest byte read. One
 * test repeats this through a file on disk and the buffered reader, and the last one asks
 * quf::behaviour directly, without any bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/load/binary/quf_walk.h"
#include "support/block_writer.h"
#include "support/temp_dir.h"

namespace {

using test_support::block_writer;
using test_support::body;
using test_support::bytes;
using test_support::width;
namespace id = quf::id;

// n must not be larger than b.size(), because the end iterator is formed without a check. The
// cases below use it to compare only the 4 or 6 header bytes of blocks whose bodies are too long
// to write out.
bytes first_bytes(const bytes& b, std::size_t n) { return bytes(b.begin(), b.begin() + static_cast<long>(n)); }

// A block starts with a little-endian 16-bit word: the low 14 bits are the id, and the top two
// choose a length field of 1, 2 or 4 bytes. TRAILER, id 0x05, is therefore 05 00, 05 40 or 05 80
// followed by its zero length. The expected bytes are spelled out so that a mistake shared by
// writer and walk cannot go unnoticed in the walk tests.
TEST(BlockWriter, MatchesHandWrittenBytes) {
    struct Case {
        const char* what;
        bytes written;
        bytes expected;
    };
    // A length counts the body alone, without the block's own header. HEADER holds VERSION with 3
    // + 2 bytes and FILETYPE with 3 + 1, hence its length of 9. Of the long bodies, 300 is 0x012C,
    // stored as 2C 01, and 70000 is 0x00011170, stored as 70 11 01 00.
    const Case cases[] = {
        {"trailer, one-byte length", block_writer().trailer().bytes_written(), {0x05, 0x00, 0x00}},
        {"trailer, 16-bit length", block_writer().leaf(id::trailer, {}, width::u16).bytes_written(),
         {0x05, 0x40, 0x00, 0x00}},
        {"trailer, 32-bit length", block_writer().leaf(id::trailer, {}, width::u32).bytes_written(),
         {0x05, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {"magic and a HEADER with VERSION 2.1 and FILETYPE GEOMETRY",
         block_writer()
             .magic()
             .begin(id::header)
             .leaf(id::version, body().u8(2).u8(1))
             .leaf(id::filetype, body().u8(0))
             .end()
             .bytes_written(),
         {'X', 'Q', 'R', '-', 'Q', 'U', 'F', '2', 0x03, 0x00, 0x09, 0x02, 0x20, 0x02, 0x02, 0x01, 0x07, 0x20, 0x01,
          0x00}},
        {"NAME string with its NUL", block_writer().leaf(id::name, body().str("ab")).bytes_written(),
         {0x08, 0x20, 0x03, 'a', 'b', 0x00}},
        {"300-byte COMMENT takes the 16-bit form",
         first_bytes(block_writer().leaf(id::comment, body().fill(300)).bytes_written(), 4), {0x04, 0x40, 0x2C, 0x01}},
        {"70000-byte vertex block takes the 32-bit form",
         first_bytes(block_writer().leaf(0x81, body().fill(70000)).bytes_written(), 6),
         {0x81, 0x80, 0x70, 0x11, 0x01, 0x00}},
        {"float 1.0 and int32 -2", body().f32(1.0f).i32(-2).data(), {0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
    // A forced width is not widened: one byte holds at most 255, so a 256-byte body has to throw
    // instead of going out with a wrong length.
    EXPECT_THROW(block_writer().leaf(id::comment, body().fill(256), width::u8), std::invalid_argument);
}

// A source over bytes in memory, so that walks run without files.
class memory_source final : public quf::source {
public:
    explicit memory_source(bytes data) : data_(std::move(data)) {}
    // A read is all or nothing. When fewer than count bytes remain, nothing is copied and the
    // position stays where it was, but failed_ is set, and no later read or seek clears it.
    bool read(unsigned char* dest, std::size_t count) override {
        if (at_ + count > data_.size()) {
            failed_ = true;
            return false;
        }
        std::copy(data_.begin() + static_cast<long>(at_), data_.begin() + static_cast<long>(at_ + count), dest);
        at_ += count;
        // Seeking leaves this mark alone, so it tells how far bytes were really consumed, even if
        // the walk jumps ahead or back.
        furthest_ = std::max(furthest_, at_);
        return true;
    }
    std::uint64_t tell() const override { return at_; }
    // Takes an offset beyond the end as well; the next read is what fails there.
    bool seek(std::uint64_t offset) override {
        at_ = offset;
        return true;
    }
    std::uint64_t size() const override { return data_.size(); }
    bool failed() const override { return failed_; }
    void set_failed() override { failed_ = true; }
    std::uint64_t furthest() const { return furthest_; }

private:
    bytes data_;
    std::uint64_t at_ = 0;
    std::uint64_t furthest_ = 0;
    bool failed_ = false;
};

// Records what the walk hands to the reader; descends into every container
// it reads; optionally reads a chosen number of body bytes of leaves.
struct recorder : quf::visitor {
    quf::reader who;
    // Block entries are a letter and the id in lower-case hex: r for on_block, w for
    // on_unrecognized, f for on_refused, u for on_unknown. An r entry adds the number of the
    // context, so r2008@5 is block 0x2008 handed over inside an OBJECT, and @0 is the top level of
    // the file. Renumbering quf::context would change the expected lists.
    std::vector<std::string> events;
    int leaf_read = -1;  // bytes of each leaf body to consume; -1 none
    explicit recorder(quf::reader r) : who(r) {}
    static std::string hex(unsigned v) {
        char b[16];
        std::snprintf(b, sizeof b, "%x", v);
        return b;
    }
    // The source stands at the start of the body when this runs. A container is walked from here
    // with the same visitor, so the entries of its children follow its own entry, and the
    // recursion ends at ids for which context_of gives nothing.
    quf::flow on_block(quf::source& in, const quf::block& b, quf::context where, quf::action) override {
        events.push_back("r" + hex(b.id) + "@" + std::to_string(static_cast<int>(where)));
        if (auto inner = quf::context_of(b.id)) {
            quf::walk_status s = quf::walk_container(in, who, *inner, b, *this);
            // Only a nested walk that stopped early leaves an entry, so a well-formed file yields
            // nothing but block entries.
            if (s != quf::walk_status::done) events.push_back("inner " + std::to_string(static_cast<int>(s)));
        } else if (leaf_read >= 0 && b.id != id::trailer) {
            // The same count is used for every leaf, whatever its real length, so this read may
            // stop short of the body's end or run into the next block. TRAILER is left out because
            // there may be nothing behind it, and the read would then set the failure flag.
            std::vector<unsigned char> sink(static_cast<std::size_t>(leaf_read));
            in.read(sink.data(), sink.size());
        }
        return quf::flow::next;
    }
    void on_unrecognized(const quf::block& b, quf::context) override { events.push_back("w" + hex(b.id)); }
    void on_refused(const quf::block& b, quf::context) override { events.push_back("f" + hex(b.id)); }
    // Returning true lets the walk go on past the block. That is how the case with 0x2222 gets as
    // far as the refused id 0x71 behind it.
    bool on_unknown(const quf::block& b, quf::context) override {
        events.push_back("u" + hex(b.id));
        return true;
    }
    // Every id below 0x100 counts as known. A misplaced 0x71 is therefore refused, while 0x2222 is
    // reported as unknown.
    bool knows(std::uint16_t word) const override { return quf::id_of(word) < 0x100; }
    void on_bad_header(std::uint16_t word) override { events.push_back("bad " + hex(word)); }
    // b.end is the offset just behind the block by its declared length, and limit is the offset it
    // had to stay within. Both count from the start of the file, magic included.
    void on_overrun(const quf::block& b, std::uint64_t limit) override {
        events.push_back("overrun " + hex(b.id) + " " + std::to_string(b.end) + ">" + std::to_string(limit));
    }
};

struct walk_result {
    quf::walk_status status;
    std::vector<std::string> events;
    bool failed;
    std::uint64_t furthest;
};

// The file must begin with the quf magic: check_magic consumes it and leaves the source where
// walk_file expects the first block. The same reader goes to the walk and to the recorder,
// otherwise nested containers would be judged by other rules than the top level.
walk_result walk(const bytes& file, quf::reader who = quf::reader::geometry, int leaf_read = -1) {
    memory_source in(file);
    recorder v(who);
    v.leaf_read = leaf_read;
    EXPECT_TRUE(quf::check_magic(in, quf::magic));
    quf::walk_status s = quf::walk_file(in, who, v);
    return {s, v.events, in.failed(), in.furthest()};
}

using E = std::vector<std::string>;

// With automatic widths this is 53 bytes: the magic up to 8, HEADER from 8 to 18, OBJECT from 18
// to 50, TRAILER from 50 to 53. Tests below depend on these offsets. Every length stays under 256
// in all widths, so u8 can be forced too.
block_writer small_object(width w = width::automatic) {
    block_writer out;
    out.magic()
        .begin(id::header, w)
        .leaf(id::scale, body().f32(2.0f), w)
        .end()
        .begin(id::object, w)
        .leaf(id::name, body().str("tree"), w)
        .begin(id::patch, w)
        .begin(id::polygon, w)
        .leaf(0x80, body().f32(0).f32(0).f32(0), w)
        .end()
        .end()
        .end()
        .trailer();
    return out;
}

TEST(BlockWalk, WellFormedFileInEveryLengthWidthGivesTheSameBlocks) {
    // The events carry ids and contexts but no offsets. One list therefore serves all widths,
    // although a block header takes 3, 4 or 6 bytes and the files differ in size.
    const E expected = {"r3@0", "r2005@1", "r40@0", "r2008@5", "r42@5", "r43@7", "r80@8", "r5@0"};
    for (width w : {width::automatic, width::u8, width::u16, width::u32}) {
        walk_result r = walk(small_object(w).bytes_written());
        EXPECT_EQ(r.status, quf::walk_status::trailer);
        EXPECT_EQ(r.events, expected);
        EXPECT_FALSE(r.failed);
    }
}

TEST(BlockWalk, HandlersThatReadTooLittleOrTooMuchCannotPutTheWalkOutOfStep) {
    // The leaf bodies are 4, 5 and 12 bytes long. Reading 0 or 1 falls short of each, 9 runs over
    // the first two and 14 over all three. Behind the last leaf, 14 also takes 2 of the trailer's
    // 3 bytes, so the read succeeds and the walk has to go back to find TRAILER.
    for (int consumed : {0, 1, 9, 14}) {
        walk_result r = walk(small_object().bytes_written(), quf::reader::geometry, consumed);
        EXPECT_EQ(r.status, quf::walk_status::trailer) << consumed;
        EXPECT_EQ(r.events.back(), "r5@0") << consumed;
    }
}

TEST(BlockWalk, MalformedFiles) {
    struct Case {
        const char* what;
        bytes file;
        quf::reader who;
        quf::walk_status status;
        E events;
        // Kept apart from status: a refused block leaves the source unfailed, while an overrun,
        // missing data or a bad width code marks it as failed.
        bool failed;
    };
    // The deduced return type drops any reference, so each call hands back a writer of its own and
    // not a reference to the temporary. The first block of each case starts at offset 8, behind
    // the magic.
    auto file = [] { return block_writer().magic(); };
    bytes truncated = small_object().bytes_written();
    // This leaves 41 of 53 bytes. OBJECT declares its end at 50, so the file library reports 50>41
    // before reading it, whereas the geometry reader descends to the last leaf, whose header and
    // first 3 body bytes are still there.
    truncated.resize(truncated.size() - 12);
    // OBJECT's body runs from 11 to 15 by its own length, but the NAME inside it has its body from
    // 14 to 24. The geometry reader follows the child and finds TRAILER at 24; the file library
    // stops with 24>15. The headers are written raw because begin and end would give OBJECT a
    // length that fits.
    const bytes long_child = file().raw(test_support::block_header(id::object, 4)).raw(test_support::block_header(id::name, 10))
                                 .raw(bytes(10, 'x')).trailer().bytes_written();
    bytes no_trailer = file().begin(id::object).leaf(id::name, body().str("a")).end().bytes_written();
    // In the grandchild case OBJECT declares 10 bytes: 3 + 3 for PATCH and 3 + 1 for VERTEX.
    // NAME's header alone fills PATCH, so NAME's 2 body bytes appear in no parent's count, yet
    // VERTEX is still found inside OBJECT and TRAILER behind it. Two stray bytes are too few for a
    // header, so the file library's entry shows id 0 and end 0 against the file size of 10. Id
    // 0x00 is passed over silently and leaves no entry.
    const Case cases[] = {
        {"a file cut inside its OBJECT: what it holds is read", truncated, quf::reader::geometry,
         quf::walk_status::end_of_data, {"r3@0", "r2005@1", "r40@0", "r2008@5", "r42@5", "r43@7", "r80@8"}, true},
        {"the file library refuses an OBJECT cut short", truncated, quf::reader::filelib, quf::walk_status::overrun,
         {"r3@0", "r2005@1", "overrun 40 50>41"}, true},
        {"a file that ends without TRAILER", no_trailer, quf::reader::geometry, quf::walk_status::end_of_data,
         {"r40@0", "r2008@5"}, true},
        {"two stray bytes where a header should be", file().raw({0x05, 0x00}).bytes_written(), quf::reader::geometry,
         quf::walk_status::end_of_data, {}, true},
        {"two stray bytes, file library", file().raw({0x05, 0x00}).bytes_written(), quf::reader::filelib,
         quf::walk_status::overrun, {"overrun 0 0>10"}, true},
        {"a child longer than its parent is read whole, and the walk goes on behind it", long_child,
         quf::reader::geometry, quf::walk_status::trailer, {"r40@0", "r2008@5", "r5@0"}, false},
        {"a child longer than its parent, file library", long_child, quf::reader::filelib, quf::walk_status::error,
         {"r40@0", "overrun 2008 24>15", "inner 6"}, true},
        {"a grandchild longer than its parent: the counts follow the declared lengths",
         file().raw(test_support::block_header(id::object, 10)).raw(test_support::block_header(id::patch, 3))
             .raw(test_support::block_header(id::name, 2)).raw(bytes(2, 'x')).leaf(id::vertex, body().u8(0))
             .trailer().bytes_written(),
         quf::reader::geometry, quf::walk_status::trailer, {"r40@0", "r42@5", "r2008@7", "r2036@5", "r5@0"}, false},
        {"a 32-bit length of 0 is skipped in six bytes",
         file().leaf(id::comment, {}, width::u32).leaf(0x00, {}, width::u32).trailer().bytes_written(),
         quf::reader::geometry, quf::walk_status::trailer, {"w4", "r5@0"}, false},
        {"width code 3 ends the read", file().raw({0x40, 0xC0, 0x00}).trailer().bytes_written(),
         quf::reader::geometry, quf::walk_status::bad_header, {"bad c040"}, true},
        {"unknown ids are passed over with a warning",
         file().leaf(0x99).begin(id::object).leaf(0x3FFF, body().fill(3)).end().leaf(0x1234).trailer().bytes_written(),
         quf::reader::geometry, quf::walk_status::trailer, {"w99", "r40@0", "w3fff", "w1234", "r5@0"}, false},
        {"the earlier library fails on unknown top-level ids", file().leaf(0x99).trailer().bytes_written(),
         quf::reader::earlier, quf::walk_status::refused, {"f99"}, false},
        {"the file library tells known misplaced ids from unknown ones",
         file().leaf(0x2222).leaf(id::box).trailer().bytes_written(), quf::reader::filelib, quf::walk_status::refused,
         {"u2222", "f71"}, false},
        {"a HEADER after the first block is passed over",
         file().leaf(id::comment).begin(id::header).leaf(id::scale, body().f32(1)).end().trailer().bytes_written(),
         quf::reader::geometry, quf::walk_status::trailer, {"w4", "w3", "r5@0"}, false},
    };
    for (const Case& c : cases) {
        walk_result r = walk(c.file, c.who);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.events, c.events) << c.what;
        EXPECT_EQ(r.failed, c.failed) << c.what;
    }
}

TEST(BlockWalk, BytesAfterTheTrailerAreNeverRead) {
    bytes file = block_writer().magic().trailer().bytes_written();
    std::size_t trailer_end = file.size();
    // FF FF has both width bits set, so reading on would show as a bad header as well as in the
    // furthest mark, which has to stay at 11.
    file.insert(file.end(), {0xFF, 0xFF, 0xFF, 0x01, 0x02});
    walk_result r = walk(file);
    EXPECT_EQ(r.status, quf::walk_status::trailer);
    EXPECT_EQ(r.furthest, trailer_end);
}

TEST(BlockWalk, WrongMagicIsTold) {
    memory_source in(block_writer().magic("XQR-TQM2").trailer().bytes_written());
    EXPECT_FALSE(quf::check_magic(in, quf::magic));
    // The same bytes pass when the texture-map magic is asked for, so the refusal above comes from
    // the comparison. The two-byte file below covers a read that cannot be completed.
    memory_source tqm(block_writer().magic("XQR-TQM2").trailer().bytes_written());
    EXPECT_TRUE(quf::check_magic(tqm, quf::texmap_magic));
    memory_source short_file(bytes{'X', 'Q'});
    EXPECT_FALSE(quf::check_magic(short_file, quf::magic));
}

TEST(BlockWalk, ThroughTheBufferedReaderAcrossRefills) {
    // Leaves larger than the reader's buffer, containers that straddle refills.
    block_writer w;
    w.magic();
    // Bodies grow from 0 to 11400 bytes and exceed the 1024 given to bfOpenFile from i = 2 on. The
    // empty first leaf matters too: the recorder's 5-byte read there lands in the next block, and
    // the walk has to return to that block's header.
    for (int i = 0; i < 20; ++i) {
        w.begin(id::object).begin(id::patch).begin(id::pmesh);
        w.leaf(0x81, body().fill(static_cast<std::size_t>(600 * i), static_cast<std::uint8_t>(i)));
        w.leaf(id::connection_list, body().i32(0).i32(1).i32(2));
        w.end().end().end();
    }
    w.trailer();
    test_support::temp_dir tmp;
    std::string path = tmp / "walk.bgf";
    test_support::write_file(path, w.bytes_written());
    bf_file_ptr f(bfOpenFile(path.c_str(), 1024, 1));
    ASSERT_NE(f, nullptr);
    quf::bf_source in(f.get());
    EXPECT_EQ(in.size(), w.bytes_written().size());
    ASSERT_TRUE(quf::check_magic(in, quf::magic));
    recorder v(quf::reader::geometry);
    v.leaf_read = 5;
    EXPECT_EQ(quf::walk_file(in, quf::reader::geometry, v), quf::walk_status::trailer);
    // Each round gives five entries, for OBJECT, PATCH, PMESH, 0x81 and CONNECTION_LIST, and
    // TRAILER adds one, 101 in all. A nested walk that stopped early would add an entry and break
    // the count.
    EXPECT_EQ(v.events.size(), 20u * 5 + 1);
    EXPECT_EQ(f->error, 0);
}

TEST(BlockBehaviour, ReadersDifferWhereTheirTablesSay) {
    using quf::action;
    using quf::context;
    using quf::reader;
    struct Case {
        reader who;
        context where;
        std::uint16_t block;
        // Whether the block is the first in the file. This matters for HEADER: geometry reads it
        // in first place and warns later on, while earlier reads it even when it is not first.
        bool first;
        action expected;
    };
    const Case cases[] = {
        {reader::geometry, context::file, id::header, true, action::read},
        {reader::geometry, context::file, id::header, false, action::warn},
        {reader::earlier, context::file, id::header, false, action::read},
        {reader::material, context::file, id::object, false, action::warn},
        {reader::geometry, context::file, id::boundary, false, action::read},
        {reader::geometry_bc, context::file, id::boundary, false, action::skip},
        {reader::combined, context::file, id::reserved_1, false, action::skip},
        {reader::filelib, context::file, 0x77, false, action::fail_if_known},
        {reader::geometry, context::header, id::unit, false, action::read},
        {reader::material, context::header, id::unit, false, action::ignore},
        {reader::filelib, context::header, id::null_block, false, action::read},
        {reader::material, context::material, id::map, false, action::warn},  // MAP belongs to TEXTURE
        {reader::material, context::texture, id::map, false, action::read},
        {reader::earlier, context::lod, id::special, false, action::ends},
        {reader::geometry, context::lod, id::f_material, false, action::warn},
        {reader::geometry, context::pmesh, id::strip_list, false, action::read},
        {reader::geometry_bc, context::pmesh, id::strip_list, false, action::warn},
        {reader::geometry, context::polygon, 0x9F, false, action::read},
        {reader::geometry, context::boundary, id::null_block, false, action::warn},
        {reader::texmap, context::texmap, id::texels_24, false, action::read},
        // The combined reader skips 0x01 and 0x2001 silently wherever they stand.
        {reader::combined, context::patch, id::header_comment, false, action::skip},
        {reader::combined, context::object, id::reserved_1, false, action::skip},
        {reader::combined, context::pmesh, id::reserved_1, false, action::skip},
        {reader::combined, context::file, id::header_comment, false, action::skip},
        {reader::combined, context::material, id::reserved_1, false, action::skip},
        {reader::geometry, context::patch, id::header_comment, false, action::warn},
        // LOCK_MODE is unknown to the file library, in a LOD as elsewhere.
        {reader::filelib, context::lod, id::lock_mode, false, action::unknown},
        {reader::filelib, context::lod, id::f_material, false, action::read},
        // The older texture-map reader: quiet about ids 0 to 2 and 0x2001 at the top level,
        // no file-type check, and otherwise as the texture-map reader.
        {reader::texmap, context::file, id::reserved_2, false, action::warn},
        {reader::texmap_older, context::file, id::reserved_2, false, action::skip},
        {reader::texmap_older, context::file, id::header_comment, false, action::skip},
        {reader::texmap_older, context::file, id::comment, false, action::warn},
        {reader::texmap_older, context::file, id::header, false, action::warn},
        {reader::texmap_older, context::file, id::texmap, false, action::read},
        {reader::texmap_older, context::header, id::filetype, false, action::skip},
        {reader::texmap_older, context::header, id::header_comment, false, action::skip},
        {reader::texmap_older, context::header, id::special, false, action::warn},
        {reader::texmap_older, context::header, id::name, false, action::warn},
        {reader::texmap_older, context::texmap, id::texels_32, false, action::read},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quf::behaviour(c.who, c.where, c.block, c.first), c.expected)
            << static_cast<int>(c.who) << " " << static_cast<int>(c.where) << " 0x" << std::hex << c.block;
    // Every place ends with a row for all other ids.
    for (const auto& rules : quf::detail::rules_by_context) {
        // A new row has to go before this one. Placed behind it, the new row would become back()
        // and fail here.
        EXPECT_EQ(rules.back().lo, 0x0000);
        EXPECT_EQ(rules.back().hi, 0xFFFF);
    }
}

}  // namespace
