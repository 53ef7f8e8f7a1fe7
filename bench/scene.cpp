// Host cost of the scene library through the emulated board with its twin
// model: creating, flushing and deleting nodes, and one frame as the number
// of DCSs flushed per frame grows.
#include <benchmark/benchmark.h>

#include "bench_session.h"

#include <memory>
#include <vector>

#include "board/default_board.h"
#include "board/twin_board.h"
#include "lib/core/library_globals.h"
#include "lib/core/node_init.h"
#include "lib/core/node_registry.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"
#include "lib/link/ghost_requests.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/linkio.h"

namespace {

using bench_support::Session;

// The node is deleted in the same pass that creates it, so the number of live nodes does not grow
// with the iteration count.
void CreateFlushDeleteDcs(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        gex_DCS* dcs = gex_NewDCS();
        gex_FlushDCS(dcs);
        gex_DeleteDCS(dcs);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(CreateFlushDeleteDcs);

// The object and material are created once, before the loop, so the time covers repeated flushes
// of a single instance only.
void FlushInstance(benchmark::State& state) {
    Session session;
    gex_INSTANCE* inst = gex_NewInstance();
    inst->object = gex_NewObject();
    inst->f_material = gex_NewMaterial();
    for (auto _ : state) gex_FlushInstance(inst);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(FlushInstance);

// Builds one root with count child DCSs, each carrying an instance, outside the timed loop. Items
// are flushed DCSs and not frames: 10 passes with 100 DCSs count as 1000 items.
void FrameWithFlushedDcss(benchmark::State& state) {
    Session session;
    const int count = static_cast<int>(state.range(0));
    gex_DCS* root = gex_NewDCS();
    gex_AddDCSToScene(root);
    std::vector<gex_DCS*> dcss;
    for (int i = 0; i < count; ++i) {
        gex_DCS* dcs = gex_NewDCS();
        gex_AddDCSToDCS(root, dcs);
        gex_AddInstanceToDCS(dcs, gex_NewInstance());
        dcss.push_back(dcs);
    }
    float t = 0;
    for (auto _ : state) {
        t += 1.0f;
        for (gex_DCS* dcs : dcss) {
            // The value of t changes with each pass, so a DCS is flushed with a different matrix
            // from the one it had in the previous frame.
            dcs->matrix[3][0] = t;
            gex_FlushDCS(dcs);
        }
        gex_DrawScene();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
    state.counters["dcss"] = count;
}
BENCHMARK(FrameWithFlushedDcss)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
