#pragma once
// Materials, texture maps, textures and colour ramps.
#include <cstdint>
#include <vector>

#include "lib94/nodes/nodes.h"

namespace gex94 {

gex_MATERIAL* gex_NewMaterial();
void gex_DeleteMaterial(gex_MATERIAL* material);
void gex_SetMtlEmissive(gex_MATERIAL* m, float r, float g, float b);
void gex_SetMtlAmbient(gex_MATERIAL* m, float r, float g, float b);
void gex_SetMtlDiffuse(gex_MATERIAL* m, float r, float g, float b);
void gex_SetMtlOpacity(gex_MATERIAL* m, float r, float g, float b);
void gex_GetMtlEmissive(gex_MATERIAL* m, float* r, float* g, float* b);
void gex_GetMtlAmbient(gex_MATERIAL* m, float* r, float* g, float* b);
void gex_GetMtlDiffuse(gex_MATERIAL* m, float* r, float* g, float* b);
void gex_GetMtlOpacity(gex_MATERIAL* m, float* r, float* g, float* b);
void gex_SetMtlSpecular(gex_MATERIAL* m, float r, float g, float b, float power);
void gex_GetMtlSpecular(gex_MATERIAL* m, float* r, float* g, float* b, float* power);
void gex_SetMaterialTexture(gex_MATERIAL* m, gex_TEXTURE* texture);
gex_TEXTURE* gex_GetMaterialTexture(gex_MATERIAL* m);

gex_TEXMAP* gex_NewTexmap();
void gex_DeleteTexmap(gex_TEXMAP* texmap);
// Sends the texels and gives them to the texture map, whose earlier buffer
// goes first. 1 on success; on failure the map is left without texels.
int gex_SetTexmapTexels(gex_TEXMAP* texmap, std::vector<std::uint32_t> texels, int u_size, int v_size, int mode);

gex_TEXTURE* gex_NewTexture();
void gex_DeleteTexture(gex_TEXTURE* texture);

// Editions L and D only: N has no ramps (the creator gives NULL there).
gex_RAMP* gex_NewRamp();
void gex_DeleteRamp(gex_RAMP* ramp);
void gex_SetRampColors(gex_RAMP* ramp, float r0, float g0, float b0, float r1, float g1, float b1);
void gex_GetRampColors(gex_RAMP* ramp, float* r0, float* g0, float* b0, float* r1, float* g1, float* b1);

}  // namespace gex94
