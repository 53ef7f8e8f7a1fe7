/*
 * Holds the geometry node's calls and the vertex and connection lists behind them. Both lists are
 * chains of small item arrays, and shared templates build, count, index and free either kind
 * through the items overloads. A caller allocates chains with the list functions, fills them and
 * hands them over with gex_SetGeometryVertices, after which the geometry owns them. Failures are
 * reported through gex_latch_error and a 0 or NULL result.
 */
#include "lib94/api/geometry.h"

#include <new>

#include "lib94/link/ghost_requests.h"
#include "lib94/api/geometry_blocks.h"
#include "lib94/api/node_access.h"

namespace gex94 {

using namespace api;

namespace {

// The items of either kind of block.
s_gex94vertex* items(gex_VERTBLOCK* block) { return block->vertex; }
s_gex94connection* items(gex_CONNBLOCK* block) { return block->connection; }

template <class Block>
void free_chain(Block* first) {
    while (first) {
        // The link is read before the block that holds it is deleted.
        Block* next = first->next;
        delete first;
        first = next;
    }
}

// The total is the sum of the counts stored in the blocks, and a NULL chain counts as 0.
template <class Block>
int chain_count(const Block* first) {
    int total = 0;
    for (; first; first = first->next) total += first->count;
    return total;
}

// Blocks of eight items, each item linked to the next across blocks.
template <class Block>
Block* new_chain(int n, const char* none_message, const char* failure_message) {
    if (n <= 0) {
        gex_latch_error("%s", none_message);
        return nullptr;
    }
    Block* first = nullptr;
    Block* last = nullptr;
    // With blocks of eight, n = 20 gives blocks that hold 8, 8 and 4 items.
    for (int left = n; left > 0; left -= block_items) {
        Block* block = new (std::nothrow) Block;
        if (!block) {
            free_chain(first);  // a partial chain is of no use to anyone
            gex_latch_error("%s", failure_message);
            return nullptr;
        }
        block->count = left < block_items ? left : block_items;
        // Links the items inside the block; the last one is linked further down, once a following
        // block exists. The final block's next and the final item's next are not written here, so
        // the walks rely on a new Block starting with NULL links.
        for (int i = 0; i + 1 < block->count; ++i) items(block)[i].next = &items(block)[i + 1];
        if (last) {
            last->next = block;
            // A block gets a successor only when it was filled completely, so its last item is at
            // block_items - 1.
            items(last)[block_items - 1].next = &items(block)[0];
        } else {
            first = block;
        }
        last = block;
    }
    return first;
}

// The index-th item of a chain, or NULL beyond its end (or before its start).
template <class Block>
auto item_at(Block* first, int index) -> decltype(items(first)) {
    if (index < 0) return nullptr;
    for (Block* block = first; block; block = block->next) {
        // Each block passed takes its count off the index: with counts 8, 8 and 4, index 10
        // becomes 2 and selects the third item of the second block.
        if (index < block->count) return &items(block)[index];
        index -= block->count;
    }
    return nullptr;
}

}  // namespace

namespace api {

// The templates are local to this source, so these plain functions make them available through the
// api namespace.
void free_vertex_chain(gex_VERTBLOCK* first) { free_chain(first); }
void free_connection_chain(gex_CONNBLOCK* first) { free_chain(first); }
int vertex_count(const gex_VERTBLOCK* first) { return chain_count(first); }
int connection_count(const gex_CONNBLOCK* first) { return chain_count(first); }

}  // namespace api

gex_GEOMETRY* gex_NewGeometry() { return create_node<gex_GEOMETRY>(gex94_type_geometry, gex_init_geometry); }

void gex_DeleteGeometry(gex_GEOMETRY* geometry) { delete_node(geometry, "Attempt to delete NULL geometry\n", nullptr); }

void gex_SetGeometryGeotype(gex_GEOMETRY* geometry, int type) {
    if (!usable(geometry, "Attempt to SetGeometryGeotype on NULL geometry\n")) return;
    // The new type is stored before flush_on_set runs, so the flush finds the geometry already
    // changed.
    geometry->geometry_type = type;
    flush_on_set(geometry);
}

int gex_GetGeometryGeotype(gex_GEOMETRY* geometry) {
    // 0 is also the answer for a refused geometry, so it does not by itself prove a stored type of
    // 0.
    return usable(geometry, "Attempt to GetGeometryGeotype on NULL geometry\n") ? geometry->geometry_type : 0;
}

gex_VERTBLOCK* gex_NewVertexList(int n) {
    return new_chain<gex_VERTBLOCK>(n, "Attempt to allocate 0 vertices\n", "Failed to allocate vertex list\n");
}

gex_CONNBLOCK* gex_NewConnectionList(int n) {
    return new_chain<gex_CONNBLOCK>(n, "Attempt to allocate 0 connections\n",
                                    "Failed to allocate connection list\n");
}

int gex_SetGeometryVertices(gex_GEOMETRY* geometry, gex_VERTBLOCK* vertices, gex_CONNBLOCK* connections) {
    if (!usable(geometry, "Attempt to SetGeometryVertices on NULL geometry\n")) return 0;
    const int n_vertices = vertex_count(vertices);
    const int n_connections = connection_count(connections);
    // The request goes out before anything local changes. On failure the geometry keeps its old
    // chains, and this function neither stores nor frees the new ones.
    if (set_geometry_vertices(geometry, vertices, connections, n_vertices, n_connections) != 1) {
        gex_latch_error("Failed to perform remote set_geometry_vertices\n");
        return 0;
    }
    // The geometry owns its chains: the ones it held go unless they are the
    // ones handed in again.
    if (geometry->vertices != vertices) free_vertex_chain(geometry->vertices);
    // Each chain is compared on its own, so a caller can replace one and pass the other in again.
    // Freeing without the test would leave the geometry pointing at deleted blocks.
    if (geometry->connections != connections) free_connection_chain(geometry->connections);
    geometry->vertices = vertices;
    geometry->connections = connections;
    return 1;
}

// The queries and allocators run whatever the OK flag says.
int gex_GetGeometryNumVertices(gex_GEOMETRY* geometry) {
    if (!geometry) {
        gex_latch_error("Attempt to GetGeometryNumVertices on NULL geometry\n");
        return 0;
    }
    unhide(geometry);
    return vertex_count(geometry->vertices);
}

int gex_GetGeometryNumConnections(gex_GEOMETRY* geometry) {
    if (!geometry) {
        gex_latch_error("Attempt to GetGeometryNumConnections on NULL geometry\n");
        return 0;
    }
    unhide(geometry);
    return connection_count(geometry->connections);
}

namespace {

// The texts for the three ways a lookup can fail, passed in so that the shared lookup still names
// the public call.
struct item_messages {
    const char* null_geometry;
    const char* no_blocks;
    const char* beyond_end;
};

// The member pointer selects the chain, and the item type follows from the matching items
// overload, so both getters share the same checks.
template <class Block>
auto geometry_item(gex_GEOMETRY* geometry, Block* gex_GEOMETRY::*chain, int index, const item_messages& m)
    -> decltype(items(static_cast<Block*>(nullptr))) {
    if (!geometry) {
        gex_latch_error("%s", m.null_geometry);
        return nullptr;
    }
    // A missing chain is reported apart from a bad index, and before unhide is called.
    if (!(geometry->*chain)) {
        gex_latch_error("%s", m.no_blocks);
        return nullptr;
    }
    unhide(geometry);
    auto* item = item_at(geometry->*chain, index);
    // A negative index ends here too and gets the same message as one past the end.
    if (!item) gex_latch_error("%s", m.beyond_end);
    return item;
}

}  // namespace

// The result points into a block the geometry owns, so it is valid until gex_SetGeometryVertices
// replaces that chain.
s_gex94vertex* gex_GetGeometryVertex(gex_GEOMETRY* geometry, int index) {
    return geometry_item(geometry, &gex_GEOMETRY::vertices, index,
                         {"Attempt to GetGeometryVertex on NULL geometry\n",
                          "Attempt to GetGeometryVertex on NULL vertices\n",
                          "GetGeometryVertex : index beyond end of list\n"});
}

s_gex94connection* gex_GetGeometryConnection(gex_GEOMETRY* geometry, int index) {
    return geometry_item(geometry, &gex_GEOMETRY::connections, index,
                         {"Attempt to GetGeometryConnection on NULL geometry\n",
                          "Attempt to GetGeometryConnection on NULL connection\n",
                          "GetGeometryConnection : index beyond end of list\n"});
}

}  // namespace gex94
