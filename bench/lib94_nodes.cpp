// Host cost of the 1994 library through the emulated board of its dialect:
// creating, flushing and deleting nodes, and one frame (every DCS flushed,
// one draw and its acknowledgement) as the number of DCSs grows.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "board/default_board.h"
#include "board/earlier/earlier_board.h"
#include "lib94/link/ghost_requests.h"
#include "lib94/link/link94.h"
#include "lib94/link/remote_ops.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_creation.h"

namespace {

using namespace gex94;

// Edition D on a running board that keeps no records.
class Session94 {
public:
    // Library state and link are cleared before the scene is set up, and the board is already
    // running when initPorts turns to it. gex_ok_flag is set by hand, as no boot takes place here.
    Session94()
        : station_(0x150, board::ActionList::earlier, [](board::LinkAdapter& adapter, board::ActionList) {
              return std::unique_ptr<board::HyperloomBoard>(std::make_unique<board::EarlierBoard>(adapter));
          }) {
        reset_library_state();
        reset_link();
        gex_init_scene();
        gex_ok_flag = 1;
        station_.board().start_running();
        station_.board().set_keep_records(false);
        initPorts(0x150);
    }
    // Waits for the draw to be acknowledged while station_, destroyed after this body, still has
    // its board.
    ~Session94() { ghost_gex_wait_draw_scene_complete(); }
    Session94(const Session94&) = delete;
    Session94& operator=(const Session94&) = delete;

private:
    board::EmulatedBoard station_;
};

// Size, type and init function must all name the same kind of node; the cast relies on it.
gex_DCS* new_dcs() {
    return static_cast<gex_DCS*>(new_node(node_size(gex94_type_dcs), gex94_type_dcs, gex_init_dcs));
}

// One item is a whole life of a node: created, flushed once and freed, all within the timing.
void CreateFlushDeleteDcs(benchmark::State& state) {
    Session94 session;
    for (auto _ : state) {
        gex_DCS* dcs = new_dcs();
        dcs->flush(dcs);
        free_node(dcs);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(CreateFlushDeleteDcs);

void FlushView(benchmark::State& state) {
    Session94 session;
    // The view is made once and flushed unchanged, so creation stays out of the time.
    gex_node* view = new_node(node_size(gex94_type_view), gex94_type_view, gex_init_view);
    for (auto _ : state) view->flush(view);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (node_size(gex94_type_view) - 32));
    free_node(view);
}
BENCHMARK(FlushView);

void FrameWithDcss(benchmark::State& state) {
    Session94 session;
    std::vector<gex_DCS*> dcss;
    for (int i = 0; i < state.range(0); ++i) dcss.push_back(new_dcs());
    for (auto _ : state) {
        for (gex_DCS* d : dcss) {
            // Moves one matrix element each frame, so that no two flushes of a DCS send the same
            // matrix.
            d->matrix[3][0] += 1.0f;
            d->flush(d);
        }
        ghost_gex_draw_scene(0);
        // Waiting here keeps one draw outstanding at most; the next frame's flushes start after
        // the acknowledgement.
        ghost_gex_wait_draw_scene_complete();
    }
    // Items are DCS flushes and not frames: with 1000 DCSs one frame counts as 1000, so the item
    // rate shows how the cost of the draw is spread.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    // The nodes are freed while the session, declared before them, still has its board.
    for (gex_DCS* d : dcss) free_node(d);
}
BENCHMARK(FrameWithDcss)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
