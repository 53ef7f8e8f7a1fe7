/*
 * Keeps one record each for geometry and texture files, holding where to search, which extensions
 * are known and which function loads each. The functions that take no record make theirs on first
 * use and hand it to the general ones, which work on any record. Extensions and load functions sit
 * in two parallel arrays, so a position found in the first selects the entry in the second.
 * Positions count from 1, which leaves 0 to mean absent or failed. Records, arrays and returned
 * strings come from the malloc family, so they go back through free() and not delete.
 */
#include "lib/load/older/gexfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gex::older {

gex_FILE_PATH* gex_geo_file_path = nullptr;
gex_FILE_PATH* gex_tex_file_path = nullptr;

namespace {

// Arrays go from 0 to 10 to 20 slots, so a handful of entries costs a single allocation.
constexpr int grow_step = 10;

void complain(const char* message) { std::fputs(message, stderr); }

char* copy_of(const char* s) {
    const std::size_t n = std::strlen(s) + 1;
    char* c = static_cast<char*>(std::malloc(n));
    if (c) std::memcpy(c, s, n);
    return c;
}

// Grows an array of `size` slots by the step when count plus one reaches it.
template <typename T>
bool make_room(T*& array, std::int32_t count, std::int32_t& size) {
    // One slot stays spare behind the new entry, which gives a string table room for its closing
    // NULL. With 10 slots a count of 8 still fits (9 < 10), while a count of 9 grows the array to
    // 20. A new table has size 0 and allocates on its first entry, as realloc of NULL acts like
    // malloc.
    if (count + 1 < size) return true;
    const std::int32_t grown = size + grow_step;
    // The result goes into a local first: when realloc fails, the old array is still valid and
    // must stay with its table.
    auto* a = static_cast<T*>(std::realloc(array, sizeof(T) * static_cast<std::size_t>(grown)));
    if (!a) return false;
    for (std::int32_t i = size; i < grown; ++i) a[i] = nullptr;
    array = a;
    size = grown;
    return true;
}

// A one-byte heap string, so that the caller can free() the result for an empty table like any
// other.
char* empty_text() { return static_cast<char*>(std::calloc(1, 1)); }

// The holder is taken by reference so that the new record lands in the global itself. After a
// failed allocation it stays NULL, the wrapper returns its failure value and the next call tries
// again.
gex_FILE_PATH* record(gex_FILE_PATH*& holder) {
    if (!holder) holder = gex_NewFilePath();
    return holder;
}

}  // namespace

int gex_AddStringTabString(gex_STRING_TAB* tab, const char* string) {
    if (!tab || !string) return 0;
    // Copying comes before the table is touched, so a failure of either allocation leaves its
    // count and entries as they were.
    char* copy = copy_of(string);
    if (!copy || !make_room(tab->strings, tab->num_strings, tab->size_tab)) {
        std::free(copy);
        complain("gex_AddStringTabString failed to allocate memory.\n");
        return 0;
    }
    tab->strings[tab->num_strings++] = copy;
    tab->strings[tab->num_strings] = nullptr;
    return tab->num_strings;
}

// The comparison is exact, including case and any leading dot.
int gex_FindStringTabString(const gex_STRING_TAB* tab, const char* string) {
    if (!tab || !string) return 0;
    for (std::int32_t i = 0; i < tab->num_strings; ++i)
        if (std::strcmp(tab->strings[i], string) == 0) return i + 1;
    return 0;
}

int gex_GetStringTabSize(const gex_STRING_TAB* tab) {
    if (!tab) return 0;
    int size = 0;
    for (std::int32_t i = 0; i < tab->num_strings; ++i) size += static_cast<int>(std::strlen(tab->strings[i])) + 1;
    return size;
}

// The size counts one extra byte per string, which pays for the blanks between them and the final
// NUL. "ab" and "cde" give 3 + 4 = 7 bytes, just filled by "ab cde" and its terminator.
char* gex_GetStringTabStrings(const gex_STRING_TAB* tab) {
    const int size = gex_GetStringTabSize(tab);
    char* text = size ? static_cast<char*>(std::malloc(static_cast<std::size_t>(size))) : empty_text();
    if (!text) {
        complain("gex_GetStringTabStrings failed to allocate memory.\n");
        return nullptr;
    }
    char* at = text;
    *at = '\0';
    for (std::int32_t i = 0; tab && i < tab->num_strings; ++i) {
        if (i) *at++ = ' ';
        const std::size_t n = std::strlen(tab->strings[i]);
        std::memcpy(at, tab->strings[i], n);
        at += n;
        *at = '\0';
    }
    return text;
}

// Keeps the array and its slot count, so the table can be filled again without a new allocation.
void gex_ClearStringTab(gex_STRING_TAB* tab) {
    if (!tab) return;
    for (std::int32_t i = 0; i < tab->num_strings; ++i) {
        std::free(tab->strings[i]);
        tab->strings[i] = nullptr;
    }
    tab->num_strings = 0;
}

// Frees what the table owns but not the struct itself, because a table can be a member of a
// record, as `exts` is.
void gex_DeleteStringTab(gex_STRING_TAB* tab) {
    if (!tab) return;
    gex_ClearStringTab(tab);
    std::free(tab->strings);
    tab->strings = nullptr;
    tab->size_tab = 0;
}

gex_FILE_PATH* gex_NewFilePath() {
    // No constructor runs here: the zero bytes stand in for the member defaults, so a member with
    // a nonzero default would not get it.
    auto* path = static_cast<gex_FILE_PATH*>(std::calloc(1, sizeof(gex_FILE_PATH)));
    if (!path) complain("gex_NewFilepath failed to allocate memory for new file path.\n");
    return path;
}

void gex_DeleteFilePath(gex_FILE_PATH* path) {
    if (!path) return;
    tbuPathDelete(path->paths);
    gex_DeleteStringTab(&path->exts);
    std::free(path->funcs);
    std::free(path);
}

int gex_AddFilePathFunc(gex_FILE_PATH* path, gex_LOAD_FUNCTION func) {
    if (!path) return 0;
    if (!make_room(path->funcs, path->num_funcs, path->size_funcs)) {
        complain("gex_AddFilePathFunc failed to allocate memory.\n");
        return 0;
    }
    path->funcs[path->num_funcs++] = func;
    return path->num_funcs;
}

// Looking the extension up first keeps it from being entered twice. The result is 1 for a replaced
// as well as for an added reader, not a position as from gex_AddFilePathFunc.
int gex_AddFilePathExt(gex_FILE_PATH* path, const char* ext, gex_LOAD_FUNCTION func) {
    if (!path || !ext) return 0;
    if (const int at = gex_FindStringTabString(&path->exts, ext)) return gex_SetFilePathFunc(path, at, func);
    if (!gex_AddStringTabString(&path->exts, ext)) return 0;
    if (!gex_AddFilePathFunc(path, func)) {
        // Keep the two arrays parallel: the extension goes again.
        std::free(path->exts.strings[--path->exts.num_strings]);
        path->exts.strings[path->exts.num_strings] = nullptr;
        return 0;
    }
    return 1;
}

int gex_SetFilePathFunc(gex_FILE_PATH* path, int index, gex_LOAD_FUNCTION func) {
    if (!path || index < 1 || index > path->num_funcs) return 0;
    path->funcs[index - 1] = func;
    return 1;
}

gex_LOAD_FUNCTION gex_GetFilePathFunc(const gex_FILE_PATH* path, int index) {
    if (!path || index < 1 || index > path->num_funcs) return nullptr;
    return path->funcs[index - 1];
}

// An unknown extension gives position 0, which gex_GetFilePathFunc rejects, so the result is NULL
// without a separate test.
gex_LOAD_FUNCTION gex_GetFilePathExtFunc(const gex_FILE_PATH* path, const char* ext) {
    return path ? gex_GetFilePathFunc(path, gex_FindStringTabString(&path->exts, ext)) : nullptr;
}

char* gex_GetFilePathExts(const gex_FILE_PATH* path) { return path ? gex_GetStringTabStrings(&path->exts) : nullptr; }

int gex_SetFilePathPath(gex_FILE_PATH* path, const char* system, const char* user, const char* offset) {
    if (!path) return 0;
    // Replaces the whole search table, whereas gex_AddFilePathPath extends the one that is there.
    tbuPathDelete(path->paths);
    path->paths = tbuConvertPathToTable(system, user, offset);
    return 1;
}

int gex_AddFilePathPath(gex_FILE_PATH* path, const char* list, int type) {
    if (!path || !list) return 0;
    const int kind = type == 0 ? TBU_PATH_SYSTEM : type == 2 ? TBU_PATH_OFFSET : TBU_PATH_USER;
    path->paths = tbuAddPathToTable(path->paths, list, kind);
    return 1;
}

char* gex_GetFilePathPath(const gex_FILE_PATH* path) {
    if (!path) return nullptr;
    // Starts at 1 for the NUL and adds a byte per entry for its blank. The first entry needs no
    // blank, so names of 3 and 4 characters reserve 10 bytes and use 9.
    std::size_t size = 1;
    for (const PathNode* e = path->paths; e; e = e->next) size += e->name.size() + 1;
    char* text = static_cast<char*>(std::malloc(size));
    if (!text) {
        complain("gex_GetFilePathPath failed to allocate memory.\n");
        return nullptr;
    }
    char* at = text;
    for (const PathNode* e = path->paths; e; e = e->next) {
        if (at != text) *at++ = ' ';
        std::memcpy(at, e->name.data(), e->name.size());
        at += e->name.size();
    }
    *at = '\0';
    return text;
}

// Besides setting, even the Get wrappers create the record when it does not exist, so a query
// before any setup finds an empty record.
int gex_SetExtnGeoLoadFunc(const char* ext, gex_LOAD_FUNCTION func) {
    return ext && record(gex_geo_file_path) ? gex_AddFilePathExt(gex_geo_file_path, ext, func) : 0;
}
gex_LOAD_FUNCTION gex_GetExtnGeoLoadFunc(const char* ext) {
    return ext && record(gex_geo_file_path) ? gex_GetFilePathExtFunc(gex_geo_file_path, ext) : nullptr;
}
int gex_AddToGeometryFilePath(const char* list, int type) {
    return list && record(gex_geo_file_path) ? gex_AddFilePathPath(gex_geo_file_path, list, type) : 0;
}
int gex_SetGeometryFilePath(const char* system, const char* user, const char* offset) {
    return record(gex_geo_file_path) ? gex_SetFilePathPath(gex_geo_file_path, system, user, offset) : 0;
}
char* gex_GetGeometryFilePath() { return record(gex_geo_file_path) ? gex_GetFilePathPath(gex_geo_file_path) : nullptr; }
char* gex_GetGeometryFileExts() { return record(gex_geo_file_path) ? gex_GetFilePathExts(gex_geo_file_path) : nullptr; }

int gex_SetExtnTexLoadFunc(const char* ext, gex_LOAD_FUNCTION func) {
    return ext && record(gex_tex_file_path) ? gex_AddFilePathExt(gex_tex_file_path, ext, func) : 0;
}
gex_LOAD_FUNCTION gex_GetExtnTexLoadFunc(const char* ext) {
    return ext && record(gex_tex_file_path) ? gex_GetFilePathExtFunc(gex_tex_file_path, ext) : nullptr;
}
int gex_AddToTextureFilePath(const char* list, int type) {
    return list && record(gex_tex_file_path) ? gex_AddFilePathPath(gex_tex_file_path, list, type) : 0;
}
int gex_SetTextureFilePath(const char* system, const char* user, const char* offset) {
    return record(gex_tex_file_path) ? gex_SetFilePathPath(gex_tex_file_path, system, user, offset) : 0;
}
char* gex_GetTextureFilePath() { return record(gex_tex_file_path) ? gex_GetFilePathPath(gex_tex_file_path) : nullptr; }
char* gex_GetTextureFileExts() { return record(gex_tex_file_path) ? gex_GetFilePathExts(gex_tex_file_path) : nullptr; }

// The globals must be cleared after the delete, since record() takes a non-NULL pointer for a live
// record and would hand out freed memory.
void reset_file_paths() {
    gex_DeleteFilePath(gex_geo_file_path);
    gex_DeleteFilePath(gex_tex_file_path);
    gex_geo_file_path = nullptr;
    gex_tex_file_path = nullptr;
}

}  // namespace gex::older
