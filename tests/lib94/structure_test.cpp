// List edits, the DCS tree requests, deletes and hiding, with the board's
// twin checked against the host after each step.
#include <gtest/gtest.h>

#include "lib94/link/list_requests.h"
#include "session94.h"

using namespace gex94;
using test94::make;

// The session is a member, so each test starts on freshly reset library state and a running board,
// and its destructor frees the remaining nodes before the next test begins.
class Structure94 : public ::testing::TestWithParam<Edition> {
protected:
    test94::Session94 session{GetParam()};
    // Pass each live node that has a twin: the check ends by comparing the board's twin count with
    // the number of such nodes in the list, so a forgotten node fails it.
    void expect_matches(const std::vector<gex_node*>& nodes) {
        test94::expect_board_matches(session.board(), nodes);
    }
};

INSTANTIATE_TEST_SUITE_P(Editions, Structure94, ::testing::ValuesIn(all_editions), test94::edition_param_name);

TEST_P(Structure94, ListMembershipCountsReferencesAndADeleteWaitsForTheLastOne) {
    auto* view = make<gex_VIEW>(gex94_type_view);
    auto* zone = make<gex_ZONE>(gex94_type_zone);
    add_item(&the_scene.zone_list, zone);
    // The zone now sits in two lists with one reference for each, hence the count of 2. The board
    // files the first entry under owner 0 and the second under the view's handle.
    add_item(&view->zone_list, zone);
    add_item(&the_scene.view_list, view);
    EXPECT_EQ(zone->ref_count, 2);
    expect_matches({view, zone});

    remove_item(&the_scene.zone_list, zone);
    EXPECT_EQ(zone->ref_count, 1);
    expect_matches({view, zone});

    // The refusal is only a trace, so the log level is raised around the call and put back to 0
    // before the twin is checked.
    gex_log_level = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(free_node(zone), 1);
    char expected[64];
    // The message names the node by its host id, not by the remote handle that the board knows.
    std::snprintf(expected, sizeof expected, "Not deleting node 0x%x, 1 refs remain\n", zone->host_id);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    gex_log_level = 0;
    EXPECT_NE(session.board().twin(zone->remote), nullptr);

    // Both lists must let go first, because a node that is still counted is refused by free_node.
    // With the counts at 0 both calls return 0, and the empty list below then demands a board
    // without twins.
    remove_item(&view->zone_list, zone);
    remove_item(&the_scene.view_list, view);
    EXPECT_EQ(free_node(zone), 0);
    EXPECT_EQ(free_node(view), 0);
    expect_matches({});
    EXPECT_EQ(gex_ok_flag, 1);
}

TEST_P(Structure94, ListRequestsNameOwnerAndItemHandles) {
    auto* object = make<gex_OBJECT>(gex94_type_object);
    auto* lod = make<gex_LOD>(gex94_type_lod);
    auto* zone = make<gex_ZONE>(gex94_type_zone);
    // Records from creating the nodes are dropped, so that indexes 0 to 2 are exactly the two adds
    // and the remove below.
    session.board().clear_records();
    add_item(&object->lod_list, lod);
    add_item(&the_scene.zone_list, zone);
    remove_item(&object->lod_list, lod);
    const auto& r = session.board().records();
    ASSERT_EQ(r.size(), 3u);
    // Action 11 adds an item to a list and 12 removes one; word 0 of an add is the owner's handle
    // and word 1 the item's.
    EXPECT_EQ(r[0].action, 11);
    EXPECT_EQ(r[0].word(0), object->remote);
    EXPECT_EQ(r[0].word(1), lod->remote);
    EXPECT_EQ(r[1].word(0), 0u);  // the scene record has no twin
    EXPECT_EQ(r[1].word(1), zone->remote);
    EXPECT_EQ(r[2].action, 12);
    EXPECT_STREQ(last_operation, "remove lod from object");
    expect_matches({object, lod, zone});
}

TEST_P(Structure94, AListWithoutOwnerSendsNothingAndStillCounts) {
    auto* path = make<gex_FILEPATH>(gex94_type_filepath);
    auto* dcs = make<gex_DCS>(gex94_type_dcs);
    gex_superlist bucket;  // a name-table bucket: no owner
    session.board().clear_records();
    add_item(&bucket, dcs);
    add_item(&path->path_list, dcs);
    // The count follows list membership on the host, so two lists give 2 even though neither edit
    // produced a request.
    EXPECT_EQ(dcs->ref_count, 2);
    EXPECT_TRUE(session.board().records().empty());
    remove_item(&bucket, dcs);
    remove_item(&path->path_list, dcs);
    EXPECT_TRUE(session.board().records().empty());
    EXPECT_EQ(dcs->ref_count, 0);
}

TEST_P(Structure94, ANullItemChangesNothing) {
    auto* object = make<gex_OBJECT>(gex94_type_object);
    session.board().clear_records();
    add_item(&object->lod_list, nullptr);
    EXPECT_EQ(object->lod_list.head, nullptr);
    EXPECT_TRUE(session.board().records().empty());
    // The flag still being 1 means the null item is ignored and not latched as an error.
    EXPECT_EQ(gex_ok_flag, 1);
}

TEST_P(Structure94, ListEntriesKeepTheirLinksAndTheCursorNeverDangles) {
    gex_superlist list;
    // With a null owner the edits stay on the host, which leaves only the links and the cursor
    // under test.
    init_superlist(nullptr, &list);
    gex_node* n[3];
    // The loop variable is a reference to the pointer, so each new node is stored in the array
    // itself.
    for (auto*& node : n) {
        node = make<gex_DCS>(gex94_type_dcs);
        add_item(&list, node);
    }
    EXPECT_EQ(get_first(&list), n[0]);
    EXPECT_EQ(get_next(&list), n[1]);
    // The cursor stands on n[1] after the get_next above. Removing that entry has to leave the
    // cursor where the next step still reaches n[2], without reading the removed entry.
    remove_item(&list, n[1]);  // the entry under the cursor
    EXPECT_EQ(get_next(&list), n[2]);
    // This entry is both the tail and the one last returned, so the tail has to fall back to n[0]
    // and that entry's next link has to be cleared.
    remove_item(&list, n[2]);  // the tail
    EXPECT_EQ(list.tail->item, n[0]);
    EXPECT_EQ(list.tail->next, nullptr);
    remove_item(&list, n[0]);  // the only entry
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(gex_ok_flag, 1);
}

TEST_P(Structure94, TheDcsTreeFollowsNestLinkAndPrune) {
    auto* d1 = make<gex_DCS>(gex94_type_dcs);
    auto* d2 = make<gex_DCS>(gex94_type_dcs);
    auto* d3 = make<gex_DCS>(gex94_type_dcs);
    // The host side of the edits as the scene structure makes them.
    d2->back = d1;
    d1->child = d2;
    // The double-underscore calls only tell the board; the host links are set by hand beforehand,
    // since expect_matches compares the two sides.
    __gex_nest_dcs(d1, d2);
    expect_matches({d1, d2, d3});
    d3->back = d2;
    d2->sibling = d3;
    // A sibling's back link names the node before it, so d3 points back to d2 and not to the
    // parent d1.
    __gex_link_dcs(d2, d3);
    expect_matches({d1, d2, d3});
    d2->back = nullptr;
    d1->child = nullptr;
    // Pruning cuts the link between d1 and d2 only: d2 keeps d3 as its sibling, and d3 still
    // points back to d2.
    __gex_prune_dcs(d1, d2);
    expect_matches({d1, d2, d3});
    EXPECT_EQ(session.board().dcs_links(d2->remote).sibling, d3->remote);

    session.board().clear_records();
    // A null parent goes out as handle 0, the same number that stands for the scene in list
    // requests.
    __gex_nest_dcs(nullptr, d1);
    EXPECT_EQ(session.board().records().at(0).word(0), 0u);
    EXPECT_EQ(session.board().records().at(0).word(1), d1->remote);
}

TEST_P(Structure94, TheBoardReportsARemoveOfAnItemItNeverGot) {
    auto* object = make<gex_OBJECT>(gex94_type_object);
    auto* lod = make<gex_LOD>(gex94_type_lod);
    // The request is sent directly, past the host's own list handling, so it reaches the board
    // although the lod was not added. The test cannot end in expect_matches, which demands that
    // there are no violations.
    __gex_remove_list_item(&object->lod_list, lod);
    ASSERT_EQ(session.board().violations().size(), 1u);
}

// The grant is remembered on the node: the first call gets true, the second false, and a null node
// gets none.
TEST_P(Structure94, AReferenceDropIsGrantedOnce) {
    auto* zone = make<gex_ZONE>(gex94_type_zone);
    EXPECT_TRUE(take_reference_drop(zone));
    EXPECT_FALSE(take_reference_drop(zone));
    EXPECT_FALSE(take_reference_drop(nullptr));
}

TEST_P(Structure94, HidingAnObjectReleasesItsHostGeometryOnly) {
    auto* object = make<gex_OBJECT>(gex94_type_object);
    auto* lod = make<gex_LOD>(gex94_type_lod);
    auto* group = make<gex_GEOGROUP>(gex94_type_geogroup);
    auto* geometry = make<gex_GEOMETRY>(gex94_type_geometry);
    // Two vertex blocks are chained so that releasing the geometry has to follow the next link and
    // not just free the first block.
    geometry->vertices = new gex_VERTBLOCK;
    geometry->vertices->next = new gex_VERTBLOCK;
    geometry->connections = new gex_CONNBLOCK;
    add_item(&object->lod_list, lod);
    add_item(&lod->geogroup_list, group);
    add_item(&group->geometry_list, geometry);
    // Hiding frees the host's nodes below the object, but their twins stay on the board, so the
    // count is taken before and must be equal afterwards.
    const std::size_t twins = session.board().twin_count();
    session.board().clear_records();
    // From here on lod, group and geometry point to freed nodes; only the object may still be
    // used.
    object->hide(object);
    EXPECT_EQ(object->hidden, 1);
    EXPECT_EQ(object->lod_list.head, nullptr);  // no entry names a freed node
    EXPECT_TRUE(session.board().records().empty());
    EXPECT_EQ(session.board().twin_count(), twins);
    object->hide(object);  // nothing left to release

    // A flush of a hidden node unhides it first (only a trace here).
    gex_log_level = 6;
    testing::internal::CaptureStdout();
    object->flush(object);
    // The two trace lines are 14 and 13 characters long with their newlines, 27 together; whatever
    // the flush prints after them is ignored.
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 27), "unhide_object\nflush_object\n");
    gex_log_level = 0;
    EXPECT_EQ(object->hidden, 1);
}

// A geogroup listed by two LODs is freed once; a LOD that a list outside the
// object still counts stays, with the object's entry no longer counted.
TEST_P(Structure94, HidingFreesASharedNodeOnceAndKeepsOneCountedElsewhere) {
    auto* object = make<gex_OBJECT>(gex94_type_object);
    auto* other = make<gex_OBJECT>(gex94_type_object);
    auto* lod1 = make<gex_LOD>(gex94_type_lod);
    auto* lod2 = make<gex_LOD>(gex94_type_lod);
    auto* group = make<gex_GEOGROUP>(gex94_type_geogroup);
    // After these adds lod1 has one reference, while lod2 and the group have two each.
    add_item(&object->lod_list, lod1);
    add_item(&object->lod_list, lod2);
    add_item(&other->lod_list, lod2);
    add_item(&lod1->geogroup_list, group);
    add_item(&lod2->geogroup_list, group);
    const std::size_t before = live_node_count();
    // Hiding takes lod1 from 1 to 0 and frees it. lod2 goes from 2 to 1 and stays for the other
    // object, but its own list is emptied, because the group that it named is gone.
    object->hide(object);
    EXPECT_EQ(live_node_count(), before - 2);  // lod1 and the group
    EXPECT_EQ(lod2->ref_count, 1);
    EXPECT_EQ(lod2->geogroup_list.head, nullptr);
    EXPECT_EQ(other->lod_list.head->item, lod2);
    remove_item(&other->lod_list, lod2);
    EXPECT_EQ(gex_ok_flag, 1);
    EXPECT_EQ(lod2->ref_count, 0);
}

TEST_P(Structure94, ARepeatedDeleteDropsTheHeldReferencesOnce) {
    auto* instance = make<gex_INSTANCE>(gex94_type_instance);
    auto* object = make<gex_OBJECT>(gex94_type_object);
    auto* texmap = make<gex_TEXMAP>(gex94_type_texmap);
    texmap->texels.assign(64, 5);
    instance->object = object;
    // The reference is counted by hand to go with the pointer set above; it is the one that the
    // drop callback gives back.
    ++object->ref_count;
    add_item(&the_scene.zone_list, instance);  // keeps the instance alive
    // The callback releases what the instance holds. delete_node runs it even when the instance
    // itself has to stay.
    const auto drop = [](gex_node* n) { drop_reference(static_cast<gex_INSTANCE*>(n)->object); };
    EXPECT_EQ(delete_node(instance, "Attempt to Delete NULL instance\n", drop), 1);
    EXPECT_EQ(delete_node(instance, "Attempt to Delete NULL instance\n", drop), 1);
    EXPECT_EQ(object->ref_count, 0);
    // A count raised by hand makes the delete below refuse the texmap, which shows that its texels
    // go regardless.
    ++texmap->ref_count;
    EXPECT_EQ(delete_node(texmap, "Attempt to delete NULL texmap\n", nullptr), 1);
    EXPECT_TRUE(texmap->texels.empty());  // freed even though the node stays

    remove_item(&the_scene.zone_list, instance);
    EXPECT_EQ(delete_node(instance, "Attempt to Delete NULL instance\n", drop), 0);
    EXPECT_EQ(delete_node(object, "Attempt to delete NULL object\n", nullptr), 0);
    // The instance and the object are gone, so the one twin left is the texmap's.
    EXPECT_EQ(session.board().twin_count(), 1u);

    testing::internal::CaptureStderr();
    // A null node returns -1 and latches the caller's message as the status, which stops the next
    // delete before it touches the texmap's count.
    EXPECT_EQ(delete_node(nullptr, "Attempt to Delete NULL instance\n", drop), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(gex_status_text, "Attempt to Delete NULL instance\n");
    EXPECT_EQ(delete_node(texmap, "x", nullptr), -1);  // not OK: nothing happens
    EXPECT_EQ(texmap->ref_count, 1);
}

TEST_P(Structure94, AHiddenGeometryIsUnhiddenAtEveryFlushAndStaysHidden) {
    auto* geometry = make<gex_GEOMETRY>(gex94_type_geometry);
    geometry->hide(geometry);
    EXPECT_EQ(geometry->hidden, 1);
    gex_log_level = 6;
    testing::internal::CaptureStdout();
    geometry->flush(geometry);
    geometry->flush(geometry);
    const std::string out = testing::internal::GetCapturedStdout();
    gex_log_level = 0;
    std::size_t unhides = 0;
    // The search resumes one character after each hit, so every trace line is counted once: two
    // flushes, two lines.
    for (std::size_t at = out.find("unhide_geometry\n"); at != std::string::npos; at = out.find("unhide_geometry\n", at + 1))
        ++unhides;
    EXPECT_EQ(unhides, 2u);
    EXPECT_EQ(geometry->hidden, 1);
    EXPECT_STREQ(last_operation, "flush geometry");
    test94::expect_board_matches(session.board(), {geometry});
}
