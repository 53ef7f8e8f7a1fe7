#pragma once
// The scene structure: creating and deleting nodes of every type, the scene's
// lists, the object / LOD / geogroup / geometry hierarchy, the DCS tree, the
// node chains of DCSs, indexed access to them, and the draw requests. Every
// structural edit goes to the board at once.
#include <cstdint>

#include "nodes.h"

gex_ZONE* gex_NewZone();
gex_VIEW* gex_NewView();
gex_DCS* gex_NewDCS();
gex_INSTANCE* gex_NewInstance();
gex_LIGHT* gex_NewLight();
gex_TEXTURE* gex_NewTexture();
gex_TEXMAP* gex_NewTexmap();
gex_MATERIAL* gex_NewMaterial();
gex_RAMP* gex_NewRamp();
gex_OBJECT* gex_NewObject();
gex_LOD* gex_NewLod();
gex_GEOGROUP* gex_NewGeogroup();
gex_GEOMETRY* gex_NewGeometry();

// A Delete also takes the node out of whatever still holds it (lists, DCS
// chain, DCS tree, hierarchy), telling the board, before its twin goes.
void gex_DeleteZone(gex_ZONE* zone);
void gex_DeleteView(gex_VIEW* view);
void gex_DeleteDCS(gex_DCS* dcs);
void gex_DeleteInstance(gex_INSTANCE* instance);
void gex_DeleteLight(gex_LIGHT* light);
void gex_DeleteTexture(gex_TEXTURE* texture);
void gex_DeleteTexmap(gex_TEXMAP* texmap);
void gex_DeleteTexMap(gex_TEXMAP* texmap);  // the name in soard to soark
void gex_DeleteMaterial(gex_MATERIAL* material);
void gex_DeleteRamp(gex_RAMP* ramp);
void gex_DeleteObject(gex_OBJECT* object);
void gex_DeleteLod(gex_LOD* lod);
void gex_DeleteGeogroup(gex_GEOGROUP* geogroup);
void gex_DeleteGeometry(gex_GEOMETRY* geometry);

// ---- Scene lists (owner handle 0: the scene has no twin)

void gex_AddZoneToScene(gex_ZONE* zone);
void gex_RemoveZoneFromScene(gex_ZONE* zone);
void gex_AddViewToScene(gex_VIEW* view);
void gex_RemoveViewFromScene(gex_VIEW* view);
void gex_AddDCSToScene(gex_DCS* dcs);
void gex_RemoveDCSFromScene(gex_DCS* dcs);

// ---- Object hierarchy

// Nonzero when the LOD is in the object's list afterwards.
int gex_AddLodToObject(gex_OBJECT* object, gex_LOD* lod);
void gex_RemoveLodFromObject(gex_OBJECT* object, gex_LOD* lod);
void gex_AddGeogroupToLod(gex_LOD* lod, gex_GEOGROUP* geogroup);
void gex_RemoveGeogroupFromLod(gex_LOD* lod, gex_GEOGROUP* geogroup);
void gex_AddGeometryToGeogroup(gex_GEOGROUP* geogroup, gex_GEOMETRY* geometry);
void gex_RemoveGeometryFromGeogroup(gex_GEOGROUP* geogroup, gex_GEOMETRY* geometry);

// ---- DCS tree

// Makes child the last child of parent (pruning it from an old parent
// first). A DCS is never linked under itself or its own descendant.
void gex_AddDCSToDCS(gex_DCS* parent, gex_DCS* child);
void gex_RemoveDCSFromDCS(gex_DCS* parent, gex_DCS* child);

// ---- Node chains of DCSs

// Puts the node at the head of the DCS's chain; 1, or 0 after a warning (a
// NULL argument, or a node that is already on a chain).
int addNodeToDCS(gex_DCS* dcs, gex_chain_node* node);
int gex_AddInstanceToDCS(gex_DCS* dcs, gex_INSTANCE* instance);
int gex_RemoveNodeFromDCS(gex_DCS* dcs, gex_chain_node* node);
int gex_RemoveInstanceFromDCS(gex_DCS* dcs, gex_INSTANCE* instance);

// ---- Indexed access (from 0; gex_GetDCSInstance from 1); no cursor moves

gex_ZONE* gex_GetSceneZone(int n);
gex_VIEW* gex_GetSceneView(int n);
gex_DCS* gex_GetSceneDCS(int n);
gex_DCS* gex_GetDCSChildDCS(gex_DCS* dcs, int n);
gex_DCS* gex_GetDCSParentDCS(gex_DCS* dcs);
gex_INSTANCE* gex_GetDCSInstance(gex_DCS* dcs, int n);
gex_LOD* gex_GetObjectLod(gex_OBJECT* object, int n);
gex_GEOGROUP* gex_GetLodGeogroup(gex_LOD* lod, int n);
gex_GEOMETRY* gex_GetGeogroupGeometry(gex_GEOGROUP* geogroup, int n);

// ---- Drawing

// Waits for the previous frame's acknowledgement, then asks for a frame.
int gex_DrawScene();
// Nonzero when the previous frame has been acknowledged.
int gex_DrawSceneComplete();
void gex_WaitSceneComplete();

namespace gex {
// Takes a node out of every structure that holds it or that it owns, with
// the board told of each removal; used before a node is freed.
void detach_node(gex_node* node);
}  // namespace gex
