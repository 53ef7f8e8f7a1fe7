/*
 * Builds scene nodes from a combined file in one pass and returns the last object read.
 * gex_q2fRead opens the one static record, checks the magic and walks the file with a
 * file_visitor, which hands each container block to a visitor for its kind. There, on_block
 * collects the children's values during a nested walk, and read then applies them to the node and
 * flushes it. Blocks act in file order, so the scale from a HEADER reaches only what follows it.
 * As the record and its buffer are shared, two reads must not overlap.
 */
#include "gexq2frd.h"
#include "texture_property_codes.h"

#include <array>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"
#include "lib/load/older/gexcache.h"
#include "lib/load/older/gexread.h"
#include "lib/load/binary/quf_leaf.h"
#include "lib/load/readers/quf_geometry.h"
#include "lib/load/binary/quf_walk.h"

namespace {

namespace older = gex::older;
using quf::action;
using quf::block;
using quf::context;
using quf::flow;

constexpr std::uint32_t read_buffer_size = 16384;
constexpr std::size_t name_size = 256;
// Metres per file unit. The header's own scale is multiplied by one of these: scale 2 in an inch
// file gives 0.0508.
constexpr float inch = 0.0254f;
constexpr float millimetre = 0.001f;
constexpr quf::reader who = quf::reader::combined;

// Modes for the cache lookups. The two define modes make the item a block describes, in the
// program's or the file's scope; the two reference modes lack the define flag and serve to find an
// item by name.
constexpr int define_global = older::gex_lookup_define | older::gex_lookup_global | older::gex_lookup_loader;
constexpr int define_local = older::gex_lookup_define | older::gex_lookup_local | older::gex_lookup_loader;
constexpr int reference = older::gex_lookup_loader;
constexpr int reference_default = older::gex_lookup_loader | older::gex_lookup_global;

// One reader record and its buffer serve every read.
q2fFile record;
alignas(4) char record_buffer[read_buffer_size];

void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void say_short(const block& b) { say("Warning : gex_q2fRead - block id 0x%x too short for its data.\n", b.id); }

// What the visitors of one read share. Neither pointer is owned; the record carries the scale and
// the error flag from block to block, and nested walks go on reading from the same source.
struct parse_state {
    q2fFile* file;
    quf::q2f_source* source;
};

float scaled(const parse_state& s, float v) { return s.file->scale != 1.0f ? v * s.file->scale : v; }

// Base of the visitors: it ties the nested walk to the shared source and reports what the walk
// cannot place. It keeps the pointer `place` without copying the text, so pass a string literal.
class q2f_visitor : public quf::visitor {
public:
    q2f_visitor(parse_state& s, const char* place) : s_(s), place_(place) {}

    void on_unrecognized(const block& b, context) override {
        say("Warning : gex_q2fRead - unrecognized block id 0x%x in %s.\n", b.id, place_);
    }
    void on_bad_header(std::uint16_t word) override { say("Error : gex_q2fRead - unrecognised block header 0x%x.\n", word); }

protected:
    // Sends the children of `b` back to this object's on_block and returns when the container is
    // done or stopped. The read methods ignore the status and judge by the members the walk
    // filled, so they must walk first.
    quf::walk_status walk(context where, const block& b) { return quf::walk_container(*s_.source, who, where, b, *this); }
    quf::q2f_leaf leaf(const block& b) { return quf::q2f_leaf(s_.file, b); }

    parse_state& s_;
    const char* place_;
};

// Reads into a local array first, so a short block leaves all of `out` as it was, defaults
// included. `count` must not exceed 9, the size of that array.
bool read_reals(const block& b, quf::q2f_leaf& body, float* out, int count) {
    float v[9];
    body.reals(v, count);
    if (body.is_short()) {
        say_short(b);
        return false;
    }
    std::memcpy(out, v, sizeof(float) * static_cast<std::size_t>(count));
    return true;
}

// SCOPE 0 names an item of the program, any other value one of the file.
int define_flags(std::int8_t scope) {
    return scope == static_cast<std::int8_t>(quf::scope_code::global) ? define_global : define_local;
}

// ---- TEXTURE, MATERIAL, RAMP

using texture_property = quf::texture_property_map;
// The combined files know all the texture attributes but the slice mode.
constexpr std::array<texture_property, quf::combined_texture_property_count> texture_properties = [] {
    // Copies the leading entries of the shared table, so an attribute these files lack has to
    // stand behind them there.
    std::array<texture_property, quf::combined_texture_property_count> first{};
    for (std::size_t k = 0; k < first.size(); ++k) first[k] = quf::texture_properties[k];
    return first;
}();

// Collects a TEXTURE block and defines the texture once the walk is over, so the child blocks may
// come in any order.
class texture_visitor final : public q2f_visitor {
public:
    explicit texture_visitor(parse_state& s) : q2f_visitor(s, "TEXTURE") { codes_.fill(not_set); }

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::q2f_leaf body = leaf(b);
        // Attribute blocks are matched through the table and hold one byte each. A short one
        // leaves the code as it was, so the texture keeps its own setting unless an earlier block
        // gave a code.
        for (std::size_t i = 0; i < texture_properties.size(); ++i) {
            if (texture_properties[i].block_id != b.id) continue;
            const std::uint8_t code = body.u8();
            if (body.is_short())
                say_short(b);
            else
                codes_[i] = code;
            return flow::next;
        }
        switch (b.id) {
        case quf::id::name: body.name(name_, name_size); break;
        case quf::id::scope: scope_ = body.i8(); break;
        case quf::id::map:
            // A name cut short by the end of the file ends the read.
            if (b.cut_by_end_of_file()) {
                s_.file->error = 1;
                break;
            }
            // The stored name is copied by length, so one byte more is allocated for the
            // terminator set below. A second MAP block replaces the first name; an empty one
            // leaves "", which read skips.
            map_.reset(new (std::nothrow) char[std::size_t{b.length} + 1]);
            if (!map_) {
                say("Error : gex_q2fRead - failed to allocate memory.\n");
                break;
            }
            body.bytes(map_.get(), b.length);
            map_[b.length] = '\0';
            break;
        default: break;
        }
        return flow::next;
    }

    void read(const block& b) {
        walk(context::texture, b);
        // A texture without a name could never be looked up, so it is dropped.
        if (!name_[0]) return;
        gex_TEXTURE* texture = nullptr;
        // When the define lookup returns nonzero, nothing collected here is applied.
        if (older::gex_LookupTexture(name_, define_flags(scope_), &texture) || !texture) return;
        for (std::size_t i = 0; i < texture_properties.size(); ++i) {
            const texture_property& p = texture_properties[i];
            // The check must come before the table index below, which counts from the first code:
            // were that 16, code 18 would pick values[2]. A code that is not accepted leaves the
            // property alone.
            if (codes_[i] == not_set || !p.codes->accepts(codes_[i])) continue;
            gex_SetTextureProperty(texture, p.property, p.values[static_cast<std::size_t>(codes_[i] - p.codes->first)]);
        }
        if (map_ && map_[0]) gex_SetTextureTexmap(texture, static_cast<gex_TEXMAP*>(older::gex_LoadTexmap(map_.get())));
        gex_FlushTexture(texture);
    }

private:
    // A code read from the file is a byte, 0 to 255, so -1 cannot be mistaken for one.
    static constexpr int not_set = -1;
    char name_[name_size] = {};
    // Without a SCOPE block the item belongs to the program, as with SCOPE 0.
    std::int8_t scope_ = 0;
    std::unique_ptr<char[]> map_;
    std::array<int, texture_properties.size()> codes_{};
};

// Holds the parts of a MATERIAL block until its walk ends, then defines the material and resolves
// its texture and ramp by name.
class material_visitor final : public q2f_visitor {
public:
    explicit material_visitor(parse_state& s) : q2f_visitor(s, "MATERIAL") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::q2f_leaf body = leaf(b);
        switch (b.id) {
        case quf::id::name: body.name(name_, name_size); break;
        case quf::id::scope: scope_ = body.i8(); break;
        case quf::id::material_texture:
            // A mode byte, followed by a name only when the mode is `named`. A short block puts
            // the mode back to 0, the value a material without this block has.
            texture_mode_ = body.i8();
            if (body.is_short()) {
                say_short(b);
                texture_mode_ = 0;
                break;
            }
            if (texture_mode_ == static_cast<std::int8_t>(quf::texture_mode::named)) body.name(texture_, name_size);
            break;
        case quf::id::ambient: read_reals(b, body, ambient_, 3); break;
        case quf::id::diffuse: read_reals(b, body, diffuse_, 3); break;
        case quf::id::emissive: read_reals(b, body, emissive_, 3); break;
        case quf::id::opacity: read_reals(b, body, opacity_, 3); break;
        case quf::id::specular: read_reals(b, body, specular_, 4); break;
        case quf::id::material_ramp: body.name(ramp_, name_size); break;
        default: break;
        }
        return flow::next;
    }

    void read(const block& b) {
        walk(context::material, b);
        if (!name_[0]) return;
        gex_MATERIAL* material = nullptr;
        if (older::gex_LookupMaterial(name_, define_flags(scope_), &material) || !material) return;
        // All the colours are set, whether the file gave them or not; the member defaults stand in
        // for absent or short blocks.
        gex_SetMaterialAmbient(material, ambient_[0], ambient_[1], ambient_[2]);
        gex_SetMaterialDiffuse(material, diffuse_[0], diffuse_[1], diffuse_[2]);
        gex_SetMaterialEmissive(material, emissive_[0], emissive_[1], emissive_[2]);
        gex_SetMaterialSpecular(material, specular_[0], specular_[1], specular_[2], specular_[3]);
        gex_SetMaterialOpacity(material, opacity_[0], opacity_[1], opacity_[2]);
        // Stays null when the mode asks for no texture or the lookup stores none, and the
        // material's texture is then not touched.
        gex_TEXTURE* texture = nullptr;
        if (texture_mode_ == static_cast<std::int8_t>(quf::texture_mode::default_))
            older::gex_LookupTexture("DEFAULT", reference_default, &texture);
        else if (texture_mode_ == static_cast<std::int8_t>(quf::texture_mode::named) && texture_[0])
            older::gex_LookupTexture(texture_, reference, &texture);
        if (texture) gex_SetMaterialTexture(material, texture);
        if (ramp_[0]) {
            gex_RAMP* ramp = nullptr;
            older::gex_LookupRamp(ramp_, reference, &ramp);
            gex_SetmaterialRamp(material, ramp);
        }
        gex_FlushMaterial(material);
    }

private:
    char name_[name_size] = {};
    char texture_[name_size] = {};
    char ramp_[name_size] = {};
    std::int8_t scope_ = 0;
    std::int8_t texture_mode_ = 0;
    // Defaults for what the file leaves out: ambient, diffuse and opacity at 1, emissive and the
    // first three specular values at 0.
    float ambient_[3] = {1, 1, 1};
    float diffuse_[3] = {1, 1, 1};
    float emissive_[3] = {0, 0, 0};
    float specular_[4] = {0, 0, 0, 1};
    float opacity_[3] = {1, 1, 1};
};

// Collects a RAMP block in the same way: walk first, then define, set and flush.
class ramp_visitor final : public q2f_visitor {
public:
    explicit ramp_visitor(parse_state& s) : q2f_visitor(s, "RAMP") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::q2f_leaf body = leaf(b);
        switch (b.id) {
        case quf::id::name: body.name(name_, name_size); break;
        case quf::id::scope: scope_ = body.i8(); break;
        case quf::id::data: has_data_ = read_reals(b, body, colours_, 6); break;
        default: break;
        }
        return flow::next;
    }

    void read(const block& b) {
        walk(context::ramp, b);
        if (!name_[0]) return;
        gex_RAMP* ramp = nullptr;
        if (older::gex_LookupRamp(name_, define_flags(scope_), &ramp) || !ramp) return;
        // Without a DATA block read in full, the ramp keeps the components it was created with.
        if (has_data_)
            gex_SetRampComponents(ramp, colours_[0], colours_[1], colours_[2], colours_[3], colours_[4], colours_[5]);
        gex_FlushRamp(ramp);
    }

private:
    char name_[name_size] = {};
    std::int8_t scope_ = 0;
    float colours_[6] = {0, 0, 0, 1, 1, 1};
    bool has_data_ = false;
};

// ---- Geometry

struct surface {
    // Neither material is owned. A null one is handed to the geogroup as it is.
    gex_MATERIAL* front = nullptr;
    gex_MATERIAL* back = nullptr;
    // Handed to the geometry reader with each geometry block.
    std::int8_t vertex = 0;
    // Only the value 1 turns the material lock on; any other turns it off.
    std::int8_t lock = 0;
};

// The pointer starts as null, so the result is null when the lookup stores nothing.
gex_MATERIAL* material_named(const char* name, int mode) {
    gex_MATERIAL* material = nullptr;
    older::gex_LookupMaterial(name, mode, &material);
    return material;
}

// The surface attributes that OBJECT and PATCH share; false when `b` is not one.
bool read_surface(parse_state& s, const block& b, surface& out, char* name) {
    quf::q2f_leaf body(s.file, b);
    switch (b.id) {
    case quf::id::name:
        body.name(name, name_size);
        return true;
    case quf::id::f_material:
    case quf::id::b_material: {
        const bool front = b.id == quf::id::f_material;
        const std::int8_t mode = body.i8();
        // A short block was still recognized, so the answer is true and the caller looks no
        // further; the material set before it stays.
        if (body.is_short()) {
            say_short(b);
            return true;
        }
        // Starts as null, so a mode that matches no branch below clears an inherited material
        // instead of keeping it.
        gex_MATERIAL* material = nullptr;
        if (mode == static_cast<std::int8_t>(quf::material_mode::named)) {
            char material_name[name_size];
            body.name(material_name, name_size);
            material = material_named(material_name, reference);
        } else if (mode == static_cast<std::int8_t>(quf::material_mode::default_)) {
            material = material_named("DEFAULT", reference_default);
        } else if (!front && mode == static_cast<std::int8_t>(quf::material_mode::same_as_front)) {
            // Takes the front material as it stands now. If F_MATERIAL follows B_MATERIAL, the
            // back keeps the earlier front, such as the one inherited from the object.
            material = out.front;
        }
        (front ? out.front : out.back) = material;
        return true;
    }
    case quf::id::vertex:
    case quf::id::lock_mode: {
        const std::int8_t v = body.i8();
        if (body.is_short()) {
            say_short(b);
            return true;
        }
        (b.id == quf::id::vertex ? out.vertex : out.lock) = v;
        return true;
    }
    default:
        return false;
    }
}

// Filled by position. The geometry reader prints these through `say`, so each text must keep the
// format specifiers that its slot is called with.
constexpr quf::geometry_messages geometry_messages = {
    say,
    "Warning : gex_q2fRead - unrecognized block id 0x%x in %s.\n",
    "Error : gex_q2fRead - unrecognised block header 0x%x.\n",
    "Warning : gex_q2fRead - block id 0x%x too short for its data.\n",
    "Warning : gex_q2fRead - vertices already defined, skipping vertices.\n",
    "Warning : gex_q2fRead - vertices of incorrect type 0x%x (0x%x), skipping them.\n",
    "Warning : gex_q2fRead - failed to read in all the vertices.\n",
    "Warning : gex_q2fRead - failed to read in all the connections.\n",
    nullptr,  // no strip lists in combined files
    nullptr,
    nullptr,
    "Warning : gex_q2fRead - string already defined, skipping.\n",
    "Error : gex_q2fRead - failed to allocate memory.\n",
};

// ---- PATCH, LOD, OBJECT

// Creates a LOD or geogroup when its first child arrives: unnamed ones are
// plain nodes, named ones the file's local items of the older cache.
template <class Node>
Node* create_named(const char* name, Node* (*make)(), int (*lookup)(const char*, int, Node**), const char* kind,
                   const char* type) {
    // Chooses by name: an empty one goes to `make`, any other to `lookup`, where a nonzero return
    // is reported as a duplicate.
    Node* node = nullptr;
    if (!name[0]) {
        node = make();
    } else if (lookup(name, older::gex_lookup_define | older::gex_lookup_loader, &node)) {
        say("Warning : gex_q2fRead - %s \"%s\", has already been defined.\n", kind, name);
    }
    // On a null result the callers stop walking their container, since its children would have no
    // parent.
    if (!node) say("gex_q2fRead failed to create %s.\n", type);
    return node;
}

// Builds the geogroup of a PATCH, which starts with a copy of the surface in force around it. The
// geogroup is made only when the first geometry block arrives.
class patch_visitor final : public q2f_visitor {
public:
    patch_visitor(parse_state& s, const surface& inherited) : q2f_visitor(s, "PATCH"), surface_(inherited) {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        if (read_surface(s_, b, surface_, name_)) return flow::next;
        // Only a block that opens a context of its own is geometry; a plain value that
        // read_surface did not take is passed over.
        if (!quf::context_of(b.id)) return flow::next;
        if (!geogroup_) {
            // The name is used here and nowhere else, so a NAME block has to come before the first
            // geometry; a later one has no effect.
            geogroup_ = create_named<gex_GEOGROUP>(name_, gex_NewGeogroup, older::gex_LookupPatch, "patch", "gex_GEOGROUP");
            if (!geogroup_) return flow::stop;
        }
        gex_GEOMETRY* geometry = gex_NewGeometry();
        if (!geometry) {
            say("gex_q2fRead failed to create gex_GEOMETRY.\n");
            // One failed geometry costs only itself; the walk goes on with the next block.
            return flow::next;
        }
        gex_SetGeometryGeoType(geometry, quf::geo_type_of(b.id));
        // The vertex attribute is passed as it is now, so a VERTEX block affects only the geometry
        // after it. Materials and lock are applied after the walk and may come anywhere in the
        // patch.
        quf::read_geometry_block(s_.file, *s_.source, who, b, geometry, surface_.vertex, geometry_messages);
        gex_FlushGeometry(geometry);
        gex_AddGeometryToGeogroup(geogroup_, geometry);
        return flow::next;
    }

    void read(const block& b, gex_LOD* lod) {
        walk(context::patch, b);
        // A patch without geometry made no geogroup and adds nothing to the LOD.
        if (!geogroup_) return;
        gex_SetGeogroupFrontMaterial(geogroup_, surface_.front);
        gex_SetGeogroupBackMaterial(geogroup_, surface_.back);
        if (surface_.lock == 1)
            gex_SetGeogroupMaterialLockOn(geogroup_);
        else
            gex_SetGeogroupMaterialLockOff(geogroup_);
        gex_FlushGeogroup(geogroup_);
        gex_AddGeogroupToLod(lod, geogroup_);
    }

private:
    surface surface_;  // a copy: nothing set here leaks to sibling patches
    char name_[name_size] = {};
    gex_GEOGROUP* geogroup_ = nullptr;
};

// Builds one LOD of an object: patches join it during the walk, while distances and hot spot wait
// until read, because they are set on the object.
class lod_visitor final : public q2f_visitor {
public:
    lod_visitor(parse_state& s, const surface& inherited) : q2f_visitor(s, "LOD"), surface_(inherited) {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::q2f_leaf body = leaf(b);
        switch (b.id) {
        case quf::id::name: body.name(name_, name_size); break;
        // read_reals stands first so that it always runs. A short repeat of the block then keeps
        // the distances of an earlier good one.
        case quf::id::distance: has_distance_ = read_reals(b, body, distance_, 2) || has_distance_; break;
        case quf::id::reference: has_reference_ = read_reals(b, body, hot_spot_, 3) || has_reference_; break;
        case quf::id::patch:
            if (!lod_) {
                // Made at the first PATCH, so the LOD's NAME must come before it.
                lod_ = create_named<gex_LOD>(name_, gex_NewLod, older::gex_LookupLod, "lod", "gex_LOD");
                if (!lod_) return flow::stop;
            }
            {
                patch_visitor v(s_, surface_);
                v.read(b, lod_);
            }
            break;
        default: break;
        }
        return flow::next;
    }

    void read(const block& b, gex_OBJECT* object, int& counter) {
        walk(context::lod, b);
        // A LOD without patches is not added and does not advance the counter, so the ranges stay
        // in step with the LODs the object really has.
        if (!lod_) return;
        if (has_distance_) {
            float in = scaled(s_, distance_[0]);
            float out = scaled(s_, distance_[1]);
            // A negative distance stands for no limit. It is replaced after scaling, because
            // FLT_MAX times a scale above 1 would overflow.
            if (in < 0.0f) in = FLT_MAX;
            if (out < 0.0f) out = FLT_MAX;
            // Neighbouring LODs share a range entry. With distances 0, 50 and then 50, 200 at
            // scale 1, the first LOD sets entries 0 and 1 to 0 and 50, and the second sets entries
            // 1 and 2 to 50 and 200.
            gex_SetObjectLodRange(object, counter, in);
            gex_SetObjectLodRange(object, counter + 1, out);
        }
        // The hot spot belongs to the object, not the LOD, so each LOD that has one sets it anew.
        if (has_reference_)
            gex_SetObjectLodHotSpot(object, scaled(s_, hot_spot_[0]), scaled(s_, hot_spot_[1]), scaled(s_, hot_spot_[2]));
        gex_AddLodToObject(object, lod_);
        gex_FlushLod(lod_);
        ++counter;
    }

private:
    // Refers to the object's surface, which outlives this visitor. It is only read here; each
    // patch makes its own copy.
    const surface& surface_;
    char name_[name_size] = {};
    gex_LOD* lod_ = nullptr;
    float distance_[2] = {0, 0};
    float hot_spot_[3] = {0, 0, 0};
    bool has_distance_ = false;
    bool has_reference_ = false;
};

// Fills an object from LOD blocks, or from PATCH blocks placed directly in it, which are gathered
// in one implicit LOD. Its surface is what the patches start from.
class object_visitor final : public q2f_visitor {
public:
    object_visitor(parse_state& s, gex_OBJECT* object) : q2f_visitor(s, "OBJECT"), object_(object) {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        // read_surface needs somewhere to put a NAME, but the object's name is not used.
        char unused_name[name_size];
        // Patches copy the surface when they start, so an attribute placed after a LOD or PATCH
        // does not reach back to it.
        if (read_surface(s_, b, surface_, unused_name)) return flow::next;
        if (b.id == quf::id::lod) {
            lod_visitor v(s_, surface_);
            v.read(b, object_, counter_);
        } else if (b.id == quf::id::patch) {
            if (!implicit_lod_) {
                implicit_lod_ = gex_NewLod();
                if (!implicit_lod_) {
                    say("gex_q2fRead failed to create gex_LOD.\n");
                    return flow::stop;
                }
                gex_AddLodToObject(object_, implicit_lod_);
                gex_InvalidateObjectLodRanges(object_);
                // The implicit LOD counts too: if it comes first, the next LOD block sets range
                // entries 1 and 2 and not 0 and 1.
                ++counter_;
            }
            patch_visitor v(s_, surface_);
            v.read(b, implicit_lod_);
        }
        return flow::next;
    }

    gex_OBJECT* read(const block& b) {
        walk(context::object, b);
        // Flushed only now, since every direct patch up to the end of the object joins this LOD.
        // Those made from LOD blocks were flushed by their own visitor.
        if (implicit_lod_) gex_FlushLod(implicit_lod_);
        gex_SetObjectLodFadeRange(object_, 0.0f);
        gex_FlushObject(object_);
        return object_;
    }

private:
    gex_OBJECT* object_;
    surface surface_;
    gex_LOD* implicit_lod_ = nullptr;
    int counter_ = 0;
};

// ---- HEADER and the top level

class header_visitor final : public q2f_visitor {
public:
    explicit header_visitor(parse_state& s) : q2f_visitor(s, "HEADER") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::q2f_leaf body = leaf(b);
        switch (b.id) {
        case quf::id::scale: {
            // Held in a local until the length is checked, so a short block does not overwrite the
            // scale.
            const float v = body.f32();
            if (body.is_short()) return fail_short(b);
            s_.file->scale = v;
            break;
        }
        case quf::id::precision:
            s_.file->precision = body.i8();
            if (body.is_short()) return fail_short(b);
            // Any value but 0 ends the whole read, since the leaves are read as single-precision
            // numbers.
            if (s_.file->precision != 0) return fail("Error : gex_q2fRead - cannot process double-precision files.\n", 0);
            break;
        case quf::id::unit: {
            const std::int8_t unit = body.i8();
            if (body.is_short()) return fail_short(b);
            if (unit == static_cast<std::int8_t>(quf::unit_code::inch))
                factor_ = inch;
            else if (unit == static_cast<std::int8_t>(quf::unit_code::mm))
                factor_ = millimetre;
            else
                return fail("Error : gex_q2fRead - unrecognized units value 0x%x.\n", unit);
            break;
        }
        default: break;
        }
        return flow::next;
    }

    bool read(const block& b) {
        walk(context::header, b);
        // Also refuses the header if the record's error flag is up, even when no block here
        // failed.
        if (failed_ || s_.file->error) return false;
        // Multiplied after the walk, so SCALE and UNIT may come in either order: scale 10 in
        // millimetres gives 10 * 0.001 = 0.01.
        s_.file->scale *= factor_;
        return true;
    }

private:
    // Stops the walk and marks the failure twice: failed_ for this visitor's read, error for the
    // shared record. A message without a format specifier may be passed too, as printf-style
    // functions ignore surplus arguments.
    flow fail(const char* message, int value) {
        say(message, value);
        failed_ = true;
        s_.file->error = 1;
        return flow::stop;
    }
    flow fail_short(const block& b) { return fail("Error : gex_q2fRead - block id 0x%x too short for its data.\n", b.id); }

    // A header without a UNIT block counts as inches.
    float factor_ = inch;
    bool failed_ = false;
};

// Top level of the walk. Each block gets a fresh visitor, so no names or defaults carry over from
// one to the next; what they share is the parse state.
class file_visitor final : public q2f_visitor {
public:
    explicit file_visitor(parse_state& s) : q2f_visitor(s, "main section") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        switch (b.id) {
        case quf::id::header: {
            header_visitor v(s_);
            if (!v.read(b)) {
                // The flag makes result return null even if an object was read before this header.
                header_failed_ = true;
                return flow::stop;
            }
            break;
        }
        case quf::id::texture: texture_visitor(s_).read(b); break;
        case quf::id::material: material_visitor(s_).read(b); break;
        case quf::id::ramp: ramp_visitor(s_).read(b); break;
        case quf::id::object: {
            gex_OBJECT* object = gex_NewObject();
            if (!object) {
                say("gex_q2fRead failed to create gex_OBJECT.\n");
                // Clears an object read earlier, so the result always tells of the last OBJECT
                // block.
                result_ = nullptr;
                break;
            }
            // A file with several objects returns the last one.
            result_ = object_visitor(s_, object).read(b);
            break;
        }
        default: break;
        }
        return flow::next;
    }

    gex_node* result() const { return header_failed_ ? nullptr : result_; }

private:
    gex_OBJECT* result_ = nullptr;
    bool header_failed_ = false;
};

}  // namespace

gex_node* gex_q2fRead(const char* path) {
    if (!path) {
        say("Error : gex_q2fRead - no file to open.\n");
        return nullptr;
    }
    if (!q2f::open(record, path, record_buffer, 1)) {
        say("Error : gex_q2fRead failed to open file %s.\n", path);
        return nullptr;
    }
    // Declared only after the open succeeded, so every return from here on closes the record, and
    // a failed open does not. The source declared below is destroyed before that happens.
    struct closer {
        ~closer() { q2f::close(record); }
    } close_at_end;
    quf::q2f_source source(&record);
    if (!quf::check_magic(source, quf::magic)) {
        say("Error : gex_q2fRead - %s is not a valid q2f file.\n", path);
        return nullptr;
    }
    // The record is static and still holds the last read's values, so these must be reset before
    // the walk; otherwise an old scale or error would carry over.
    record.error = 0;
    record.scale = 1.0f;
    record.precision = 0;
    parse_state s{&record, &source};
    file_visitor v(s);
    // A missing TRAILER is only a warning: what was built up to there is still returned.
    if (quf::walk_file(source, who, v) == quf::walk_status::end_of_data)
        say("Warning : gex_q2fRead - %s ends before its TRAILER.\n", path);
    return v.result();
}
