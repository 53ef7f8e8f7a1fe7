/*
 * Binds the five operations into a node's header and carries out the create, delete and flush
 * requests to the board. gex_bind_functions chooses by type code and edition: types with a board
 * twin get the hyperloom functions, the rest get local ones that print warnings. Create must come
 * first, since it fills `remote`, the handle by which later requests name the node. Create and
 * delete each read a one-word reply, whereas flush sends its image and reads nothing back.
 */
#include "lib94/link/remote_ops.h"

#include <cstdio>
#include <map>
#include <vector>

#include "lib/link/endian.h"
#include "lib94/link/link94.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_creation.h"
#include "lib94/nodes/node_image.h"
#include "lib94/nodes/node_lists.h"

namespace gex94 {
namespace {

// The reply to a create or delete must carry the same action code as the request; receive_handle
// checks this.
constexpr int create_action = 1;
constexpr int delete_action = 2;
constexpr int flush_action = 3;

// Last serial handed out. It is raised before use, so 0 is not given out until the counter wraps.
std::uint32_t local_serials = 0;

bool tracing() { return gex_log_level > 5; }

// The type word of the traces ("flush_dcs", "hide_dcs").
const char* trace_word(int code) {
    switch (code) {
    case gex94_type_zone: return "zone";
    case gex94_type_view: return "view";
    case gex94_type_instance: return "instance";
    case gex94_type_dcs: return "dcs";
    case gex94_type_lmodel: return "lmodel";
    case gex94_type_light: return "light";
    case gex94_type_object: return "object";
    case gex94_type_lod: return "lod";
    case gex94_type_geogroup: return "geogroup";
    case gex94_type_geometry: return "geometry";
    case gex94_type_material: return "material";
    case gex94_type_texmap: return "texmap";
    case gex94_type_texture: return "texture";
    case gex94_type_ramp: return "ramp";
    default: return "node";
    }
}

void flush_board(gex_node* node) {
    const int code = node->type_check;
    // The lighting model prints its trace before the unhide.
    if (code == gex94_type_lmodel && tracing()) std::printf("flush_lmodel\n");
    if (node->hidden) node->unhide(node);
    if (code != gex94_type_lmodel && tracing())
        std::printf("flush_%s\n", code == gex94_type_ramp ? "rampl" : trace_word(code));
    // Passes the full size of the type; hyperloom_flush takes off the leading bytes that are not
    // sent.
    hyperloom_flush(node, node_size(code));
    // hyperloom_flush records its own "flush" text, so these more specific texts have to be set
    // after it to be the ones that remain.
    if (code == gex94_type_geometry) set_last_operation("flush geometry");
    if (code == gex94_type_texmap) set_last_operation("flush texels");
}

void hide_trace(gex_node* node) {
    if (tracing()) std::printf("hide_%s\n", trace_word(node->type_check));
}

void unhide_trace(gex_node* node) {
    if (tracing()) std::printf("unhide_%s\n", trace_word(node->type_check));
}

void hide_geometry(gex_node* node) {
    hide_trace(node);
    node->hidden = 1;
}

// Releases the object's host geometry; the board keeps its copies. Every list
// of the tree is emptied, so that no entry is left naming freed memory (a
// second hide then finds nothing to release). A node met more than once is
// freed once, and a node that references outside the tree still count (a LOD
// that an instance forces, a geogroup that another LOD lists too) stays, less
// the references of the emptied entries.
void hide_object(gex_node* node) {
    hide_trace(node);
    auto* object = static_cast<gex_OBJECT*>(node);
    // `met` gives the order of release, while `entries` tells how many of a node's references come
    // from this tree. An item is pushed when its count is still 0, so duplicates raise the count
    // without a second push.
    std::vector<gex_node*> met;         // each node of the tree once, in walk order
    std::map<gex_node*, int> entries;  // the tree's entries that name it
    const auto walk = [&](gex_superlist& list) {
        for (gex_list* e = list.head; e; e = e->next)
            if (e->item && entries[e->item]++ == 0) met.push_back(e->item);
    };
    walk(object->lod_list);
    // The walks go level by level, so `met` falls into ranges: LODs in [0, lods), geogroups in
    // [lods, groups), geometries after that. The casts below rely on these ranges. The bounds are
    // taken before each walk because the walk appends to `met`, and indexes are used because that
    // may move its storage.
    const std::size_t lods = met.size();
    for (std::size_t i = 0; i < lods; ++i) walk(static_cast<gex_LOD*>(met[i])->geogroup_list);
    const std::size_t groups = met.size();
    for (std::size_t i = lods; i < groups; ++i) walk(static_cast<gex_GEOGROUP*>(met[i])->geometry_list);

    // All lists are emptied before the first node is released, as the lists live inside the LODs
    // and geogroups that the loop below may free.
    clear_superlist(&object->lod_list);
    for (std::size_t i = 0; i < lods; ++i) clear_superlist(&static_cast<gex_LOD*>(met[i])->geogroup_list);
    for (std::size_t i = lods; i < groups; ++i) clear_superlist(&static_cast<gex_GEOGROUP*>(met[i])->geometry_list);
    // Runs backwards, so geometries go before geogroups and geogroups before LODs.
    for (auto it = met.rbegin(); it != met.rend(); ++it) {
        gex_node* n = *it;
        // A geogroup listed by two LODs of this tree and one outside has ref_count 3 and entries
        // 2, so it stays with 1. Without the outside LOD, 2 > 2 fails and it is released.
        // release_node sends no delete request, which is why the board's copies survive.
        if (n->ref_count > entries[n])
            n->ref_count -= entries[n];
        else
            release_node(n);  // a geometry's block chains go with it
    }
    // The mark makes a later flush or delete call the unhide operation first.
    node->hidden = 1;
}

// Puts a serial number where a board type would hold its handle. Nothing is sent.
void local_create(gex_node* node) {
    node->remote = ++local_serials;
    if (gex_log_level > 0) std::printf("warning : issuing create on local-only type 0x%x\n", node->type_check);
}
// Warns and leaves the host memory alone; free_node releases the node right after this call.
void local_delete(gex_node* node) {
    if (gex_log_level > 0) std::printf("warning : issuing delete on local-only type 0x%x\n", node->type_check);
}
// Warns at trace level, not at level 1 as create and delete do. new_node flushes every node it
// makes, so a lower threshold would add a second warning to each local creation.
void local_flush(gex_node* node) {
    if (tracing()) std::printf("warning : issuing flush on local-only type 0x%x\n", node->type_check);
}
void local_hide(gex_node* node) {
    if (tracing()) std::printf("warning : issuing hide on local-only type 0x%x\n", node->type_check);
}
void local_unhide(gex_node* node) {
    if (tracing()) std::printf("warning : issuing unhide on local-only type 0x%x\n", node->type_check);
}

// Takes the one-word reply of a create or delete into `remote`.
void receive_handle(gex_node* node, int expected, const char* who) {
    int action = 0, size = 0;
    std::uint8_t word[4] = {};
    const int ok = hyperloom_receive(&action, word, sizeof word, &size);
    // A failed receive is reported as action -1. Either failure ends the program, because the node
    // would be left without a valid handle.
    if (!ok || action != expected) {
        std::printf("ERROR : unexpected action %d returned in %s\n", ok ? action : -1, who);
        gex_fatal_exit(666);
    }
    std::int32_t handle = 0;
    get_int32(word, &handle);
    // This runs for a delete too: the reply word then replaces the old handle, so `remote` no
    // longer names the twin afterwards.
    node->remote = static_cast<std::uint32_t>(handle);
}

}  // namespace

void reset_local_serials() { local_serials = 0; }

// All five pointers must be real functions, since new_node, free_node and delete_node call them
// without a null test.
void gex_bind(gex_node* node, gex_node_op create, gex_node_op delete_, gex_node_op flush, gex_node_op hide,
              gex_node_op unhide) {
    if (tracing()) std::printf("gex_bind to node 0x%x\n", node->host_id);
    node->create = create;
    node->delete_ = delete_;
    node->flush = flush;
    node->hide = hide;
    node->unhide = unhide;
}

void gex_bind_functions(gex_node* node) {
    if (!node) {
        std::printf("attempt to bind functions to NULL node\n");
        gex_fatal_exit(666);
    }
    if (tracing()) std::printf("gex_bind_functions node 0x%x type 0x%x\n", node->host_id, node->type_check);
    const int code = node->type_check;
    // The edition is read at this moment and the choice stays in the node. Select the edition
    // before creating nodes; a later change does not rebind those that exist.
    if (!has_board_twin(code, current_edition())) {
        gex_bind(node, local_create, local_delete, local_flush, local_hide, local_unhide);
        return;
    }
    // The default hide prints a trace and leaves `hidden` as it is. Objects and geometries get
    // versions that set it.
    gex_node_op hide = hide_trace;
    if (code == gex94_type_object) hide = hide_object;
    if (code == gex94_type_geometry) hide = hide_geometry;
    gex_bind(node, hyperloom_create, hyperloom_delete, flush_board, hide, unhide_trace);
}

void hyperloom_create(gex_node* node) {
    if (tracing())
        std::printf("remote Hyperloom create node 0x%x type 0x%x (%s)\n", node->host_id, node->type_check,
                    gex_TypeToString(node->type_check));
    set_last_operation("create %s", gex_TypeToString(node->type_check));
    // The request is one word, the type code. The twin's contents follow later with the flush.
    std::vector<std::uint8_t> data(4);
    put_word(data, 0, static_cast<std::int32_t>(node->type_check));
    hyl_transmit(create_action, data.data(), 4, 1);
    receive_handle(node, create_action, "hyperloom_create");
}

void hyperloom_delete(gex_node* node) {
    if (tracing()) std::printf("remote Hyperloom delete node 0x%x remote 0x%x\n", node->host_id, node->remote);
    set_last_operation("delete %s", gex_TypeToString(node->type_check));
    // Handle at byte 0, type code at byte 4. The handle is copied out here, before receive_handle
    // overwrites it.
    std::vector<std::uint8_t> data(8);
    put_word(data, 0, node->remote);
    put_word(data, 4, static_cast<std::int32_t>(node->type_check));
    hyl_transmit(delete_action, data.data(), 8, 1);
    receive_handle(node, delete_action, "hyperloom_delete");
}

void hyperloom_flush(gex_node* node, int size) {
    if (tracing())
        std::printf("Hyperloom flush on node 0x%x remote %d type %s size %d\n", node->host_id,
                    static_cast<int>(node->remote), gex_TypeToString(node->type_check), size - image_start);
    set_last_operation("flush %s", gex_TypeToString(node->type_check));
    std::vector<std::uint8_t> image = node_image(*node);
    // Cuts the image or pads it with zeros to the requested length. With image_start at 32, a size
    // of 100 sends 68 bytes. A size of 20 sends none; without the test, -12 would turn into a huge
    // unsigned length.
    image.resize(static_cast<std::size_t>(size > image_start ? size - image_start : 0), 0);
    hyl_transmit(flush_action, image.data(), static_cast<int>(image.size()), 1);
}

}  // namespace gex94
