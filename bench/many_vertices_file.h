#pragma once
// The geometry file of the reading benchmarks: one object of eight pmeshes,
// each 20000 vertices with normals and 2-D texture coordinates (32 bytes
// each) and 20000 triangles, a layout that every block-file reader takes.
#include <filesystem>
#include <string>

#include "support/block_writer.h"

namespace bench_support {

// Writes the file into the temporary directory; `scaled` adds a HEADER with
// the unit INCH and SCALE 2.
inline std::string write_many_vertices_file(const char* name, bool scaled) {
    using test_support::block_writer;
    using test_support::body;
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    constexpr int vertices_per_patch = 20000;
    body vertices;
    for (int i = 0; i < vertices_per_patch * 8; ++i) vertices.f32(static_cast<float>(i % 977) * 0.25f);
    body triangles;
    for (int i = 0; i < vertices_per_patch * 3; ++i) triangles.i32(i % vertices_per_patch);
    block_writer w;
    w.magic();
    if (scaled)
        w.begin(quf::id::header).leaf(quf::id::unit, body().u8(0)).leaf(quf::id::scale, body().f32(2)).end();
    w.begin(quf::id::object).leaf(quf::id::name, body().str("bench"));
    for (int p = 0; p < 8; ++p) {
        w.begin(quf::id::patch).leaf(quf::id::vertex, body().u8(0x09)).begin(quf::id::pmesh);
        w.leaf(quf::id::vertex_first + 0x09, vertices).leaf(quf::id::connection_list, triangles).end().end();
    }
    w.end().trailer();
    test_support::write_file(path, w.bytes_written());
    return path;
}

}  // namespace bench_support
