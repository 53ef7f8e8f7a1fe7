/*
 * Finds files by trying directories and extensions in list order, then hands the found file to a
 * loader. A file path node holds both lists, and each extension item may carry the load function
 * for its files. gex_LoadObject searches the current geometry path and gex_LoadTexture the current
 * texture path, both through gex_FindFile, and each falls back to a built-in reader when the
 * search gives no load function. The two current paths and the last found name are shared by the
 * whole program, so one search overwrites the result of the one before.
 */
#include "lib94/files/file_paths.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "lib94/api/node_access.h"
#include "lib94/nodes/edition.h"
#include "lib94/reader/q2f_read.h"
#include "lib94/reader/rzm_read.h"
#include "platform/dos_path.h"

namespace gex94 {

using namespace api;

namespace {

gex_FILEPATH* geometry_path = nullptr;
gex_FILEPATH* texture_path = nullptr;
// The last name found; kept for the program's life like the system's buffer,
// but as long as the name needs.
std::string found_name;

// The test is a real open for reading, closed again at once, so a file that exists but cannot be
// read counts as not found.
bool opens(const std::string& name) {
    std::FILE* f = platform::dos_fopen(name.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

const char* text_or_empty(const char* s) { return s ? s : ""; }

// The extension item whose extension is the name's own (DOS names ignore case).
const gex_EXTNITEM* extension_of_name(const gex_FILEPATH* fp, const char* name) {
    // The name must contain a dot, as gex_FindFile has checked, since dot + 1 is used without a
    // test. The last dot counts: "a.b.RZM" is compared as "RZM" and matches an item "rzm". Items
    // therefore hold their extension without the dot.
    const char* dot = std::strrchr(name, '.');
    for (const gex_list* e = fp->extn_list.head; e; e = e->next) {
        const auto* ei = static_cast<const gex_EXTNITEM*>(e->item);
        if (ei && ei->extn && ::strcasecmp(ei->extn, dot + 1) == 0) return ei;
    }
    return nullptr;
}

}  // namespace

gex_FILEPATH* gex_NewFilePath() { return create_node<gex_FILEPATH>(gex94_type_filepath, gex_init_filepath); }
gex_PATHITEM* gex_NewPathItem() { return create_node<gex_PATHITEM>(gex94_type_pathitem, gex_init_pathitem); }
gex_EXTNITEM* gex_NewExtnItem() { return create_node<gex_EXTNITEM>(gex94_type_extnitem, gex_init_extnitem); }

void gex_DeleteFilePath(gex_FILEPATH* fp) {
    delete_node(fp, "Attempt to delete NULL filepath\n", nullptr);
}
void gex_DeletePathItem(gex_PATHITEM* pi) {
    delete_node(pi, "Attempt to delete NULL pathitem\n", nullptr);
}
void gex_DeleteExtnItem(gex_EXTNITEM* ei) {
    delete_node(ei, "Attempt to delete NULL extnitem\n", nullptr);
}

// The list address is formed only from a non-null file path; a null one is passed on as a null
// list for add_item to deal with.
void gex_AddPathItemToFilePath(gex_FILEPATH* fp, gex_PATHITEM* pi) { add_item(fp ? &fp->path_list : nullptr, pi); }
void gex_AddExtnItemToFilePath(gex_FILEPATH* fp, gex_EXTNITEM* ei) { add_item(fp ? &fp->extn_list : nullptr, ei); }
void gex_RemovePathItemFromFilePath(gex_FILEPATH* fp, gex_PATHITEM* pi) {
    remove_item(fp ? &fp->path_list : nullptr, pi);
}
void gex_RemoveExtnItemFromFilePath(gex_FILEPATH* fp, gex_EXTNITEM* ei) {
    remove_item(fp ? &fp->extn_list : nullptr, ei);
}

void gex_SetPathItemPath(gex_PATHITEM* pi, const char* directory) {
    // Just the pointer is stored, so text the caller changes in place is what the next search
    // reads.
    if (usable(pi, "Attempt to SetPathItemPath on NULL item\n")) pi->path = directory;
}
const char* gex_GetPathItemPath(gex_PATHITEM* pi) {
    return usable(pi, "Attempt to GetPthItemPath on NULL item\n") ? pi->path : nullptr;
}
void gex_SetExtnItemExtn(gex_EXTNITEM* ei, const char* extension) {
    if (usable(ei, "Attempt to SetExtnItemExtn on NULL item\n")) ei->extn = extension;
}
const char* gex_GetExtnItemExtn(gex_EXTNITEM* ei) {
    return usable(ei, "Attempt to GetExtnItemExtn on NULL item\n") ? ei->extn : nullptr;
}
void gex_SetExtnItemLoadFunc(gex_EXTNITEM* ei, gex_LOAD_FUNC func) {
    if (usable(ei, "Attempt to SetExtnItemLoadFunc on NULL item\n")) ei->load_func = func;
}
gex_LOAD_FUNC gex_GetExtnItemLoadFunc(gex_EXTNITEM* ei) {
    return usable(ei, "Attempt to GetExtnItemLoadFunc on NULL item\n") ? ei->load_func : nullptr;
}

// A null argument leaves the current path as it was; reset_file_paths is what clears it.
void gex_SetGeometryFilePath(gex_FILEPATH* fp) {
    if (usable(fp, "Attempt to SetFilePath with NULL\n")) geometry_path = fp;
}
void gex_SetTextureFilePath(gex_FILEPATH* fp) {
    if (usable(fp, "Attempt to SetFilePath with NULL\n")) texture_path = fp;
}
gex_FILEPATH* gex_GetGeometryFilePath() { return library_ok() ? geometry_path : nullptr; }
gex_FILEPATH* gex_GetTextureFilePath() { return library_ok() ? texture_path : nullptr; }

// Directories form the outer loop and extensions the inner one. With directories A, B and
// extensions x, y, the name "n" is tried as A\n.x, A\n.y, B\n.x, B\n.y, and the first that opens
// wins. Every return after the library check sets load_func when it is given, so no stale loader
// is left behind.
const char* gex_FindFile(gex_FILEPATH* fp, const char* name, gex_LOAD_FUNC* load_func) {
    if (!library_ok()) return nullptr;
    if (!fp) {
        std::printf("returning null due to null filepath\n");
        if (load_func) *load_func = nullptr;
        return nullptr;
    }
    if (!name) {
        gex_latch_error("attempt to FindFile from NULL root\n");
        if (load_func) *load_func = nullptr;
        return nullptr;
    }
    unhide(fp);
    const bool has_extension = std::strchr(name, '.') != nullptr;
    for (const gex_list* p = fp->path_list.head; p; p = p->next) {
        const auto* pi = static_cast<const gex_PATHITEM*>(p->item);
        if (!pi) continue;
        // The separator is added here, so "C:\GEO" with "cube" and "q2f" gives C:\GEO\cube.q2f. A
        // null directory counts as empty and gives a name that starts at the root.
        const std::string directory = std::string(text_or_empty(pi->path)) + '\\';
        if (has_extension) {
            // A name with its own extension is tried once per directory and
            // is read by the loader of that extension.
            found_name = directory + name;
            if (!opens(found_name)) continue;
            // A file can be found although no item lists its extension; load_func is then null and
            // the caller's default reader takes it.
            const gex_EXTNITEM* ei = extension_of_name(fp, name);
            if (load_func) *load_func = ei ? ei->load_func : nullptr;
            return found_name.c_str();
        }
        for (const gex_list* e = fp->extn_list.head; e; e = e->next) {
            const auto* ei = static_cast<const gex_EXTNITEM*>(e->item);
            if (!ei) continue;
            found_name = directory + name + '.' + text_or_empty(ei->extn);
            if (!opens(found_name)) continue;
            if (load_func) *load_func = ei->load_func;
            return found_name.c_str();
        }
    }
    // Failing to find is not an error here: the caller gets its own name back with no loader, so
    // gex_LoadObject and gex_LoadTexture still try it as given.
    std::printf("returning root due to failure to find\n");
    if (load_func) *load_func = nullptr;
    return name;
}

const char* gex_FindGeometryFile(const char* name, gex_LOAD_FUNC* load_func) {
    if (current_edition() != Edition::L) std::printf("find geometry file %s\n", text_or_empty(name));
    return gex_FindFile(geometry_path, name, load_func);
}

const char* gex_FindTextureFile(const char* name, gex_LOAD_FUNC* load_func) {
    if (current_edition() != Edition::L) std::printf("find texture file %s\n", text_or_empty(name));
    return gex_FindFile(texture_path, name, load_func);
}

// A null search result is latched as an error here, whereas gex_LoadTexture just returns 0 for it.
int gex_LoadObject(gex_OBJECT* object, const char* name) {
    if (!library_ok()) return 0;
    if (!object) {
        gex_latch_error("attempt to gex_LoadObject into a NULL object\n");
        return 0;
    }
    gex_LOAD_FUNC load_func = nullptr;
    const char* found = gex_FindGeometryFile(name, &load_func);
    if (!found) {
        gex_latch_error("FindGeometryFile returned NULL\n");
        return 0;
    }
    // The found name changes with the next search, which a reader may start.
    const std::string file = found;
    const bool traced = current_edition() != Edition::L;
    if (traced) std::printf("gex_LoadObject - name=%s\n", file.c_str());
    if (load_func) {
        if (traced) std::printf("calling embedded function\n");
        // Objects and texture maps share one load function type, so the compiler cannot tell them
        // apart: items on the geometry path need loaders that take an object, those on the texture
        // path loaders that take a texture map.
        return load_func(object, file.c_str());
    }
    return gex_q2fRead(object, file.c_str()) ? 1 : 0;
}

int gex_LoadTexture(gex_TEXMAP* texmap, const char* name) {
    if (!library_ok()) return 0;
    gex_LOAD_FUNC load_func = nullptr;
    const char* found = gex_FindTextureFile(name, &load_func);
    if (!found) return 0;
    // Copied for the same reason as in gex_LoadObject: the loader may search again and change the
    // shared name.
    const std::string file = found;
    if (load_func) return load_func(texmap, file.c_str());
    return load_rzm(texmap, file.c_str());
}

// Drops the pointers only; the file path nodes are not deleted. It also ends the life of any name
// gex_FindFile gave out from its buffer.
void reset_file_paths() {
    geometry_path = nullptr;
    texture_path = nullptr;
    found_name.clear();
}

}  // namespace gex94
