#pragma once
// The list families of the file model: take a member out of its owner's list,
// append it, free it (with all it owns), free a chain, walk forwards and
// backwards, find by name, and the node-list lookups of geometry. Results: 0
// success, 1 a NULL argument, 4 a geometry whose type does not carry the
// node kind. The adds of textures, materials, ramps, objects and patches and
// the deep frees are in zef_materials.h and zef_objects.h.
#include <cstdint>

#include "filelib/zef_model.h"

// Textures, materials, ramps and objects of a file.
int zefUnlinkTexture(zefTexture* texture);
int zefUnlinkMaterial(zefMaterial* material);
int zefUnlinkRamp(zefRamp* ramp);
int zefUnlinkObject(zefObject* object);
zefTexture* zefGetFrstTexture(zefFile* file);
zefTexture* zefGetNextTexture(zefTexture* texture);
zefTexture* zefGetPrevTexture(zefTexture* texture);
zefMaterial* zefGetFrstMaterial(zefFile* file);
zefMaterial* zefGetNextMaterial(zefMaterial* material);
zefMaterial* zefGetPrevMaterial(zefMaterial* material);
zefRamp* zefGetFrstRamp(zefFile* file);
zefRamp* zefGetNextRamp(zefRamp* ramp);
zefRamp* zefGetPrevRamp(zefRamp* ramp);
zefObject* zefGetFrstObject(zefFile* file);
zefObject* zefGetNextObject(zefObject* object);
zefObject* zefGetPrevObject(zefObject* object);

zefTexture* zefFindTexture(zefFile* file, const char* name);
zefMaterial* zefFindMaterial(zefFile* file, const char* name);
zefRamp* zefFindRamp(zefFile* file, const char* name);
zefMaterial* zefGetMaterial(zefFile* file, const char* name);

// LODs of an object, patches of a LOD, geometry of a patch.
int zefUnlinkLOD(zefLOD* lod);
int zefAddLOD(zefObject* object, zefLOD* lod);
zefLOD* zefGetFrstLOD(zefObject* object);
zefLOD* zefGetNextLOD(zefLOD* lod);
zefLOD* zefGetPrevLOD(zefLOD* lod);
int zefUnlinkPatch(zefPatch* patch);
zefPatch* zefGetFrstPatch(zefLOD* lod);
zefPatch* zefGetNextPatch(zefPatch* patch);
zefPatch* zefGetPrevPatch(zefPatch* patch);
int zefUnlinkGeometry(zefGeometry* geometry);
int zefAddGeometry(zefPatch* patch, zefGeometry* geometry);
zefGeometry* zefGetFrstGeometry(zefPatch* patch);
zefGeometry* zefGetNextGeometry(zefGeometry* geometry);
zefGeometry* zefGetPrevGeometry(zefGeometry* geometry);

// Node lists of a geometry: the head, the tail through `tail` (may be NULL).
zefVertex* zefGetVertexHead(zefGeometry* geometry, zefVertex** tail);
zefVertList* zefGetVertListHead(zefGeometry* geometry, zefVertList** tail);
zefSphereNode* zefGetSphereListHead(zefGeometry* geometry, zefSphereNode** tail);
zefLineNode* zefGetLineListHead(zefGeometry* geometry, zefLineNode** tail);
zefTextNode* zefGetTextListHead(zefGeometry* geometry, zefTextNode** tail);
int zefIncVertexCount(zefGeometry* geometry, int amount);
int zefIncVertListCount(zefGeometry* geometry, int amount);
int zefIncSphereNodeCount(zefGeometry* geometry, int amount);
int zefIncLineNodeCount(zefGeometry* geometry, int amount);
int zefIncTextNodeCount(zefGeometry* geometry, int amount);
int zefGetVertexCount(zefGeometry* geometry);
int zefGetVertListCount(zefGeometry* geometry);
int zefGetSphereNodeCount(zefGeometry* geometry);
int zefGetLineNodeCount(zefGeometry* geometry);
int zefGetTextNodeCount(zefGeometry* geometry);
zefVertex* zefGetNthVertex(zefGeometry* geometry, int n);

int zefUnlinkVertex(zefVertex* vertex);
int zefAddVertex(zefGeometry* geometry, zefVertex* vertex);
zefVertex* zefGetFrstVERTEX(zefGeometry* geometry);
zefVertex* zefGetNextVERTEX(zefVertex* vertex);
zefVertex* zefGetPrevVERTEX(zefVertex* vertex);
int zefUnlinkVERTLIST(zefVertList* connection);
int zefAddVERTLIST(zefGeometry* geometry, zefVertList* connection);
zefVertList* zefGetFrstVertList(zefGeometry* geometry);
zefVertList* zefGetNextVertList(zefVertList* connection);
zefVertList* zefGetPrevVertList(zefVertList* connection);
int zefUnlinkSphereNode(zefSphereNode* sphere);
int zefAddSphere(zefGeometry* geometry, zefSphereNode* sphere);
zefSphereNode* zefGetFrstSphere(zefGeometry* geometry);
zefSphereNode* zefGetNextSphere(zefSphereNode* sphere);
zefSphereNode* zefGetPrevSphereNode(zefSphereNode* sphere);
int zefUnlinkLineNode(zefLineNode* node);
int zefAddLine(zefGeometry* geometry, zefLineNode* node);
zefLineNode* zefGetFrstLine(zefGeometry* geometry);
zefLineNode* zefGetNextLine(zefLineNode* node);
zefLineNode* zefGetPrevLineNode(zefLineNode* node);
int zefUnlinkTextNode(zefTextNode* node);
int zefAddText(zefGeometry* geometry, zefTextNode* node);
zefTextNode* zefGetFrstText(zefGeometry* geometry);
zefTextNode* zefGetNextText(zefTextNode* node);
zefTextNode* zefGetPrevTextNode(zefTextNode* node);

// A keyed list of small entries (next, previous, key) with head and tail.
struct zefKeyEntry {
    zefKeyEntry* next = nullptr;
    zefKeyEntry* previous = nullptr;
    void* key = nullptr;
};
struct zefKeyList {
    zefKeyEntry* head = nullptr;
    zefKeyEntry* tail = nullptr;
};
int zefKeyPush(zefKeyList* list, void* key);
zefKeyEntry* zefKeyFind(zefKeyList* list, void* key);
void* zefKeyPop(zefKeyList* list, zefKeyEntry* entry);
