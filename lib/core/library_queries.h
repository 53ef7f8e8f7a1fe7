#pragma once
// The library's version and status queries, frame-store reads, intersection
// queries, the frame rate, the z-clear-only switch, the one-shot effect, the
// window stubs of the board family, the DCS nest and link of the older
// builds, and the texture-model switches.
#include <cstdint>

#include "lib/core/gex_qtv.h"
#include "lib/core/nodes.h"

// One switch for all views.
extern std::int32_t clear_only;

const char* gex_Version();
// The second of the two status words (nothing fills them).
std::int32_t* gex_Statistics();
std::int32_t* gex_Status();
// The 128-byte query block (nothing fills it).
void* gex_GetFrameStore(gex_VIEW* view, std::int32_t* xptr, std::int32_t* yptr);
// Row k of the `rows` rows from (x0, y0) lands at buffer word k x width.
void gex_ReadFrameStore(gex_VIEW* view, std::uint32_t* buffer, std::int32_t x0, std::int32_t y0, std::int32_t width,
                        std::int32_t rows);
int gex_SectVector(float x0, float y0, float z0, float x1, float y1, float z1, std::int32_t mask, float* x, float* y,
                   float* z, std::int32_t* r1, std::int32_t* r2, std::int32_t* r3);
int gex_SectPixel(gex_VIEW* view, std::int32_t x, std::int32_t y, std::int32_t third, float* hx, float* hy, float* hz,
                  std::int32_t* r1, std::int32_t* r2, std::int32_t* r3);
// The board waits 61 / rate retraces per frame (truncated).
void gex_SetFrameRate(float rate);
void gex_SetViewZClearOnly(gex_VIEW* view, std::int32_t flag);
std::int32_t gex_GetViewZClearOnly(gex_VIEW* view);
// Type 0 (an explosion at info's point, relative to the DCS) only.
int gex_Effect(std::int32_t type, gex_DCS* dcs, const gex_EXPLOSION_EFFECT_INFO* info);

void gex_SetWindowName(std::int32_t pipe, const char* name);
const char* gex_GetWindowName(std::int32_t pipe);
void gex_SetDesktopStereo(std::int32_t pipe, std::int32_t mode);
std::int32_t gex_GetDesktopStereo(std::int32_t pipe);

// Older builds: one DCS below another, and a DCS after another.
void gex_NestDcs(gex_DCS* parent, gex_DCS* child);
void gex_LinkDcs(gex_DCS* dcs, gex_DCS* next);

// soard to soark keep these entry points; they take any arguments and do nothing.
void gex_MorphVertices(...);
void gex_SetVertexMorphMode(...);

void gex_SetTextureModelHalcyon();
void gex_SetTextureModelGannet();

namespace gex {
// The status words, the query block and the switch as at program start.
void reset_library_queries();
}  // namespace gex
