// Reading a geometry file with many vertices through the geometry reader
// into the library and the emulated board (bytes of file per second), with
// and without the length scaling that a HEADER's unit brings.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_session.h"
#include "many_vertices_file.h"
#include "lib/core/node_edit.h"
#include "lib/core/node_registry.h"
#include "lib/load/readers/bgfread.h"

namespace {

void free_all_nodes() {
    std::vector<gex_node*> left = gex::registered_nodes();
    for (auto it = left.rbegin(); it != left.rend(); ++it) free_node(*it);
}

void read_file(benchmark::State& state, bool scaled) {
    const std::string path =
        bench_support::write_many_vertices_file(scaled ? "gex_bench_bgf_scaled.bgf" : "gex_bench_bgf.bgf", scaled);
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
