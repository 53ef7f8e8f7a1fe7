#pragma once
// The current library's geometry reader on one file through a booted twin
// board: the measured loop that its own benchmark and the 1994 reader's share.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_session.h"
#include "lib/core/node_edit.h"
#include "lib/core/node_registry.h"
#include "lib/load/readers/bgfread.h"

namespace bench_support {

// Reads the file once per iteration, freeing what it made outside the timing;
// counts the file's bytes.
inline void read_with_bgf(benchmark::State& state, const std::string& path) {
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    Session session;
    for (auto _ : state) {
        gex_node* object = gex_bgfRead(path.c_str());
        benchmark::DoNotOptimize(object);
        state.PauseTiming();
        if (!object) state.SkipWithError("the file was not read");
        std::vector<gex_node*> left = gex::registered_nodes();
        for (auto it = left.rbegin(); it != left.rend(); ++it) free_node(*it);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace bench_support
