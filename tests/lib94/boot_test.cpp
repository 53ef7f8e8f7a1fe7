// The start of the board byte for byte: the raw transputer image, the
// start-up handshakes, the JTC blocks, the i860 header and segments, and the
// start-up text as this generation joins it.
#include <gtest/gtest.h>

#include <string>

#include "board/iserver_requests.h"
#include "lib94/link/boot94.h"
#include "session94.h"
#include "support/death.h"
#include "support/temp_dir.h"

using namespace gex94;

namespace {

// Byte i is (7 * i + seed) mod 256; with seed 1, byte 40 is 281 - 256 = 25. As 7 is odd, the
// pattern repeats only after 256 bytes, so a block that is lost, doubled or shifted by less than
// that changes the result. The seeds keep the files apart.
std::string bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
}

// The lowest byte comes first whatever the host's own order is, so 0x11 becomes 11 00 00 00.
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// An i860 image: seven header words (three segment lengths first), then the segments.
std::string i860_image(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::size_t body) {
    // The lengths and the body size are separate arguments on purpose, which lets a test announce
    // more than the file holds. The other four words differ from each other, so a mixed-up header
    // would be noticed.
    std::string s = le32(a) + le32(b) + le32(c) + le32(0x11) + le32(0x22) + le32(0x33) + le32(0x44);
    return s + bytes(body, 3);
}

// Building the string from iterators keeps zero bytes, which binary blocks and terminated texts
// contain.
std::string data_of(const board::Record& r) { return std::string(r.data.begin(), r.data.end()); }

}  // namespace

class Boot94 : public ::testing::TestWithParam<Edition> {
protected:
    // The parameter runs each test of this fixture once per edition, and the tests branch where
    // edition L behaves differently.
    test94::Session94 session{GetParam()};
    test_support::temp_dir dir;
};

INSTANTIATE_TEST_SUITE_P(Editions, Boot94, ::testing::ValuesIn(all_editions), test94::edition_param_name);

TEST_P(Boot94, TheWholeStartMatchesByteForByte) {
    const std::string tranny = bytes(5000, 1);
    const std::string jtc = bytes(300, 2);
    // The lengths add up to the body: 3000 + 10 + 0 = 3010. The empty third segment is there to
    // show that it sends no record.
    const std::string i860 = i860_image(3000, 10, 0, 3010);
    const std::string config = "x~/device~150~/tranny~" + dir.file("t.btl", tranny) + "~/jtc~" +
                               dir.file("b.jtc", jtc) + "~/i860~" + dir.file("p.mng", i860) +
                               "~/link_A~1~/link_B~2~/n_860s~2~y";
    // This has to be set before the start. One group is three exchanges, so two groups give the
    // six that are counted below.
    session.board().set_handshake_groups(2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ghost_gex_init(config.c_str()), 1);
    testing::internal::GetCapturedStdout();
    board::EarlierBoard& b = session.board();
    EXPECT_EQ(b.violations(), std::vector<std::string>{});

    EXPECT_EQ(std::string(b.raw_boot_bytes().begin(), b.raw_boot_bytes().end()), tranny);
    ASSERT_EQ(b.iserver_exchanges().size(), 6u);
    for (const auto& e : b.iserver_exchanges()) EXPECT_TRUE(e.answered);

    // JTC: blocks of 128 to link 1 and then link 2, the last one 44 bytes.
    const auto jtc_records = b.records_of(17);
    // 300 bytes are cut into 128 + 128 + 44, and each of the three blocks goes out twice, once per
    // link. Two leading words add 8 bytes, which gives records of 136, 136 and 52.
    ASSERT_EQ(jtc_records.size(), 6u);
    const std::size_t sizes[] = {136, 136, 136, 136, 52, 52};
    std::string sent;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(jtc_records[i]->data.size(), sizes[i]);
        // The link number sits two bits up with the top bit set: 0x80000004 for link 1 and
        // 0x80000008 for link 2. Even positions belong to link 1.
        EXPECT_EQ(jtc_records[i]->word(0), ((i % 2 ? 2u : 1u) << 2) | 0x80000000u);
        EXPECT_EQ(jtc_records[i]->word(1), sizes[i] - 8);
        // Only the copies for link 1 are collected, without their two leading words; taking both
        // links would double the file.
        if (i % 2 == 0) sent += data_of(*jtc_records[i]).substr(8);
    }
    EXPECT_EQ(sent, jtc);

    // i860: the text, the header record, then segments 1 and 2 in records of at most 508 bytes.
    const auto text = b.records_of(21);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(data_of(*text[0]), std::string("i860 50MHz and kicking") + '\0');
    const auto seg1 = b.records_of(18);
    // Each read is cut separately: 2048 bytes make four records of 508 and one of 16, and the
    // remaining 952 make 508 + 444. Cutting the 3000 bytes in one go would give six records
    // instead of seven.
    ASSERT_EQ(seg1.size(), 1u + 5u + 2u);  // header, then 3000 bytes read 2048 at a time
    // The header record is longer than the header: the 28 bytes of the file are followed by 12
    // zero bytes.
    EXPECT_EQ(data_of(*seg1[0]), i860.substr(0, 28) + std::string(12, '\0'));
    std::string body;
    for (std::size_t i = 1; i < seg1.size(); ++i) {
        EXPECT_LE(seg1[i]->data.size(), 508u);
        body += data_of(*seg1[i]);
    }
    EXPECT_EQ(body, i860.substr(28, 3000));
    const auto seg2 = b.records_of(19);
    ASSERT_EQ(seg2.size(), 1u);
    EXPECT_EQ(data_of(*seg2[0]), i860.substr(28 + 3000, 10));
    EXPECT_TRUE(b.records_of(20).empty());

    // The start-up text: word 0 and the consumed pairs are not sent.
    EXPECT_EQ(b.startup_text(), "/device|150|/link_A|1|/link_B|2|/n_860s|2|y|\n");
    const auto init = b.records_of(0);
    ASSERT_EQ(init.size(), 1u);
    // The text is sent together with its terminating zero.
    EXPECT_EQ(init[0]->data.back(), 0);
    EXPECT_EQ(init[0]->fifo, GetParam() == Edition::L);
    EXPECT_EQ(link_state.word_port, GetParam() == Edition::L ? 1 : 0);
    // Even edition L sends the JTC blocks without the FIFO. Its word port comes into use only
    // after them, in time for the start-up text.
    EXPECT_FALSE(jtc_records[0]->fifo);
}

TEST_P(Boot94, TheStartUpTextOfTheExample) {
    const std::string config = "x~/device~150~/tranny~" + dir.file("t.btl", "boot") + "~y";
    testing::internal::CaptureStdout();
    EXPECT_EQ(ghost_gex_init(config.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(session.board().startup_text(), "/device|150|y|\n");
    EXPECT_STREQ(tranny_name, (dir / "t.btl").c_str());
    // Without an i860 pair the name is the text "NULL" and not a null pointer, so a test for a
    // missing name has to compare strings.
    EXPECT_STREQ(i860_name, "NULL");
}

TEST_P(Boot94, EqualLinksSendEachJtcBlockOnce) {
    // 200 bytes are 128 + 72. Sent to two different links they would make four records; with both
    // links at 3 there are two, addressed with 0x8000000C.
    const std::string config =
        "x~/device~150~/jtc~" + dir.file("b.jtc", bytes(200, 5)) + "~/link_A~3~/link_B~3";
    testing::internal::CaptureStdout();
    ghost_gex_init(config.c_str());
    testing::internal::GetCapturedStdout();
    const auto jtc = session.board().records_of(17);
    ASSERT_EQ(jtc.size(), 2u);
    EXPECT_EQ(jtc[0]->word(0), (3u << 2) | 0x80000000u);
    EXPECT_EQ(jtc[1]->data.size(), 72u + 8u);
}

// A board whose first start-up exchange is a data record instead.
class DataFirstBoard : public board::EarlierBoard {
public:
    using EarlierBoard::EarlierBoard;

protected:
    // The data record goes out first, where the host expects a handshake request, and the three
    // requests of a complete group follow it.
    void on_raw_boot_end() override {
        send_data_record(5, {1});
        for (int i = 0; i < 3; ++i) queue_iserver(board::iserver::id());
    }
};

TEST_P(Boot94, ADataRecordEndsOneHandshakeGroupAndTheNextStillRuns) {
    board::EmulatedBoard station(0x250, board::ActionList::earlier, [](board::LinkAdapter& a, board::ActionList) {
        return std::unique_ptr<board::HyperloomBoard>(std::make_unique<DataFirstBoard>(a));
    });
    // The link code now talks to the board at 0x250 and no longer to the fixture's session, so the
    // checks below look at the station.
    initPorts(0x250);
    testing::internal::CaptureStdout();
    // Two groups are asked for. The data record ends the first with the error message, the second
    // takes the three requests, and the boot still returns 1.
    EXPECT_EQ(boot_xputer(dir.file("t.btl", "raw").c_str(), 2), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR : unexpected hylNet transaction in startup-handshake\n"), std::string::npos);
    const auto& ex = station.board().iserver_exchanges();
    ASSERT_EQ(ex.size(), 3u);
    for (const auto& e : ex) EXPECT_TRUE(e.answered);
    EXPECT_EQ(link_state.isactions, 3);
    EXPECT_EQ(station.board().raw_boot_bytes().size(), 3u);
}

TEST_P(Boot94, ABootFileThatCannotBeOpenedIsReported) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(boot_xputer((dir / "missing.btl").c_str(), 0), 0);
    // A null name is accepted and printed as NULL in the message.
    EXPECT_EQ(boot_xputer(nullptr, 0), 0);
    boot_jtc((dir / "missing.jtc").c_str(), 0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Couldnt open " + (dir / "missing.btl") + "\n"), std::string::npos);
    EXPECT_NE(out.find("Couldnt open NULL\n"), std::string::npos);
    EXPECT_NE(out.find("Couldnt open JTC file \"" + (dir / "missing.jtc") + "\".\n"), std::string::npos);
}

TEST_P(Boot94, SegmentLengthsBeyondTheFileStopAtItsEnd) {
    // The first length claims almost 4 GB while only 100 bytes follow the header. The loader must
    // go by what it reads: one header record, one record with the 100 bytes, then the error
    // message.
    const std::string image = i860_image(0xFFFFFFF0u, 5, 0, 100);
    testing::internal::CaptureStdout();
    boot_860(dir.file("p.mng", image).c_str(), "go");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("i860 MNG file error, file corrupt or read error\n"), std::string::npos);
    const auto seg1 = session.board().records_of(18);
    ASSERT_EQ(seg1.size(), 2u);
    EXPECT_EQ(data_of(*seg1[1]), image.substr(28));
}

TEST_P(Boot94, AStartUpTextThatIsNeverAnsweredIsNotASuccess) {
    // Action 0 is the start-up text, and its answer is withheld. Edition L ends the process on the
    // timeout, so there is no return value to check; the other editions return 0.
    session.board().override_next_answer(0, {board::AnswerOverride::none, 0, 0});
    if (GetParam() == Edition::L) {
        EXPECT_DIES_PRINTING(ghost_gex_init("x~/device~150"), "ERROR : hyperloom_receive timed out\n");
        return;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(ghost_gex_init("x~/device~150"), 0);
    testing::internal::GetCapturedStdout();
}

// The boot and the wait for the start-up text's answer run as the "init"
// operation, which the host-server messages name.
TEST_P(Boot94, RequestsDuringTheStartNameTheInitOperation) {
    // A request with an unknown tag is queued before the start. The message can end in "init" only
    // if that operation's name is already set while the boot is running.
    session.board().inject_iserver(board::iserver::raw({99}), 0);
    const std::string message = "iserver_transaction, unexpected tag (99) in init\n";
    if (GetParam() == Edition::L) {
        EXPECT_DIES_PRINTING(ghost_gex_init("x~/device~150"), message);
        return;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(ghost_gex_init("x~/device~150"), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(message), std::string::npos);
}

TEST(SplitArgs94, WordsAtEveryTilde) {
    // An empty text is still one empty word, and a tilde at the end adds none. Of two tildes in a
    // row the second belongs to the next word, which is how a word can begin with one.
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"a~b~c", {"a", "b", "c"}},
        {"a~~b", {"a", "~b"}},
        {"a~", {"a"}},
        {"~a", {"", "a"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        // split_args takes writable text, so the literal is copied into a buffer first. The words
        // are copied into strings while that buffer still exists.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        char* words[max_config_words];
        const int n = split_args(buffer, words);
        std::vector<std::string> got(words, words + n);
        EXPECT_EQ(got, c.words) << c.text;
    }
}

TEST(SplitArgs94, AtMostThirtyTwoWordsAndAMissingValueIsNull) {
    std::string text = "w";
    for (int i = 0; i < 40; ++i) text += "~w";
    char* words[max_config_words];
    // The text has 41 words. The array has room for max_config_words pointers, so splitting must
    // stop there and not write beyond it.
    EXPECT_EQ(split_args(text.data(), words), max_config_words);

    char config[] = "x~/device";
    const int n = split_args(config, words);
    int used[64] = {};
    // "/device" is the last word, so the key is found but no value follows it. The result is null,
    // the same as for a key that does not occur at all.
    EXPECT_EQ(find_arg(n, words, "device", used, 0), nullptr);
    EXPECT_EQ(find_arg(n, words, "tranny", used, 1), nullptr);
}

TEST(GetXputer94, TransputerInHexadecimalOrTheDefault) {
    const char* saved = std::getenv("TRANSPUTER");
    // The value is copied because the pointer from getenv may become invalid once the variable is
    // set again.
    const std::string keep = saved ? saved : "";
    ::setenv("TRANSPUTER", "2a0", 1);
    EXPECT_EQ(getXputer(), 0x2a0);
    ::setenv("TRANSPUTER", "zz", 1);
    // Text that is not hexadecimal falls back to 0x150, just as a missing variable does.
    EXPECT_EQ(getXputer(), 0x150);
    ::unsetenv("TRANSPUTER");
    EXPECT_EQ(getXputer(), 0x150);
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (saved) ::setenv("TRANSPUTER", keep.c_str(), 1);
}

TEST(StartUpText94, ALongConfigurationIsCutAndTheTextStaysBounded) {
    test94::Session94 session{Edition::D};
    std::string config = "x";
    // The whole configuration comes to 33 words and 513 characters, more than the 32 words that
    // are split and more than the text may hold.
    for (int i = 0; i < 30; ++i) config += "~word" + std::to_string(i) + std::string(10, 'a');
    config += "~/device~150";
    testing::internal::CaptureStdout();
    EXPECT_EQ(ghost_gex_init(config.c_str()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_LT(session.board().startup_text().size(), 256u);
    // The final newline has to survive the cut.
    EXPECT_EQ(session.board().startup_text().back(), '\n');
}

TEST(DefaultBoard94, AnEmptyBasePortGetsABoardOfTheDialect) {
    test94::Session94 session{Edition::N};
    // The default board is installed for edition N. It comes into being at port 2a0, where no
    // emulated board has been placed, when the start first uses that port.
    board::install_earlier_default_board(board::Edition94::N, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ghost_gex_init("x~/device~2a0~/n_860s~1~hello"), 1);
    testing::internal::GetCapturedStdout();
    board::EarlierBoard* b = board::earlier_default_board(0x2a0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->startup_text(), "/device|2a0|/n_860s|1|hello|\n");
    EXPECT_EQ(b->iserver_exchanges().size(), 3u);
    EXPECT_EQ(link_state.isactions, 3);
    auto* zone = test94::make<gex_ZONE>(gex94_type_zone);
    // The zone's handle is known to the default board, which shows that records after the start go
    // there too and not to the session's board.
    EXPECT_NE(b->twin(zone->remote), nullptr);
    EXPECT_EQ(b->violations(), std::vector<std::string>{});
    // The node is freed while its board still exists, since the default boards are removed next.
    // That removal keeps them from answering in later tests.
    free_node(zone);
    board::remove_default_boards();
}
