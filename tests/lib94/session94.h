#pragma once
// The 1994 library in one edition, talking to an emulated board of its
// dialect that is already booted, and the checks that the board's twins
// match the host's nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "board/default_board.h"
#include "board/earlier/earlier_board.h"
#include "lib94/link/link94.h"
#include "lib94/link/remote_ops.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_creation.h"
#include "lib94/nodes/node_image.h"
#include "lib94/nodes/node_lists.h"
#include "platform/clock.h"
#include "support/board_edition94.h"

namespace test94 {

using test_support::board_edition;

inline void reset_all() {
    gex94::reset_library_state();
    gex94::reset_link();
    gex94::last_operation[0] = '\0';
    gex94::reset_local_serials();
    gex94::gex_init_scene();
}

inline board::EmulatedBoard::Factory earlier_factory(gex94::Edition e) {
    return [e](board::LinkAdapter& adapter, board::ActionList) {
        return std::unique_ptr<board::HyperloomBoard>(std::make_unique<board::EarlierBoard>(adapter, board_edition(e)));
    };
}

// An edition's library on a running board at 0x150 (edition L with the word
// port on, as after its boot).
class Session94 {
public:
    explicit Session94(gex94::Edition e)
        : edition_(e), scoped_clock_(clock_),
          station_(std::make_unique<board::EmulatedBoard>(0x150, board::ActionList::earlier, earlier_factory(e))) {
        reset_all();
        gex94::gex_ok_flag = 1;
        board().start_running();
        gex94::initPorts(0x150);
        gex94::link_state.word_port = gex94::uses_word_port(e) ? 1 : 0;
    }
    ~Session94() {
        gex94::release_all_nodes();
        station_.reset();
        reset_all();
    }
    Session94(const Session94&) = delete;
    Session94& operator=(const Session94&) = delete;

    board::EarlierBoard& board() { return static_cast<board::EarlierBoard&>(station_->board()); }
    board::LinkAdapter& adapter() { return station_->adapter(); }

private:
    gex94::ScopedEdition edition_;
    platform::SteppingClock clock_;
    platform::ScopedClock scoped_clock_;
    std::unique_ptr<board::EmulatedBoard> station_;
};

// The node's image as the host would send it now, as words.
inline std::vector<std::uint32_t> image_words(const gex94::gex_node& node) {
    const std::vector<std::uint8_t> bytes = gex94::node_image(node);
    std::vector<std::uint32_t> words(bytes.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                   (static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
    return words;
}

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

inline std::vector<std::uint32_t> handles_of(const gex94::gex_superlist& list) {
    std::vector<std::uint32_t> out;
    for (const gex94::gex_list* e = list.head; e; e = e->next) out.push_back(e->item ? e->item->remote : 0);
    return out;
}

// The board's twin of every node matches the host: the last image, the
// lists the nodes own, the DCS tree links; and the board found nothing wrong.
inline void expect_board_matches(board::EarlierBoard& b, const std::vector<gex94::gex_node*>& nodes) {
    using namespace gex94;
    EXPECT_EQ(b.violations(), std::vector<std::string>{});
    // Both scene lists name owner 0: the board sees one list of both.
    std::vector<std::uint32_t> scene = handles_of(the_scene.zone_list);
    const std::vector<std::uint32_t> views = handles_of(the_scene.view_list);
    scene.insert(scene.end(), views.begin(), views.end());
    std::vector<std::uint32_t> on_board = b.list_of(0);
    std::sort(scene.begin(), scene.end());
    std::sort(on_board.begin(), on_board.end());
    EXPECT_EQ(on_board, scene);
    std::size_t twins = 0;
    for (gex_node* node : nodes) {
        SCOPED_TRACE(::testing::Message() << "host node " << node->host_id << " type " << node->type_check);
        if (!has_board_twin(node->type_check, current_edition())) continue;
        ++twins;
        const board::Twin94* t = b.twin(node->remote);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->type, node->type_check);
        EXPECT_EQ(t->image, image_words(*node));
        const gex_superlist* owned = nullptr;
        switch (node->type_check) {
        case gex94_type_view: owned = &static_cast<gex_VIEW*>(node)->zone_list; break;
        case gex94_type_lmodel: owned = &static_cast<gex_LMODEL*>(node)->light_list; break;
        case gex94_type_object: owned = &static_cast<gex_OBJECT*>(node)->lod_list; break;
        case gex94_type_lod: owned = &static_cast<gex_LOD*>(node)->geogroup_list; break;
        case gex94_type_geogroup: owned = &static_cast<gex_GEOGROUP*>(node)->geometry_list; break;
        default: break;
        }
        if (owned) {
            EXPECT_EQ(b.list_of(node->remote), handles_of(*owned));
        }
        if (node->type_check == gex94_type_dcs) {
            const auto* d = static_cast<gex_DCS*>(node);
            const board::DcsLinks94 links = b.dcs_links(node->remote);
            EXPECT_EQ(links.back, d->back ? d->back->remote : 0u);
            EXPECT_EQ(links.sibling, d->sibling ? d->sibling->remote : 0u);
            EXPECT_EQ(links.child, d->child ? d->child->remote : 0u);
        }
    }
    EXPECT_EQ(b.twin_count(), twins);
}

// A node of a type made the way the public creators make it.
template <class T>
T* make(gex94::gex94_TYPE type) {
    return static_cast<T*>(gex94::new_node(gex94::node_size(type), type, gex94::initialiser_of(type)));
}

inline std::string edition_param_name(const ::testing::TestParamInfo<gex94::Edition>& info) {
    return std::string(gex94::edition_name(info.param));
}

}  // namespace test94
