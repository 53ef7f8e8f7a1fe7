// Texel packing: source texels converted into board words per second, for the
// grey (1-byte), colour (3-byte) and colour-with-alpha (4-byte) sources.
#include <benchmark/benchmark.h>

#include "lib/core/nodes.h"
#include "lib/core/texel_packing.h"

#include <cstdint>
#include <vector>

namespace {

void BM_ExplodeTexels(benchmark::State& state) {
    const int bytes_per_texel = static_cast<int>(state.range(0));
    const int count = static_cast<int>(worst_case_texel_count);
    std::vector<std::uint8_t> source(std::size_t(count) * bytes_per_texel);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 37 + 11);
    gex_TEXMAP texmap{};
    texmap.bits_per_texel = bytes_per_texel;
    std::uint32_t* staging = worst_case_texels();
    for (auto _ : state) {
        gex_explodeTexels(&texmap, staging, source.data(), count, 1, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * std::int64_t(source.size()));
}
BENCHMARK(BM_ExplodeTexels)->Arg(1)->Arg(3)->Arg(4);

}  // namespace
