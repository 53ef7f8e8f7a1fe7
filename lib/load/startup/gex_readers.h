#pragma once
// The library's file readers, as gex_Init binds them: the object and
// texture-map readers by extension, the two material readers through the
// material cache.
#include "lib/load/files/file.h"
#include "lib/load/cache/mcache.h"

gex_node* gex_bgfRead(const char* path);
gex_node* gex_q2fRead(const char* path);
gex_node* gex_bslRead(const char* path);
gex_node* gex_tqmRead(const char* path);
gex_node* gex_tgaRead(const char* path);
gex_node* gex_sgiRead(const char* path);
gex_node* gex_glmRead(const char* path);
gex_node* gex_bilRead(const char* path);

int gex_bmlRead(const char* path);
int gex_bmfRead(const char* path, gex_MATERIAL_FILE* file);
