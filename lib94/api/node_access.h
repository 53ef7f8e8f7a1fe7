#pragma once
// What every interface operation of the library does around its own work:
// the error latch, unhiding a node before touching it, the flush on set and
// counted references.
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_creation.h"
#include "lib94/nodes/nodes.h"

namespace gex94::api {

inline bool library_ok() { return gex_ok_flag != 0; }

// Runs the node's unhide operation when it is hidden.
inline void unhide(gex_node* node) {
    if (node && node->hidden && node->unhide) node->unhide(node);
}

// Sends the node when the update mode asks for it.
inline void flush_on_set(gex_node* node) {
    if (node && the_scene.update_mode == 2 && node->flush) node->flush(node);
}

inline void take_reference(gex_node* node) {
    if (node) ++node->ref_count;
}
using gex94::drop_reference;

// Drops the old value's reference, stores the new value, takes its reference.
template <class T>
void move_reference(T*& slot, T* value) {
    drop_reference(slot);
    slot = value;
    take_reference(value);
}

// The guard of a setter or getter: the node, unhidden, when the library is OK
// and the node is given; NULL otherwise (a NULL node latches `null_message`).
template <class T>
T* usable(T* node, const char* null_message) {
    if (!library_ok()) return nullptr;
    if (!node) {
        gex_latch_error("%s", null_message);
        return nullptr;
    }
    unhide(node);
    return node;
}

// Writes a result through an out argument that may be missing.
template <class T>
void put(T* out, T value) {
    if (out) *out = value;
}

// A creator of the interface: NULL while the library is not OK.
template <class T>
T* create_node(gex94_TYPE type, gex_node_init init) {
    if (!library_ok()) return nullptr;
    return static_cast<T*>(new_node(node_size(type), type, init));
}

// Every gex_Delete... is delete_node (node_creation.h) with the drop of the
// references its node type holds.
using gex94::delete_node;

}  // namespace gex94::api
