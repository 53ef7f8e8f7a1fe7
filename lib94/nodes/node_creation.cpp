/*
 * Creates, counts and frees nodes, and keeps a registry from host id to live node. new_node
 * allocates by type code, registers the node, binds its operations and sets up the board twin.
 * List entries count as references: add_item raises ref_count, remove_item lowers it, and
 * free_node frees a node when the count is 0. delete_node adds the checks for a latched library
 * and a NULL node, whereas release_node drops the host side alone and tells the board nothing.
 */
#include "lib94/nodes/node_creation.h"

#include <array>
#include <cstdio>
#include <map>
#include <new>

#include "lib94/link/list_requests.h"
#include "lib94/link/remote_ops.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/node_lists.h"

namespace gex94 {
namespace {

std::uint32_t host_ids = 0;

// Never destroyed, so that nodes still alive when a program exits stay reachable.
std::map<std::uint32_t, gex_node*>& registry() {
    static auto* live = new std::map<std::uint32_t, gex_node*>;
    return *live;
}

// Skips 0 and ids still in use. After 0xFFFFFFFF the counter wraps to 0, which is passed over, and
// 1 is next unless a live node has it.
std::uint32_t next_host_id() {
    do {
        ++host_ids;
    } while (host_ids == 0 || registry().count(host_ids));
    return host_ids;
}

template <class T>
gex_node* make() {
    // A failed allocation gives NULL instead of an exception, and new_node hands that NULL to its
    // caller.
    return new (std::nothrow) T;
}

// The class made here must match the type code, because owned_lists and others cast by type_check
// alone.
gex_node* allocate(int code) {
    switch (code) {
    case gex94_type_zone: return make<gex_ZONE>();
    case gex94_type_view: return make<gex_VIEW>();
    case gex94_type_instance: return make<gex_INSTANCE>();
    case gex94_type_dcs: return make<gex_DCS>();
    case gex94_type_lmodel: return make<gex_LMODEL>();
    case gex94_type_light: return make<gex_LIGHT>();
    case gex94_type_object: return make<gex_OBJECT>();
    case gex94_type_lod: return make<gex_LOD>();
    case gex94_type_geogroup: return make<gex_GEOGROUP>();
    case gex94_type_geometry: return make<gex_GEOMETRY>();
    case gex94_type_material: return make<gex_MATERIAL>();
    case gex94_type_texmap: return make<gex_TEXMAP>();
    case gex94_type_texture: return make<gex_TEXTURE>();
    case gex94_type_ramp: return make<gex_RAMP>();
    case gex94_type_filepath: return make<gex_FILEPATH>();
    case gex94_type_pathitem: return make<gex_PATHITEM>();
    case gex94_type_extnitem: return make<gex_EXTNITEM>();
    case gex94_type_nameentry: return make<gex_NAMEENTRY>();
    default: return nullptr;
    }
}

// The lists a node owns (none for most types).
std::array<gex_superlist*, 2> owned_lists(gex_node* node) {
    // A type that gains a list needs a case here; otherwise its members would keep the references
    // of an owner that is gone.
    switch (node->type_check) {
    case gex94_type_view: return {&static_cast<gex_VIEW*>(node)->zone_list, nullptr};
    case gex94_type_lmodel: return {&static_cast<gex_LMODEL*>(node)->light_list, nullptr};
    case gex94_type_object: return {&static_cast<gex_OBJECT*>(node)->lod_list, nullptr};
    case gex94_type_lod: return {&static_cast<gex_LOD*>(node)->geogroup_list, nullptr};
    case gex94_type_geogroup: return {&static_cast<gex_GEOGROUP*>(node)->geometry_list, nullptr};
    case gex94_type_filepath: {
        auto* fp = static_cast<gex_FILEPATH*>(node);
        return {&fp->path_list, &fp->extn_list};
    }
    default: return {nullptr, nullptr};
    }
}

// The entries of a freed owner go with it; the members stay, one reference
// fewer each.
void release_lists(gex_node* node) {
    for (gex_superlist* list : owned_lists(node)) {
        if (!list) continue;
        // The counts go down before the list is cleared, since the entries are the only record of
        // the members.
        for (gex_list* e = list->head; e; e = e->next) drop_reference(e->item);
        clear_superlist(list);
    }
}

}  // namespace

gex_node* node_from_id(std::uint32_t host_id) {
    auto it = registry().find(host_id);
    return it == registry().end() ? nullptr : it->second;
}

std::size_t live_node_count() { return registry().size(); }

void release_node(gex_node* node) {
    if (!node) return;
    // The registry entry goes first, while host_id can still be read from the node.
    registry().erase(node->host_id);
    delete node;
}

// Ignores reference counts and starts from the highest id. Each release erases its registry entry,
// which is what brings the loop to an end.
void release_all_nodes() {
    while (!registry().empty()) release_node(registry().rbegin()->second);
}

// Gives true once per node. A node kept alive by other references can be deleted again, and its
// own references must not be dropped a second time.
bool take_reference_drop(gex_node* node) {
    if (!node || node->references_dropped) return false;
    node->references_dropped = true;
    return true;
}

void drop_reference(gex_node* node) {
    // A count never goes below 0: a node nothing counts stays freeable.
    if (node && node->ref_count > 0) --node->ref_count;
}

// Returns -1 for a latched library or a NULL node, otherwise the result of free_node: 0 when
// freed, or the references that remain.
int delete_node(gex_node* node, const char* null_message, void (*drop)(gex_node* node)) {
    if (!gex_ok_flag) return -1;
    if (!node) {
        gex_latch_error("%s", null_message);
        return -1;
    }
    if (node->hidden) node->unhide(node);
    if (drop && take_reference_drop(node)) drop(node);
    // A texture map's texels go at its delete, even when other references keep
    // the node. A name entry keeps its string while it is kept: the name table
    // finds its bucket by it.
    if (node->type_check == gex94_type_texmap) std::vector<std::uint32_t>().swap(static_cast<gex_TEXMAP*>(node)->texels);
    // Deleting does not lower the count. A node in two lists gives 2 and stays; taking it out of
    // both brings the count to 0 but does not free it, so it needs another delete.
    return free_node(node);
}

gex_node* new_node(int size, gex94_TYPE type, gex_node_init init) {
    // The caller's size must agree with the size of the type, or nothing is created.
    if (size != node_size(type)) return nullptr;
    gex_node* node = allocate(type);
    if (!node) return nullptr;
    node->host_id = next_host_id();
    registry()[node->host_id] = node;
    node->type_check = type;
    node->hidden = 0;
    node->ref_count = 0;
    gex_bind_functions(node);
    // The order matters: create fills in the handle that flush sends by, and init runs in between
    // so that the first image already holds the starting values.
    node->create(node);
    if (init) init(node);
    node->flush(node);
    node->init_word = 0;
    // The count is still 0 unless init took a reference, so a delete frees the node until a list
    // or another node holds it.
    return node;
}

int free_node(gex_node* node) {
    if (!node) return 0;
    if (node->ref_count == 0) {
        // Lists first, while the node is intact; then the board delete, which needs `remote`; the
        // memory last.
        release_lists(node);
        node->delete_(node);
        release_node(node);
        return 0;
    }
    if (gex_log_level > 1)
        std::printf("Not deleting node 0x%x, %d refs remain\n", node->host_id, node->ref_count);
    return node->ref_count;
}

void add_item(gex_superlist* list, gex_node* node) {
    if (!list) {
        gex_latch_error("Attempt to add to NULL superlist\n");
        return;
    }
    // A creator gives NULL while the library is latched; an entry for it
    // would only stand in the way of every walk of the list.
    if (!node) return;
    // The entry is made before the request goes out, so a failure here leaves both host list and
    // board unchanged.
    gex_list* entry = new_list(node);
    if (!entry) return;
    __gex_add_list_item(list, node);
    // Appends at the tail, so list order is the order of adding. There is no test for duplicates:
    // adding a node twice makes two entries and counts two references.
    entry->prev = list->tail;
    entry->next = nullptr;
    if (list->tail)
        list->tail->next = entry;
    else
        list->head = entry;
    list->tail = entry;
    ++node->ref_count;
}

void remove_item(gex_superlist* list, gex_node* node) {
    if (!list) {
        gex_latch_error("Attempt to remove from NULL superlist\n");
        return;
    }
    // The search comes before the request, so an item that is not in the list latches an error and
    // sends nothing to the board.
    gex_list* entry = find_item(list, node);
    if (!entry) {
        gex_latch_error("item 0x%x type %d not found in list\n", node ? node->host_id : 0u,
                        node ? static_cast<int>(node->type_check) : 0);
        return;
    }
    __gex_remove_list_item(list, node);
    unlink_superlist_item(list, entry);
    // Takes off the one reference of this entry. The node stays alive even at 0.
    drop_reference(node);
    delete entry;
}

}  // namespace gex94
