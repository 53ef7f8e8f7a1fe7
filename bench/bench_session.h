/*
 * Declaring one Session gives a benchmark clean library globals, a running board and an open link
 * device. The resets come before the scene is set up, and the board runs before the device is
 * opened on it.
 */
#pragma once
// soar talking to a booted twin-model board that keeps no records, for the
// benchmarks that measure the host side through the emulated board.
#include <memory>

#include "board/default_board.h"
#include "board/twin_board.h"
#include "lib/core/library_globals.h"
#include "lib/core/node_init.h"
#include "lib/core/node_registry.h"
#include "lib/core/scene.h"
#include "lib/link/ghost_requests.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/linkio.h"

namespace bench_support {

class Session {
public:
    Session()
        : station_(0x150, board::ActionList::current, [](board::LinkAdapter& adapter, board::ActionList list) {
              return std::make_unique<board::TwinBoard>(adapter, list, board::ImageDialect::soar);
          }) {
        gex::reset_library_globals();
        gex::reset_node_registry();
        gex::reset_remote_layer();
        hyl::reset_session();
        gex_init_scene(&the_scene);
        station_.board().start_running();
        station_.board().set_keep_records(false);
        QTV_device = protocol_init("150");
        protocol_control(QTV_device.get(), hyl::link_framed_fifo);
    }
    // Waits for the scene while the device still exists. The board, being a member, goes after
    // this body and so outlives the device.
    ~Session() {
        gex_WaitSceneComplete();
        QTV_device.reset();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The cast holds because the factory given to station_ makes a TwinBoard.
    board::TwinBoard& board() { return static_cast<board::TwinBoard&>(station_.board()); }

private:
    board::EmulatedBoard station_;
};

}  // namespace bench_support
