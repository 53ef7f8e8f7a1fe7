/*
 * Walks the lists of a file model and stores the totals in the file's `counters` array, which the
 * getters read without walking again. Materials, textures and ramps each have their own count,
 * while objects and what lies below them are counted in one pass by zefCountGeometry. A counter of
 * -1 means not counted yet, so a count has to run before its getter. The getters do not recount,
 * so a count has to run again after the lists change.
 */
#include "filelib/zef_count.h"

#include <algorithm>

#include "filelib/zef_messages.h"

namespace {

// An empty list gives 0, which differs from the -1 of a list that was not counted.
template <class Member>
int list_length(const Member* head) {
    int n = 0;
    for (; head; head = head->next) ++n;
    return n;
}

// True tells the caller to stop. `operation` carries the name of the public function, so the
// message names what was called and not this helper.
bool no_file(const zefFile* file, const char* operation) {
    if (file) return false;
    zef_form_message(operation, zef_form::B, true);
    return true;
}

// A getter reads its own counter: a list counter is counted by its list
// count, the geometry counters by the geometry count.
int counter(const zefFile* file, zef_counter which, const char* operation) {
    if (no_file(file, operation)) return 1;
    // The geometry counters are filled together, so the object counter answers for them: asking
    // for zef_count_spheres looks at counters[zef_count_objects]. This needs the enum to keep the
    // three list counters before zef_count_objects and the geometry counters from there on.
    zef_counter decides = which < zef_count_objects ? which : zef_count_objects;
    if (file->counters[decides] == -1) {
        zef_error("%s Error! File contents have not been counted.\nUse zefCountFileContent first.\n", operation);
        return 1;
    }
    return file->counters[which];
}

}  // namespace

int zefCountMaterials(zefFile* f) {
    if (no_file(f, "zefCountMaterials")) return 1;
    f->counters[zef_count_materials] = list_length(f->material_head);
    return 0;
}
int zefCountTextures(zefFile* f) {
    if (no_file(f, "zefCountTextures")) return 1;
    f->counters[zef_count_textures] = list_length(f->texture_head);
    return 0;
}
int zefCountRamps(zefFile* f) {
    if (no_file(f, "zefCountRamps")) return 1;
    f->counters[zef_count_ramps] = list_length(f->ramp_head);
    return 0;
}

int zefCountGeometry(zefFile* f) {
    if (no_file(f, "zefCountGeometry")) return 1;
    std::int32_t* c = f->counters;
    // Starting from 0 keeps a second count from adding to the first. It also replaces the -1 of
    // the object counter, so the getters work for a file without objects.
    std::fill(c + zef_count_objects, c + zef_counter_total, 0);
    // A strip of fewer than three vertices has no triangle.
    auto strip_triangles = [](int vertices) { return std::max(vertices - 2, 0); };
    for (const zefObject* o = f->object_head; o; o = o->next) {
        ++c[zef_count_objects];
        for (const zefLOD* l = o->lod_head; l; l = l->next) {
            // A LOD with a negative in_distance is left out of the LOD count, but its patches and
            // geometries are still counted below.
            if (!(l->in_distance < 0)) ++c[zef_count_lods];
            for (const zefPatch* p = l->patch_head; p; p = p->next) {
                ++c[zef_count_patches];
                for (const zefGeometry* g = p->geometry_head; g; g = g->next) {
                    ++c[zef_count_geometries];
                    switch (g->type) {
                    case zef_polygon: {
                        auto* d = static_cast<const zefStripData*>(g->data);
                        ++c[zef_count_polygons];
                        // Polygon vertices have their own counter and add nothing to
                        // zef_count_vertices or zef_count_triangles.
                        c[zef_count_polygon_vertices] += d->count;
                        break;
                    }
                    case zef_tristrip:
                    case zef_polystrip: {
                        auto* d = static_cast<const zefStripData*>(g->data);
                        ++c[g->type == zef_tristrip ? zef_count_tristrips : zef_count_polystrips];
                        // Each vertex from the third on completes a triangle: a strip of 5
                        // vertices adds 3 triangles and 5 vertices.
                        c[zef_count_triangles] += strip_triangles(d->count);
                        c[zef_count_vertices] += d->count;
                        break;
                    }
                    case zef_pmesh: {
                        auto* d = static_cast<const zefPmeshData*>(g->data);
                        ++c[zef_count_pmeshes];
                        c[zef_count_pmesh_connections] += d->connection_count;
                        // A connection is one triangle, so the same number goes to both counters.
                        // Connections share vertices: a pmesh with 4 vertices and 2 connections
                        // adds 2 triangles and 4 vertices.
                        c[zef_count_triangles] += d->connection_count;
                        c[zef_count_vertices] += d->vertex_count;
                        break;
                    }
                    case zef_spherelist:
                        ++c[zef_count_spherelists];
                        c[zef_count_spheres] += static_cast<const zefSphereListData*>(g->data)->count;
                        break;
                    case zef_line:
                        ++c[zef_count_lines];
                        c[zef_count_line_nodes] += static_cast<const zefLineData*>(g->data)->count;
                        break;
                    case zef_text:
                        ++c[zef_count_texts];
                        c[zef_count_text_strings] += static_cast<const zefTextData*>(g->data)->count;
                        break;
                    default: break;
                    }
                }
            }
        }
    }
    return 0;
}

int zefCountFileContent(zefFile* f) {
    if (no_file(f, "zefCountFileContent")) return 1;
    // The results of these three can be dropped: their one failure is a null file, which the check
    // above has already ruled out.
    zefCountMaterials(f);
    zefCountTextures(f);
    zefCountRamps(f);
    return zefCountGeometry(f);
}

int zefGetFileNoMaterials(const zefFile* f) { return counter(f, zef_count_materials, "zefGetFileNoMaterials"); }
int zefGetFileNoTextures(const zefFile* f) { return counter(f, zef_count_textures, "zefGetFileNoTextures"); }
int zefGetFileNoRamps(const zefFile* f) { return counter(f, zef_count_ramps, "zefGetFileNoRamps"); }
int zefGetFileNoObjects(const zefFile* f) { return counter(f, zef_count_objects, "zefGetFileNoObjects"); }
int zefGetFileNoLODs(const zefFile* f) { return counter(f, zef_count_lods, "zefGetFileNoLODs"); }
int zefGetFileNoPatches(const zefFile* f) { return counter(f, zef_count_patches, "zefGetFileNoPatches"); }
int zefGetFileNoGeometries(const zefFile* f) { return counter(f, zef_count_geometries, "zefGetFileNoGeometries"); }
int zefGetFileNoPolystrips(const zefFile* f) { return counter(f, zef_count_polystrips, "zefGetFileNoPolystrips"); }
int zefGetFileNoTristrips(const zefFile* f) { return counter(f, zef_count_tristrips, "zefGetFileNoTristrips"); }
int zefGetFileNoPmeshes(const zefFile* f) { return counter(f, zef_count_pmeshes, "zefGetFileNoPmeshes"); }
int zefGetFileNoSphereLists(const zefFile* f) { return counter(f, zef_count_spherelists, "zefGetFileNoSphereLists"); }
int zefGetFileNoSpheres(const zefFile* f) { return counter(f, zef_count_spheres, "zefGetFileNoSpheres"); }
int zefGetFileNoLines(const zefFile* f) { return counter(f, zef_count_lines, "zefGetFileNoLines"); }
int zefGetFileNoLineNodes(const zefFile* f) { return counter(f, zef_count_line_nodes, "zefGetFileNoLineNodes"); }
int zefGetFileNoTexts(const zefFile* f) { return counter(f, zef_count_texts, "zefGetFileNoTexts"); }
int zefGetFileNoTextStrings(const zefFile* f) { return counter(f, zef_count_text_strings, "zefGetFileNoTextStrings"); }
int zefGetFileNoPolygons(const zefFile* f) { return counter(f, zef_count_polygons, "zefGetFileNoPolygons"); }
int zefGetFileNoPolygonVertices(const zefFile* f) {
    return counter(f, zef_count_polygon_vertices, "zefGetFileNoPolygonVertices");
}
int zefGetFileNoVertices(const zefFile* f) { return counter(f, zef_count_vertices, "zefGetFileNoVertices"); }
int zefGetFileNoTriangles(const zefFile* f) { return counter(f, zef_count_triangles, "zefGetFileNoTriangles"); }
