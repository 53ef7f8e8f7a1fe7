#pragma once
// The geometry tree of the file model: constructors of objects, patches,
// LODs, geometry of the seven types and their nodes (singly or in blocks),
// surfaces, the hooked adds, joins, and the deep frees down to the file.
#include <cstdint>

#include "filelib/zef_model.h"

zefObject* zefCreateObject();
zefPatch* zefCreatePatch();
zefLOD* zefCreateLOD();
zefGeometry* zefCreateGeometry();
zefGeometry* zefCreatePolygon();
zefGeometry* zefCreateTristrip();
zefGeometry* zefCreatePolystrip();
zefGeometry* zefCreatePmesh();
zefGeometry* zefCreateSphereList();
zefGeometry* zefCreateLine();
zefGeometry* zefCreateText();
zefVertex* zefCreateVertex();
zefVertList* zefCreateVertList();
zefSphereNode* zefCreateSphere();
zefLineNode* zefCreateLineNode();
zefTextNode* zefCreateTextNode();
// n nodes in one block; the first, with node i the i-th after it.
zefVertex* zefCreateVertexBlock(std::int64_t n);
zefVertList* zefCreateVertListBlock(std::int64_t n);
zefSphereNode* zefCreateSphereBlock(std::int64_t n);
zefLineNode* zefCreateLineNodeBlock(std::int64_t n);
zefTextNode* zefCreateTextNodeBlock(std::int64_t n);

void zefInitSurface(zefSurface* surface);
void zefResetSurface(zefSurface* surface);
void zefCpySurface(zefSurface* destination, const zefSurface* source);
int zefSetSurface(zefSurface* destination, const zefSurface* source);
void zefFreeSurfaceStrings(zefSurface* surface);
int zefCmpSurface(const zefSurface* a, const zefSurface* b);
zefSurface* zefGetObjectSurface(zefObject* object);
zefSurface* zefGetPatchSurface(zefPatch* patch);

using zefObjectAddHook = int (*)(zefObject*);
using zefPatchAddHook = int (*)(zefPatch*);
void zefSetObjectAddHook(zefObjectAddHook hook);
void zefSetPatchAddHook(zefPatchAddHook hook);
// 0 added; 1 a NULL argument; 2 refused by the hook (the object is freed).
int zefAddObject(zefFile* file, zefObject* object);
// 0 added; 1 a NULL argument; 2 refused by the hook (the patch is freed).
int zefAddPatch(zefLOD* lod, zefPatch* patch);
int zefJoinObject(zefObject* a, zefObject* b);
int zefJoinLOD(zefLOD* a, zefLOD* b);
int zefJoinPatch(zefPatch* a, zefPatch* b);
int zefGetGeometryType(const zefGeometry* geometry);
int zefSetLODReference(zefLOD* lod, int flag, const float point[4]);
int zefCmpLOD(const zefLOD* a, const zefLOD* b);

int zefFreeGeometry(zefGeometry* geometry);
int zefFreeGeometryChain(zefGeometry* geometry);
int zefFreePatch(zefPatch* patch);
int zefFreePatchChain(zefPatch* patch);
int zefFreeLOD(zefLOD* lod);
int zefFreeLODChain(zefLOD* lod);
int zefFreeObject(zefObject* object);
int zefFreeObjectChain(zefObject* object);
int zefFreeVertex(zefVertex* vertex);
int zefFreeVertexChain(zefVertex* vertex);
int zefFreeVertList(zefVertList* connection);
int zefFreeVertListChain(zefVertList* connection);
int zefFreeSphereNode(zefSphereNode* sphere);
int zefFreeSphereNodeChain(zefSphereNode* sphere);
int zefFreeLineNode(zefLineNode* node);
int zefFreeLineNodeChain(zefLineNode* node);
int zefFreeTextNode(zefTextNode* node);
int zefFreeTextNodeChain(zefTextNode* node);
int zefFreeFileGeometry(zefFile* file);
int zefFreeFile(zefFile* file);
int zefKillFile(zefFile* file);
