// What the board of the 1994 dialect finds wrong in the records it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session94.h"

using namespace gex94;

namespace {

// One faulty record and the complaint it must cause. The words are written out by hand because the
// library's node calls are not what is tested here. Handle 1 can be relied on since the test
// creates its DCS first in a new session.
struct BadRecord {
    // This becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int action;
    std::vector<std::uint32_t> words;  // data words; handle 1 is a live DCS
    const char* violation;              // a part of the board's report
};

void send(int action, const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> data(4 * words.size());
    // Word i goes to byte 4 * i, so a record is four bytes per word, which is where the "flush of
    // 12 bytes" for three words comes from.
    for (std::size_t i = 0; i < words.size(); ++i) put_word(data, 4 * i, words[i]);
    hyl_transmit(action, data.data(), static_cast<int>(data.size()), 1);
}

}  // namespace

class BoardChecks94 : public ::testing::TestWithParam<BadRecord> {
protected:
    // It is constructed before each test body, so every record meets a board that has seen only
    // the one DCS.
    test94::Session94 session{Edition::D};
};

// In a flush the first word is the handle and the second the type. The reports print handles in
// hexadecimal, so owner 77 appears as 0x4d, and 0x0 is the owner used for the scene's lists.
INSTANTIATE_TEST_SUITE_P(
    Records, BoardChecks94,
    ::testing::Values(BadRecord{"flush_unknown_handle", 3, std::vector<std::uint32_t>(24, 0), "not live"},
                      BadRecord{"flush_wrong_size", 3, {1, 5, 0}, "flush of 12 bytes for type 5"},
                      BadRecord{"flush_wrong_type", 3, [] {
                                    // The record has the full 24 words and a live handle, which
                                    // leaves the type as the thing that does not fit.
                                    std::vector<std::uint32_t> w(24, 0);
                                    w[0] = 1;
                                    w[1] = 2;
                                    return w;
                                }(),
                                "carries type 2"},
                      BadRecord{"add_to_unknown_owner", 11, {77, 1}, "add names handle 0x4d"},
                      BadRecord{"remove_missing", 12, {0, 1}, "not in the list of 0x0"},
                      BadRecord{"prune_not_linked", 8, {1, 1}, "does not point at"},
                      BadRecord{"delete_wrong_type", 2, {1, 9}, "with type 9"},
                      BadRecord{"unknown_action", 40, {1}, "unknown action 40"}),
    [](const ::testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

TEST_P(BoardChecks94, TheBoardReportsIt) {
    auto* dcs = test94::make<gex_DCS>(gex94_type_dcs);
    ASSERT_EQ(dcs->remote, 1u);
    // The board must have nothing to report yet, because the last check looks at the first
    // violation and takes it for the result of the bad record.
    ASSERT_EQ(session.board().violations(), std::vector<std::string>{});
    send(GetParam().action, GetParam().words);
    // Action 2 is a delete, which is followed by a one-word answer. It is received here so that it
    // does not stay queued on the link.
    if (GetParam().action == 2) {
        int action = 0, size = 0;
        std::uint8_t word[4];
        hyperloom_receive(&action, word, sizeof word, &size);
    }
    const auto& v = session.board().violations();
    ASSERT_FALSE(v.empty());
    EXPECT_NE(v.front().find(GetParam().violation), std::string::npos) << v.front();
}

// The suite has its own name because GoogleTest does not allow TEST to share a suite with the
// TEST_P fixture above.
TEST(BoardChecks94Delete, ADeleteOfANodeStillInAListIsReported) {
    test94::Session94 session{Edition::D};
    auto* zone = test94::make<gex_ZONE>(gex94_type_zone);
    add_item(&the_scene.zone_list, zone);
    // Calling the method directly passes over the removal from the list, so the board still has
    // the zone in the scene's list when the delete arrives.
    zone->delete_(zone);  // as if its count had been lost
    ASSERT_EQ(session.board().violations().size(), 1u);
    EXPECT_NE(session.board().violations()[0].find("while the list of 0x0 holds it"), std::string::npos);
}

TEST(BoardChecks94Trace, EveryRecordIsTracedByItsName) {
    test94::Session94 session{Edition::D};
    std::FILE* log = std::tmpfile();
    session.board().trace().to(log);
    auto* dcs = test94::make<gex_DCS>(gex94_type_dcs);
    (void)dcs;
    // The trace is detached before the file is read and closed; otherwise later records, such as
    // those at the end of the session, would go to a closed file.
    session.board().trace().to(nullptr);
    // Changing from writing to reading on one FILE needs a repositioning call in between. This one
    // also flushes the trace and goes back to its start.
    std::rewind(log);
    std::string text;
    char line[256];
    while (std::fgets(line, sizeof line, log)) text += line;
    std::fclose(log);
    EXPECT_NE(text.find("create"), std::string::npos) << text;
    EXPECT_NE(text.find("flush"), std::string::npos) << text;
}
