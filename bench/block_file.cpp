// Throughput of the block-file machinery on a 50 MB file made at start: the
// shared walk, words and floats through the buffered reader, and a plain
// fread of the same file for comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/load/binary/bfread.h"
#include "lib/load/binary/quf_walk.h"
#include "support/block_writer.h"

namespace {

using test_support::block_writer;
using test_support::body;

// Writes the file on construction, takes its size from the disk and removes it when the program
// ends.
struct bench_file {
    std::string path;
    std::size_t size = 0;
    bench_file() {
        path = (std::filesystem::temp_directory_path() / "gex_bench_block_file.bgf").string();
        block_writer w;
        w.magic();
        body vertices;  // 1000 vertices with normals: 24000 bytes
        // Six floats a vertex, three of position and three of normal, four bytes each: 1000 * 24 =
        // 24000 bytes.
        for (int i = 0; i < 6000; ++i) vertices.f32(static_cast<float>(i) * 0.5f);
        body connections;
        for (int i = 0; i < 3000; ++i) connections.i32(i);
        const std::size_t target = 50u * 1024 * 1024;
        // A running estimate, needed only to end the loop. Each object adds 20 * 36030 + 20 =
        // 720620 bytes, so 73 objects pass the target of 52428800. The rates use the size read
        // from disk instead.
        std::size_t written = 8;
        while (written < target) {
            w.begin(quf::id::object).leaf(quf::id::name, body().str("object"));
            for (int p = 0; p < 20; ++p) {
                // The patch and the pmesh are both opened here and closed by the two ends of the
                // next line; the object stays open until its 20 patches are written.
                w.begin(quf::id::patch).leaf(quf::id::vertex, body().u8(1)).begin(quf::id::pmesh);
                w.leaf(0x81, vertices).leaf(quf::id::connection_list, connections).end().end();
            }
            w.end();
            written += 20 * (24000 + 12000 + 30) + 20;
        }
        w.trailer();
        test_support::write_file(path, w.bytes_written());
        size = std::filesystem::file_size(path);
    }
    ~bench_file() { std::filesystem::remove(path); }
};

// The local static is built by the first call, and later calls give the same file.
const bench_file& file() {
    static bench_file f;
    return f;
}

// Made before any benchmark runs, so that no timing includes it.
const bench_file& made_at_start = file();

// Descends into every container and reads every leaf's words, as a reader
// that uses its data does.
struct word_reader : quf::visitor {
    // Must be the handle that the walk's source was made from, since the leaf words are read at
    // the walk's current place in the file.
    bfFile* f;
    std::uint64_t sum = 0;
    explicit word_reader(bfFile* file) : f(file) {}
    quf::flow on_block(quf::source& in, const quf::block& b, quf::context, quf::action) override {
        // A block whose id has an inner context is a container and is walked with this same
        // visitor, so the sum runs on through all depths.
        if (auto inner = quf::context_of(b.id)) {
            quf::walk_container(in, quf::reader::geometry, *inner, b, *this);
        } else {
            // Reads whole words only: the one-byte vertex leaf gives none, and a leaf of 10 bytes
            // would give two words and leave two bytes unread. The unsigned sum may wrap without
            // harm.
            for (std::uint32_t i = 0; i + 4 <= b.length; i += 4) sum += static_cast<std::uint32_t>(bfReadInt32(f));
        }
        return quf::flow::next;
    }
};

// Descends into every container and skips the leaves.
struct skipper : quf::visitor {
    std::uint64_t blocks = 0;
    quf::flow on_block(quf::source& in, const quf::block& b, quf::context, quf::action) override {
        ++blocks;
        // For a leaf nothing is read here; returning next leaves it to the walk to pass over its
        // bytes.
        if (auto inner = quf::context_of(b.id)) quf::walk_container(in, quf::reader::geometry, *inner, b, *this);
        return quf::flow::next;
    }
};

// The file is opened anew in each iteration, so opening it and checking its magic are part of the
// time.
void BM_WalkSkippingLeaves(benchmark::State& state) {
    for (auto _ : state) {
        bf_file_ptr f(bfOpenFile(file().path.c_str(), 16384, 1));
        quf::bf_source in(f.get());
        quf::check_magic(in, quf::magic);
        skipper v;
        quf::walk_file(in, quf::reader::geometry, v);
        benchmark::DoNotOptimize(v.blocks);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file().size));
}

void BM_WalkReadingLeafWords(benchmark::State& state) {
    for (auto _ : state) {
        bf_file_ptr f(bfOpenFile(file().path.c_str(), 16384, 1));
        quf::bf_source in(f.get());
        quf::check_magic(in, quf::magic);
        word_reader v(f.get());
        quf::walk_file(in, quf::reader::geometry, v);
        benchmark::DoNotOptimize(v.sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file().size));
}

// Ignores the block structure and reads the file from its first byte as plain words. The
// benchmark's argument goes to bfOpenFile: 1 reads words as stored, 0 swaps their bytes.
void BM_ReadInt32(benchmark::State& state) {
    // Rounds down, so up to three bytes at the end of the file are left unread and uncounted.
    const std::size_t words = file().size / 4;
    for (auto _ : state) {
        bf_file_ptr f(bfOpenFile(file().path.c_str(), 16384, static_cast<int>(state.range(0))));
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < words; ++i) sum += static_cast<std::uint32_t>(bfReadInt32(f.get()));
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * words * 4));
}

void BM_ReadFloat32(benchmark::State& state) {
    const std::size_t words = file().size / 4;
    for (auto _ : state) {
        bf_file_ptr f(bfOpenFile(file().path.c_str(), 16384, static_cast<int>(state.range(0))));
        float sum = 0;
        // Ids, lengths and connection indices are read as floats too, so the sum has no meaning
        // and may even be infinite or not a number. It only keeps the reads from being optimized
        // away.
        for (std::size_t i = 0; i < words; ++i) sum += bfReadFloat32(f.get());
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * words * 4));
}

void BM_ReadInt32Block(benchmark::State& state) {
    const std::size_t words = file().size / 4;
    // Allocated once, outside the timing; the argument is the number of words fetched by each
    // call.
    std::vector<std::uint32_t> chunk(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        bf_file_ptr f(bfOpenFile(file().path.c_str(), 16384, 1));
        // Takes full chunks only. With 25000 words and chunks of 10000, two calls are made and the
        // last 5000 words are left; the byte count below rounds the same way.
        for (std::size_t done = 0; done + chunk.size() <= words; done += chunk.size())
            bfReadInt32Block(f.get(), chunk.data(), static_cast<std::uint32_t>(chunk.size()));
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (words / chunk.size()) * chunk.size() * 4));
}

void BM_PlainFread(benchmark::State& state) {
    // The same 16384 that the other benchmarks pass to bfOpenFile, to keep the comparison even.
    std::vector<char> buffer(16384);
    for (auto _ : state) {
        std::FILE* f = std::fopen(file().path.c_str(), "rb");
        std::size_t total = 0, got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) total += got;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file().size));
}

BENCHMARK(BM_WalkSkippingLeaves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkReadingLeafWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadInt32)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);  // as stored, byte-swapped
BENCHMARK(BM_ReadFloat32)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadInt32Block)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFread)->Unit(benchmark::kMillisecond);

}  // namespace
