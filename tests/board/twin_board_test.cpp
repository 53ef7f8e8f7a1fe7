// The twin model fed with records byte by byte, as the adapter hands them on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/link_adapter.h"
#include "board/twin_board.h"
#include "platform/port_bus.h"

namespace {

using board::NodeKind;

// Sends complete records to a twin board and checks the scene it builds from them. The adapter is
// declared before the twin because the twin is constructed with a reference to it.
class Twins : public ::testing::Test {
protected:
    board::LinkAdapter adapter{0x150};
    board::TwinBoard twin{adapter, board::ActionList::current, board::ImageDialect::soar};

    void SetUp() override { twin.start_running(); }

    void send(int action, std::vector<std::uint32_t> words) {
        std::vector<std::uint8_t> bytes;
        auto put = [&](std::uint32_t w) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        };
        // The size counts the action word as well: a create with two data words is 4 + 4 * 2 = 12
        // bytes.
        put(static_cast<std::uint32_t>(4 + 4 * words.size()) | 0x00FF0000u);
        put(static_cast<std::uint32_t>(action));
        for (std::uint32_t w : words) put(w);
        for (std::uint8_t b : bytes) platform::out8(0x151, b);
        // Drops whatever the board answered, so answers never pile up; tests read the twin's state
        // directly instead.
        adapter.clear_to_host();
    }
    // Creates a twin of a tag; the board's handles count from 1.
    std::uint32_t create(std::uint32_t tag, std::uint32_t host_id) {
        // The handle is predicted, not read from the answer, so creates that should count must go
        // through this helper and must succeed.
        send(1, {tag, host_id});
        return ++handles_;
    }
    // Builds an image that is zero except for the handle, the tag and the listed words. Indices
    // count 32-bit words and must lie within bytes / 4; a listed index 0 or 1 replaces the handle
    // or tag.
    void flush(std::uint32_t handle, std::uint32_t tag, std::size_t bytes,
               std::vector<std::pair<int, std::uint32_t>> set) {
        std::vector<std::uint32_t> image(bytes / 4, 0);
        image[0] = handle;
        image[1] = tag;
        for (auto [index, value] : set) image[static_cast<std::size_t>(index)] = value;
        send(3, image);
    }
    // Looks for a part of the message among all violations so far; they add up within a test, so
    // each expected text has to be distinctive.
    bool saw(const std::string& text) {
        for (const std::string& v : twin.violations())
            if (v.find(text) != std::string::npos) return true;
        return false;
    }
    std::uint32_t handles_ = 0;
};

TEST_F(Twins, FlushesAreDecodedWithTheBoardsOwnLayout) {
    const std::uint32_t zone = create(2, 10);
    const std::uint32_t dcs = create(5, 11);
    // 100 bytes are 25 words, so index 24 is the last one. 0x40000000 is 2.0f, and word 8 is
    // matrix element 4 because the matrix starts at word 4.
    flush(dcs, 5, 100, {{3, zone}, {8, 0x40000000}, {24, 9}});
    EXPECT_TRUE(twin.violations().empty());
    EXPECT_EQ(twin.field(dcs, "zone"), zone);
    EXPECT_EQ(twin.float_field(dcs, "matrix", 4), 2.0f);
    EXPECT_EQ(twin.field(dcs, "lighting_mask"), 9u);
    EXPECT_EQ(twin.twin(dcs)->host_id, 11u);
    EXPECT_EQ(twin.twin(dcs)->kind, NodeKind::dcs);
}

TEST_F(Twins, BadFlushesAreRecorded) {
    create(2, 10);
    const std::uint32_t dcs = create(5, 11);
    struct Case {
        std::vector<std::pair<int, std::uint32_t>> set;
        std::size_t bytes;
        const char* violation;
    };
    // Starting from an image that is otherwise accepted, each case breaks one thing: an unknown
    // zone handle, a handle of the wrong kind, a nonzero host word, a size four bytes short, and a
    // tag other than the one used at creation.
    const Case cases[] = {
        {{{3, 99}}, 100, "not a live twin"},
        {{{3, dcs}}, 100, "a dcs, where a zone belongs"},
        {{{2, 0x1234}}, 100, "carries host word 0x1234"},
        {{}, 96, "image of 96 bytes, expected 100"},
        {{{1, 6}}, 100, "with tag 6, created with tag 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.violation);
        flush(dcs, 5, c.bytes, c.set);
        EXPECT_TRUE(saw(c.violation));
    }
}

TEST_F(Twins, ChainsListsAndTreeFollowTheRecordsAndRefuseWhatCannotBe) {
    const std::uint32_t a = create(5, 1);
    const std::uint32_t b = create(5, 2);
    const std::uint32_t i1 = create(4, 3);
    const std::uint32_t obj = create(7, 4);
    const std::uint32_t lod = create(8, 5);
    const std::uint32_t c = create(5, 6);
    send(11, {a, i1});
    // The instance is already on the chain of a, so this add is refused and the chain checked
    // below still belongs to a.
    send(11, {b, i1});
    EXPECT_TRUE(saw("while it is on the chain of DCS"));
    send(11, {obj, lod});
    send(11, {obj, i1});
    EXPECT_TRUE(saw("add item of a instance to a object"));
    // Holder 0 stands for the scene, which does not take a lod.
    send(11, {0, lod});
    EXPECT_TRUE(saw("add item of a lod to the scene"));
    send(7, {a, b});
    // A DCS has at most one parent: b already hangs under a.
    send(7, {c, b});
    EXPECT_TRUE(saw("while it hangs under"));
    EXPECT_EQ(twin.chain(a), std::vector<std::uint32_t>{i1});
    EXPECT_EQ(twin.owned_list(obj), std::vector<std::uint32_t>{lod});
    EXPECT_EQ(twin.dcs_children(a), std::vector<std::uint32_t>{b});
    // Unlinks b so that a can hang under b; linking b under a again would then close a loop.
    send(8, {a, b});
    send(7, {b, a});
    send(7, {a, b});
    EXPECT_TRUE(saw("would make a cycle"));
}

TEST_F(Twins, DeletingAHeldTwinIsRecordedAndItsPlacesAreCleared) {
    const std::uint32_t a = create(5, 1);
    const std::uint32_t i1 = create(4, 2);
    send(11, {a, i1});
    // Now a is held by the scene and also holds an instance, so the delete has two things to
    // report.
    send(11, {0, a});
    send(2, {a, 5});
    EXPECT_TRUE(saw("delete of dcs 1 while the scene still holds it"));
    EXPECT_TRUE(saw("while its node chain still holds it"));
    // The delete is carried out in spite of the violations: the twin is gone and the scene list no
    // longer names it.
    EXPECT_EQ(twin.twin(a), nullptr);
    EXPECT_TRUE(twin.scene_list(NodeKind::dcs).empty());
    send(11, {a, i1});
    EXPECT_TRUE(saw("not a live twin"));
    // Sent directly and not through create(), as no handle is expected for a tag without a node
    // type.
    send(1, {0, 3});
    EXPECT_TRUE(saw("create of tag 0, which is no node type"));
}

TEST_F(Twins, TheLightingModelBuildsNumberTagsTheirOwnWay) {
    EXPECT_EQ(board::kind_of_tag(board::ImageDialect::soarg, 7), NodeKind::light);
    EXPECT_EQ(board::kind_of_tag(board::ImageDialect::soarg, 6), NodeKind::lmodel);
    EXPECT_EQ(board::kind_of_tag(board::ImageDialect::soar, 6), NodeKind::light);
    EXPECT_EQ(board::kind_of_tag(board::ImageDialect::soar, 15), NodeKind::none);
    // 96 bytes here against the 100 that the soar layout expects above, so an image is only valid
    // together with its dialect.
    EXPECT_EQ(board::image_layout(board::ImageDialect::soarb, NodeKind::dcs)->bytes, 96);
    EXPECT_EQ(board::find_field(*board::image_layout(board::ImageDialect::soard, NodeKind::dcs), "matrix")->offset, 20);
}

}  // namespace
