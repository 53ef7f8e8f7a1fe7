/*
 * Runs the parser over a text file and carries out its actions on the model. Each record is made
 * when its block begins, sits in a slot of the parse state while it is filled, and moves to its
 * owner when the block ends: geometry to patch, patch to LOD, LOD to object, object to file. Inner
 * blocks must therefore end before outer ones. A slot is emptied at the handover, so whatever is
 * still in one belongs to the state and is freed with it. Specifiers write through the current
 * surface, which points into the open object or patch.
 */
#include "filelib/zef_text_reader.h"

#include <cstdlib>
#include <cstring>

#include "filelib/zef_accessors.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_materials.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_parse_state.h"
#include "filelib/zef_strings.h"
#include "filelib/zef_text_actions.h"

// Reads f at once, so the caller must have ruled out a NULL file.
zef_parse_state::zef_parse_state(zefFile* f) : file(f), lexer(f->stream), file_name(f->name ? f->name : "") {}

zef_parse_state::~zef_parse_state() {
    // What an abandoned parse left open never reached the model.
    if (vertex) zefFreeVertex(vertex);
    // A child is linked to its parent when its block ends, so an open geometry, patch, LOD and
    // object are separate here and none is freed twice. The surface is not freed because it lies
    // inside the object or the patch.
    if (geometry) zefFreeGeometry(geometry);
    if (patch) zefFreePatch(patch);
    if (lod) zefFreeLOD(lod);
    if (object) zefFreeObject(object);
    if (texture) zefFreeTexture(texture);
    if (material) zefFreeMaterial(material);
    if (ramp) zefFreeRamp(ramp);
    std::free(material_name);
    std::free(valid_token);
    zefFreeString(lexer.take_pending());
}

// Returns 2 if the parse was abandoned, counted an error or ended while still recovering. Records
// added to the file before that stay there; those still open are freed as state goes out of scope.
int zefParseTextFile(zefFile* file) {
    if (!file || !file->stream) return 2;
    zef_parse_state state(file);
    int abandoned = zefByyparse(&state);
    return abandoned != 0 || state.errors > 0 || state.recovery != 0 ? 2 : 0;
}

// The order of the numbers is point, then normal or colour, then texture: 3 + 3 + 2 = 8 with
// normals, 3 + 4 + 2 = 9 with colour. The count must equal vertex_size exactly, and n has room for
// nine.
bool zefBuildTextVertex(zef_parse_state& state, int count, const float* numbers) {
    if (count != state.vertex_size) {
        zef_say("Line %d of file %s: found wrong number of floats [%d] for patch type [%d], skipping.\n",
                state.lexer.line(), state.file_name.c_str(), count, state.vertex_size);
        ++state.errors;
        return false;
    }
    int flags = state.surface ? state.surface->vertex : 0;
    bool normals = flags & zef_vertex_normals;
    bool colour = flags & zef_vertex_rgb;
    bool texture = flags & zef_vertex_texture2d;
    // The count check can let this case through: a patch that copied both flags from its object
    // still starts at three numbers, so a group of three gets here.
    if (normals && colour) {
        zef_say("Line %d of file %s: found patch with both normals and colour values", state.lexer.line(),
                state.file_name.c_str());
        ++state.errors;
        return false;
    }
    // Numbers the flags ask for but the group lacks read as 0.
    float n[9] = {};
    std::memcpy(n, numbers, static_cast<std::size_t>(count) * sizeof(float));
    zefVertex* vertex = zefCreateVertex();
    // Lack of memory is not treated as a rejected group: no error is counted and state.vertex
    // keeps its earlier value.
    if (!vertex) return true;
    zef_set3(vertex->point, n[0], n[1], n[2]);
    if (normals) {
        zef_set3(vertex->normal, n[3], n[4], n[5]);
        if (texture) vertex->texture[0] = n[6], vertex->texture[1] = n[7];
    } else if (colour) {
        std::memcpy(vertex->colour, n + 3, 4 * sizeof(float));
        if (texture) vertex->texture[0] = n[7], vertex->texture[1] = n[8];
    } else if (texture) {
        vertex->texture[0] = n[3];
        vertex->texture[1] = n[4];
    }
    // A vertex that was built but never added is replaced, not leaked.
    if (state.vertex) zefFreeVertex(state.vertex);
    state.vertex = vertex;
    return true;
}

// Takes over the string, which must not be used afterwards. The result is malloc memory, and a
// NULL string gives an empty text.
char* zef_take_text(zefString* string) {
    char* text = zefStringToC(string);
    zefFreeString(string);
    return text;
}

void zef_copy3(float* to, const float* from) { std::memcpy(to, from, 3 * sizeof(float)); }
void zef_set3(float* to, float x, float y, float z) {
    to[0] = x;
    to[1] = y;
    to[2] = z;
}

namespace {

// A texture, material or ramp: made when its block opens, handed to the
// file when it closes.
template <class Record>
void begin_record(Record*& slot, Record* (*create)(), void (*free_record)(Record*)) {
    // Still set if an earlier block of this kind never reached its end; that record is dropped.
    if (slot) free_record(slot);
    slot = create();
}

template <class Record>
void end_record(zef_parse_state& s, Record*& slot) {
    zef_add_or_free(s.file, slot);
    // The slot gives up the record whatever became of it, or the state's destructor would free it
    // again.
    slot = nullptr;
}

}  // namespace

void zef_begin_texture(zef_parse_state& s) { begin_record(s.texture, zefCreateTexture, zefFreeTexture); }
void zef_end_texture(zef_parse_state& s) { end_record(s, s.texture); }
void zef_begin_material(zef_parse_state& s) { begin_record(s.material, zefCreateMaterial, zefFreeMaterial); }
void zef_end_material(zef_parse_state& s) { end_record(s, s.material); }
void zef_begin_ramp(zef_parse_state& s) { begin_record(s.ramp, zefCreateRamp, zefFreeRamp); }
void zef_end_ramp(zef_parse_state& s) { end_record(s, s.ramp); }

// Specifiers now set the object's own surface, which later patches copy as their starting point.
void zef_begin_object(zef_parse_state& s) {
    if (s.object) zefFreeObject(s.object);
    s.object = zefCreateObject();
    s.surface = s.object ? &s.object->surface : nullptr;
}
void zef_end_object(zef_parse_state& s) {
    if (s.object) zefAddObject(s.file, s.object);  // a refused object is freed by the add
    s.object = nullptr;
    s.surface = nullptr;
}

void zef_begin_implicit_lod(zef_parse_state& s) {
    zef_begin_lod(s);
    if (s.lod) zefSetLODDistance(s.lod, -1.0f, -1.0f);
}
void zef_begin_lod(zef_parse_state& s) {
    if (s.lod) zefFreeLOD(s.lod);
    s.lod = zefCreateLOD();
}
// A LOD is kept only while an object is open to own it; the slot is empty afterwards on both
// paths.
void zef_end_lod(zef_parse_state& s) {
    if (s.lod && s.object) zefAddLOD(s.object, s.lod);
    else if (s.lod) zefFreeLOD(s.lod);
    s.lod = nullptr;
}

// The surface is copied from the object before the patch's specifiers run, so they override
// inherited values without changing the object.
void zef_begin_patch(zef_parse_state& s) {
    if (s.patch) zefFreePatch(s.patch);
    s.patch = zefCreatePatch();
    if (s.patch && s.object) zefCpySurface(&s.patch->surface, &s.object->surface);
    s.surface = s.patch ? &s.patch->surface : nullptr;
    // Every patch starts at three numbers a vertex, also when the object's
    // flags that it copied ask for more; what such a vertex lacks reads as 0.
    s.vertex_size = 3;
}
void zef_end_patch(zef_parse_state& s) {
    zefPatch* patch = s.patch;
    s.patch = nullptr;
    // No surface is current until the next patch or object begins, so material specifiers in
    // between have no effect.
    s.surface = nullptr;
    if (!patch) return;
    // Only a patch with geometry is kept.
    if (patch->geometry_head && s.lod)
        zefAddPatch(s.lod, patch);
    else
        zefFreePatch(patch);
}

// Takes ownership of the geometry passed in, which may be NULL if it could not be created.
void zef_begin_geometry(zef_parse_state& s, zefGeometry* geometry) {
    if (s.geometry) zefFreeGeometry(s.geometry);
    s.geometry = geometry;
}
// Must run before zef_end_patch, which discards a patch that has no geometry by then.
void zef_end_geometry(zef_parse_state& s) {
    if (s.geometry && s.patch)
        zefAddGeometry(s.patch, s.geometry);
    else if (s.geometry)
        zefFreeGeometry(s.geometry);
    s.geometry = nullptr;
}

// Takes ownership of the name and frees an earlier one that no surface claimed.
void zef_remember_material(zef_parse_state& s, char* name) {
    std::free(s.material_name);
    s.material_name = name;
}

namespace {

// Moves the remembered name out for the named mode, so it can be used once and a second request
// gets NULL. Other modes get NULL and leave the name in place.
char* take_remembered(zef_parse_state& s, int mode) {
    char* name = mode == zef_material_named ? s.material_name : nullptr;
    if (mode == zef_material_named) s.material_name = nullptr;
    return name;
}

// Lets the grammar's actions store fields without testing for a geometry. The type test guards the
// cast; on a mismatch the writes land in a scratch record, one for each Data type, which is reset
// on each such call so that old values do not carry over.
template <class Data>
Data* current_data(zef_parse_state& s, std::int32_t type) {
    static Data scratch;
    if (s.geometry && s.geometry->type == type) return static_cast<Data*>(s.geometry->data);
    scratch = Data{};
    return &scratch;
}

// The format must take the line, the file name and the text, in that order. The bogus-input
// handlers that report through it do not raise s.errors, so skipped input alone does not make the
// parse fail.
void bogus_message(zef_parse_state& s, const char* format, const char* text) {
    if (zef_error_messages) {
        zef_say(format, s.lexer.line(), s.file_name.c_str(), text ? text : "");
        zef_flush();
    }
}

}  // namespace

void zef_set_front_material(zef_parse_state& s, int mode) {
    // Without a surface the name is not taken and stays with the state.
    if (s.surface) zefSetSurfaceF_Material(s.surface, mode, take_remembered(s, mode));
}
void zef_set_back_material(zef_parse_state& s, int mode) {
    if (s.surface) zefSetSurfaceB_Material(s.surface, mode, take_remembered(s, mode));
}
// The amount added must match what zefBuildTextVertex reads for the flag: 3 for normals, 4 for
// colour, 2 for texture. Colour with texture thus expects groups of 3 + 4 + 2 = 9.
void zef_vertex_type(zef_parse_state& s, int flag, int numbers) {
    if (s.surface) zefSetSurfaceVertex(s.surface, flag, 1);
    s.vertex_size += numbers;
}
void zef_set_lod_reference(zef_parse_state& s, float x, float y, float z) {
    if (!s.lod) return;
    zef_set3(s.lod->reference, x, y, z);
    s.lod->reference_flag = 1;
}

zefSphereListData* zef_sphere_data(zef_parse_state& s) { return current_data<zefSphereListData>(s, zef_spherelist); }
zefLineData* zef_line_data(zef_parse_state& s) { return current_data<zefLineData>(s, zef_line); }
zefTextData* zef_text_data(zef_parse_state& s) { return current_data<zefTextData>(s, zef_text); }

// The slot is empty if the group was rejected, and nothing is added then. A nonzero result from
// the add leaves the vertex with this function, which frees it; the other node adders below follow
// the same rule.
void zef_add_built_vertex(zef_parse_state& s) {
    zefVertex* vertex = s.vertex;
    s.vertex = nullptr;
    if (!vertex) return;
    if (!s.geometry || zefAddVertex(s.geometry, vertex) != 0) zefFreeVertex(vertex);
}

void zef_add_connection(zef_parse_state& s, std::int32_t a, std::int32_t b, std::int32_t c) {
    zefVertList* connection = zefCreateVertList();
    if (!connection) return;
    connection->verts[0] = a;
    connection->verts[1] = b;
    connection->verts[2] = c;
    if (!s.geometry || zefAddVERTLIST(s.geometry, connection) != 0) zefFreeVertList(connection);
}

void zef_add_sphere(zef_parse_state& s, float x, float y, float z, float radius) {
    zefSphereNode* sphere = zefCreateSphere();
    if (!sphere) return;
    zef_set3(sphere->data, x, y, z);
    // The fourth entry is the radius, after the three coordinates.
    sphere->data[3] = radius;
    if (!s.geometry || zefAddSphere(s.geometry, sphere) != 0) zefFreeSphereNode(sphere);
}

void zef_add_line_node(zef_parse_state& s, float x, float y, float z) {
    zefLineNode* node = zefCreateLineNode();
    if (!node) return;
    zef_set3(node->point, x, y, z);
    if (!s.geometry || zefAddLine(s.geometry, node) != 0) zefFreeLineNode(node);
}

// The string is used up on both paths: freed at once if there is no node, otherwise turned into
// the node's text.
void zef_add_text_node(zef_parse_state& s, float x, float y, float z, zefString* text) {
    zefTextNode* node = zefCreateTextNode();
    if (!node) {
        zefFreeString(text);
        return;
    }
    zef_set3(node->point, x, y, z);
    node->text = zef_take_text(text);
    if (!s.geometry || zefAddText(s.geometry, node) != 0) zefFreeTextNode(node);
}

// Owns the name. The message comes before the skip so that it gives the line where the block was
// found, not the one where it ends.
void zef_bogus_block(zef_parse_state& s, char* name) {
    bogus_message(s, "Line %d of file %s: Found bogus block %s, skipping.\n", name);
    std::free(name);
    s.lexer.skip_block();
}
void zef_bogus_token_block(zef_parse_state& s) {
    bogus_message(s, "Line %d of file %s: Found bogus block with token %s as name, skipping.\n", s.valid_token);
    std::free(s.valid_token);
    s.valid_token = nullptr;
    s.lexer.skip_block();
}
void zef_bogus_specifier_list(zef_parse_state& s) {
    if (zef_error_messages) {
        zef_say("Line %d of file %s: ignoring bogus specifier list.\n", s.lexer.line(), s.file_name.c_str());
        zef_flush();
    }
    s.lexer.skip_to(')');
}
void zef_bogus_command_block(zef_parse_state& s, char* name) {
    bogus_message(s, "Line %d of file %s: found command keyword %s, skipping block.\n", name);
    std::free(name);
    s.lexer.skip_block();
}
// There is no block to pass over here, so the lexer is left where it is.
void zef_bogus_command(zef_parse_state& s, char* name) {
    bogus_message(s, "Line %d of file %s: found bogus command and keyword %s, skipping.\n", name);
    std::free(name);
}
// Uses up the keyword saved by zef_keep_token. The block is skipped only if the caller says that
// one follows.
void zef_bogus_token_command(zef_parse_state& s, bool block) {
    bogus_message(s, "Line %d of file %s: found bogus command with token %s, skipping.\n", s.valid_token);
    std::free(s.valid_token);
    s.valid_token = nullptr;
    if (block) s.lexer.skip_block();
}
void zef_bogus_braced(zef_parse_state& s) {
    if (zef_error_messages) {
        zef_say("Line %d of file %s: Skipping unknown data\n", s.lexer.line(), s.file_name.c_str());
        zef_flush();
    }
    s.lexer.skip_block();
}
// If the parser has already read its look-ahead token, the lexer's current text belongs to that
// token and the keyword is the one before it. A copy is kept so that the keyword outlasts further
// reading, until a handler reports it.
void zef_keep_token(zef_parse_state& s, bool look_ahead_read) {
    std::free(s.valid_token);
    const std::string& keyword = look_ahead_read ? s.lexer.previous_text() : s.lexer.text();
    s.valid_token = zefStrDup(keyword.c_str());
}
