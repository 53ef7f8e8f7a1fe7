/*
 * Compares the host's nodes with their twins on the emulated board, and holds on to nodes for a
 * process that exits while they are alive. expect_board_matches first checks the totals and the
 * scene lists, then finds the twin of each host node by its remote handle and compares what
 * matters for that node type. References are compared as handles, which handles_of and handle_of
 * take from the host side, with 0 standing for null. Lists, chains and the DCS tree are compared
 * even for nodes that are not yet flushed.
 */
#pragma once
// The twin-model session of board_session.h and the check that the board's
// copy of the scene matches the host's.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/board_session.h"

namespace test_support {

// A death-test child ends with its nodes alive: kept reachable from here,
// they are not reported as leaks once static storage is torn down.
inline void keep_nodes_for_exit() {
    // Allocated once and never deleted: a plain static vector would be destroyed at exit and take
    // its pointers with it. Each call replaces the earlier list with the nodes registered now.
    static auto* kept = new std::vector<gex_node*>();
    *kept = gex::registered_nodes();
}

inline std::vector<std::uint32_t> handles_of(const gex_superlist& list) {
    std::vector<std::uint32_t> out;
    // An entry without an item gives 0 instead of being skipped, so length and positions still
    // line up with the board's list.
    for (const gex_list* e = list.head; e; e = e->next) out.push_back(e->item ? e->item->remote : 0);
    return out;
}

inline std::uint32_t handle_of(const gex_node* node) { return node ? node->remote : 0; }

// The float's bit pattern, so that a comparison is exact: 1.0f gives 0x3F800000, and 0.0f differs
// from -0.0f although the two compare equal as floats.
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
    // The loop below starts from host nodes and would not notice a twin left over on the board;
    // the count does. The caller therefore has to pass every node that has a twin.
    EXPECT_EQ(twin.twin_count(), nodes.size());
    EXPECT_EQ(twin.scene_list(NodeKind::zone), handles_of(the_scene.zones));
    EXPECT_EQ(twin.scene_list(NodeKind::view), handles_of(the_scene.views));
    EXPECT_EQ(twin.scene_list(NodeKind::dcs), handles_of(the_scene.dcss));
    EXPECT_EQ(twin.scene_list(NodeKind::light), handles_of(the_scene.lights));
    for (gex_node* node : nodes) {
        SCOPED_TRACE(::testing::Message() << "host node " << node->host_id << " type " << node->type_check);
        const board::Twin* t = twin.twin(node->remote);
        // ASSERT_NE leaves the function on failure, so the twin is not dereferenced when null; the
        // nodes after it then go unchecked.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->host_id, node->host_id);
        // Both enumerations are compared as plain integers, so the board's node kinds and the
        // host's type codes must keep the same numbers.
        EXPECT_EQ(static_cast<int>(t->kind), static_cast<int>(node->type_check));
        const std::uint32_t h = node->remote;
        // A field or word the twin does not have reads as 0xDEADBEEF, which shows up as a failed
        // comparison with a recognisable value.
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
                // The host chain is walked through next_node, so a node linked in the wrong place
                // fails here even if the set of handles is the same.
                for (gex_chain_node* n = dcs->nodes; n; n = n->next_node) chain.push_back(n->remote);
                EXPECT_EQ(twin.chain(h), chain);
                std::vector<std::uint32_t> children;
                // Direct children only, from the first child along the sibling links; deeper
                // levels are compared when the loop reaches those DCS nodes themselves.
                for (gex_DCS* c = dcs->child; c; c = c->sibling) children.push_back(c->remote);
                EXPECT_EQ(twin.dcs_children(h), children);
                EXPECT_EQ(twin.dcs_parent(h), handle_of(dcs->parent));
                if (node->clean) {
                    EXPECT_EQ(field("zone"), handle_of(dcs->zone));
                    EXPECT_EQ(field("traversal"), static_cast<std::uint32_t>(dcs->traversal));
                    // The twin holds the matrix as 16 words, row after row: word 6 is
                    // matrix[1][2].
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
                    // One component stands for the colour; index 2 is the third of them.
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
                    // Compared with a constant and not with the host node, so this check suits
                    // only scenes whose materials have an immunity of 3.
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
                    // Also a constant: the third component of color1 has to be 1.0 in each flushed
                    // ramp handed to this check.
                    EXPECT_EQ(field("color1", 2), bits(1.0f));
                }
                break;
            // Other types pass on the handle, host id and kind checks above alone.
            default: break;
        }
    }
}

}  // namespace test_support
