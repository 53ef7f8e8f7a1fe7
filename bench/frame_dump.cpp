// A 640 x 480 frame dump read back from the emulated board and written as a
// TGA file, plain and anti-aliased (five passes).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "apps/soar/frame_dump.h"
#include "support/temp_dir.h"
#include "viewer_rig.h"

namespace {

// The dump's progress lines go nowhere while it is timed; the report still
// reaches the standard output afterwards.
class QuietStdout {
public:
    QuietStdout() : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

void BM_FrameDump(benchmark::State& state) {
    const int antialias = static_cast<int>(state.range(0));
    test_support::temp_dir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    {
        bench_support::ViewerRig rig(640, 480);
        QuietStdout quiet;
        for (auto _ : state) {
            soar::dump_frame_buffer(rig.eye, 640, 480, antialias);
            state.PauseTiming();
            std::filesystem::remove("dump" + std::to_string(soar::viewer().dump.dumped_frames - 1) + ".tga");
            state.ResumeTiming();
        }
    }
    std::filesystem::current_path(previous);
    state.counters["dumps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * (640 * 480 * 3 + 18));
}
BENCHMARK(BM_FrameDump)->Arg(0)->Arg(1)->ArgName("antialias")->Unit(benchmark::kMillisecond);

}  // namespace
