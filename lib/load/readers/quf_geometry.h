#pragma once
// The geometry blocks of a block file (POLYGON, TRISTRIP, POLYSTRIP, PMESH,
// SPHERELIST, LINE, TEXT) as the geometry reader and the combined reader of
// soard to soark both read them: vertices, spheres, connections, strips,
// dice and text into one geometry node. Each reader keeps its own words.
#include <cstdint>

#include "lib/core/nodes.h"
#include "lib/core/node_types.h"
#include "lib/load/binary/bfread.h"
#include "lib/load/binary/quf_walk.h"
#include "lib/load/older/gexread.h"

namespace quf {

// A reader's messages: `say` prints one of the formats with its values.
struct geometry_messages {
    void (*say)(const char* format, ...);
    const char* unrecognized;       // block id, place
    const char* bad_header;         // header word
    const char* too_short;          // block id
    const char* vertices_again;
    const char* wrong_vertices;     // the block's flags, the surface's
    const char* vertices_short;
    const char* connections_short;
    const char* strip_kind;         // kind; the three strip formats are null for a reader without strip lists
    const char* strip_count;
    const char* strip_memory;
    const char* string_again;
    const char* string_memory;
};

constexpr std::int32_t geo_type_of(std::uint16_t block_id) {
    switch (block_id) {
    case id::polygon: return gex_geo_type_polygon;
    case id::tristrip: return gex_geo_type_tristrip;
    case id::polystrip: return gex_geo_type_polystrip;
    case id::pmesh: return gex_geo_type_pmesh;
    case id::spherelist: return gex_geo_type_spheres;
    case id::line: return gex_geo_type_polyline;
    default: return gex_geo_type_string;
    }
}

// Reads the children of geometry block `b` into `geometry`, whose geometry
// type is set; vertex blocks must carry `vertex_flags`. The caller flushes
// and links the geometry.
template <class File>
void read_geometry_block(File* file, source& in, reader who, const block& b, gex_GEOMETRY* geometry,
                         std::int8_t vertex_flags, const geometry_messages& m);

extern template void read_geometry_block<bfFile>(bfFile*, source&, reader, const block&, gex_GEOMETRY*, std::int8_t,
                                                 const geometry_messages&);
extern template void read_geometry_block<q2fFile>(q2fFile*, source&, reader, const block&, gex_GEOMETRY*,
                                                  std::int8_t, const geometry_messages&);

}  // namespace quf
