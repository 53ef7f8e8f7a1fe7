#pragma once
// The older builds' file paths (soard to soark): one record per kind of
// file holds the search table, the extensions and the reader of each
// extension together. Names clash with the current layer, hence the
// namespace. Strings returned by the Get functions come from malloc and are
// the caller's to free(). Messages go to the standard error stream.
#include <cstdint>

#include "lib/load/files/file.h"
#include "lib/load/util/sfopen.h"

namespace gex::older {

struct s_gexstringtab {
    std::int32_t num_strings = 0;
    std::int32_t size_tab = 0;   // slots in `strings`
    char** strings = nullptr;    // owned copies, a NULL after the last
};
typedef s_gexstringtab gex_STRING_TAB;

struct s_gexfilepath {
    PathNode* paths = nullptr;
    gex_STRING_TAB exts;
    std::int32_t num_funcs = 0;
    std::int32_t size_funcs = 0;
    gex_LOAD_FUNCTION* funcs = nullptr;  // parallel to exts
};
typedef s_gexfilepath gex_FILE_PATH;

// String tables. Add returns the new count (0 on failure); Find the 1-based
// position of an equal string (0 when absent); Size the total of the lengths
// plus one per string; Strings all entries separated by single blanks.
int gex_AddStringTabString(gex_STRING_TAB* tab, const char* string);
int gex_FindStringTabString(const gex_STRING_TAB* tab, const char* string);
int gex_GetStringTabSize(const gex_STRING_TAB* tab);
char* gex_GetStringTabStrings(const gex_STRING_TAB* tab);
void gex_ClearStringTab(gex_STRING_TAB* tab);
void gex_DeleteStringTab(gex_STRING_TAB* tab);

gex_FILE_PATH* gex_NewFilePath();
void gex_DeleteFilePath(gex_FILE_PATH* path);
// An extension already present gets the new reader; otherwise both are appended.
int gex_AddFilePathExt(gex_FILE_PATH* path, const char* ext, gex_LOAD_FUNCTION func);
int gex_AddFilePathFunc(gex_FILE_PATH* path, gex_LOAD_FUNCTION func);
// 1-based positions; a position outside the table sets nothing and gets NULL.
int gex_SetFilePathFunc(gex_FILE_PATH* path, int index, gex_LOAD_FUNCTION func);
gex_LOAD_FUNCTION gex_GetFilePathFunc(const gex_FILE_PATH* path, int index);
gex_LOAD_FUNCTION gex_GetFilePathExtFunc(const gex_FILE_PATH* path, const char* ext);
char* gex_GetFilePathExts(const gex_FILE_PATH* path);
int gex_SetFilePathPath(gex_FILE_PATH* path, const char* system, const char* user, const char* offset);
// Type 0 system, 2 offset, any other value user.
int gex_AddFilePathPath(gex_FILE_PATH* path, const char* list, int type);
char* gex_GetFilePathPath(const gex_FILE_PATH* path);

// The records of geometry and texture files, made on first use.
extern gex_FILE_PATH* gex_geo_file_path;
extern gex_FILE_PATH* gex_tex_file_path;

int gex_SetExtnGeoLoadFunc(const char* ext, gex_LOAD_FUNCTION func);
gex_LOAD_FUNCTION gex_GetExtnGeoLoadFunc(const char* ext);
int gex_AddToGeometryFilePath(const char* list, int type);
int gex_SetGeometryFilePath(const char* system, const char* user, const char* offset);
char* gex_GetGeometryFilePath();
char* gex_GetGeometryFileExts();

int gex_SetExtnTexLoadFunc(const char* ext, gex_LOAD_FUNCTION func);
gex_LOAD_FUNCTION gex_GetExtnTexLoadFunc(const char* ext);
int gex_AddToTextureFilePath(const char* list, int type);
int gex_SetTextureFilePath(const char* system, const char* user, const char* offset);
char* gex_GetTextureFilePath();
char* gex_GetTextureFileExts();

// Frees both records (tests, programs that restart the library).
void reset_file_paths();

}  // namespace gex::older
