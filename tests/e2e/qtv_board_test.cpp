// The board-family extensions through the emulated board: the traversal
// word, articulation batches, dirty-node flushing, effects and tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board_fixture.h"
#include "lib/core/gex_qtv.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"

namespace {

using e2e::OnBoard;
using test_support::bits;

// Runs DCS, effect and table calls against an emulated board and checks both ends: the records
// that arrive and the state the board builds from them. A test changes host nodes, sends them with
// a flush or an effect call, and reads the board's copy by the node's remote handle. The
// articulation tests depend on order: a DCS is flushed with its kind before a batch, because a
// batch entry holds values and a handle but no kind.
const auto all = ::testing::ValuesIn(gex::all_builds);

// ---- traversal word

class Traversal : public OnBoard {};

// Comparing the whole word shows up any disturbed neighbouring bits. The kind starts at bit 24, so
// the X axis turns 0x0F0003C3 into 0x010003C3. Reorient axes start at bit 3: 5 gives 3 + 5 * 8 =
// 43, and 13 gives the same because only its low three bits are kept. Force eval sets the single
// bit 0x200 even when passed 7.
TEST_P(Traversal, EachSetterChangesOnlyItsField) {
    struct Case {
        const char* what;
        void (*set)(gex_DCS*);
        std::int32_t before, after;
    };
    const Case cases[] = {
        {"x axis", [](gex_DCS* d) { gex_SetDCSXAxis(d, 1, 2); }, 0x0F0003C3, 0x010003C3},
        {"z axis", [](gex_DCS* d) { gex_SetDCSZAxis(d, 1, 2); }, 3, 0x03000003},
        {"articulation masked", [](gex_DCS* d) { gex_SetDCSArticulation(d, 0x14); }, 3, 0x04000003},
        {"reorient axes", [](gex_DCS* d) { gex_SetDCSReorientAxes(d, 5); }, 3, 43},
        {"reorient axes masked", [](gex_DCS* d) { gex_SetDCSReorientAxes(d, 13); }, 3, 43},
        {"explode on", [](gex_DCS* d) { gex_SetDCSExplodeGeo(d, 1); }, 3, 67},
        {"ignore off", [](gex_DCS* d) { gex_SetDCSIgnoreGeo(d, 0); }, 0x183, 0x103},
        {"inherit on", [](gex_DCS* d) { gex_SetDCSInheritLmodel(d, 1); }, 3, 0x103},
        {"force eval on", [](gex_DCS* d) { gex_SetDCSForceEvalLmodel(d, 7); }, 3, 0x203},
        {"quaternion", [](gex_DCS* d) {
             const float q[4] = {1, 2, 3, 4}, t[3] = {5, 6, 7};
             gex_SetDCSQuaternion(d, q, t);
         }, 0x03000003, 0x04000003},
    };
    gex_DCS* dcs = gex_NewDCS();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gex_SetDCSTraversal(dcs, c.before);
        c.set(dcs);
        EXPECT_EQ(dcs->traversal, c.after);
        gex_FlushDCS(dcs);
        EXPECT_EQ(board().field(dcs->remote, "traversal"), static_cast<std::uint32_t>(c.after));
    }
    // The quaternion case ran last, so kind 4 is still in the word.
    EXPECT_EQ(gex_GetDCSArticulation(dcs), 4);
    const float q[4] = {1, 2, 3, 4}, t[3] = {5, 6, 7};
    // The setter stores into the matrix and returns its start. The translation follows the four
    // quaternion values, so matrix[1][2], element 6, is t[2] = 7.
    EXPECT_EQ(gex_SetDCSQuaternion(dcs, q, t), &dcs->matrix[0][0]);
    EXPECT_EQ(dcs->matrix[1][2], 7.0f);
}

INSTANTIATE_TEST_SUITE_P(Builds, Traversal, ::testing::Values(gex::Build::soar, gex::Build::soarb, gex::Build::soard),
                         e2e::build_name);

// ---- articulations

class Articulations : public OnBoard {
protected:
    // DCSs of one kind each, flushed so that the board knows their kinds.
    std::vector<gex_DCS*> dcss(const std::vector<int>& kinds) {
        std::vector<gex_DCS*> out;
        for (int kind : kinds) {
            gex_DCS* d = gex_NewDCS();
            // Gives each DCS its own range of values, from 0, 100, 200 and so on, so that an entry
            // applied to the wrong twin is noticed.
            const float base = static_cast<float>(out.size() * 100);
            switch (kind) {
                case 0:
                    for (int i = 0; i < 16; ++i) d->matrix[i / 4][i % 4] = base + static_cast<float>(i);
                    break;
                case 4: {
                    const float q[4] = {base, base + 1, base + 2, base + 3}, t[3] = {base + 4, base + 5, base + 6};
                    gex_SetDCSQuaternion(d, q, t);
                    break;
                }
                default: set_axis(d, kind, base + 0.5f, base + 0.25f); break;
            }
            gex_FlushDCS(d);
            // The articulation sends what changed since.
            for (int i = 0; i < 16; ++i) d->matrix[i / 4][i % 4] += 1000.0f;
            out.push_back(d);
        }
        return out;
    }
    static void set_axis(gex_DCS* d, int kind, float a, float b) {
        if (kind == 1) gex_SetDCSXAxis(d, a, b);
        if (kind == 2) gex_SetDCSYAxis(d, a, b);
        if (kind == 3) gex_SetDCSZAxis(d, a, b);
    }
    // Takes the list by value, so the null that ends it for gex_FlushDCSArticulations is not added
    // to the caller's vector.
    void flush(std::vector<gex_DCS*> list) {
        list.push_back(nullptr);
        gex_FlushDCSArticulations(list.data());
    }
};

// A batch closes when the next entry would take it past 120 words. A matrix costs 13, a quaternion
// 9 and an axis 6, so 9 matrices fit (117) and a tenth would make 130; 20 axes fill the limit
// exactly; 13 quaternions make 117 and a fourteenth 126. An empty list sends no record.
TEST_P(Articulations, BatchesHoldAtMost120WordsOfEntries) {
    struct Case {
        const char* what;
        std::vector<int> kinds;
        std::vector<std::uint32_t> batches;  // DCSs per record
    };
    const Case cases[] = {
        {"10 matrices", std::vector<int>(10, 0), {9, 1}},
        {"9 matrices", std::vector<int>(9, 0), {9}},
        {"21 x axes", std::vector<int>(21, 1), {20, 1}},
        {"14 quaternions", std::vector<int>(14, 4), {13, 1}},
        {"mixed", {0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 4, 1}, {10, 2}},  // 8 x 13 + 6 + 6 = 116, then 9 + 6
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board().clear_records();
        const std::vector<gex_DCS*> list = dcss(c.kinds);
        flush(list);
        const auto sent = records("flush articulations");
        ASSERT_EQ(sent.size(), c.batches.size());
        std::size_t next = 0;
        for (std::size_t b = 0; b < sent.size(); ++b) {
            EXPECT_EQ(sent[b]->word(0), c.batches[b]);
            // Starts at 1 for the leading count word, which is outside the 120; hence the bound of
            // 121 below.
            std::size_t words = 1;
            for (std::uint32_t i = 0; i < c.batches[b]; ++i)
                words += static_cast<std::size_t>(gex_articulation_cost(c.kinds[next + i]));
            EXPECT_EQ(sent[b]->data.size(), 4 * words);
            EXPECT_LE(words, 121u);
            next += c.batches[b];
        }
        // The board applied every entry to its matrix.
        for (std::size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            const gex_DCS* d = list[i];
            const float* m = &d->matrix[0][0];
            // One application per DCS shows that no entry was lost or repeated where one batch
            // ends and the next begins.
            EXPECT_EQ(board().articulations(d->remote), 1);
            std::vector<int> sent_elements;
            switch (c.kinds[i]) {
                // A matrix entry leaves out elements 3, 7, 11 and 15, the last of each row: the
                // handle and 12 values make its 13 words.
                case 0: sent_elements = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}; break;
                case 4: sent_elements = {0, 1, 2, 3, 4, 5, 6}; break;
                default: sent_elements = {0, 1, 2, 3, 4}; break;
            }
            for (int e : sent_elements) EXPECT_EQ(board().float_field(d->remote, "matrix", e), m[e]) << e;
            if (c.kinds[i] == 0) {
                // Element 15 is not in the entry, so the board still has the flushed value, 1000
                // below the host's.
                EXPECT_EQ(board().float_field(d->remote, "matrix", 15), m[15] - 1000.0f);
            }
        }
    }
}

// The ten words are the count, the handle, seven floats and a closing zero, which is why the entry
// costs 9 words and not 8.
TEST_P(Articulations, QuaternionEntriesAreNineWordsEndingInZero) {
    const std::vector<gex_DCS*> list = dcss({4});
    flush(list);
    ASSERT_EQ(records("flush articulations").size(), 1u);
    const board::Record& r = *records("flush articulations")[0];
    ASSERT_EQ(r.words(), 10u);
    EXPECT_EQ(r.word(1), list[0]->remote);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(r.word(2 + i), bits((&list[0]->matrix[0][0])[i]));
    EXPECT_EQ(r.word(9), 0u);
}

// The kind is changed after the flush, on the host alone. The matrix entry ahead of it has already
// been counted when the bad kind is reached, hence good artics=1.
TEST_P(Articulations, AnUnknownKindIsFatal) {
    std::vector<gex_DCS*> list = dcss({0, 1});
    gex_SetDCSArticulation(list[1], 5);
    list.push_back(nullptr);
    EXPECT_SESSION_DIES_PRINTING(gex_FlushDCSArticulations(list.data()),
                         "Unknown dcs type 0x5 in flush_articulations, good artics=1\n");
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, Articulations, all, e2e::build_name);

// ---- dirty nodes

class DirtyNodes : public OnBoard {};

// A touch marks the node for sending and returns the next slot. gex_FlushNodes walks the list,
// sends the marked nodes, leaves them clean and returns how many it sent. The zeroed array
// supplies the null that ends the list.
TEST_P(DirtyNodes, OnlyTouchedNodesAreSentUntilAStrangeType) {
    gex_DCS* dcs = gex_NewDCS();
    gex_ZONE* zone = gex_NewZone();
    gex_MATERIAL* material = gex_NewMaterial();
    gex_node* list[6] = {};
    gex_node** slot = gex_TouchNode(list, dcs);
    slot = gex_TouchNode(slot, zone);
    EXPECT_EQ(slot, list + 2);
    list[2] = material;  // clean since its creation
    // Set after the touch and still sent, because the image is taken at the flush.
    dcs->zone = zone;
    const int dcs_flushes = board().twin(dcs->remote)->flushes;
    EXPECT_EQ(gex_FlushNodes(list), 2);
    EXPECT_EQ(dcs->clean, 1);
    EXPECT_EQ(board().twin(dcs->remote)->flushes, dcs_flushes + 1);
    EXPECT_EQ(board().field(dcs->remote, "zone"), zone->remote);
    EXPECT_EQ(gex_FlushNodes(list), 0);

    gex_SCENE stranger;
    stranger.type_check = gex_type_error;
    gex_TouchNode(list + 1, zone);
    list[0] = &stranger;
    ::testing::internal::CaptureStdout();
    // Starting one slot later passes the stranger by. The touched zone is sent and the material
    // behind it is still clean, so the count is 1.
    EXPECT_EQ(gex_FlushNodes(list + 1), 1);
    EXPECT_EQ(gex_FlushNodes(list), 0);  // nothing after the stranger is looked at
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unknown type 0x0 in flush_nodes\n");
}

// soarj and soark lack gex_TouchNode and gex_FlushNodes.
INSTANTIATE_TEST_SUITE_P(Builds, DirtyNodes, ::testing::Values(gex::Build::soar, gex::Build::soarb, gex::Build::soari),
                         e2e::build_name);

// ---- effects and tables

class Effects : public OnBoard {};

// An installed effect is 20 words: the first argument, the DCS handle, the third argument, the
// caller's 13 words at 3 to 15, and zeros at 16 to 19. The fourth argument, 999, is in none of
// them.
TEST_P(Effects, InstalledEffectsLiveUntilKilledAndUnfilledWordsAreZero) {
    gex_DCS* dcs = gex_NewDCS();
    gex_node* node = gex_NewInstance();
    std::int32_t words[13];
    for (int i = 0; i < 13; ++i) words[i] = 100 + i;
    gex_install_sfx(7, dcs, 42, 999, words);
    ASSERT_EQ(board().installed_effects(dcs->remote).size(), 1u);
    const std::vector<std::uint32_t>& e = board().installed_effects(dcs->remote)[0];
    ASSERT_EQ(e.size(), 20u);
    EXPECT_EQ(e[0], 7u);
    EXPECT_EQ(e[1], dcs->remote);
    EXPECT_EQ(e[2], 42u);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(e[3 + static_cast<std::size_t>(i)], static_cast<std::uint32_t>(100 + i));
    for (std::size_t i = 16; i < 20; ++i) EXPECT_EQ(e[i], 0u);

    gex_Damagize(node, dcs);
    gex_UnDamagize(node);
    gex_Punchize(node);
    EXPECT_EQ(sizes("damagize"), (std::vector<std::size_t>{24, 24, 24}));  // the board checks word 5 is 0
    // Entry 0 is the installed effect, so the three calls above start at 1. The reference stays
    // live and shows the kill at its end further down.
    const auto& log = board().effects();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[1].words, (std::vector<std::uint32_t>{node->remote, 0x80000092u, 0x80000005u, 0x80000004u,
                                                         dcs->remote, 0}));
    EXPECT_EQ(log[2].words, (std::vector<std::uint32_t>{node->remote, 5, 0x40000000, 0x40000000, 0, 0}));
    EXPECT_EQ(log[3].words[1], 0x80000003u);

    gex_KillEffectAtDCS(dcs);
    EXPECT_TRUE(board().installed_effects(dcs->remote).empty());
    EXPECT_EQ(log.back().action, "kill sfx");
}

// Tables are cut into fixed records: 4096 bytes go as 64 records with 64 table bytes each, and 256
// gamma bytes as 8 records with 32 each. The remaining 16 and 8 bytes of a record are not table
// data.
TEST_P(Effects, TablesArriveWholeAndNullResetsTheRandomTable) {
    std::vector<std::uint8_t> random(4096), gamma(256);
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<std::uint8_t>(i * 13 + 5);
    for (std::size_t i = 0; i < gamma.size(); ++i) gamma[i] = static_cast<std::uint8_t>(255 - i);
    gex_RandomTable(random.data());
    EXPECT_EQ(sizes("random table"), std::vector<std::size_t>(64, 80));  // the board checks words 18, 19 are 0
    EXPECT_TRUE(std::equal(random.begin(), random.end(), board().random_table().begin()));
    gex_RandomTable(nullptr);
    EXPECT_EQ(board().random_table_resets(), 1);
    // Entry 100 was 100 * 13 + 5 = 1305, stored as 25, so a zero here comes from the reset.
    EXPECT_EQ(board().random_table()[100], 0);

    gex_Gamma(gamma.data());
    EXPECT_EQ(sizes("gamma"), std::vector<std::size_t>(8, 40));
    EXPECT_TRUE(std::equal(gamma.begin(), gamma.end(), board().gamma_table().begin()));
    EXPECT_NE(messages([] { gex_Gamma(nullptr); }).find("gamma: NULL table"), std::string::npos);
    EXPECT_EQ(gex_FreeMemory(), 0x00800000);
}

// The 999 argument does not reach the words of either morph. A null node travels as handle 0, and
// -2 as its two's complement, 0xFFFFFFFE.
TEST_P(Effects, MorphGeometrizeAndRedrawCarryTheirWords) {
    gex_node* a = gex_NewObject();
    gex_node* b = gex_NewObject();
    gex_node* c = gex_NewObject();
    gex_MorphObject(a, b, c, 999, 0x11, -2);
    gex_MorphGeometry(a, nullptr, c, 999, 3, 4);
    gex_Geometrize(b, 0x55);
    const auto& log = board().effects();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].words, (std::vector<std::uint32_t>{a->remote, b->remote, c->remote, 0x11, 0xFFFFFFFEu}));
    EXPECT_EQ(log[1].words, (std::vector<std::uint32_t>{a->remote, 0, c->remote, 3, 4}));
    EXPECT_EQ(log[2].words, (std::vector<std::uint32_t>{b->remote, 0x55}));

    // A redraw waits for the frame in flight, then draws with frame time 0.
    gex_SetMinRetraces(3);
    // Two ordinary draws are needed: the second can carry a frame time because the board has
    // reported one for the first.
    gex_DrawScene();
    gex_DrawScene();
    gex_RedrawScene();
    gex_WaitSceneComplete();
    const auto draws = records("draw scene");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_NE(draws[1]->word(2), 0u);  // the frame time the board reported
    EXPECT_EQ(draws[2]->word(0), 1u);
    EXPECT_EQ(draws[2]->word(2), 0u);
    EXPECT_EQ(draws[2]->word(3), 3u);
}

TEST_P(Effects, ANullTextureToScrollIsFatal) {
    EXPECT_SESSION_DIES_PRINTING(gex_SetTextureScroll(nullptr, 0, 0, 1, 1), "NULL texture in gex_SetTextureScroll\n");
}

INSTANTIATE_TEST_SUITE_P(Soar, Effects, ::testing::Values(gex::Build::soar), e2e::build_name);

}  // namespace
