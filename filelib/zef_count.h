#pragma once
// Counting the contents of a file into its counters, and the getters of the
// counters. A getter whose counter was not counted prints (switchable) that
// the contents have not been counted and returns 1.
#include "filelib/zef_model.h"

int zefCountMaterials(zefFile* file);
int zefCountTextures(zefFile* file);
int zefCountRamps(zefFile* file);
int zefCountGeometry(zefFile* file);
int zefCountFileContent(zefFile* file);

int zefGetFileNoMaterials(const zefFile* file);
int zefGetFileNoTextures(const zefFile* file);
int zefGetFileNoRamps(const zefFile* file);
int zefGetFileNoObjects(const zefFile* file);
int zefGetFileNoLODs(const zefFile* file);
int zefGetFileNoPatches(const zefFile* file);
int zefGetFileNoGeometries(const zefFile* file);
int zefGetFileNoPolystrips(const zefFile* file);
int zefGetFileNoTristrips(const zefFile* file);
int zefGetFileNoPmeshes(const zefFile* file);
int zefGetFileNoSphereLists(const zefFile* file);
int zefGetFileNoSpheres(const zefFile* file);
int zefGetFileNoLines(const zefFile* file);
int zefGetFileNoLineNodes(const zefFile* file);
int zefGetFileNoTexts(const zefFile* file);
int zefGetFileNoTextStrings(const zefFile* file);
int zefGetFileNoPolygons(const zefFile* file);
int zefGetFileNoPolygonVertices(const zefFile* file);
int zefGetFileNoVertices(const zefFile* file);
int zefGetFileNoTriangles(const zefFile* file);
