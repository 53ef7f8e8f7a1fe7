/*
 * Creates object, LOD and geogroup nodes, links them in lists from the object down to its
 * geometries, and computes bounding boxes on the host. Boxes are built from the bottom up:
 * gex_BoundGeogroup scans vertices through gex_BoundGeometry, and gex_BoundLod merges the boxes
 * already stored in its geogroups. Call them in that order after vertices change, as gex_BoundLod
 * does not recompute a geogroup. A stored box is eight floats, the minimum in 0 to 3 and the
 * maximum in 4 to 7.
 */
#include "lib94/api/objects.h"

#include <cstring>

#include "lib94/link/ghost_requests.h"
#include "lib94/api/node_access.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/node_lists.h"

namespace gex94 {

using namespace api;

gex_OBJECT* gex_NewObject() { return create_node<gex_OBJECT>(gex94_type_object, gex_init_object); }
gex_LOD* gex_NewLod() { return create_node<gex_LOD>(gex94_type_lod, gex_init_lod); }
gex_GEOGROUP* gex_NewGeogroup() { return create_node<gex_GEOGROUP>(gex94_type_geogroup, gex_init_geogroup); }

// No drop function is passed for these three node types: what they hold are lists, which
// release_owned in node_access.cpp handles by type.
void gex_DeleteObject(gex_OBJECT* object) { delete_node(object, "Attempt to delete NULL object\n", nullptr); }
void gex_DeleteLod(gex_LOD* lod) { delete_node(lod, "Attempt to delete NULL lod\n", nullptr); }
void gex_DeleteGeogroup(gex_GEOGROUP* geogroup) {
    delete_node(geogroup, "Attempt to delete NULL geogroup\n", nullptr);
}

// The child records its parent when it joins the list.
void gex_AddLodToObject(gex_OBJECT* object, gex_LOD* lod) {
    // With a NULL object the list argument is NULL too, not an address computed from a NULL
    // pointer.
    add_item(object ? &object->lod_list : nullptr, lod);
    if (object && lod) lod->parent = object;
}
void gex_AddGeogroupToLod(gex_LOD* lod, gex_GEOGROUP* geogroup) {
    add_item(lod ? &lod->geogroup_list : nullptr, geogroup);
    if (lod && geogroup) geogroup->parent = lod;
}
void gex_AddGeometryToGeogroup(gex_GEOGROUP* geogroup, gex_GEOMETRY* geometry) {
    add_item(geogroup ? &geogroup->geometry_list : nullptr, geometry);
    if (geogroup && geometry) geometry->parent = geogroup;
}

void gex_RemoveLodFromObject(gex_OBJECT* object, gex_LOD* lod) {
    remove_item(object ? &object->lod_list : nullptr, lod);
}
void gex_RemoveGeogroupFromLod(gex_LOD* lod, gex_GEOGROUP* geogroup) {
    remove_item(lod ? &lod->geogroup_list : nullptr, geogroup);
}
void gex_RemoveGeometryFromGeogroup(gex_GEOGROUP* geogroup, gex_GEOMETRY* geometry) {
    remove_item(geogroup ? &geogroup->geometry_list : nullptr, geometry);
}

gex_LOD* gex_GetObjectFirstLod(gex_OBJECT* object) {
    if (!usable(object, "Attempt to get LOD from NULL object\n")) return nullptr;
    return static_cast<gex_LOD*>(get_first(&object->lod_list));
}

// Takes no position, so the place in the walk has to be kept with the list. Start with
// gex_GetObjectFirstLod, and do not interleave two walks over one object.
gex_LOD* gex_GetObjectNextLod(gex_OBJECT* object) {
    if (!usable(object, "Attempt to get LOD from NULL object\n")) return nullptr;
    return static_cast<gex_LOD*>(get_next(&object->lod_list));
}

namespace {

constexpr int sphere_list = 5;
constexpr int unbounded_spheres = 6;

// x, y and z of the point widen the box; strict comparisons.
void merge_point(float min[4], float max[4], float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (p[i] < min[i]) min[i] = p[i];
        if (p[i] > max[i]) max[i] = p[i];
    }
}

void merge_box(float* min, float* max, const float* other_min, const float* other_max) {
    for (int i = 0; i < 3; ++i) {
        if (other_min[i] < min[i]) min[i] = other_min[i];
        if (other_max[i] > max[i]) max[i] = other_max[i];
    }
}

}  // namespace

int gex_BoundGeometry(float min[4], float max[4], gex_GEOMETRY* geometry, int first) {
    if (!geometry) {
        gex_latch_error("attempt to bound NULL geometry\n");
        return first;
    }
    unhide(geometry);
    const bool spheres_bounded = current_edition() == Edition::L;
    // Type 6 is refused in all editions, type 5 in all but L. Returning first unchanged tells the
    // caller that the box is as it was.
    if (geometry->geometry_type == unbounded_spheres ||
        (geometry->geometry_type == sphere_list && !spheres_bounded)) {
        gex_latch_error("cant bound spheres yet\n");
        return first;
    }
    // A geometry without vertices (a mesh that got no connections) adds
    // nothing to the box and is no error.
    for (const gex_VERTBLOCK* block = geometry->vertices; block; block = block->next) {
        // The second test keeps the scan inside the block's array even if count is larger.
        for (int i = 0; i < block->count && i < block_items; ++i) {
            const float* p = block->vertex[i].position;
            if (geometry->geometry_type == sphere_list) {
                // The fourth float is the radius here. A first sphere at (1, 2, 3) with radius 0.5
                // gives the corners (0.5, 1.5, 2.5) and (1.5, 2.5, 3.5), each with 0.5 as its
                // fourth float.
                const float r = p[3];
                if (first) {
                    const float lo[4] = {p[0] - r, p[1] - r, p[2] - r, r};
                    const float hi[4] = {p[0] + r, p[1] + r, p[2] + r, r};
                    std::memcpy(min, lo, sizeof lo);
                    std::memcpy(max, hi, sizeof hi);
                    first = 0;
                } else {
                    merge_point(min, max, p[0] - r, p[1] - r, p[2] - r);
                    merge_point(min, max, p[0] + r, p[1] + r, p[2] + r);
                }
            } else if (first) {
                // The first point becomes both corners. Merging it into a zeroed box instead would
                // pull the origin into the result.
                std::memcpy(min, p, 4 * sizeof(float));
                std::memcpy(max, p, 4 * sizeof(float));
                first = 0;
            } else {
                merge_point(min, max, p[0], p[1], p[2]);
            }
        }
    }
    return first;
}

void gex_BoundGeogroup(gex_GEOGROUP* geogroup) {
    if (!usable(geogroup, "Attempt to Bound NULL geogroup\n")) return;
    float min[4] = {0, 0, 0, 0};
    float max[4] = {0, 0, 0, 0};
    int first = 1;
    // first is carried from one geometry to the next, so one without vertices leaves it at 1 and
    // the next still starts the box. If none gives a point, the stored box is all zeros.
    for (gex_list* e = geogroup->geometry_list.head; e; e = e->next)
        if (e->item) first = gex_BoundGeometry(min, max, static_cast<gex_GEOMETRY*>(e->item), first);
    std::memcpy(geogroup->bounds, min, sizeof min);
    std::memcpy(geogroup->bounds + 4, max, sizeof max);
    flush_on_set(geogroup);
}

void gex_BoundLod(gex_LOD* lod) {
    if (!usable(lod, "Attempt to Bound NULL lod\n")) return;
    bool first = true;
    for (gex_list* e = lod->geogroup_list.head; e; e = e->next) {
        auto* geogroup = static_cast<gex_GEOGROUP*>(e->item);
        if (!geogroup) continue;
        unhide(geogroup);
        if (first) {
            // Reached only when there is a geogroup; a LOD without one keeps the bounds it had.
            std::memcpy(lod->bounds, geogroup->bounds, sizeof lod->bounds);
            first = false;
        } else {
            merge_box(lod->bounds, lod->bounds + 4, geogroup->bounds, geogroup->bounds + 4);
        }
    }
    // The hot spot is the middle of the box: with x running from -2 to 6 it becomes 2.
    if (has_lod_extensions(current_edition()))
        for (int i = 0; i < 3; ++i) lod->hot_spot[i] = (lod->bounds[i] + lod->bounds[4 + i]) * 0.5f;
    flush_on_set(lod);
}

void gex_MorphObject(gex_OBJECT* a, gex_OBJECT* b, gex_OBJECT* c, float weight) {
    if (!library_ok()) return;
    if (!a || !b || !c) {
        // The board would morph towards an object it does not have.
        gex_latch_error("Attempt to MorphObject with NULL object\n");
        return;
    }
    __gex_morph_object(a, b, c, weight);
}

}  // namespace gex94
