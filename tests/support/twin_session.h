#pragma once
// A booted link on an emulated board with its twin model, for one build, and
// the check that the board's copy of the scene matches the host's.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "board/default_board.h"
#include "board/twin_board.h"
#include "lib/core/build_profile.h"
#include "lib/core/library_globals.h"
#include "lib/core/node_edit.h"
#include "lib/core/node_init.h"
#include "lib/core/node_registry.h"
#include "lib/core/nodes.h"
#include "lib/core/warn.h"
#include "lib/link/ghost_requests.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/linkio.h"
#include "platform/clock.h"

namespace test_support {

inline board::ImageDialect dialect_for(gex::Build b) {
    using gex::Build;
    switch (b) {
        case Build::soar: return board::ImageDialect::soar;
        case Build::soarb:
        case Build::soarc: return board::ImageDialect::soarb;
        case Build::soard:
        case Build::soare:
        case Build::soarf:
        case Build::soarh: return board::ImageDialect::soard;
        default: return board::ImageDialect::soarg;
    }
}

inline board::ActionList action_list_for(gex::Build b) {
    return gex::is_older(b) ? board::ActionList::older : board::ActionList::current;
}

inline void reset_library_state() {
    gex::reset_library_globals();
    gex::reset_node_registry();
    gex::reset_remote_layer();
    hyl::reset_session();
    gex_WarningLevel = 0;
    gex_SetWarnLogFile(nullptr);
}

inline board::EmulatedBoard::Factory twin_factory(gex::Build b) {
    return [b](board::LinkAdapter& adapter, board::ActionList list) {
        return std::make_unique<board::TwinBoard>(adapter, list, dialect_for(b));
    };
}

// The library in one build, its scene record initialised, talking to a
// twin-model board that is already booted (link in FIFO mode).
class TwinSession {
public:
    explicit TwinSession(gex::Build b)
        : build_(b), scoped_clock_(clock_),
          station_(std::make_unique<board::EmulatedBoard>(0x150, action_list_for(b), twin_factory(b))) {
        reset_library_state();
        gex_init_scene(&the_scene);
        board().start_running();
        QTV_device = protocol_init("150");
        protocol_control(QTV_device.get(), hyl::link_framed_fifo);
    }
    ~TwinSession() {
        // Whatever a test left alive goes the ordinary way, lists and all.
        std::vector<gex_node*> left = gex::registered_nodes();
        for (auto it = left.rbegin(); it != left.rend(); ++it) free_node(*it);
        QTV_device.reset();
        station_.reset();
        reset_library_state();
    }
    TwinSession(const TwinSession&) = delete;
    TwinSession& operator=(const TwinSession&) = delete;

    board::TwinBoard& board() { return static_cast<board::TwinBoard&>(station_->board()); }

private:
    gex::ScopedBuild build_;
    platform::SteppingClock clock_;
    platform::ScopedClock scoped_clock_;
    std::unique_ptr<board::EmulatedBoard> station_;
};

// A death-test child ends with its nodes alive: kept reachable from here,
// they are not reported as leaks once static storage is torn down.
inline void keep_nodes_for_exit() {
    static auto* kept = new std::vector<gex_node*>();
    *kept = gex::registered_nodes();
}

inline std::vector<std::uint32_t> handles_of(const gex_superlist& list) {
    std::vector<std::uint32_t> out;
    for (const gex_list* e = list.head; e; e = e->next) out.push_back(e->item ? e->item->remote : 0);
    return out;
}

inline std::uint32_t handle_of(const gex_node* node) { return node ? node->remote : 0; }

inline std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The board's twin of each node matches the host's node: same kind and host
// id, references as the referenced twins' handles, the structures (lists,
// chains, DCS tree) in the same order. Images are compared for flushed nodes
// (clean 1) only.
inline void expect_board_matches(board::TwinBoard& twin, const std::vector<gex_node*>& nodes) {
    using board::NodeKind;
    EXPECT_EQ(twin.violations(), std::vector<std::string>{});
    EXPECT_EQ(twin.twin_count(), nodes.size());
    EXPECT_EQ(twin.scene_list(NodeKind::zone), handles_of(the_scene.zones));
    EXPECT_EQ(twin.scene_list(NodeKind::view), handles_of(the_scene.views));
    EXPECT_EQ(twin.scene_list(NodeKind::dcs), handles_of(the_scene.dcss));
    EXPECT_EQ(twin.scene_list(NodeKind::light), handles_of(the_scene.lights));
    for (gex_node* node : nodes) {
        SCOPED_TRACE(::testing::Message() << "host node " << node->host_id << " type " << node->type_check);
        const board::Twin* t = twin.twin(node->remote);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->host_id, node->host_id);
        EXPECT_EQ(static_cast<int>(t->kind), static_cast<int>(node->type_check));
        const std::uint32_t h = node->remote;
        auto field = [&](const char* name, int word = 0) { return twin.field(h, name, word).value_or(0xDEADBEEF); };
        switch (node->type_check) {
            case gex_type_object:
                EXPECT_EQ(twin.owned_list(h), handles_of(static_cast<gex_OBJECT*>(node)->lod_list));
                break;
            case gex_type_lod: {
                auto* lod = static_cast<gex_LOD*>(node);
                EXPECT_EQ(twin.owned_list(h), handles_of(lod->geogroup_list));
                if (node->clean) {
                    EXPECT_EQ(field("parent"), handle_of(lod->parent));
                }
                break;
            }
            case gex_type_geogroup: {
                auto* g = static_cast<gex_GEOGROUP*>(node);
                EXPECT_EQ(twin.owned_list(h), handles_of(g->geometry_list));
                if (node->clean) {
                    EXPECT_EQ(field("parent"), handle_of(g->parent));
                    EXPECT_EQ(field("f_material"), handle_of(g->f_material));
                    EXPECT_EQ(field("b_material"), handle_of(g->b_material));
                }
                break;
            }
            case gex_type_geometry:
                if (node->clean) {
                    EXPECT_EQ(field("parent"), handle_of(static_cast<gex_GEOMETRY*>(node)->parent));
                }
                break;
            case gex_type_dcs: {
                auto* dcs = static_cast<gex_DCS*>(node);
                std::vector<std::uint32_t> chain;
                for (gex_chain_node* n = dcs->nodes; n; n = n->next_node) chain.push_back(n->remote);
                EXPECT_EQ(twin.chain(h), chain);
                std::vector<std::uint32_t> children;
                for (gex_DCS* c = dcs->child; c; c = c->sibling) children.push_back(c->remote);
                EXPECT_EQ(twin.dcs_children(h), children);
                EXPECT_EQ(twin.dcs_parent(h), handle_of(dcs->parent));
                if (node->clean) {
                    EXPECT_EQ(field("zone"), handle_of(dcs->zone));
                    EXPECT_EQ(field("traversal"), static_cast<std::uint32_t>(dcs->traversal));
                    for (int i = 0; i < 16; ++i) EXPECT_EQ(field("matrix", i), bits(dcs->matrix[i / 4][i % 4]));
                }
                break;
            }
            case gex_type_instance: {
                auto* inst = static_cast<gex_INSTANCE*>(node);
                if (node->clean) {
                    EXPECT_EQ(field("dcs"), handle_of(inst->dcs));
                    EXPECT_EQ(field("object"), handle_of(inst->object));
                    EXPECT_EQ(field("forcelod"), handle_of(inst->forcelod));
                    EXPECT_EQ(field("f_material"), handle_of(inst->f_material));
                    EXPECT_EQ(field("visibility"), static_cast<std::uint32_t>(inst->visibility));
                }
                break;
            }
            case gex_type_view:
                if (node->clean) {
                    EXPECT_EQ(field("dcs"), handle_of(static_cast<gex_VIEW*>(node)->dcs));
                    EXPECT_EQ(field("view_id"), static_cast<std::uint32_t>(static_cast<gex_VIEW*>(node)->view_id));
                    EXPECT_EQ(field("back_color", 2), bits(static_cast<gex_VIEW*>(node)->back_color[2]));
                }
                break;
            case gex_type_light:
                if (node->clean) {
                    EXPECT_EQ(field("dcs"), handle_of(static_cast<gex_LIGHT*>(node)->dcs));
                }
                break;
            case gex_type_zones:
                if (node->clean) {
                    EXPECT_EQ(field("view_enable"), static_cast<std::uint32_t>(static_cast<gex_ZONE*>(node)->view_enable));
                }
                break;
            case gex_type_material:
                if (node->clean) {
                    EXPECT_EQ(field("texture"), handle_of(static_cast<gex_MATERIAL*>(node)->texture));
                    EXPECT_EQ(field("ramp"), handle_of(static_cast<gex_MATERIAL*>(node)->ramp));
                    EXPECT_EQ(field("immunity"), 3u);
                }
                break;
            case gex_type_texture:
                if (node->clean) {
                    EXPECT_EQ(field("texmap"), handle_of(static_cast<gex_TEXTURE*>(node)->texmap));
                }
                break;
            case gex_type_ramp:
                if (node->clean) {
                    EXPECT_EQ(field("color1", 2), bits(1.0f));
                }
                break;
            default: break;
        }
    }
}

}  // namespace test_support
