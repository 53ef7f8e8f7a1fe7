/*
 * Declares the functions through which callers read and change fields of the file model's records.
 * Apart from the file header getters, int functions that only set or copy values return 0 on
 * success and 1 on failure, while getters that return a field directly give 0 or null when the
 * record is missing. Texts and strings pass into the record's ownership on a successful set, and
 * the pointers returned by getters still belong to the record.
 */
#pragma once
// Field accessors of the file model. Vectors are copied whole (four floats;
// texture coordinates two; connection indices three). Text setters take the
// given text over and free the one they replace.
#include <cstdint>

#include "filelib/zef_model.h"

// File header: the file must not be NULL. The getters return the
// header-seen flag.
void zefSetFileVersion(zefFile* file, int major, int minor);
// Day, month and year are each kept in one byte, so a four-digit year does not fit.
void zefSetFileDate(zefFile* file, int day, int month, int year);
void zefSetFileTime(zefFile* file, int hour, int minute);
void zefSetFileUnit(zefFile* file, int unit);
void zefSetFileScale(zefFile* file, float scale);
void zefSetFilePrecision(zefFile* file, int precision);
// The file takes the comment over and frees a different one it held; passing null clears it.
void zefSetFileComment(zefFile* file, zefString* comment);
// The result is the header-seen flag, not an error code: nonzero means a header was seen. The
// output pointers must be valid.
int zefGetFileVersion(const zefFile* file, int* major, int* minor);
int zefGetFileDate(const zefFile* file, int* day, int* month, int* year);
int zefGetFileTime(const zefFile* file, int* hour, int* minute);
int zefGetFileUnit(const zefFile* file, int* unit);
int zefGetFileScale(const zefFile* file, float* scale);
int zefGetFilePrecision(const zefFile* file, int* precision);
int zefGetFileComment(const zefFile* file, zefString** comment);
// Always gives major 2 and minor 1, independent of the version stored in a file.
void zefGetCurrentVersion(int* major, int* minor);
// This and zefGetFileName accept a null file, for which they print a message and return 0 or null.
int zefGetFileType(const zefFile* file);
const char* zefGetFileName(const zefFile* file);

int zefSetMaterialName(zefMaterial* material, char* name);
// The name is kept for mode 2 only and is freed in other modes, so it must be a malloc-family
// block or null.
int zefSetMaterialTexture(zefMaterial* material, int mode, char* name);
int zefSetMaterialRamp(zefMaterial* material, char* name);
int zefSetMaterialAmbient(zefMaterial* material, const float colour[4]);
int zefSetMaterialDiffuse(zefMaterial* material, const float colour[4]);
int zefSetMaterialSpecular(zefMaterial* material, const float colour[4]);
int zefSetMaterialEmissive(zefMaterial* material, const float colour[4]);
int zefSetMaterialOpacity(zefMaterial* material, const float colour[4]);
char* zefGetMaterialName(const zefMaterial* material);
// Returns the mode; the name pointer may be null when only the mode is wanted.
int zefGetMaterialTexture(const zefMaterial* material, char** name);
char* zefGetMaterialRamp(const zefMaterial* material);
int zefGetMaterialAmbient(const zefMaterial* material, float colour[4]);
int zefGetMaterialDiffuse(const zefMaterial* material, float colour[4]);
int zefGetMaterialSpecular(const zefMaterial* material, float colour[4]);
int zefGetMaterialEmissive(const zefMaterial* material, float colour[4]);
int zefGetMaterialOpacity(const zefMaterial* material, float colour[4]);

// Textures: the texture must not be NULL.
void zefSetTextureName(zefTexture* texture, char* name);
void zefSetTextureMap(zefTexture* texture, char* map);
// Sets both directions at once, replacing what the two setters below stored.
void zefSetTextureWrap(zefTexture* texture, int wrap);
void zefSetTextureWrapU(zefTexture* texture, int wrap);
void zefSetTextureWrapV(zefTexture* texture, int wrap);
// The map is kept for each nonzero mode and freed for mode 0.
void zefSetTextureDetail(zefTexture* texture, int mode, char* map);
void zefSetTextureMinify(zefTexture* texture, int minify);
void zefSetTextureMagnify(zefTexture* texture, int magnify);
void zefSetTextureAlpha(zefTexture* texture, int alpha);
char* zefGetTextureName(const zefTexture* texture);
char* zefGetTextureMap(const zefTexture* texture);
int zefGetTextureWrapU(const zefTexture* texture);
int zefGetTextureWrapV(const zefTexture* texture);
int zefGetTextureDetail(const zefTexture* texture, char** map);
int zefGetTextureMinify(const zefTexture* texture);
int zefGetTextureMagnify(const zefTexture* texture);
int zefGetTextureAlpha(const zefTexture* texture);

// Ramps: the ramp must not be NULL.
void zefSetRampName(zefRamp* ramp, char* name);
// Takes three components for each of the two colours, while zefGetRampData fills four floats for
// each.
void zefSetRampData(zefRamp* ramp, float r1, float g1, float b1, float r2, float g2, float b2);
char* zefGetRampName(const zefRamp* ramp);
void zefGetRampData(const zefRamp* ramp, float first[4], float second[4]);

int zefSetSurfaceName(zefSurface* surface, char* name);
// The name is kept only when the mode is zef_material_named; for other modes it is freed.
int zefSetSurfaceF_Material(zefSurface* surface, int mode, char* name);
int zefSetSurfaceB_Material(zefSurface* surface, int mode, char* name);
// Turns the given bits on or off and leaves the others alone, so several calls can build up one
// mask.
int zefSetSurfaceVertex(zefSurface* surface, int bits, int on);
int zefSetSurfacePlane(zefSurface* surface, int plane);
int zefSetSurfaceFacet(zefSurface* surface, int facet);
int zefSetSurfaceDecal(zefSurface* surface, int decal);
int zefSetSurfaceDrawMode(zefSurface* surface, int mode, int width);
int zefSetSurfaceSpecial(zefSurface* surface, zefString* special);
char* zefGetSurfaceName(const zefSurface* surface);
int zefGetSurfaceF_Material(const zefSurface* surface, char** name);
int zefGetSurfaceB_Material(const zefSurface* surface, char** name);
int zefGetSurfaceVertex(const zefSurface* surface);
int zefGetSurfacePlane(const zefSurface* surface);
int zefGetSurfaceFacet(const zefSurface* surface);
int zefGetSurfaceDecal(const zefSurface* surface);
// Returns the draw mode, with the line width through an optional pointer.
int zefGetSurfaceDrawMode(const zefSurface* surface, int* width);
zefString* zefGetSurfaceSpecial(const zefSurface* surface);

int zefSetLODDistance(zefLOD* lod, float in, float out);
int zefSetLODTransition(zefLOD* lod, int transition);
// Both output pointers must be valid; only the LOD itself is checked for null.
int zefGetLODDistance(const zefLOD* lod, float* in, float* out);
int zefGetLODTransition(const zefLOD* lod);
// The reference flag; the point through `point`.
int zefGetLODReference(const zefLOD* lod, float point[4]);

// The array bounds in these declarations are not enforced by the language. The caller has to
// supply at least that many elements, since they are copied without a further check.
int zefSetVertexPoint(zefVertex* vertex, const float point[4]);
int zefSetVertexNormal(zefVertex* vertex, const float normal[4]);
int zefSetVertexColour(zefVertex* vertex, const float colour[4]);
int zefSetVertexTexture(zefVertex* vertex, const float uv[2]);
int zefGetVertexPoint(const zefVertex* vertex, float point[4]);
int zefGetVertexNormal(const zefVertex* vertex, float normal[4]);
int zefGetVertexColour(const zefVertex* vertex, float colour[4]);
int zefGetVertexTexture(const zefVertex* vertex, float uv[2]);
int zefSetVertListVerts(zefVertList* connection, const std::int32_t verts[3]);
int zefGetVertListVerts(const zefVertList* connection, std::int32_t verts[3]);

// Dice are 16-bit values, as the binary format stores them.
int zefSetSphereDice(zefGeometry* geometry, std::int16_t u, std::int16_t v);
// Fails with 1, leaving both outputs untouched, when the geometry is not a sphere list or has no
// data record.
int zefGetSphereDice(zefGeometry* geometry, std::int16_t* u, std::int16_t* v);
int zefSetSphereNodeData(zefSphereNode* sphere, const float data[4]);
int zefGetSphereNodeData(const zefSphereNode* sphere, float data[4]);
// Thickness is stored in one byte of the line geometry's data, so it applies to the geometry and
// not to one node.
int zefSetLineFont(zefGeometry* geometry, int thickness);
int zefGetLineFont(zefGeometry* geometry);
int zefSetLineNodePoint(zefLineNode* node, const float point[4]);
int zefGetLineNodePoint(const zefLineNode* node, float point[4]);
// The font, orientation and scale belong to the text geometry; the position and the string belong
// to its nodes.
int zefSetTextFont(zefGeometry* geometry, int font);
int zefSetTextOrientation(zefGeometry* geometry, const float orientation[4]);
int zefSetTextScale(zefGeometry* geometry, const float scale[4]);
int zefGetTextFont(zefGeometry* geometry);
int zefGetTextOrientation(zefGeometry* geometry, float orientation[4]);
int zefGetTextScale(zefGeometry* geometry, float scale[4]);
int zefSetTextNodePoint(zefTextNode* node, const float point[4]);
// On success the node owns the text; with a null node the call returns 1 and the caller keeps it.
int zefSetTextNodeString(zefTextNode* node, char* text);
int zefGetTextNodePoint(const zefTextNode* node, float point[4]);
char* zefGetTextNodeString(const zefTextNode* node);
