#pragma once
// The material file reader (.bmf): defines the textures, materials and
// colour ramps of a block file as items of its material file, and the two
// switches that leave textures and detail textures out of such reads.
#include <cstdint>

#include "lib/load/cache/mcache.h"

// Process-wide switches, both 1 at start (soar; soarb and soarc always load).
extern std::int32_t gex_texture_enable;
extern std::int32_t gex_detail_texture_enable;

// Reads the material file at `path` into the items of `file`: nonzero when
// the file was read without a read error, 0 otherwise.
int gex_bmfRead(const char* path, gex_MATERIAL_FILE* file);

// Each stores (value != 0) and returns its argument.
int gex_SetTextureLoadEnable(int enable);
int gex_GetTextureLoadEnable();
int gex_SetDetailTextureLoadEnable(int enable);
int gex_GetDetailTextureLoadEnable();
