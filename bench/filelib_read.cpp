// Reading large geometry files into the file library's model: a text file
// through the scanner and grammar, and a binary file through the block
// reader (bytes of file and vertices per second).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"
#include "support/block_writer.h"

namespace {

using test_support::block_writer;
using test_support::body;

constexpr int patches = 8;
constexpr int vertices_per_patch = 20000;
// 160000 vertices in either file. The 64-bit type leaves room for the product with the iteration
// count.
constexpr std::int64_t vertices = static_cast<std::int64_t>(patches) * vertices_per_patch;

// Polystrips of vertices with normals; the text file's lists are short
// enough for its parse stack, so each patch holds many small strips.
std::string make_text(const std::string& path) {
    std::string text = "XQR-WUM2\nOBJECT ( NAME = bench ) {\n";
    for (int p = 0; p < patches; ++p) {
        text += " PATCH ( VERTEX = NORMALS ) {\n";
        // 100 strips of 200 vertices a patch. vertices_per_patch must stay a multiple of 200, or
        // the file would hold fewer vertices than the rate counts.
        for (int s = 0; s < vertices_per_patch / 200; ++s) {
            text += "  POLYSTRIP {\n";
            for (int v = 0; v < 200; ++v) {
                // Numbers the vertices through the whole file. The three moduli differ so that the
                // coordinates do not repeat together: vertex 1000 is written as 23.25 61.5 -91.75,
                // followed by the normal 0 0 1.
                int i = p * vertices_per_patch + s * 200 + v;
                text += "   { " + std::to_string(i % 977) + ".25 " + std::to_string(i % 313) + ".5 -" +
                        std::to_string(i % 101) + ".75 0 0 1 }\n";
            }
            text += "  }\n";
        }
        text += " }\n";
    }
    text += "}\n";
    test_support::write_file(path, test_support::bytes(text.begin(), text.end()));
    return path;
}

std::string make_binary(const std::string& path) {
    // Six floats a vertex, position and normal, so 480000 bytes. The one body is written into each
    // of the patches.
    body points;
    for (int i = 0; i < vertices_per_patch * 6; ++i) points.f32(static_cast<float>(i % 977) * 0.25f);
    block_writer w;
    w.magic();
    w.begin(quf::id::header).leaf(quf::id::version, body().u8(2).u8(1)).end();
    w.begin(quf::id::object).leaf(quf::id::name, body().str("bench"));
    for (int p = 0; p < patches; ++p) {
        // The 0x01 here and the 0x01 added to vertex_first below belong together: the patch
        // announces normals, and the list's id says that its vertices carry them. Unlike the text
        // file, each patch holds a single strip of 20000 vertices.
        w.begin(quf::id::patch).leaf(quf::id::vertex, body().u8(0x01)).begin(quf::id::polystrip);
        w.leaf(quf::id::vertex_first + 0x01, points).end().end();
    }
    w.end().trailer();
    test_support::write_file(path, w.bytes_written());
    return path;
}

// Takes over the file at path: it is removed after the last iteration, so each run has to make its
// own.
void read_file(benchmark::State& state, const std::string& path) {
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        zefFile* file = nullptr;
        int code = zefGetFile(path.c_str(), &file);
        benchmark::DoNotOptimize(file);
        // Freeing the model is kept out of the timing, which covers reading alone.
        state.PauseTiming();
        // SkipWithError does not leave the loop body, so the lines below still run and the timer
        // is resumed.
        if (code != 0) state.SkipWithError("the file was not read");
        zefFreeFile(file);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["vertices"] =
        benchmark::Counter(static_cast<double>(state.iterations() * vertices), benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}

void BM_ParseTextFile(benchmark::State& state) {
    // The argument is evaluated before read_file starts its loop, so making the file is not timed.
    read_file(state, make_text((std::filesystem::temp_directory_path() / "gex_bench_filelib.w2m").string()));
}
BENCHMARK(BM_ParseTextFile)->Unit(benchmark::kMillisecond);

void BM_ReadBinaryFile(benchmark::State& state) {
    read_file(state, make_binary((std::filesystem::temp_directory_path() / "gex_bench_filelib.bgf").string()));
}
BENCHMARK(BM_ReadBinaryFile)->Unit(benchmark::kMillisecond);

}  // namespace
