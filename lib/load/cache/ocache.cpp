/*
 * Loads object files, shares them by name and takes them apart again when their last reference
 * goes. gex_LoadObject looks in the hash table, then searches for the file and runs a reader;
 * while it runs, gex_current_object_file names the record to which the reader's calls add the
 * name, special bytes, lods and geogroups. Handles then lead from an object to its record and from
 * a lod or geogroup to its item. gex_UnloadObject works downwards from object to lods to geogroups
 * to geometry, and parts that are still referenced survive as orphans until they are unreferenced.
 * Shared loads also sit in a linked list, which the First/Next walks follow.
 */
#include "ocache.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "lib/core/build_profile.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/warn.h"
#include "lib/load/cache/cache_memory.h"
#include "lib/load/files/callback.h"
#include "lib/load/files/file.h"
#include "lib/load/files/hcache.h"
#include "lib/load/cache/mcache.h"

// Maps the full path and each alias to the same record. Loads with gex_load_nocache are not
// entered.
tbuHashTab* gex_object_file_cache = nullptr;
int gex_object_file_cache_size = 521;
// Head of the doubly linked list of shared loads, newest first. Private loads are not in it, so
// the lod and geogroup walks do not meet them.
gex_OBJECT_FILE* gex_object_files = nullptr;
// Set only while a reader runs. Outside a read it is null, and gex_SetObjectName,
// gex_SetObjectSpecial and gex_AddObjectItem then do nothing.
gex_OBJECT_FILE* gex_current_object_file = nullptr;

namespace {

using gex::load::copy_bytes;
using gex::load::copy_string;
using gex::load::trace_address;

// What soarb and soarc trace differently while taking a file apart.
struct teardown_traces {
    bool geometry_and_object;  // "deleting geometry" and "deleting object"
    bool geogroup_first;       // "deleting geogroup" before its geometry goes
};
// One entry for each build, in the order of gex::index_of; a new build needs its own entry at the
// matching place.
constexpr std::array<teardown_traces, 11> traces_of_build = {{
    {true, false}, {false, true}, {false, true}, {true, false}, {true, false}, {true, false},
    {true, false}, {true, false}, {true, false}, {true, false}, {true, false},
}};
const teardown_traces& traces() { return traces_of_build[gex::index_of(gex::current_build())]; }

// An iteration position. When the file at the position is unloaded between
// two calls, the position moves to the file after it (`resume`), so no call
// ever follows a freed record.
struct iteration {
    // The file of the item returned last. It stays set when that file has no items left, so the
    // next call knows to go on at file->next.
    gex_OBJECT_FILE* file = nullptr;
    // The item to return next, not the one returned last; null when the file is used up.
    gex_OBJECT_ITEM* item = nullptr;
    // Tells a moved position from one that has ended: with resuming set, a null resume means that
    // the unloaded file was the last.
    bool resuming = false;
    gex_OBJECT_FILE* resume = nullptr;
};
iteration gex_lod_iterate;
iteration gex_geogroup_iterate;

// Every record and item alive, so that a reset can free the private loads
// and the orphans that no list reaches.
std::unordered_set<gex_OBJECT_FILE*> live_files;
std::unordered_set<gex_OBJECT_ITEM*> live_items;

gex_OBJECT_FILE* file_of(const gex_node* object) {
    return static_cast<gex_OBJECT_FILE*>(gex_LookupHandle(object, gex_handle_object_file));
}
gex_OBJECT_ITEM* item_of(const gex_node* node) {
    return static_cast<gex_OBJECT_ITEM*>(gex_LookupHandle(node, gex_handle_object_item));
}

// Releases the item's own memory only. Where its node lives on, the caller must first remove the
// handle, or item_of would return freed memory.
void free_item(gex_OBJECT_ITEM* item) {
    live_items.erase(item);
    std::free(item->name);
    std::free(item->special);
    std::free(item);
}

// Leaves the alias names alone: unloading and the reset free them beforehand, and a failed read
// has none yet, since aliases are added only after read_file succeeds.
void free_record(gex_OBJECT_FILE* file) {
    live_files.erase(file);
    std::free(file->name);
    std::free(file->special);
    std::free(file->long_name);
    std::free(file->def_short_name);
    std::free(file);
}

// Declared ahead because the two call each other: deleting a lod item tears down the lod, which in
// turn may delete geogroup items.
void delete_item(int type, gex_OBJECT_ITEM* item);

// Releases the materials, deletes the geometry, tells the delete callback and finally deletes the
// node. Materials are only counted down, as they belong to the material cache and may be in use
// elsewhere.
void geogroup_teardown(gex_GEOGROUP* g) {
    if (gex_MATERIAL* front = gex_GetGeogroupFrontMaterial(g)) {
        // Detached before the count drops, so the geogroup does not hold a material it no longer
        // counts.
        gex_SetGeogroupFrontMaterial(g, nullptr);
        gex_UnreferenceMaterial(front);
    }
    if (gex_MATERIAL* back = gex_GetGeogroupBackMaterial(g)) {
        gex_SetGeogroupBackMaterial(g, nullptr);
        gex_UnreferenceMaterial(back);
    }
    if (traces().geogroup_first) gex_Warn(gex_warn_debug, "deleting geogroup 0x%x.", trace_address(g));
    while (gex_GEOMETRY* geometry = gex_GetGeogroupGeometry(g, 0)) {
        gex_RemoveGeometryFromGeogroup(g, geometry);
        if (traces().geometry_and_object)
            gex_Warn(gex_warn_debug, "deleting geometry 0x%x.", trace_address(geometry));
        // Checked before the deletion: if the removal left the same geometry in first place, the
        // loop must end after this round, or it would fetch and delete the same pointer again.
        const bool stuck = gex_GetGeogroupGeometry(g, 0) == geometry;
        gex_DeleteGeometry(geometry);
        if (stuck) break;
    }
    // The callback comes before the deletion, so it is still handed a live node.
    if (gex_CREATE_DELETE_CALLBACK cb = gex_GetDeleteNodeCallback()) cb(gex_type_geogroup, g);
    if (!traces().geogroup_first) gex_Warn(gex_warn_debug, "deleting geogroup 0x%x.", trace_address(g));
    gex_DeleteGeogroup(g);
}

// Empties the lod and then deletes it. A geogroup with no item goes at once; one with an item goes
// only if nobody holds a reference to it.
void lod_teardown(gex_LOD* lod) {
    while (gex_GEOGROUP* g = gex_GetLodGeogroup(lod, 0)) {
        gex_RemoveGeogroupFromLod(lod, g);
        const bool stuck = gex_GetLodGeogroup(lod, 0) == g;
        if (gex_OBJECT_ITEM* item = item_of(g)) {
            // Marks the geogroup as an orphan. If its count is still 1, it outlives the lod, and
            // the matching gex_UnreferenceGeogroup deletes it later.
            item->parent = nullptr;
            if (item->ref_count <= 0) delete_item(gex_object_item_type_geogroup, item);
        } else {
            geogroup_teardown(g);
        }
        if (stuck) break;
    }
    if (gex_CREATE_DELETE_CALLBACK cb = gex_GetDeleteNodeCallback()) cb(gex_type_lod, lod);
    gex_Warn(gex_warn_debug, "deleting lod 0x%x.", trace_address(lod));
    gex_DeleteLod(lod);
}

// Deletes the item together with its node. The handle goes first, so callbacks and lookups during
// the teardown no longer find an item that is on its way out.
void delete_item(int type, gex_OBJECT_ITEM* item) {
    if (item->data) gex_RemoveHandle(item->data);
    switch (type) {
        case gex_object_item_type_lod:
            if (item->data) lod_teardown(static_cast<gex_LOD*>(item->data));
            break;
        case gex_object_item_type_geogroup:
            if (item->data) geogroup_teardown(static_cast<gex_GEOGROUP*>(item->data));
            break;
        default: gex_Warn(gex_warn_warn, "gex_DeleteObjectItem unknown object item type."); return;
    }
    free_item(item);
}

// A failed read may have registered items: their handle pairs and records
// go with the record, so that no pair is left naming freed memory.
void drop_items(gex_OBJECT_ITEM* item) {
    while (item) {
        // Read before free_item releases the item that holds the link.
        gex_OBJECT_ITEM* next = item->next;
        if (item->data) gex_RemoveHandle(item->data);
        free_item(item);
        item = next;
    }
}

// Removes the entry only for this key and this record. Private loads have no long_name and perhaps
// no table, hence the two tests.
void remove_key(const char* key, gex_OBJECT_FILE* file) {
    if (gex_object_file_cache && key) tbuHashRemoveKDatum(gex_object_file_cache, key, file, nullptr);
}

// Creates the record, runs the reader chosen by the index of the matched extension, and publishes
// the result. The record enters the list, the table and the handles only after the reader has
// succeeded, so a failed read has just its items and its own memory to undo.
gex_OBJECT_FILE* read_file(const char* name, const char* path, int index, bool cached) {
    auto* file = static_cast<gex_OBJECT_FILE*>(std::calloc(1, sizeof(gex_OBJECT_FILE)));
    if (!file) {
        gex_Warn(gex_warn_warn, "gex_LoadObject failed to allocate memory.");
        return nullptr;
    }
    live_files.insert(file);
    // Only shared loads get a long_name, which doubles as their key in the table.
    if (cached && !(file->long_name = copy_string(path))) {
        gex_Warn(gex_warn_warn, "gex_LoadObject failed to copy long name.");
        free_record(file);
        return nullptr;
    }
    if (!(file->def_short_name = copy_string(name))) {
        gex_Warn(gex_warn_warn, "gex_LoadObject failed to copy short name.");
        free_record(file);
        return nullptr;
    }
    // Saved and put back, so that a reader may load another object: the inner load collects its
    // own items, and the outer one then carries on with its record.
    gex_OBJECT_FILE* saved = gex_current_object_file;
    gex_current_object_file = file;
    gex_Warn(gex_warn_debug, "loading object \"%s\".", path);
    gex_LOAD_FUNCTION reader = gex_object_file_extns->funcs[index];
    gex_node* node = reader ? reader(path) : nullptr;
    gex_current_object_file = saved;
    if (!node) {
        gex_Warn(gex_warn_warn, "gex_LoadObject failed to load object file \"%s\".", path);
        drop_items(file->lods);
        drop_items(file->geogroups);
        free_record(file);
        return nullptr;
    }
    file->data = static_cast<gex_OBJECT*>(node);
    if (cached) {
        // Put at the head, with the old head pointing back to it. gex_UnloadObject relies on prev
        // to unlink a record without a search.
        file->next = gex_object_files;
        if (gex_object_files) gex_object_files->prev = file;
        gex_object_files = file;
        tbuHashInstall(gex_object_file_cache, file->long_name, file);
    }
    // From now on file_of finds the record by its object. During the read only
    // gex_current_object_file led to it.
    gex_CacheHandle(node, gex_handle_object_file, file);
    return file;
}

// Files the record under one more name. The name list and the table share a single string, so the
// unload must remove the key before freeing it. If this fails, the object stays loaded and the
// name is simply searched for again next time.
void add_alias(gex_OBJECT_FILE* file, const char* name) {
    char* alias = copy_string(name);
    if (!alias || !gex_AddNameList(&file->short_names, alias)) {
        if (!alias) gex_Warn(gex_warn_warn, "gex_LoadObject failed to copy short name.");
        std::free(alias);
        return;
    }
    tbuHashInstall(gex_object_file_cache, alias, file);
}

gex_OBJECT_ITEM* first_item(const gex_OBJECT_FILE* file, int kind) {
    return kind == gex_object_item_type_lod ? file->lods : file->geogroups;
}

// Must run while file->next is still intact. With files A, B, C and the position in B, unloading B
// sets resume to C; if C is then unloaded as well, the second branch moves resume on to whatever
// follows C.
void move_off(iteration& it, gex_OBJECT_FILE* file) {
    if (it.file == file) {
        it.file = nullptr;
        it.item = nullptr;
        it.resuming = true;
        it.resume = file->next;
    } else if (it.resuming && it.resume == file) {
        it.resume = file->next;
    }
}

// Returns one item and stores its successor. With A holding a1 and a2, B nothing and C c1, the
// calls yield a1, a2 and c1: after a2 the stored item is null, so the walk goes on at A's next
// file and skips B. At the end it returns nullptr, leaves name untouched, and keeps doing so until
// a new First call.
gex_node* iterate(int kind, iteration& it, bool first, const char** name) {
    if (!gex_object_file_cache) return nullptr;
    gex_OBJECT_FILE* file = nullptr;
    gex_OBJECT_ITEM* item = nullptr;
    if (first) {
        file = gex_object_files;
    } else if (it.item) {
        item = it.item;
        file = it.file;
    } else if (it.resuming) {
        file = it.resume;
    } else {
        file = it.file ? it.file->next : nullptr;
    }
    // The resume point is good for one call; from here the position is again kept in file and
    // item.
    it.resuming = false;
    it.resume = nullptr;
    while (!item && file) {
        item = first_item(file, kind);
        if (!item) file = file->next;
    }
    if (!item) {
        it.file = nullptr;
        it.item = nullptr;
        return nullptr;
    }
    it.file = file;
    it.item = item->next;
    if (name) *name = item->name;
    return item->data;
}

// Counts the lookup of an item down, never below 0; an orphan goes at 0.
// The count may go below 0; an orphan goes once it is 0 or less.
void unreference(gex_node* node, int type) {
    gex_OBJECT_ITEM* item = item_of(node);
    if (!item) return;
    // Nothing stops the count at 0: one unreference too many leaves -1, and the next reference
    // only brings it back to 0.
    --item->ref_count;
    // An item with a parent stays even at 0, because the teardown of that parent deletes it.
    if (item->ref_count <= 0 && !item->parent) delete_item(type, item);
}

}  // namespace

// Tries the name in the table, then the path that the search finds, and only then reads the file,
// so two names for one file share an object. Each successful call adds a reference unless
// gex_load_noreference is set, to be given back through gex_UnloadObject.
gex_OBJECT* gex_LoadObject(const char* name, int mode) {
    gex_Warn(gex_warn_debug, "load object \"%s\".", name ? name : "(null)");
    if (!name) {
        gex_Warn(gex_warn_warn, "gex_LoadObject - no object file name given.");
        return nullptr;
    }
    if (!gex_object_file_path) {
        gex_Warn(gex_warn_warn, "gex_LoadObject - no object file path set.");
        return nullptr;
    }
    if (!gex_object_file_extns) {
        gex_Warn(gex_warn_warn, "gex_LoadObject - no object file extensions set.");
        return nullptr;
    }
    // A private load skips the table both ways: it gets an object of its own, and later loads do
    // not find it.
    const bool cached = !(mode & gex_load_nocache);
    gex_OBJECT_FILE* file = nullptr;
    if (cached) {
        if (!gex_object_file_cache) {
            gex_object_file_cache = tbuNewHashTab(gex_object_file_cache_size, nullptr, nullptr);
            if (!gex_object_file_cache) {
                gex_Warn(gex_warn_warn, "gex_LoadObject failed to create file cache.");
                return nullptr;
            }
        } else {
            file = static_cast<gex_OBJECT_FILE*>(tbuHashLookup(gex_object_file_cache, name));
        }
    }
    if (!file) {
        char path[1024];
        int index = 0;
        if (!gex_FileSearch(name, gex_object_file_path, gex_object_file_extns->extns, path, sizeof path, &index))
            return nullptr;
        if (cached) file = static_cast<gex_OBJECT_FILE*>(tbuHashLookup(gex_object_file_cache, path));
        // With gex_load_noload an object is returned only if it is already cached; together with
        // gex_load_nocache the result is always nullptr.
        if (!file && !(mode & gex_load_noload)) {
            file = read_file(name, path, index, cached);
            if (!file) return nullptr;
        }
        // Also reached when the path was already cached, so the second name becomes an alias and
        // the next call needs no search.
        if (file && cached && std::strcmp(name, path) != 0) add_alias(file, name);
    }
    if (!file) return nullptr;
    if (!(mode & gex_load_noreference)) ++file->ref_count;
    return file->data;
}

// Gives back one reference and takes the object apart when none is left: after two loads the first
// call only lowers the count to 1. An object loaded without a reference goes at the first call,
// its count falling from 0 to -1. Objects without a record are ignored.
void gex_UnloadObject(gex_OBJECT* object) {
    gex_OBJECT_FILE* file = file_of(object);
    if (!file) return;
    if (--file->ref_count > 0) return;
    gex_Warn(gex_warn_debug, "unloading object \"%s\".", file->def_short_name);
    // Both walks are moved on first, while this record and its next pointer still exist.
    move_off(gex_lod_iterate, file);
    move_off(gex_geogroup_iterate, file);

    // The links between items are cut before any item is freed, because an orphan that lives on
    // would otherwise keep pointing at freed neighbours.
    for (gex_OBJECT_ITEM* lists : {file->lods, file->geogroups}) {
        while (lists) {
            gex_OBJECT_ITEM* next = lists->next;
            lists->next = nullptr;
            lists = next;
        }
    }
    file->lods = file->geogroups = nullptr;

    while (gex_LOD* lod = gex_GetObjectLod(object, 0)) {
        gex_RemoveLodFromObject(object, lod);
        const bool stuck = gex_GetObjectLod(object, 0) == lod;
        if (gex_OBJECT_ITEM* item = item_of(lod)) {
            // As with geogroups, a lod that is still referenced becomes an orphan, and its last
            // gex_UnreferenceLod tears it down.
            item->parent = nullptr;
            if (item->ref_count <= 0) delete_item(gex_object_item_type_lod, item);
        } else {
            lod_teardown(lod);
        }
        if (stuck) break;
    }

    gex_RemoveHandle(object);
    // The keys leave the table while their strings are still allocated; long_name itself is freed
    // with the record at the end.
    remove_key(file->long_name, file);
    for (gex_NAME_LIST* alias = file->short_names; alias; alias = alias->next) {
        remove_key(alias->name, file);
        std::free(alias->name);
    }
    gex_DeleteNameList(file->short_names);
    file->short_names = nullptr;

    if (gex_CREATE_DELETE_CALLBACK cb = gex_GetDeleteNodeCallback()) cb(gex_type_object, object);
    if (traces().geometry_and_object) gex_Warn(gex_warn_debug, "deleting object 0x%x.", trace_address(object));
    gex_DeleteObject(object);

    // A private load has no prev and is not the head, so it fails this test. Without it, the else
    // branch would replace the whole list with that record's null next.
    if (file->prev || gex_object_files == file) {
        if (file->prev) file->prev->next = file->next;
        else gex_object_files = file->next;
        if (file->next) file->next->prev = file->prev;
    }
    free_record(file);
}

// Works only before the first shared load or after a reset. A private load does not create the
// table and so does not lock the size.
void gex_SetObjectFileCacheSize(int size) {
    if (gex_object_file_cache) {
        gex_Warn(gex_warn_warn, "gex_SetObjectFileCacheSize - object file cache already created.");
        return;
    }
    gex_object_file_cache_size = size;
}

int gex_GetObjectFileCacheSize() { return gex_object_file_cache_size; }

void gex_SetObjectName(const char* name) {
    gex_OBJECT_FILE* file = gex_current_object_file;
    if (!file || !name) return;
    // Copied before the old name is freed, so a failure keeps the old name, and passing the stored
    // name itself does no harm.
    char* copy = copy_string(name);
    if (!copy) {
        gex_Warn(gex_warn_warn, "gex_SetObjectName failed to allocate memory for name.");
        return;
    }
    std::free(file->name);
    file->name = copy;
}

// Replaces the special bytes of the object being read. Null bytes or a length of 0 clear them; if
// memory runs out, the old bytes and their length stay.
void gex_SetObjectSpecial(const void* bytes, std::uint32_t length) {
    gex_OBJECT_FILE* file = gex_current_object_file;
    if (!file) return;
    void* copy = copy_bytes(bytes, length);
    if (!copy && bytes && length) {
        gex_Warn(gex_warn_warn, "gex_SetObjectSpecial failed to allocate memory for special.");
        return;
    }
    std::free(file->special);
    file->special = copy;
    file->special_len = copy ? length : 0;
}

void gex_SetObjectSpecial(const char* special) {
    // The closing zero byte is counted, so the stored bytes can be read back as a string: "ab" is
    // kept as 3 bytes and an empty string as 1.
    gex_SetObjectSpecial(special, special ? static_cast<std::uint32_t>(std::strlen(special) + 1) : 0);
}

// Registers a lod or geogroup with the object being read and ties its node to the new item by a
// handle. Name and special bytes are copied, and the count starts at 0, so the item lasts as long
// as its parent unless somebody references it. Returns nullptr outside a read, for an unknown type
// or a missing name, or when memory runs out.
gex_OBJECT_ITEM* gex_AddObjectItem(int type, const char* name, const void* special, std::uint32_t special_len,
                                   gex_node* parent, gex_node* data) {
    gex_OBJECT_FILE* file = gex_current_object_file;
    if (!file) return nullptr;
    if (type != gex_object_item_type_lod && type != gex_object_item_type_geogroup) {
        gex_Warn(gex_warn_warn, "gex_AddObjectItem unknown object item type.");
        return nullptr;
    }
    if (!name) {
        gex_Warn(gex_warn_warn, "gex_AddObjectItem - no item name given.");
        return nullptr;
    }
    char* name_copy = copy_string(name);
    if (!name_copy) {
        gex_Warn(gex_warn_warn, "gex_AddObjectItem failed to allocate memory for name.");
        return nullptr;
    }
    void* special_copy = nullptr;
    if (special && special_len) {
        special_copy = copy_bytes(special, special_len);
        if (!special_copy) {
            gex_Warn(gex_warn_warn, "gex_AddObjectItem failed to allocate memory for special.");
            std::free(name_copy);
            return nullptr;
        }
    }
    auto* item = static_cast<gex_OBJECT_ITEM*>(std::calloc(1, sizeof(gex_OBJECT_ITEM)));
    if (!item) {
        gex_Warn(gex_warn_warn, "gex_AddObjectItem failed to allocate memory for object item.");
        std::free(name_copy);
        std::free(special_copy);
        return nullptr;
    }
    live_items.insert(item);
    item->name = name_copy;
    item->special = special_copy;
    item->special_len = special_copy ? special_len : 0;
    item->parent = parent;
    item->data = data;
    gex_OBJECT_ITEM** head = type == gex_object_item_type_lod ? &file->lods : &file->geogroups;
    // Added at the front, so the lists run from newest to oldest. Walks follow that order, and of
    // two items with the same name a lookup finds the later one.
    item->next = *head;
    *head = item;
    if (data) gex_CacheHandle(data, gex_handle_object_item, item);
    return item;
}

gex_OBJECT_ITEM* gex_AddObjectItem(int type, const char* name, const char* special, gex_node* parent,
                                   gex_node* data) {
    return gex_AddObjectItem(type, name, special,
                             special ? static_cast<std::uint32_t>(std::strlen(special) + 1) : 0, parent, data);
}

const char* gex_LookupObjectFileName(gex_OBJECT* object) {
    const gex_OBJECT_FILE* file = file_of(object);
    return file ? file->def_short_name : nullptr;
}

const char* gex_LookupObjectName(gex_OBJECT* object) {
    const gex_OBJECT_FILE* file = file_of(object);
    return file ? file->name : nullptr;
}

// The bytes still belong to the record and last until the object is unloaded or they are replaced.
// If the object has no record, length is left unset.
const void* gex_LookupObjectSpecial(gex_OBJECT* object, std::uint32_t* length) {
    const gex_OBJECT_FILE* file = file_of(object);
    if (!file) return nullptr;
    if (length) *length = file->special_len;
    return file->special;
}

const char* gex_LookupLodName(gex_LOD* lod) {
    const gex_OBJECT_ITEM* item = item_of(lod);
    return item ? item->name : nullptr;
}

const char* gex_LookupGeogroupName(gex_GEOGROUP* geogroup) {
    const gex_OBJECT_ITEM* item = item_of(geogroup);
    return item ? item->name : nullptr;
}

const void* gex_LookupGeogroupSpecial(gex_GEOGROUP* geogroup, std::uint32_t* length) {
    const gex_OBJECT_ITEM* item = item_of(geogroup);
    if (!item) return nullptr;
    if (length) *length = item->special_len;
    return item->special;
}

// Gives the stored bytes as text without their length, so they must contain a closing zero, as
// those stored by the string overload do.
const char* gex_LookupObjectSpecial(gex_OBJECT* object) {
    return static_cast<const char*>(gex_LookupObjectSpecial(object, nullptr));
}

const char* gex_LookupGeogroupSpecial(gex_GEOGROUP* geogroup) {
    return static_cast<const char*>(gex_LookupGeogroupSpecial(geogroup, nullptr));
}

// Compares names along the list of the given kind. It changes no count; lookup_counted adds the
// reference for the public lookups.
gex_OBJECT_ITEM* gex_LookupObjectItem(int type, gex_OBJECT* object, const char* name) {
    if (type != gex_object_item_type_lod && type != gex_object_item_type_geogroup) {
        gex_Warn(gex_warn_warn, "gex_LookupObjectItem unknown object item type.");
        return nullptr;
    }
    const gex_OBJECT_FILE* file = file_of(object);
    if (!file || !name) return nullptr;
    for (gex_OBJECT_ITEM* item = first_item(file, type); item; item = item->next)
        if (std::strcmp(item->name, name) == 0) return item;
    return nullptr;
}

namespace {
gex_node* lookup_counted(int type, gex_OBJECT* object, const char* name, int mode, int* defined) {
    gex_OBJECT_ITEM* item = gex_LookupObjectItem(type, object, name);
    if (!item) return nullptr;
    if (!(mode & gex_lookup_noreference)) ++item->ref_count;
    // An item exists only once a reader has added it, so a hit always counts as defined. On a
    // miss, defined is not written and no placeholder is made, unlike with materials.
    if (defined) *defined = 1;
    return item->data;
}
void reference(gex_node* node) {
    if (gex_OBJECT_ITEM* item = item_of(node)) ++item->ref_count;
}
}  // namespace

gex_LOD* gex_LookupLod(gex_OBJECT* object, const char* name, int mode, int* defined) {
    return static_cast<gex_LOD*>(lookup_counted(gex_object_item_type_lod, object, name, mode, defined));
}

gex_GEOGROUP* gex_LookupGeogroup(gex_OBJECT* object, const char* name, int mode, int* defined) {
    return static_cast<gex_GEOGROUP*>(lookup_counted(gex_object_item_type_geogroup, object, name, mode, defined));
}

void gex_ReferenceLod(gex_LOD* lod) { reference(lod); }
void gex_ReferenceGeogroup(gex_GEOGROUP* geogroup) { reference(geogroup); }
void gex_UnreferenceLod(gex_LOD* lod) { unreference(lod, gex_object_item_type_lod); }
void gex_UnreferenceGeogroup(gex_GEOGROUP* geogroup) {
    unreference(geogroup, gex_object_item_type_geogroup);
}

gex_LOD* gex_GetFirstLod(const char** name) {
    return static_cast<gex_LOD*>(iterate(gex_object_item_type_lod, gex_lod_iterate, true, name));
}
gex_LOD* gex_GetNextLod(const char** name) {
    return static_cast<gex_LOD*>(iterate(gex_object_item_type_lod, gex_lod_iterate, false, name));
}
gex_GEOGROUP* gex_GetFirstGeogroup(const char** name) {
    return static_cast<gex_GEOGROUP*>(iterate(gex_object_item_type_geogroup, gex_geogroup_iterate, true, name));
}
gex_GEOGROUP* gex_GetNextGeogroup(const char** name) {
    return static_cast<gex_GEOGROUP*>(iterate(gex_object_item_type_geogroup, gex_geogroup_iterate, false, name));
}

namespace gex::load {
// Frees records and items without deleting nodes, running callbacks or tracing. It works from the
// two live sets rather than the lists, and loops over copies because the free functions erase from
// the sets.
void reset_object_cache() {
    for (gex_OBJECT_ITEM* item : std::unordered_set<gex_OBJECT_ITEM*>(live_items)) free_item(item);
    for (gex_OBJECT_FILE* file : std::unordered_set<gex_OBJECT_FILE*>(live_files)) {
        for (gex_NAME_LIST* alias = file->short_names; alias; alias = alias->next) std::free(alias->name);
        gex_DeleteNameList(file->short_names);
        free_record(file);
    }
    if (gex_object_file_cache) tbuDeleteHashTab(gex_object_file_cache);
    gex_object_file_cache = nullptr;
    gex_object_file_cache_size = 521;
    gex_object_files = nullptr;
    gex_current_object_file = nullptr;
    gex_lod_iterate = {};
    gex_geogroup_iterate = {};
}
}  // namespace gex::load
