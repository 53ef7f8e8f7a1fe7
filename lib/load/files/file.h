#pragma once
// File paths and extension tables of the asset loaders: the search table of
// each kind of file, the binding of file extensions to readers, and the
// search of a file along a path with such a table.
#include <cstddef>
#include <cstdint>

#include "lib/core/nodes.h"
#include "lib/load/util/sfopen.h"

enum gex_PATH_TYPE { gex_path_system = 0, gex_path_user = 1, gex_path_offset = 2 };

// A reader: takes the absolute path that a search found and returns the node
// it built (an object node for object files, a texmap node for texmap
// files), or NULL.
using gex_LOAD_FUNCTION = gex_node* (*)(const char* path);

struct s_gexfilepath {
    PathNode* path;  // NULL when no list produced an entry
};
typedef s_gexfilepath gex_FILE_PATH;

struct s_gexfileextnfunc {
    char** extns;               // owned copies, with their dot; a NULL entry follows the last
    gex_LOAD_FUNCTION* funcs;   // parallel to extns
    std::int32_t num_extn_funcs;
};
typedef s_gexfileextnfunc gex_FILE_EXTN_FUNC;

// Holders. Strings returned by the Get functions are the caller's to free()
// (they come from malloc).
gex_FILE_PATH* gex_NewFilePath();
void gex_DeleteFilePath(gex_FILE_PATH* holder);
int gex_SetFilePath(gex_FILE_PATH** holder, const char* system, const char* user, const char* offset);
int gex_AddFilePath(gex_FILE_PATH** holder, const char* list, int type);
char* gex_GetFilePath(const gex_FILE_PATH* holder);

// Extension tables. Extensions match exactly and keep the order of their
// first registration, which is the order a search tries them in.
gex_FILE_EXTN_FUNC* gex_NewFileExtnFunc();
void gex_DeleteFileExtnFunc(gex_FILE_EXTN_FUNC* table);
int gex_SetFileExtnFunc(gex_FILE_EXTN_FUNC** table, const char* ext, gex_LOAD_FUNCTION func);
gex_LOAD_FUNCTION gex_GetFileExtnFunc(const gex_FILE_EXTN_FUNC* table, const char* ext);
char* gex_GetFileExtnFuncExtensions(const gex_FILE_EXTN_FUNC* table);

// Finds `name` along the holder's table with the extensions `extns`
// (NULL-terminated). A name that already ends with one of them is first
// looked for as written. On success `out` holds the absolute path (at most
// `outSize` bytes with its terminator) and `extIndex` the position in
// `extns` of the extension that applies. 1 when found, else 0.
int gex_FileSearch(const char* name, const gex_FILE_PATH* holder, const char* const* extns, char* out,
                   std::size_t outSize, int* extIndex);

// The holders and tables of the three kinds of file, made on first use.
// Material files have a fixed extension list of their own.
extern gex_FILE_PATH* gex_object_file_path;
extern gex_FILE_EXTN_FUNC* gex_object_file_extns;
extern gex_FILE_PATH* gex_texmap_file_path;
extern gex_FILE_EXTN_FUNC* gex_texmap_file_extns;
extern gex_FILE_PATH* gex_material_file_path;

int gex_AddToObjectFilePath(const char* list, int type);
int gex_SetObjectFilePath(const char* system, const char* user, const char* offset);
char* gex_GetObjectFilePath();
int gex_SetExtnObjectLoadFunc(const char* ext, gex_LOAD_FUNCTION func);
gex_LOAD_FUNCTION gex_GetExtnObjectLoadFunc(const char* ext);
char* gex_GetObjectFileExtns();

int gex_AddToTexmapFilePath(const char* list, int type);
int gex_SetTexmapFilePath(const char* system, const char* user, const char* offset);
char* gex_GetTexmapFilePath();
int gex_SetExtnTexmapLoadFunc(const char* ext, gex_LOAD_FUNCTION func);
gex_LOAD_FUNCTION gex_GetExtnTexmapLoadFunc(const char* ext);
char* gex_GetTexmapFileExtns();

int gex_AddToMaterialFilePath(const char* list, int type);
int gex_SetMaterialFilePath(const char* system, const char* user, const char* offset);
char* gex_GetMaterialFilePath();

namespace gex::load {
// Frees the holders and tables of the three kinds (library shutdown, tests).
void reset_file_paths();
}  // namespace gex::load
