#pragma once
// Board twins of nodes: creating, flushing and deleting them, and the flush of
// each node type with its node references replaced by board handles.
#include "lib/core/nodes.h"

// Creates the node's twin; the board's handle lands in `remote`. The create
// record names the node by its host id. A reply with another action, or one
// that is not exactly one handle word, ends the program.
void hyperloom_create(gex_node* node);
// Deletes the node's twin; the caller frees the node afterwards.
void hyperloom_delete(gex_node* node);
// Sends the node's image (from `remote` to its end) and marks it clean. `size`
// is the node's size; the image follows the type's layout in the build.
void hyperloom_flush(gex_node* node, int size);

// Create and delete of local-only types: number the node, send nothing.
void null_create(gex_node* node);
void null_delete(gex_node* node);

// Flush by type. The node itself is never changed (except `clean`): the
// board handles of its references go into the image only.
void gex_FlushDCS(gex_DCS* dcs);
void gex_FLushView(gex_VIEW* view);
void gex_FlushLight(gex_LIGHT* light);
void gex_FlushZone(gex_ZONE* zone);
void gex_FlushMaterial(gex_MATERIAL* material);
void gex_FlushRamp(gex_RAMP* ramp);
void gex_FlushTexture(gex_TEXTURE* texture);
void gex_FlushTexmap(gex_TEXMAP* texmap);
void gex_FlushInstance(gex_INSTANCE* instance);
void gex_FlushObject(gex_OBJECT* object);
void gex_FlushLod(gex_LOD* lod);
void gex_FlushGeogroup(gex_GEOGROUP* geogroup);
void gex_FlushGeometry(gex_GEOMETRY* geometry);
