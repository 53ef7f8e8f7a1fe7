#include "lib/link/gex_host.h"

#include <cstdio>

#include "lib/core/build_profile.h"
#include "lib/core/gex2d_display.h"
#include "lib/core/node_layout.h"
#include "lib/core/node_registry.h"
#include "lib/core/node_types.h"
#include "lib/core/warn.h"
#include "lib/link/endian.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/last_op.h"
#include "lib/link/record_protocol.h"
#include "platform/exit.h"

namespace {

// References go to the board as the referenced twin's handle; a view's 2D
// overlay as its list's handle.
class BoardHandles : public gex::HandleLookup {
public:
    // A field may still name a node the application deleted: that node has no
    // twin any more, and its record must not be read.
    std::uint32_t node_handle(const gex_node* node) const override {
        if (!node) return 0;
        if (!gex::is_live_node(node)) {
            gex_report(gex_warn_warn, "reference to a deleted node sent as 0\n");
            return 0;
        }
        return node->remote;
    }
    std::uint32_t display_handle(const s_gex2d_display* list) const override { return list ? list->remote : 0; }
};

[[noreturn]] void fatal_action(int action, const char* where) {
    std::printf("ERROR : unexpected action %d returned in %s\n", action, where);
    platform::program_exit(666);
}

std::int32_t board_tag(const gex_node* node) { return gex_wire_tag(node->type_check); }

std::uint32_t host_id_of(const gex_node* node) { return gex::is_live_node(node) ? node->host_id : 0; }

// A NULL node has no image to send; the application gets a warning instead
// of a crash.
bool flushable(const gex_node* node, const char* function) {
    if (node) return true;
    gex_report(gex_warn_warn, "Attempt to flush NULL node in %s\n", function);
    return false;
}

bool flush_as(gex_node* node, const char* function, const char* trace) {
    if (!flushable(node, function)) return false;
    gex_trace("%s", trace);
    hyperloom_flush(node, static_cast<int>(gex::node_size(node->type_check, gex::current_build())));
    return true;
}

}  // namespace

void hyperloom_create(gex_node* node) {
    const std::int32_t tag = board_tag(node);
    gex_link_trace("remote Hyperloom create node 0x%x type 0x%x (%s)\n", node->host_id, tag, gex_TypeToString(tag));
    set_last_op("create %s", gex_TypeToString(tag));

    std::uint8_t data[8];
    put_int32(put_int32(data, tag), static_cast<std::int32_t>(node->host_id));
    hyperloom_transmit(hyl::action_code(hyl::Request::create), data, sizeof data, 1);

    std::uint8_t reply[hyl::holding_buffer_bytes];
    int action = 0;
    int size = 0;
    hyperloom_receive(&action, reply, &size, sizeof reply);
    if (action != hyl::action_code(hyl::Request::create)) fatal_action(action, "hyperloom_create");
    // The reply is the handle and nothing else; anything longer is a broken
    // board, not more data for the node.
    if (size != 4) {
        std::printf("ERROR : create reply of %d bytes in hyperloom_create, expected one handle word\n", size);
        platform::program_exit(666);
    }
    node->remote = hyl::host_word(reply);
}

void hyperloom_delete(gex_node* node) {
    gex_link_trace("remote Hyperloom delete node 0x%x remote 0x%x\n", node->host_id, node->remote);
    set_last_op("delete %s", gex_TypeToString(board_tag(node)));

    std::uint8_t data[8];
    put_int32(put_int32(data, static_cast<std::int32_t>(node->remote)), board_tag(node));
    hyperloom_transmit(hyl::action_code(hyl::Request::delete_node), data, sizeof data, 1);

    // The reply's content is not used; it lands in a buffer of its own rather
    // than over the node.
    std::uint8_t reply[hyl::holding_buffer_bytes];
    int action = 0;
    int size = 0;
    hyperloom_receive(&action, reply, &size, sizeof reply);
    if (action != hyl::action_code(hyl::Request::delete_node)) fatal_action(action, "hyperloom_delete");
}

void hyperloom_flush(gex_node* node, int size) {
    std::vector<std::uint8_t> image = gex::node_image(*node, BoardHandles{});
    // The image's length follows from the type's layout in the build; a node
    // of no known type sends the caller's size less the two host words.
    if (gex::image_size(node->type_check, gex::current_build()) == 0 && size > 16)
        image.resize(static_cast<std::size_t>(size) - 8);
    gex_link_trace("Hyperloom flush on node 0x%x remote %d type %s size %d\n", node->host_id,
              static_cast<int>(node->remote), gex_TypeToString(board_tag(node)), static_cast<int>(image.size()));
    node->clean = 1;
    set_last_op("flush %s", gex_TypeToString(board_tag(node)));
    // The image is already in wire order.
    hyperloom_transmit(hyl::action_code(hyl::Request::flush), image.data(), static_cast<int>(image.size()), 1);
}

namespace {
std::uint32_t local_only_count = 0;
}

void null_create(gex_node* node) {
    node->remote = ++local_only_count;
    gex_link_trace("warning : issuing create on local-only type 0x%x\n", board_tag(node));
}

void null_delete(gex_node* node) { gex_link_trace("warning : issuing delete on local-only type 0x%x\n", board_tag(node)); }

void gex_FlushDCS(gex_DCS* dcs) {
    if (!flushable(dcs, __func__)) return;
    gex_link_trace("flush_dcs nodes 0x%x zone 0x%x\n", host_id_of(dcs->nodes), host_id_of(dcs->zone));
    hyperloom_flush(dcs, static_cast<int>(gex::node_size(gex_type_dcs, gex::current_build())));
}

void gex_FLushView(gex_VIEW* view) { flush_as(view, __func__, "flush_view\n"); }
void gex_FlushLight(gex_LIGHT* light) { flush_as(light, __func__, "flush_light\n"); }
void gex_FlushZone(gex_ZONE* zone) { flush_as(zone, __func__, "flush_zone\n"); }
void gex_FlushMaterial(gex_MATERIAL* material) { flush_as(material, __func__, "flush_material\n"); }
void gex_FlushRamp(gex_RAMP* ramp) { flush_as(ramp, __func__, "flush_ramp\n"); }
void gex_FlushTexture(gex_TEXTURE* texture) { flush_as(texture, __func__, "flush_texture\n"); }

void gex_FlushTexmap(gex_TEXMAP* texmap) {
    if (flush_as(texmap, __func__, "flush_texmap\n")) set_last_op("flush texels");
}

void gex_FlushInstance(gex_INSTANCE* instance) { flush_as(instance, __func__, "flush_instance\n"); }
void gex_FlushObject(gex_OBJECT* object) { flush_as(object, __func__, "flush object\n"); }
void gex_FlushLod(gex_LOD* lod) { flush_as(lod, __func__, "flush lod\n"); }
void gex_FlushGeogroup(gex_GEOGROUP* geogroup) { flush_as(geogroup, __func__, "flush geogroup\n"); }

void gex_FlushGeometry(gex_GEOMETRY* geometry) {
    if (flush_as(geometry, __func__, "flush geometry\n")) set_last_op("flush geometry");
}
