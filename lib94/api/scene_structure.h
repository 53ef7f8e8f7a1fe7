/*
 * Declares the calls with which a program builds and draws a scene. The zone and view calls name
 * no scene, so they work on one held by the library. A zone refers to a root DCS and a lighting
 * model, a DCS carries one generic node, and an instance refers to its object, materials and
 * textures. The setters return nothing, so a rejected call does not show in a return value.
 */
#pragma once
// The structure of a scene: the scene record's zone and view lists, zones,
// views, the DCS tree, instances, lighting models and lights, and drawing.
#include "lib94/nodes/nodes.h"

namespace gex94 {

// ---- Scene record
void gex_AddZoneToScene(gex_ZONE* zone);
void gex_AddViewToScene(gex_VIEW* view);
void gex_RemoveZoneFromScene(gex_ZONE* zone);
void gex_RemoveViewFromScene(gex_VIEW* view);
// The caller passes no position, so the library keeps it: call this once, then
// gex_GetSceneNextZone repeatedly, and do not start a second walk inside the first.
gex_ZONE* gex_GetSceneFirstZone();
gex_ZONE* gex_GetSceneNextZone();

// ---- Zones
gex_ZONE* gex_NewZone();
void gex_DeleteZone(gex_ZONE* zone);
void gex_SetZoneRootDcs(gex_ZONE* zone, gex_DCS* dcs);
gex_DCS* gex_GetZoneRootDcs(gex_ZONE* zone);
void gex_SetZoneLmodel(gex_ZONE* zone, gex_LMODEL* lmodel);
gex_LMODEL* gex_GetZoneLmodel(gex_ZONE* zone);
void gex_SetZoneEnable(gex_ZONE* zone, int flag);
int gex_GetZoneEnable(gex_ZONE* zone);

// ---- Views
gex_VIEW* gex_NewView();
void gex_DeleteView(gex_VIEW* view);
// Membership in a view is set apart from membership in the scene, which has its own add and remove
// calls.
void gex_AddZoneToView(gex_VIEW* view, gex_ZONE* zone);
void gex_RemoveZoneFromView(gex_VIEW* view, gex_ZONE* zone);
void gex_SetViewMatrix(gex_VIEW* view, const gex_MATRIX m);
void gex_GetViewMatrix(gex_VIEW* view, gex_MATRIX m);
void gex_SetViewClipplanes(gex_VIEW* view, float hither, float yon);
void gex_GetViewClipplanes(gex_VIEW* view, float* hither, float* yon);
void gex_SetViewBackGround(gex_VIEW* view, float r, float g, float b);
void gex_GetViewBackGround(gex_VIEW* view, float* r, float* g, float* b);
// The underscores matter where windows.h is included, because it defines near and far as macros.
void gex_SetViewFog(gex_VIEW* view, int mode, float r, float g, float b, float near_, float far_);
void gex_GetViewFog(gex_VIEW* view, int* mode, float* r, float* g, float* b, float* near_, float* far_);
void gex_SetViewProjn(gex_VIEW* view, float x_size, float y_size, float x0, float y0, float x1, float y1, float zeye);
// The outputs come in the order of the gex_SetViewProjn inputs. All seven are floats, so the
// compiler does not catch swapped arguments.
void gex_GetViewProjn(gex_VIEW* view, float* x_size, float* y_size, float* x0, float* y0, float* x1, float* y1,
                      float* zeye);

// ---- DCS nodes
gex_DCS* gex_NewDCS();
void gex_DeleteDCS(gex_DCS* dcs);
// One child and one sibling pointer are enough for several children: for a parent of A, B and C,
// the parent gives A as child, A gives B as sibling and B gives C.
void gex_GetDcsLinkage(gex_DCS* dcs, gex_DCS** back, gex_DCS** child, gex_DCS** sibling);
void gex_SetDcsNode(gex_DCS* dcs, gex_node* node);
gex_node* gex_GetDcsNode(gex_DCS* dcs);
// gex_GetDcsNode hands back a plain gex_node*, so a caller needs this type before casting it.
int gex_GetDcsNodeType(gex_DCS* dcs);
void gex_SetDcsMatrix(gex_DCS* dcs, const gex_MATRIX m);
void gex_GetDcsMatrix(gex_DCS* dcs, gex_MATRIX m);
void gex_SetDcsNodeEnable(gex_DCS* dcs, int on);
void gex_SetDcsSubtreeEnable(gex_DCS* dcs, int on);
int gex_GetDcsNodeEnable(gex_DCS* dcs);
int gex_GetDcsSubtreeEnable(gex_DCS* dcs);
// Edition L only; elsewhere they do nothing and give 0.
void gex_SetDcsNodeTraversal(gex_DCS* dcs, int word);
int gex_GetDcsNodeTraversal(gex_DCS* dcs);
void gex_NestDCS(gex_DCS* parent, gex_DCS* child);
void gex_LinkDCS(gex_DCS* sis, gex_DCS* bro);
void gex_PruneDCS(gex_DCS* dcs);

// ---- Instances
gex_INSTANCE* gex_NewInstance();
void gex_DeleteInstance(gex_INSTANCE* inst);
void gex_SetInstanceObject(gex_INSTANCE* inst, gex_OBJECT* object);
gex_OBJECT* gex_GetInstanceObject(gex_INSTANCE* inst);
void gex_SetInstForceLOD(gex_INSTANCE* inst, gex_LOD* lod);
gex_LOD* gex_GetInstForceLOD(gex_INSTANCE* inst);
void gex_SetInstanceFrontMtl(gex_INSTANCE* inst, gex_MATERIAL* mtl);
void gex_SetInstanceBackMtl(gex_INSTANCE* inst, gex_MATERIAL* mtl);
// The getters shorten Instance to Inst in their names, while the matching setters spell it out.
gex_MATERIAL* gex_GetInstFrontMtl(gex_INSTANCE* inst);
gex_MATERIAL* gex_GetInstBackMtl(gex_INSTANCE* inst);
void gex_SetInstanceFrontTex(gex_INSTANCE* inst, gex_TEXTURE* tex);
void gex_SetInstanceBackTex(gex_INSTANCE* inst, gex_TEXTURE* tex);
gex_TEXTURE* gex_GetInstFrontTex(gex_INSTANCE* inst);
gex_TEXTURE* gex_GetInstBackTex(gex_INSTANCE* inst);
void gex_SetInstBillboard(gex_INSTANCE* inst, int flag);
void gex_SetInstIntersect(gex_INSTANCE* inst, int flag);
int gex_GetInstBillboard(gex_INSTANCE* inst);
int gex_GetInstIntersect(gex_INSTANCE* inst);

// ---- Lighting models and lights
gex_LMODEL* gex_NewLmodel();
void gex_DeleteLmodel(gex_LMODEL* lmodel);
void gex_AddLightToLmodel(gex_LMODEL* lmodel, gex_LIGHT* light);
void gex_RemoveLightFromLmodel(gex_LMODEL* lmodel, gex_LIGHT* light);
gex_LIGHT* gex_GetLmodelFirstLight(gex_LMODEL* lmodel);
// Takes only the model and no current light, so here too the position is not the caller's: finish
// one walk over a model before starting another.
gex_LIGHT* gex_GetLmodelNextLight(gex_LMODEL* lmodel);
gex_LIGHT* gex_NewLight();
void gex_DeleteLight(gex_LIGHT* light);
void gex_SetLightType(gex_LIGHT* light, int type);
int gex_GetLightType(gex_LIGHT* light);
void gex_SetLightColor(gex_LIGHT* light, float r, float g, float b);
void gex_GetLightColor(gex_LIGHT* light, float* r, float* g, float* b);
void gex_SetLightRadii(gex_LIGHT* light, float a, float b);
void gex_GetLightRadii(gex_LIGHT* light, float* a, float* b);
void gex_SetLightUmbra(gex_LIGHT* light, float a, float b);
void gex_GetLightUmbra(gex_LIGHT* light, float* a, float* b);

// ---- Drawing
void gex_DrawScene(int arg);
int gex_DrawSceneComplete();
void gex_WaitSceneComplete();

}  // namespace gex94
