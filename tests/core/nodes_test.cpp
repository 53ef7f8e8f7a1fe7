/*
 * Checks the life of a node on the host: the defaults its initialiser gives it, its type tag and
 * name, its place in linked lists, its id in the registry, and the fatal exit when its type is
 * wrong. The tests share library globals such as the warning level, the type check flag and the
 * transition table, so they run on a common fixture and set the build for a scope where it
 * matters. The list tests link four entries by hand and then remove, walk and clear them through
 * the library. Messages are compared word for word, either from captured stderr or from a child
 * process that exits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/core/build_profile.h"
#include "lib/core/library_globals.h"
#include "lib/core/node_check.h"
#include "lib/core/node_init.h"
#include "lib/core/node_lists.h"
#include "lib/core/node_registry.h"
#include "lib/core/node_types.h"
#include "support/core_fixture.h"
#include "support/death.h"

namespace {

using gex::Build;
using Nodes = test_support::CoreState;

// Takes the same steps for each type: allocate, set the tag, run the initialiser looked up by
// type. T and the type must agree, since the initialiser is chosen by the type and not by T. The
// result frees itself, so it can be used inside a single expression.
template <class T>
std::unique_ptr<T> initialised(gex_TYPE type) {
    auto node = std::make_unique<T>();
    node->type_check = type;
    gex_initialiser_of(type)(node.get());
    return node;
}

// Each id is one bit, 1 << (n % 32) for the n-th view counted from 0: view 4 gets 16, view 31 the
// sign bit, view 32 gets 1 again. Every view here is freed before the next is made, so the count
// follows views initialised, not views alive.
TEST_F(Nodes, ViewIdsShiftWithTheViewCountAndWrapAt32) {
    std::vector<std::int32_t> ids;
    for (int n = 0; n < 34; ++n) ids.push_back(initialised<gex_VIEW>(gex_type_view)->view_id);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[4], 16);
    EXPECT_EQ(ids[31], std::int32_t(0x80000000u));
    EXPECT_EQ(ids[32], 1);  // the 33rd view
    EXPECT_EQ(ids[33], 2);
}

TEST_F(Nodes, DefaultsOfSoar) {
    gex::ScopedBuild build(Build::soar);
    auto view = initialised<gex_VIEW>(gex_type_view);
    EXPECT_EQ(view->fog_enable, 1);
    EXPECT_FLOAT_EQ(view->back_color[1], 0.2f);
    EXPECT_FLOAT_EQ(view->back_color[2], 0.4f);
    EXPECT_FLOAT_EQ(view->yon_clip, 12000.0f);
    EXPECT_FLOAT_EQ(view->x0, -1.0f);
    EXPECT_EQ(initialised<gex_INSTANCE>(gex_type_instance)->visibility, 1);
    EXPECT_EQ(initialised<gex_ZONE>(gex_type_zones)->view_enable, -1);
    auto dcs = initialised<gex_DCS>(gex_type_dcs);
    EXPECT_EQ(dcs->traversal, 3);
    EXPECT_EQ(dcs->lighting_mask, -1);
    EXPECT_FLOAT_EQ(dcs->matrix[0][0], 1.0f);
    EXPECT_FLOAT_EQ(dcs->matrix[3][3], 1.0f);
    EXPECT_FLOAT_EQ(dcs->matrix[3][0], 0.0f);
    auto light = initialised<gex_LIGHT>(gex_type_light);
    EXPECT_EQ(light->light_type, gex_light_type_disable);
    EXPECT_EQ(light->lighting_mask, -1);
    auto material = initialised<gex_MATERIAL>(gex_type_material);
    EXPECT_EQ(material->immunity, 3);
    EXPECT_FLOAT_EQ(material->diffuse[2], 1.0f);
    EXPECT_FLOAT_EQ(material->emissive[0], 0.0f);
    auto geometry = initialised<gex_GEOMETRY>(gex_type_geometry);
    EXPECT_EQ(geometry->geometry_type, gex_geo_type_empty);
    EXPECT_EQ(geometry->vertex_type, gex_vertex_coord);
    auto lod = initialised<gex_LOD>(gex_type_lod);
    // The second number of pairs 1 and 3 defaults to 1 while the first number of pair 1 stays 0,
    // so the bounds are not simply cleared.
    EXPECT_FLOAT_EQ(lod->bounds[1][1], 1.0f);
    EXPECT_FLOAT_EQ(lod->bounds[3][1], 1.0f);
    EXPECT_FLOAT_EQ(lod->bounds[1][0], 0.0f);
    // The list has to know the node it belongs to, so the initialiser stores the node's own
    // address in it.
    EXPECT_EQ(lod->geogroup_list.gexnode, lod.get());
    auto ramp = initialised<gex_RAMP>(gex_type_ramp);
    EXPECT_FLOAT_EQ(ramp->color1[0], 1.0f);
    auto object = initialised<gex_OBJECT>(gex_type_object);
    EXPECT_EQ(object->lod_list.gexnode, object.get());
    EXPECT_EQ(lod_transitions[0], 0);  // soar has no transition table to fill
}

TEST_F(Nodes, OlderBuildsDefaults) {
    for (Build b : gex::all_builds) {
        if (!gex::is_older(b)) continue;
        gex::ScopedBuild build(b);
        // Run after the build is switched and once per round, so that the transition values
        // checked below do not come from the round before.
        gex::reset_library_globals();
        EXPECT_EQ(initialised<gex_VIEW>(gex_type_view)->fog_enable, 0) << gex::build_name(b);
        EXPECT_EQ(initialised<gex_INSTANCE>(gex_type_instance)->visibility, 0);
        EXPECT_EQ(initialised<gex_LIGHT>(gex_type_light)->lighting_mask, 0);
        auto lod = initialised<gex_LOD>(gex_type_lod);
        EXPECT_FLOAT_EQ(lod->switch_in, -1.0f);
        EXPECT_FLOAT_EQ(lod->switch_out, -1.0f);
        // The node itself is thrown away; the call is made for its effect on the global transition
        // table, which must then hold -1 throughout.
        initialised<gex_OBJECT>(gex_type_object);
        for (float t : lod_transitions) EXPECT_EQ(t, -1.0f);
    }
}

TEST_F(Nodes, TypeNamesFollowTheBuildsTags) {
    struct Row {
        Build build;
        std::int32_t tag;
        const char* name;
    };
    // The same number can mean different types: tag 6 is a light in soar and soarh but has no name
    // in soarg, where the light is 7. Numbers that are negative, zero or too large, and the last
    // tag of each numbering, give the fallback text instead of an error.
    const Row rows[] = {
        {Build::soar, 1, "not implemented!"}, {Build::soar, 14, "not implemented!"},
        {Build::soar, 99, "not implemented!"}, {Build::soar, 0, "not implemented!"},
        {Build::soar, 2, "zone"},             {Build::soar, 5, "dcs"},
        {Build::soar, 6, "light"},            {Build::soar, 13, "texmap"},
        {Build::soarh, 6, "light"},           {Build::soarg, 6, "not implemented!"},
        {Build::soarg, 7, "light"},           {Build::soarg, 14, "texmap"},
        {Build::soarg, 15, "not implemented!"}, {Build::soark, 8, "object"},
        {Build::soar, -3, "not implemented!"},
    };
    for (const Row& r : rows) {
        gex::ScopedBuild build(r.build);
        EXPECT_STREQ(gex_TypeToString(r.tag), r.name) << gex::build_name(r.build) << " tag " << r.tag;
    }
}

// The returned text lives in one of four shared buffers. A caller may hold four names at once, for
// instance in one message, but the fifth call overwrites the first: a reads "zone" and then
// "light".
TEST_F(Nodes, TypeNameBuffersRotateInFours) {
    char* a = gex_TypeToString(2);
    char* b = gex_TypeToString(3);
    char* c = gex_TypeToString(4);
    char* d = gex_TypeToString(5);
    EXPECT_STREQ(a, "zone");
    EXPECT_STREQ(d, "dcs");
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(c, d);
    EXPECT_NE(a, d);
    char* e = gex_TypeToString(6);
    EXPECT_EQ(e, a);
    EXPECT_STREQ(a, "light");
}

TEST_F(Nodes, TagsRoundTripInEveryBuild) {
    for (Build b : gex::all_builds) {
        gex::ScopedBuild build(b);
        for (int t = gex_type_scene; t <= gex_type_ramp; ++t)
            EXPECT_EQ(gex_type_of_tag(gex_tag_of(gex_TYPE(t))), t) << gex::build_name(b);
        // A build without this tag gives 0, which the name test above treats as no type at all.
        EXPECT_EQ(gex_tag_of(gex_type_lmodel), gex::has_lmodel_tags(b) ? 6 : 0);
    }
}

// The count is summed over the flag bits. Coordinates alone give 3, the normal and 2D texture
// flags bring 5 more for 8, and all seven low bits together give 18.
TEST_F(Nodes, FloatsPerVertex) {
    EXPECT_EQ(gex_floats_per_vertex(gex_vertex_coord), 3);
    EXPECT_EQ(gex_floats_per_vertex(gex_vertex_coord | gex_vertex_normal | gex_vertex_texture2D), 8);
    EXPECT_EQ(gex_floats_per_vertex(127), 18);
    EXPECT_EQ(gex_floats_per_vertex(0), 0);
}

// ---- lists

struct ListFixture : Nodes {
    // Builds a list of four LODs without the library's own append, so that the tests of walking
    // and unlinking do not depend on it. The entries are kept beside the list because removal
    // needs the entry, not the node.
    gex_OBJECT owner;
    gex_LOD items[4];
    gex_superlist list;
    std::vector<gex_list*> entries;

    void SetUp() override {
        Nodes::SetUp();
        init_superlist(&owner, &list);
        for (auto& item : items) {
            item.type_check = gex_type_lod;
            gex_list* entry = new_list(&item);
            // The first entry becomes the head and has no neighbours; each later one is linked
            // both ways to the old tail before the tail moves on.
            if (list.tail) {
                list.tail->next = entry;
                entry->prev = list.tail;
            } else {
                list.head = entry;
            }
            list.tail = entry;
            entries.push_back(entry);
        }
    }
    void TearDown() override {
        // Done while the items still exist, because clearing a list also updates the items it
        // held.
        clear_superlist(&list);
        Nodes::TearDown();
    }
    // The cursor is kept in the list itself, so a walk moves it for everyone, and two walks over
    // one list cannot be nested.
    std::vector<gex_node*> walk() {
        std::vector<gex_node*> seen;
        for (gex_node* n = get_first(&list); n; n = get_next(&list)) seen.push_back(n);
        return seen;
    }
    // Unlinking comes first, as it needs the entry's neighbours. The freed pointer stays in
    // entries, so an index must not be removed twice.
    void remove(int i) {
        unlink_superlist_item(&list, entries[i]);
        delete_list_entry(entries[i]);
    }
};

TEST_F(ListFixture, WalkAndFindReportPositionsFromZero) {
    EXPECT_EQ(walk().size(), 4u);
    int index = -1;
    EXPECT_EQ(find_item(&list, &items[0], &index), entries[0]);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(find_item(&list, &items[3], &index), entries[3]);
    EXPECT_EQ(index, 3);
    // A marker value: a failed search must leave the caller's index as it was.
    index = 42;
    EXPECT_EQ(find_item(&list, &owner, &index), nullptr);
    EXPECT_EQ(index, 42);
    EXPECT_EQ(entries[2]->type_check, gex_type_lod);
}

TEST_F(ListFixture, RemovingTailAndHeadKeepsEndsCorrect) {
    remove(3);
    EXPECT_EQ(list.tail, entries[2]);
    EXPECT_EQ(entries[2]->next, nullptr);
    remove(0);
    EXPECT_EQ(list.head, entries[1]);
    EXPECT_EQ(entries[1]->prev, nullptr);
    EXPECT_EQ(walk(), (std::vector<gex_node*>{&items[1], &items[2]}));
    remove(1);
    remove(2);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(get_first(&list), nullptr);
}

// Removing the entry under the cursor moves the cursor back to the one before it. After entry 1
// goes, the cursor is on entry 0, and the next step gives item 2, so nothing is skipped or seen
// twice.
TEST_F(ListFixture, RemovingTheCursorEntryNeverLeavesItDangling) {
    get_first(&list);
    EXPECT_EQ(get_next(&list), &items[1]);
    remove(1);  // the cursor's entry is freed
    EXPECT_EQ(list.last_accessed, entries[0]);
    EXPECT_EQ(get_next(&list), &items[2]);
    EXPECT_EQ(get_next(&list), &items[3]);
    EXPECT_EQ(get_next(&list), nullptr);
}

TEST_F(ListFixture, UnlinkingAnEntryOfAnotherListLeavesThisOneWhole) {
    gex_LOD stray_item;
    stray_item.type_check = gex_type_lod;
    gex_list* stray = new_list(&stray_item);  // linked into no list
    // An entry with no neighbours looks like the sole member of a list. Unlinking must compare it
    // with this list's head and tail; going by the null links alone would empty the list.
    unlink_superlist_item(&list, stray);
    bunlink_superlist_item(&list, stray);
    gex_superlist other;
    init_superlist(&owner, &other);
    other.head = other.tail = stray;
    gex_list* second = new_list(&stray_item);
    second->prev = stray;
    stray->next = second;
    other.tail = second;
    // This entry has a previous neighbour but no next one, like a tail. Taken for this list's
    // tail, it would leave list.tail pointing into the other list.
    unlink_superlist_item(&list, second);  // the tail of the other list
    EXPECT_EQ(list.head, entries[0]);
    EXPECT_EQ(list.tail, entries[3]);
    EXPECT_EQ(walk().size(), 4u);
    EXPECT_EQ(other.tail, second);
    EXPECT_EQ(stray->next, second);
    clear_superlist(&other);
}

TEST_F(ListFixture, ClearingAListForgetsItInTheItemsItHeld) {
    gex_superlist other;
    // Filled by hand, since linking the entries in SetUp does not go through a call that is given
    // the list. Clearing must drop just its own address and keep the other.
    items[0].held_by = {&other, &list};
    items[1].held_by = {&list};
    clear_superlist(&list);
    EXPECT_EQ(items[0].held_by, std::vector<gex_superlist*>{&other});
    EXPECT_TRUE(items[1].held_by.empty());
    EXPECT_EQ(list.head, nullptr);
}

TEST_F(ListFixture, GetNextWithoutCursorWarns) {
    gex_WarningLevel = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(get_next(&list), nullptr);  // no get_first yet
    get_first(&list);
    // Three steps reach the last item. The fourth returns null quietly, as the normal end of a
    // walk, and the fifth warns because the cursor is gone, which gives two warnings with the one
    // before get_first.
    for (int i = 0; i < 3; ++i) get_next(&list);
    EXPECT_EQ(get_next(&list), nullptr);  // end reached
    EXPECT_EQ(get_next(&list), nullptr);  // and past it
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "gEX Warning (WARN) : Attempt to get next on NULL superlist\n\n"
              "gEX Warning (WARN) : Attempt to get next on NULL superlist\n\n");
}

TEST_F(Nodes, NullListsWarnAndGiveNeutralResults) {
    gex_WarningLevel = 1;
    ::testing::internal::CaptureStderr();
    init_list(nullptr, nullptr);
    init_superlist(nullptr, nullptr);
    EXPECT_EQ(get_first(nullptr), nullptr);
    EXPECT_EQ(get_next(nullptr), nullptr);
    EXPECT_EQ(find_item(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "gEX Warning (WARN) : Attempt to init NULL list\n\n"
              "gEX Warning (WARN) : Attempt to init NULL superlist\n\n"
              "gEX Warning (WARN) : Attempt to get first on NULL superlist\n\n"
              "gEX Warning (WARN) : Attempt to get next on NULL superlist\n\n"
              "gEX Warning (WARN) : Attempt to find item in NULL superlist\n\n");
}

// ---- registry, type check, fatal exit

TEST_F(Nodes, RegistryMapsIdsOnlyToLiveNodesOfTheRightType) {
    gex_DCS dcs;
    dcs.type_check = gex_type_dcs;
    gex_INSTANCE inst;
    inst.type_check = gex_type_instance;
    // Registering returns the id and also stores it in the node. Ids start above 0, so 0 can stand
    // for no node.
    std::uint32_t a = gex::register_node(&dcs);
    std::uint32_t b = gex::register_node(&inst);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(dcs.host_id, a);
    EXPECT_EQ(gex::node_from_id(a, gex_type_dcs), &dcs);
    // With a type given, a live id of another type is refused, so a mixed-up id cannot lead to a
    // wrong cast.
    EXPECT_EQ(gex::node_from_id(a, gex_type_instance), nullptr);
    EXPECT_EQ(gex::node_from_id(0), nullptr);
    EXPECT_EQ(gex::node_from_id(0xDEADBEEF), nullptr);
    gex::unregister_node(&dcs);
    EXPECT_EQ(gex::node_from_id(a), nullptr);
    gex_DCS later;
    later.type_check = gex_type_dcs;
    EXPECT_NE(gex::register_node(&later), a);  // a stale id never names a newer node
}

TEST_F(Nodes, TypeCheckPassesNullAndMatchingNodes) {
    gex_DCS dcs;
    dcs.type_check = gex_type_dcs;
    checktype(nullptr, gex_type_view);
    checktype(&dcs, gex_type_dcs);
    gex_check_type(&dcs, gex_type_view);  // checking is off unless `checktypes` is set
}

TEST_F(Nodes, TypeCheckMismatchIsFatal) {
    gex_DCS dcs;
    dcs.type_check = gex_type_dcs;
    // Registered first because the message is expected to name the node as 0x1, not by its host
    // address.
    gex::register_node(&dcs);
    // The process exits with 666, but the system keeps the low eight bits: 666 - 512 = 154. The
    // exit happens in a child process, so the test goes on. The brackets are escaped because the
    // text is matched as a pattern.
    EXPECT_EXIT(checktype(&dcs, gex_type_view), ::testing::ExitedWithCode(154),
                "gEX Warning \\(FATAL\\) : inconsistent type check in pointer 0x1 - expected view found dcs\n\n"
                "gEX Warning \\(FATAL\\) : last API operation nothing");
    checktypes = 1;
    EXPECT_EXIT(gex_check_type(&dcs, gex_type_light), ::testing::ExitedWithCode(154), "expected light found dcs");
}

TEST_F(Nodes, BombOutPrintsOnStandardOutputAndExits666) {
    EXPECT_EXIT(
        {
            test_support::stdout_to_stderr();
            bomb_out("gex error : NULL dcs in gex_SetDCSMatrix\n");
        },
        ::testing::ExitedWithCode(154), "^gex error : NULL dcs in gex_SetDCSMatrix\n$");
}

}  // namespace
