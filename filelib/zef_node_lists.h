#pragma once
// Where each node kind lives in a geometry's data record: head, tail and
// count, or nothing when the geometry's type does not carry that kind.
#include <cstdint>

#include "filelib/zef_model.h"

template <class Node>
struct zef_node_list {
    Node** head = nullptr;
    Node** tail = nullptr;
    std::int32_t* count = nullptr;
    explicit operator bool() const { return head != nullptr; }
};

zef_node_list<zefVertex> zef_vertices_of(zefGeometry* geometry);
zef_node_list<zefVertList> zef_connections_of(zefGeometry* geometry);
zef_node_list<zefSphereNode> zef_spheres_of(zefGeometry* geometry);
zef_node_list<zefLineNode> zef_line_nodes_of(zefGeometry* geometry);
zef_node_list<zefTextNode> zef_text_nodes_of(zefGeometry* geometry);

// The same, chosen by the node type.
inline zef_node_list<zefVertex> zef_nodes_of(zefGeometry* g, const zefVertex*) { return zef_vertices_of(g); }
inline zef_node_list<zefVertList> zef_nodes_of(zefGeometry* g, const zefVertList*) { return zef_connections_of(g); }
inline zef_node_list<zefSphereNode> zef_nodes_of(zefGeometry* g, const zefSphereNode*) { return zef_spheres_of(g); }
inline zef_node_list<zefLineNode> zef_nodes_of(zefGeometry* g, const zefLineNode*) { return zef_line_nodes_of(g); }
inline zef_node_list<zefTextNode> zef_nodes_of(zefGeometry* g, const zefTextNode*) { return zef_text_nodes_of(g); }

// The head lookup's name, which its wrong-type message carries.
inline const char* zef_head_lookup_name(const zefVertex*) { return "zefGetVertexHead"; }
inline const char* zef_head_lookup_name(const zefVertList*) { return "zefGetVertListHead"; }
inline const char* zef_head_lookup_name(const zefSphereNode*) { return "zefGetSphereListHead"; }
inline const char* zef_head_lookup_name(const zefLineNode*) { return "zefGetLineListHead"; }
inline const char* zef_head_lookup_name(const zefTextNode*) { return "zefGetTextListHead"; }

// Frees one node that is in no list: its block loses a member (and goes
// when none is left), or the node goes by itself.
template <class Node>
void zef_release_node(Node* node) {
    if (node->block) {
        if (--node->block->count <= 0) delete node->block;
    } else {
        delete node;
    }
}
