#pragma once
// Fields of live nodes that name another node (an instance's object, a
// material's texture, ...). When a node is deleted, every such field that
// names it is cleared, so no record keeps a pointer to freed memory and a
// later flush sends 0 for it.
#include "nodes.h"

namespace gex {

// Clears every reference to `gone` held by the live nodes; returns how many.
int forget_references_to(const gex_node* gone);

}  // namespace gex
