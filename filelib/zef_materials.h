#pragma once
// Textures, materials and ramps: the three name-keyed lists of a file, with
// their constructors, comparisons, hooked adds under the one-name-per-file
// rule, copies, frees, and the joining of two whole files.
#include "filelib/zef_model.h"

zefMaterial* zefCreateMaterial();
zefTexture* zefCreateTexture();
zefRamp* zefCreateRamp();
int zefCmpMaterial(const zefMaterial* a, const zefMaterial* b);
int zefCmpTexture(const zefTexture* a, const zefTexture* b);
int zefCmpRamp(const zefRamp* a, const zefRamp* b);

// The record now in the file, the file's record of the same name (the new
// one stays with the caller), or NULL (no name: the record stays with the
// caller; refused by the hook: the record is freed).
zefMaterial* zefAddMaterial(zefFile* file, zefMaterial* material);
zefTexture* zefAddTexture(zefFile* file, zefTexture* texture);
zefRamp* zefAddRamp(zefFile* file, zefRamp* ramp);
zefMaterial* zefAddUnnamedMaterial(zefFile* file, zefMaterial* material);

using zefMaterialAddHook = int (*)(zefMaterial*);
using zefTextureAddHook = int (*)(zefTexture*);
using zefRampAddHook = int (*)(zefRamp*);
void zefSetMaterialAddHook(zefMaterialAddHook hook);
void zefSetTextureAddHook(zefTextureAddHook hook);
void zefSetRampAddHook(zefRampAddHook hook);

int zefCpyMaterial(zefMaterial* destination, const zefMaterial* source);
int zefCpyTexture(zefTexture* destination, const zefTexture* source);

void zefFreeMaterial(zefMaterial* material);
void zefFreeTexture(zefTexture* texture);
void zefFreeRamp(zefRamp* ramp);
int zefFreeMaterialChain(zefMaterial* material);
int zefFreeTextureChain(zefTexture* texture);
int zefFreeRampChain(zefRamp* ramp);

int zefJoinFile(zefFile* destination, zefFile* source);

// For readers: hands a finished record to its add and frees it when the
// file did not take it (a duplicate name, no name); a hook refusal has
// already freed it.
void zef_add_or_free(zefFile* file, zefMaterial* material);
void zef_add_or_free(zefFile* file, zefTexture* texture);
void zef_add_or_free(zefFile* file, zefRamp* ramp);
