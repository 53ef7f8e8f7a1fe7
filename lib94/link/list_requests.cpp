/*
 * Turns edits of host lists and of the DCS tree into board requests that carry two node handles.
 * Each function traces its name at a log level above 5, notes the operation with
 * set_last_operation and passes an action code and two nodes to send_pair. The host lists are not
 * changed here: add_item and remove_item call in and link or unlink the entry themselves
 * afterwards.
 */
#include "lib94/link/list_requests.h"

#include <cstdio>
#include <vector>

#include "lib94/link/link94.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_image.h"

namespace gex94 {
namespace {

constexpr int nest_action = 6;
constexpr int link_action = 7;
constexpr int prune_action = 8;
constexpr int add_action = 11;
constexpr int remove_action = 12;

void send_pair(int action, const gex_node* a, const gex_node* b) {
    // Two words: the handle of `a` at byte 0, that of `b` at byte 4. The order carries meaning, so
    // owner or parent goes first.
    std::vector<std::uint8_t> data(8);
    put_word(data, 0, remote_of(a));
    put_word(data, 4, remote_of(b));
    hyl_transmit(action, data.data(), 8, 1);
}

}  // namespace

void __gex_add_list_item(gex_superlist* list, gex_node* node) {
    if (gex_log_level > 5) std::printf("__gex_add_list_item\n");
    // An ownerless list, such as a name table bucket, is host-only. The caller still links its
    // entry after this return.
    if (!list->gexnode) {
        if (gex_log_level > 1) std::printf("attempt to add item to list with no node\n");
        return;
    }
    const gex_node* owner = list->gexnode;
    set_last_operation("add %s (0x%x) to %s (0x%x)", gex_TypeToString(node->type_check), node->type_check,
                       gex_TypeToString(owner->type_check), owner->type_check);
    send_pair(add_action, owner, node);
}

void __gex_remove_list_item(gex_superlist* list, gex_node* node) {
    if (gex_log_level > 5) std::printf("__gex_remove_list_item\n");
    if (!list->gexnode) return;
    const gex_node* owner = list->gexnode;
    set_last_operation("remove %s from %s", gex_TypeToString(node->type_check), gex_TypeToString(owner->type_check));
    send_pair(remove_action, owner, node);
}

void __gex_nest_dcs(gex_DCS* parent, gex_DCS* child) {
    if (gex_log_level > 5) std::printf("__gex_nest_dcs\n");
    set_last_operation("nest DCS");
    send_pair(nest_action, parent, child);
}

void __gex_link_dcs(gex_DCS* sister, gex_DCS* brother) {
    if (gex_log_level > 5) std::printf("__gex_link_dcs\n");
    set_last_operation("link DCS");
    send_pair(link_action, sister, brother);
}

void __gex_prune_dcs(gex_DCS* back, gex_DCS* dcs) {
    if (gex_log_level > 5) std::printf("__gex_prune_dcs\n");
    set_last_operation("prune DCS");
    send_pair(prune_action, back, dcs);
}

}  // namespace gex94
