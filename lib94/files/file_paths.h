#pragma once
// File paths (directories and extensions with their load functions), the
// search along them, and the loaders of objects and texture maps.
#include "lib94/nodes/nodes.h"

namespace gex94 {

gex_FILEPATH* gex_NewFilePath();
gex_PATHITEM* gex_NewPathItem();
gex_EXTNITEM* gex_NewExtnItem();
void gex_DeleteFilePath(gex_FILEPATH* fp);
void gex_DeletePathItem(gex_PATHITEM* pi);
void gex_DeleteExtnItem(gex_EXTNITEM* ei);

void gex_AddPathItemToFilePath(gex_FILEPATH* fp, gex_PATHITEM* pi);
void gex_AddExtnItemToFilePath(gex_FILEPATH* fp, gex_EXTNITEM* ei);
void gex_RemovePathItemFromFilePath(gex_FILEPATH* fp, gex_PATHITEM* pi);
void gex_RemoveExtnItemFromFilePath(gex_FILEPATH* fp, gex_EXTNITEM* ei);

// The strings are the caller's and must outlive the items.
void gex_SetPathItemPath(gex_PATHITEM* pi, const char* directory);
const char* gex_GetPathItemPath(gex_PATHITEM* pi);
void gex_SetExtnItemExtn(gex_EXTNITEM* ei, const char* extension);
const char* gex_GetExtnItemExtn(gex_EXTNITEM* ei);
void gex_SetExtnItemLoadFunc(gex_EXTNITEM* ei, gex_LOAD_FUNC func);
gex_LOAD_FUNC gex_GetExtnItemLoadFunc(gex_EXTNITEM* ei);

void gex_SetGeometryFilePath(gex_FILEPATH* fp);
void gex_SetTextureFilePath(gex_FILEPATH* fp);
gex_FILEPATH* gex_GetGeometryFilePath();
gex_FILEPATH* gex_GetTextureFilePath();

// The first directory and extension under which the name opens: the found
// name (valid until the next search), else the name itself; NULL without a
// file path. `load_func`, when given, receives the extension's load function.
const char* gex_FindFile(gex_FILEPATH* fp, const char* name, gex_LOAD_FUNC* load_func);
const char* gex_FindGeometryFile(const char* name, gex_LOAD_FUNC* load_func);
const char* gex_FindTextureFile(const char* name, gex_LOAD_FUNC* load_func);

// Nonzero when the file was loaded into the node.
int gex_LoadObject(gex_OBJECT* object, const char* name);
int gex_LoadTexture(gex_TEXMAP* texmap, const char* name);

// The current file paths back to program start (tests).
void reset_file_paths();

}  // namespace gex94
