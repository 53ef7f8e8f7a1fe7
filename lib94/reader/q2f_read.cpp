/*
 * Reads a q2f file into this library's object, LOD, geogroup, geometry, material and texture
 * nodes. After the magic check, gex_q2fRead hands over to read_blocks, which passes each top-level
 * block to a visitor. The visitor's read() walks that block, gets its children through on_block,
 * and applies the collected values once the walk is over. Objects, LODs, patches and vertex lists
 * nest in that order, each level running the next from its own on_block. They share one
 * reader_state, which carries the current object, LOD, geogroup and inherited materials, so the
 * order of blocks in the file decides what a patch takes over.
 */
#include "lib94/reader/q2f_read.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "lib/load/binary/bfread.h"
#include "lib/load/binary/quf_leaf.h"
#include "lib/load/binary/quf_walk.h"
#include "lib94/api/geometry.h"
#include "lib94/api/geometry_blocks.h"
#include "lib94/api/materials.h"
#include "lib94/api/node_access.h"
#include "lib94/api/objects.h"
#include "lib94/files/file_paths.h"
#include "lib94/names/name_table.h"
#include "lib94/nodes/edition.h"
#include "lib94/reader/rzm_read.h"

namespace gex94 {

namespace {

using quf::action;
using quf::block;
using quf::context;
using quf::flow;
namespace qid = quf::id;

// Every container walk below passes this value, so all visitors read the file under the same
// rules.
constexpr quf::reader who = quf::reader::earlier;
constexpr std::uint32_t read_buffer_bytes = 8192 + 2048;
constexpr std::size_t name_bytes = 256;
// Must not be smaller than the index array of a library connection, because connection_blocks
// copies that array's full size out of a polygon.
constexpr int max_polygon_vertices = 6;

// Geometry kinds of this library's geometry nodes.
constexpr int tristrip_type = 2;
constexpr int polygon_type = 3;
constexpr int pmesh_type = 4;
constexpr int sphere_list_type = 5;

// Shared by the whole process. Each read copies it once at its start, so a later change affects
// only later reads.
ConnectivityReading selected_reading = ConnectivityReading::collected;

// Lets the unique_ptr in gex_q2fRead close the file on every way out; a null pointer never reaches
// it.
struct file_closer {
    void operator()(bfFile* f) const { bfCloseFile(f); }
};

// One connection as the reader collects it: its vertex count and indices.
struct polygon {
    std::int32_t n_verts = 0;
    // Starts as zeros, so the slots behind n_verts are copied into the connection as 0.
    std::array<std::int32_t, max_polygon_vertices> index{};
};

// One instance lives for one read, and all visitors hold it by reference. The file and source
// pointers are borrowed from gex_q2fRead.
struct reader_state {
    bfFile* file = nullptr;
    // Also holds the failure flag: fail() and ok() work on the source, so a failure noted there or
    // by a visitor is seen alike.
    quf::bf_source* source = nullptr;
    Edition edition = Edition::L;
    ConnectivityReading reading = ConnectivityReading::collected;
    gex_OBJECT* object = nullptr;
    gex_LOD* lod = nullptr;  // stays current across the direct patches of a file
    // Set by patch_visitor only while it walks its patch; vertex and sphere lists add their
    // geometry here.
    gex_GEOGROUP* geogroup = nullptr;
    gex_MATERIAL* default_material = nullptr;
    // The two object materials are starting values: each patch copies them as they stand when it
    // begins.
    gex_MATERIAL* object_front = nullptr;
    gex_MATERIAL* object_back = nullptr;
    // Given to each new geogroup first; a vertex block inside the patch then overrides it.
    std::int32_t object_vertex_format = 0;

    void fail() { source->set_failed(); }
    bool ok() const { return !source->failed(); }
};

// Finds a node of the type by name, else makes one and names it. A node
// without a name is made and left unnamed.
template <class T>
T* lookup_or_create(int type, const char* name, T* (*make)()) {
    // The cast is unchecked, so the type code must belong to T. An empty name skips the search,
    // and two calls with empty names give two separate nodes.
    if (name[0])
        if (gex_node* found = gex_LookupTypedNode(type, name)) return static_cast<T*>(found);
    T* node = make();
    if (node && name[0]) gex_NameNode(node, name);
    return node;
}

// A null node or one without a flush callback is passed over, so callers need no check.
void flush_node(gex_node* node) {
    if (node && node->flush) node->flush(node);
}

// The attributes of HEADER, TEXTURE, MATERIAL and RAMP are known only in
// the one-byte length form.
bool one_byte_form(const block& b) { return b.word == b.id; }

// Counts from the start of the parent's body to the child's body, the child's header included.
// With a parent body at 100 and a child body at 130 the result is 30. It serves messages only.
int bytes_so_far(const block& parent, const block& b) { return static_cast<int>(b.body - parent.body); }

// ---- The common part of every container's visitor

class container_visitor : public quf::visitor {
public:
    // The parent block is held by reference and must outlive the visitor. The callers below build
    // a visitor and call read() on it in one expression.
    container_visitor(reader_state& s, const block& parent) : s_(s), parent_(parent) {}

    void on_bad_header(std::uint16_t) override { std::printf("Unrecognised block header, exiting\n"); }
    void on_overrun(const block& b, std::uint64_t) override {
        std::printf("Block 0x%x runs past the end of its container\n", b.word);
    }

protected:
    // Callers that read several values from a block keep one leaf and take them in stored order.
    quf::leaf leaf(const block& b) { return quf::leaf(s_.file, b); }
    void walk(context where) { quf::walk_container(*s_.source, who, where, parent_, *this); }
    // "Unexpected header 0x%x in <place>, bytes=%d length=%d".
    void unexpected(const block& b, const char* place) {
        std::printf("Unexpected header 0x%x in %s, bytes=%d length=%d\n", b.word, place, bytes_so_far(parent_, b),
                    static_cast<int>(parent_.length));
    }

    reader_state& s_;
    const block& parent_;
};

// ---- HEADER

class header_visitor final : public container_visitor {
public:
    using container_visitor::container_visitor;

    void read() { walk(context::header); }

    void on_unrecognized(const block& b, context) override {
        std::printf("Unrecognized block 0x%x in header\n", b.word);
    }

    flow on_block(quf::source&, const block& b, context, action) override {
        if (!one_byte_form(b)) {
            on_unrecognized(b, context::header);
            return flow::next;
        }
        quf::leaf body = leaf(b);
        switch (b.id) {
        case qid::precision:
            // Any value but 0 fails the whole file, not just the header: the flag set by fail()
            // makes read_blocks return false after this walk.
            if (body.u8() != 0) {
                std::printf("Error, cannot process double-precision files\n");
                s_.fail();
                return flow::stop;
            }
            break;
        case qid::unit: {
            // Taken as stored: the unit is checked, not applied.
            const std::uint8_t unit = body.u8();
            // Codes 0 and 1 pass, and neither scales any coordinate.
            if (unit > 1) {
                std::printf("Error, unrecognized units 0x%x\n", unit);
                s_.fail();
                return flow::stop;
            }
            break;
        }
        default: break;  // VERSION, DATE, TIME, FILETYPE and SCALE are not used
        }
        return flow::next;
    }
};

// ---- TEXTURE, MATERIAL, RAMP

class texture_visitor final : public container_visitor {
public:
    using container_visitor::container_visitor;

    // Values are gathered first and applied after the walk, so the order of blocks inside does not
    // matter and a failed walk leaves an existing texture as it was. A texture found by name gets
    // all five codes overwritten, with 0 for each block that was missing.
    void read() {
        walk(context::texture);
        if (!s_.ok()) return;
        // Has to follow the walk, because find_texmap also looks at the magnify code.
        gex_TEXMAP* texmap = map_[0] ? find_texmap() : nullptr;
        gex_TEXTURE* texture = lookup_or_create<gex_TEXTURE>(gex94_type_texture, name_, gex_NewTexture);
        if (!texture) return;
        texture->minify = codes_[0];
        texture->magnify = codes_[1];
        texture->alpha = codes_[2];
        texture->wrap_u = codes_[3];
        texture->wrap_v = codes_[4];
        api::move_reference(texture->texmap, texmap);
        flush_node(texture);
    }

    void on_unrecognized(const block& b, context) override { unexpected(b, "texture"); }

    flow on_block(quf::source&, const block& b, context, action what) override {
        // The map name alone may come in a longer length form; all other blocks here need the
        // one-byte form.
        if (b.id != qid::map && !one_byte_form(b)) {
            unexpected(b, "texture");
            return flow::next;
        }
        if (what == action::ignore) return flow::next;
        quf::leaf body = leaf(b);
        switch (b.id) {
        case qid::map: body.name(map_, name_bytes); break;
        case qid::name: body.name(name_, name_bytes); break;
        case qid::minify:
        case qid::magnify:
        case qid::alpha:
        case qid::wrap_u:
        // The five ids must be consecutive in this order for the subtraction to work: minify gives
        // slot 0 and wrap_v slot 4.
        case qid::wrap_v: codes_[static_cast<std::size_t>(b.id - qid::minify)] = body.u8(); break;
        default: break;
        }
        return flow::next;
    }

private:
    // The named texture map, or a new one loaded from its raw texel file.
    gex_TEXMAP* find_texmap() {
        // A map already known by this name is shared as it is, and its file is not loaded again.
        if (gex_node* found = gex_LookupTypedNode(gex94_type_texmap, map_)) return static_cast<gex_TEXMAP*>(found);
        gex_TEXMAP* texmap = gex_NewTexmap();
        if (!texmap) return nullptr;
        // Named before loading, so a map whose file is not found still carries its name, and later
        // textures find this node instead of trying the file again.
        gex_NameNode(texmap, map_);
        texmap->bits_per_texel = 32;
        const std::string map_name = map_;
        const char* path = gex_FindTextureFile(map_name.c_str(), nullptr);
        // The path is copied before load_rzm runs, so it no longer depends on storage the search
        // function may own.
        const std::string file = path ? path : "";
        if (path && load_rzm(texmap, file.c_str())) {
            // The texels are moved out and given back through the setter, since a vector cannot be
            // passed in while it is also the member being set. Clearing afterwards puts the
            // moved-from vector in a known empty state.
            std::vector<std::uint32_t> texels = std::move(texmap->texels);
            texmap->texels.clear();
            // Codes 0 and 1 for magnify give 0, any other code gives 1; for example, code 2 turns
            // it on.
            const int filtered = codes_[1] != 0 && codes_[1] != 1 ? 1 : 0;
            gex_SetTexmapTexels(texmap, std::move(texels), texmap->u_size, texmap->v_size, filtered);
        }
        return texmap;
    }

    char name_[name_bytes] = {};
    char map_[name_bytes] = {};
    std::array<std::int32_t, 5> codes_{};  // minify, magnify, alpha, wrap_u, wrap_v
};

class material_visitor final : public container_visitor {
public:
    using container_visitor::container_visitor;

    // If a surface named this material before its block came, lookup_or_create finds that
    // placeholder node and it is filled here, so pointers already stored stay valid.
    void read() {
        walk(context::material);
        if (!s_.ok()) return;
        gex_MATERIAL* m = lookup_or_create<gex_MATERIAL>(gex94_type_material, name_, gex_NewMaterial);
        if (!m) return;
        std::memcpy(m->emissive, emissive_, sizeof emissive_);
        std::memcpy(m->ambient, ambient_, sizeof ambient_);
        std::memcpy(m->diffuse, diffuse_, sizeof diffuse_);
        std::memcpy(m->opacity, opacity_, sizeof opacity_);
        std::memcpy(m->specular, specular_, sizeof specular_);
        api::move_reference(m->texture, texture_);
        api::move_reference(m->ramp, ramp_);
        flush_node(m);
    }

    void on_unrecognized(const block& b, context) override { unexpected(b, "material"); }

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (!one_byte_form(b)) {
            unexpected(b, "material");
            return flow::next;
        }
        if (what == action::ignore) return flow::next;
        quf::leaf body = leaf(b);
        char name[name_bytes];
        switch (b.id) {
        case qid::material_texture:
            // DEFAULT is taken as no texture.
            if (body.u8() == static_cast<std::uint8_t>(quf::texture_mode::named)) {
                body.name(name, name_bytes);
                // The texture need not be defined yet; a node made here is filled when a texture
                // block of that name arrives.
                texture_ = lookup_or_create<gex_TEXTURE>(gex94_type_texture, name, gex_NewTexture);
            } else {
                texture_ = nullptr;
            }
            break;
        case qid::ambient: body.reals(ambient_, 3); break;
        case qid::diffuse: body.reals(diffuse_, 3); break;
        case qid::emissive: body.reals(emissive_, 3); break;
        case qid::opacity: body.reals(opacity_, 3); break;
        case qid::specular: body.reals(specular_, 4); break;
        case qid::material_ramp:
            body.name(name, name_bytes);
            // The name is read in any case, but editions without ramps leave ramp_ null.
            if (has_ramps(s_.edition)) ramp_ = lookup_or_create<gex_RAMP>(gex94_type_ramp, name, gex_NewRamp);
            break;
        case qid::name: body.name(name_, name_bytes); break;
        default: break;
        }
        return flow::next;
    }

private:
    char name_[name_bytes] = {};
    // These starting values count when a block is missing. They also replace what a reused
    // material held, so a material block describes the node in full except for its name.
    float emissive_[3] = {1, 1, 1};
    float ambient_[3] = {1, 1, 1};
    float diffuse_[3] = {1, 1, 1};
    float opacity_[3] = {1, 1, 1};
    float specular_[4] = {0, 0, 0, 0};
    gex_TEXTURE* texture_ = nullptr;
    gex_RAMP* ramp_ = nullptr;
};

class ramp_visitor final : public container_visitor {
public:
    using container_visitor::container_visitor;

    void read() {
        walk(context::ramp);
        // In editions without ramps the block is still walked, with its messages, but no node is
        // made.
        if (!s_.ok() || !has_ramps(s_.edition)) return;
        gex_RAMP* ramp = lookup_or_create<gex_RAMP>(gex94_type_ramp, name_, gex_NewRamp);
        if (!ramp) return;
        // The six values are two colours in a row: 1, 0, 0, 0, 0, 1 gives color0 1, 0, 0 and
        // color1 0, 0, 1.
        std::memcpy(ramp->color0, data_, sizeof ramp->color0);
        std::memcpy(ramp->color1, data_ + 3, sizeof ramp->color1);
        flush_node(ramp);
    }

    void on_unrecognized(const block& b, context) override { unexpected(b, "ramp"); }

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (!one_byte_form(b)) {
            unexpected(b, "ramp");
            return flow::next;
        }
        if (what == action::ignore) return flow::next;
        quf::leaf body = leaf(b);
        if (b.id == qid::data) body.reals(data_, 6);
        if (b.id == qid::name) body.name(name_, name_bytes);
        return flow::next;
    }

private:
    char name_[name_bytes] = {};
    float data_[6] = {0, 0, 0, 0, 0, 0};
};

// ---- Materials of surfaces

// F_MATERIAL and B_MATERIAL: 0 none, 1 named, 2 the DEFAULT material, 3 (back
// only) the front material; other codes leave the material as it was.
void read_surface_material(reader_state& s, const block& b, gex_MATERIAL*& front, gex_MATERIAL*& back) {
    quf::leaf body(s.file, b);
    const std::uint8_t code = body.u8();
    // The same code is used for both sides; the block's id picks which of the caller's pointers
    // changes.
    gex_MATERIAL*& target = b.id == qid::f_material ? front : back;
    switch (code) {
    case 0: target = nullptr; break;
    case 1: {
        char name[name_bytes];
        body.name(name, name_bytes);
        target = lookup_or_create<gex_MATERIAL>(gex94_type_material, name, gex_NewMaterial);
        break;
    }
    case 2: target = s.default_material; break;
    case 3:
        // Takes the front material as set so far. A front block that comes after this one does not
        // change the back.
        if (b.id == qid::b_material) target = front;
        break;
    default: break;
    }
}

// ---- Vertex lists

// Where the values of one vertex go in the library's 12-word vertex.
struct vertex_layout {
    // Number of floats one vertex takes in the file, including those that are not kept. The
    // offsets below count from the vertex's first float, and -1 means absent.
    int floats = 3;
    int normal = -1;     // first value of a kept normal (words 4-6)
    int colour = -1;     // first value of a colour (words 4-7)
    int luminance = -1;  // first value of a luminance pair (words 4-6 l, 7 a)
    int texture = -1;    // first value of the texture coordinates (words 8-9 or 8-10)
    int texture_values = 0;
};

// Has to be checked before layout_of, which accepts any combination. For example, 0x05 and 0x0C
// pass while 0x06 and 0x0B are refused.
constexpr bool accepted_vertex_flags(std::uint8_t flags) {
    return flags <= 0x05 || (flags >= 0x08 && flags <= 0x0A) || flags == 0x0C || (flags >= 0x10 && flags <= 0x12) ||
           flags == 0x14;
}

// Positions take floats 0 to 2, and each group present follows in the order of the tests. A normal
// with 2D texture gives normal 3, texture 6 and 8 floats; a normal with rgba gives no normal,
// colour 6 and 10 floats.
constexpr vertex_layout layout_of(std::uint8_t flags) {
    vertex_layout l;
    int next = 3;
    if (flags & quf::vertex_flag::normal) {
        // A normal beside a colour or a luminance has no words left.
        if (!(flags & (quf::vertex_flag::rgba | quf::vertex_flag::luminance))) l.normal = next;
        // Advances even when the normal is dropped, because its three values are still in the file
        // and the next group lies behind them.
        next += 3;
    }
    if (flags & quf::vertex_flag::rgba) {
        l.colour = next;
        next += 4;
    }
    if (flags & quf::vertex_flag::luminance) {
        l.luminance = next;
        next += 2;
    }
    // At most one kind of coordinates is laid out; if both flags are set, the 2D one wins.
    if (flags & quf::vertex_flag::texture_2d) {
        l.texture = next;
        l.texture_values = 2;
        next += 2;
    } else if (flags & quf::vertex_flag::texture_3d) {
        l.texture = next;
        l.texture_values = 3;
        next += 3;
    }
    l.floats = next;
    return l;
}

void store_vertex(s_gex94vertex& v, const float* values, const vertex_layout& l) {
    std::memcpy(v.position, values, 3 * sizeof(float));
    // The two defaults must be written before the copies below. The fourth colour value stays 1
    // unless a colour or luminance supplies it, and the third texture coordinate stays 1 unless
    // three are stored.
    v.normcol[3] = 1.0f;
    v.texcoords[2] = 1.0f;
    if (l.normal >= 0) std::memcpy(v.normcol, values + l.normal, 3 * sizeof(float));
    if (l.colour >= 0) std::memcpy(v.normcol, values + l.colour, 4 * sizeof(float));
    if (l.luminance >= 0) {
        // The luminance is spread over three components: the pair 0.5, 0.25 becomes 0.5, 0.5, 0.5,
        // 0.25.
        v.normcol[0] = v.normcol[1] = v.normcol[2] = values[l.luminance];
        v.normcol[3] = values[l.luminance + 1];
    }
    if (l.texture >= 0)
        std::memcpy(v.texcoords, values + l.texture, static_cast<std::size_t>(l.texture_values) * sizeof(float));
}

// Connection blocks for the polygons, in order.
gex_CONNBLOCK* connection_blocks(const std::vector<polygon>& polygons) {
    // The list may come as a chain of several blocks. A null result means there is no list, and
    // the loop is then skipped.
    gex_CONNBLOCK* first = gex_NewConnectionList(static_cast<int>(polygons.size()));
    // Runs on across the blocks while k restarts in each. If the first block holds 60 of 100
    // polygons, connection 0 of the second takes polygon 60.
    std::size_t i = 0;
    for (gex_CONNBLOCK* block = first; block; block = block->next)
        for (int k = 0; k < block->count && i < polygons.size(); ++k, ++i) {
            block->connection[k].n_verts = polygons[i].n_verts;
            // Copies the whole array, not just n_verts entries.
            std::memcpy(block->connection[k].index, polygons[i].index.data(), sizeof block->connection[k].index);
        }
    return first;
}

// Holds vertices and connections until a geometry takes both. With the collected reading, a mesh
// gathers its polygons over all blocks and hands them over once at the end; with the other
// readings, each connectivity block is handed over as soon as vertices are there. Lists of the
// other types may be given without connections.
class vertex_list_visitor final : public container_visitor {
public:
    vertex_list_visitor(reader_state& s, const block& parent, int type) : container_visitor(s, parent), type_(type) {}

    ~vertex_list_visitor() override {
        // Chains that no geometry took are freed.
        api::free_vertex_chain(vertices_);
        api::free_connection_chain(connections_);
    }

    void read() {
        walk(type_ == pmesh_type ? context::pmesh : context::polygon);
        // vertices_ is also null when a direct reading has already handed them over, and then
        // nothing is left to do.
        if (!geometry_ || !vertices_) return;
        if (s_.reading == ConnectivityReading::collected && type_ == pmesh_type) {
            // A mesh without connections gets no vertices.
            if (polygons_.empty()) return;
            // All connectivity blocks of the mesh end up in this one list, in file order.
            connections_ = connection_blocks(polygons_);
            if (connections_) give();
        } else if (type_ != pmesh_type) {
            // connections_ may be null here, and the vertices are given all the same.
            give();
        } else {
            give_when_complete();
        }
    }

    void on_unrecognized(const block& b, context) override {
        std::printf("Unexpected vertex type 0x%x in vertex list\n", b.word);
    }

    flow on_block(quf::source&, const block& b, context, action) override {
        if (quf::is_vertex_block(b.id)) {
            read_vertices(b);
        } else if (b.id == qid::connection_list) {
            read_triangles(b);
        } else if (b.id == qid::polygon_connectivity) {
            // The choice of reading changes the layout of this block only; triangle lists are read
            // the same way in all three.
            if (s_.reading == ConnectivityReading::older_layout)
                read_older_connectivity(b);
            else
                read_connectivity(b);
        }
        return flow::next;
    }

private:
    void read_vertices(const block& b) {
        const std::uint8_t flags = quf::vertex_flags_of(b.id);
        if (!accepted_vertex_flags(flags)) {
            on_unrecognized(b, context::polygon);
            return;
        }
        const vertex_layout layout = layout_of(flags);
        // Only whole vertices count. With 8 floats a vertex takes 32 bytes, so a block of 100
        // bytes gives 3 and its last 4 bytes stay unread.
        const int count = static_cast<int>(b.length / (4u * static_cast<unsigned>(layout.floats)));
        // Each vertex block makes a geometry; only the last one keeps vertices.
        geometry_ = gex_NewGeometry();
        if (!geometry_) return;
        gex_SetGeometryGeotype(geometry_, type_);
        // Added before its vertices are read, so a block without vertices still leaves an empty
        // geometry in the group.
        gex_AddGeometryToGeogroup(s_.geogroup, geometry_);
        // Vertices still held here were never taken by a geometry, so they are freed.
        api::free_vertex_chain(vertices_);
        vertices_ = nullptr;
        // These belong to the previous geometry. They are only forgotten, since freeing them would
        // leave that geometry with a dead chain.
        given_vertices_ = nullptr;
        if (count == 0) return;
        vertices_ = gex_NewVertexList(count);
        if (!vertices_) return;
        quf::leaf body = leaf(b);
        // Large enough for any layout: position 3, normal 3, colour 4, luminance 2 and texture 3
        // make 15 floats at most.
        float values[16];
        for (gex_VERTBLOCK* block = vertices_; block; block = block->next)
            for (int i = 0; i < block->count; ++i) {
                body.reals(values, layout.floats);
                store_vertex(block->vertex[i], values, layout);
            }
        // The connections may have come before the vertices, in which case the pair is complete
        // now.
        if (s_.reading != ConnectivityReading::collected && type_ == pmesh_type) give_when_complete();
    }

    void add_polygon(const polygon& p) {
        if (s_.reading == ConnectivityReading::collected)
            polygons_.push_back(p);
        else
            direct_.push_back(p);
    }

    // The polygons of one block go straight into connection blocks.
    void end_direct_block() {
        // With the collected reading the polygons wait for the end of the walk. An empty block
        // leaves earlier connections in place.
        if (s_.reading == ConnectivityReading::collected || direct_.empty()) return;
        // Anything still held was not taken by a geometry. When two connectivity blocks come
        // before the vertices, only the second one's polygons remain.
        api::free_connection_chain(connections_);
        connections_ = connection_blocks(direct_);
        direct_.clear();
        give_when_complete();
    }

    void read_triangles(const block& b) {
        quf::leaf body = leaf(b);
        // A triangle is three 4-byte indices, so 26 bytes hold two triangles and the last 2 bytes
        // are left.
        for (std::uint32_t n = b.length / 12; n > 0; --n) {
            polygon p;
            p.n_verts = 3;
            for (int k = 0; k < 3; ++k) p.index[static_cast<std::size_t>(k)] = body.i32();
            add_polygon(p);
        }
        end_direct_block();
    }

    // A size of 0 is refused without a message, which also keeps read_connectivity from dividing
    // by zero.
    bool polygon_size_fits(int n) {
        if (n == 0) return false;  // nothing to read
        if (n > max_polygon_vertices) {
            std::printf("Polygons of %d vertices skipped in vertex list, at most %d fit\n", n, max_polygon_vertices);
            return false;
        }
        return true;
    }

    void read_connectivity(const block& b) {
        quf::leaf body = leaf(b);
        const int n = body.u8();
        // An empty block makes the leaf short and ends here, before b.length - 1 could wrap around
        // below.
        if (body.is_short() || !polygon_size_fits(n)) return;
        // One byte of the length is the vertex count itself. With length 33 and n = 4, the
        // remaining 32 bytes make two polygons of 16 bytes.
        for (std::uint32_t count = (b.length - 1) / (4u * static_cast<unsigned>(n)); count > 0; --count) {
            polygon p;
            p.n_verts = n;
            for (int k = 0; k < n; ++k) p.index[static_cast<std::size_t>(k)] = body.i32();
            add_polygon(p);
        }
        end_direct_block();
    }

    // A total of polygons, then groups of a polygon count k, a vertex count n
    // and k x n indices, as far as the block holds them.
    void read_older_connectivity(const block& b) {
        quf::leaf body = leaf(b);
        // Polygons still expected over all groups. It bounds the loops together with the end of
        // the block, so a total that is too large does no harm.
        int left = body.i32();
        while (left > 0 && !body.is_short()) {
            const int k = body.i32();
            const int n = body.i32();
            // A count of 0 or less would never lower the total, so the loop could not be sure to
            // end.
            if (body.is_short() || k <= 0 || n < 0) break;
            // The smaller of the two is taken off so that the total stops at 0: with 5 left, a
            // group of 1000 empty polygons leaves 0.
            if (n == 0) {
                // Polygons without indices count towards the total and hold
                // nothing: the group is passed over at once, whatever its count.
                left -= std::min(k, left);
                continue;
            }
            // A group that is too large is still read index by index, because the next group
            // starts behind it; its polygons are then dropped.
            const bool fits = polygon_size_fits(n);
            // The total wins over the group: with 3 left and k = 5, three polygons are read and
            // the outer loop ends.
            for (int i = 0; i < k && left > 0 && !body.is_short(); ++i, --left) {
                polygon p;
                p.n_verts = n;
                // A claimed size beyond what the block holds ends at its end.
                for (int j = 0; j < n && !body.is_short(); ++j) {
                    const std::int32_t index = body.i32();
                    // Without this test, a size above 6 would write past the polygon's array.
                    if (fits) p.index[static_cast<std::size_t>(j)] = index;
                }
                // A polygon cut off by the end of the block is dropped, not kept with zeros for
                // the missing indices.
                if (fits && !body.is_short()) add_polygon(p);
            }
        }
        end_direct_block();
    }

    // Vertices and connections go to the board together as soon as both are
    // there; a later connectivity block sends the same vertices again with
    // its connections, which replace the earlier ones.
    void give_when_complete() {
        if (geometry_ && connections_ && (vertices_ || given_vertices_)) give();
    }

    void give() {
        // Vertices not yet given come first. Otherwise the chain the geometry already owns is sent
        // again, so that new connections can go with it.
        gex_VERTBLOCK* vertices = vertices_ ? vertices_ : given_vertices_;
        // Any result but 1 means nothing was taken. The members then keep their chains, and the
        // destructor frees them unless a later call succeeds.
        if (gex_SetGeometryVertices(geometry_, vertices, connections_) != 1) return;
        given_vertices_ = vertices;  // the geometry owns them now
        // Clearing both members keeps the destructor from freeing chains that now belong to the
        // geometry.
        vertices_ = nullptr;
        connections_ = nullptr;
    }

    int type_;
    gex_GEOMETRY* geometry_ = nullptr;
    gex_VERTBLOCK* vertices_ = nullptr;  // not yet given to the geometry
    // Borrowed from geometry_ and never freed here; it is reset whenever a new geometry takes
    // over.
    gex_VERTBLOCK* given_vertices_ = nullptr;
    gex_CONNBLOCK* connections_ = nullptr;
    std::vector<polygon> polygons_;
    std::vector<polygon> direct_;
};

// ---- Sphere lists

class sphere_list_visitor final : public container_visitor {
public:
    using container_visitor::container_visitor;

    // Gathers the spheres of all blocks into a single geometry. An empty list or a failed source
    // makes no geometry at all.
    void read() {
        walk(context::spherelist);
        if (spheres_.empty() || !s_.ok()) return;
        gex_GEOMETRY* geometry = gex_NewGeometry();
        if (!geometry) return;
        gex_SetGeometryGeotype(geometry, sphere_list_type);
        gex_AddGeometryToGeogroup(s_.geogroup, geometry);
        gex_VERTBLOCK* vertices = gex_NewVertexList(static_cast<int>(spheres_.size()));
        // Has no limit of its own in the loop: the list was ordered for exactly this many
        // vertices, so the block counts must add up to the number of spheres.
        std::size_t i = 0;
        // The 16 bytes cover the first four words of the vertex, so x, y and z fill the position
        // and the radius lands in the word behind them.
        for (gex_VERTBLOCK* block = vertices; block; block = block->next)
            for (int k = 0; k < block->count; ++k, ++i) std::memcpy(block->vertex[k].position, spheres_[i].data(), 16);
        // A chain the geometry did not take still belongs to this function.
        if (vertices && gex_SetGeometryVertices(geometry, vertices, nullptr) != 1) api::free_vertex_chain(vertices);
    }

    void on_unrecognized(const block& b, context) override {
        std::printf("Unexpected record type 0x%x in sphere list\n", b.word);
    }

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore || b.id != qid::spheres) return flow::next;
        quf::leaf body = leaf(b);
        // Four floats make 16 bytes, so a block of 40 bytes gives two spheres and leaves 8 bytes
        // unread.
        for (std::uint32_t n = b.length / 16; n > 0; --n) {
            std::array<float, 4> sphere{};
            body.reals(sphere.data(), 4);
            spheres_.push_back(sphere);
        }
        return flow::next;
    }

private:
    std::vector<std::array<float, 4>> spheres_;  // x, y, z, radius
};

// ---- PATCH, LOD, OBJECT

class patch_visitor final : public container_visitor {
public:
    using container_visitor::container_visitor;

    void read() {
        // Local copies: a material block in the patch changes this patch only, and the next one
        // starts from the object's materials again.
        front_ = s_.object_front;
        back_ = s_.object_back;
        if (!s_.lod) {
            // Patches straight in the object share one implicit LOD.
            s_.lod = gex_NewLod();
            gex_AddLodToObject(s_.object, s_.lod);
        }
        geogroup_ = gex_NewGeogroup();
        // on_block writes to the geogroup without a check, so the walk must not start without one.
        if (!geogroup_) return;
        gex_AddGeogroupToLod(s_.lod, geogroup_);
        geogroup_->vertex_format = s_.object_vertex_format;
        geogroup_->decal_offs = 0;
        // Kept so that the group current before this patch is back in place after the walk.
        gex_GEOGROUP* outer = s_.geogroup;
        s_.geogroup = geogroup_;
        walk(context::patch);
        s_.geogroup = outer;
        // Assigned only after the walk, since a material block may come at any place in the patch,
        // even behind its geometry.
        geogroup_->f_material = front_;
        geogroup_->b_material = back_;
        // The geogroup is bounded before the LOD that holds it, and both after the walk has
        // attached all geometry.
        gex_BoundGeogroup(geogroup_);
        gex_BoundLod(s_.lod);
    }

    void on_unrecognized(const block& b, context) override { std::printf("Unexpected header 0x%x in patch\n", b.word); }

    flow on_block(quf::source&, const block& b, context, action) override {
        const bool latest = s_.edition == Edition::L;
        switch (b.id) {
        case qid::f_material:
        case qid::b_material: read_surface_material(s_, b, front_, back_); break;
        case qid::vertex: geogroup_->vertex_format = leaf(b).u8(); break;
        // The stored integer is turned into a float, and other editions skip it without a message.
        case qid::decal:
            if (latest) geogroup_->decal_offs = static_cast<float>(leaf(b).i32());
            break;
        case qid::lock_mode:
            // Other editions do not know this block and report it, but go on reading the patch.
            if (latest)
                geogroup_->lock = leaf(b).u8();
            else
                on_unrecognized(b, context::patch);
            break;
        case qid::polygon: vertex_list_visitor(s_, b, polygon_type).read(); break;
        case qid::tristrip: vertex_list_visitor(s_, b, tristrip_type).read(); break;
        // Polystrips become the same geometry kind as polygons, so the two cannot be told apart
        // after reading.
        case qid::polystrip: vertex_list_visitor(s_, b, polygon_type).read(); break;
        case qid::pmesh: vertex_list_visitor(s_, b, pmesh_type).read(); break;
        case qid::spherelist:
            if (latest) sphere_list_visitor(s_, b).read();
            break;
        default: break;  // NAME, PLANE, DRAWMODE, FACETED, SPECIAL, LINE, TEXT
        }
        return flow::next;
    }

private:
    gex_GEOGROUP* geogroup_ = nullptr;
    gex_MATERIAL* front_ = nullptr;
    gex_MATERIAL* back_ = nullptr;
};

// Patches inside the LOD bound it themselves, so read() has to set what bounding would overwrite
// afterwards and to work out whether the LOD still needs sending.
class lod_visitor final : public container_visitor {
public:
    using container_visitor::container_visitor;

    void read() {
        gex_LOD* lod = gex_NewLod();
        gex_AddLodToObject(s_.object, lod);
        // Has to be set before the walk, because the patches inside attach themselves to s_.lod.
        s_.lod = lod;
        if (!lod) return;
        // Only the latest edition reads what a LOD holds; the others send the
        // empty LOD with its parent.
        if (s_.edition != Edition::L) {
            flush_node(lod);
            return;
        }
        walk(context::lod);
        // The file's reference point stands against the centre that the
        // bounding of its patches put there; a LOD whose patches did not
        // send it, or that changed after its last patch, is sent here.
        if (has_reference_) std::memcpy(lod->hot_spot, reference_, sizeof reference_);
        // A LOD with patches, no reference and its distances stored first is not sent again; the
        // same distances behind the last patch make it go out here.
        if (has_reference_ || !had_patch_ || changed_after_patch_) flush_node(lod);
    }

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ends) {
            // The LOD ends here; the walk resumes behind the LOD's own end.
            std::printf("Unknown tag 0x%x parsing LOD\n", b.word);
            return flow::stop;
        }
        if (what == action::ignore) return flow::next;
        quf::leaf body = leaf(b);
        switch (b.id) {
        case qid::distance:
            // The two distances must be read from the same leaf in this order, switch_in first.
            s_.lod->switch_in = body.f32();
            s_.lod->switch_out = body.f32();
            // Only distances that come after a patch count as a change, since earlier ones go out
            // with the next patch's bounding.
            changed_after_patch_ = had_patch_;
            break;
        case qid::reference:
            body.reals(reference_, 3);
            has_reference_ = true;
            break;
        case qid::patch:
            had_patch_ = true;
            changed_after_patch_ = false;  // its bounding sends the LOD
            patch_visitor(s_, b).read();
            break;
        default: break;
        }
        return flow::next;
    }

    void on_unrecognized(const block& b, context) override { std::printf("Unknown tag 0x%x parsing LOD\n", b.word); }

private:
    float reference_[3] = {0, 0, 0};
    bool has_reference_ = false;
    bool had_patch_ = false;
    bool changed_after_patch_ = false;
};

class object_visitor final : public container_visitor {
public:
    using container_visitor::container_visitor;

    // The materials start afresh for each object block, so one block's materials never reach the
    // patches of the next.
    void read() {
        s_.object_front = nullptr;
        s_.object_back = nullptr;
        // A new object is made only if the caller gave none. Later object blocks of the file find
        // it set and add to the same object.
        if (!s_.object) s_.object = gex_NewObject();
        walk(context::object);
    }

    void on_unrecognized(const block& b, context) override { unexpected(b, "object"); }

    flow on_block(quf::source&, const block& b, context, action what) override {
        // The latest edition reads LOCK_MODE and does not use it; the others do not know it.
        if (b.id == qid::lock_mode && s_.edition != Edition::L) unexpected(b, "object");
        if (what == action::ignore) return flow::next;
        switch (b.id) {
        case qid::f_material:
        // Changes the starting materials for patches that follow; patches already read keep
        // theirs.
        case qid::b_material: read_surface_material(s_, b, s_.object_front, s_.object_back); break;
        case qid::vertex: s_.object_vertex_format = leaf(b).u8(); break;
        case qid::lod: lod_visitor(s_, b).read(); break;
        case qid::patch: patch_visitor(s_, b).read(); break;
        default: break;
        }
        return flow::next;
    }
};

// ---- The file

// The material that surfaces name by the DEFAULT code.
gex_MATERIAL* default_material() {
    // A material already named DEFAULT is reused and reset on every read, so what the caller had
    // set in these fields is lost.
    gex_MATERIAL* m = lookup_or_create<gex_MATERIAL>(gex94_type_material, "DEFAULT", gex_NewMaterial);
    if (!m) return nullptr;
    api::move_reference(m->texture, static_cast<gex_TEXTURE*>(nullptr));
    api::move_reference(m->ramp, static_cast<gex_RAMP*>(nullptr));
    const float black[3] = {0, 0, 0};
    const float red[3] = {1, 0, 0};
    // Emissive, ambient, diffuse and specular are set in full, while opacity keeps what the node
    // already had.
    std::memcpy(m->emissive, black, sizeof black);
    std::memcpy(m->ambient, red, sizeof red);
    std::memcpy(m->diffuse, red, sizeof red);
    const float specular[4] = {0, 0, 0, 1.0f};
    std::memcpy(m->specular, specular, sizeof specular);
    flush_node(m);
    return m;
}

// The top level, by the header word with its width bits and bit 12 masked off.
bool read_blocks(reader_state& s) {
    // Top-level blocks may reach to the end of the source; nested ones are walked within their
    // parent instead.
    const std::uint64_t limit = s.source->size();
    while (s.ok()) {
        block b;
        const quf::header_status status = quf::read_header(*s.source, limit, b);
        if (status == quf::header_status::bad_width) {
            std::printf("Unrecognised block header, exiting\n");
            return false;
        }
        if (status == quf::header_status::overrun) {
            std::printf("Block 0x%x runs past the end of the file\n", b.word);
            return false;
        }
        if (status != quf::header_status::ok) return false;
        // Only the low 12 bits select the case: a word of 0x1005 is handled like 0x005.
        switch (b.word & 0xFFF) {
        case qid::header: header_visitor(s, b).read(); break;
        case qid::comment: break;
        // The only way to succeed. A file that ends without a trailer returns false, even if all
        // its blocks were read.
        case qid::trailer: return s.ok();
        case qid::texture: texture_visitor(s, b).read(); break;
        case qid::material: material_visitor(s, b).read(); break;
        case qid::ramp: ramp_visitor(s, b).read(); break;
        case qid::object: object_visitor(s, b).read(); break;
        default: std::printf("ERROR : unexpected tag 0x%x\n", b.word); return false;
        }
        // Jumps to the block's end whatever the visitor has read, so skipped children and unread
        // trailing bytes cannot shift the next header.
        if (!s.ok() || !s.source->seek(b.end)) return false;
    }
    return false;
}

}  // namespace

ConnectivityReading connectivity_reading() { return selected_reading; }
void select_connectivity_reading(ConnectivityReading reading) { selected_reading = reading; }

// Only looks the name up and selects nothing; the caller passes the result to
// select_connectivity_reading. The match is exact, and unknown names give the collected reading.
ConnectivityReading connectivity_reading_of(std::string_view program) {
    if (program == "driftf") return ConnectivityReading::direct;
    if (program == "gextest") return ConnectivityReading::older_layout;
    return ConnectivityReading::collected;
}

// Returns true only when the trailer was reached. Nodes made before a failure are not taken back,
// so the object may then be partly filled.
bool gex_q2fRead(gex_OBJECT* object, const char* path) {
    std::unique_ptr<bfFile, file_closer> file(path ? bfOpenFile(path, read_buffer_bytes, 1) : nullptr);
    if (!file) {
        std::printf("Failed to open file %s\n", path ? path : "(null)");
        return false;
    }
    // Declared after the file so that it is destroyed first and never outlives the handle it reads
    // from.
    quf::bf_source source(file.get());
    reader_state s;
    s.file = file.get();
    s.source = &source;
    s.edition = current_edition();
    s.reading = selected_reading;
    s.object = object;
    if (!quf::check_magic(source, quf::magic)) {
        std::printf("Not a valid q2f file\n");
        return false;
    }
    // Comes after the magic check, so a file of another kind leaves the materials untouched, and
    // before the blocks, since surfaces may ask for the DEFAULT material at once.
    s.default_material = default_material();
    return read_blocks(s);
}

}  // namespace gex94
