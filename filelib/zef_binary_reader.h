#pragma once
// The reader of the binary block format ("XQR-QUF2") into the file model.
// It tracks open blocks on a stack of end positions, classifies every tag
// through two tables of known tags, and fails on a known tag where it does
// not belong; files of version 2.0 are read leniently.
#include <cstdint>

#include "filelib/zef_model.h"

// Results of zefBreadTag.
enum : int {
    zef_tag_known = 0,
    zef_tag_unknown = 1,
    zef_tag_block_end = 2,
    zef_tag_wrong = 3,       // unknown tag after a header of version below 2.2
    zef_tag_bad_id = 4,      // length width code 3
    zef_tag_over_run = 5,    // past the end of the innermost block, or a short read
    zef_tag_nested_size = 6, // runs past its parent, a negative length, or nested too deep
};

// Result of the object, LOD and patch readers for a version-2.0 file whose
// patch ended at an unexpected tag.
inline constexpr int zef_bread_continued = 101;

int zefBreadFile(zefFile* file);
int zefBreadTag(zefFile* file);
// New memory holding the next bytes; NULL (with a message) when the file
// holds fewer or memory runs out.
std::uint8_t* zefBreadData(zefFile* file, std::int64_t count);
char* zefBreadString(zefFile* file, std::int64_t count);
int zefSkipData(zefFile* file, std::int64_t count);
int zefSkipBlock(zefFile* file);
zefString* zefBreadStringBlock(zefFile* file);

int zefBreadHeaderBlock(zefFile* file);
int zefBreadTextureBlock(zefFile* file);
int zefBreadMaterialBlock(zefFile* file);
int zefBreadRampBlock(zefFile* file);
int zefBreadSurfaceVariableBlock(zefFile* file, zefSurface* surface);
int zefBreadObjectBlock(zefFile* file);
int zefBreadLODBlock(zefFile* file, zefObject* object);
int zefBreadPatchBlock(zefFile* file, zefLOD* lod, const zefSurface* surface);
int zefBreadVertexListBlock(zefFile* file, zefGeometry* geometry);
int zefBreadPmeshBlock(zefFile* file, zefGeometry* geometry);
int zefBreadSphereListBlock(zefFile* file, zefGeometry* geometry);
int zefBreadLineBlock(zefFile* file, zefGeometry* geometry);
int zefBreadTextBlock(zefFile* file, zefGeometry* geometry);

// Reals of 4 or 8 bytes into floats or doubles; 0, or 1 at the end of the file.
int zefBreadFloat(zefFile* file, float* destination);
int zefBreadDouble(zefFile* file, float* destination);
int zefBreadFloats(zefFile* file, std::int64_t count, float* destination);
int zefBreadDoubles(zefFile* file, std::int64_t count, float* destination);
int zefBreadFloatToDouble(zefFile* file, double* destination);
int zefBreadDoubleToDouble(zefFile* file, double* destination);
int zefBreadFloatsToDoubles(zefFile* file, std::int64_t count, double* destination);
int zefBreadDoublesToDoubles(zefFile* file, std::int64_t count, double* destination);
