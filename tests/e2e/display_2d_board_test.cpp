// 2D overlay display lists: chunk boundaries, flushes as the board receives
// them, rewriting, lists shown by views, and the 2D matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "board_fixture.h"
#include "lib/core/display_2d.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"

namespace {

using e2e::OnBoard;

// Records each display list made through list() so that it can be deleted while the session is
// still up. drop() deletes one early and takes it off the record, and TearDown deletes whatever is
// left before the base class checks the board and ends the session. A test that deletes a recorded
// list by any other route would have it deleted a second time in TearDown.
class Lists2D : public OnBoard {
protected:
    // The lists go first because deleting one needs an answer from the board, which the base class
    // shuts down. It also puts these deletes ahead of the base class's check for violations.
    void TearDown() override {
        for (gex2d_DISPLAY* list : lists_) gex2d_DeleteDisplayList(list);
        OnBoard::TearDown();
    }
    gex2d_DISPLAY* list() {
        gex2d_DISPLAY* l = gex2d_NewDisplayList();
        lists_.push_back(l);
        return l;
    }
    // `l` has to come from list() and still be on the record: otherwise std::find returns end(),
    // which erase does not accept.
    void drop(gex2d_DISPLAY* l) {
        gex2d_DeleteDisplayList(l);
        lists_.erase(std::find(lists_.begin(), lists_.end(), l));
    }
    // One push state takes one word and still fits at 29 used words, so the number of calls equals
    // the number of words used, with no gap left at the end of a chunk.
    static void fill(gex2d_DISPLAY* l, int words) {
        for (int i = 0; i < words; ++i) gex2d_AddPushState(l);
    }
    std::vector<gex2d_DISPLAY*> lists_;
};

TEST_P(Lists2D, EachOperationStartsAChunkOnlyWhenItWouldNotFit) {
    const gex2d_MATRIX m = {1, 2, 3, 4, 5, 6};
    struct Op {
        const char* name;
        int bound;  // the op starts a new chunk when `size` exceeds this
        std::function<int(gex2d_DISPLAY*)> add;
        std::vector<std::int32_t> words;
    };
    // Float operands are stored as their bit pattern in a 32-bit word. Integer operands, such as
    // those of the clip circle, stand in the table as plain numbers.
    auto f = [](float v) { return static_cast<std::int32_t>(test_support::bits(v)); };
    // For most rows the bound is 30 less the operation's own words: a point takes 3, so its bound
    // is 27. Opening a clip polygon, the two clip region operations and the matrix concatenation
    // stop one word earlier: with 29 words used, opening a clip polygon moves to a new chunk
    // although its single word would fit.
    const Op ops[] = {
        {"open polyline", 29, gex2d_AddOpenPolyline, {0}},
        {"close polyline", 29, gex2d_AddClosePolyline, {1}},
        {"open polypoint", 29, gex2d_AddOpenPolypoint, {2}},
        {"close polypoint", 29, gex2d_AddClosePolypoint, {3}},
        {"open lines", 29, gex2d_AddOpenLines, {6}},
        {"close lines", 29, gex2d_AddCloseLines, {7}},
        {"point", 27, [](gex2d_DISPLAY* l) { return gex2d_AddPoint(l, 1.5f, -2); }, {8, f(1.5f), f(-2)}},
        {"circle", 26, [](gex2d_DISPLAY* l) { return gex2d_AddCircle(l, 1, 2, 3); }, {9, f(1), f(2), f(3)}},
        {"open clip polygon", 28, gex2d_AddOpenClipPolygon, {10}},
        {"close clip polygon", 28, [](gex2d_DISPLAY* l) { return gex2d_AddCloseClipPolygon(l, 77); }, {11, 77}},
        {"clip circle", 25, [](gex2d_DISPLAY* l) { return gex2d_AddClipCircle(l, 1, 2, 3, 4); }, {12, 1, 2, 3, 4}},
        {"full screen clip", 28, gex2d_AddFullScreenClipRegion, {13}},
        {"clear clip", 28, gex2d_AddClearClipRegion, {14}},
        {"colour", 26, [](gex2d_DISPLAY* l) { return gex2d_AddSetColor(l, 0.5f, 0, 1); }, {15, f(0.5f), f(0), f(1)}},
        {"set matrix", 23, [&](gex2d_DISPLAY* l) { return gex2d_AddSetmatrix(l, m); },
         {16, f(1), f(2), f(3), f(4), f(5), f(6)}},
        {"concat matrix", 21, [&](gex2d_DISPLAY* l) { return gex2d_AddConcatMatrix(l, m, 9); },
         {17, f(1), f(2), f(3), f(4), f(5), f(6), 9}},
        {"push", 29, gex2d_AddPushState, {18}},
        {"pop", 29, gex2d_AddPopState, {19}},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        const int n = static_cast<int>(op.words.size());
        // Checks the table itself first: an operation added at its bound has to end within the
        // chunk's 30 words, or the comparison of `data` below would run past them.
        ASSERT_LE(op.bound + n, 30);
        // At `bound` words used the operation still goes in; one word more
        // and it starts a new chunk.
        gex2d_DISPLAY* fits = list();
        fill(fits, op.bound);
        EXPECT_EQ(op.add(fits), 1);
        EXPECT_EQ(gex2d_chunk_count(fits), 1);
        EXPECT_EQ(fits->size, op.bound + n);
        EXPECT_EQ(std::vector<std::int32_t>(fits->data + op.bound, fits->data + op.bound + n), op.words);

        gex2d_DISPLAY* grows = list();
        fill(grows, op.bound + 1);
        EXPECT_EQ(op.add(grows), 1);
        // Stops the test on failure, because the lines below read the second chunk through `tail`.
        // An operation is not split: for a point, the first chunk stays at 28 words and all 3 new
        // words land in the second.
        ASSERT_EQ(gex2d_chunk_count(grows), 2);
        EXPECT_EQ(grows->size, op.bound + 1);
        EXPECT_EQ(grows->tail, grows->next);
        EXPECT_EQ(grows->tail->size, n);
        EXPECT_EQ(std::vector<std::int32_t>(grows->tail->data, grows->tail->data + n), op.words);
    }
}

TEST_P(Lists2D, AFlushSendsEveryChunkAndTheBoardKeepsThem) {
    gex2d_DISPLAY* other = list();
    gex2d_DISPLAY* l = list();
    fill(l, 30);
    gex2d_AddCallDisplayList(l, other);  // the 31st word starts a second chunk
    gex2d_DISPLAY* const second = l->next;
    EXPECT_EQ(gex2d_FlushDisplayList(l), 1);

    const auto sent = records("flush 2D chunk");
    ASSERT_EQ(sent.size(), 2u);
    // 136 bytes are 34 words: 4 header words, then the full 30 data words even when fewer are
    // used. Word 3 is the used count and word 4 the first data word, so the second record shows 2,
    // then the call's code 20 and its operand.
    EXPECT_EQ(sizes("flush 2D chunk"), (std::vector<std::size_t>{136, 136}));
    // Words 0 and 1 differ between the records of one flush: 1 and 2 on the first, 0 and 0 on the
    // one that follows. Both are sent for the same list.
    EXPECT_EQ(sent[0]->word(0), 1u);
    EXPECT_EQ(sent[0]->word(1), 2u);
    EXPECT_EQ(sent[0]->word(2), l->remote);
    EXPECT_EQ(sent[0]->word(3), 30u);
    EXPECT_EQ(sent[1]->word(0), 0u);
    EXPECT_EQ(sent[1]->word(1), 0u);
    EXPECT_EQ(sent[1]->word(3), 2u);
    EXPECT_EQ(sent[1]->word(4), 20u);
    EXPECT_EQ(sent[1]->word(5), other->remote);
    // The chunks keep their own links.
    EXPECT_EQ(l->next, second);
    EXPECT_EQ(l->tail, second);

    const board::List2D* got = board().list_2d(l->remote);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->host_id, l->host_id);
    EXPECT_EQ(got->flushes, 1);
    ASSERT_EQ(got->chunks.size(), 2u);
    EXPECT_EQ(got->chunks[0].size, 30);
    EXPECT_EQ(got->chunks[1].size, 2);
    EXPECT_EQ(got->chunks[1].data[1], static_cast<std::int32_t>(other->remote));

    // Rewritten: one empty chunk, which is also the tail, takes the appends.
    fill(l, 40);
    // The tail held 2 words, so 28 of the 40 fill it up and the other 12 go into a third chunk.
    ASSERT_EQ(gex2d_chunk_count(l), 3);
    // The second argument decides what happens to the chunks: 2 leaves all three in place, 0 cuts
    // the list back to its empty head.
    EXPECT_EQ(gex2d_OpenDisplayList(l, 2), 1);
    EXPECT_EQ(gex2d_chunk_count(l), 3);
    EXPECT_EQ(gex2d_OpenDisplayList(l, 0), 1);
    EXPECT_EQ(gex2d_chunk_count(l), 1);
    EXPECT_EQ(l->size, 0);
    EXPECT_EQ(l->tail, l);
    gex2d_AddPoint(l, 1, 2);
    EXPECT_EQ(l->size, 3);
    EXPECT_EQ(gex2d_CloseDisplayList(l), 1);
    gex2d_FlushDisplayList(l);
    // A flush replaces the board's copy rather than adding to it: two chunks become one, and its
    // first word is now the point's code 8 where the push state's 18 stood.
    ASSERT_EQ(board().list_2d(l->remote)->chunks.size(), 1u);
    EXPECT_EQ(board().list_2d(l->remote)->chunks[0].data[0], 8);
    EXPECT_EQ(board().list_2d(l->remote)->flushes, 2);

    drop(l);
    // `other` is still alive on the board, hence 1 and not 0.
    EXPECT_EQ(board().list_2d_count(), 1u);
    EXPECT_EQ(gex2d_DeleteDisplayList(nullptr), 0);
    EXPECT_EQ(gex2d_OpenDisplayList(nullptr, 0), 0);
}

TEST_P(Lists2D, AListGoneFromUnderAViewLeavesNoDanglingPointer) {
    gex_VIEW* a = gex_NewView();
    gex_VIEW* b = gex_NewView();
    gex2d_DISPLAY* shown = list();
    gex2d_DISPLAY* other = list();
    EXPECT_EQ(gex2d_SetViewDisplayList(a, shown), 1);
    gex2d_SetViewDisplayList(b, shown);
    // Repeating the call must leave no second link from `shown` to b. If one survived b's move to
    // `other`, deleting `shown` would clear b's list and the check for `other` below would fail.
    gex2d_SetViewDisplayList(b, shown);
    gex_FLushView(a);
    EXPECT_EQ(board().field(a->remote, "display_2d"), shown->remote);
    EXPECT_EQ(gex2d_GetViewDisplayList(a), shown);

    gex2d_SetViewDisplayList(b, other);  // b moves on: deleting `shown` leaves it alone
    drop(shown);
    EXPECT_EQ(gex2d_GetViewDisplayList(a), nullptr);
    EXPECT_EQ(gex2d_GetViewDisplayList(b), other);
    gex_FLushView(a);  // the board checks the list word names a live list
    EXPECT_EQ(board().field(a->remote, "display_2d"), 0u);

    // A deleted view is forgotten by its list, which is deleted later.
    gex_DeleteView(b);
    EXPECT_TRUE(other->viewers.empty());
    drop(other);
}

TEST_P(Lists2D, NullListsAndViewsAreRefused) {
    // The return value is checked inside the captured statement, so one call covers both the
    // refusal and its message.
    EXPECT_NE(messages([] { EXPECT_EQ(gex2d_AddPoint(nullptr, 1, 2), 0); }).find("NULL 2D display list"),
              std::string::npos);
    EXPECT_NE(messages([] { EXPECT_EQ(gex2d_SetViewDisplayList(nullptr, nullptr), 0); }).find("NULL view"),
              std::string::npos);
    EXPECT_EQ(gex2d_GetViewDisplayList(nullptr), nullptr);
}

// Each request is answered with the other's action code: 39 for a new list, 38 for a delete. The
// codes are literals, not looked up with code(), so they need checking before the suite runs in
// another build.
TEST_P(Lists2D, WrongRepliesToNewAndDeleteAreFatal) {
    // The knob is turned inside the dying child only.
    EXPECT_SESSION_DIES_PRINTING(
        {
            board().override_next_answer(38, {board::AnswerOverride::wrong_action, 39, 0});
            gex2d_NewDisplayList();
        },
        "ERROR : unexpected action 39 returned in hyl_create_2d\n");
    // Made in the parent process, where it outlives the child's death and is deleted by TearDown
    // with a normal answer.
    gex2d_DISPLAY* l = list();
    EXPECT_SESSION_DIES_PRINTING(
        {
            board().override_next_answer(39, {board::AnswerOverride::wrong_action, 38, 0});
            gex2d_DeleteDisplayList(l);
        },
        "ERROR : unexpected action 38 returned in hyl_delete_2d\n");
}

TEST_P(Lists2D, FunctionsTraceTheirNamesAtLevelOne) {
    gex2d_DISPLAY* l = list();
    const gex2d_MATRIX m = {1, 0, 0, 1, 0, 0};
    // The whole output is compared, so the list is made beforehand, outside the capture. The name
    // expected is the one the library prints, which can differ from the function called; the clip
    // polygon pair at the end prints nothing.
    EXPECT_EQ(messages([&] { gex2d_AddCloseLines(l); }), "gEX Warning (WARN) : gex2d_AddClosePolyline\n\n");
    EXPECT_EQ(messages([&] { gex2d_AddClearClipRegion(l); }),
              "gEX Warning (WARN) : gex2d_AddFullScreenClipRegion\n\n");
    EXPECT_EQ(messages([&] { gex2d_AddSetmatrix(l, m); }), "gEX Warning (WARN) : gex2d_AddSetMatrix\n\n");
    EXPECT_EQ(messages([&] {
                  gex2d_AddOpenClipPolygon(l);
                  gex2d_AddCloseClipPolygon(l, 1);
              }),
              "");
}

INSTANTIATE_TEST_SUITE_P(Soar, Lists2D, ::testing::Values(gex::Build::soar), e2e::build_name);

// ---- 2D matrices

TEST(Matrix2D, RotateScaleTranslateAndConcatenate) {
    gex2d_MATRIX m;
    gex2d_IdMatrix(m);
    EXPECT_EQ(std::vector<float>(m, m + 6), (std::vector<float>{1, 0, 0, 1, 0, 0}));
    gex2d_RotateMatrix(m, 90);
    // The layout is two rows of the linear part, then the translation: cos, sin, -sin, cos, 0, 0.
    // The comparison allows a small error because the cosine of 90 degrees need not come out as
    // exactly 0 in floats.
    const float rotated[6] = {0, 1, -1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], rotated[i], 1e-6f) << i;

    gex2d_IdMatrix(m);
    gex2d_TranslateMatrix(m, 3, 4);
    gex2d_ScaleMatrix(m, 2, 5);  // the translation is scaled too: m x scale
    // 3 x 2 = 6 and 4 x 5 = 20. Had the scale been applied before the translation, the last two
    // would still be 3 and 4.
    EXPECT_EQ(std::vector<float>(m, m + 6), (std::vector<float>{2, 0, 0, 5, 6, 20}));

    // dst may be either operand.
    gex2d_MATRIX a = {1, 2, 3, 4, 5, 6};
    const gex2d_MATRIX b = {7, 8, 9, 10, 11, 12};
    // First element: 1 x 7 + 2 x 9 = 25; last: 5 x 8 + 6 x 10 + 12 = 112. Writing results straight
    // into `a` would spoil later ones: with 25 already stored, the second would be 25 x 8 + 2 x 10
    // = 220 instead of 28.
    gex2d_ConcatMatrix(a, a, b);
    EXPECT_EQ(std::vector<float>(a, a + 6), (std::vector<float>{25, 28, 57, 64, 100, 112}));
}

}  // namespace
