/*
 * Turns the block tree of a geometry file into scene nodes. gex_bgfRead opens the file, checks its
 * magic and calls parse_file, whose file_visitor passes HEADER, BOUNDARY and OBJECT to visitors of
 * their own, and so on down through LOD and PATCH to the geometry. The node visitors gather
 * attributes into members during the walk; their read() then applies them and flushes the node.
 * All share one parse_state: HEADER sets its file scale and BOUNDARY its default hot spot, so both
 * blocks must precede the objects that rely on them.
 */
#include "bgfread.h"

#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "lib/core/build_profile.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/warn.h"
#include "lib/link/gex_host.h"
#include "lib/load/files/callback.h"
#include "lib/load/cache/mcache.h"
#include "lib/load/cache/ocache.h"
#include "lib/load/binary/quf_leaf.h"
#include "lib/load/readers/quf_geometry.h"
#include "lib/load/binary/quf_walk.h"

namespace {

using quf::action;
using quf::block;
using quf::context;
using quf::flow;

constexpr std::uint32_t read_buffer_size = 16384;
constexpr std::size_t name_size = 256;
constexpr float inch = 0.0254f;
constexpr float millimetre = 1.0f;

// The surface attributes inherited from an OBJECT by its PATCHes.
struct qufSurface {
    // NULL means no material. read_surface also stores NULL for a material mode it does not know,
    // so an inherited material can be cleared that way.
    gex_MATERIAL* front = nullptr;
    gex_MATERIAL* back = nullptr;
    std::int8_t plane = 0;
    std::int8_t mode = 0;
    std::int8_t width = 0;
    std::int8_t faceted = 0;
    std::int8_t vertex = 0;
    std::int8_t lock = 0;
    std::int32_t decal = 0;
};

// A heap copy of a SPECIAL block. soarb and soarc hand specials on as
// strings, so the copy always carries a terminating NUL behind the bytes.
struct special_data {
    // Stays null until a whole block has been read, which tells a missing SPECIAL from one of
    // length 0: the latter still gets one byte for its NUL.
    std::unique_ptr<unsigned char[]> bytes;
    std::uint32_t length = 0;

    const void* data() const { return bytes.get(); }
    const char* text() const { return reinterpret_cast<const char*>(bytes.get()); }
    void reset() {
        bytes.reset();
        length = 0;
    }
};

// Borrowed pointers for one read. parse_file builds this on its stack and the visitors keep a
// reference to it, so it must outlive them. The scale and the error flag sit behind `file`, so a
// change made by one visitor is seen by the rest at once.
struct parse_state {
    bfFile* file;
    quf::bf_source* source;
    quf::reader who;
    bgfData* data;
    bool bc;  // soarb, soarc
};

// The scale is looked up at the time of the call, so a length converted before HEADER has been
// read is still multiplied by the initial 1.0. With a scale of 0.0254, a length of 100 becomes
// 2.54.
float scaled(const parse_state& s, float v) { return s.file->scale != 1.0f ? v * s.file->scale : v; }

void warn_short(const block& b) { gex_Warn(gex_warn_warn, "gex_bgfRead got block id 0x%x too short for its data.", b.id); }

// Reads a SPECIAL block; false after the allocation warning. One that the
// end of the file cuts short ends the read and is not handed on.
bool read_special(const parse_state& s, const block& b, special_data& out) {
    out.reset();
    // A cut block returns true: `out` stays empty and file->error carries the fault. The value
    // false is kept for a failed allocation, on which the callers abandon their node.
    if (b.cut_by_end_of_file()) {
        s.file->error = 1;
        return true;
    }
    // The length is widened before the 1 is added. With a 64-bit size_t, a length of 0xffffffff
    // then asks for 0x100000000 bytes, where 32-bit arithmetic would wrap to 0.
    out.bytes.reset(new (std::nothrow) unsigned char[std::size_t{b.length} + 1]);
    if (!out.bytes) {
        gex_Warn(gex_warn_warn, "gex_bgfRead failed to allocate memory for special.");
        return false;
    }
    quf::leaf body(s.file, b);
    body.bytes(out.bytes.get(), b.length);
    out.bytes[b.length] = 0;
    out.length = b.length;
    return true;
}

void call_special(gex_TYPE type, gex_node* node, const special_data& special) {
    if (gex_SPECIAL_CALLBACK callback = gex_GetSpecialCallback()) callback(type, node, special.data(), special.length);
}

// Called right after a node is made and before its blocks are read, so the callback sees it
// without its materials, ranges or children.
void call_create(gex_TYPE type, gex_node* node) {
    if (gex_CREATE_DELETE_CALLBACK callback = gex_GetCreateNodeCallback()) callback(type, node);
}

gex_OBJECT_ITEM* add_item(const parse_state& s, int kind, const char* name, const special_data& special,
                          gex_node* parent, gex_node* node) {
    // The two forms of the call differ by build. soarb and soarc take the special as a string, so
    // a zero byte inside the data ends it early for them; the others take a pointer with a length,
    // and the whole block counts.
    if (s.bc) return gex_AddObjectItem(kind, name, special.bytes ? special.text() : nullptr, parent, node);
    return gex_AddObjectItem(kind, name, special.data(), special.length, parent, node);
}

// Common handling of the blocks that a container passes over, and of the
// faults that end the whole read.
class bgf_visitor : public quf::visitor {
public:
    bgf_visitor(parse_state& s, const char* place) : s_(s), place_(place) {}

    void on_unrecognized(const block& b, context) override {
        gex_Warn(gex_warn_warn, "gex_bgfRead got unrecognized block id 0x%x in %s.", b.id, place_);
    }
    void on_bad_header(std::uint16_t word) override {
        gex_Warn(gex_warn_warn, "gex_bgfRead got unrecognised block header 0x%x.", word);
    }

protected:
    // Sends the children of `b` through this visitor's own on_block. The read() methods ignore the
    // returned status and go by the flags that on_block has set.
    quf::walk_status walk(context where, const block& b) { return quf::walk_container(*s_.source, s_.who, where, b, *this); }

    parse_state& s_;
    const char* place_;
};

// Reads the surface attributes shared by OBJECT and PATCH; false when `b` is not one.
bool read_surface(parse_state& s, const block& b, qufSurface& surface, char* name) {
    // True means that the id was recognised, not that its value was taken: a short body is warned
    // about and leaves `surface` as it was, and the caller still counts the block as dealt with.
    quf::leaf body(s.file, b);
    switch (b.id) {
    case quf::id::name:
        body.name(name, name_size);
        return true;
    case quf::id::f_material:
    case quf::id::b_material: {
        const bool front = b.id == quf::id::f_material;
        const std::int8_t mode = body.i8();
        if (body.is_short()) {
            warn_short(b);
            return true;
        }
        // Stays NULL for a mode not matched below. The same-as-front mode is accepted for the back
        // alone and copies the front as it stands now, so F_MATERIAL has to come before the
        // B_MATERIAL that refers to it.
        gex_MATERIAL* material = nullptr;
        if (mode == static_cast<std::int8_t>(quf::material_mode::named)) {
            char material_name[name_size];
            body.name(material_name, name_size);
            material = gex_LookupMaterial(material_name, gex_lookup_normal, nullptr);
        } else if (mode == static_cast<std::int8_t>(quf::material_mode::default_)) {
            material = gex_LookupMaterial("DEFAULT", gex_lookup_normal, nullptr);
        } else if (!front && mode == static_cast<std::int8_t>(quf::material_mode::same_as_front)) {
            material = surface.front;
        }
        (front ? surface.front : surface.back) = material;
        return true;
    }
    case quf::id::plane:
    case quf::id::faceted:
    case quf::id::vertex:
    case quf::id::lock_mode: {
        const std::int8_t v = body.i8();
        if (body.is_short()) {
            warn_short(b);
            return true;
        }
        if (b.id == quf::id::plane) surface.plane = v;
        if (b.id == quf::id::faceted) surface.faceted = v;
        if (b.id == quf::id::vertex) surface.vertex = v;
        if (b.id == quf::id::lock_mode) surface.lock = v;
        return true;
    }
    case quf::id::drawmode: {
        // Both bytes are read before the test, so a one-byte body reports short whatever its mode.
        // With mode 0 it is accepted all the same and the old width is kept; with any other mode
        // it is dropped. The length test keeps an empty body from passing as mode 0.
        const std::int8_t mode = body.i8();
        const std::int8_t width = body.i8();
        // A FILLED mode needs no width, so a one-byte body is whole for it.
        if (body.is_short() && (b.length == 0 || mode != 0)) {
            warn_short(b);
            return true;
        }
        surface.mode = mode;
        if (mode != 0) surface.width = width;
        return true;
    }
    case quf::id::decal: {
        const std::int32_t decal = body.i32();
        if (body.is_short()) {
            warn_short(b);
            return true;
        }
        surface.decal = decal;
        return true;
    }
    default:
        return false;
    }
}

// ---- Geometry

void say_warning(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off. The finished line goes out through "%s", so that a
    // percent sign brought in by an argument is not taken for a conversion a second time.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gex_Warn(gex_warn_warn, "%s", text);
}

// Filled by position, so the order must match the fields of quf::geometry_messages. The
// conversions must also fit the arguments that the geometry reader passes, because say_warning
// receives them as varargs without a type check.
constexpr quf::geometry_messages geometry_messages = {
    say_warning,
    "gex_bgfRead got unrecognized block id 0x%x in %s.",
    "gex_bgfRead got unrecognised block header 0x%x.",
    "gex_bgfRead got block id 0x%x too short for its data.",
    "gex_bgfRead vertices already defined, skipping vertices.",
    "gex_bgfRead got vertices of incorrect type 0x%x (0x%x), skipping them.",
    "gex_bgfRead failed to read in all the vertices.",
    "gex_bgfRead failed to read in all the connections.",
    "gex_bgfRead got unrecognised type of strip list (%d).",
    "gex_bgfRead got an invalid number of indices for strip list.",
    "gex_bgfRead failed to allocate memory for strip list.",
    "gex_bgfRead already defined string, skipping.",
    "gex_bgfRead failed to allocate memory for string, skipping.",
};

// The block id fixes the primitive type. surface.vertex is used as it stands when this block is
// met, so a VERTEX attribute further on in the PATCH comes too late for this geometry.
void read_geometry(parse_state& s, const block& b, gex_GEOGROUP* geogroup, const qufSurface& surface) {
    gex_GEOMETRY* geometry = gex_NewGeometry();
    if (!geometry) {
        gex_Warn(gex_warn_warn, "gex_bgfRead failed to create gex_GEOMETRY.");
        return;
    }
    gex_SetGeometryGeoType(geometry, quf::geo_type_of(b.id));
    quf::read_geometry_block(s.file, *s.source, s.who, b, geometry, surface.vertex, geometry_messages);
    gex_FlushGeometry(geometry);
    gex_AddGeometryToGeogroup(geogroup, geometry);
}

// ---- PATCH

class patch_visitor final : public bgf_visitor {
public:
    patch_visitor(parse_state& s, gex_GEOGROUP* geogroup, const qufSurface& surface)
        : bgf_visitor(s, "PATCH"), geogroup_(geogroup), surface_(surface) {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        if (read_surface(s_, b, surface_, name_)) return flow::next;
        if (b.id == quf::id::special) {
            if (!read_special(s_, b, special_)) {
                abandoned_ = true;
                return flow::stop;
            }
            return flow::next;
        }
        // Surface attributes and SPECIAL have returned above, so an id that opens a container of
        // its own is taken for geometry here. Other ids are passed over.
        if (quf::context_of(b.id)) read_geometry(s_, b, geogroup_, surface_);
        return flow::next;
    }

    void read(const block& b, gex_LOD* lod) {
        walk(context::patch, b);
        if (abandoned_) return;
        // Materials, lock, decal and wireframe are applied after the walk, so their blocks may
        // stand anywhere in the PATCH, even behind the geometry.
        gex_SetGeogroupFrontMaterial(geogroup_, surface_.front);
        gex_SetGeogroupBackMaterial(geogroup_, surface_.back);
        if (surface_.lock == 1)
            gex_SetGeogroupMaterialLockOn(geogroup_);
        else
            gex_SetGeogroupMaterialLockOff(geogroup_);
        if (surface_.decal != 0) gex_SetGeogroupDecalDisplace(geogroup_, surface_.decal);
        // Tested as a bit, not for equality: a mode that combines the wireframe bit with others
        // turns wireframe on too.
        if (surface_.mode & static_cast<std::int8_t>(quf::drawmode_code::wireframe)) gex_SetGeogroupWireframe(geogroup_, 1);
        gex_FlushGeogroup(geogroup_);
        gex_AddGeogroupToLod(lod, geogroup_);
        // The item is registered, and the geogroup is already part of its LOD, before the special
        // callback runs. A PATCH without a name gets no item but still has its special reported.
        if (name_[0]) add_item(s_, gex_object_item_type_geogroup, name_, special_, lod, geogroup_);
        if (special_.bytes) call_special(gex_type_geogroup, geogroup_, special_);
    }

private:
    gex_GEOGROUP* geogroup_;
    qufSurface surface_;  // a copy: nothing set here leaks to sibling patches
    char name_[name_size] = {};
    special_data special_;
    bool abandoned_ = false;
};

void read_patch(parse_state& s, const block& b, gex_LOD* lod, const qufSurface& surface) {
    // A geogroup that cannot be made costs this PATCH alone: the caller gets no error and goes on
    // with the next block.
    gex_GEOGROUP* geogroup = gex_NewGeogroup();
    if (!geogroup) {
        gex_Warn(gex_warn_warn, "gex_bgfRead failed to create gex_GEOGROUP.");
        return;
    }
    call_create(gex_type_geogroup, geogroup);
    patch_visitor v(s, geogroup, surface);
    v.read(b, lod);
}

// ---- LOD

class lod_visitor final : public bgf_visitor {
public:
    lod_visitor(parse_state& s, gex_LOD* lod, const qufSurface& surface)
        : bgf_visitor(s, "LOD"), lod_(lod), surface_(surface) {
        // Copied at construction, so a BOUNDARY read later has no effect on this LOD. A REFERENCE
        // block inside the LOD replaces the copy.
        std::memcpy(hot_spot_, s.data->lod_reference, sizeof hot_spot_);
    }

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::leaf body(s_.file, b);
        switch (b.id) {
        case quf::id::name:
            body.name(name_, name_size);
            break;
        case quf::id::distance: {
            float d[2];
            body.reals(d, 2);
            if (body.is_short()) {
                warn_short(b);
                break;
            }
            switch_in_ = d[0];
            switch_out_ = d[1];
            has_distance_ = true;
            break;
        }
        case quf::id::reference: {
            float r[3];
            body.reals(r, 3);
            if (body.is_short()) {
                warn_short(b);
                break;
            }
            std::memcpy(hot_spot_, r, sizeof r);
            has_reference_ = true;
            break;
        }
        case quf::id::special:
            if (!read_special(s_, b, special_)) {
                abandoned_ = true;
                return flow::stop;
            }
            // Reported while the walk is still running, when the LOD has neither been attached to
            // the object nor given its ranges. special_ is kept, because add_item passes it on
            // once more after the walk.
            call_special(gex_type_lod, lod_, special_);
            break;
        case quf::id::patch:
            read_patch(s_, b, lod_, surface_);
            break;
        default:
            break;
        }
        return flow::next;
    }

    void read(const block& b, gex_OBJECT* object, int& counter) {
        walk(context::lod, b);
        if (abandoned_) return;
        if (has_distance_) {
            float in = scaled(s_, switch_in_);
            float out = scaled(s_, switch_out_);
            // A negative distance becomes the largest float, in effect no limit. For example, -1
            // at scale 0.0254 gives -0.0254, which turns into FLT_MAX.
            if (in < 0.0f) in = FLT_MAX;
            if (out < 0.0f) out = FLT_MAX;
            // Neighbouring LODs share a border: the LOD with index n writes entries n and n + 1.
            // At scale 1, distances 100 and 50 followed by 50 and 0 leave the entries 100, 50, 0,
            // the second LOD having rewritten entry 1 with its own switch-in distance.
            gex_SetObjectLodRange(object, counter, in);
            gex_SetObjectLodRange(object, counter + 1, out);
        }
        // soarb and soarc set a hot spot just for a LOD with its own REFERENCE. Other builds set
        // one in either case, falling back to the BOUNDARY centre, or to the origin when no
        // BOUNDARY was read.
        if (!s_.bc || has_reference_)
            gex_SetObjectLodHotSpot(object, scaled(s_, hot_spot_[0]), scaled(s_, hot_spot_[1]), scaled(s_, hot_spot_[2]));
        gex_AddLodToObject(object, lod_);
        gex_FlushLod(lod_);
        ++counter;
        if (name_[0]) add_item(s_, gex_object_item_type_lod, name_, special_, object, lod_);
    }

private:
    gex_LOD* lod_;
    // Refers to the surface of the enclosing OBJECT, whose visitor outlives this one.
    // patch_visitor makes its own copy, so the patches of a LOD cannot change it.
    const qufSurface& surface_;
    char name_[name_size] = {};
    float hot_spot_[3];
    float switch_in_ = 0, switch_out_ = 0;
    bool has_distance_ = false;
    bool has_reference_ = false;
    special_data special_;
    bool abandoned_ = false;
};

// ---- OBJECT

class object_visitor final : public bgf_visitor {
public:
    object_visitor(parse_state& s, gex_OBJECT* object) : bgf_visitor(s, "OBJECT"), object_(object) {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        // Attributes act on what follows them: a material set after a PATCH reaches the later
        // patches and LODs of the OBJECT, but not the one already read.
        if (read_surface(s_, b, surface_, name_)) return flow::next;
        switch (b.id) {
        case quf::id::special:
            if (!read_special(s_, b, special_)) {
                abandoned_ = true;
                return flow::stop;
            }
            call_special(gex_type_object, object_, special_);
            break;
        case quf::id::lod: {
            gex_LOD* lod = gex_NewLod();
            if (!lod) {
                gex_Warn(gex_warn_warn, "gex_bgfRead failed to create gex_LOD.");
                break;
            }
            call_create(gex_type_lod, lod);
            lod_visitor v(s_, lod, surface_);
            v.read(b, object_, counter_);
            break;
        }
        case quf::id::patch:
            // Patches that sit directly under the OBJECT share one LOD, made when the first of
            // them arrives. If it cannot be made, this PATCH is skipped and the next one tries
            // again.
            if (!implicit_lod_ && !create_implicit_lod()) break;
            read_patch(s_, b, implicit_lod_, surface_);
            break;
        default:
            break;
        }
        return flow::next;
    }

    gex_OBJECT* read(const block& b) {
        walk(context::object, b);
        if (abandoned_) return nullptr;
        if (name_[0]) gex_SetObjectName(name_);
        if (special_.bytes) {
            if (s_.bc)
                gex_SetObjectSpecial(special_.text());
            else
                gex_SetObjectSpecial(special_.data(), special_.length);
            special_.reset();
        }
        // Flushed after the walk, because further patches may join this LOD up to the end of the
        // OBJECT.
        if (implicit_lod_) gex_FlushLod(implicit_lod_);
        gex_SetObjectLodFadeRange(object_, 0.0f);
        gex_FlushObject(object_);
        return object_;
    }

private:
    bool create_implicit_lod() {
        gex_LOD* lod = gex_NewLod();
        if (!lod) {
            gex_Warn(gex_warn_warn, "gex_bgfRead failed to create gex_LOD.");
            return false;
        }
        call_create(gex_type_lod, lod);
        gex_AddLodToObject(object_, lod);
        // This LOD has no DISTANCE block to give it a range. It still takes an index through
        // counter_, so an explicit LOD after it writes its distances one entry further on.
        gex_InvalidateObjectLodRanges(object_);
        if (!s_.bc) {
            const float* r = s_.data->lod_reference;
            gex_SetObjectLodHotSpot(object_, scaled(s_, r[0]), scaled(s_, r[1]), scaled(s_, r[2]));
        }
        ++counter_;
        implicit_lod_ = lod;
        return true;
    }

    gex_OBJECT* object_;
    qufSurface surface_;  // an OBJECT starts with no materials
    char name_[name_size] = {};
    special_data special_;
    gex_LOD* implicit_lod_ = nullptr;
    int counter_ = 0;
    bool abandoned_ = false;
};

gex_OBJECT* read_object(parse_state& s, const block& b) {
    gex_OBJECT* object = gex_NewObject();
    if (!object) {
        gex_Warn(gex_warn_warn, "gex_bgfRead failed to create gex_OBJECT.");
        return nullptr;
    }
    call_create(gex_type_object, object);
    object_visitor v(s, object);
    return v.read(b);
}

// ---- HEADER, BOUNDARY and the top level

class header_visitor final : public bgf_visitor {
public:
    explicit header_visitor(parse_state& s) : bgf_visitor(s, "HEADER") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::leaf body(s_.file, b);
        switch (b.id) {
        case quf::id::scale: {
            const float v = body.f32();
            if (body.is_short()) return fail_short(b);
            s_.file->scale = v;
            break;
        }
        case quf::id::precision:
            s_.file->precision = body.i8();
            if (body.is_short()) return fail_short(b);
            if (s_.file->precision != 0) return fail("gex_bgfRead cannot process double-precision files.");
            break;
        case quf::id::filetype: {
            const std::int8_t type = body.i8();
            if (body.is_short()) return fail_short(b);
            if (type != static_cast<std::int8_t>(quf::filetype_code::geometry))
                return fail("gex_bgfRead - file is not a geometry file.");
            break;
        }
        case quf::id::unit: {
            const std::int8_t unit = body.i8();
            if (body.is_short()) return fail_short(b);
            if (unit == static_cast<std::int8_t>(quf::unit_code::inch)) {
                factor_ = inch;
            } else if (unit == static_cast<std::int8_t>(quf::unit_code::mm)) {
                factor_ = millimetre;
            } else {
                gex_Warn(gex_warn_warn, "gex_bgfRead got unrecognized units value 0x%x.", unit);
                // The warning with the offending value is already out, so fail gets no message of
                // its own.
                return fail(nullptr);
            }
            break;
        }
        default:
            break;
        }
        return flow::next;
    }

    // False when the HEADER refused the file.
    bool read(const block& b) {
        walk(context::header, b);
        if (failed_ || s_.file->error) return false;
        // Multiplied in after the walk, so SCALE and UNIT may come in either order. A SCALE of 2
        // in inches gives 0.0508. A HEADER without UNIT counts as inches, while a file without a
        // HEADER keeps the 1.0 from parse_file.
        s_.file->scale *= factor_;
        return true;
    }

private:
    flow fail(const char* message) {
        if (message) gex_Warn(gex_warn_warn, "%s", message);
        failed_ = true;
        s_.file->error = 1;
        return flow::stop;
    }
    flow fail_short(const block& b) {
        warn_short(b);
        return fail(nullptr);
    }

    float factor_ = inch;
    bool failed_ = false;
};

class boundary_visitor final : public bgf_visitor {
public:
    explicit boundary_visitor(parse_state& s) : bgf_visitor(s, "BOUNDARY") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what != action::read || b.id != quf::id::box) return flow::next;
        quf::leaf body(s_.file, b);
        // All nine values must be present, though the first six alone are used: each coordinate is
        // the midpoint of values i and i + 3, so 2 and 6 give 4.
        float box[9];
        body.reals(box, 9);
        if (body.is_short()) {
            warn_short(b);
            return flow::next;
        }
        // Kept unscaled: the LODs scale it where they use it.
        for (int i = 0; i < 3; ++i) s_.data->lod_reference[i] = (box[i] + box[i + 3]) * 0.5f;
        return flow::next;
    }

    void read(const block& b) { walk(context::boundary, b); }
};

class file_visitor final : public bgf_visitor {
public:
    explicit file_visitor(parse_state& s) : bgf_visitor(s, "main section") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        switch (b.id) {
        case quf::id::header: {
            header_visitor v(s_);
            if (!v.read(b)) {
                header_failed_ = true;
                return flow::stop;
            }
            break;
        }
        case quf::id::object:
            // Each OBJECT overwrites the result, so the last one decides: if it fails, the result
            // is NULL even when an earlier one was built.
            result_ = read_object(s_, b);
            break;
        case quf::id::boundary: {
            boundary_visitor v(s_);
            v.read(b);
            break;
        }
        default:
            break;
        }
        return flow::next;
    }

    // A refused HEADER outranks an object that was already built.
    gex_node* result() const { return header_failed_ ? nullptr : result_; }

private:
    gex_OBJECT* result_ = nullptr;
    bool header_failed_ = false;
};

gex_node* parse_file(bfFile* file, bgfData* data, const char* path) {
    file->error = 0;
    file->scale = 1.0f;
    file->precision = 0;
    quf::bf_source source(file);
    const bool bc = gex::is_bc(gex::current_build());
    parse_state s{file, &source, bc ? quf::reader::geometry_bc : quf::reader::geometry, data, bc};
    file_visitor v(s);
    const quf::walk_status status = quf::walk_file(source, s.who, v);
    // A missing TRAILER earns a warning but does not discard the object.
    if (status == quf::walk_status::end_of_data)
        gex_Warn(gex_warn_warn, "gex_bgfRead \"%s\" ends before its TRAILER.", path);
    return v.result();
}

}  // namespace

gex_node* gex_bgfRead(const char* path) {
    if (!path) {
        gex_Warn(gex_warn_warn, "gex_bgfRead got no file to open.");
        return nullptr;
    }
    bf_file_ptr file(bfOpenFile(path, read_buffer_size, 1));
    if (!file) {
        gex_Warn(gex_warn_warn, "gex_bgfRead failed to open file \"%s\".", path);
        return nullptr;
    }
    quf::bf_source source(file.get());
    if (!quf::check_magic(source, quf::magic)) {
        gex_Warn(gex_warn_warn, "gex_bgfRead \"%s\" is not a valid quf file.", path);
        return nullptr;
    }
    // The braces zero the hot spot, which puts it at the origin until a BOUNDARY is read. The data
    // lives for this one read; LOD visitors copy from it.
    std::unique_ptr<bgfData> data(new (std::nothrow) bgfData{});
    if (!data) {
        gex_Warn(gex_warn_warn, "gex_bgfRead failed to allocate memory.");
        return nullptr;
    }
    return parse_file(file.get(), data.get(), path);
}
