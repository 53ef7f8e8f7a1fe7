#pragma once
// Geometry nodes and their vertex and connection chains.
#include "lib94/nodes/nodes.h"

namespace gex94 {

gex_GEOMETRY* gex_NewGeometry();
void gex_DeleteGeometry(gex_GEOMETRY* geometry);
void gex_SetGeometryGeotype(gex_GEOMETRY* geometry, int type);
int gex_GetGeometryGeotype(gex_GEOMETRY* geometry);

// A chain of blocks for n vertices (connections), linked item to item. NULL
// (latched) for n <= 0 or when memory runs out; a partial chain is freed.
gex_VERTBLOCK* gex_NewVertexList(int n);
gex_CONNBLOCK* gex_NewConnectionList(int n);

// Sends both chains to the board and hands them to the geometry, which frees
// the chains it held before. 1 on success; on failure the chains stay the
// caller's.
int gex_SetGeometryVertices(gex_GEOMETRY* geometry, gex_VERTBLOCK* vertices, gex_CONNBLOCK* connections);

int gex_GetGeometryNumVertices(gex_GEOMETRY* geometry);
int gex_GetGeometryNumConnections(gex_GEOMETRY* geometry);
// The index-th item, counting from 0; NULL (latched) beyond the end and for
// a negative index.
s_gex94vertex* gex_GetGeometryVertex(gex_GEOMETRY* geometry, int index);
s_gex94connection* gex_GetGeometryConnection(gex_GEOMETRY* geometry, int index);

}  // namespace gex94
