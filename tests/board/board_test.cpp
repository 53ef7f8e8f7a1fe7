/*
 * Checks the emulated board from the host's side: a BoardHost sends records through the ports and
 * reads the answers, and the board's accessors then show its phase, stored records, violations and
 * host-server exchanges. After a reset the board takes raw boot bytes until the host first polls
 * for input, so the fixture's tests go through that step before they exchange records. Tests that
 * build their own station call start_running() instead when they need record traffic. The last
 * tests cover the hooks for derived boards, the trace file and the provider of default boards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "board/default_board.h"
#include "board/hyperloom_board.h"
#include "board_host.h"
#include "platform/device_provider.h"

namespace {

using board::ActionList;
using board::AnswerOverride;
using board::HyperloomBoard;
using board_test::BoardHost;
using board_test::Got;

// The station and the host share no object; they meet only because both use port base 0x150.
class BoardTest : public ::testing::Test {
protected:
    explicit BoardTest(ActionList list = ActionList::current) : station_(0x150, list) {}
    HyperloomBoard& board() { return station_.board(); }
    board::LinkAdapter& adapter() { return station_.adapter(); }
    // Takes the board from reset to running. The three bytes stand for a boot image, the status
    // poll ends raw boot, and reading the first record leaves the output empty, so that a test's
    // next read is its own answer.
    void boot() {
        host_.reset();
        host_.bytes({1, 2, 3});
        ASSERT_TRUE(host_.input_ready());
        ASSERT_TRUE(host_.read());  // the first record
    }
    board::EmulatedBoard station_;
    BoardHost host_;
};

class OlderBoardTest : public BoardTest {
protected:
    // The same fixture with the older action list, in which several numbers mean other requests.
    OlderBoardTest() : BoardTest(ActionList::older) {}
};

TEST_F(BoardTest, RawBootEndsWhenTheHostFirstLooksForInput) {
    host_.bytes({9});
    // The byte sent before any reset is recorded as a violation.
    EXPECT_EQ(board().violations().size(), 1u);  // nothing before a reset
    host_.reset();
    EXPECT_EQ(board().phase(), HyperloomBoard::Phase::raw_boot);
    std::vector<std::uint8_t> image(5000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
    host_.bytes(image);
    EXPECT_EQ(adapter().pending_to_host(), 0u);
    // Queued for action 0, the action of the first record, so it goes out just ahead of that
    // record once raw boot ends.
    board().inject_iserver(board::iserver::getenv("HOME", 2), 0);
    // The poll itself changes the phase: until here nothing was pending, however many image bytes
    // had arrived.
    EXPECT_TRUE(host_.input_ready());
    EXPECT_EQ(board().phase(), HyperloomBoard::Phase::running);
    EXPECT_EQ(board().raw_boot_bytes(), image);
    const auto got = host_.read_all();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].iserver());  // the request asked for ahead of the first record
    EXPECT_EQ(got[0].channel(), 2);
    EXPECT_FALSE(got[1].iserver());
    // Eight bytes are the action word and one data word.
    EXPECT_EQ(got[1].length_word, 0x00FF0008u);
    EXPECT_EQ(got[1].action(), 0);
    // Image bytes are kept apart from records, so the record store is still empty.
    EXPECT_TRUE(board().records().empty());
}

TEST_F(BoardTest, BothRecordFormsGiveTheSameRecord) {
    boot();
    host_.record(3, {0x11223344, 0x55}, false);
    // The same contents as the line before, now through the word port; only the fifo flag of the
    // stored record may differ.
    host_.record(3, {0x11223344, 0x55}, true);
    ASSERT_EQ(board().records().size(), 2u);
    for (const auto& r : board().records()) {
        EXPECT_EQ(r.action, 3);
        EXPECT_EQ(r.word(0), 0x11223344u);
        EXPECT_EQ(r.word(1), 0x55u);
        EXPECT_EQ(r.words(), 2u);
    }
    EXPECT_FALSE(board().records()[0].fifo);
    EXPECT_TRUE(board().records()[1].fifo);
    EXPECT_TRUE(board().violations().empty());
}

TEST_F(BoardTest, FifoRecordsAreCheckedAgainstTheirLengthWord) {
    boot();
    struct Case {
        std::vector<std::uint8_t> words;
        std::uint32_t length_word;
        const char* violation;
    };
    // Each length word has bit 30 set for the FIFO form and the true size in its low 16 bits. The
    // first case claims 10 bytes and supplies 12, so bytes 10 and 11 are rounding. The second
    // supplies too few bytes, and the third supplies 8 where 4 are claimed.
    const Case cases[] = {
        // Six data bytes and an action: ten bytes, two of rounding that must be zero.
        {{3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0xEE, 0}, 0x40FF000A, "rounding byte 10 of a FIFO record is 0xee"},
        {{3, 0, 0, 0, 1, 2}, 0x40FF000A, "FIFO holds 6 bytes for a 10-byte record"},
        {{3, 0, 0, 0, 1, 2, 3, 4}, 0x40FF0004, "4 bytes left in the FIFO after a 4-byte record"},
    };
    for (const Case& c : cases) {
        // Clears the violations as well, which is why the check below can look at entry 0 in each
        // case.
        board().clear_records();
        // The words must be in the FIFO before the length word arrives, because the length word
        // triggers the comparison.
        host_.words(c.words);
        std::vector<std::uint8_t> lw;
        board_test::put32(lw, c.length_word);
        host_.bytes(lw);
        ASSERT_FALSE(board().violations().empty()) << c.violation;
        EXPECT_EQ(board().violations()[0], c.violation);
    }
}

TEST_F(BoardTest, WaitingRequestsGetOneAnswerOfTheirAction) {
    boot();
    struct Case {
        int action;
        std::vector<std::uint32_t> data;
        std::vector<std::uint32_t> answer;  // empty: only the size is checked
        std::size_t words;
    };
    // The order of the rows matters: the two creates and the 2D list draw on one handle counter
    // and so give 1, 2 and 3, and the two rows after the list name handles 2 and 3.
    const Case cases[] = {
        {0, {0x7E61}, {1}, 1},                // the start-up text: action 0, never 9
        {1, {5, 100}, {1}, 1},                // handles count from 1
        {1, {5, 101}, {2}, 1},
        {38, {200, 0}, {3}, 1},               // 2D lists share the handles
        {2, {2, 5}, {2}, 1},
        {39, {3, 0}, {3}, 1},
        {4, {1, 2, 3, 4}, {}, 8},
        {5, {1, 2, 3, 4, 5, 6, 7, 0}, {}, 8},
        {16, {64, 10, 32}, {}, 32},
        {41, {666, 777}, {0x00800000}, 1},
    };
    for (const Case& c : cases) {
        host_.record(c.action, c.data, true);
        const auto got = host_.read_all();
        // Exactly one answer per request; a second one would be taken for the answer to the next
        // case.
        ASSERT_EQ(got.size(), 1u) << c.action;
        EXPECT_EQ(got[0].action(), c.action);
        EXPECT_EQ(got[0].data_words(), c.words) << c.action;
        EXPECT_LT(got[0].payload.size(), 256u);
        if (!c.answer.empty()) {
            EXPECT_EQ(got[0].word(1), c.answer[0]) << c.action;
        }
    }
    // The read-pixels picture depends only on the position.
    host_.record(16, {64, 10, 32});
    const Got pixels = *host_.read();
    // Each pixel holds y in the upper half and x in the lower. Starting at x 64 on row 10, the
    // 32nd pixel has x 64 + 31 = 95. Word 0 is the action, so the pixels are words 1 to 32.
    EXPECT_EQ(pixels.word(1), (10u << 16) | 64u);
    EXPECT_EQ(pixels.word(32), (10u << 16) | 95u);
    EXPECT_TRUE(board().violations().empty());
}

TEST_F(BoardTest, RequestsWithoutAnswersGetNone) {
    boot();
    // An answer to one of these would stay in the output and be read in place of a later one, so
    // the input status is checked after each.
    for (int action : {3, 6, 7, 8, 11, 12, 13, 18, 19, 20, 21, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 40}) {
        host_.record(action, {1, 2});
        EXPECT_FALSE(host_.input_ready()) << action;
    }
    EXPECT_EQ(board().records_of(18).size(), 1u);
    // Number 14 is in no use in the current list; it is recorded as a violation rather than
    // answered.
    host_.record(14, {1});
    EXPECT_EQ(board().violations(), (std::vector<std::string>{"unknown action 14"}));
}

// A bulk request: a header, continuation records, and then the answers.
struct Bulk {
    const char* what;
    int action;
    std::vector<std::uint32_t> header;
    // Records of the same action that follow the header; the answer may come only after the last
    // of them.
    int continuations;
    std::vector<std::size_t> answer_words;  // one entry per answer record
};

// Checks before each continuation that nothing has been answered yet. The continuation contents
// are dummies, as the board is expected to count the records and not to look at their two words.
void run_bulk(BoardHost& host, const Bulk& b) {
    host.record(b.action, b.header, true);
    for (int i = 0; i < b.continuations; ++i) {
        EXPECT_FALSE(host.input_ready()) << b.what << " answered after " << i << " records";
        host.record(b.action, {0, 0}, true);
    }
    const auto got = host.read_all();
    ASSERT_EQ(got.size(), b.answer_words.size()) << b.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].action(), b.action) << b.what;
        EXPECT_EQ(got[i].data_words(), b.answer_words[i]) << b.what;
        // Keeps answers small: 62 data words and the action make 252 bytes, just under the limit.
        EXPECT_LT(got[i].payload.size(), 256u);
    }
}

TEST_F(BoardTest, BulkRequestsAreAnsweredAfterTheirLastRecord) {
    boot();
    // Counts follow from the header. 50 vertices of 3 floats are 150 floats, which at 60 a record
    // need three records; reading them back gives 60, 60 and 30. Zero is not treated alike: an
    // update of no vertices takes no continuation but is answered, a request for no connections
    // still takes one, and a get of no vertices has no answer at all.
    const Bulk cases[] = {
        {"text of 40 characters", 22, {1, 40, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, {1}},
        {"50 vertices of 3 floats", 23, {1, 0, 50, 3, 3, 0, 0, 50, 0, 0}, 3, {1}},
        {"no vertices", 23, {1, 0, 0, 3, 0, 0, 0, 50, 0, 0}, 0, {1}},
        {"100 triangles", 25, {1, 100, 3, 0}, 3, {1}},
        {"42 triangles", 25, {1, 42, 3, 0}, 1, {1}},
        {"no connections", 25, {1, 0, 3, 0}, 1, {1}},
        {"64 x 64 texels", 26, {1, 4096, 64, 64, 1, 0, 0, 0}, 64, {1}},
        {"get 50 vertices of 3 floats", 24, {1, 0, 50, 3, 3, 0, 20, 50, 0, 0}, 0, {60, 60, 30}},
        {"get 62 vertices of 1 float", 24, {1, 0, 62, 1, 1, 0, 62, 62, 0, 0}, 0, {62}},
        {"get no vertices", 24, {1, 0, 0, 3, 0, 0, 20, 50, 0, 0}, 0, {}},
    };
    for (const Bulk& b : cases) run_bulk(host_, b);
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
}

TEST_F(OlderBoardTest, OlderActionListHasItsOwnBulkRequests) {
    boot();
    // Action 22 is a geometry update here, with 2 + 1 blocks giving three continuations. The
    // triangle and texel requests sit one number lower than in the current list, at 24 and 25.
    const Bulk cases[] = {
        {"set geometry vertices, 2 + 1 blocks", 22, {1, 2, 1, 0, 0}, 3, {1}},
        {"50 vertices of 3 floats", 23, {1, 0, 50, 3, 3, 0, 0, 50, 0, 0}, 3, {1}},
        {"100 triangles", 24, {1, 100, 3, 0}, 3, {1}},
        {"64 x 64 texels", 25, {1, 4096, 64, 64, 1, 0, 0, 0}, 64, {1}},
    };
    for (const Bulk& b : cases) run_bulk(host_, b);
    for (int action : {26, 27, 28, 29, 30, 32, 33, 34}) {
        host_.record(action, {1});
        EXPECT_FALSE(host_.input_ready()) << action;
    }
    EXPECT_TRUE(board().violations().empty()) << board().violations().front();
    // The current list answers 38 as a 2D list; the older one does not know it.
    host_.record(38, {1, 0});
    EXPECT_EQ(board().violations(), (std::vector<std::string>{"unknown action 38"}));
}

TEST_F(BoardTest, InterruptedBulkRequestIsAViolation) {
    boot();
    // The fifth header word claims two records, but 50 vertices of 3 floats need three. The board
    // goes by its own count, as the next violation shows.
    host_.record(23, {1, 0, 50, 3, 2, 0, 0, 50, 0, 0});
    EXPECT_EQ(board().violations(), (std::vector<std::string>{"vertex update header says 2 records, 3 follow"}));
    // A record of another action before the continuations have arrived is reported together with
    // the number still due.
    host_.record(3, {1});
    EXPECT_EQ(board().violations().back(), "record of action 3 while 3 records of action 23 are due");
}

TEST_F(BoardTest, EveryDrawIsAcknowledgedOnceInTheChosenWay) {
    boot();
    host_.record(9, {0, 0, 0, 1});
    Got ack = *host_.read();
    EXPECT_EQ(ack.action(), 9);
    EXPECT_EQ(ack.data_words(), 10u);
    // Word 0 is the action, so this is the third data word.
    EXPECT_EQ(ack.word(3), 1u);  // primitives: the draw count
    EXPECT_FALSE(host_.input_ready());

    // The acknowledgement waits for two further records. The record of action 3 is the first and
    // the create is the second, so it leaves just before the create's answer.
    board().set_ack_mode(board::AckMode::delayed, 2);
    host_.record(9, {0, 0, 0, 1});
    host_.record(3, {1});
    EXPECT_FALSE(host_.input_ready());
    host_.record(1, {5, 1});  // the acknowledgement goes out ahead of this answer
    auto got = host_.read_all();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].action(), 9);
    EXPECT_EQ(got[1].action(), 1);

    // In this mode a draw stays unacknowledged until release_acks() is called, whatever other
    // records arrive.
    board().set_ack_mode(board::AckMode::withheld);
    host_.record(9, {0, 0, 0, 1});
    host_.record(3, {1});
    EXPECT_TRUE(board().ack_pending());
    EXPECT_FALSE(host_.input_ready());
    board().release_acks();
    EXPECT_EQ(host_.read()->action(), 9);
    // With no draw pending this sends nothing, so the count of acknowledgements stays equal to the
    // count of draws.
    board().release_acks();  // nothing more to release
    EXPECT_FALSE(host_.input_ready());
    EXPECT_EQ(board().draws(), 3);
    EXPECT_EQ(board().acks_sent(), 3);
    EXPECT_TRUE(board().violations().empty());

    // The mode is still withheld, so the first of these two draws is unanswered when the second
    // arrives.
    host_.record(9, {0, 0, 0, 1});
    host_.record(9, {0, 0, 0, 1});
    EXPECT_EQ(board().violations(), (std::vector<std::string>{"draw request while the last frame is unanswered"}));
}

TEST_F(BoardTest, OverriddenAnswersGoWrongOnce) {
    boot();
    struct Case {
        AnswerOverride change;
        std::uint32_t length_word;  // 0: no answer
    };
    // The low 16 bits of each expected length word are the size sent: 8 for a normal answer with a
    // false action, 6 for the short one, and 0x411, which is 1041, for the oversize one.
    const Case cases[] = {
        {{AnswerOverride::wrong_action, 7, 0}, 0x00FF0008},
        {{AnswerOverride::short_record, 0, 6}, 0x00FF0006},
        {{AnswerOverride::oversize_record, 0, 1041}, 0x00FF0411},
        {{AnswerOverride::none, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // Applies to the next answer of action 1 only; the second create in each pass proves that
        // it has been used up.
        board().override_next_answer(1, c.change);
        host_.record(1, {5, 1});
        const auto got = host_.read_all();
        if (!c.length_word) {
            EXPECT_TRUE(got.empty());
        } else {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].length_word, c.length_word);
            if (c.change.kind == AnswerOverride::wrong_action) {
                EXPECT_EQ(got[0].action(), 7);
            }
        }
        host_.record(1, {5, 1});
        EXPECT_EQ(host_.read()->length_word, 0x00FF0008u);  // back to normal
    }
}

TEST_F(BoardTest, HostServerRequestsGoWhereTheyAreInjected) {
    boot();
    // The last argument places the request among the answers to action 24: 1 puts it after the
    // first answer, 0 ahead of them all. The flush is therefore read before the write although it
    // was injected later.
    board().inject_iserver(board::iserver::write(1, "inside", 3), 24, 1);
    board().inject_iserver(board::iserver::flush(1, 2), 24, 0);
    host_.record(24, {1, 0, 50, 3, 3, 0, 20, 50, 0, 0});
    const auto got = host_.read_all();
    // Three vertex answers and two injected requests.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_TRUE(got[0].iserver());
    EXPECT_EQ(got[0].channel(), 2);
    EXPECT_FALSE(got[1].iserver());
    EXPECT_TRUE(got[2].iserver());
    EXPECT_EQ(got[2].channel(), 3);
    EXPECT_EQ(got[2].payload[0], 13);
    EXPECT_FALSE(got[3].iserver());
    EXPECT_FALSE(got[4].iserver());

    // Goes out at once, without waiting for a record from the host.
    board().send_iserver_now(board::iserver::id(4));
    EXPECT_TRUE(host_.read()->iserver());
}

TEST_F(BoardTest, HostServerRepliesAreMatchedAndChecked) {
    boot();
    board().send_iserver_now(board::iserver::write(1, "abc", 2));
    board().send_iserver_now(board::iserver::id(5));
    board().send_iserver_now(board::iserver::getenv("X", 6));
    host_.read_all();
    // Replies are matched by channel and not by order: channel 5 is answered before channel 2. The
    // five bytes are padded to six.
    host_.iserver_reply(5, {0, 15, 1, 1, 1}, true);
    host_.iserver_reply(2, {0, 3, 0});
    const auto& ex = board().iserver_exchanges();
    ASSERT_EQ(ex.size(), 3u);
    EXPECT_TRUE(ex[0].answered);
    // The stored reply includes the padding byte that made three bytes into four.
    EXPECT_EQ(ex[0].reply, (std::vector<std::uint8_t>{0, 3, 0, 0}));
    EXPECT_TRUE(ex[1].answered);
    EXPECT_FALSE(ex[2].answered);
    EXPECT_TRUE(board().violations().empty());

    // One result byte, a two-byte length of 5 and five value bytes make the expected 8; the length
    // word gives only 4.
    host_.send(0x80060004u, {0, 5, 0, 0}, false);  // says five value bytes, carries one
    host_.iserver_reply(7, {0});
    board().send_iserver_now(board::iserver::write(1, "a", 8));
    host_.read_all();
    // The length word is even, but this reply ends after three bytes, so the fourth is padding and
    // has to be zero.
    host_.send(0x80080004u, {0, 1, 0, 0x55}, false);
    EXPECT_EQ(board().violations(), (std::vector<std::string>{
                                        "host-server reply of 4 bytes, expected 8",
                                        "host-server reply on channel 7 without a request",
                                        "padding byte of a host-server reply is 0x55",
                                    }));
}

TEST_F(BoardTest, ResetStartsAnotherBootAndDropsWhatWasUnderWay) {
    boot();
    // Leaves 64 texel records due, so that the reset has an unfinished request to drop.
    host_.record(26, {1, 4096, 64, 64, 1, 0, 0, 0});
    board().send_iserver_now(board::iserver::id());
    host_.reset();
    EXPECT_EQ(board().resets(), 2);
    EXPECT_EQ(adapter().pending_to_host(), 0u);
    EXPECT_EQ(board().phase(), HyperloomBoard::Phase::raw_boot);
    ASSERT_TRUE(host_.read());
    // If the earlier request were still open this record would count as one of its continuations
    // and get no answer.
    host_.record(26, {1, 0, 0, 0, 1, 0, 0, 0});  // no texels: answered at once
    EXPECT_EQ(host_.read()->action(), 26);
    // The header from before the reset and the one after it.
    EXPECT_EQ(board().records().size(), 2u);  // the store is kept
}

TEST_F(BoardTest, RecordStoreCanBeSwitchedOff) {
    boot();
    board().set_keep_records(false);
    host_.record(1, {5, 1});
    EXPECT_TRUE(board().records().empty());
    // Answers do not depend on the store: the create still gets handle 1.
    EXPECT_EQ(host_.read()->word(1), 1u);
}

// A twin model's way in: every record passes its hook.
struct CountingBoard : HyperloomBoard {
    using HyperloomBoard::HyperloomBoard;
    std::vector<int> seen;
    void on_record(const board::Record& r) override { seen.push_back(r.action); }
    // The hook runs before the handle is given, so the count includes the create itself: it is the
    // second record, which gives 0x1002.
    std::uint32_t next_handle() override { return 0x1000 + static_cast<std::uint32_t>(seen.size()); }
};

TEST(BoardHooks, DerivedBoardSeesEveryRecordAndGivesItsOwnHandles) {
    board::EmulatedBoard station(0x150, ActionList::current, [](board::LinkAdapter& a, ActionList list) {
        return std::make_unique<CountingBoard>(a, list);
    });
    // The cast is valid because the factory above built a CountingBoard.
    auto& b = static_cast<CountingBoard&>(station.board());
    // Skips reset and raw boot, so no first record is waiting ahead of the answer read below.
    b.start_running();
    BoardHost host;
    host.record(3, {1});
    host.record(1, {5, 1});
    EXPECT_EQ(b.seen, (std::vector<int>{3, 1}));
    EXPECT_EQ(host.read()->word(1), 0x1002u);
}

TEST(BoardTrace, EnvironmentSettingWritesOneLinePerRecord) {
    const std::string path = ::testing::TempDir() + "board_trace.txt";
    // A file left by an earlier run must not add lines to the exact comparison below.
    std::remove(path.c_str());
    // Set before the station is built, since the setting is expected to be in effect from the
    // board's start.
    setenv("GEX_BOARD_TRACE", path.c_str(), 1);
    {
        // The inner scope destroys the station before the file is read back.
        board::EmulatedBoard station(0x150);
        station.board().start_running();
        BoardHost host;
        host.record(1, {5, 0x64}, true);
        station.board().send_iserver_now(board::iserver::write(1, "x"));
    }
    unsetenv("GEX_BOARD_TRACE");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "board: recv create (1) fifo 8 bytes: 0x5 0x64\n"
              "board: send create (1) 4 bytes: 0x1\n"
              "board: send iserver write (tag 13) on channel 1, 8 bytes\n");
    {
        // The value 0 means off and is not taken as a file name.
        setenv("GEX_BOARD_TRACE", "0", 1);
        board::EmulatedBoard station(0x150);
        EXPECT_FALSE(station.board().trace().on());
        unsetenv("GEX_BOARD_TRACE");
    }
}

TEST(DefaultBoard, ProviderAttachesABoardAtAnyUnclaimedBase) {
    board::install_default_board(ActionList::older);
    // The base has no board yet, so the installed provider creates one there with the older action
    // list.
    EXPECT_TRUE(platform::attach_default_device(0x200));
    HyperloomBoard* b = board::default_board(0x200);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->action_list(), ActionList::older);
    // The word port is claimed too: 0x200 ^ 4 is 0x204.
    EXPECT_EQ(platform::port_owner(0x204), &b->adapter());
    EXPECT_TRUE(platform::attach_default_device(0x200));  // claimed: nothing new
    EXPECT_EQ(board::default_board(0x200), b);
    EXPECT_EQ(board::default_board(0x150), nullptr);
    // Removes the provider along with its boards, so the ports are free again and a new attach
    // finds nothing to create.
    board::remove_default_boards();
    EXPECT_EQ(platform::port_owner(0x200), nullptr);
    EXPECT_FALSE(platform::attach_default_device(0x200));
}

}  // namespace
