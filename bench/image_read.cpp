// Reading a 256 x 256 image into a texmap on the emulated board, in bytes of
// file per second: TGA and SGI, uncompressed and run-length encoded. Each
// read includes the conversion to board texels and their upload.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_session.h"
#include "lib/load/readers/sgiread.h"
#include "lib/load/readers/tgaread.h"
#include "support/image_files.h"

namespace {

using test_support::bytes;

constexpr int side = 256;

// A picture with smooth areas (long runs) and noisy ones.
std::uint8_t channel(int x, int y, int k) {
    // Upper half: the value changes every 16 pixels, which gives the encoders long runs. At x = 40
    // and k = 1 it is 32 + 40 = 72; sums above 255 wrap, so x = 240 and k = 2 give 320 - 256 = 64.
    if (y < side / 2) return static_cast<std::uint8_t>((x / 16) * 16 + k * 40);
    // Lower half: neighbouring pixels differ, so run-length encoding gains little there.
    return static_cast<std::uint8_t>((x * 31 + y * 17 + k * 97) ^ (x * y));
}

// TGA keeps the three channels of a pixel side by side, so k is the innermost loop. Image type 2
// is uncompressed true colour and 10 its run-length form.
bytes tga_bytes(bool run_length) {
    bytes pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int k = 0; k < 3; ++k) pixels.push_back(channel(x, y, k));
    const test_support::tga_spec s = test_support::tga(run_length ? 10 : 2, 24, side, side);
    return test_support::tga_file(s, run_length ? test_support::tga_run_length(pixels, 3, side) : pixels);
}

// SGI keeps each channel as a whole plane, so k is the outermost loop here.
bytes sgi_bytes(bool run_length) {
    bytes planes;
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) planes.push_back(channel(x, y, k));
    test_support::sgi_spec s;
    // Two header bytes as one big-endian number: the high byte is 1 for run-length and 0 for
    // verbatim, and the low byte is one byte per channel. Hence 257 = 256 + 1.
    s.storage = run_length ? 257 : 1;
    s.x = s.y = side;
    s.z = 3;
    return test_support::sgi_file(s, planes);
}

void read_image(benchmark::State& state, gex_node* (*reader)(const char*), const bytes& contents, const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    test_support::write_file(path, contents);
    // Has to exist before the first read, because the reader uploads its texels to the board.
    bench_support::Session session;
    for (auto _ : state) {
        gex_node* map = reader(path.c_str());
        // Leaves the loop at once, so that a null map is never passed on to be deleted.
        if (!map) {
            state.SkipWithError("the read failed");
            break;
        }
        // Runs within the timing, so the rates include deleting the texmap.
        gex_DeleteTexmap(static_cast<gex_TEXMAP*>(map));
    }
    // Counts the bytes of the file as stored. A run-length file can be smaller for the same
    // picture, so its rate is not a rate of pixels.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * contents.size()));
    std::filesystem::remove(path);
}

void TgaUncompressed(benchmark::State& state) { read_image(state, gex_tgaRead, tga_bytes(false), "gex_bench_image.tga"); }
void TgaRunLength(benchmark::State& state) { read_image(state, gex_tgaRead, tga_bytes(true), "gex_bench_rle.tga"); }
void SgiVerbatim(benchmark::State& state) { read_image(state, gex_sgiRead, sgi_bytes(false), "gex_bench_image.rgb"); }
void SgiRunLength(benchmark::State& state) { read_image(state, gex_sgiRead, sgi_bytes(true), "gex_bench_rle.rgb"); }

BENCHMARK(TgaUncompressed);
BENCHMARK(TgaRunLength);
BENCHMARK(SgiVerbatim);
BENCHMARK(SgiRunLength);

}  // namespace
