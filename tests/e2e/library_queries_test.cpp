// Queries, frame-store reads, the frame rate, effects, window stubs and the
// older DCS nest and link, through the emulated board.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "lib/core/library_queries.h"
#include "lib/core/matrix.h"
#include "lib/core/scene.h"
#include "lib/link/ghost_requests.h"
#include "lib/link/record_protocol.h"

namespace {

using e2e::OnBoard;
using test_support::bits;

// Formats a node's host id as the notices print it, in lower-case hex without leading zeros;
// callers add the "0x". A 32-bit id needs at most 8 digits, so the buffer has room to spare.
std::string hex(const gex_node* node) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", node->host_id);
    return text;
}

// Runs each test between two resets of the library's query state, so that a setting made by one
// test is not what the next one starts from. The first reset comes after the session is up, the
// second before it is closed. last_draw() is how tests see a setting arrive at the board: it draws
// a scene and reads the request that was sent.
class Queries : public OnBoard {
protected:
    void SetUp() override {
        OnBoard::SetUp();
        gex::reset_library_queries();
    }
    void TearDown() override {
        gex::reset_library_queries();
        OnBoard::TearDown();
    }
    // The minimum retraces and texture model words of the last draw request.
    std::pair<std::int32_t, std::int32_t> last_draw() {
        // Draws first, then takes the newest record, as earlier draws of the same test stay in the
        // list. The pair is word 3, then word 1.
        EXPECT_EQ(gex_DrawScene(), 1);
        const auto draws = records("draw scene");
        // No test expects a negative value, so a missing request shows up as a failed comparison
        // instead of a read from an empty vector.
        if (draws.empty()) return {-1, -1};
        return {static_cast<std::int32_t>(draws.back()->word(3)), static_cast<std::int32_t>(draws.back()->word(1))};
    }
};

TEST_P(Queries, StatusWordsAndTheVersionAskNothingOfTheBoard) {
    const std::size_t before = board().records().size();
    EXPECT_STREQ(gex_Version(), "gex v 0.3a");
    std::int32_t* status = gex_Status();
    // Both calls point into the same block of words, the statistics one word after the status.
    EXPECT_EQ(gex_Statistics(), status + 1);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    // Called with three null arguments it still returns a block, of which the first 128 bytes are
    // read here and have to be zero.
    const auto* query = static_cast<const std::uint8_t*>(gex_GetFrameStore(nullptr, nullptr, nullptr));
    EXPECT_EQ(std::vector<std::uint8_t>(query, query + 128), std::vector<std::uint8_t>(128, 0));
    // The record count covers requests of every kind, so an unexpected one fails here whatever its
    // action.
    EXPECT_EQ(board().records().size(), before);
}

TEST_P(Queries, FrameRateBecomesTheDrawRequestsRetraces) {
    struct Case {
        float rate;
        std::int32_t retraces;
    };
    // The counts agree with 61 / rate cut to a whole number: 61 / 20.5 is 2.97 and gives 2, 61 /
    // 62 is 0.98 and gives 0, and 61 / 0.5 gives 122, where 60 / 0.5 would give 120.
    const Case cases[] = {{30.0f, 2}, {60.0f, 1}, {61.0f, 1}, {62.0f, 0}, {0.5f, 122}, {20.5f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        gex_SetFrameRate(c.rate);
        EXPECT_EQ(__min_retraces, c.retraces);
        EXPECT_EQ(last_draw().first, c.retraces);
    }
}

TEST_P(Queries, ARateWithoutARetraceCountKeepsTheOldOne) {
    // Sets a count of 2 first, so that a rate wrongly taken as 0 or 1 retraces would show.
    // Dividing by either zero, or by NaN, yields no finite number to make a count from.
    gex_SetFrameRate(30.0f);
    for (float rate : {0.0f, -0.0f, std::nanf("")}) {
        const std::string out = messages([&] { gex_SetFrameRate(rate); });
        EXPECT_NE(out.find("gex_SetFrameRate cannot use the rate"), std::string::npos);
        EXPECT_EQ(__min_retraces, 2);
    }
}

TEST_P(Queries, ReadFrameStorePutsRowAfterRow) {
    // A picture that tells each pixel's place: red x, green y.
    board().set_picture([](const board::PixelQuery& q) {
        return board::PixelColour{static_cast<std::uint8_t>(q.x), static_cast<std::uint8_t>(q.y), 0x5A};
    });
    // 3 rows of 100 pixels need 300 words; the 301st is a guard that shows a write past the end.
    std::vector<std::uint32_t> buffer(301, 0xAAAAAAAA);
    gex_ReadFrameStore(nullptr, buffer.data(), 7, 40, 100, 3);
    EXPECT_EQ(buffer[300], 0xAAAAAAAAu);  // nothing behind the rows
    // Some builds send no request for pixels, so there is no picture to compare. The guard word
    // above is checked for them all the same.
    if (!hyl::sends_read_pixels(build())) {
        EXPECT_TRUE(records("read pixels").empty());
        return;
    }
    // Each row is split on its own into 32 + 32 + 32 + 4 pixels, giving 12 requests for the 3
    // rows.
    EXPECT_EQ(records("read pixels").size(), 3u * 4u);  // 100 pixels: four requests of 32
    // Steps of 33 visit pixels 0, 33, 66 and 99, one in each of a row's four requests and each at
    // a different offset within it. Red is the low byte: row 2, pixel 99 is x 106 and y 42, so
    // 0x5A2A6A. The coordinates stay below 256, so the byte casts lose nothing.
    for (std::uint32_t row = 0; row < 3; ++row)
        for (std::uint32_t i = 0; i < 100; i += 33)
            EXPECT_EQ(buffer[row * 100 + i], (0x5Au << 16) | ((40 + row) << 8) | (7 + i)) << "row " << row << " pixel " << i;
}

TEST_P(Queries, ReadFrameStoreWithNothingToReadAsksNothing) {
    std::uint32_t word = 5;
    // One call for each way of having nothing to do: no buffer, a width of 0, and a negative
    // number of rows.
    gex_ReadFrameStore(nullptr, nullptr, 0, 0, 10, 1);
    gex_ReadFrameStore(nullptr, &word, 0, 0, 0, 1);
    gex_ReadFrameStore(nullptr, &word, 0, 0, 1, -2);
    EXPECT_TRUE(records("read pixels").empty());
    EXPECT_EQ(word, 5u);
}

TEST_P(Queries, EffectTypeZeroSendsTheTranslatedIdentity) {
    gex_DCS* dcs = gex_NewDCS();
    const gex_EXPLOSION_EFFECT_INFO info{1.5f, -2.0f, 3.0f, 9, nullptr};
    // The result is 0 here as well as for the refused effects in the next test, so the record on
    // the board is what proves that the effect was sent.
    EXPECT_EQ(gex_Effect(0, dcs, &info), 0);
    ASSERT_EQ(records("sfx").size(), 1u);
    const board::Record& r = *records("sfx")[0];
    EXPECT_EQ(r.word(0), 9u);
    EXPECT_EQ(r.word(1), dcs->remote);
    gex_MATRIX m;
    identity(m);
    gex_Translate(m, 1.5f, -2.0f, 3.0f);
    // The matrix follows the two leading words row by row: i = 13 is row 3, column 1, found in
    // word 15.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.word(2 + i), bits(m[i / 4][i % 4])) << i;
}

TEST_P(Queries, OtherEffectTypesOnlyPrint) {
    gex_DCS* dcs = gex_NewDCS();
    const gex_EXPLOSION_EFFECT_INFO info{};
    ::testing::internal::CaptureStdout();
    // Two different refusals: a type other than 0, and type 0 without its info. Both return 0, so
    // the printed lines tell them apart.
    EXPECT_EQ(gex_Effect(1, dcs, &info), 0);
    EXPECT_EQ(gex_Effect(0, dcs, nullptr), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Cannot do an effect of this type 1\ngex_Effect got no effect info\n");
    EXPECT_TRUE(records("sfx").empty());
}

TEST_P(Queries, WindowStubsAndTheZClearSwitchIgnoreTheirSubjects) {
    for (int pipe : {0, 1, 7, -3}) {
        EXPECT_STREQ(gex_GetWindowName(pipe), "no windows on QTV");
        EXPECT_EQ(gex_GetDesktopStereo(pipe), 0);
    }
    gex_VIEW* a = gex_NewView();
    // Set through one view and read back through none, then the reverse: there is a single switch
    // for the whole library, and the view argument plays no part.
    gex_SetViewZClearOnly(a, 3);
    EXPECT_EQ(gex_GetViewZClearOnly(nullptr), 3);
    gex_SetViewZClearOnly(nullptr, 0);
    EXPECT_EQ(gex_GetViewZClearOnly(a), 0);
}

TEST_P(Queries, TextureModelSwitchesReachTheDrawRequest) {
    // This order makes the word go from 1 back to 0, so the second check cannot pass on a value
    // that was simply never set.
    gex_SetTextureModelGannet();
    EXPECT_EQ(last_draw().second, 1);
    gex_SetTextureModelHalcyon();
    EXPECT_EQ(last_draw().second, 0);
}

TEST_P(Queries, SectVectorSendsTheSegmentAndReturnsTheAnswer) {
    // The results start at 1 because the board answers with zeros: a result that was not written
    // back would keep its 1.
    float x = 1, y = 1, z = 1;
    std::int32_t r1 = 1, r2 = 1, r3 = 1;
    gex_SectVector(1, 2, 3, 4, 5, 6, 0x11, &x, &y, &z, &r1, &r2, &r3);
    ASSERT_EQ(records("sect vector").size(), 1u);
    const board::Record& r = *records("sect vector")[0];
    // The end points travel as float bits in words 0 to 5; the argument after them is sent as a
    // plain integer in word 6.
    EXPECT_EQ(r.word(0), bits(1.0f));
    EXPECT_EQ(r.word(5), bits(6.0f));
    EXPECT_EQ(r.word(6), 0x11u);
    EXPECT_EQ(x, 0.0f);  // the board's answer is all zero
    EXPECT_EQ(r3, 0);
}

TEST_P(Queries, SectPixelNamesTheViewByItsHandle) {
    gex_VIEW* view = gex_NewView();
    float x, y, z;
    std::int32_t r1, r2, r3;
    gex_SectPixel(view, 10, 20, 30, &x, &y, &z, &r1, &r2, &r3);
    ASSERT_EQ(records("sect pixel").size(), 1u);
    const board::Record& r = *records("sect pixel")[0];
    // The board knows the view by `remote`, not by the host id that the notices print. The results
    // are not read, so they can start uninitialised.
    EXPECT_EQ(r.word(0), view->remote);
    EXPECT_EQ(r.word(1), 10u);
    EXPECT_EQ(r.word(3), 30u);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, Queries, ::testing::ValuesIn(gex::all_builds), e2e::build_name);

// ---- nest and link of the older builds

class OlderDcs : public Queries {};

TEST_P(OlderDcs, NestSetsBothLinksAndTellsTheBoard) {
    gex_DCS* parent = gex_NewDCS();
    gex_DCS* child = gex_NewDCS();
    // An empty capture also shows that a first nest gives no notice.
    EXPECT_EQ(messages([&] { gex_NestDcs(parent, child); }), "");
    EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(parent->child, child);
    EXPECT_EQ(board().dcs_children(parent->remote), std::vector<std::uint32_t>{child->remote});
}

// The notification adds its own newline to the message's.
TEST_P(OlderDcs, NestRefusesASecondChildAndWarnsOfASecondParent) {
    gex_DCS* parent = gex_NewDCS();
    gex_DCS* child = gex_NewDCS();
    gex_DCS* other = gex_NewDCS();
    gex_NestDcs(parent, child);
    // A second child is refused outright: no link is set on `other` and the record count stays at
    // 1.
    const std::string refused = messages([&] { gex_NestDcs(parent, other); });
    EXPECT_EQ(refused, "gex_Notify [1] : parent 0x" + hex(parent) + " already has child in NestDCS\n\n");
    EXPECT_EQ(other->parent, nullptr);
    EXPECT_EQ(records("nest DCS").size(), 1u);

    // A parent the board has not heard of: the host link alone.
    gex_DCS* next = gex_NewDCS();
    other->parent = next;
    // The new parent has no child, so the first check passes and just the notice about the child's
    // old parent is printed. That one is a warning: the nest goes ahead and a second record is
    // sent.
    const std::string warned = messages([&] { gex_NestDcs(gex_NewDCS(), other); });
    EXPECT_EQ(warned, "gex_Notify [1] : child 0x" + hex(other) + " already has parent in NestDCS\n\n");
    EXPECT_EQ(records("nest DCS").size(), 2u);
}

TEST_P(OlderDcs, LinkChainsSiblingsWithABackLink) {
    gex_DCS* first = gex_NewDCS();
    gex_DCS* second = gex_NewDCS();
    gex_DCS* third = gex_NewDCS();
    gex_LinkDcs(first, second);
    EXPECT_EQ(first->sibling, second);
    // For a linked sibling, `parent` holds the sibling before it, not a DCS above it.
    EXPECT_EQ(second->parent, first);
    EXPECT_EQ(records("link DCS").size(), 1u);
    EXPECT_EQ(messages([&] { gex_LinkDcs(first, third); }),
              "gex_Notify [1] : bro 0x" + hex(first) + " already has sibling in LinkDCS\n\n");
    EXPECT_EQ(third->parent, nullptr);
    third->parent = second;  // host side only
    gex_DCS* fourth = gex_NewDCS();
    EXPECT_EQ(messages([&] { gex_LinkDcs(fourth, third); }),
              "gex_Notify [1] : sis 0x" + hex(third) + " already has bro in LinkDCS\n\n");
    // As with nesting, the two notices differ in effect. An occupied `sibling` stops the link,
    // while an existing back link is reported and then overwritten, here from `second` to
    // `fourth`.
    EXPECT_EQ(third->parent, fourth);
    EXPECT_EQ(records("link DCS").size(), 2u);
    // Deleting a DCS does not know these back links: undo them before the
    // session deletes the nodes.
    first->sibling = fourth->sibling = nullptr;
    second->parent = third->parent = nullptr;
}

TEST_P(OlderDcs, DeletingALinkedDcsLeavesNoBackLinkToIt) {
    gex_DCS* first = gex_NewDCS();
    gex_DCS* second = gex_NewDCS();
    gex_LinkDcs(first, second);
    // Covers both ends of a link: deleting the earlier DCS clears the later one's `parent`, and
    // deleting the later one, further down, clears the earlier one's `sibling`.
    gex_DeleteDCS(first);
    EXPECT_EQ(second->parent, nullptr);
    gex_DCS* third = gex_NewDCS();
    gex_LinkDcs(third, second);
    EXPECT_EQ(second->parent, third);
    gex_DeleteDCS(second);
    EXPECT_EQ(third->sibling, nullptr);
}

TEST_P(OlderDcs, MissingDcsNestsAndLinksNothing) {
    gex_DCS* dcs = gex_NewDCS();
    // Each function gets null on either side; neither the host links nor the board may change.
    gex_NestDcs(nullptr, dcs);
    gex_NestDcs(dcs, nullptr);
    gex_LinkDcs(dcs, nullptr);
    gex_LinkDcs(nullptr, dcs);
    EXPECT_EQ(dcs->parent, nullptr);
    EXPECT_TRUE(records("nest DCS").empty());
    EXPECT_TRUE(records("link DCS").empty());
}

// These tests run in four builds, while the Queries tests run in all of them. Deriving from
// Queries brings its set-up and resets, not its tests.
INSTANTIATE_TEST_SUITE_P(OlderBuilds, OlderDcs,
                         ::testing::Values(gex::Build::soarb, gex::Build::soard, gex::Build::soarg, gex::Build::soark),
                         e2e::build_name);

}  // namespace
