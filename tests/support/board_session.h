#pragma once
// A booted link on an emulated board with its twin model, for one build.
// Free of the test framework, so that the fuzz targets use it too.
#include <memory>
#include <vector>

#include "apps/soar/emulated_board.h"
#include "board/default_board.h"
#include "board/twin_board.h"
#include "lib/core/build_profile.h"
#include "lib/core/library_globals.h"
#include "lib/core/node_edit.h"
#include "lib/core/node_init.h"
#include "lib/core/node_registry.h"
#include "lib/core/nodes.h"
#include "lib/core/warn.h"
#include "lib/link/ghost_requests.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/linkio.h"
#include "platform/clock.h"

namespace test_support {

using soar::action_list_for;
using soar::dialect_for;
using soar::twin_factory;

inline void reset_library_state() {
    gex::reset_library_globals();
    gex::reset_node_registry();
    gex::reset_remote_layer();
    hyl::reset_session();
    gex_WarningLevel = 0;
    gex_SetWarnLogFile(nullptr);
}

// The library in one build, its scene record initialised, talking to a
// twin-model board that is already booted (link in FIFO mode).
class TwinSession {
public:
    explicit TwinSession(gex::Build b)
        : build_(b), scoped_clock_(clock_),
          station_(std::make_unique<board::EmulatedBoard>(0x150, action_list_for(b), twin_factory(b))) {
        reset_library_state();
        gex_init_scene(&the_scene);
        board().start_running();
        QTV_device = protocol_init("150");
        protocol_control(QTV_device.get(), hyl::link_framed_fifo);
    }
    ~TwinSession() {
        // Whatever a test left alive goes the ordinary way, lists and all.
        std::vector<gex_node*> left = gex::registered_nodes();
        for (auto it = left.rbegin(); it != left.rend(); ++it) free_node(*it);
        QTV_device.reset();
        station_.reset();
        reset_library_state();
    }
    TwinSession(const TwinSession&) = delete;
    TwinSession& operator=(const TwinSession&) = delete;

    board::TwinBoard& board() { return static_cast<board::TwinBoard&>(station_->board()); }

private:
    gex::ScopedBuild build_;
    platform::SteppingClock clock_;
    platform::ScopedClock scoped_clock_;
    std::unique_ptr<board::EmulatedBoard> station_;
};

}  // namespace test_support
