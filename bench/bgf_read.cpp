// Reading a geometry file with many vertices through the geometry reader
// into the library and the emulated board (bytes of file per second), with
// and without the length scaling that a HEADER's unit brings.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_session.h"
#include "lib/core/node_edit.h"
#include "lib/core/node_registry.h"
#include "lib/load/readers/bgfread.h"
#include "support/block_writer.h"

namespace {

using test_support::block_writer;
using test_support::body;

// One object of `patches` pmeshes, each 20000 vertices with normals and 2-D
// texture coordinates (32 bytes each) and 20000 triangles.
std::string make_file(const char* name, bool scaled) {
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

void free_all_nodes() {
    std::vector<gex_node*> left = gex::registered_nodes();
    for (auto it = left.rbegin(); it != left.rend(); ++it) free_node(*it);
}

void read_file(benchmark::State& state, bool scaled) {
    const std::string path = make_file(scaled ? "gex_bench_bgf_scaled.bgf" : "gex_bench_bgf.bgf", scaled);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    bench_support::Session session;
    for (auto _ : state) {
        gex_node* object = gex_bgfRead(path.c_str());
        benchmark::DoNotOptimize(object);
        state.PauseTiming();
        if (!object) state.SkipWithError("the file was not read");
        free_all_nodes();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    std::filesystem::remove(path);
}

void BM_BgfReadAsStored(benchmark::State& state) { read_file(state, false); }
void BM_BgfReadScaled(benchmark::State& state) { read_file(state, true); }

BENCHMARK(BM_BgfReadAsStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BgfReadScaled)->Unit(benchmark::kMillisecond);

}  // namespace
