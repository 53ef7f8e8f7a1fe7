// The board boot from the start-up words, against a board that starts off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/default_board.h"
#include "lib/link/boot.h"
#include "lib/link/hyl_comms.h"
#include "link_support.h"

namespace {

// The stream closes on return, so the file is complete before the boot opens it.
std::string temp_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Byte i is seed + 7 * i, modulo 256. The values repeat only after 256 bytes, so lost or shifted
// data shows up in a comparison.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
    return v;
}

// An i860 image: the seven-word header, then the three segments.
std::vector<std::uint8_t> i860_image(std::uint32_t s1, std::uint32_t s2, std::uint32_t s3) {
    // Seven words make 28 bytes: the three segment sizes, then four marker values.
    std::vector<std::uint8_t> image = link_test::wire_words({s1, s2, s3, 0x11, 0x22, 0x33, 0x44});
    const auto body = pattern(s1 + s2 + s3, 5);
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

// Runs ghost_gex_init against an emulated board at port 0x150 and reads the result from the
// board's records. Session state is global, so it is reset both before and after each test.
class Boot : public ::testing::Test {
protected:
    void SetUp() override {
        hyl::reset_session();
        station_ = std::make_unique<board::EmulatedBoard>(0x150, board::ActionList::current);
    }
    // The device is released while the board behind it still exists.
    void TearDown() override {
        QTV_device.reset();
        hyl::reset_session();
        station_.reset();
    }
    void init(std::vector<std::string> words) {
        // The words move into a member first because argv_ points into their buffers; they have to
        // stay unchanged as long as argv_ is in use.
        words_ = std::move(words);
        argv_.clear();
        for (std::string& w : words_) argv_.push_back(w.data());
        ghost_gex_init(static_cast<int>(argv_.size()), argv_.data());
    }
    board::HyperloomBoard& board() { return station_->board(); }
    std::vector<std::size_t> sizes(int action) {
        std::vector<std::size_t> out;
        for (const board::Record* r : board().records_of(action)) out.push_back(r->data.size());
        return out;
    }
    std::string startup_text() {
        auto init_records = board().records_of(0);
        // Anything but exactly one record yields a text with the count, so a comparison fails
        // readably instead of indexing an empty list.
        if (init_records.size() != 1) return "<" + std::to_string(init_records.size()) + " init records>";
        const auto& d = init_records[0]->data;
        return std::string(d.begin(), d.end());
    }

    // Declared before scoped_clock_, which refers to it: members are built in this order and
    // destroyed in reverse.
    platform::SteppingClock clock_;
    platform::ScopedClock scoped_clock_{clock_};
    std::unique_ptr<board::EmulatedBoard> station_;
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

using Sizes = std::vector<std::size_t>;

// /tranny and its file name are taken out of the text, while /device and its value remain. Each
// word is followed by ~, and the text ends with a newline and a zero byte.
TEST_F(Boot, ConsumedOptionsLeaveTheStartupTextAndTheBootFileGoesRaw) {
    const auto boot = pattern(5000, 1);
    const std::string path = temp_file("boot.btl", boot);
    init({"a", "/device", "150", "/tranny", path, "x"});
    EXPECT_EQ(board().raw_boot_bytes(), boot);
    EXPECT_EQ(startup_text(), std::string("a~/device~150~x~\n") + '\0');
    EXPECT_STREQ(tranny_boot, path.c_str());
    EXPECT_STREQ(i860_boot, "NULL");
    EXPECT_EQ(board().phase(), board::HyperloomBoard::Phase::running);
    EXPECT_TRUE(board().violations().empty());
    EXPECT_EQ(QTV_device->fifo, 1);
}

// An option needs a value after it. As the last word, /tranny has none and stays in the text as an
// ordinary word.
TEST_F(Boot, AnOptionKeyAsTheLastWordIsNoOption) {
    init({"soar", "/tranny"});
    EXPECT_EQ(startup_text(), std::string("soar~/tranny~\n") + '\0');
    EXPECT_STREQ(tranny_boot, "NULL");
    EXPECT_TRUE(board().raw_boot_bytes().empty());
}

TEST_F(Boot, TheI860ImageGoesAsHeaderAndSegmentRecords) {
    const std::string path = temp_file("prog.mng", i860_image(5000, 0, 100));
    init({"/i860", path});
    ASSERT_EQ(board().records_of(21).size(), 1u);
    const auto& args = board().records_of(21)[0]->data;
    EXPECT_EQ(std::string(args.begin(), args.end()), std::string("i860 50MHz and kicking") + '\0');
    // After the 40-byte header, 5000 bytes go as 2048, 2048 and 904, each cut into records of at
    // most 508: 4 * 508 + 16 twice, then 508 + 396. The empty second segment sends no record at
    // all.
    EXPECT_EQ(sizes(18), (Sizes{40, 508, 508, 508, 508, 16, 508, 508, 508, 508, 16, 508, 396}));
    EXPECT_EQ(board().records_of(18)[0]->word(6), 0x44u);
    EXPECT_EQ(board().records_of(18)[1]->data[0], static_cast<std::uint8_t>(5));
    EXPECT_TRUE(sizes(19).empty());
    EXPECT_EQ(sizes(20), (Sizes{100}));
    EXPECT_STREQ(i860_boot, path.c_str());
    // The start-up text follows the image.
    EXPECT_GT(board().records_of(0)[0]->index, board().records_of(20)[0]->index);
}

TEST_F(Boot, AShortImageReportsEachShortSegmentAndGoesOn) {
    auto image = i860_image(100, 50, 10);
    // The 28 bytes are the header. Segment 2 has 20 of its 50 bytes and segment 3 none of its 10,
    // hence two messages, while segment 1 still goes out whole.
    image.resize(28 + 100 + 20);  // segment 2 breaks off, segment 3 is missing
    const std::string path = temp_file("short.mng", image);
    ::testing::internal::CaptureStdout();
    init({"/i860", path});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "i860 MNG file error, file corrupt or read error\n"
                   "i860 MNG file error, file corrupt or read error\n");
    EXPECT_EQ(sizes(18), (Sizes{40, 100}));
    EXPECT_EQ(board().records_of(0).size(), 1u);
}

// All three options are consumed even though their files fail or are refused, so no word is left
// and the text is just the newline and the zero byte.
TEST_F(Boot, MissingBootFilesAreNamedAndTheStartGoesOn) {
    ::testing::internal::CaptureStdout();
    init({"/tranny", "/no/such/boot.btl", "/i860", "/no/such/prog.mng", "/jtc", "j.bin"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Couldnt open /no/such/boot.btl\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" JTC !!! get outta here j.bin\n"), std::string::npos);
    EXPECT_NE(out.find("Couldnt open i860 file /no/such/prog.mng\n"), std::string::npos);
    EXPECT_EQ(startup_text(), std::string("\n") + '\0');
}

// The variable is read as hexadecimal; a value that does not parse, or no value, gives 0x150.
TEST_F(Boot, TheBasePortComesFromTransputerWithoutADeviceWord) {
    ::setenv("TRANSPUTER", "2a0", 1);
    EXPECT_EQ(getXputer(), 0x2a0);
    ::setenv("TRANSPUTER", "zz", 1);
    EXPECT_EQ(getXputer(), 0x150);
    ::unsetenv("TRANSPUTER");
    EXPECT_EQ(getXputer(), 0x150);
}

TEST_F(Boot, WordsTextsAndNamesBeyondTheirRoomAreFatal) {
    std::vector<std::string> many(65, "w");
    EXPECT_FATAL(init(many), "ERROR : 65 start-up words, at most 64\n");
    // Each word takes 70 characters and a ~, so four make 284; the newline and the zero byte bring
    // it to 286.
    std::vector<std::string> long_words(4, std::string(70, 'q'));
    EXPECT_FATAL(init(long_words), "ERROR : start-up text of 286 bytes, at most 256\n");
    EXPECT_FATAL(init({"/tranny", std::string(128, 'n')}),
                 "ERROR : /tranny boot file name of 128 characters, at most 127\n");
    EXPECT_FATAL(init({"/i860", std::string(200, 'n')}), "ERROR : /i860 boot file name of 200 characters, at most 127\n");
}

// In this build /video and its value stay in the text as plain words, while /jtc and its value are
// still taken out.
TEST_F(Boot, OlderBuildsLeaveTheVideoPairInTheText) {
    gex::ScopedBuild build(gex::Build::soard);
    board().set_action_list(board::ActionList::older);
    init({"/video", "pal", "/jtc", "x"});
    EXPECT_EQ(startup_text(), std::string("/video~pal~\n") + '\0');
}

}  // namespace

namespace {

TEST_F(Boot, TheBundledBootFilesBootTheBoard) {
    // Cuts this source's path at the last /tests/ to find the directory above it, so the path
    // given to the compiler must contain that part.
    const std::string dir = std::string(__FILE__).substr(0, std::string(__FILE__).rfind("/tests/")) + "/examples/boot/";
    init({"soar", "/tranny", dir + "hyperloom.btl", "/i860", dir + "hyperloom.mng"});
    EXPECT_EQ(board().raw_boot_bytes().size(), 96u);
    // Each segment is below 508 bytes and so fits in a single record.
    EXPECT_EQ(sizes(18), (Sizes{40, 48}));
    EXPECT_EQ(sizes(19), (Sizes{24}));
    EXPECT_EQ(sizes(20), (Sizes{12}));
    EXPECT_EQ(startup_text(), std::string("soar~\n") + '\0');
    EXPECT_TRUE(board().violations().empty());
}

}  // namespace
