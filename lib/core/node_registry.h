#pragma once
// Host ids: nonzero 32-bit numbers that stand for live nodes wherever the
// board must name a host node (a 64-bit address does not fit its words).
// Ids that come back from the board are looked up here, never dereferenced.
#include <cstdint>
#include <functional>
#include <vector>

#include "nodes.h"

namespace gex {

// Gives the node a fresh id (stored in node->host_id) and records it.
std::uint32_t register_node(gex_node* node);
// A fresh id for a host record that is not a node (a 2D display list); it is
// never looked up.
std::uint32_t allocate_host_id();
// Forgets the node's id; later lookups of it find nothing.
void unregister_node(gex_node* node);
// The live node with this id and type, or null ("no hit").
gex_node* node_from_id(std::uint32_t id, gex_TYPE expected);
// Whether a pointer names a node that is still alive (a field of another node
// may still refer to one the application has deleted).
bool is_live_node(const gex_node* node);
// The live node with this id whatever its type, or null.
gex_node* node_from_id(std::uint32_t id);
// Calls `visit` for every live node, in no particular order.
void for_each_node(const std::function<void(gex_node*)>& visit);
std::size_t registered_node_count();
// Every live node, oldest first (tests and clean-up).
std::vector<gex_node*> registered_nodes();
void reset_node_registry();

}  // namespace gex
