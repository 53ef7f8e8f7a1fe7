// The byte stream: buffered bytes and items, stepping back, seeking, input
// that cannot seek, and splitting paths.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "filelib/jrw_stream.h"
#include "support/temp_dir.h"

namespace {

// A stream over bytes 0, 1, 2, ... (mod 256) held in memory.
struct counting_stream {
    // The vector is filled completely before its data pointer is handed over and is not changed
    // afterwards. A later push_back could move the bytes away from the address the stream was
    // opened on.
    explicit counting_stream(int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
        stream = jrwOpenMemory(bytes.data(), bytes.size(), "count", 0);
    }
    // A destructor's body runs before the members are destroyed, so the stream is closed while the
    // bytes it was opened on still exist.
    ~counting_stream() { jrwClose(stream); }
    std::vector<std::uint8_t> bytes;
    jrwStream* stream;
};

TEST(ByteStream, ReadingPastTheEndGivesEndEveryTime) {
    counting_stream s(3);
    std::uint32_t word = 0xFFFFFFFF;
    EXPECT_EQ(jrwGetc(s.stream), 0);
    // Two bytes are left for a four-byte item, so the read returns 1 instead of the 0 that a whole
    // item gives. They land in the low half of the word, 0x01 first, and the mask on the next
    // check leaves the upper half unspecified.
    EXPECT_EQ(jrwRead32(s.stream, &word), 1);
    EXPECT_EQ(word & 0xFFFF, 0x0201u);  // the bytes that remained
    EXPECT_EQ(jrwGetc(s.stream), -1);
    EXPECT_EQ(jrwGetc(s.stream), -1);
}

TEST(ByteStream, ItemsStraddlingARefillAreWholeAndSwappedWhole) {
    counting_stream s(jrw_buffer_size + 16);
    // The item starts three bytes before the end of the 8192-byte buffer. Bytes FD FE FF come from
    // the first buffer and 00 to 04 from the refill, and the low byte comes first in the value.
    ASSERT_EQ(jrwSeek(s.stream, jrw_buffer_size - 3, 0), 0);
    std::uint64_t item = 0;
    ASSERT_EQ(jrwRead64(s.stream, &item), 0);
    EXPECT_EQ(item, 0x0403020100FFFEFDull);
    // The swap applies to reads made after it: the next two bytes, 05 and 06, now give 0x0506,
    // where an unswapped read would give 0x0605.
    jrwSetSwap(s.stream, 1);  // big-endian items on this host
    std::uint16_t half = 0;
    ASSERT_EQ(jrwRead16(s.stream, &half), 0);
    EXPECT_EQ(half, 0x0506);
}

TEST(ByteStream, SeekInsideTheBufferRereadsOutsideRefills) {
    counting_stream s(20000);
    EXPECT_EQ(jrwGetc(s.stream), 0);
    EXPECT_EQ(jrwSeek(s.stream, -1, 1), 0);
    EXPECT_EQ(jrwGetc(s.stream), 0);
    // Position 10000 lies beyond the first 8192 bytes, so this seek has to refill, while the step
    // back by one above stays inside the buffer.
    EXPECT_EQ(jrwSeek(s.stream, 10000, 0), 0);
    EXPECT_EQ(jrwTell(s.stream), 10000);
    EXPECT_EQ(jrwGetc(s.stream), 10000 % 256);
    // Origin 2 counts from the end: 20000 - 2 = 19998, whose byte is 19998 % 256 = 30. A target
    // before the start is refused with a nonzero result.
    EXPECT_EQ(jrwSeek(s.stream, -2, 2), 0);
    EXPECT_EQ(jrwGetc(s.stream), 19998 % 256);
    EXPECT_NE(jrwSeek(s.stream, -5, 0), 0);
}

TEST(ByteStream, UngetBeforeAnyReadFailsAfterARefillTheByteComesNext) {
    counting_stream s(jrw_buffer_size * 2);
    // There is no room in front of the first byte before a read. The failed call must also leave
    // the position alone, which the next read of byte 0 confirms.
    EXPECT_EQ(jrwUngetc('x', s.stream), -1);
    EXPECT_EQ(jrwGetc(s.stream), 0);
    EXPECT_EQ(jrwUngetc('x', s.stream), 'x');
    EXPECT_EQ(jrwGetc(s.stream), 'x');
    // A full unread buffer drops its last byte, which is read again later.
    std::vector<std::uint8_t> rest(jrw_buffer_size - 1);
    // Byte 0 has been read and 'x' has been put back and taken again, so 8191 bytes finish the
    // first buffer exactly.
    ASSERT_EQ(jrwFill(rest.data(), static_cast<std::int64_t>(rest.size()), s.stream), 0);
    EXPECT_EQ(jrwGetc(s.stream), 0);  // byte 8192 starts the second buffer
    ASSERT_EQ(jrwSeek(s.stream, jrw_buffer_size, 0), 0);
    EXPECT_EQ(jrwUngetc('y', s.stream), 'y');
    EXPECT_EQ(jrwGetc(s.stream), 'y');
    // The loop covers the whole second half, bytes 8192 to 16383. Its last turn proves that the
    // byte pushed out by 'y' is delivered again, and the read after it that nothing is delivered
    // twice.
    for (int i = 0; i < jrw_buffer_size; ++i) ASSERT_EQ(jrwGetc(s.stream), (jrw_buffer_size + i) % 256) << i;
    EXPECT_EQ(jrwGetc(s.stream), -1);
}

TEST(ByteStream, InputThatCannotSeekIsReadWhole) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string text = "XQR-WUM2 piped";
    // These 14 bytes fit into the pipe, so the write returns although nobody reads yet. The write
    // end has to be closed before the open, since a pipe reports its end only once no writer is
    // left.
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    std::string path = "/dev/fd/" + std::to_string(fds[0]);
    jrwStream* s = jrwOpen(path.c_str(), "rb", 0);
    ASSERT_NE(s, nullptr);
    // A pipe cannot tell its size, so a correct length shows that the input was read to its end
    // during the open.
    EXPECT_EQ(s->length, static_cast<std::int64_t>(text.size()));
    std::string got;
    for (int c = jrwGetc(s); c >= 0; c = jrwGetc(s)) got.push_back(static_cast<char>(c));
    EXPECT_EQ(got, text);
    EXPECT_EQ(jrwClose(s), 0);
    ::close(fds[0]);
}

TEST(ByteStream, FileLengthAndClose) {
    test_support::temp_dir dir;
    std::string path = dir.file("five", "12345");
    jrwStream* s = jrwOpen(path.c_str(), "rb", 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 5);
    EXPECT_STREQ(s->name, path.c_str());
    EXPECT_EQ(jrwClose(s), 0);
    EXPECT_EQ(jrwOpen((dir / "missing").c_str(), "rb", 0), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(jrwClose(nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " Error at jrwClose! NULL pointer given\n");
}

struct split_case {
    const char* path;
    const char* directory;
    const char* base;
    const char* extension;
};

// GoogleTest finds this overload through the argument's namespace and names a failing case by its
// path instead of dumping the struct's bytes.
void PrintTo(const split_case& c, std::ostream* os) { *os << c.path; }

class NameSplit : public testing::TestWithParam<split_case> {};

TEST_P(NameSplit, GivesDirectoryBaseAndExtension) {
    char *directory, *base, *extension;
    // The three results belong to the caller, so each is released with std::free below, the empty
    // ones included.
    jrwNameSplit(GetParam().path, &directory, &base, &extension);
    EXPECT_STREQ(directory, GetParam().directory);
    EXPECT_STREQ(base, GetParam().base);
    EXPECT_STREQ(extension, GetParam().extension);
    std::free(directory);
    std::free(base);
    std::free(extension);
}

// The directory keeps its final separator, the last dot starts the extension, and a dot at the
// very front does not count as one, so ".rc" is all base.
INSTANTIATE_TEST_SUITE_P(Paths, NameSplit,
                         testing::Values(split_case{"C:\\DIR\\FILE.EXT", "C:\\DIR\\", "FILE", "EXT"},
                                         split_case{"A.B.C", "", "A.B", "C"}, split_case{".rc", "", ".rc", ""},
                                         split_case{"geo/hill.w2m", "geo/", "hill", "w2m"},
                                         split_case{"C:dir/", "C:dir/", "", ""}));

}  // namespace
