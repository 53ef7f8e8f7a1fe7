#pragma once
// Functions of the QTV board family: texture scrolling, the DCS traversal
// word and articulations, dirty-node flushing, effects, fast pixel picking,
// redraw, the application word, morphing, effect texels, lighting masks.
// None of them traces or checks tags.
#include <cstdint>

#include "nodes.h"

// Kinds of DCS articulation, kept in bits 24-27 of the traversal word.
enum gex_ARTICULATION : std::int32_t {
    gex_artic_matrix = 0,
    gex_artic_x_axis = 1,
    gex_artic_y_axis = 2,
    gex_artic_z_axis = 3,
    gex_artic_quaternion = 4,
};

// Words of DCS entries one articulation record carries, and what an entry
// of each kind costs.
constexpr int gex_articulation_budget = 120;
constexpr int gex_articulation_cost(std::int32_t kind) { return kind == 0 ? 13 : kind == 4 ? 9 : 6; }

struct gex_EXPLOSION_EFFECT_INFO {
    float x, y, z;
    std::int32_t type;
    gex_TEXTURE* tex;
};

extern float sectx;
extern float secty;

void gex_SetTextureScroll(gex_TEXTURE* texture, float u0, float v0, float rate_u, float rate_v);
void gex_SetGeomScaleFactor(float scale);

void gex_SetDCSTraversal(gex_DCS* dcs, std::int32_t word);
void gex_SetDCSTraversalBit(gex_DCS* dcs, int on, std::int32_t bit);
void gex_SetDCSExplodeGeo(gex_DCS* dcs, int on);
void gex_SetDCSIgnoreGeo(gex_DCS* dcs, int on);
void gex_SetDCSInheritLmodel(gex_DCS* dcs, int on);
void gex_SetDCSForceEvalLmodel(gex_DCS* dcs, int on);

void gex_SetMaterialDitherZ(gex_MATERIAL* material, float value);
void gex_SetMaterialFogImmunity(gex_MATERIAL* material, std::int32_t immunity);

void gex_SetDCSArticulation(gex_DCS* dcs, std::int32_t kind);
std::int32_t gex_GetDCSArticulation(gex_DCS* dcs);
void gex_SetDCSXAxis(gex_DCS* dcs, float a, float b);
void gex_SetDCSYAxis(gex_DCS* dcs, float a, float b);
void gex_SetDCSZAxis(gex_DCS* dcs, float a, float b);
// soarg and soari's names of the three axis setters.
void gex_SetDCSSXAxis(gex_DCS* dcs, float a, float b);
void gex_SetDCSSYAxis(gex_DCS* dcs, float a, float b);
void gex_SetDCSZXAxis(gex_DCS* dcs, float a, float b);
float* gex_SetDCSQuaternion(gex_DCS* dcs, const float q[4], const float t[3]);
// Sends the articulations of a NULL-terminated array of DCSs in records of
// at most gex_articulation_budget words of entries.
void gex_FlushDCSArticulations(gex_DCS** list);

gex_node** gex_TouchNode(gex_node** slot, gex_node* node);
int gex_FlushNodes(gex_node** list);

// Sends the 80-byte install-effect record: effect, the node's board handle,
// word, the thirteen words in order, and four zero words.
void gex_install_sfx(std::int32_t effect, gex_node* node, std::int32_t word, std::int32_t ignored,
                     const std::int32_t words[13]);
void gex_KillEffectAtDCS(gex_DCS* dcs);
void gex_Damagize(gex_node* node, gex_node* other);
void gex_UnDamagize(gex_node* node);
void gex_Punchize(gex_node* node);
void gex_Geometrize(gex_node* node, std::int32_t value);
void gex_RandomTable(const std::uint8_t* table);  // 4096 bytes, or NULL to reset
void gex_Gamma(const std::uint8_t* table);        // 256 bytes
std::int32_t gex_FreeMemory();
void gex_SetMinRetraces(int n);

void gex_SetSectPixel(float x, float y, float range, std::int32_t mask);
gex_INSTANCE* gex_RapidSectPixel(float x, float y, float range, std::int32_t mask, float* r1, float* r2, float* r3,
                                 gex_DCS** dcs, gex_GEOGROUP** geogroup, gex_GEOMETRY** geometry);

void gex_RedrawScene();

void gex_PutAppSpecific(gex_node* node, void* word);
void* gex_GetAppSpecific(gex_node* node);

void gex_MorphObject(gex_node* a, gex_node* b, gex_node* c, std::int32_t ignored, std::int32_t w1, std::int32_t w2);
void gex_MorphGeometry(gex_node* a, gex_node* b, gex_node* c, std::int32_t ignored, std::int32_t w1, std::int32_t w2);

// Sends 256 x 256 board texels for the texmap with mode 2.
void gex_SFXTexels2D(gex_TEXMAP* texmap, const std::uint32_t* texels);
void gex_FakeTextureSize(gex_TEXTURE* texture, std::int32_t size, std::int32_t offset);

void gex_SetDCSLightingMask(gex_DCS* dcs, std::int32_t mask);
std::int32_t gex_GetDCSLightingMask(gex_DCS* dcs);
void gex_SetLightLightingMask(gex_LIGHT* light, std::int32_t mask);
std::int32_t gex_GetLightLightingMask(gex_LIGHT* light);
