#pragma once
// Chains of vertex and connection blocks, eight items to a block.
#include "lib94/nodes/nodes.h"

namespace gex94::api {

void free_vertex_chain(gex_VERTBLOCK* first);
void free_connection_chain(gex_CONNBLOCK* first);

// The sum of the blocks' counts; 0 for an empty chain.
int vertex_count(const gex_VERTBLOCK* first);
int connection_count(const gex_CONNBLOCK* first);

}  // namespace gex94::api
