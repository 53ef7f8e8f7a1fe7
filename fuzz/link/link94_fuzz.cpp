// The host side of the 1994 library's link fed with arbitrary board replies:
// the first byte chooses the edition, the rest comes in as received bytes on
// an adapter that takes whatever the host sends. The host starts the library
// (the boot files are missing, so the start-up text is the first exchange),
// creates and flushes nodes, sends vertices and texels, draws and waits for
// the frame. A fatal link error leaves through the program's exit path, the
// library's own answer to a broken board: such an input ends there and is no
// finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib94/api/geometry.h"
#include "lib94/api/geometry_blocks.h"
#include "lib94/api/materials.h"
#include "lib94/api/objects.h"
#include "lib94/api/scene_structure.h"
#include "lib94/link/link94.h"
#include "lib94/link/remote_ops.h"
#include "lib94/names/name_table.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_creation.h"
#include "lib94/state/library_queries.h"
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
    gex94::reset_library_state();
    gex94::reset_link();
    gex94::reset_local_serials();
    gex94::last_operation[0] = '\0';
}

// Vertex chains stay the caller's until the geometry takes them.
struct Chains {
    gex94::gex_VERTBLOCK* vertices = nullptr;
    gex94::gex_CONNBLOCK* connections = nullptr;
    bool taken = false;
};

void drive_host(Chains& chains) {
    using namespace gex94;
    gex_Init("/device~150~stay");
    gex_ZONE* zone = gex_NewZone();
    gex_VIEW* view = gex_NewView();
    gex_AddZoneToView(view, zone);
    gex_AddViewToScene(view);
    gex_DCS* dcs = gex_NewDCS();
    gex_SetZoneRootDcs(zone, dcs);
    gex_LIGHT* light = gex_NewLight();
    gex_LMODEL* lmodel = gex_NewLmodel();
    gex_AddLightToLmodel(lmodel, light);

    gex_GEOMETRY* geometry = gex_NewGeometry();
    chains.vertices = gex_NewVertexList(3);
    chains.connections = gex_NewConnectionList(1);
    chains.taken = gex_SetGeometryVertices(geometry, chains.vertices, chains.connections) == 1;
    gex_TEXMAP* texmap = gex_NewTexmap();
    gex_SetTexmapTexels(texmap, std::vector<std::uint32_t>(16 * 16, 0x80808080u), 16, 16, 0);

    gex_DrawScene(0);
    gex_DrawSceneComplete();
    gex_DrawScene(0);
    gex_WaitSceneComplete();
    gex_Version();
    gex_DeleteTexmap(texmap);
    gex_DeleteGeometry(geometry);
    gex_DeleteLmodel(lmodel);
    gex_DeleteDCS(dcs);
    gex_DeleteView(view);
    gex_DeleteZone(zone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    gex94::ScopedEdition edition(gex94::all_editions[data[0] % gex94::all_editions.size()]);
    reply_adapter adapter(base, data + 1, size - 1);
    platform::PortClaim claim(base, hyl::adapter_ports, adapter);
    // Every clock read passes the link's timeout: a reply that never comes
    // costs one poll budget, not eleven.
    platform::SteppingClock clock(1000);
    platform::ScopedClock scoped(clock);
    platform::set_exit_hook(leave_input);
    reset_host();
    Chains chains;
    try {
        drive_host(chains);
    } catch (const expected_exit&) {
    }
    if (!chains.taken) {
        gex94::api::free_vertex_chain(chains.vertices);
        gex94::api::free_connection_chain(chains.connections);
    }
    // What an input that ended early left goes without telling the board.
    gex94::gex_ClearNameTable();
    gex94::release_all_nodes();
    reset_host();
    platform::set_exit_hook(nullptr);
    return 0;
}
