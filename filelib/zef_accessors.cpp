/*
 * Reads and writes single fields of the file model's records, with the checks, copies and
 * ownership handled by a few local helpers. Setters for materials, LODs, vertices and geometries
 * report a null record and return 1, while the texture, ramp and file header setters dereference
 * their argument at once. A text given to a setter becomes the record's property, and the getters
 * hand back that same pointer, not a copy. Settings kept in a geometry's data record are reached
 * only after the geometry's type has been matched.
 */
#include "filelib/zef_accessors.h"

#include <cstdlib>
#include <cstring>

#include "filelib/zef_messages.h"
#include "filelib/zef_strings.h"

namespace {

// True (after the message) when the record is missing.
bool missing(const void* record, const char* operation, zef_form form) {
    // Takes a plain pointer, so the same test serves records and the vectors passed with them. The
    // form only reaches the message call and does not change the result.
    if (record) return false;
    zef_form_message(operation, form, false);
    return true;
}

// Counts four floats itself, because a parameter written as float[4] is only a pointer. Both sides
// need room for four, and they must not overlap, as memcpy requires.
void copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }

// Replaces an owned text, freeing the one it held.
void replace_text(char*& field, char* text) {
    // The comparison keeps a text alive when a caller sets the pointer the field already holds;
    // freeing it first would leave the field dangling. A null text simply clears the field. Since
    // the old text goes to std::free, each text given here must come from the malloc family.
    if (field != text) std::free(field);
    field = text;
}

// The mode setters keep a text only for their named mode; a text they do
// not keep is freed once, also when it is the one the field held.
void replace_named_text(char*& field, bool named, char* text) {
    // Must be worked out before the replacement, which changes the field and would lose the
    // answer.
    bool held = text == field;
    // With named false this passes null, so the held text is freed and the field cleared.
    replace_text(field, named ? text : nullptr);
    // Covers a rejected text that was a separate block. If the field holds P and the caller passes
    // Q, the line above frees P and this one frees Q; if the caller passes P itself, held is true
    // and P is freed only once.
    if (!named && !held) std::free(text);
}

// The geometry's data record when its type is `type`, else the kind message.
template <class Data>
Data* data_of(zefGeometry* geometry, std::int32_t type, const char* operation, const char* kind) {
    // The null test has to come first, since the next step reads the type from the geometry.
    if (missing(geometry, operation, zef_form::A)) return nullptr;
    // This match is what justifies the cast below: static_cast cannot check what the data pointer
    // refers to. Each caller must therefore pair the Data type with the constant that belongs to
    // it.
    if (geometry->type != type) {
        zef_kind_message(operation, kind);
        return nullptr;
    }
    // May still be null when the geometry has the right type but no data record. Callers then take
    // their failure path although no message was printed.
    return static_cast<Data*>(geometry->data);
}

}  // namespace

// Header numbers are narrowed to one byte, so only 0 to 255 survives unchanged.
void zefSetFileVersion(zefFile* f, int major, int minor) {
    f->version_major = static_cast<std::uint8_t>(major);
    f->version_minor = static_cast<std::uint8_t>(minor);
}
void zefSetFileDate(zefFile* f, int day, int month, int year) {
    f->day = static_cast<std::uint8_t>(day);
    f->month = static_cast<std::uint8_t>(month);
    // The year is a single byte as well: 1999 would be stored as 207, which is 1999 minus 7 times
    // 256.
    f->year = static_cast<std::uint8_t>(year);
}
void zefSetFileTime(zefFile* f, int hour, int minute) {
    f->hour = static_cast<std::uint8_t>(hour);
    f->minute = static_cast<std::uint8_t>(minute);
}
void zefSetFileUnit(zefFile* f, int unit) { f->unit = static_cast<std::uint8_t>(unit); }
void zefSetFileScale(zefFile* f, float scale) { f->scale = scale; }
void zefSetFilePrecision(zefFile* f, int precision) { f->precision = static_cast<std::uint8_t>(precision); }
void zefSetFileComment(zefFile* f, zefString* comment) {
    // A zefString is released through its own function rather than std::free. The comparison
    // protects a comment that is set again to itself.
    if (f->comment != comment) zefFreeString(f->comment);
    f->comment = comment;
}
int zefGetFileVersion(const zefFile* f, int* major, int* minor) {
    *major = f->version_major;
    *minor = f->version_minor;
    // The values are written out whether or not a header was seen; the returned flag is what tells
    // the caller if one was.
    return f->header_seen;
}
int zefGetFileDate(const zefFile* f, int* day, int* month, int* year) {
    *day = f->day;
    *month = f->month;
    *year = f->year;
    return f->header_seen;
}
int zefGetFileTime(const zefFile* f, int* hour, int* minute) {
    *hour = f->hour;
    *minute = f->minute;
    return f->header_seen;
}
int zefGetFileUnit(const zefFile* f, int* unit) {
    *unit = f->unit;
    return f->header_seen;
}
int zefGetFileScale(const zefFile* f, float* scale) {
    *scale = f->scale;
    return f->header_seen;
}
int zefGetFilePrecision(const zefFile* f, int* precision) {
    *precision = f->precision;
    return f->header_seen;
}
int zefGetFileComment(const zefFile* f, zefString** comment) {
    *comment = f->comment;
    // The comment handed out still belongs to the file, and a later zefSetFileComment with another
    // string frees it.
    return f->header_seen;
}
void zefGetCurrentVersion(int* major, int* minor) {
    *major = 2;
    *minor = 1;
}
int zefGetFileType(const zefFile* f) {
    // Unlike the header getters above, the type and name getters accept a null file: they report
    // it, flush the messages and return 0 or null.
    if (!f) {
        zef_form_message("zefGetFileType", zef_form::B, true);
        zef_flush();
        return 0;
    }
    return f->type;
}
const char* zefGetFileName(const zefFile* f) {
    if (!f) {
        zef_form_message("zefGetFileName", zef_form::B, true);
        zef_flush();
        return nullptr;
    }
    return f->name;
}

int zefSetMaterialName(zefMaterial* m, char* name) {
    // On this early return the name has not been taken over, so it remains the caller's to free.
    if (missing(m, "zefSetMaterialName", zef_form::B)) return 1;
    replace_text(m->name, name);
    return 0;
}
int zefSetMaterialTexture(zefMaterial* m, int mode, char* name) {
    if (missing(m, "zefSetMaterialTexture", zef_form::B)) return 1;
    m->texture_mode = static_cast<std::uint8_t>(mode);
    // Mode 2 is the one that keeps a name. In another mode the old name is dropped and the new one
    // freed, so after a successful call the caller must not use the pointer unless the mode was 2.
    // The test sees the full int while the getter sees the stored byte, so modes have to fit in 0
    // to 255.
    replace_named_text(m->texture_name, mode == 2, name);
    return 0;
}
int zefSetMaterialRamp(zefMaterial* m, char* name) {
    if (missing(m, "zefSetMaterialRamp", zef_form::B)) return 1;
    replace_text(m->ramp_name, name);
    return 0;
}
namespace {

// A vector field of a record: copied whole in either direction.
template <class Record, std::size_t N>
int set_vector(Record* r, float (Record::*field)[N], const float* value, const char* operation, zef_form form) {
    // N is deduced from the member pointer, so the length of the copy follows the record's own
    // array: four floats for a colour, two for texture coordinates. A null vector is reported
    // under the same operation and form as a null record, and nothing is copied in either case.
    if (missing(r, operation, form) || missing(value, operation, form)) return 1;
    std::memcpy(r->*field, value, N * sizeof(float));
    return 0;
}

// The member pointer is declared without const so that setters and getters can pass the same
// expression; applied to a const record it still yields a const array.
template <class Record, std::size_t N>
int get_vector(const Record* r, float (Record::*field)[N], float* value, const char* operation, zef_form form) {
    if (missing(r, operation, form) || missing(value, operation, form)) return 1;
    std::memcpy(value, r->*field, N * sizeof(float));
    return 0;
}

// Shorthands that keep the one-line wrappers below readable. The choice affects only the message
// about a null argument.
constexpr zef_form B = zef_form::B;
constexpr zef_form A = zef_form::A;

}  // namespace

int zefSetMaterialAmbient(zefMaterial* m, const float c[4]) {
    return set_vector(m, &zefMaterial::ambient, c, "zefSetMaterialAmbient", B);
}
int zefSetMaterialDiffuse(zefMaterial* m, const float c[4]) {
    return set_vector(m, &zefMaterial::diffuse, c, "zefSetMaterialDiffuse", B);
}
int zefSetMaterialSpecular(zefMaterial* m, const float c[4]) {
    return set_vector(m, &zefMaterial::specular, c, "zefSetMaterialSpecular", B);
}
int zefSetMaterialEmissive(zefMaterial* m, const float c[4]) {
    return set_vector(m, &zefMaterial::emissive, c, "zefSetMaterialEmissive", B);
}
int zefSetMaterialOpacity(zefMaterial* m, const float c[4]) {
    return set_vector(m, &zefMaterial::opacity, c, "zefSetMaterialOpacity", B);
}
int zefGetMaterialAmbient(const zefMaterial* m, float c[4]) {
    return get_vector(m, &zefMaterial::ambient, c, "zefGetMaterialAmbient", B);
}
int zefGetMaterialDiffuse(const zefMaterial* m, float c[4]) {
    return get_vector(m, &zefMaterial::diffuse, c, "zefGetMaterialDiffuse", B);
}
int zefGetMaterialSpecular(const zefMaterial* m, float c[4]) {
    return get_vector(m, &zefMaterial::specular, c, "zefGetMaterialSpecular", B);
}
int zefGetMaterialEmissive(const zefMaterial* m, float c[4]) {
    return get_vector(m, &zefMaterial::emissive, c, "zefGetMaterialEmissive", B);
}
int zefGetMaterialOpacity(const zefMaterial* m, float c[4]) {
    return get_vector(m, &zefMaterial::opacity, c, "zefGetMaterialOpacity", B);
}
char* zefGetMaterialName(const zefMaterial* m) {
    // A null result can mean a missing material or one without a name; only the first prints a
    // message.
    return missing(m, "zefGetMaterialName", zef_form::B) ? nullptr : m->name;
}
int zefGetMaterialTexture(const zefMaterial* m, char** name) {
    if (missing(m, "zefGetMaterialTexture", zef_form::B)) return 0;
    // The name pointer is optional. For modes other than 2 it is set to null, so a caller never
    // reads a leftover value, but with a missing material it is not touched at all.
    if (name) *name = m->texture_mode == 2 ? m->texture_name : nullptr;
    // Mode 0 and a missing material give the same result here.
    return m->texture_mode;
}
char* zefGetMaterialRamp(const zefMaterial* m) {
    return missing(m, "zefGetMaterialRamp", zef_form::B) ? nullptr : m->ramp_name;
}

void zefSetTextureName(zefTexture* t, char* name) { replace_text(t->name, name); }
void zefSetTextureMap(zefTexture* t, char* map) { replace_text(t->map, map); }
// The value is narrowed once and the same byte goes to both directions; the U and V setters below
// change one at a time.
void zefSetTextureWrap(zefTexture* t, int wrap) { t->wrap_u = t->wrap_v = static_cast<std::uint8_t>(wrap); }
void zefSetTextureWrapU(zefTexture* t, int wrap) { t->wrap_u = static_cast<std::uint8_t>(wrap); }
void zefSetTextureWrapV(zefTexture* t, int wrap) { t->wrap_v = static_cast<std::uint8_t>(wrap); }
void zefSetTextureDetail(zefTexture* t, int mode, char* map) {
    t->detail_mode = static_cast<std::uint8_t>(mode);
    // Here each nonzero mode keeps the map, in contrast to the material texture, where only mode 2
    // does. Setting mode 0 frees the held map and the one passed in.
    replace_named_text(t->detail_map, mode != 0, map);
}
void zefSetTextureMinify(zefTexture* t, int v) { t->minify = static_cast<std::uint8_t>(v); }
void zefSetTextureMagnify(zefTexture* t, int v) { t->magnify = static_cast<std::uint8_t>(v); }
void zefSetTextureAlpha(zefTexture* t, int v) { t->alpha = static_cast<std::uint8_t>(v); }
char* zefGetTextureName(const zefTexture* t) { return t->name; }
char* zefGetTextureMap(const zefTexture* t) { return t->map; }
int zefGetTextureWrapU(const zefTexture* t) { return t->wrap_u; }
int zefGetTextureWrapV(const zefTexture* t) { return t->wrap_v; }
int zefGetTextureDetail(const zefTexture* t, char** map) {
    // Follows the same test as the setter, so a map is reported exactly when the stored mode is
    // nonzero.
    if (map) *map = t->detail_mode != 0 ? t->detail_map : nullptr;
    return t->detail_mode;
}
int zefGetTextureMinify(const zefTexture* t) { return t->minify; }
int zefGetTextureMagnify(const zefTexture* t) { return t->magnify; }
int zefGetTextureAlpha(const zefTexture* t) { return t->alpha; }

void zefSetRampName(zefRamp* r, char* name) { replace_text(r->name, name); }
// Writes three components of each colour and leaves the fourth element as it was.
void zefSetRampData(zefRamp* r, float r1, float g1, float b1, float r2, float g2, float b2) {
    r->first[0] = r1;
    r->first[1] = g1;
    r->first[2] = b1;
    r->second[0] = r2;
    r->second[1] = g2;
    r->second[2] = b2;
}
char* zefGetRampName(const zefRamp* r) { return r->name; }
// Copies four floats each, one more than zefSetRampData writes, so both destinations need room for
// four.
void zefGetRampData(const zefRamp* r, float first[4], float second[4]) {
    copy4(first, r->first);
    copy4(second, r->second);
}

namespace {

// Shared by the front and back setters, which pass in references to their own mode and name
// fields. The name is kept only when the mode equals zef_material_named; otherwise it is freed
// along with the one held before.
int set_material_mode(zefSurface* s, std::uint8_t& mode, char*& field, int value, char* name, const char* operation) {
    if (missing(s, operation, zef_form::B)) return 1;
    mode = static_cast<std::uint8_t>(value);
    replace_named_text(field, value == zef_material_named, name);
    return 0;
}

}  // namespace

int zefSetSurfaceName(zefSurface* s, char* name) {
    if (missing(s, "zefSetSurfaceName", zef_form::B)) return 1;
    replace_text(s->name, name);
    return 0;
}
int zefSetSurfaceF_Material(zefSurface* s, int mode, char* name) {
    return set_material_mode(s, s->front_mode, s->front_name, mode, name, "zefSetSurfaceF_Material");
}
int zefSetSurfaceB_Material(zefSurface* s, int mode, char* name) {
    return set_material_mode(s, s->back_mode, s->back_name, mode, name, "zefSetSurfaceB_Material");
}
int zefSetSurfaceVertex(zefSurface* s, int bits, int on) {
    if (missing(s, "zefSetSurfaceVertex", zef_form::B)) return 1;
    // Only the given bits change. With vertex at 1, bits 4 and on nonzero, the result is 5; the
    // same call with on zero masks 5 back to 1.
    if (on)
        s->vertex = static_cast<std::uint8_t>(s->vertex | bits);
    else
        s->vertex = static_cast<std::uint8_t>(s->vertex & ~bits);
    return 0;
}
int zefSetSurfacePlane(zefSurface* s, int plane) {
    if (missing(s, "zefSetSurfacePlane", zef_form::B)) return 1;
    s->plane = static_cast<std::uint8_t>(plane);
    return 0;
}
int zefSetSurfaceFacet(zefSurface* s, int facet) {
    if (missing(s, "zefSetSurfaceFacet", zef_form::B)) return 1;
    s->facet = static_cast<std::uint8_t>(facet);
    return 0;
}
int zefSetSurfaceDecal(zefSurface* s, int decal) {
    if (missing(s, "zefSetSurfaceDecal", zef_form::B)) return 1;
    s->decal = decal;
    return 0;
}
int zefSetSurfaceDrawMode(zefSurface* s, int mode, int width) {
    if (missing(s, "zefSetSurfaceDrawMode", zef_form::B)) return 1;
    s->draw_mode = static_cast<std::uint8_t>(mode);
    // The width is narrowed to a byte too, so 300 would be kept as 44.
    s->line_width = static_cast<std::uint8_t>(width);
    return 0;
}
int zefSetSurfaceSpecial(zefSurface* s, zefString* special) {
    if (missing(s, "zefSetSurfaceSpecial", zef_form::B)) return 1;
    // Same ownership rule as for the file comment: the surface takes the string over, and a
    // different one held before is released with zefFreeString.
    if (s->special != special) zefFreeString(s->special);
    s->special = special;
    return 0;
}
char* zefGetSurfaceName(const zefSurface* s) { return missing(s, "zefGetSurfaceName", zef_form::B) ? nullptr : s->name; }
int zefGetSurfaceF_Material(const zefSurface* s, char** name) {
    if (missing(s, "zefGetSurfaceF_Material", zef_form::B)) return 0;
    // Null is given for each mode other than the named one, so the caller must look at the
    // returned mode to know which material applies.
    if (name) *name = s->front_mode == zef_material_named ? s->front_name : nullptr;
    return s->front_mode;
}
int zefGetSurfaceB_Material(const zefSurface* s, char** name) {
    if (missing(s, "zefGetSurfaceB_Material", zef_form::B)) return 0;
    if (name) *name = s->back_mode == zef_material_named ? s->back_name : nullptr;
    return s->back_mode;
}
// Zero from this and the next getters is also a legal stored value; only the printed message sets
// a missing surface apart.
int zefGetSurfaceVertex(const zefSurface* s) { return missing(s, "zefGetSurfaceVertex", zef_form::B) ? 0 : s->vertex; }
int zefGetSurfacePlane(const zefSurface* s) { return missing(s, "zefGetSurfacePlane", zef_form::B) ? 0 : s->plane; }
int zefGetSurfaceFacet(const zefSurface* s) { return missing(s, "zefGetSurfaceFacet", zef_form::B) ? 0 : s->facet; }
int zefGetSurfaceDecal(const zefSurface* s) { return missing(s, "zefGetSurfaceDecal", zef_form::B) ? 0 : s->decal; }
int zefGetSurfaceDrawMode(const zefSurface* s, int* width) {
    if (missing(s, "zefGetSurfaceDrawMode", zef_form::B)) return 0;
    if (width) *width = s->line_width;
    return s->draw_mode;
}
zefString* zefGetSurfaceSpecial(const zefSurface* s) {
    return missing(s, "zefGetSurfaceSpecial", zef_form::B) ? nullptr : s->special;
}

int zefSetLODDistance(zefLOD* l, float in, float out) {
    if (missing(l, "zefSetLODDistance", zef_form::A)) return 1;
    l->in_distance = in;
    l->out_distance = out;
    return 0;
}
int zefSetLODTransition(zefLOD* l, int transition) {
    if (missing(l, "zefSetLODTransition", zef_form::A)) return 1;
    l->transition = static_cast<std::uint8_t>(transition);
    return 0;
}
int zefGetLODDistance(const zefLOD* l, float* in, float* out) {
    // Only the LOD is tested. Both distance pointers are written unconditionally and have to be
    // valid.
    if (missing(l, "zefGetLODDistance", zef_form::A)) return 1;
    *in = l->in_distance;
    *out = l->out_distance;
    return 0;
}
int zefGetLODTransition(const zefLOD* l) { return missing(l, "zefGetLODTransition", zef_form::A) ? 0 : l->transition; }
int zefGetLODReference(const zefLOD* l, float point[4]) {
    // Failure returns 0, not 1 as in the distance getter, because the result here is the reference
    // flag.
    if (missing(l, "zefGetLODReference", zef_form::A) || missing(point, "zefGetLODReference", zef_form::A)) return 0;
    // The point is copied even when the flag is 0, so the caller should test the flag before
    // relying on it.
    copy4(point, l->reference);
    return l->reference_flag;
}

int zefSetVertexPoint(zefVertex* r, const float v[4]) { return set_vector(r, &zefVertex::point, v, "zefSetVertexPoint", A); }
int zefGetVertexPoint(const zefVertex* r, float v[4]) { return get_vector(r, &zefVertex::point, v, "zefGetVertexPoint", A); }
int zefSetVertexNormal(zefVertex* r, const float v[4]) { return set_vector(r, &zefVertex::normal, v, "zefSetVertexNormal", A); }
int zefGetVertexNormal(const zefVertex* r, float v[4]) { return get_vector(r, &zefVertex::normal, v, "zefGetVertexNormal", A); }
int zefSetVertexColour(zefVertex* r, const float v[4]) { return set_vector(r, &zefVertex::colour, v, "zefSetVertexColour", A); }
int zefGetVertexColour(const zefVertex* r, float v[4]) { return get_vector(r, &zefVertex::colour, v, "zefGetVertexColour", A); }
// The texture field holds two floats, so the deduced length is 2 and the caller's array need be no
// longer.
int zefSetVertexTexture(zefVertex* r, const float v[2]) { return set_vector(r, &zefVertex::texture, v, "zefSetVertexTexture", A); }
int zefGetVertexTexture(const zefVertex* r, float v[2]) { return get_vector(r, &zefVertex::texture, v, "zefGetVertexTexture", A); }
int zefSetSphereNodeData(zefSphereNode* r, const float v[4]) { return set_vector(r, &zefSphereNode::data, v, "zefSetSphereNodeData", A); }
int zefGetSphereNodeData(const zefSphereNode* r, float v[4]) { return get_vector(r, &zefSphereNode::data, v, "zefGetSphereNodeData", A); }
int zefSetLineNodePoint(zefLineNode* r, const float v[4]) { return set_vector(r, &zefLineNode::point, v, "zefSetLineNodePoint", A); }
int zefGetLineNodePoint(const zefLineNode* r, float v[4]) { return get_vector(r, &zefLineNode::point, v, "zefGetLineNodePoint", A); }
int zefSetTextNodePoint(zefTextNode* r, const float v[4]) { return set_vector(r, &zefTextNode::point, v, "zefSetTextNodePoint", A); }
int zefGetTextNodePoint(const zefTextNode* r, float v[4]) { return get_vector(r, &zefTextNode::point, v, "zefGetTextNodePoint", A); }

int zefSetVertListVerts(zefVertList* c, const std::int32_t verts[3]) {
    if (missing(c, "zefSetVertListVerts", zef_form::A) || missing(verts, "zefSetVertListVerts", zef_form::A)) return 1;
    // The size is taken from the record's array. The parameter is only a pointer, and sizeof on it
    // would give the size of a pointer.
    std::memcpy(c->verts, verts, sizeof c->verts);
    return 0;
}
int zefGetVertListVerts(const zefVertList* c, std::int32_t verts[3]) {
    if (missing(c, "zefGetVertListVerts", zef_form::A) || missing(verts, "zefGetVertListVerts", zef_form::A)) return 1;
    std::memcpy(verts, c->verts, sizeof c->verts);
    return 0;
}

// The dice belong to the whole sphere list and live in its data record, whereas
// zefSetSphereNodeData works on a single sphere.
int zefSetSphereDice(zefGeometry* g, std::int16_t u, std::int16_t v) {
    auto* d = data_of<zefSphereListData>(g, zef_spherelist, "zefSetSphereDice", "sphere");
    if (!d) return 1;
    d->dice_u = u;
    d->dice_v = v;
    return 0;
}
int zefGetSphereDice(zefGeometry* g, std::int16_t* u, std::int16_t* v) {
    auto* d = data_of<zefSphereListData>(g, zef_spherelist, "zefGetSphereDice", "sphere");
    if (!d) return 1;
    *u = d->dice_u;
    *v = d->dice_v;
    return 0;
}
int zefSetLineFont(zefGeometry* g, int thickness) {
    auto* d = data_of<zefLineData>(g, zef_line, "zefSetLineFont", "line");
    if (!d) return 1;
    d->thickness = static_cast<std::uint8_t>(thickness);
    return 0;
}
int zefGetLineFont(zefGeometry* g) {
    auto* d = data_of<zefLineData>(g, zef_line, "zefGetLineFont", "line");
    // Gives 0 for a geometry of another type as well as for a stored thickness of 0.
    return d ? d->thickness : 0;
}
int zefSetTextFont(zefGeometry* g, int font) {
    auto* d = data_of<zefTextData>(g, zef_text, "zefSetTextFont", "text");
    if (!d) return 1;
    d->font = static_cast<std::uint8_t>(font);
    return 0;
}
int zefSetTextOrientation(zefGeometry* g, const float orientation[4]) {
    auto* d = data_of<zefTextData>(g, zef_text, "zefSetTextOrientation", "text");
    // The geometry is checked first, so a wrong type is reported and the null vector is then not
    // looked at. The record changes only if both tests pass.
    if (!d || missing(orientation, "zefSetTextOrientation", zef_form::A)) return 1;
    copy4(d->orientation, orientation);
    return 0;
}
int zefSetTextScale(zefGeometry* g, const float scale[4]) {
    auto* d = data_of<zefTextData>(g, zef_text, "zefSetTextScale", "text");
    if (!d || missing(scale, "zefSetTextScale", zef_form::A)) return 1;
    copy4(d->scale, scale);
    return 0;
}
int zefGetTextFont(zefGeometry* g) {
    auto* d = data_of<zefTextData>(g, zef_text, "zefGetTextFont", "text");
    return d ? d->font : 0;
}
int zefGetTextOrientation(zefGeometry* g, float orientation[4]) {
    auto* d = data_of<zefTextData>(g, zef_text, "zefGetTextOrientation", "text");
    if (!d || missing(orientation, "zefGetTextOrientation", zef_form::A)) return 1;
    copy4(orientation, d->orientation);
    return 0;
}
int zefGetTextScale(zefGeometry* g, float scale[4]) {
    auto* d = data_of<zefTextData>(g, zef_text, "zefGetTextScale", "text");
    if (!d || missing(scale, "zefGetTextScale", zef_form::A)) return 1;
    copy4(scale, d->scale);
    return 0;
}
int zefSetTextNodeString(zefTextNode* n, char* text) {
    if (missing(n, "zefSetTextNodeString", zef_form::A)) return 1;
    // The node owns the text from here on, and a different text it held is freed, which
    // invalidates pointers obtained earlier from zefGetTextNodeString.
    replace_text(n->text, text);
    return 0;
}
char* zefGetTextNodeString(const zefTextNode* n) {
    return missing(n, "zefGetTextNodeString", zef_form::A) ? nullptr : n->text;
}
