// Host cost of the geometry converter into the emulated renderer board: a
// terrain mesh with normals and a run of textured triangle strips, per
// vertex sent.
#include <benchmark/benchmark.h>

#include <memory>

#include "cmdif/cmdif.h"
#include "cmdif_session.h"
#include "cmdif/convert/convert.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_open.h"

namespace {

using Session = bench_support::CmdifSession;

// The smallest tree that can carry geometry: a file with one object, one LOD and one patch. A
// benchmark adds its geometry to the patch, and the destructor passes only the file to
// zefFreeFile.
struct Model {
    zefFile* file = zefCreateFile("bench.w2m");
    zefPatch* patch = zefCreatePatch();
    Model(std::uint8_t vertex_flags) {
        zefObject* object = zefCreateObject();
        zefAddObject(file, object);
        zefLOD* lod = zefCreateLOD();
        zefAddLOD(object, lod);
        // The flags must suit what the vertices hold: the mesh with normals passes 1, the textured
        // strips pass 1 | 8.
        patch->surface.vertex = vertex_flags;
        zefAddPatch(lod, patch);
    }
    ~Model() { zefFreeFile(file); }
};

// Points lie in the x-z plane with the normal along y, and the texture coordinates repeat x and z.
zefVertex* vertex(float x, float z) {
    zefVertex* v = zefCreateVertex();
    v->point[0] = x;
    v->point[2] = z;
    v->normal[1] = 1;
    v->texture[0] = x;
    v->texture[1] = z;
    return v;
}

// Gives the texture name back unchanged, so no time goes into looking for files.
std::string no_textures(const char* name) { return name; }

void TerrainMesh(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    Session session;
    Model model(1);
    zefGeometry* mesh = zefCreatePmesh();
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) zefAddVertex(mesh, vertex(float(c), float(r)));
    // A row of side vertices has side - 1 cells, hence the r + 1 and c + 1 bounds; a side of 16
    // gives 15 * 15 * 2 = 450 triangles.
    for (int r = 0; r + 1 < side; ++r) {
        for (int c = 0; c + 1 < side; ++c) {
            for (int t = 0; t < 2; ++t) {
                zefVertList* connection = zefCreateVertList();
                const int a = r * side + c;
                // Splits a cell into two triangles of the same winding. With side 16 and a = 0
                // they are 0, 16, 1 and 1, 16, 17.
                connection->verts[0] = a + t;
                connection->verts[1] = a + side;
                connection->verts[2] = t ? a + side + 1 : a + 1;
                zefAddVERTLIST(mesh, connection);
            }
        }
    }
    zefAddGeometry(model.patch, mesh);
    for (auto _ : state) benchmark::DoNotOptimize(cmdif::convertFileModel(model.file, "bench.w2m", no_textures));
    // Counts the mesh's vertices and not its triangles: 256 a conversion for a side of 16.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * side * side);
}
BENCHMARK(TerrainMesh)->Arg(16)->Arg(64);

void TexturedStrips(benchmark::State& state) {
    Session session;
    Model model(1 | 8);
    for (int s = 0; s < 32; ++s) {
        zefGeometry* strip = zefCreateTristrip();
        // Zigzags between two rows: i / 2 drops the half, so strip s runs (0, s), (0, s + 1), (1,
        // s), (1, s + 1) and so on. Its 32 vertices make 30 triangles.
        for (int i = 0; i < 32; ++i) zefAddVertex(strip, vertex(float(i / 2), float(s + i % 2)));
        zefAddGeometry(model.patch, strip);
    }
    for (auto _ : state) benchmark::DoNotOptimize(cmdif::convertFileModel(model.file, "bench.w2m", no_textures));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 32 * 32);
}
BENCHMARK(TexturedStrips);

}  // namespace
