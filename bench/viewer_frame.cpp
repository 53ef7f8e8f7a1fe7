// Host cost of one frame of the viewer on the example scene as the number
// of moving objects grows: camera step, draw request and the per-frame
// effects (the moved DCSs go out in one articulation batch), against the
// emulated board. Items are frames.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/soar/soar.h"
#include "board/default_board.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/program_context.h"
#include "support/temp_dir.h"
#include "support/viewer_reset.h"

namespace {

void FrameWithMovingObjects(benchmark::State& state) {
    test_support::temp_dir dir;
    test_support::copy_examples(dir.path());
    test_support::scoped_cwd here(dir.path());
    {
        std::ofstream scene("bench.scn");
        scene << "STATIC cube 2  0 0 0  0 45 0\n";
        for (int i = 0; i < state.range(0); ++i) scene << "DYNAMIC cube 0.5 fly.spl " << (i % 10) * 0.1 << " 0.01\n";
    }
    board::install_default_board(board::ActionList::current);
    platform::NoKeyboard keyboard;
    platform::AbsentMouse mouse;
    platform::ProgramContext program({"soar", "bench.scn"},
                                     platform::Environment::from_list({{"gexarg", "video~vga"}}), keyboard, mouse);
    // The loading talks a lot; the frames do not.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    soar::s_cheesy* list = soar::start_soar(gex::Build::soar, program);
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(null);
    ::close(saved);
    for (auto _ : state) soar::soar_frame(program, list);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    test_support::reset_viewer_and_library();
}
BENCHMARK(FrameWithMovingObjects)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
