// The setters that send at once: texel uploads, geometry text, vertex and
// connection transfers. Every count is checked before it reaches a buffer
// or the link, so bad input gets a message instead of an overrun.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "lib/link/ghost_requests.h"
#include "node_check.h"
#include "node_types.h"
#include "properties.h"
#include "texel_packing.h"
#include "warn.h"

namespace {

constexpr std::int64_t staging_texels = static_cast<std::int64_t>(worst_case_texel_count);

// Whole maps the board takes from the staging block.
bool qtv_size(std::int32_t u, std::int32_t v) {
    return (u == 64 && v == 64) || (u == 128 && v == 64) || (u == 128 && v == 128) || (u == 256 && v == 256);
}

// The floats per vertex of the geometry's vertex type, or 0 after a message.
int floats_per_vertex(const gex_GEOMETRY* geometry, const char* where) {
    if (!geometry) {
        gex_report(gex_warn_warn, "%s: NULL geometry\n", where);
        return 0;
    }
    const int f = gex_floats_per_vertex(geometry->vertex_type);
    if (f < 1) gex_report(gex_warn_warn, "%s: vertex type 0x%x has no floats per vertex\n", where,
                          static_cast<unsigned>(geometry->vertex_type));
    return f;
}

}  // namespace

// ---- texels

void gex_TexmapTexels2D(gex_TEXMAP* texmap, const std::uint32_t* texels, int u, int v, int bits_per_texel) {
    gex_trace("gex_TexmapTexels2D bpt=%d\n", bits_per_texel);
    gex_check_type(texmap, gex_type_texmap);
    if (!texmap) bomb_out("NULL texmap");
    // The request checks u x v against what one map may hold.
    ghost_gex_set_texmap_texels(texmap, texels, u, v, bilinear_texture);
}

void gex_UpdateTexmapTexels2D(gex_TEXMAP* texmap, const void* texels, int first, int count) {
    gex_trace("gex_UpdateTexmapTexels2D\n");
    gex_check_type(texmap, gex_type_texmap);
    if (!texmap) bomb_out("NULL texmap");
    const std::int64_t u = texmap->u_size;
    const std::int64_t v = texmap->v_size;
    // Both checks come before anything is written to the staging block. A map
    // arrives in consecutive runs from texel 0, so it is told once, at its first.
    if (u < 0 || v < 0 || u * v > staging_texels) {
        if (first == 0)
            gex_report(gex_warn_warn, "gex_UpdateTexmapTexels2D: a %d x %d map does not fit the %d-texel staging block\n",
                       texmap->u_size, texmap->v_size, static_cast<int>(staging_texels));
        return;
    }
    if (first < 0 || count < 0 || static_cast<std::int64_t>(first) + count > staging_texels) {
        const long long last = static_cast<long long>(first) + (count > 0 ? count - 1 : 0);
        gex_report(gex_warn_warn, "gex_UpdateTexmapTexels2D: texels %d to %lld do not fit the %d-texel staging block\n",
                   first, last, static_cast<int>(staging_texels));
        return;
    }
    if (count > 0 && !texels) {
        gex_report(gex_warn_warn, "gex_UpdateTexmapTexels2D: NULL texels\n");
        return;
    }
    std::uint32_t* staging = worst_case_texels();
    if (!staging) {
        gex_report(gex_warn_warn, "gex_UpdateTexmapTexels2D: no staging block\n");
        return;
    }
    gex_explodeTexels(texmap, staging + first, static_cast<const std::uint8_t*>(texels), count, first == 0 ? 1 : 0,
                      bilinear_texture);
    if (first + count != u * v) return;
    if (!qtv_size(texmap->u_size, texmap->v_size)) {
        gex_trace("Invalid texture size for QTV (%d x %d)\n", texmap->u_size, texmap->v_size);
        return;
    }
    ghost_gex_set_texmap_texels(texmap, staging, texmap->u_size, texmap->v_size, bilinear_texture);
}

// ---- geometry text

void gex_SetGeometryText(gex_GEOMETRY* geometry, const char* text) {
    gex_trace("gex_SetGeometryText\n");
    gex_check_type(geometry, gex_type_geometry);
    if (!geometry) {
        gex_report(gex_warn_warn, "gex_SetGeometryText: NULL geometry\n");
        return;
    }
    // The geometry keeps its own copy: the caller may free or reuse its text.
    // The copy is made before the old one goes, so the geometry's own text
    // may be passed back in.
    std::unique_ptr<char[]> copy;
    if (text) {
        const std::size_t length = std::strlen(text);
        if (length > static_cast<std::size_t>(INT_MAX - 1)) {
            gex_report(gex_warn_warn, "gex_SetGeometryText: text of %zu characters is too long\n", length);
            return;
        }
        copy = std::make_unique<char[]>(length + 1);
        std::memcpy(copy.get(), text, length + 1);
    }
    geometry->text = std::move(copy);
    geometry->connections = geometry->text.get();
    if (!geometry->text) return;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float x_direction[3] = {1.0f, 0.0f, 0.0f};
    const float y_direction[3] = {0.0f, -1.0f, 0.0f};
    ghost_gex_set_geometry_text(geometry, geometry->text.get(), origin, x_direction, y_direction);
}

char* gex_GetGeometryText(gex_GEOMETRY* geometry) {
    gex_trace("gex_GetGeometryText\n");
    gex_check_type(geometry, gex_type_geometry);
    return geometry ? static_cast<char*>(geometry->connections) : nullptr;
}

// ---- vertices and connections

int gex_UpdateGeometryVertices(gex_GEOMETRY* geometry, const float* data, int vertex0, int count) {
    gex_trace("gex_UpdateGeometryVertices\n");
    gex_check_type(geometry, gex_type_geometry);
    const int f = floats_per_vertex(geometry, "gex_UpdateGeometryVertices");
    if (f < 1) return 0;
    return ghost_gex_update_geometry_vertices(geometry, data, vertex0, count, f);
}

void gex_GetGeometryVertices(gex_GEOMETRY* geometry, float* data, int vertex0, int count) {
    gex_check_type(geometry, gex_type_geometry);
    gex_trace("gex_GetGeometryVertices\n");
    const int f = floats_per_vertex(geometry, "gex_GetGeometryVertices");
    if (f < 1) return;
    ghost_gex_get_geometry_vertices(geometry, data, vertex0, count, f);
}

int gex_AddGeometryConnections(gex_GEOMETRY* geometry, const std::int32_t* data, int count, int polysize) {
    gex_trace("gex_AddGeometryConnections\n");
    gex_check_type(geometry, gex_type_geometry);
    return ghost_gex_add_geometry_connections(geometry, data, count, polysize, 0);
}

int gex_AddGeometryStrip(gex_GEOMETRY* geometry, const std::int32_t* data, int count, int polysize) {
    gex_trace("gex_AddGeometryStrip\n");
    gex_check_type(geometry, gex_type_geometry);
    return ghost_gex_add_geometry_connections(geometry, data, count, polysize, 1);
}
