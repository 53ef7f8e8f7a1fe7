/*
 * Maps nonzero ids to live nodes and keeps a set of their addresses. Registering puts the node in
 * both containers and writes the id into the node; unregistering undoes all three, and a failed
 * lookup gives null.
 */
#include "node_registry.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

namespace gex {
namespace {

struct Registry {
    std::unordered_map<std::uint32_t, gex_node*> nodes;
    // A second index by address: a pointer to a deleted node can be tested without reading
    // `host_id` through it.
    std::unordered_set<const gex_node*> live;
    std::uint32_t next_id = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

std::uint32_t allocate_host_id() {
    Registry& r = registry();
    // Ids are not reused while the program runs, so a stale id from the board
    // can never name a newer node; 0 is skipped when the counter wraps.
    std::uint32_t id;
    do {
        id = r.next_id++;
    } while (id == 0 || r.nodes.count(id));
    return id;
}

std::uint32_t register_node(gex_node* node) {
    Registry& r = registry();
    std::uint32_t id = allocate_host_id();
    r.nodes[id] = node;
    r.live.insert(node);
    node->host_id = id;
    return id;
}

void unregister_node(gex_node* node) {
    if (!node || !node->host_id) return;
    registry().nodes.erase(node->host_id);
    registry().live.erase(node);
    // Zeroed last, because the erase above needs the id; it also makes a second call do nothing.
    node->host_id = 0;
}

gex_node* node_from_id(std::uint32_t id) {
    auto& nodes = registry().nodes;
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : it->second;
}

gex_node* node_from_id(std::uint32_t id, gex_TYPE expected) {
    gex_node* node = node_from_id(id);
    return node && node->type_check == expected ? node : nullptr;
}

std::vector<gex_node*> registered_nodes() {
    std::map<std::uint32_t, gex_node*> by_id(registry().nodes.begin(), registry().nodes.end());
    std::vector<gex_node*> out;
    for (const auto& [id, node] : by_id) out.push_back(node);
    return out;
}

void for_each_node(const std::function<void(gex_node*)>& visit) {
    // `visit` must not register or unregister nodes, as that could invalidate this iteration; walk
    // the copy from registered_nodes() instead.
    for (const auto& entry : registry().nodes) visit(entry.second);
}

bool is_live_node(const gex_node* node) { return node && registry().live.count(node) != 0; }

std::size_t registered_node_count() { return registry().nodes.size(); }

void reset_node_registry() { registry() = Registry{}; }

}  // namespace gex
