#pragma once
// Material files and material items: materials, textures and ramps named
// either globally ("stone") or inside a material file ("lib:stone"). A name
// that nothing defines still yields a placeholder node, so geometry that
// refers to a missing material stays drawable.
#include <cstddef>
#include <cstdint>

#include "lib/core/nodes.h"
#include "lib/load/util/hash.h"
#include "lib/load/files/load_mode.h"

enum gex_MATERIAL_FILE_TYPE {
    gex_material_file_type_file = 0,     // ".bmf"
    gex_material_file_type_library = 1,  // ".bml"
};

struct s_gexmaterialfile {
    gex_MATERIAL_FILE_TYPE type;
    char* def_short_name;
    std::uint32_t id;  // 1 for the first file read; 0 stands for no file
    int data;          // the reader's nonzero result
};
typedef s_gexmaterialfile gex_MATERIAL_FILE;

enum gex_MATERIAL_ITEM_TYPE {
    gex_material_item_type_material = 0,
    gex_material_item_type_texture = 1,
    gex_material_item_type_ramp = 2,
};

struct s_gexmaterialitemkey {
    gex_MATERIAL_ITEM_TYPE type;
    std::uint32_t id;
    char* name;
};
typedef s_gexmaterialitemkey gex_MATERIAL_ITEM_KEY;

struct s_gexmaterialitem {
    gex_MATERIAL_ITEM_KEY* key;
    gex_MATERIAL_FILE* material_file;
    std::int32_t ref_count;
    std::int32_t defined;
    gex_node* data;
};
typedef s_gexmaterialitem gex_MATERIAL_ITEM;

using gex_NEW_MAT_ITEM_FUNC = gex_node* (*)();
using gex_DELETE_MAT_ITEM_FUNC = void (*)(gex_node* node);

// The readers of the two kinds of material file, bound when the library
// starts. A NULL reader fails every read of its kind.
using gex_BML_READER = int (*)(const char* path);
using gex_BMF_READER = int (*)(const char* path, gex_MATERIAL_FILE* file);
void gex_SetMaterialFileReaders(gex_BML_READER bml, gex_BMF_READER bmf);

extern tbuHashTab* gex_material_file_cache;
extern tbuHashTab* gex_material_item_cache;
extern std::uint32_t gex_material_file_id;
extern const char* const gex_material_file_extns[];

std::uint32_t gex_MaterialItemHash(const void* key, std::uint32_t size);
int gex_MaterialItemCmp(const void* a, const void* b);

gex_MATERIAL_FILE* gex_LookupMaterialFile(const char* name);
gex_MATERIAL_ITEM* gex_LookupMaterialItem(int type, const char* name, int mode, gex_MATERIAL_FILE* file,
                                          int* defined, gex_NEW_MAT_ITEM_FUNC newFunc,
                                          gex_DELETE_MAT_ITEM_FUNC deleteFunc);
gex_MATERIAL_ITEM* gex_CacheMaterialItem(int type, const char* name, gex_MATERIAL_FILE* file);

gex_MATERIAL* gex_LookupMaterial(const char* name, int mode, int* defined);
gex_TEXTURE* gex_LookupTexture(const char* name, int mode, int* defined);
gex_RAMP* gex_LookupRamp(const char* name, int mode, int* defined);

void gex_ReferenceMaterialItem(gex_node* node);
void gex_UnreferenceMaterialItem(gex_node* node);
void gex_ReferenceMaterial(gex_MATERIAL* material);
void gex_ReferenceTexture(gex_TEXTURE* texture);
void gex_ReferenceRamp(gex_RAMP* ramp);
void gex_UnreferenceMaterial(gex_MATERIAL* material);
void gex_UnreferenceTexture(gex_TEXTURE* texture);
void gex_UnreferenceRamp(gex_RAMP* ramp);

int gex_GetMaterialItemName(const gex_MATERIAL_ITEM* item, char** buffer, std::size_t* size);
const char* gex_LookupMaterialItemName(const gex_node* node, char** buffer, std::size_t* size);
const char* gex_LookupMaterialName(gex_MATERIAL* material);
const char* gex_LookupTextureName(gex_TEXTURE* texture);
const char* gex_LookupRampName(gex_RAMP* ramp);

gex_node* gex_IterateMaterialItem(int type, tbuHashIterator* iterator, char** buffer, std::size_t* size, int first,
                                  const char** nameOut);
gex_MATERIAL* gex_GetFirstMaterial(const char** name);
gex_MATERIAL* gex_GetNextMaterial(const char** name);
gex_TEXTURE* gex_GetFirstTexture(const char** name);
gex_TEXTURE* gex_GetNextTexture(const char** name);
gex_RAMP* gex_GetFirstRamp(const char** name);
gex_RAMP* gex_GetNextRamp(const char** name);

void gex_SetMaterialFileCacheSize(int size);
int gex_GetMaterialFileCacheSize();
void gex_SetMaterialItemCacheSize(int size);
int gex_GetMaterialItemCacheSize();

// A red, opaque material without highlights; a black-to-white ramp.
gex_MATERIAL* gex_NewDefaultMaterial();
gex_RAMP* gex_NewDefaultRamp();

namespace gex::load {
// Forgets every file and item (library shutdown, tests); the nodes stay with
// the library.
void reset_material_cache();
}  // namespace gex::load
