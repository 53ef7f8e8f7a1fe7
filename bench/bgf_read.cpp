// Reading a geometry file with many vertices through the geometry reader
// into the library and the emulated board (bytes of file per second), with
// and without the length scaling that a HEADER's unit brings.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bgf_read_loop.h"
#include "many_vertices_file.h"

namespace {

void read_file(benchmark::State& state, bool scaled) {
    const std::string path =
        bench_support::write_many_vertices_file(scaled ? "gex_bench_bgf_scaled.bgf" : "gex_bench_bgf.bgf", scaled);
    bench_support::read_with_bgf(state, path);
    std::filesystem::remove(path);
}

void BM_BgfReadAsStored(benchmark::State& state) { read_file(state, false); }
void BM_BgfReadScaled(benchmark::State& state) { read_file(state, true); }

BENCHMARK(BM_BgfReadAsStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BgfReadScaled)->Unit(benchmark::kMillisecond);

}  // namespace
