/*
 * Finds the pointers in live nodes that name a given node and sets them to null. The public
 * function walks the registry, the type switch picks which fields of each node to test, and a
 * small template does the test and the counting. A node that is no longer registered is not
 * visited, so its fields stay as they are.
 */
#include "node_references.h"

#include "node_registry.h"

namespace gex {
namespace {

// Takes the field by reference so that the null lands in the node itself. Only addresses are
// compared, so `gone` is never dereferenced.
template <class T>
int clear_if(T*& field, const gex_node* gone) {
    if (static_cast<const gex_node*>(field) != gone) return 0;
    field = nullptr;
    return 1;
}

int forget_in(gex_node* node, const gex_node* gone) {
    int cleared = 0;
    // The casts below are unchecked, so `type_check` must match the record's real type.
    switch (node->type_check) {
        case gex_type_view: {
            auto* v = static_cast<gex_VIEW*>(node);
            cleared += clear_if(v->dcs, gone) + clear_if(v->share_view, gone) + clear_if(v->chain_dcs, gone);
            break;
        }
        case gex_type_instance: {
            auto* i = static_cast<gex_INSTANCE*>(node);
            // A material used for both sides counts twice: f_material and b_material are both
            // cleared, which adds 2.
            cleared += clear_if(i->dcs, gone) + clear_if(i->chain_dcs, gone) + clear_if(i->object, gone) +
                       clear_if(i->forcelod, gone) + clear_if(i->f_material, gone) + clear_if(i->b_material, gone);
            break;
        }
        case gex_type_light: {
            auto* l = static_cast<gex_LIGHT*>(node);
            cleared += clear_if(l->dcs, gone) + clear_if(l->chain_dcs, gone);
            break;
        }
        case gex_type_dcs: {
            // The tree links are undone by the delete itself; what is left are
            // the older builds' linked-DCS back links (a successor's `parent`
            // names its predecessor) and the predecessor's `sibling`.
            auto* d = static_cast<gex_DCS*>(node);
            cleared += clear_if(d->zone, gone) + clear_if(d->parent, gone) + clear_if(d->sibling, gone) +
                       clear_if(d->child, gone);
            break;
        }
        case gex_type_lod: cleared += clear_if(static_cast<gex_LOD*>(node)->parent, gone); break;
        case gex_type_geogroup: {
            auto* g = static_cast<gex_GEOGROUP*>(node);
            cleared += clear_if(g->parent, gone) + clear_if(g->f_material, gone) + clear_if(g->b_material, gone);
            break;
        }
        case gex_type_geometry: cleared += clear_if(static_cast<gex_GEOMETRY*>(node)->parent, gone); break;
        case gex_type_material: {
            auto* m = static_cast<gex_MATERIAL*>(node);
            cleared += clear_if(m->texture, gone) + clear_if(m->ramp, gone);
            break;
        }
        case gex_type_texture: cleared += clear_if(static_cast<gex_TEXTURE*>(node)->texmap, gone); break;
        default: break;
    }
    return cleared;
}

}  // namespace

int forget_references_to(const gex_node* gone) {
    // Without this test every null field would match and be counted.
    if (!gone) return 0;
    int cleared = 0;
    for_each_node([&](gex_node* node) {
        if (node != gone) cleared += forget_in(node, gone);
    });
    return cleared;
}

}  // namespace gex
