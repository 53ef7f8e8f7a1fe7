// Host throughput of the command interface into the emulated renderer board:
// commands that need no answer, commands that wait for one, and texels.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "cmdif/cmdif.h"
#include "cmdif_session.h"

namespace {

using Session = bench_support::CmdifSession;

// The matrix pair is rotated before each write, so the time covers the host's matrix arithmetic as
// well as the command.
void MatrixWrites(benchmark::State& state) {
    Session session;
    cmdif::QOBinstance* in = cmdif::QOBcreateInstance();
    for (auto _ : state) {
        cmdif::matRotatePair(in->matrix, in->inverse, 1, 1);
        cmdif::QOBwriteMatrix(in);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (8 + 64));
    delete in;
}

// A render every 40 commands, as a demonstration's frame loop does.
void FramesOfInstanceWrites(benchmark::State& state) {
    Session session;
    cmdif::QOBinstance* in = cmdif::QOBcreateInstance();
    std::int64_t commands = 0;
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) cmdif::QOBwriteInstance(in);
        cmdif::QOBrenderScene();
        // 40 instance writes and one render, so the rate is in commands and not in frames.
        commands += 41;
    }
    state.SetItemsProcessed(commands);
    delete in;
}

// Each read has to wait for the board's answer, so this measures round trips rather than the rate
// at which commands can be queued.
void WaitedReads(benchmark::State& state) {
    Session session;
    cmdif::QOBinstance* in = cmdif::QOBcreateInstance();
    for (auto _ : state) cmdif::QOBreadInstance(in);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    delete in;
}

void Texels(benchmark::State& state) {
    Session session;
    const std::int32_t side = static_cast<std::int32_t>(state.range(0));
    // Filled once, outside the timing. The size is widened before the multiplication, and each
    // texel takes four bytes: a side of 64 makes 16384 bytes an upload, a side of 256 makes
    // 262144.
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(side) * side, 0x80FF40u);
    for (auto _ : state) benchmark::DoNotOptimize(cmdif::QOBloadTextureData(texels.data(), side, side, 0, "bench"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 4);
}

BENCHMARK(MatrixWrites);
BENCHMARK(FramesOfInstanceWrites);
BENCHMARK(WaitedReads);
BENCHMARK(Texels)->Arg(64)->Arg(256);

}  // namespace
