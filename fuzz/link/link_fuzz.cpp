// The host side of the board link fed with arbitrary board replies: an
// adapter on the port bus hands the input out as received bytes and takes
// whatever the host sends, while the host creates and flushes nodes, draws,
// reads pixels and asks for an intersection. A fatal link or protocol error
// leaves through the program's exit path, which is the specified answer to a
// broken board: such an input ends there and is no finding.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lib/core/library_globals.h"
#include "lib/core/library_queries.h"
#include "lib/core/node_init.h"
#include "lib/core/node_lists.h"
#include "lib/core/node_registry.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/warn.h"
#include "lib/link/gex_host.h"
#include "lib/link/ghost_requests.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/linkio.h"
#include "platform/clock.h"
#include "platform/exit.h"
#include "link/reply_adapter.h"
#include "platform/port_bus.h"

namespace {

constexpr platform::Port base = 0x150;

using fuzz_link::expected_exit;
using fuzz_link::leave_input;
using fuzz_link::reply_adapter;

void reset_host() {
    gex::reset_library_globals();
    gex::reset_node_registry();
    gex::reset_remote_layer();
    hyl::reset_session();
    gex_WarningLevel = 0;
}

void drive_host() {
    gex_init_scene(&the_scene);
    QTV_device = protocol_init("150");
    if (!QTV_device) return;
    protocol_control(QTV_device.get(), hyl::link_framed_fifo);
    gex_ZONE* zone = gex_NewZone();
    gex_VIEW* view = gex_NewView();
    gex_DCS* dcs = gex_NewDCS();
    gex_FlushDCS(dcs);
    gex_DrawScene();
    gex_DrawScene();
    std::uint32_t pixels[40 * 2] = {};
    gex_ReadFrameStore(view, pixels, 0, 0, 40, 2);
    float x = 0, y = 0, z = 0;
    std::int32_t r1 = 0, r2 = 0, r3 = 0;
    gex_SectVector(0, 0, 0, 1, 1, 1, -1, &x, &y, &z, &r1, &r2, &r3);
    gex_DeleteDCS(dcs);
    gex_DeleteView(view);
    gex_DeleteZone(zone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reply_adapter adapter(base, data, size);
    platform::PortClaim claim(base, hyl::adapter_ports, adapter);
    platform::SteppingClock clock(50);
    platform::ScopedClock scoped(clock);
    platform::set_exit_hook(leave_input);
    reset_host();
    try {
        drive_host();
    } catch (const expected_exit&) {
    }
    // What an input that ended early left goes without telling the board.
    for (gex_superlist* list : {&the_scene.zones, &the_scene.views, &the_scene.dcss, &the_scene.lights})
        clear_superlist(list);
    for (gex_node* node : gex::registered_nodes()) {
        gex::unregister_node(node);
        delete node;
    }
    QTV_device.reset();
    reset_host();
    platform::set_exit_hook(nullptr);
    return 0;
}
