// The transfers that send at once, through the emulated board with its twin
// model: texel staging and upload of a 256 x 256 map, vertex update and read
// of 10 000 vertices, and an articulation flush of 1000 DCSs.
#include <benchmark/benchmark.h>

#include "bench_session.h"

#include <memory>
#include <vector>

#include "board/default_board.h"
#include "board/twin_board.h"
#include "lib/core/gex_qtv.h"
#include "lib/core/library_globals.h"
#include "lib/core/node_init.h"
#include "lib/core/node_registry.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"
#include "lib/link/ghost_requests.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/linkio.h"

namespace {

using bench_support::Session;

// One item is one texel, 256 * 256 = 65536 per pass, and the byte count is that of the source at 4
// bytes per texel.
void StageAndUpload256x256Texels(benchmark::State& state) {
    Session session;
    gex_TEXMAP* map = gex_NewTexmap();
    gex_SetTexmapEdgeSize(map, 256, 256);
    gex_SetTexmapTexelSize(map, 4);
    std::vector<std::uint8_t> source(4 * 65536);
    // The cast keeps the low 8 bits, so the values wrap: index 9 gives 279, stored as 23.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 31);
    // Offsets into the source are in bytes and offsets into the map in texels. Piece 3 starts at
    // byte 196608 and texel 49152, and its 16384 texels end at 65536, the size of the map.
    for (auto _ : state) {
        // Four pieces of 64 rows, the last of which sends the map.
        for (int piece = 0; piece < 4; ++piece)
            gex_UpdateTexmapTexels2D(map, source.data() + 4 * 16384 * piece, 16384 * piece, 16384);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 65536);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4 * 65536);
}
BENCHMARK(StageAndUpload256x256Texels)->Unit(benchmark::kMillisecond);

// The vertex type chosen here fixes the layout of the float buffers that the vertex benchmarks
// pass, so it has to agree with the constant floats below.
gex_GEOMETRY* geometry_of(int vertices) {
    gex_GEOMETRY* g = gex_NewGeometry();
    gex_SetGeometryVertexType(g, gex_vertex_coord | gex_vertex_normal | gex_vertex_texture2D);
    gex_SetGeometryNumVertices(g, vertices);
    return g;
}

constexpr int vertex_count = 10000;
// Floats per vertex: 3 for the position, 3 for the normal and 2 for the texture coordinates. A
// buffer of 10000 vertices thus holds 80000 floats, or 320000 bytes.
constexpr int floats = 8;

void UpdateTenThousandVertices(benchmark::State& state) {
    Session session;
    gex_GEOMETRY* g = geometry_of(vertex_count);
    std::vector<float> data(static_cast<std::size_t>(vertex_count * floats), 0.25f);
    for (auto _ : state) benchmark::DoNotOptimize(gex_UpdateGeometryVertices(g, data.data(), 0, vertex_count));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * vertex_count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4 * vertex_count * floats);
}
BENCHMARK(UpdateTenThousandVertices)->Unit(benchmark::kMillisecond);

void ReadTenThousandVertices(benchmark::State& state) {
    Session session;
    gex_GEOMETRY* g = geometry_of(vertex_count);
    std::vector<float> data(static_cast<std::size_t>(vertex_count * floats), 0.25f);
    // One update outside the timed loop gives the geometry its vertices; the loop then reuses the
    // same buffer as the destination of the reads.
    gex_UpdateGeometryVertices(g, data.data(), 0, vertex_count);
    for (auto _ : state) {
        gex_GetGeometryVertices(g, data.data(), 0, vertex_count);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * vertex_count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4 * vertex_count * floats);
}
BENCHMARK(ReadTenThousandVertices)->Unit(benchmark::kMillisecond);

// The argument selects how each DCS is set up before timing: 1 gives it an X axis articulation, 4
// a quaternion with a translation, and 0 leaves it as created. Only the batch flush of all 1000 is
// timed.
void FlushThousandArticulations(benchmark::State& state) {
    Session session;
    const int kind = static_cast<int>(state.range(0));
    std::vector<gex_DCS*> list;
    for (int i = 0; i < 1000; ++i) {
        gex_DCS* dcs = gex_NewDCS();
        const float q[4] = {0, 0, 0, 1}, t[3] = {1, 2, 3};
        if (kind == 1) gex_SetDCSXAxis(dcs, 0.5f, 1.0f);
        if (kind == 4) gex_SetDCSQuaternion(dcs, q, t);
        gex_FlushDCS(dcs);  // the board learns each DCS's kind
        list.push_back(dcs);
    }
    // The flush call takes a bare pointer without a count, so this null entry marks the end of the
    // list. It is not among the 1000 items counted per pass.
    list.push_back(nullptr);
    for (auto _ : state) gex_FlushDCSArticulations(list.data());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
    state.counters["kind"] = kind;
}
BENCHMARK(FlushThousandArticulations)->Arg(0)->Arg(1)->Arg(4);

}  // namespace
