#pragma once
// Objects with their levels of detail and geogroups, bounding boxes computed
// on the host, and morphing between objects.
#include "lib94/nodes/nodes.h"

namespace gex94 {

gex_OBJECT* gex_NewObject();
gex_LOD* gex_NewLod();
gex_GEOGROUP* gex_NewGeogroup();
void gex_DeleteObject(gex_OBJECT* object);
void gex_DeleteLod(gex_LOD* lod);
void gex_DeleteGeogroup(gex_GEOGROUP* geogroup);

void gex_AddLodToObject(gex_OBJECT* object, gex_LOD* lod);
void gex_AddGeogroupToLod(gex_LOD* lod, gex_GEOGROUP* geogroup);
void gex_AddGeometryToGeogroup(gex_GEOGROUP* geogroup, gex_GEOMETRY* geometry);
void gex_RemoveLodFromObject(gex_OBJECT* object, gex_LOD* lod);
void gex_RemoveGeogroupFromLod(gex_LOD* lod, gex_GEOGROUP* geogroup);
void gex_RemoveGeometryFromGeogroup(gex_GEOGROUP* geogroup, gex_GEOMETRY* geometry);

gex_LOD* gex_GetObjectFirstLod(gex_OBJECT* object);
gex_LOD* gex_GetObjectNextLod(gex_OBJECT* object);

// Extends the box (min, max) by one geometry; `first` nonzero: the box is
// still empty. Returns the new `first`: 0 once a geometry has given points.
int gex_BoundGeometry(float min[4], float max[4], gex_GEOMETRY* geometry, int first);
void gex_BoundGeogroup(gex_GEOGROUP* geogroup);
void gex_BoundLod(gex_LOD* lod);

void gex_MorphObject(gex_OBJECT* a, gex_OBJECT* b, gex_OBJECT* c, float weight);

}  // namespace gex94
