/*
 * Manages the materials, textures and ramps of a file: creating, comparing, adding, copying and
 * freeing them, and merging one file into another. The three kinds share one add, which keeps
 * names unique within a file by returning the record already there, and which lets a hook refuse a
 * new one. The pointer that the add returns decides who owns the record afterwards, and both
 * add_or_free and move_all rest on that. The join moves objects first, then materials, textures
 * and ramps through the add, and frees the source only when all of them went over.
 */
#include "filelib/zef_materials.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "filelib/jrw_stream.h"
#include "filelib/zef_chain.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_strings.h"

namespace {

// One hook for each kind, shared by every file in the process. Null means that no hook is asked.
zefMaterialAddHook material_add_hook = nullptr;
zefTextureAddHook texture_add_hook = nullptr;
zefRampAddHook ramp_add_hook = nullptr;

// Compares bits, not numbers: 0.0 and -0.0 count as different, while two NaNs with the same bits
// count as equal. Both pointers must lead to at least three floats.
bool same3(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

// The strings are released with free and the record with delete, so names stored in a record must
// come from malloc-style allocation and the record itself from new. The record must already be out
// of its list, as nothing is unlinked here.
void free_material_record(zefMaterial* m) {
    std::free(m->name);
    std::free(m->texture_name);
    std::free(m->ramp_name);
    delete m;
}
void free_texture_record(zefTexture* t) {
    std::free(t->name);
    std::free(t->map);
    std::free(t->detail_map);
    delete t;
}
void free_ramp_record(zefRamp* r) {
    std::free(r->name);
    delete r;
}

// The add rules shared by the three kinds. `Texts` names the kind in the
// messages.
struct kind_texts {
    const char* operation;
    const char* unnamed;
    const char* duplicate;  // printf format: name, file name
};

constexpr kind_texts material_texts = {
    "zefAddMaterial", "zefAddMaterial Error! NULL material name pointer given\n",
    "zefAddMaterial Error! 2 materials with the same name [%s]\nbut different characturistics in file [%s]. "
    "NEW MATERIAL IGNORED\n"};
constexpr kind_texts texture_texts = {
    "zefAddTexture", "zefAddTexture Error! NULL texture name pointer given\n",
    "zefAddTexture Error! 2 textures with the same name [%s]\n but different characturistics in file [%s]. "
    "NEW TEXTURE IGNORED\n"};
constexpr kind_texts ramp_texts = {
    "zefAddRamp", "zefAddRamp Error! NULL ramp name pointer given\n",
    "zefAddRamp Error! 2 ramps with the same name [%s]\n but different colours in file [%s]. NEW RAMP IGNORED\n"};

// Returns the record itself when the file has taken it, another record when the name was already
// there, or null. On a duplicate or a missing name the record is detached but alive and still the
// caller's; after a refusal by the hook it has been freed. A null result alone therefore doesn't
// tell whether the pointer may still be used.
template <class Record, class Hook>
Record* add_named(zefFile* file, Record* record, Record* zefFile::*head, Record* zefFile::*tail,
                  int (*unlink)(Record*), Record* (*find)(zefFile*, const char*),
                  int (*compare)(const Record*, const Record*), Hook hook, void (*free_record)(Record*),
                  const kind_texts& texts) {
    if (!file || !record) {
        zef_say("%s Error! NULL pointer given\n", texts.operation);
        return nullptr;
    }
    // Must come before the name lookup. A record added again to its own file would otherwise find
    // itself and be returned as the existing one, without moving to the end.
    if (record->file) unlink(record);
    if (!record->name) {
        zef_say("%s", texts.unnamed);
        if (file->stream) zef_say("Point %lld\n", static_cast<long long>(jrwTell(file->stream)));
        return nullptr;
    }
    // The record already in the file wins even if the contents differ. The comparison only decides
    // whether a message is due, and the message is also subject to zef_error_messages.
    if (Record* existing = find(file, record->name)) {
        if (compare(existing, record) != 0 && zef_error_messages) {
            zef_say(texts.duplicate, record->name, file->name ? file->name : "");
            zef_flush();
        }
        return existing;
    }
    // The hook sees only named records whose name is new to the file, and at this point their file
    // pointer is null. Only the result 1 refuses; any other value lets the record in.
    if (hook && hook(record) == 1) {
        free_record(record);
        return nullptr;
    }
    record->next = nullptr;
    zef_chain::append(file->*head, file->*tail, record);
    record->file = file;
    return record;
}

template <class Record>
void add_or_free(zefFile* file, Record* record, Record* (*add)(zefFile*, Record*), void (*free_record)(Record*)) {
    if (!record) return;
    // Read before the add, because the record may have been freed by the time the add returns.
    bool unnamed = record->name == nullptr;
    Record* kept = add(file, record);
    // Frees a record that lost to an existing one or had no name. A named record that came back as
    // null is left alone, since a refusing hook has already caused it to be freed and a second
    // free would corrupt the heap.
    if (kept != record && (kept != nullptr || unnamed)) free_record(record);
}

// Moves the records of one list of `source` into `destination` by their add.
template <class Record>
bool move_all(zefFile* destination, zefFile* source, Record* zefFile::*head, Record* (*add)(zefFile*, Record*),
              void (*free_record)(Record*), const char* failure) {
    // The head is read afresh on each round, and the loop advances only because the add unlinks
    // the record from the file it points to. Records in this list must therefore have source as
    // their file.
    while (Record* record = source->*head) {
        bool unnamed = record->name == nullptr;
        Record* kept = add(destination, record);
        if (!kept) {
            zef_say(failure, progName);
            if constexpr (std::is_same_v<Record, zefMaterial>)
                zef_say("%s Error : (int)Smat=%lld\n", progName,
                        static_cast<long long>(reinterpret_cast<std::intptr_t>(record)));
            if (unnamed) free_record(record);  // the add took it out of the source
            return false;
        }
        // A same-name record of the source is out of both files now.
        if (kept != record) free_record(record);
    }
    return true;
}

}  // namespace

zefMaterial* zefCreateMaterial() { return new (std::nothrow) zefMaterial; }
zefTexture* zefCreateTexture() { return new (std::nothrow) zefTexture; }
zefRamp* zefCreateRamp() { return new (std::nothrow) zefRamp; }

// Returns 0 for equal and 1 for different, so it can't be used for sorting. Two null pointers
// count as different here, whereas zefCmpTexture and zefCmpRamp treat them as equal.
int zefCmpMaterial(const zefMaterial* a, const zefMaterial* b) {
    if (!a || !b) return 1;
    if (zefStrCmp(a->name, b->name) != 0 || a->texture_mode != b->texture_mode) return 1;
    // The texture name counts only in mode 2. In other modes two materials may carry different
    // texture names and still be equal.
    if (a->texture_mode == 2 && zefStrCmp(a->texture_name, b->texture_name) != 0) return 1;
    if (zefStrCmp(a->ramp_name, b->ramp_name) != 0) return 1;
    if (!same3(a->ambient, b->ambient) || !same3(a->diffuse, b->diffuse) || !same3(a->emissive, b->emissive) ||
        !same3(a->opacity, b->opacity))
        return 1;
    // Uses the size of the whole array, so element 3 is compared too, which same3 would leave out.
    return std::memcmp(a->specular, b->specular, sizeof a->specular) != 0 ? 1 : 0;
}

int zefCmpTexture(const zefTexture* a, const zefTexture* b) {
    if (a == b) return 0;
    if (!a || !b) return 1;
    if (zefStrCmp(a->name, b->name) != 0 || zefStrCmp(a->map, b->map) != 0) return 1;
    if (a->minify != b->minify || a->magnify != b->magnify || a->alpha != b->alpha || a->wrap_u != b->wrap_u ||
        a->wrap_v != b->wrap_v || a->detail_mode != b->detail_mode)
        return 1;
    // The modes are known to be equal by now, so testing one is enough. With detail off, differing
    // detail maps are ignored.
    return a->detail_mode != 0 && zefStrCmp(a->detail_map, b->detail_map) != 0 ? 1 : 0;
}

int zefCmpRamp(const zefRamp* a, const zefRamp* b) {
    if (a == b) return 0;
    if (!a || !b) return 1;
    if (zefStrCmp(a->name, b->name) != 0) return 1;
    return same3(a->first, b->first) && same3(a->second, b->second) ? 0 : 1;
}

zefMaterial* zefAddMaterial(zefFile* file, zefMaterial* m) {
    return add_named(file, m, &zefFile::material_head, &zefFile::material_tail, zefUnlinkMaterial, zefFindMaterial,
                     zefCmpMaterial, material_add_hook, free_material_record, material_texts);
}
zefTexture* zefAddTexture(zefFile* file, zefTexture* t) {
    return add_named(file, t, &zefFile::texture_head, &zefFile::texture_tail, zefUnlinkTexture, zefFindTexture,
                     zefCmpTexture, texture_add_hook, free_texture_record, texture_texts);
}
zefRamp* zefAddRamp(zefFile* file, zefRamp* r) {
    return add_named(file, r, &zefFile::ramp_head, &zefFile::ramp_tail, zefUnlinkRamp, zefFindRamp, zefCmpRamp,
                     ramp_add_hook, free_ramp_record, ramp_texts);
}

// The caller must not use the record after these calls, as it may have been merged into an
// existing one and freed.
void zef_add_or_free(zefFile* file, zefMaterial* m) { add_or_free(file, m, zefAddMaterial, free_material_record); }
void zef_add_or_free(zefFile* file, zefTexture* t) { add_or_free(file, t, zefAddTexture, free_texture_record); }
void zef_add_or_free(zefFile* file, zefRamp* r) { add_or_free(file, r, zefAddRamp, free_ramp_record); }

// Builds a name from rounded values so that materials that look alike get the same name and meet
// in the duplicate check of zefAddMaterial. The material itself is changed by the rounding. A
// material that already has a name is added as it is.
zefMaterial* zefAddUnnamedMaterial(zefFile* file, zefMaterial* m) {
    if (!file || !m) {
        zef_say("zefAddMaterial Error! NULL pointer given\n");
        return nullptr;
    }
    if (m->name) return zefAddMaterial(file, m);
    // Rounds to the nearest step of 1/k. With k = 1000, 0.1234 becomes 123.4, then 123.9 after
    // adding the half, then 123, and is stored as 0.123.
    auto quantise = [](float& value, float k) { value = std::floor(value * k + 0.5f) / k; };
    for (int i = 0; i < 3; ++i) {
        quantise(m->ambient[i], 1000);
        quantise(m->diffuse[i], 1000);
        quantise(m->specular[i], 100);
        quantise(m->opacity[i], 10);
    }
    m->specular[3] = std::floor(m->specular[3]);
    // Writes a letter and the scaled number, or the fixed text once the limit is reached. Ambient
    // 0.5, 0.25, 0 with specular 0.5, a fourth specular value of 20 and opacity 1 gives
    // R500G250B0S50P20Os, followed by the texture name if there is one.
    auto part = [](std::string& name, const char* letter, float value, float k, int limit, const char* max) {
        int n = static_cast<int>(std::floor(value * k));
        name += n >= limit ? std::string(max) : letter + std::to_string(n);
    };
    std::string name;
    part(name, "R", m->ambient[0], 1000, 1000, "Rmax");
    part(name, "G", m->ambient[1], 1000, 1000, "Gmax");
    part(name, "B", m->ambient[2], 1000, 1000, "Bmax");
    part(name, "S", m->specular[0], 100, 100, "Smx");
    part(name, "P", m->specular[3], 1, 100, "Pmx");
    part(name, "O", m->opacity[0], 10, 10, "Os");
    if (m->texture_name) name += m->texture_name;
    m->name = zefStrDup(name.c_str());
    // On failure the material stays with the caller, outside any change to the file's list, but
    // its values have already been rounded.
    if (!m->name) {
        zef_say("zefAddMaterial malloc failure Error!\n");
        return nullptr;
    }
    return zefAddMaterial(file, m);
}

void zefSetMaterialAddHook(zefMaterialAddHook hook) { material_add_hook = hook; }
void zefSetTextureAddHook(zefTextureAddHook hook) { texture_add_hook = hook; }
void zefSetRampAddHook(zefRampAddHook hook) { ramp_add_hook = hook; }

// Copies the contents but keeps the destination's place in its file, so a linked material can be
// overwritten without disturbing the list.
int zefCpyMaterial(zefMaterial* destination, const zefMaterial* source) {
    if (!destination || !source) return 1;
    // Without this return, a copy onto itself would free the strings and then try to duplicate
    // them.
    if (destination == source) return 0;
    zefFile* file = destination->file;
    zefMaterial* next = destination->next;
    std::free(destination->name);
    std::free(destination->texture_name);
    std::free(destination->ramp_name);
    *destination = *source;
    // The assignment of the whole record has just copied the source's string pointers. They must
    // be replaced by duplicates, or both records would free the same strings.
    destination->name = zefStrDup(source->name);
    destination->texture_name = zefStrDup(source->texture_name);
    destination->ramp_name = zefStrDup(source->ramp_name);
    destination->file = file;
    destination->next = next;
    return 0;
}

int zefCpyTexture(zefTexture* destination, const zefTexture* source) {
    if (!destination || !source) {
        zef_say("zefCpyTexture Error! NULL pointer given\n");
        return 1;
    }
    if (destination == source) return 0;
    zefFile* file = destination->file;
    zefTexture* next = destination->next;
    std::free(destination->name);
    std::free(destination->map);
    std::free(destination->detail_map);
    *destination = *source;
    destination->name = zefStrDup(source->name);
    destination->map = zefStrDup(source->map);
    destination->detail_map = zefStrDup(source->detail_map);
    // The assignment also brought over the source's file and link. Restoring the saved ones keeps
    // the texture in its own list instead of pointing into the source's.
    destination->file = file;
    destination->next = next;
    return 0;
}

void zefFreeMaterial(zefMaterial* m) {
    if (!m) return;
    // Unlinking comes first so that the file's list doesn't keep a pointer to freed memory. For a
    // material in no file this step does nothing.
    zefUnlinkMaterial(m);
    free_material_record(m);
}
void zefFreeTexture(zefTexture* t) {
    if (!t) return;
    zefUnlinkTexture(t);
    free_texture_record(t);
}
void zefFreeRamp(zefRamp* r) {
    if (!r) return;
    zefUnlinkRamp(r);
    free_ramp_record(r);
}
// Frees from the given record onwards without unlinking. The file's head and tail are not updated,
// so the caller must reset them if they pointed into the chain.
int zefFreeMaterialChain(zefMaterial* m) {
    zef_chain::free_all(m, free_material_record);
    return 0;
}
int zefFreeTextureChain(zefTexture* t) {
    zef_chain::free_all(t, free_texture_record);
    return 0;
}
int zefFreeRampChain(zefRamp* r) {
    zef_chain::free_all(r, free_ramp_record);
    return 0;
}

// On success source is gone and must not be used again. On a failure further down it returns 1
// with the work half done: the objects and the records moved so far stay in destination, and
// source is not freed.
int zefJoinFile(zefFile* destination, zefFile* source) {
    if (!destination || !source) {
        zef_error("zefJoinFile error : NULL pointer given\n");
        return 1;
    }
    if (destination == source) return 1;  // the join would free the file it fills
    // Each object's file pointer has to follow the move, because zefUnlinkObject uses it to find
    // the list to change.
    zef_chain::splice(destination->object_head, destination->object_tail, source->object_head, source->object_tail,
                      [destination](zefObject* o) { o->file = destination; });

    if (!move_all(destination, source, &zefFile::material_head, zefAddMaterial, free_material_record,
                  "%s Error : Failed to add material\n"))
        return 1;
    if (!move_all(destination, source, &zefFile::texture_head, zefAddTexture, free_texture_record,
                  "%s Error : Failed to add texture\n"))
        return 1;
    if (!move_all(destination, source, &zefFile::ramp_head, zefAddRamp, free_ramp_record,
                  "%s Error : Failed to add Ramp\n"))
        return 1;
    // The three record lists of source are empty by now, since move_all succeeds only when the
    // head has become null. Freeing source therefore can't reach the materials, textures and ramps
    // that destination has taken.
    zefFreeFile(source);
    return 0;
}
