// Reading a geometry file with many vertices through the 1994 library's
// reader into its emulated board (bytes of file per second), beside the
// current library's geometry reader on the same file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bgf_read_loop.h"
#include "many_vertices_file.h"
#include "board/default_board.h"
#include "board/earlier/earlier_board.h"
#include "lib94/api/objects.h"
#include "lib94/link/link94.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/library_state.h"
#include "lib94/reader/q2f_read.h"
#include "lib94/state/library_queries.h"

namespace {

void BM_Q2fRead1994(benchmark::State& state) {
    const std::string path = bench_support::write_many_vertices_file("gex_bench_q2f94.q2f", false);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    gex94::select_edition(gex94::Edition::L);
    board::install_earlier_default_board(board::Edition94::L);
    gex94::reset_library_state();
    gex94::reset_link();
    gex94::gex_Init("bench");
    if (board::EarlierBoard* b = board::earlier_default_board()) b->set_keep_records(false);
    for (auto _ : state) {
        gex94::gex_OBJECT* object = gex94::gex_NewObject();
        const bool read = gex94::gex_q2fRead(object, path.c_str());
        state.PauseTiming();
        if (!read) state.SkipWithError("the file was not read");
        // The host copy goes; the board keeps its own.
        object->hide(object);
        gex94::gex_DeleteObject(object);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    board::remove_default_boards();
    std::filesystem::remove(path);
}

void BM_Q2fReadCurrentLibrary(benchmark::State& state) {
    const std::string path = bench_support::write_many_vertices_file("gex_bench_q2f94.q2f", false);
    bench_support::read_with_bgf(state, path);
    std::filesystem::remove(path);
}

BENCHMARK(BM_Q2fRead1994)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Q2fReadCurrentLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
