// Opening a file: the type from the magic, standard input, the first
// generation's files, closing, and the value checks and clamps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "filelib/jrw_stream.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"
#include "support/temp_dir.h"

namespace {

// One detection case: the whole content of a stream and the type expected from it.
struct detect_case {
    std::string bytes;
    int type;
    int next;  // the byte read after detection, -1 at the end
};

class DetectType : public testing::TestWithParam<detect_case> {};

// Only types 2 and 3 have the next byte checked. For the others the stream position is not tested,
// and the -1 in their cases is just a filler.
TEST_P(DetectType, FromTheFirstBytesLeavingTheStreamAfterTheMagic) {
    const detect_case& c = GetParam();
    // The stream reads from the bytes of the parameter, which outlives it.
    jrwStream* s = jrwOpenMemory(c.bytes.data(), c.bytes.size(), "d", 0);
    EXPECT_EQ(zefDetectFileType(s), c.type);
    if (c.type >= 2) {
        EXPECT_EQ(jrwGetc(s), c.next);
    }
    jrwClose(s);
}

// Both magics are eight characters long, so in "XQR-QUF2!" the next byte is the ninth, the
// exclamation mark. Inputs that only share the beginning, such as "XQR-QUxx", count as unknown,
// like an empty stream.
INSTANTIATE_TEST_SUITE_P(Magics, DetectType,
                         testing::Values(detect_case{"", 0, -1}, detect_case{"XQR-QUF2!", 3, '!'},
                                         detect_case{"XQR-WUM2x", 2, 'x'}, detect_case{"XQR-QUxx", 0, -1},
                                         detect_case{std::string(zef_first_generation_banner) + "rest", 1, -1},
                                         detect_case{"XQR geometry", 0, -1}, detect_case{"hello", 0, -1}));

TEST(GetFile, TextFileOfOnlyTheMagicReadsAndCloses) {
    test_support::temp_dir dir;
    zefFile* f = nullptr;
    EXPECT_EQ(zefGetFile(dir.file("a.w2m", "XQR-WUM2").c_str(), &f), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, zef_type_text);
    // A read that succeeds closes its stream, so the model no longer depends on the file in the
    // temporary directory.
    EXPECT_EQ(f->stream, nullptr);
    EXPECT_EQ(zefFreeFile(f), 0);
}

TEST(GetFile, RefusedFilesGiveCodeFiveAndNoModel) {
    test_support::temp_dir dir;
    // Starts from a pointer that is neither null nor usable, so the check below shows that a
    // failed open overwrites it with null.
    zefFile* f = reinterpret_cast<zefFile*>(1);
    EXPECT_EQ(zefGetFile((dir / "missing").c_str(), &f), 5);
    EXPECT_EQ(f, nullptr);
    zefErrorMessagesOn();
    testing::internal::CaptureStderr();
    // The path is kept because the expected message quotes it. A missing file, a first-generation
    // file and an empty one all give code 5, and the last two share one message.
    std::string old = dir.file("old", std::string(zef_first_generation_banner) + "data");
    EXPECT_EQ(zefGetFile(old.c_str(), &f), 5);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(zefGetFile(dir.file("empty", "").c_str(), &f), 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error - Source file " + old + " is not v2.0 format\nError - Source file " + (dir / "empty") +
                  " is not v2.0 format\n");
    zefErrorMessagesOff();
}

TEST(GetFile, FailedReadKeepsThePartialModelAndItsStream) {
    zefFile* f = nullptr;
    // The material is complete, but the object's brace is not closed. The read fails with 2 after
    // the material has been linked, so the caller gets a model that still has to be freed.
    const std::string text = "XQR-WUM2 MATERIAL (NAME = m) { } OBJECT {";
    testing::internal::CaptureStderr();
    EXPECT_EQ(zefGetFileFromMemory(text.data(), text.size(), "t", &f), 2);
    // Discards the expected parse error so that it does not clutter the test log.
    testing::internal::GetCapturedStderr();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->material_head, nullptr);
    EXPECT_NE(f->stream, nullptr);
    EXPECT_EQ(zefFreeFile(f), 0);
}

TEST(GetFile, NoPathReadsStandardInput) {
    test_support::temp_dir dir;
    std::string path = dir.file("in.w2m", "XQR-WUM2 OBJECT { }");
    // Keeps a duplicate of the real standard input, because freopen replaces what the descriptor
    // refers to. It is put back afterwards, and clearerr then removes the end-of-file mark left by
    // the read.
    int saved = ::dup(STDIN_FILENO);
    ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
    zefFile* f = nullptr;
    int code = zefGetFile(nullptr, &f);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    std::clearerr(stdin);
    EXPECT_EQ(code, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "Std In");
    EXPECT_NE(f->object_head, nullptr);
    zefFreeFile(f);
}

TEST(GetFileBody, NullAndUnknownTypes) {
    zefErrorMessagesOn();
    testing::internal::CaptureStderr();
    EXPECT_EQ(zefGetFileBody(nullptr), 1);
    zefFile* f = zefCreateFile("odd");
    // A newly created file has no recognised type yet, so reading its body gives 4. Closing it
    // still succeeds although no stream was opened.
    EXPECT_EQ(zefGetFileBody(f), 4);
    EXPECT_EQ(zefCloseFile(f), 0);
    EXPECT_EQ(zefCloseFile(nullptr), 1);
    // The two zefGetFileBody messages end without a newline, so the expected text runs on from one
    // to the next.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zefGetFileBody Error! NULL pointer given.zefGetFileBody Error! File odd is of unknown type."
              "zefCloseFile error : NULL pointer given\n");
    zefErrorMessagesOff();
    zefFreeFile(f);
}

TEST(Checks, LimitTheValueAndWarn) {
    zefFile* f = zefCreateFile("v.w2m");
    // The file is marked as text because the expected warnings name a line, which is 0 as nothing
    // has been read.
    f->type = zef_type_text;
    zefErrorMessagesOn();
    testing::internal::CaptureStderr();
    EXPECT_EQ(zefCheckPower(f, 40), 32);
    // Zero is raised to 1 without a warning, while 0.5 is raised to 1 with one. That is why three
    // corrected values give only two messages.
    EXPECT_EQ(zefCheckPower(f, 0), 1);
    EXPECT_EQ(zefCheckPower(f, 0.5f), 1);
    EXPECT_EQ(zefCheckColour(f, 0.5f), 0.5f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error - v.w2m line 0 : Warning power value 40.000000 greater than max 32.000000.\n"
              "Error - v.w2m line 0 : Warning power value 0.500000 less than min 1.000000.\n");
    zefErrorMessagesOff();
    zefFreeFile(f);
    // Here 32 becomes 128 while 1 stays 1, so the result is not a plain multiple. The wide variant
    // instead limits its input, taking 200 down to 128.
    EXPECT_EQ(zefClampPower(32), 128);
    EXPECT_EQ(zefClampPower(1), 1);
    EXPECT_EQ(zefClampPowerWide(200), 128);
    EXPECT_EQ(zefClampOpacity(-1), 0);
    // Too small a dice count gives 0 instead of being raised to the minimum; 3 is the first value
    // shown to pass unchanged.
    EXPECT_EQ(zefCheckSphereDice(2), 0);
    EXPECT_EQ(zefCheckSphereDice(3), 3);
}

}  // namespace
