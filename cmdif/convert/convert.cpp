/*
 * Converts a zef model into the board's binary object commands. convertObjectFile reads the file,
 * passes the model to convertFileModel and frees it. That function opens an object, walks the
 * first object's levels of detail, patches and geometry, closes the object to get its id, and then
 * sends the materials and textures. Vertices pass through a converter form and are packed in small
 * groups for QOBwriteBinVertices. Splitting a mixed patch frees the geometry already sent, so the
 * model may come back with less geometry than it had.
 */
#include "cmdif/convert/convert.h"

#include "cmdif/cmdif.h"
#include "cmdif/convert/converter_records.h"
#include "cmdif/convert/host_records.h"
#include "filelib/zef_model.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <vector>

namespace cmdif {
namespace {

// QOBwriteBinVertices still applies its own limit of 240 bytes to a group: eight vertices of 8
// floats take 256 bytes and go out as 7 and 1.
constexpr std::size_t strip_group = 4;    // strip vertices per message
constexpr std::size_t staging_group = 8;  // mesh vertices or index triples per message
// Bounds group size times floats per item: a group of 8 leaves room for 16 floats each. Check this
// before raising either group size.
constexpr std::size_t staging_floats = 128;
constexpr std::size_t name_bytes = 32;
constexpr std::size_t texture_path_bytes = 256;

// What one conversion carries from patch to patch.
struct Conversion {
    // Borrowed, and used for messages, so the string must outlive the conversion.
    const char* path;
    // Handed to checkNormal by address; there is one for the whole conversion, so it carries over
    // from strip to strip.
    int normal_reported = 0;
};

void discard_message(const char* path) { std::fprintf(stderr, ">>>   geometry is being discarded - file [%s]\n", path); }

// The patch record as the board takes it, from the patch's surface.
QOBpatch patch_record(const zefSurface& surface) {
    QOBpatch record;
    initPatch(&record);
    // The front name is settled first, because a back in front mode copies the result, including
    // "DEFAULT". A side in mode none keeps an empty name.
    const char* front = "";
    if (surface.front_mode == zef_material_default) front = "DEFAULT";
    else if (surface.front_mode != zef_material_none) front = surface.front_name;
    const char* back = "";
    if (surface.back_mode == zef_material_default) back = "DEFAULT";
    else if (surface.back_mode == zef_material_front) back = front;
    else if (surface.back_mode != zef_material_none) back = surface.back_name;
    copy_name(record.front_material, name_bytes, front);
    copy_name(record.back_material, name_bytes, back);

    // Normals win over colours: a vertex carries one three-float attribute.
    record.normals = (surface.vertex & zef_vertex_normals) ? 1 : 0;
    record.colours = (!record.normals && (surface.vertex & zef_vertex_rgb)) ? 1 : 0;
    record.textured = (surface.vertex & zef_vertex_texture2d) ? 1 : 0;
    record.floats_per_vertex = floats_per_vertex(surface.vertex);
    return record;
}

// The converter vertex of a file vertex: the normal (made unit) or the
// mapped colour, as the surface flags say.
ConverterVertex converter_vertex(Conversion& conversion, zefVertex& vertex, std::uint8_t surface_flags,
                                 bool check_normal) {
    ConverterVertex out;
    initVertex(&out);
    out.x = vertex.point[0];
    out.y = vertex.point[1];
    out.z = vertex.point[2];
    if (surface_flags & zef_vertex_normals) {
        // Must come before the copy, since checkNormal works on the file vertex's own normal and
        // the copy has to pick up the outcome. Strips ask for this check; mesh vertices do not,
        // and their normals are copied as they stand.
        if (check_normal) checkNormal(conversion.path, vertex.normal, &conversion.normal_reported);
        std::copy_n(vertex.normal, 3, out.attribute);
    } else if (surface_flags & zef_vertex_rgb) {
        for (int i = 0; i < 3; ++i) out.attribute[i] = map_colour(vertex.colour[i]);
    }
    if (surface_flags & zef_vertex_texture2d) {
        out.u = vertex.texture[0] * texture_coordinate_scale;
        out.v = vertex.texture[1] * texture_coordinate_scale;
    }
    return out;
}

// Sends items of `k` floats in groups of `group` through the staging buffer
// (the last group with fewer); `fill` packs one item and returns the
// position behind it.
template <typename Fill>
void send_staged(std::size_t items, std::size_t group, int k, Fill fill) {
    std::array<float, staging_floats> staging{};
    for (std::size_t first = 0; first < items; first += group) {
        // Ten items in groups of four go as 4, 4 and 2. With no items the loop does not run and
        // nothing is sent.
        const std::size_t n = std::min(group, items - first);
        float* out = staging.data();
        for (std::size_t i = 0; i < n; ++i) out = fill(out, first + i);
        QOBwriteBinVertices(staging.data(), static_cast<std::int32_t>(n), k);
    }
}

}  // namespace

// Announces the vertex count before the vertices. The floats per vertex come from the strip's own
// flags, so these have to describe the same layout as the patch opened before it.
void sendStrip(const StripRecord& strip) {
    const auto count = static_cast<std::int32_t>(strip.vertices.size());
    if (strip.kind == strip_polygons) QOBopenBinPolystrip(count);
    else QOBopenBinTristrip(count);
    const int k = strip_floats_per_vertex(strip.flags);
    send_staged(strip.vertices.size(), strip_group, k,
                [&](float* out, std::size_t i) { return packVertex(out, strip.vertices[i], k); });
}

namespace {

void convert_strip(Conversion& conversion, zefGeometry& geometry, std::uint8_t surface_flags) {
    StripRecord strip;
    initVstrip(&strip);
    strip.kind = geometry.type == zef_tristrip ? strip_triangles : strip_polygons;
    // Follows the same precedence as patch_record, normals before colours. The two must change
    // together, or the strip's vertices would no longer match the layout given in the patch
    // record.
    if (surface_flags & zef_vertex_normals) strip.flags = strip_has_normal;
    else if (surface_flags & zef_vertex_rgb) strip.flags = strip_has_colour;
    if (surface_flags & zef_vertex_texture2d) strip.flags |= strip_has_texture;
    auto* data = static_cast<zefStripData*>(geometry.data);
    // Geometry without data counts as an empty list, so the strip is still opened, with a count of
    // 0.
    for (zefVertex* v = data ? data->head : nullptr; v != nullptr; v = v->next)
        strip.vertices.push_back(converter_vertex(conversion, *v, surface_flags, true));
    sendStrip(strip);
}

// Gathers the whole mesh before sending, because each heading needs its final count and dropped
// connections change the number of triples. The board then gets the mesh opening, the vertex pool
// under a polystrip heading, and the index triples under a tristrip heading.
void convert_mesh(Conversion& conversion, zefGeometry& geometry, const QOBpatch& record, std::uint8_t surface_flags) {
    auto* data = static_cast<zefPmeshData*>(geometry.data);
    std::vector<ConverterVertex> pool;
    std::vector<std::array<std::int32_t, 3>> triples;
    if (data != nullptr) {
        for (zefVertex* v = data->vertex_head; v != nullptr; v = v->next)
            pool.push_back(converter_vertex(conversion, *v, surface_flags, false));
        const auto pool_size = static_cast<std::int64_t>(pool.size());
        for (zefVertList* c = data->connection_head; c != nullptr; c = c->next) {
            // Indices start at 0: in a pool of 4 vertices, 0 1 3 is kept and 0 1 4 is dropped
            // whole. Negative indices fail as well.
            const bool inside = std::all_of(std::begin(c->verts), std::end(c->verts),
                                            [&](std::int32_t i) { return i >= 0 && i < pool_size; });
            if (!inside) {
                // The board would index past the pool it holds.
                std::fprintf(stderr, ">>> connection %d %d %d outside the vertex pool of %lld dropped - file [%s]\n",
                             c->verts[0], c->verts[1], c->verts[2], static_cast<long long>(pool_size),
                             conversion.path);
                continue;
            }
            triples.push_back({c->verts[0], c->verts[1], c->verts[2]});
        }
    }

    QOBopenBinPmesh(&record);
    const int k = record.floats_per_vertex;
    QOBopenBinPolystrip(static_cast<std::int32_t>(pool.size()));
    send_staged(pool.size(), staging_group, k, [&](float* out, std::size_t i) { return packVertex(out, pool[i], k); });
    QOBopenBinTristrip(static_cast<std::int32_t>(triples.size()));
    // Indices travel as floats, three to an item, because QOBwriteBinVertices carries nothing
    // else. A float holds whole numbers exactly up to 16777216.
    send_staged(triples.size(), staging_group, 3, [&](float* out, std::size_t i) {
        for (std::int32_t index : triples[i]) *out++ = static_cast<float>(index);
        return out;
    });
}

// Converts a patch; a patch that mixes strips and a mesh, or holds two
// meshes, goes to the board as several patches in file order. The geometry
// sent before each split is freed and the patch's list begins at the
// geometry that caused the split.
void convert_patch(Conversion& conversion, zefPatch& patch) {
    // Each pass sends one board patch, and the record is built anew for it. For strip, strip,
    // mesh, mesh the first pass sends both strips, the second the first mesh and the third the
    // other; the last finds no split and returns.
    while (patch.geometry_head != nullptr) {
        const QOBpatch record = patch_record(patch.surface);
        const std::uint8_t flags = patch.surface.vertex;
        bool strips_sent = false;
        bool mesh_sent = false;
        zefGeometry* last_handled = nullptr;
        zefGeometry* split = nullptr;
        // last_handled moves in the loop's step, which runs after continue but not after break. At
        // a split it is therefore the element just before the split, and never null, because a
        // split needs something sent earlier in the same pass.
        for (zefGeometry* g = patch.geometry_head; g != nullptr; last_handled = g, g = g->next) {
            const std::int32_t type = g->type;
            if (type < zef_tristrip || type > zef_pmesh) {
                std::fprintf(stderr, ">>> Enforcing raster renderer restriction on geometry type\n");
                std::fprintf(stderr, ">>> Only Pmesh, tristrips and polystrips rendered\n");
                discard_message(conversion.path);
                continue;
            }
            if (type == zef_pmesh) {
                if (strips_sent || mesh_sent) {
                    split = g;
                    break;
                }
                mesh_sent = true;
                convert_mesh(conversion, *g, record, flags);
                continue;
            }
            if (mesh_sent) {
                split = g;
                break;
            }
            // The patch is opened at the first strip, so a patch holding only refused geometry
            // types opens nothing on the board.
            if (!strips_sent) {
                QOBopenBinPatch(&record);
                strips_sent = true;
            }
            convert_strip(conversion, *g, flags);
        }
        if (split == nullptr) return;
        zefGeometry* done = patch.geometry_head;
        // The chain is cut before it is freed; otherwise zefFreeGeometryChain would run on into
        // the geometry still to be sent. The patch's head moves to the split first, so that
        // freeing the file later does not meet the released part.
        last_handled->next = nullptr;
        patch.geometry_head = split;
        zefFreeGeometryChain(done);
    }
}

void convert_object(Conversion& conversion, zefObject& object) {
    for (zefLOD* lod = object.lod_head; lod != nullptr; lod = lod->next) {
        float near_distance = lod->in_distance;
        float far_distance = lod->out_distance;
        // A negative distance means no limit. An in distance below 0 gives 0 to the largest float,
        // whatever the out distance says; 10 and -1 give 10 to the largest float; 10 and 50 pass
        // unchanged.
        if (lod->in_distance < 0) {
            near_distance = 0;
            far_distance = std::numeric_limits<float>::max();
        } else if (lod->out_distance < 0) {
            far_distance = std::numeric_limits<float>::max();
        }
        QOBopenBinLOD(near_distance, far_distance);
        for (zefPatch* patch = lod->patch_head; patch != nullptr; patch = patch->next)
            convert_patch(conversion, *patch);
    }
}

void send_material(const zefMaterial& material) {
    QOBmaterial board = newMaterial();
    board.colour[0] = material.diffuse[0];
    board.colour[1] = material.diffuse[1];
    board.colour[2] = material.diffuse[2];
    // The board material has single numbers here: the first specular component becomes the
    // strength, the fourth the power, and only the first opacity value is used.
    board.specular = material.specular[0];
    board.power = material.specular[3];
    board.opacity = material.opacity[0];
    copy_name(board.texture_name, name_bytes, material.texture_name);
    copy_name(board.material_name, name_bytes, material.name);
    board.ramp = rampNumber(material.ramp_name);
    // Spaces are stripped from the board's copies, after they were cut to the field size; the
    // file's material keeps its names.
    stripSpaces(board.material_name);
    stripSpaces(board.texture_name);
    QOBopenBinMaterial(&board);
}

void load_texture(const zefTexture& texture, const TexturePathFunction& texture_path) {
    char map[texture_path_bytes];
    copy_name(map, sizeof map, texture.map != nullptr ? texture.map : "defaulty");
    // A texture without a name is looked up under the empty name.
    char name[texture_path_bytes];
    copy_name(name, sizeof name, texture.name);
    // Inverts the sense of the file's field: magnify 1 gives 0, and every other value gives 1.
    const int flag = texture.magnify == 1 ? 0 : 1;
    const std::string path = texture_path(map);
    QOBfindTexture(path.c_str(), flag, name);
}

}  // namespace

// Starting point for a material: white, fully opaque, without highlight; fields not set here are
// zero.
QOBmaterial newMaterial() {
    QOBmaterial material{};
    material.colour[0] = material.colour[1] = material.colour[2] = 1.0f;
    material.specular = 0;
    material.power = 0;
    material.opacity = 1.0f;
    material.ramp = 0;
    return material;
}

std::int32_t convertObjectFile(const char* path, const TexturePathFunction& texture_path) {
    zefFile* file = nullptr;
    const int code = zefGetFile(path, &file);
    // Tested before the code, because without a file there is nothing to free, whereas a failed
    // read that did leave a model must still release it. Both cases return 0.
    if (file == nullptr) {
        std::printf("NULL returned from zefGetFile(%s)\n", path);
        return 0;
    }
    if (code != 0) {
        // A reader that failed leaves a partial model: none of it is sent.
        std::printf("zefGetFile(%s) failed with code %d, nothing converted\n", path, code);
        zefFreeFile(file);
        return 0;
    }

    const std::int32_t object_id = convertFileModel(file, path, texture_path);
    zefFreeFile(file);
    return object_id;
}

// The caller keeps ownership of the file and must free it afterwards. Only the first object is
// converted; further ones cause a message.
std::int32_t convertFileModel(zefFile* file, const char* path, const TexturePathFunction& texture_path) {
    Conversion conversion{path};
    // A file without an object opens no board object and gives id 0; its
    // materials and textures still go to the board.
    std::int32_t object_id = 0;
    if (zefObject* object = file->object_head; object != nullptr) {
        QOBopenBinObj();
        convert_object(conversion, *object);
        // Gives 0 as well if the link is dead, so 0 does not tell that case from a file without an
        // object.
        object_id = QOBcloseBinObject();
        if (object->next != nullptr) {
            std::fprintf(stderr, ">>> Enforcing raster renderer restriction of 1 OBJECT per file\n");
            discard_message(path);
        }
    }
    for (const zefMaterial* m = file->material_head; m != nullptr; m = m->next) send_material(*m);
    for (const zefTexture* t = file->texture_head; t != nullptr; t = t->next) load_texture(*t, texture_path);
    return object_id;
}

std::int32_t QOBloadObject(const char* path, const TexturePathFunction& texture_path) {
    return convertObjectFile(path, texture_path);
}

}  // namespace cmdif
