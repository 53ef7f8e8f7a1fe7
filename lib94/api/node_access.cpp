/*
 * Guards and completes the deletion of a node. begin_delete refuses while the library is not OK or
 * the node is NULL, and unhides the node otherwise. finish_delete releases lists and block chains
 * by node type, but only at a reference count of 0, and then hands the node to free_node.
 */
#include "lib94/api/node_access.h"

#include "lib94/api/geometry_blocks.h"

namespace gex94::api {
namespace {

// The list entries of a freed owner go with it; the members stay, one
// reference fewer.
void release_list(gex_superlist& list) {
    gex_list* entry = list.head;
    while (entry) {
        // Read before the delete below, since the link goes with the entry.
        gex_list* next = entry->next;
        drop_reference(entry->item);
        delete entry;
        entry = next;
    }
    // last_accessed is cleared too, or it would still point at a freed entry.
    list.head = list.tail = list.last_accessed = nullptr;
}

void release_owned(gex_node* node) {
    switch (node->type_check) {
    case gex94_type_view: release_list(static_cast<gex_VIEW*>(node)->zone_list); break;
    case gex94_type_lmodel: release_list(static_cast<gex_LMODEL*>(node)->light_list); break;
    case gex94_type_object: release_list(static_cast<gex_OBJECT*>(node)->lod_list); break;
    case gex94_type_lod: release_list(static_cast<gex_LOD*>(node)->geogroup_list); break;
    case gex94_type_geogroup: release_list(static_cast<gex_GEOGROUP*>(node)->geometry_list); break;
    case gex94_type_filepath: {
        auto* fp = static_cast<gex_FILEPATH*>(node);
        release_list(fp->path_list);
        release_list(fp->extn_list);
        break;
    }
    case gex94_type_geometry: {
        auto* g = static_cast<gex_GEOMETRY*>(node);
        free_vertex_chain(g->vertices);
        free_connection_chain(g->connections);
        g->vertices = nullptr;
        g->connections = nullptr;
        break;
    }
    default: break;
    }
}

}  // namespace

bool begin_delete(gex_node* node, const char* null_message) {
    if (!library_ok()) return false;
    if (!node) {
        gex_latch_error("%s", null_message);
        return false;
    }
    unhide(node);
    return true;
}

int finish_delete(gex_node* node) {
    // A node that is still referenced keeps its lists and chains, as its holders may yet read
    // them.
    if (node->ref_count == 0) release_owned(node);
    return free_node(node);
}

}  // namespace gex94::api
