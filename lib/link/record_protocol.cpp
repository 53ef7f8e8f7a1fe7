/*
 * Writes a vertex header of 40 bytes; each call returns the position behind its word, so the order
 * of the calls alone fixes the layout.
 */
#include "lib/link/record_protocol.h"

#include "lib/link/endian.h"

namespace hyl {

std::uint8_t* put_vertex_header(std::uint8_t* dest, const VertexHeader& h) {
    dest = put_int32(dest, h.geometry);
    dest = put_int32(dest, h.first_vertex);
    dest = put_int32(dest, h.vertex_count);
    dest = put_int32(dest, h.floats_per_vertex);
    dest = put_int32(dest, h.record_count);
    dest = put_int32(dest, h.vertex_type);
    dest = put_int32(dest, h.word6);
    dest = put_int32(dest, h.geometry_vertices);
    dest = put_float32(dest, h.scale);
    return put_int32(dest, 0);
}

}  // namespace hyl
