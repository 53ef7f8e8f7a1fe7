// One interactive camera step: the pose recorded, the flight computed and
// the head DCS flushed to the emulated board.
#include <benchmark/benchmark.h>

#include "apps/soar/camera.h"
#include "viewer_rig.h"

namespace {

void BM_InteractiveCameraStep(benchmark::State& state) {
    bench_support::ViewerRig rig(640, 480);
    soar::set_keyrate_kbd(0.3f, 0.3f);
    soar::camera_move_kbd(rig.eye, "", "", 0.01f);
    soar::viewer().camera.z_velocity = 0.3f;
    soar::viewer().camera.yaw_velocity = 0.1f;
    for (auto _ : state) soar::camera_move_kbd(rig.eye, "", "", 0.01f);
    state.SetItemsProcessed(state.iterations());
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InteractiveCameraStep);

}  // namespace
