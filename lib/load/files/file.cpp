/*
 * Keeps the search paths for object, texmap and material files, and the tables that bind file
 * extensions to reader functions. The generic functions work on any holder or table and create it
 * on first use, which is why they take a pointer to the pointer; the named ones at the end apply
 * them to the globals. gex_FileSearch joins both halves: it finds a file along a path and reports
 * which extension matched, and that index selects the reader. Strings returned by the path and
 * extension list getters are malloc'd and belong to the caller.
 */
#include "file.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "lib/core/warn.h"

// Null until the first successful add or set, which callers can take as "nothing configured";
// gex_LoadTexmap does so for the texmap pair. Materials have a path but no extension table.
gex_FILE_PATH* gex_object_file_path = nullptr;
gex_FILE_EXTN_FUNC* gex_object_file_extns = nullptr;
gex_FILE_PATH* gex_texmap_file_path = nullptr;
gex_FILE_EXTN_FUNC* gex_texmap_file_extns = nullptr;
gex_FILE_PATH* gex_material_file_path = nullptr;

namespace {

char* copy_string(const char* s) {
    std::size_t n = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

// Joins strings with single blanks into a new malloc'd string.
char* join(const std::vector<const char*>& words) {
    // Counts one blank per word plus the terminator, which is a byte more than needed for a
    // non-empty list: "ab" and "c" reserve 6 bytes and "ab c" fills 5. An empty list gives an
    // empty string, not null.
    std::size_t total = 1;
    for (const char* w : words) total += std::strlen(w) + 1;
    auto* text = static_cast<char*>(std::malloc(total));
    if (!text) return nullptr;
    char* at = text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) *at++ = ' ';
        std::size_t n = std::strlen(words[i]);
        std::memcpy(at, words[i], n);
        at += n;
    }
    *at = '\0';
    return text;
}

// Passing null for %s is undefined in printf-style formatting, so warnings print this text
// instead.
const char* shown(const char* s) { return s ? s : "(null)"; }

// The comparison is exact and case-sensitive. A null table or extension gives -1, just like an
// unknown one, so callers need no check of their own.
int find_extension(const gex_FILE_EXTN_FUNC* table, const char* ext) {
    if (!table || !ext) return -1;
    for (int i = 0; i < table->num_extn_funcs; ++i)
        if (std::strcmp(table->extns[i], ext) == 0) return i;
    return -1;
}

// The length test comes first, because name + n - e would point before the string if the extension
// were longer than the name.
bool ends_with(const char* name, const char* ext) {
    std::size_t n = std::strlen(name), e = std::strlen(ext);
    return n >= e && std::strcmp(name + n - e, ext) == 0;
}

// kind only fills in the function name in the warning, so that one helper can report for each of
// the public wrappers.
int add_to(gex_FILE_PATH** holder, const char* kind, const char* list, int type) {
    if (gex_AddFilePath(holder, list, type)) return 1;
    gex_Warn(gex_warn_warn, "gex_AddTo%sFilePath failed to add path \"%s\", type %d.", kind, shown(list), type);
    return 0;
}

int set_to(gex_FILE_PATH** holder, const char* kind, const char* system, const char* user, const char* offset) {
    if (gex_SetFilePath(holder, system, user, offset)) return 1;
    gex_Warn(gex_warn_warn, "gex_Set%sFilePath failed to set path \"%s\", \"%s\", \"%s\".", kind, shown(system),
             shown(user), shown(offset));
    return 0;
}

int bind(gex_FILE_EXTN_FUNC** table, const char* kind, const char* ext, gex_LOAD_FUNCTION func) {
    if (gex_SetFileExtnFunc(table, ext, func)) return 1;
    gex_Warn(gex_warn_warn, "gex_SetExtn%sLoadFunc failed to add extension \"%s\".", kind, shown(ext));
    return 0;
}

}  // namespace

gex_FILE_PATH* gex_NewFilePath() {
    auto* holder = static_cast<gex_FILE_PATH*>(std::calloc(1, sizeof(gex_FILE_PATH)));
    if (!holder) gex_Warn(gex_warn_warn, "gex_NewFilepath failed to allocate memory for new file path.");
    return holder;
}

void gex_DeleteFilePath(gex_FILE_PATH* holder) {
    if (!holder) return;
    tbuPathDelete(holder->path);
    std::free(holder);
}

// Replaces the whole path, whereas gex_AddFilePath extends it.
int gex_SetFilePath(gex_FILE_PATH** holder, const char* system, const char* user, const char* offset) {
    if (!holder) return 0;
    if (!*holder && !(*holder = gex_NewFilePath())) return 0;
    // The old table goes before the new one is built, so the arguments must not point into names
    // held by the old table.
    tbuPathDelete((*holder)->path);
    (*holder)->path = tbuConvertPathToTable(system, user, offset);
    return 1;
}

int gex_AddFilePath(gex_FILE_PATH** holder, const char* list, int type) {
    if (!holder) return 0;
    if (!*holder && !(*holder = gex_NewFilePath())) return 0;
    // A type that is neither system nor offset counts as user.
    int kind = type == gex_path_system ? TBU_PATH_SYSTEM : type == gex_path_offset ? TBU_PATH_OFFSET : TBU_PATH_USER;
    (*holder)->path = tbuAddPathToTable((*holder)->path, list, kind);
    return 1;
}

char* gex_GetFilePath(const gex_FILE_PATH* holder) {
    if (!holder || !holder->path) return nullptr;
    char* text = nullptr;
    try {
        std::vector<const char*> names;
        // Collects pointers into the path entries without copying, so the path must stay unchanged
        // until join has run.
        for (const PathNode* e = holder->path; e; e = e->next) names.push_back(e->name.c_str());
        text = join(names);
    } catch (const std::bad_alloc&) {
    }
    if (!text) gex_Warn(gex_warn_warn, "gex_GetFilePath failed to allocate memory.");
    return text;
}

gex_FILE_EXTN_FUNC* gex_NewFileExtnFunc() {
    auto* table = static_cast<gex_FILE_EXTN_FUNC*>(std::calloc(1, sizeof(gex_FILE_EXTN_FUNC)));
    if (!table) gex_Warn(gex_warn_warn, "gex_NewFileExtnFunc failed to allocate memory for new file extension functions.");
    return table;
}

void gex_DeleteFileExtnFunc(gex_FILE_EXTN_FUNC* table) {
    if (!table) return;
    for (int i = 0; i < table->num_extn_funcs; ++i) std::free(table->extns[i]);
    std::free(table->extns);
    std::free(table->funcs);
    std::free(table);
}

// Binding a known extension again swaps only its function and keeps its index. A new one is
// appended, and on failure the table still holds its earlier entries and count. The extension
// string is copied, so the caller keeps its own.
int gex_SetFileExtnFunc(gex_FILE_EXTN_FUNC** table, const char* ext, gex_LOAD_FUNCTION func) {
    if (!table || !ext) return 0;
    if (!*table && !(*table = gex_NewFileExtnFunc())) return 0;
    gex_FILE_EXTN_FUNC* t = *table;
    int at = find_extension(t, ext);
    if (at >= 0) {
        t->funcs[at] = func;
        return 1;
    }
    char* copy = copy_string(ext);
    if (!copy) {
        gex_Warn(gex_warn_warn, "gex_AddFileExtnFunc failed to allocate memory for extension string.");
        return 0;
    }
    std::size_t n = static_cast<std::size_t>(t->num_extn_funcs);
    // One slot for the new entry and one for the closing null that gex_FileSearch relies on to
    // stop: with n = 2 the array grows to 4 pointers.
    auto* extns = static_cast<char**>(std::realloc(t->extns, (n + 2) * sizeof(char*)));
    if (!extns) {
        gex_Warn(gex_warn_warn, "gex_AddFileExtnFunc failed to allocate memory for extension.");
        std::free(copy);
        return 0;
    }
    // Stored at once, since realloc may have moved the block and the old pointer would then be
    // dangling, even if the next allocation fails.
    t->extns = extns;
    t->extns[n] = nullptr;  // still terminated should the second array fail
    auto* funcs = static_cast<gex_LOAD_FUNCTION*>(std::realloc(t->funcs, (n + 1) * sizeof(gex_LOAD_FUNCTION)));
    if (!funcs) {
        gex_Warn(gex_warn_warn, "gex_AddFileExtnFunc failed to allocate memory for function.");
        std::free(copy);
        return 0;
    }
    t->funcs = funcs;
    t->extns[n] = copy;
    t->extns[n + 1] = nullptr;
    t->funcs[n] = func;
    // Raised last, so the count covers only entries whose extension and function are both in
    // place.
    t->num_extn_funcs = static_cast<std::int32_t>(n + 1);
    return 1;
}

// Null means either that the extension is unknown or that it was bound to a null function.
gex_LOAD_FUNCTION gex_GetFileExtnFunc(const gex_FILE_EXTN_FUNC* table, const char* ext) {
    int at = find_extension(table, ext);
    return at >= 0 ? table->funcs[at] : nullptr;
}

// Lists the extensions in the order they were added, or gives null without a warning when there
// are none.
char* gex_GetFileExtnFuncExtensions(const gex_FILE_EXTN_FUNC* table) {
    if (!table || table->num_extn_funcs == 0) return nullptr;
    char* text = nullptr;
    try {
        text = join(std::vector<const char*>(table->extns, table->extns + table->num_extn_funcs));
    } catch (const std::bad_alloc&) {
    }
    if (!text) gex_Warn(gex_warn_warn, "gex_GetFileExtnFuncExtensions failed to allocate memory.");
    return text;
}

// Tries a name that already ends in a listed extension as it stands, then falls back to the search
// with the whole extension list. With extensions ".rgb" and ".tif", the name "wall.tif" skips i =
// 0, is searched at i = 1 and, if found, reports index 1.
int gex_FileSearch(const char* name, const gex_FILE_PATH* holder, const char* const* extns, char* out,
                   std::size_t outSize, int* extIndex) {
    if (!name || !holder) return 0;
    if (extns) {
        static const char* const as_written[] = {"", nullptr};
        for (int i = 0; extns[i]; ++i) {
            if (!ends_with(name, extns[i])) continue;
            // The search would report a position in as_written here, which says nothing about
            // extns, so it is dropped and i is reported instead.
            int unused = 0;
            if (tbuSearchingFlook(name, holder->path, as_written, 1, out, outSize, &unused, 1)) {
                if (extIndex) *extIndex = i;
                return 1;
            }
        }
    }
    return tbuSearchingFlook(name, holder->path, extns, 1, out, outSize, extIndex, 1);
}

int gex_AddToObjectFilePath(const char* list, int type) { return add_to(&gex_object_file_path, "Object", list, type); }
int gex_SetObjectFilePath(const char* system, const char* user, const char* offset) {
    return set_to(&gex_object_file_path, "Object", system, user, offset);
}
char* gex_GetObjectFilePath() { return gex_GetFilePath(gex_object_file_path); }
int gex_SetExtnObjectLoadFunc(const char* ext, gex_LOAD_FUNCTION func) {
    return bind(&gex_object_file_extns, "Object", ext, func);
}
gex_LOAD_FUNCTION gex_GetExtnObjectLoadFunc(const char* ext) { return gex_GetFileExtnFunc(gex_object_file_extns, ext); }
char* gex_GetObjectFileExtns() { return gex_GetFileExtnFuncExtensions(gex_object_file_extns); }

int gex_AddToTexmapFilePath(const char* list, int type) { return add_to(&gex_texmap_file_path, "Texmap", list, type); }
int gex_SetTexmapFilePath(const char* system, const char* user, const char* offset) {
    return set_to(&gex_texmap_file_path, "Texmap", system, user, offset);
}
char* gex_GetTexmapFilePath() { return gex_GetFilePath(gex_texmap_file_path); }
int gex_SetExtnTexmapLoadFunc(const char* ext, gex_LOAD_FUNCTION func) {
    return bind(&gex_texmap_file_extns, "Texmap", ext, func);
}
gex_LOAD_FUNCTION gex_GetExtnTexmapLoadFunc(const char* ext) { return gex_GetFileExtnFunc(gex_texmap_file_extns, ext); }
char* gex_GetTexmapFileExtns() { return gex_GetFileExtnFuncExtensions(gex_texmap_file_extns); }

int gex_AddToMaterialFilePath(const char* list, int type) {
    return add_to(&gex_material_file_path, "Material", list, type);
}
int gex_SetMaterialFilePath(const char* system, const char* user, const char* offset) {
    return set_to(&gex_material_file_path, "Material", system, user, offset);
}
char* gex_GetMaterialFilePath() { return gex_GetFilePath(gex_material_file_path); }

namespace gex::load {

// Resets the pointers to null as well as freeing them, so that a later add or set starts with a
// new holder or table instead of a freed one.
void reset_file_paths() {
    for (gex_FILE_PATH** holder : {&gex_object_file_path, &gex_texmap_file_path, &gex_material_file_path}) {
        gex_DeleteFilePath(*holder);
        *holder = nullptr;
    }
    for (gex_FILE_EXTN_FUNC** table : {&gex_object_file_extns, &gex_texmap_file_extns}) {
        gex_DeleteFileExtnFunc(*table);
        *table = nullptr;
    }
}

}  // namespace gex::load
