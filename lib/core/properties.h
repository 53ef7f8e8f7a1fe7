#pragma once
// The Set and Get functions of the library's interface. Setters change the
// host record only: the board sees the values with the node's next flush.
// The exceptions that send at once are marked.
#include <cstdint>

#include "nodes.h"

extern std::int32_t render_properties[16][2];
extern std::int32_t pipes[8][4];

// ---- render properties (sent at once)
void gex_SetRenderProperty(int index, std::int32_t property, std::int32_t value);
std::int32_t gex_GetRenderProperty(int index, std::int32_t* value);
void gex_ClearRenderProperties();

// ---- DCS
void gex_SetDCSMatrix(gex_DCS* dcs, const gex_MATRIX matrix);
float (*gex_GetDCSMatrix(gex_DCS* dcs))[4];
void gex_SetDCSReorientAxes(gex_DCS* dcs, int axes);
int gex_GetDCSReorientAxes(gex_DCS* dcs);
void gex_SetDCSZone(gex_DCS* dcs, gex_ZONE* zone);
gex_ZONE* gex_GetDCSZone(gex_DCS* dcs);

// ---- zone. A view's zone bit is its `view_id` mask: the n-th view owns bit
// n mod 32 of `view_enable`, and the board draws a zone in a view when
// view_enable & view_id is nonzero.
void gex_SetZoneAllViewsOn(gex_ZONE* zone);
void gex_SetZoneAllViewsOff(gex_ZONE* zone);
void gex_SetZoneViewOn(gex_ZONE* zone, gex_VIEW* view);
void gex_SetZoneViewOff(gex_ZONE* zone, gex_VIEW* view);
int gex_GetZoneView(gex_ZONE* zone, gex_VIEW* view);
void gex_SetZoneBitmask(gex_ZONE* zone, std::int32_t mask);
std::int32_t gex_GetZoneBitmask(gex_ZONE* zone);

// ---- instance
void gex_SetInstanceObject(gex_INSTANCE* instance, gex_OBJECT* object);
gex_OBJECT* gex_GetInstanceObject(gex_INSTANCE* instance);
void gex_SetInstanceForceLOD(gex_INSTANCE* instance, gex_LOD* lod);
gex_LOD* gex_GetInstanceForceLOD(gex_INSTANCE* instance);
void gex_SetInstanceVisibility(gex_INSTANCE* instance, std::int32_t flag);
std::int32_t gex_GetInstanceVisibility(gex_INSTANCE* instance);
void gex_SetInstanceIntersect(gex_INSTANCE* instance, std::int32_t mode);
std::int32_t gex_GetInstanceIntersect(gex_INSTANCE* instance);
void gex_SetInstanceSectMask(gex_INSTANCE* instance, std::int32_t mask);
std::int32_t gex_GetInstanceSectMask(gex_INSTANCE* instance);
void gex_SetInstanceFrontMaterial(gex_INSTANCE* instance, gex_MATERIAL* material);
gex_MATERIAL* gex_GetInstanceFrontMaterial(gex_INSTANCE* instance);
void gex_SetInstanceBackMaterial(gex_INSTANCE* instance, gex_MATERIAL* material);
gex_MATERIAL* gex_GetInstanceBackMaterial(gex_INSTANCE* instance);

// ---- object. soar keeps 16 ranges; the older builds keep one range per
// object and its copy in `lod_transitions` (the one-argument getter).
void gex_SetObjectLodRange(gex_OBJECT* object, int index, float range);
float gex_GetObjectLodRange(gex_OBJECT* object, int index);
float gex_GetObjectLodRange(gex_OBJECT* object);
void gex_SetObjectLodHotSpot(gex_OBJECT* object, float x, float y, float z);
void gex_GetObjectLodHotSpot(gex_OBJECT* object, float* x, float* y, float* z);
void gex_SetObjectLodFadeRange(gex_OBJECT* object, float range);
float gex_GetObjectLodFadeRange(gex_OBJECT* object);
void gex_InvalidateObjectLodRanges(gex_OBJECT* object);

// ---- light
void gex_SetLightDCS(gex_LIGHT* light, gex_DCS* dcs);  // edits the DCS chains at once
gex_DCS* gex_GetLightDCS(gex_LIGHT* light);
void gex_SetLightType(gex_LIGHT* light, std::int32_t type);
std::int32_t gex_GetLightType(gex_LIGHT* light);
void gex_SetLightColor(gex_LIGHT* light, float r, float g, float b);
void gex_GetLightColor(gex_LIGHT* light, float* r, float* g, float* b);
void gex_SetLightRadii(gex_LIGHT* light, float r0, float r1);
void gex_GetLightRadii(gex_LIGHT* light, float* r0, float* r1);
void gex_SetLightUmbra(gex_LIGHT* light, float u0, float u1);
void gex_GetLightUmbra(gex_LIGHT* light, float* u0, float* u1);

// ---- view
void gex_ViewShare(gex_VIEW* view, gex_VIEW* sharer);
void gex_SetViewDCS(gex_VIEW* view, gex_DCS* dcs);  // edits the DCS chains at once
gex_DCS* gex_GetViewDCS(gex_VIEW* view);
void gex_SetViewClipPlanes(gex_VIEW* view, float hither, float yon);
void gex_GetViewClipPlanes(gex_VIEW* view, float* hither, float* yon);
void gex_SetViewBackGround(gex_VIEW* view, float r, float g, float b);
void gex_GetViewBackGround(gex_VIEW* view, float* r, float* g, float* b);
void gex_SetViewFog(gex_VIEW* view, std::int32_t enable, float f1, float f2, float f3, float f4, float f5);
void gex_GetViewFog(gex_VIEW* view, std::int32_t* enable, float* g0, float* g1, float* g2, float* g3, float* g4);
void gex_SetViewPipe(gex_VIEW* view, int pipe);
int gex_GetViewPipe(gex_VIEW* view);
void gex_SetViewPort(gex_VIEW* view, float x0, float y0, float x1, float y1);
void gex_GetViewPort(gex_VIEW* view, float* x0, float* y0, float* x1, float* y1);
void gex_SetViewProjection(gex_VIEW* view, float x0, float y0, float x1, float y1, float zeye);
void gex_GetViewProjection(gex_VIEW* view, float* x0, float* y0, float* x1, float* y1, float* zeye);

// ---- pipe windows
void gex_SetPipeWindow(int pipe, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
void gex_GetPipeWindow(int pipe, std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1);

// ---- material
void gex_SetMaterialAmbient(gex_MATERIAL* material, float r, float g, float b);
void gex_GetMaterialAmbient(gex_MATERIAL* material, float* r, float* g, float* b);
void gex_SetMaterialEmissive(gex_MATERIAL* material, float r, float g, float b);
void gex_GetMaterialEmissive(gex_MATERIAL* material, float* r, float* g, float* b);
void gex_SetMaterialDiffuse(gex_MATERIAL* material, float r, float g, float b);
void gex_GetMaterialDiffuse(gex_MATERIAL* material, float* r, float* g, float* b);
void gex_SetMaterialSpecular(gex_MATERIAL* material, float r, float g, float b, float exponent);
void gex_GetMaterialSpecular(gex_MATERIAL* material, float* r, float* g, float* b, float* exponent);
void gex_SetMaterialOpacity(gex_MATERIAL* material, float a, float b, float c);
void gex_GetMaterialOpacity(gex_MATERIAL* material, float* a, float* b, float* c);
void gex_SetMaterialTexture(gex_MATERIAL* material, gex_TEXTURE* texture);
gex_TEXTURE* gex_GetMaterialTexture(gex_MATERIAL* material);
void gex_SetmaterialRamp(gex_MATERIAL* material, gex_RAMP* ramp);
gex_RAMP* gex_GetMaterialRamp(gex_MATERIAL* material);

// ---- ramp
void gex_SetRampComponents(gex_RAMP* ramp, float r0, float g0, float b0, float r1, float g1, float b1);
void gex_GetRampComponents(gex_RAMP* ramp, float* r0, float* g0, float* b0, float* r1, float* g1, float* b1);

// ---- texture
void gex_SetTextureProperty(gex_TEXTURE* texture, std::int32_t property, std::int32_t value);
std::int32_t gex_GetTextureProperty(gex_TEXTURE* texture, std::int32_t property);
void gex_SetTextureTexmap(gex_TEXTURE* texture, gex_TEXMAP* texmap);
gex_TEXMAP* gex_GetTextureTexmap(gex_TEXTURE* texture);

// ---- texmap
void gex_SetTexmapEdgeSize(gex_TEXMAP* texmap, std::int32_t u, std::int32_t v);
void gex_GetTexmapEdgeSize(gex_TEXMAP* texmap, std::int32_t* u, std::int32_t* v);
void gex_SetTexmapTexelSize(gex_TEXMAP* texmap, std::int32_t bits);
std::int32_t gex_GetTexmapTexelSize(gex_TEXMAP* texmap);
void gex_InvalidateTexels(gex_TEXMAP* texmap);
void gex_GetTexmapTexels2D(gex_TEXMAP* texmap, void* texels, int u, int v);
// Sends u x v board texel words at once (at most one 256 x 256 map).
void gex_TexmapTexels2D(gex_TEXMAP* texmap, const std::uint32_t* texels, int u, int v, int bits_per_texel);
// Converts `count` source texels (of the texmap's bits_per_texel bytes) into
// the staging block from texel word `first` on; the piece that completes a
// 64 x 64, 128 x 64, 128 x 128 or 256 x 256 map sends the map. Pieces and
// maps beyond the 65536-texel block are refused with a message.
void gex_UpdateTexmapTexels2D(gex_TEXMAP* texmap, const void* texels, int first, int count);

// ---- geogroup
void gex_SetGeogroupFrontMaterial(gex_GEOGROUP* geogroup, gex_MATERIAL* material);
gex_MATERIAL* gex_GetGeogroupFrontMaterial(gex_GEOGROUP* geogroup);
void gex_SetGeogroupBackMaterial(gex_GEOGROUP* geogroup, gex_MATERIAL* material);
gex_MATERIAL* gex_GetGeogroupBackMaterial(gex_GEOGROUP* geogroup);
void gex_SetGeogroupMaterialLockOn(gex_GEOGROUP* geogroup);
void gex_SetGeogroupMaterialLockOff(gex_GEOGROUP* geogroup);
std::int32_t gex_GetGeogroupMaterialLock(gex_GEOGROUP* geogroup);
void gex_SetGeogroupDecalDisplace(gex_GEOGROUP* geogroup, int n);
int gex_GetGeogroupDecalDisplace(gex_GEOGROUP* geogroup);
void gex_SetGeogroupWireframe(gex_GEOGROUP* geogroup, int on);
int gex_GetGeogroupWireframe(gex_GEOGROUP* geogroup);

// ---- geometry
void gex_SetGeometryGeoType(gex_GEOMETRY* geometry, std::int32_t type);
std::int32_t gex_GetGeometryGeoType(gex_GEOMETRY* geometry);
void gex_SetGeometryVertexType(gex_GEOMETRY* geometry, std::int32_t type);
std::int32_t gex_GetGeometryVertexType(gex_GEOMETRY* geometry);
void gex_SetGeometryNumVertices(gex_GEOMETRY* geometry, std::int32_t count);
std::int32_t gex_GetGeometryNumVertices(gex_GEOMETRY* geometry);
void gex_SetGeometryDice(gex_GEOMETRY* geometry, std::int16_t u, std::int16_t v);
void gex_GetGeometryDice(gex_GEOMETRY* geometry, std::int16_t* u, std::int16_t* v);
void gex_OptimiseGeometry(gex_GEOMETRY* geometry);
// Copies the text (the geometry owns the copy) and sends it at once.
void gex_SetGeometryText(gex_GEOMETRY* geometry, const char* text);
char* gex_GetGeometryText(gex_GEOMETRY* geometry);
// Vertex transfers (at once) with the floats per vertex of the geometry's
// vertex type; 1 when the board answered.
int gex_UpdateGeometryVertices(gex_GEOMETRY* geometry, const float* data, int vertex0, int count);
void gex_GetGeometryVertices(gex_GEOMETRY* geometry, float* data, int vertex0, int count);
// `count` items of `polysize` vertex indices; a strip (polysize 3 or 4)
// sends count + 2 or 2 x count + 2 indices.
int gex_AddGeometryConnections(gex_GEOMETRY* geometry, const std::int32_t* data, int count, int polysize);
int gex_AddGeometryStrip(gex_GEOMETRY* geometry, const std::int32_t* data, int count, int polysize);
