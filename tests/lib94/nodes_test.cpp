// Node records, their first images on the board, type names and the latch.
#include <gtest/gtest.h>

#include <functional>

#include "lib94/nodes/node_types.h"
#include "session94.h"

using namespace gex94;
using test94::bits;
using test94::make;

// Checks how host nodes are created, mirrored on the board and released, and how list errors are
// latched. Tests on the Nodes94 fixture run once per edition: they create nodes, then read the
// records the emulated board received or the image it keeps under a node's remote handle. The
// first 32 bytes of a node stay on the host, so the word at node offset n is image word (n - 32) /
// 4. The latch tests read the library's global flags and status text after provoking one error
// inside an open session.
TEST(TypeNames, EveryCodeAndTheRotatingBuffers) {
    const struct {
        int code;
        const char* name;
    } cases[] = {{2, "zone"},         {3, "view"},          {4, "instance"}, {5, "dcs"},
                 {6, "lmodel"},       {7, "light"},         {8, "object"},   {9, "lod"},
                 {10, "geogroup"},    {11, "geometry"},     {12, "material"}, {13, "texmap"},
                 {14, "texture"},     {15, "not implemented!"}, {16, "not implemented!"},
                 {17, "filepath"},    {18, "filepath extn"}, {19, "nametable entry"},
                 {0, "not implemented!"}, {99, "not implemented!"}, {-1, "not implemented!"}};
    for (const auto& c : cases) EXPECT_STREQ(gex_TypeToString(c.code), c.name) << c.code;

    // Four results can stand in one message; the fifth call reuses the first buffer.
    const char* first = gex_TypeToString(2);
    gex_TypeToString(3);
    gex_TypeToString(4);
    gex_TypeToString(5);
    EXPECT_STREQ(first, "zone");
    // EXPECT_EQ compares addresses here, not text, which shows that calls one and five share a
    // buffer. A caller that keeps a name across four more calls finds another name in it.
    EXPECT_EQ(gex_TypeToString(6), first);
    EXPECT_STREQ(first, "lmodel");
}

class Nodes94 : public ::testing::TestWithParam<Edition> {
protected:
    // The parameter is set before gtest constructs the fixture, so GetParam() can be used in this
    // initialiser.
    test94::Session94 session{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Editions, Nodes94, ::testing::ValuesIn(all_editions), test94::edition_param_name);

TEST_P(Nodes94, TheTwinIsCreatedBeforeTheDefaultsAndTheFirstFlushCarriesThem) {
    std::vector<gex_node*> nodes;
    for (int code = gex94_type_zone; code <= gex94_type_ramp; ++code) {
        // Types without a twin send nothing, so including one would break the two-records-per-node
        // pairing checked below.
        if (!has_board_twin(code, GetParam())) continue;
        const auto type = static_cast<gex94_TYPE>(code);
        gex_node* n = new_node(node_size(type), type, initialiser_of(type));
        // ASSERT leaves the test on a null node, because the next lines dereference it.
        ASSERT_NE(n, nullptr) << code;
        EXPECT_NE(n->remote, 0u);
        EXPECT_EQ(n->ref_count, 0);
        EXPECT_EQ(n->hidden, 0);
        nodes.push_back(n);
    }
    const auto& records = session.board().records();
    ASSERT_EQ(records.size(), 2 * nodes.size());
    // Node i owns records 2i and 2i + 1: for node 3 these are record 6, the create with action 1
    // and the type code, and record 7, the flush with action 3. The pairing relies on nodes being
    // kept in creation order.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(records[2 * i].action, 1);
        EXPECT_EQ(records[2 * i].word(0), static_cast<std::uint32_t>(nodes[i]->type_check));
        EXPECT_EQ(records[2 * i + 1].action, 3);
        // The flush leaves out the 32-byte host part, so a 100-byte node would give 68 bytes of
        // data, or 17 words.
        EXPECT_EQ(records[2 * i + 1].data.size(), static_cast<std::size_t>(node_size(nodes[i]->type_check) - 32));
        EXPECT_EQ(records[2 * i + 1].fifo, uses_word_port(GetParam()));
    }
    // This has to come before the loop below, which frees the nodes being compared. The twin count
    // of 0 afterwards shows that each free also removed the board's copy.
    test94::expect_board_matches(session.board(), nodes);
    for (gex_node* n : nodes) EXPECT_EQ(free_node(n), 0);
    EXPECT_EQ(session.board().twin_count(), 0u);
    EXPECT_EQ(session.board().violations(), std::vector<std::string>{});
}

TEST_P(Nodes94, DefaultWordsOfTheFirstImages) {
    auto* view = make<gex_VIEW>(gex94_type_view);
    auto* dcs = make<gex_DCS>(gex94_type_dcs);
    auto* lod = make<gex_LOD>(gex94_type_lod);
    auto* material = make<gex_MATERIAL>(gex94_type_material);
    // Turns a byte offset in the node into an image index: offset 40 gives (40 - 32) / 4 = 2. A
    // missing twin yields 0xDEADBEEF, so the expectation fails without following a null pointer,
    // and at() throws if the image is too short.
    auto word = [&](gex_node* n, int node_offset) {
        const board::Twin94* t = session.board().twin(n->remote);
        return t ? t->image.at(static_cast<std::size_t>((node_offset - 32) / 4)) : 0xDEADBEEFu;
    };
    // The node's own handle is the first word sent. The host learns it from the reply to the
    // create, so the create must be finished before the first flush.
    EXPECT_EQ(word(view, 32), view->remote);
    EXPECT_EQ(word(view, 36), 3u);
    EXPECT_EQ(word(view, 40), bits(1.0f));
    EXPECT_EQ(word(view, 44), 0u);
    EXPECT_EQ(word(view, 104), 1u);
    EXPECT_EQ(word(view, 108), bits(-1.0f));
    EXPECT_EQ(word(view, 120), bits(1.0f));
    EXPECT_EQ(word(view, 124), bits(1.0f));
    EXPECT_EQ(word(view, 128), 0u);  // not set: 0
    EXPECT_EQ(word(view, 180), 0u);  // the list header's host words
    EXPECT_EQ(word(dcs, 44), bits(1.0f));
    EXPECT_EQ(word(dcs, 64), bits(1.0f));
    EXPECT_EQ(word(dcs, 48), 0u);
    EXPECT_EQ(word(dcs, 108), 3u);
    EXPECT_EQ(word(dcs, 112), 0u);
    EXPECT_EQ(word(lod, 52), bits(1.0f));
    EXPECT_EQ(word(lod, 92), bits(-1.0f));
    EXPECT_EQ(word(material, 56), bits(1.0f));
    EXPECT_EQ(word(material, 84), bits(1.0f));
    EXPECT_EQ(word(material, 92), 0u);
    // Without ramp support a ramp is a local-only node, so there would be no image to read.
    if (has_ramps(GetParam())) {
        auto* ramp = make<gex_RAMP>(gex94_type_ramp);
        EXPECT_EQ(word(ramp, 52), bits(0.999f));
        EXPECT_EQ(word(ramp, 60), bits(0.999f));
    }
}

TEST_P(Nodes94, DriftsLodAndGeogroupCarryTheirExtraWords) {
    auto* lod = make<gex_LOD>(gex94_type_lod);
    auto* group = make<gex_GEOGROUP>(gex94_type_geogroup);
    // Both fields are set in every edition, but only edition L sends them. The flush decides how
    // much of the node travels.
    lod->hot_spot[1] = 2.5f;
    group->decal_offs = 0.25f;
    group->lock = 7;
    lod->flush(lod);
    group->flush(group);
    const bool l = GetParam() == Edition::L;
    EXPECT_EQ(session.board().twin(lod->remote)->image.size(), l ? 20u : 17u);
    EXPECT_EQ(session.board().twin(group->remote)->image.size(), l ? 20u : 18u);
    if (l) {
        // Index (104 - 32) / 4 = 18 lies past the 17 words of the other editions, as index 19 on
        // the next line lies past their 18. These reads are therefore valid only inside this
        // branch.
        EXPECT_EQ(session.board().twin(lod->remote)->image[(104 - 32) / 4], bits(2.5f));
        EXPECT_EQ(session.board().twin(group->remote)->image[(108 - 32) / 4], 7u);
    }
    test94::expect_board_matches(session.board(), {lod, group});
}

TEST_P(Nodes94, NodeReferencesTravelAsHandlesAndHostPointersAsZero) {
    auto* dcs = make<gex_DCS>(gex94_type_dcs);
    auto* other = make<gex_DCS>(gex94_type_dcs);
    auto* instance = make<gex_INSTANCE>(gex94_type_instance);
    auto* object = make<gex_OBJECT>(gex94_type_object);
    auto* material = make<gex_MATERIAL>(gex94_type_material);
    instance->dcs = dcs;
    instance->object = object;
    instance->b_material = material;
    dcs->node = instance;
    dcs->child = other;
    // The flush must translate pointers in the outgoing data and not in the node, or host code
    // would later follow a board handle as if it were a pointer.
    instance->flush(instance);
    dcs->flush(dcs);
    const auto& inst = session.board().twin(instance->remote)->image;
    EXPECT_EQ(inst[(40 - 32) / 4], 0u);  // the carrying DCS is a host pointer
    EXPECT_EQ(inst[(52 - 32) / 4], object->remote);
    EXPECT_EQ(inst[(64 - 32) / 4], material->remote);
    EXPECT_EQ(session.board().twin(dcs->remote)->image[(40 - 32) / 4], instance->remote);
    EXPECT_EQ(session.board().twin(dcs->remote)->image[(124 - 32) / 4], 0u);
    EXPECT_EQ(instance->object, object);  // the host node keeps its pointers
}

TEST_P(Nodes94, LocalOnlyTypesSendNothingAndAreNumbered) {
    gex94::gex_log_level = 6;
    testing::internal::CaptureStdout();
    auto* path = make<gex_PATHITEM>(gex94_type_pathitem);
    auto* names = make<gex_NAMEENTRY>(gex94_type_nameentry);
    const std::string out = testing::internal::GetCapturedStdout();
    // One level below what the warning needs, so the flush that follows must stay silent.
    gex94::gex_log_level = 5;
    testing::internal::CaptureStdout();
    path->flush(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the flush warning needs level 6
    // Local-only nodes take their numbers from one counter shared across types, starting at 1 in
    // each session. That is why a ramp made later in this test gets 3.
    EXPECT_EQ(path->remote, 1u);
    EXPECT_EQ(names->remote, 2u);
    // 0x11 and 0x13 are 17 and 19, the codes that gex_TypeToString names filepath and nametable
    // entry.
    EXPECT_NE(out.find("warning : issuing create on local-only type 0x11\n"), std::string::npos);
    EXPECT_NE(out.find("warning : issuing flush on local-only type 0x13\n"), std::string::npos);
    EXPECT_TRUE(session.board().records().empty());
    gex94::gex_log_level = 0;
    if (!has_ramps(GetParam())) {
        auto* ramp = make<gex_RAMP>(gex94_type_ramp);
        EXPECT_EQ(ramp->remote, 3u);
        EXPECT_TRUE(session.board().records().empty());
    }
}

TEST_P(Nodes94, NewNodeRefusesASizeThatIsNotTheTypesSize) {
    EXPECT_EQ(new_node(40, gex94_type_zone, gex_init_zone), nullptr);
    EXPECT_EQ(new_node(52, static_cast<gex94_TYPE>(20), nullptr), nullptr);
    // The refusal comes before the create is sent, so a rejected call cannot leave a twin on the
    // board with no host node to free it.
    EXPECT_TRUE(session.board().records().empty());
}

// ---- The latch -----------------------------------------------------------------

struct LatchCase {
    // Used as the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void()> call;
    // The full status text with its newline; stderr carries the same text after "gex: ".
    const char* message;
};

class Latch94 : public ::testing::TestWithParam<LatchCase> {
protected:
    test94::Session94 session{Edition::D};
};

gex_superlist* no_list() { return nullptr; }

INSTANTIATE_TEST_SUITE_P(
    Messages, Latch94,
    ::testing::Values(
        LatchCase{"init_list", [] { init_list(nullptr, nullptr); }, "Attempt to init NULL list\n"},
        LatchCase{"init_superlist", [] { init_superlist(nullptr, no_list()); }, "Attempt to init NULL superlist\n"},
        LatchCase{"find_item", [] { find_item(no_list(), nullptr); }, "Attempt to find item in NULL superlist\n"},
        LatchCase{"get_first", [] { get_first(no_list()); }, "Attempt to get first on NULL superlist\n"},
        LatchCase{"get_next_null", [] { get_next(no_list()); }, "Attempt to get next on NULL superlist\n"},
        LatchCase{"get_next_past_end",
                  [] {
                      // The list exists but is empty, so get_first leaves no item to step from.
                      // get_next reports this with the same text as a null list.
                      gex_superlist list;
                      get_first(&list);
                      get_next(&list);
                  },
                  "Attempt to get next on NULL superlist\n"},
        LatchCase{"add_item", [] { add_item(no_list(), nullptr); }, "Attempt to add to NULL superlist\n"},
        LatchCase{"remove_item", [] { remove_item(no_list(), nullptr); }, "Attempt to remove from NULL superlist\n"}),
    [](const ::testing::TestParamInfo<LatchCase>& info) { return std::string(info.param.name); });

TEST_P(Latch94, LatchesPrintsOnceAndLeavesTheLibraryNotOK) {
    testing::internal::CaptureStderr();
    GetParam().call();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gex_ok_flag, 0);
    EXPECT_EQ(gex_error_flag, 1);
    EXPECT_STREQ(gex_status_text, GetParam().message);
    // Comparing the whole captured output, not searching in it, is what proves that the message is
    // printed just once.
    EXPECT_EQ(err, std::string("gex: ") + GetParam().message);
    // Nothing of a latched edit reaches the board.
    for (const board::Record& r : session.board().records()) EXPECT_NE(r.action, 12);
}

TEST(Latch94Remove, AnItemThatIsNotInTheListIsNamedAndNothingIsSent) {
    test94::Session94 session{Edition::D};
    auto* zone = make<gex_ZONE>(gex94_type_zone);
    // Creating the zone already sent records; they are dropped so that the check for an empty log
    // covers remove_item alone.
    session.board().clear_records();
    testing::internal::CaptureStderr();
    remove_item(&the_scene.zone_list, zone);
    testing::internal::GetCapturedStderr();
    // Needs at most 41 characters and the terminator: 7 before the number, 8 hex digits and 26
    // after it.
    char expected[64];
    std::snprintf(expected, sizeof expected, "item 0x%x type 2 not found in list\n", zone->host_id);
    EXPECT_STREQ(gex_status_text, expected);
    EXPECT_EQ(gex_ok_flag, 0);
    EXPECT_TRUE(session.board().records().empty());
    // A failed removal must not lower the count, since the zone was never counted as a member of
    // this list.
    EXPECT_EQ(zone->ref_count, 0);
}

TEST(Latch94State, ErrorFlagAndTextSurviveWhileOkComesBack) {
    test94::Session94 session{Edition::N};
    testing::internal::CaptureStderr();
    gex_latch_error("Attempt to %s\n", "test");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gex_ok_flag, 0);
    gex_ok_flag = 1;  // as gex_Init does
    EXPECT_EQ(gex_error_flag, 1);
    EXPECT_STREQ(gex_status_text, "Attempt to test\n");
}

TEST(FatalExit, CallsTheHooksAndEndsWithTheStatus) {
    EXPECT_EXIT(
        {
            gex_exit_hook2 = [] { std::fputs("hook two\n", stderr); };
            gex_fatal_exit(666);
        },
        ::testing::ExitedWithCode(154), "hook two");
}

TEST(Editions94, EveryProgramCarriesItsEdition) {
    const struct {
        const char* program;
        Edition edition;
    } cases[] = {{"drift", Edition::L},  {"driftb", Edition::D}, {"driftc", Edition::D}, {"driftd", Edition::D},
                 {"drifte", Edition::N}, {"driftf", Edition::N}, {"gextest", Edition::N}};
    for (const auto& c : cases) EXPECT_EQ(edition_of_program(c.program), c.edition) << c.program;
    // An unknown program gives an empty optional, not a default edition, so callers have to handle
    // that case.
    EXPECT_EQ(edition_of_program("soar"), std::nullopt);
}
