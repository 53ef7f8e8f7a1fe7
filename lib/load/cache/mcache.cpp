/*
 * Turns the names of materials, textures and ramps into nodes by way of two hash tables, one of
 * the files read and one of the items, keyed by type, file id and name. A typed lookup ends in
 * gex_LookupMaterialItem, which splits "file:item", has the file read if the table lacks it, and
 * then finds the item or makes a placeholder for it. A handle ties a node to its item, and
 * reference counts and reverse name lookups go from node to item through it. Both tables are made
 * on first use, so their sizes must be set before that, and a file can be read only once its
 * reader is bound.
 */
#include "mcache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/warn.h"
#include "lib/link/gex_host.h"
#include "lib/load/cache/cache_memory.h"
#include "lib/load/files/callback.h"
#include "lib/load/files/file.h"
#include "lib/load/files/hcache.h"

// Keyed by plain strings: a record is filed under the path it was found at and also under each
// other name that led to it, so several keys may share one record.
tbuHashTab* gex_material_file_cache = nullptr;
// Keyed by gex_MATERIAL_ITEM_KEY and therefore built with gex_MaterialItemHash and
// gex_MaterialItemCmp. The key in the table is the one that the item owns.
tbuHashTab* gex_material_item_cache = nullptr;
// The id that the next file gets. It moves on only after a successful read and starts at 1,
// because 0 in an item key means a global name.
std::uint32_t gex_material_file_id = 1;
// The order matters: read_file takes index 0 for a library and gives it to the ".bml" reader, and
// any other index goes to the ".bmf" reader.
const char* const gex_material_file_extns[] = {".bml", ".bmf", nullptr};

namespace {

using gex::load::copy_string;

// Read once, when the table is made; reset_material_cache puts the same two defaults back.
int gex_material_file_cache_size = 63;
int gex_material_item_cache_size = 257;

gex_BML_READER bml_reader = nullptr;
gex_BMF_READER bmf_reader = nullptr;

// One growing buffer for each kind of item, shared by the reverse name lookup and the First/Next
// walk of that kind. A name returned from either is overwritten by the next call that uses the
// same buffer.
char* gex_material_name_buf = nullptr;
std::size_t gex_material_name_buf_size = 0;
char* gex_texture_name_buf = nullptr;
std::size_t gex_texture_name_buf_size = 0;
char* gex_ramp_name_buf = nullptr;
std::size_t gex_ramp_name_buf_size = 0;

// The positions of the First/Next walks. With one for each kind, a walk over textures can run
// inside a walk over materials, but two walks over materials would move the same position.
tbuHashIterator gex_material_iter{};
tbuHashIterator gex_texture_iter{};
tbuHashIterator gex_ramp_iter{};

// What a reset frees: files are never unloaded and the alias keys of the
// file cache belong to no record.
std::unordered_set<gex_MATERIAL_FILE*> live_files;
// Holds the path keys as well as the shorter names: read_file hands over its long_name here once
// the file is loaded. The table goes on using these strings, so they stay allocated until the
// reset.
std::vector<char*> alias_keys;

// Frees the record alone. Its keys in the file table are not touched, so it suits a record that
// was never installed, or a reset in which the table is already gone.
void free_file(gex_MATERIAL_FILE* file) {
    live_files.erase(file);
    std::free(file->def_short_name);
    std::free(file);
}

// Copes with a half-built item, since gex_CacheMaterialItem calls it when the name could not be
// copied and key->name is still null. It neither takes the item out of the table nor touches its
// node.
void free_item(gex_MATERIAL_ITEM* item) {
    if (item->key) std::free(item->key->name);
    std::free(item->key);
    std::free(item);
}

// The way back from a node to its item, by the handle that gex_LookupMaterialItem stores. The
// callers treat null as a node that is not under this cache.
gex_MATERIAL_ITEM* item_of(const gex_node* node) {
    return static_cast<gex_MATERIAL_ITEM*>(gex_LookupHandle(node, gex_handle_material_item));
}

// Safe to call repeatedly: an existing table is kept, and the configured size counts only in the
// call that creates it.
bool make_item_cache() {
    if (gex_material_item_cache) return true;
    gex_material_item_cache = tbuNewHashTab(gex_material_item_cache_size, gex_MaterialItemHash, gex_MaterialItemCmp);
    if (!gex_material_item_cache) gex_Warn(gex_warn_warn, "gex_NewMaterialItemCache failed to create cache.");
    return gex_material_item_cache != nullptr;
}

// The node is deleted by its own type_check, not by the type in the item key, so the cast fits the
// node that is really there.
void delete_item_node(gex_node* node) {
    switch (node->type_check) {
        case gex_type_material: gex_DeleteMaterial(static_cast<gex_MATERIAL*>(node)); break;
        case gex_type_texture: gex_DeleteTexture(static_cast<gex_TEXTURE*>(node)); break;
        case gex_type_ramp: gex_DeleteRamp(static_cast<gex_RAMP*>(node)); break;
        default: break;
    }
}

// A reader that fails may already have defined items of its file. They go
// with the file, nodes and all, so no item is left pointing at the freed
// record and the next file, which gets the same id, does not inherit them.
void drop_items_of(const gex_MATERIAL_FILE* file) {
    if (!gex_material_item_cache) return;
    // The items are gathered before anything is removed, so the table does not change under the
    // iterator that walks it.
    std::vector<gex_MATERIAL_ITEM*> doomed;
    tbuHashIterator it{};
    for (auto* item = static_cast<gex_MATERIAL_ITEM*>(tbuHashIterateInitK(&it, gex_material_item_cache, nullptr));
         item; item = static_cast<gex_MATERIAL_ITEM*>(tbuHashIterateK(&it, nullptr)))
        if (item->material_file == file) doomed.push_back(item);
    // Materials before textures before ramps, so no node outlives what it names.
    std::stable_sort(doomed.begin(), doomed.end(),
                     [](const gex_MATERIAL_ITEM* a, const gex_MATERIAL_ITEM* b) { return a->key->type < b->key->type; });
    for (gex_MATERIAL_ITEM* item : doomed) {
        // The removal has to come first, because the table entry uses item->key, which free_item
        // releases below.
        tbuHashRemoveKDatum(gex_material_item_cache, item->key, item, nullptr);
        if (item->data) {
            // The handle is dropped while the node still exists; afterwards its address must not
            // lead to an item that is about to be freed.
            gex_RemoveHandle(item->data);
            delete_item_node(item->data);
        }
        free_item(item);
    }
}

// Builds a record, lets the matching reader fill it, and files it under its path only if the
// reader returns nonzero. On each failure it undoes what it had set up and returns nullptr, so a
// later lookup of the same name tries the read again.
gex_MATERIAL_FILE* read_file(const char* name, const char* path, int index) {
    auto* file = static_cast<gex_MATERIAL_FILE*>(std::calloc(1, sizeof(gex_MATERIAL_FILE)));
    if (!file) {
        gex_Warn(gex_warn_warn, "gex_LookupMaterialFile failed to allocate memory.");
        return nullptr;
    }
    live_files.insert(file);
    char* long_name = copy_string(path);
    if (!long_name) {
        gex_Warn(gex_warn_warn, "gex_LookupMaterialFile failed to copy long name.");
        free_file(file);
        return nullptr;
    }
    if (!(file->def_short_name = copy_string(name))) {
        gex_Warn(gex_warn_warn, "gex_LookupMaterialFile failed to copy short name.");
        std::free(long_name);
        free_file(file);
        return nullptr;
    }
    // Set before the reader runs, since items that the reader defines for this file copy the id
    // into their keys.
    file->id = gex_material_file_id;
    int result = 0;
    if (index == 0) {
        file->type = gex_material_file_type_library;
        result = bml_reader ? bml_reader(path) : 0;
    } else {
        file->type = gex_material_file_type_file;
        result = bmf_reader ? bmf_reader(path, file) : 0;
    }
    if (result == 0) {
        gex_Warn(gex_warn_warn, "gex_LookupMaterialFile failed to load material file \"%s\".", path);
        // Must precede free_file: the items are recognised by their pointer to this record.
        drop_items_of(file);
        std::free(long_name);
        free_file(file);
        return nullptr;
    }
    file->data = result;
    ++gex_material_file_id;
    // From here the key belongs to alias_keys and not to the record, which is why free_file does
    // not release it.
    alias_keys.push_back(long_name);
    tbuHashInstall(gex_material_file_cache, long_name, file);
    return file;
}

// Indexed by gex_MATERIAL_ITEM_TYPE, so the order must stay material, texture, ramp.
// gex_LookupMaterialItem rejects types outside 0 to 2 before it uses the table.
constexpr gex_TYPE create_code[] = {gex_type_material, gex_type_texture, gex_type_ramp};

// Returns the address of the buffer pointer and, through size, that of its length, so that a
// reallocation in gex_GetMaterialItemName updates the shared pair in place. Types other than
// material and texture get the ramp buffer.
char** name_buffer(int type, std::size_t** size) {
    switch (type) {
        case gex_material_item_type_material: *size = &gex_material_name_buf_size; return &gex_material_name_buf;
        case gex_material_item_type_texture: *size = &gex_texture_name_buf_size; return &gex_texture_name_buf;
        default: *size = &gex_ramp_name_buf_size; return &gex_ramp_name_buf;
    }
}

}  // namespace

void gex_SetMaterialFileReaders(gex_BML_READER bml, gex_BMF_READER bmf) {
    bml_reader = bml;
    bmf_reader = bmf;
}

// Starts from file id and type, so that equal names in different files or of different kinds tend
// to part, then folds in the name four bits at a time. With id 1, type material and name "a", h
// starts at 4 and becomes 4 * 16 + 97 = 161, which is slot 161 of 257. A size of 0 gives 0 instead
// of a division by zero.
std::uint32_t gex_MaterialItemHash(const void* key, std::uint32_t size) {
    const auto* k = static_cast<const gex_MATERIAL_ITEM_KEY*>(key);
    std::uint32_t h = (k->id << 2) | static_cast<std::uint32_t>(k->type);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(k->name); *p; ++p) {
        h = (h << 4) + *p;
        // Once the top four bits fill up, they are folded back into lower bits and cleared, so the
        // next shift does not simply lose them.
        if (const std::uint32_t g = h & 0xF0000000u) {
            h ^= g >> 24;
            h ^= g;
        }
    }
    return size ? h % size : 0;
}

// Gives 0 only when type, file id and name all agree. The hash uses the same three fields, so keys
// that compare equal also hash alike; a new key field would have to keep that true.
int gex_MaterialItemCmp(const void* a, const void* b) {
    const auto* x = static_cast<const gex_MATERIAL_ITEM_KEY*>(a);
    const auto* y = static_cast<const gex_MATERIAL_ITEM_KEY*>(b);
    if (x->type != y->type) return x->type < y->type ? -1 : 1;
    if (x->id != y->id) return x->id < y->id ? -1 : 1;
    return std::strcmp(x->name, y->name);
}

// Tries the name as given first, then the path that the search finds for it. If "lib" is found as
// "mats/lib.bmf", the first call reads the file and files it under both strings; a later "lib" is
// answered without a search.
gex_MATERIAL_FILE* gex_LookupMaterialFile(const char* name) {
    if (!name) {
        gex_Warn(gex_warn_warn, "gex_LookupMaterialFile - no material file name given.");
        return nullptr;
    }
    if (!gex_material_file_path) {
        gex_Warn(gex_warn_warn, "gex_LookupMaterialFile - no material file path set.");
        return nullptr;
    }
    gex_MATERIAL_FILE* file = nullptr;
    if (gex_material_file_cache) {
        file = static_cast<gex_MATERIAL_FILE*>(tbuHashLookup(gex_material_file_cache, name));
    } else {
        gex_material_file_cache = tbuNewHashTab(gex_material_file_cache_size, nullptr, nullptr);
        if (!gex_material_file_cache) {
            gex_Warn(gex_warn_warn, "gex_LookupMaterialFile failed to create file cache.");
            return nullptr;
        }
    }
    if (file) return file;
    char path[1024];
    int index = 0;
    if (!gex_FileSearch(name, gex_material_file_path, gex_material_file_extns, path, sizeof path, &index))
        return nullptr;
    // A second name for a file already read ends here: the path is known, so the file is not read
    // twice and only the new name is added.
    file = static_cast<gex_MATERIAL_FILE*>(tbuHashLookup(gex_material_file_cache, path));
    if (!file) {
        file = read_file(name, path, index);
        if (!file) return nullptr;
    }
    // If the name was already the full path, read_file has installed that key, and a second entry
    // would only repeat it.
    if (std::strcmp(name, path) != 0) {
        char* alias = copy_string(name);
        // Not fatal: the file is loaded and stays reachable by its path, so the next lookup by
        // this name merely searches again.
        if (!alias) {
            gex_Warn(gex_warn_warn, "gex_LookupMaterialFile failed to copy short name.");
        } else {
            alias_keys.push_back(alias);
            tbuHashInstall(gex_material_file_cache, alias, file);
        }
    }
    return file;
}

// Makes an item with its own key and copy of the name, and installs it without looking for an
// equal key; gex_LookupMaterialItem does that beforehand. calloc leaves the count, the defined
// mark and the node at zero, and the caller fills in the node.
gex_MATERIAL_ITEM* gex_CacheMaterialItem(int type, const char* name, gex_MATERIAL_FILE* file) {
    if (!name || !make_item_cache()) return nullptr;
    auto* key = static_cast<gex_MATERIAL_ITEM_KEY*>(std::calloc(1, sizeof(gex_MATERIAL_ITEM_KEY)));
    if (!key) {
        gex_Warn(gex_warn_warn, "gex_CacheMaterialItem failed to allocate memory for key.");
        return nullptr;
    }
    auto* item = static_cast<gex_MATERIAL_ITEM*>(std::calloc(1, sizeof(gex_MATERIAL_ITEM)));
    if (!item) {
        gex_Warn(gex_warn_warn, "gex_CacheMaterialItem failed to allocate memory for item.");
        std::free(key);
        return nullptr;
    }
    item->key = key;
    if (!(key->name = copy_string(name))) {
        gex_Warn(gex_warn_warn, "gex_CacheMaterialItem failed to allocate memory for name.");
        free_item(item);
        return nullptr;
    }
    key->type = static_cast<gex_MATERIAL_ITEM_TYPE>(type);
    // Must match how gex_LookupMaterialItem builds its search key, 0 for no file included, or the
    // item would not be found again.
    key->id = file ? file->id : 0;
    item->material_file = file;
    if (!tbuHashInstall(gex_material_item_cache, key, item)) {
        gex_Warn(gex_warn_warn, "gex_CacheMaterialItem failed to allocate memory for item.");
        free_item(item);
        return nullptr;
    }
    return item;
}

// Finds an item or creates it. With an explicit file the name is taken literally, colons included;
// without one, a material name first passes through the name callback and is then split at its
// last colon. So "lib:stone" means item "stone" of file "lib", while "stone" is a global name with
// id 0. Returns nullptr for bad arguments, for a file that cannot be found, or when creation is
// refused or fails.
gex_MATERIAL_ITEM* gex_LookupMaterialItem(int type, const char* name, int mode, gex_MATERIAL_FILE* file,
                                          int* defined, gex_NEW_MAT_ITEM_FUNC newFunc,
                                          gex_DELETE_MAT_ITEM_FUNC deleteFunc) {
    if (type < gex_material_item_type_material || type > gex_material_item_type_ramp) {
        gex_Warn(gex_warn_warn, "gex_LookupMaterialItem unknown material item type.");
        return nullptr;
    }
    if (!name) {
        gex_Warn(gex_warn_warn, "gex_LookupMaterialItem - no item name given.");
        return nullptr;
    }
    // The name is kept in a copy of its own: the callback's result and the
    // caller's text may change while a material file is read.
    std::string whole = name;
    std::string item_name = whole;
    gex_MATERIAL_FILE* named = nullptr;
    if (!file) {
        if (type == gex_material_item_type_material) {
            // Only materials are renamed, and a null answer from the callback keeps the caller's
            // name.
            if (gex_MATERIAL_NAME_CALLBACK callback = gex_GetMaterialNameCallback())
                if (const char* mapped = callback(name)) whole = mapped;
        }
        // The last colon is the divider, so a file part may contain colons itself:
        // "c:/mats/lib:stone" splits into "c:/mats/lib" and "stone".
        const std::size_t colon = whole.rfind(':');
        if (colon != std::string::npos) {
            named = gex_LookupMaterialFile(whole.substr(0, colon).c_str());
            if (!named) {
                gex_Warn(gex_warn_warn, "failed to find material file \"%s\".", whole.c_str());
                return nullptr;
            }
            item_name = whole.substr(colon + 1);
        } else {
            item_name = whole;
        }
    }
    gex_MATERIAL_FILE* owner = file ? file : named;
    // A temporary key for the search that borrows the text of item_name. gex_CacheMaterialItem
    // makes the lasting key with a copy of its own.
    gex_MATERIAL_ITEM_KEY key{static_cast<gex_MATERIAL_ITEM_TYPE>(type), owner ? owner->id : 0, item_name.data()};

    gex_MATERIAL_ITEM* item = nullptr;
    if (!gex_material_item_cache) {
        if (!make_item_cache()) return nullptr;
    } else {
        item = static_cast<gex_MATERIAL_ITEM*>(tbuHashLookup(gex_material_item_cache, &key));
    }
    if (!item) {
        if (owner) {
            if (owner->type == gex_material_file_type_library) {
                gex_Warn(gex_warn_warn, "gex_LookupMaterialItem does not yet support material libraries.");
                return nullptr;
            }
            if (owner->type != gex_material_file_type_file) {
                gex_Warn(gex_warn_warn, "gex_LookupMaterialItem unknown material file type.");
                return nullptr;
            }
            // A name of the form "file:item" gets no placeholder: what the file left undefined
            // stays missing. Only a caller that passes the file itself may add items to it.
            if (!file) return nullptr;
        }
        if (mode & gex_lookup_nocreate) return nullptr;
        gex_node* node = nullptr;
        // The node is made before the item, so a failure here leaves no empty entry in the table.
        // Without newFunc the item is created with a null node.
        if (newFunc && !(node = newFunc())) return nullptr;
        item = gex_CacheMaterialItem(type, item_name.c_str(), owner);
        if (!item) {
            // No item took the node over, so it would leak unless it were deleted here.
            if (node && deleteFunc) deleteFunc(node);
            return nullptr;
        }
        // Only items inside a file are announced. The callback runs before the node is tied to its
        // item, so gex_LookupMaterialItemName cannot yet find a name through this node's handle.
        if (owner) {
            if (gex_CREATE_DELETE_CALLBACK callback = gex_GetCreateNodeCallback()) callback(create_code[type], node);
        }
        item->data = node;
        if (node) gex_CacheHandle(node, gex_handle_material_item, item);
    }
    if (!(mode & gex_lookup_noreference)) ++item->ref_count;
    // Reported before the mark is set below: the first lookup with gex_lookup_define yields 0 and
    // the second yields 1, which lets a caller notice a redefinition.
    if (defined) *defined = item->defined;
    if (mode & gex_lookup_define) item->defined = 1;
    return item;
}

namespace {
gex_node* new_default_material() { return gex_NewDefaultMaterial(); }
gex_node* new_texture() { return gex_NewTexture(); }
gex_node* new_default_ramp() { return gex_NewDefaultRamp(); }
void delete_material(gex_node* n) { gex_DeleteMaterial(static_cast<gex_MATERIAL*>(n)); }
void delete_texture(gex_node* n) { gex_DeleteTexture(static_cast<gex_TEXTURE*>(n)); }
void delete_ramp(gex_node* n) { gex_DeleteRamp(static_cast<gex_RAMP*>(n)); }

// Shared by the three typed lookups. It passes no file, so their names may carry a "file:" part,
// and it gives nullptr both for a missing item and for an item without a node.
gex_node* lookup_node(int type, const char* name, int mode, int* defined, gex_NEW_MAT_ITEM_FUNC make,
                      gex_DELETE_MAT_ITEM_FUNC drop) {
    gex_MATERIAL_ITEM* item = gex_LookupMaterialItem(type, name, mode, nullptr, defined, make, drop);
    return item ? item->data : nullptr;
}
}  // namespace

gex_MATERIAL* gex_LookupMaterial(const char* name, int mode, int* defined) {
    return static_cast<gex_MATERIAL*>(
        lookup_node(gex_material_item_type_material, name, mode, defined, new_default_material, delete_material));
}

gex_TEXTURE* gex_LookupTexture(const char* name, int mode, int* defined) {
    return static_cast<gex_TEXTURE*>(
        lookup_node(gex_material_item_type_texture, name, mode, defined, new_texture, delete_texture));
}

gex_RAMP* gex_LookupRamp(const char* name, int mode, int* defined) {
    return static_cast<gex_RAMP*>(
        lookup_node(gex_material_item_type_ramp, name, mode, defined, new_default_ramp, delete_ramp));
}

// Nodes without an item are passed over silently, so the typed forms below can be called on nodes
// that were not made through this cache.
void gex_ReferenceMaterialItem(gex_node* node) {
    if (gex_MATERIAL_ITEM* item = item_of(node)) ++item->ref_count;
}

// The count may go below 0; no item or node is ever deleted by it.
void gex_UnreferenceMaterialItem(gex_node* node) {
    if (gex_MATERIAL_ITEM* item = item_of(node)) --item->ref_count;
}

void gex_ReferenceMaterial(gex_MATERIAL* material) { gex_ReferenceMaterialItem(material); }
void gex_ReferenceTexture(gex_TEXTURE* texture) { gex_ReferenceMaterialItem(texture); }
void gex_ReferenceRamp(gex_RAMP* ramp) { gex_ReferenceMaterialItem(ramp); }
void gex_UnreferenceMaterial(gex_MATERIAL* material) { gex_UnreferenceMaterialItem(material); }
void gex_UnreferenceTexture(gex_TEXTURE* texture) { gex_UnreferenceMaterialItem(texture); }
void gex_UnreferenceRamp(gex_RAMP* ramp) { gex_UnreferenceMaterialItem(ramp); }

// Writes "file:item", or just the item name when there is no file, using the short name the file
// was first loaded by. The result is 1 on success and 0 on a null argument or when memory runs
// out.
int gex_GetMaterialItemName(const gex_MATERIAL_ITEM* item, char** buffer, std::size_t* size) {
    if (!item || !buffer || !size) return 0;
    const char* file_name = item->material_file ? item->material_file->def_short_name : nullptr;
    // One byte ends the string and another holds the colon: "lib" and "stone" need 5 + 1 + 3 + 1 =
    // 10.
    const std::size_t need =
        std::strlen(item->key->name) + 1 + (file_name ? std::strlen(file_name) + 1 : 0);
    if (!*buffer || *size < need) {
        // At least 80 bytes are taken, so that a run of short names does not reallocate each time.
        // If realloc fails, the old buffer and size remain valid.
        const std::size_t grown = std::max<std::size_t>(need, 80);
        auto* bigger = static_cast<char*>(std::realloc(*buffer, grown));
        if (!bigger) {
            gex_Warn(gex_warn_warn, "gex_GetMaterialItemName failed to allocate memory for buffer.");
            return 0;
        }
        *buffer = bigger;
        *size = grown;
    }
    if (file_name) std::snprintf(*buffer, *size, "%s:%s", file_name, item->key->name);
    else std::snprintf(*buffer, *size, "%s", item->key->name);
    return 1;
}

const char* gex_LookupMaterialItemName(const gex_node* node, char** buffer, std::size_t* size) {
    const gex_MATERIAL_ITEM* item = item_of(node);
    if (!item || !gex_GetMaterialItemName(item, buffer, size)) return nullptr;
    return *buffer;
}

const char* gex_LookupMaterialName(gex_MATERIAL* material) {
    return gex_LookupMaterialItemName(material, &gex_material_name_buf, &gex_material_name_buf_size);
}
const char* gex_LookupTextureName(gex_TEXTURE* texture) {
    return gex_LookupMaterialItemName(texture, &gex_texture_name_buf, &gex_texture_name_buf_size);
}
const char* gex_LookupRampName(gex_RAMP* ramp) {
    return gex_LookupMaterialItemName(ramp, &gex_ramp_name_buf, &gex_ramp_name_buf_size);
}

// Returns the next item of one kind, skipping the others, in the order of the table. A nonzero
// first restarts the walk; otherwise the iterator must come from an earlier call. Besides the end
// of the walk, an item without a node also gives nullptr. At the end nameOut is left as it was,
// and buffer and size are used only if nameOut is given.
gex_node* gex_IterateMaterialItem(int type, tbuHashIterator* iterator, char** buffer, std::size_t* size, int first,
                                  const char** nameOut) {
    if (!gex_material_item_cache || !iterator) return nullptr;
    auto* item = static_cast<gex_MATERIAL_ITEM*>(first ? tbuHashIterateInitK(iterator, gex_material_item_cache, nullptr)
                                                       : tbuHashIterateK(iterator, nullptr));
    while (item && item->key->type != type) item = static_cast<gex_MATERIAL_ITEM*>(tbuHashIterateK(iterator, nullptr));
    if (!item) return nullptr;
    if (nameOut) *nameOut = gex_GetMaterialItemName(item, buffer, size) ? *buffer : nullptr;
    return item->data;
}

namespace {
gex_node* iterate_type(int type, int first, const char** name) {
    std::size_t* size = nullptr;
    char** buffer = name_buffer(type, &size);
    tbuHashIterator* it = type == gex_material_item_type_material  ? &gex_material_iter
                          : type == gex_material_item_type_texture ? &gex_texture_iter
                                                                   : &gex_ramp_iter;
    return gex_IterateMaterialItem(type, it, buffer, size, first, name);
}
}  // namespace

gex_MATERIAL* gex_GetFirstMaterial(const char** name) {
    return static_cast<gex_MATERIAL*>(iterate_type(gex_material_item_type_material, 1, name));
}
gex_MATERIAL* gex_GetNextMaterial(const char** name) {
    return static_cast<gex_MATERIAL*>(iterate_type(gex_material_item_type_material, 0, name));
}
gex_TEXTURE* gex_GetFirstTexture(const char** name) {
    return static_cast<gex_TEXTURE*>(iterate_type(gex_material_item_type_texture, 1, name));
}
gex_TEXTURE* gex_GetNextTexture(const char** name) {
    return static_cast<gex_TEXTURE*>(iterate_type(gex_material_item_type_texture, 0, name));
}
gex_RAMP* gex_GetFirstRamp(const char** name) {
    return static_cast<gex_RAMP*>(iterate_type(gex_material_item_type_ramp, 1, name));
}
gex_RAMP* gex_GetNextRamp(const char** name) {
    return static_cast<gex_RAMP*>(iterate_type(gex_material_item_type_ramp, 0, name));
}

// Takes effect only before the first file lookup or after a reset. Once the table exists the call
// warns and changes nothing, so the getter keeps reporting the size the table was made with.
void gex_SetMaterialFileCacheSize(int size) {
    if (gex_material_file_cache) {
        gex_Warn(gex_warn_warn, "gex_SetMaterialFileCacheSize - material file cache already created.");
        return;
    }
    gex_material_file_cache_size = size;
}
int gex_GetMaterialFileCacheSize() { return gex_material_file_cache_size; }

void gex_SetMaterialItemCacheSize(int size) {
    if (gex_material_item_cache) {
        gex_Warn(gex_warn_warn, "gex_SetMaterialItemCacheSize - material item cache already created.");
        return;
    }
    gex_material_item_cache_size = size;
}
int gex_GetMaterialItemCacheSize() { return gex_material_item_cache_size; }

// The node that gex_LookupMaterial supplies for an unknown name. The flush follows the last
// setter, so it covers the whole set of values.
gex_MATERIAL* gex_NewDefaultMaterial() {
    gex_MATERIAL* material = gex_NewMaterial();
    if (!material) return nullptr;
    gex_SetMaterialAmbient(material, 1.0f, 0.0f, 0.0f);
    gex_SetMaterialDiffuse(material, 1.0f, 0.0f, 0.0f);
    gex_SetMaterialEmissive(material, 0.0f, 0.0f, 0.0f);
    gex_SetMaterialOpacity(material, 1.0f, 1.0f, 1.0f);
    gex_SetMaterialSpecular(material, 0.0f, 0.0f, 0.0f, 1.0f);
    gex_FlushMaterial(material);
    return material;
}

gex_RAMP* gex_NewDefaultRamp() {
    gex_RAMP* ramp = gex_NewRamp();
    if (!ramp) return nullptr;
    gex_SetRampComponents(ramp, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    gex_FlushRamp(ramp);
    return ramp;
}

namespace gex::load {
// Returns the module to its starting state, default sizes and first file id included. The readers
// are unbound too, so gex_SetMaterialFileReaders must be called again before another file can be
// read.
void reset_material_cache() {
    if (gex_material_item_cache) {
        // Collected before freeing, because free_item releases the keys that the table still
        // refers to while it is being walked.
        std::vector<gex_MATERIAL_ITEM*> items;
        tbuHashIterator it{};
        for (auto* item = static_cast<gex_MATERIAL_ITEM*>(tbuHashIterateInitK(&it, gex_material_item_cache, nullptr));
             item; item = static_cast<gex_MATERIAL_ITEM*>(tbuHashIterateK(&it, nullptr)))
            items.push_back(item);
        for (gex_MATERIAL_ITEM* item : items) free_item(item);
        tbuDeleteHashTab(gex_material_item_cache);
    }
    gex_material_item_cache = nullptr;
    if (gex_material_file_cache) tbuDeleteHashTab(gex_material_file_cache);
    gex_material_file_cache = nullptr;
    // Loops over a copy, since free_file erases the record from live_files and would invalidate
    // the iterator of a loop over the set itself.
    for (gex_MATERIAL_FILE* file : std::unordered_set<gex_MATERIAL_FILE*>(live_files)) free_file(file);
    for (char* key : alias_keys) std::free(key);
    alias_keys.clear();
    for (char** buffer : {&gex_material_name_buf, &gex_texture_name_buf, &gex_ramp_name_buf}) {
        std::free(*buffer);
        *buffer = nullptr;
    }
    gex_material_name_buf_size = gex_texture_name_buf_size = gex_ramp_name_buf_size = 0;
    gex_material_iter = gex_texture_iter = gex_ramp_iter = tbuHashIterator{};
    gex_material_file_id = 1;
    gex_material_file_cache_size = 63;
    gex_material_item_cache_size = 257;
    bml_reader = nullptr;
    bmf_reader = nullptr;
}
}  // namespace gex::load
