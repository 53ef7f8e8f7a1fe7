// Matrix products and inversions per second: the per-frame cost of moving DCSs.
#include <benchmark/benchmark.h>

#include "lib/core/matrix.h"

namespace {

// Fills a general transform, two rotations with an uneven scale and a translation, for both
// benchmarks. Callers pass uninitialised matrices, so gex_IdMatrix has to come first.
void make_transform(gex_MATRIX m) {
    gex_IdMatrix(m);
    gex_Rotate(m, 30.0f, 0);
    gex_Rotate(m, 45.0f, 1);
    gex_Scale(m, 1.5f, 2.0f, 0.5f);
    gex_Translate(m, 10.0f, -3.0f, 4.0f);
}

void BM_Concat(benchmark::State& state) {
    gex_MATRIX a, b, product;
    make_transform(a);
    make_transform(b);
    for (auto _ : state) {
        gex_Concat(product, a, b);
        // The inputs stay the same on each pass; these two calls make the compiler assume the
        // result is used, so the work is not dropped or moved out of the loop.
        benchmark::DoNotOptimize(product);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Concat);

void BM_Invert(benchmark::State& state) {
    gex_MATRIX m, inverse;
    make_transform(m);
    for (auto _ : state) {
        gex_Invert(inverse, m);
        benchmark::DoNotOptimize(inverse);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Invert);

}  // namespace
