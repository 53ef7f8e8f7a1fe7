/*
 * Plays the board's side of the 1994 library: it keeps a twin of each node the host creates, with
 * item lists, DCS links, geometry blocks and texels, and checks incoming records against them.
 * answer_words makes the handle and twin for a create, on_record applies the other node requests,
 * and on_transfer stores block data. Broken rules are reported through violation. The state is
 * keyed by handle, and erase drops a deleted handle's entries from the maps.
 */
#include "board/earlier/earlier_board.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "board/default_board.h"
#include "platform/device_provider.h"

namespace board {
namespace {

constexpr int init = 0, create = 1, delete_node = 2, flush_node = 3, nest_dcs = 6, link_dcs = 7, prune_dcs = 8,
              add_item = 11, remove_item = 12, vertices = 22, texels_action = 23;
constexpr int dcs_type = 5, ramp_type = 15;
// In bytes, a vertex block is 392 and a connection block 264; on_transfer reports other sizes.
constexpr std::size_t vertex_block_words = 98, connection_block_words = 66;

// A format that uses only one number is fine, since printf ignores surplus arguments. Text beyond
// 159 characters is cut.
std::string text(const char* format, unsigned a, unsigned b = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

std::vector<std::uint32_t> words_of(const Record& r) {
    std::vector<std::uint32_t> w(r.words());
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = r.word(i);
    return w;
}

// Node sizes as the board software lays out the 1994 library's nodes.
constexpr std::array<int, 14> sizes = {52, 196, 76, 128, 56, 76, 56, 100, 104, 56, 112, 56, 92, 64};

}  // namespace

EarlierBoard::EarlierBoard(LinkAdapter& adapter, Edition94 edition)
    : HyperloomBoard(adapter, ActionList::earlier), edition_(edition) {}

// The table starts at type 2, so type 5 reads sizes[3], 128. Zero means that the type has no twin:
// edition N lacks type 15. Edition L takes 112 for types 9 and 10 in place of the table's 100 and
// 104.
int EarlierBoard::node_size(int type) const {
    if (type < 2 || type > ramp_type) return 0;
    if (type == ramp_type && edition_ == Edition94::N) return 0;
    if (edition_ == Edition94::L && (type == 9 || type == 10)) return 112;
    return sizes[static_cast<std::size_t>(type - 2)];
}

// The pointer leads into the map and is invalid once erase removes the handle; the same holds for
// geometry_blocks and texels.
const Twin94* EarlierBoard::twin(std::uint32_t handle) const {
    auto it = twins_.find(handle);
    return it == twins_.end() ? nullptr : &it->second;
}

// Returns a copy, empty for an owner without a list. Owner 0 is valid and names a list that
// belongs to no node.
std::vector<std::uint32_t> EarlierBoard::list_of(std::uint32_t owner) const {
    auto it = lists_.find(owner);
    return it == lists_.end() ? std::vector<std::uint32_t>{} : it->second;
}

DcsLinks94 EarlierBoard::dcs_links(std::uint32_t handle) const {
    auto it = dcs_.find(handle);
    return it == dcs_.end() ? DcsLinks94{} : it->second;
}

const GeometryBlocks94* EarlierBoard::geometry_blocks(std::uint32_t handle) const {
    auto it = geometry_.find(handle);
    return it == geometry_.end() ? nullptr : &it->second;
}

const Texels94* EarlierBoard::texels(std::uint32_t handle) const {
    auto it = texels_.find(handle);
    return it == texels_.end() ? nullptr : &it->second;
}

// The start-up exchanges of the board's processes: who the host is, its
// command line, and a flush of the console.
void EarlierBoard::on_raw_boot_end() {
    // Each group queues the same three requests in this order, so two groups queue six.
    for (int g = 0; g < handshake_groups_; ++g) {
        queue_iserver(iserver::id());
        queue_iserver(iserver::command_line());
        queue_iserver(iserver::flush(1));
    }
}

// Callers stop when this returns false, so a record that names an unknown handle is reported and
// changes nothing.
bool EarlierBoard::live(std::uint32_t handle, const char* what) {
    if (twins_.count(handle)) return true;
    violation(std::string(what) + text(" names handle 0x%x, which is not live", handle));
    return false;
}

std::vector<std::uint32_t> EarlierBoard::answer_words(const Record& request) {
    if (request.action == create) {
        const std::uint32_t handle = next_handle();
        const int type = static_cast<int>(request.word(0));
        // An unknown type is reported but still gets a handle and a twin, so the host has its
        // answer and later records can be followed.
        if (node_size(type) == 0) violation(text("create of type %u, which has no twin", static_cast<unsigned>(type)));
        twins_[handle] = Twin94{handle, type, {}, 0};
        if (type == dcs_type) dcs_[handle] = {};
        return {handle};
    }
    // The answer echoes the handle; the twin itself is removed by erase, called from on_record.
    if (request.action == delete_node) return {request.word(0)};
    return HyperloomBoard::answer_words(request);
}

void EarlierBoard::on_record(const Record& r) {
    switch (r.action) {
    case init:
        // The text ends at the first zero byte, or with the record if there is none.
        startup_text_.assign(r.data.begin(), std::find(r.data.begin(), r.data.end(), 0));
        return;
    // Only the size is checked here, because answer_words makes the twin.
    case create:
        if (r.data.size() != 4) violation(text("create of %u bytes", static_cast<unsigned>(r.data.size())));
        return;
    case delete_node:
        if (r.data.size() != 8) violation(text("delete of %u bytes", static_cast<unsigned>(r.data.size())));
        erase(r.word(0), static_cast<int>(r.word(1)));
        return;
    case flush_node: flush(r); return;
    case nest_dcs: nest(r.word(0), r.word(1)); return;
    case link_dcs: link(r.word(0), r.word(1)); return;
    case prune_dcs: prune(r.word(0), r.word(1)); return;
    case add_item: add(r.word(0), r.word(1)); return;
    case remove_item: remove(r.word(0), r.word(1)); return;
    default: return;
    }
}

void EarlierBoard::flush(const Record& r) {
    const std::uint32_t handle = r.word(0);
    if (!live(handle, "flush")) return;
    Twin94& t = twins_[handle];
    if (static_cast<int>(r.word(1)) != t.type)
        violation(text("flush of handle 0x%x carries type %u", handle, r.word(1)));
    const int size = node_size(t.type);
    // A flush carries the node without 32 of its bytes: a DCS of 128 has to arrive as 96. A record
    // of the wrong size or type is reported and still replaces the image.
    if (size > 0 && r.data.size() != static_cast<std::size_t>(size - 32))
        violation(text("flush of %u bytes for type %u", static_cast<unsigned>(r.data.size()), static_cast<unsigned>(t.type)));
    t.image = words_of(r);
    ++t.flushes;
}

void EarlierBoard::add(std::uint32_t owner, std::uint32_t item) {
    if (owner != 0 && !live(owner, "add")) return;
    if (!live(item, "add")) return;
    // Duplicates are kept: an item added twice is listed twice, and remove takes out the first
    // occurrence only.
    lists_[owner].push_back(item);
}

void EarlierBoard::remove(std::uint32_t owner, std::uint32_t item) {
    auto& list = lists_[owner];
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        violation(text("remove of 0x%x, which is not in the list of 0x%x", item, owner));
        return;
    }
    list.erase(it);
}

// The back link names whichever DCS points at this one, the parent for a first child and the
// preceding sister otherwise. For parent P with children A and B, P.child is A, A.back is P,
// A.sibling is B and B.back is A.
void EarlierBoard::nest(std::uint32_t parent, std::uint32_t child) {
    if (!live(parent, "nest") || !live(child, "nest")) return;
    dcs_[parent].child = child;
    dcs_[child].back = parent;
}

void EarlierBoard::link(std::uint32_t sister, std::uint32_t brother) {
    if (!live(sister, "link") || !live(brother, "link")) return;
    dcs_[sister].sibling = brother;
    dcs_[brother].back = sister;
}

// Cuts the one pointer from back to dcs and leaves the sibling link of dcs alone. If P.child is A
// and A.sibling is B, pruning A leaves P without a child and A still pointing at B; rejoining B to
// P takes a separate nest.
void EarlierBoard::prune(std::uint32_t back, std::uint32_t dcs) {
    if (!live(back, "prune") || !live(dcs, "prune")) return;
    DcsLinks94& b = dcs_[back];
    if (b.child == dcs)
        b.child = 0;
    else if (b.sibling == dcs)
        b.sibling = 0;
    else {
        violation(text("prune of 0x%x, which 0x%x does not point at", dcs, back));
        return;
    }
    dcs_[dcs].back = 0;
}

// Only a handle that is not live stops the deletion; the other checks report and carry on, so the
// twin is gone afterwards in either case.
void EarlierBoard::erase(std::uint32_t handle, int type) {
    if (!live(handle, "delete")) return;
    if (twins_[handle].type != type) violation(text("delete of handle 0x%x with type %u", handle, static_cast<unsigned>(type)));
    // The host deletes only nodes that nothing refers to any more.
    for (const auto& [owner, items] : lists_)
        if (std::find(items.begin(), items.end(), handle) != items.end())
            violation(text("delete of 0x%x while the list of 0x%x holds it", handle, owner));
    for (const auto& [dcs, links] : dcs_)
        if (dcs != handle && (links.child == handle || links.sibling == handle))
            violation(text("delete of 0x%x while DCS 0x%x points at it", handle, dcs));
    // A handle without a DCS entry yields empty links here, so the tree check passes for it.
    const DcsLinks94 own = dcs_links(handle);
    if (own.back || own.child || own.sibling) violation(text("delete of DCS 0x%x while it is in a tree", handle));
    twins_.erase(handle);
    lists_.erase(handle);
    dcs_.erase(handle);
    geometry_.erase(handle);
    texels_.erase(handle);
}

void EarlierBoard::on_transfer(const Record& header, const std::vector<Record>& blocks) {
    if (header.action == vertices) {
        const std::uint32_t geometry = header.word(0);
        if (!live(geometry, "set geometry vertices")) return;
        // Word 1 of the header tells how many blocks hold vertices; the rest hold connections.
        // With 2 there and 5 blocks, blocks 0 and 1 are vertices and 2 to 4 connections.
        const std::size_t nv = header.word(1);
        GeometryBlocks94 g;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const std::size_t expected = i < nv ? vertex_block_words : connection_block_words;
            if (blocks[i].words() != expected || blocks[i].data.size() % 4)
                violation(text("geometry block %u of %u bytes", static_cast<unsigned>(i),
                               static_cast<unsigned>(blocks[i].data.size())));
            (i < nv ? g.vertex_blocks : g.connection_blocks).push_back(words_of(blocks[i]));
        }
        // A new transfer replaces the earlier blocks of this geometry as a whole.
        geometry_[geometry] = std::move(g);
        return;
    }
    if (header.action == texels_action) {
        const std::uint32_t texmap = header.word(0);
        if (!live(texmap, "set texmap texels")) return;
        if (header.data.size() != 32) violation(text("texel header of %u bytes", static_cast<unsigned>(header.data.size())));
        Texels94 t{static_cast<std::int32_t>(header.word(1)), static_cast<std::int32_t>(header.word(2)),
                   static_cast<std::int32_t>(header.word(3)), static_cast<std::int32_t>(header.word(4)), {}};
        for (const Record& b : blocks) {
            if (b.data.size() != 256) violation(text("texel record of %u bytes", static_cast<unsigned>(b.data.size())));
            const auto w = words_of(b);
            // Records are joined in order of arrival, 64 words for each one of 256 bytes, so four
            // give 256 words.
            t.texels.insert(t.texels.end(), w.begin(), w.end());
        }
        texels_[texmap] = std::move(t);
    }
}

void install_earlier_default_board(Edition94 edition, int handshake_groups) {
    // The captures are by value because the provider keeps this function and calls it after the
    // installer has returned. The action list passed in is ignored, as EarlierBoard sets its own.
    install_default_board(ActionList::earlier, [edition, handshake_groups](LinkAdapter& adapter, ActionList) {
        auto b = std::make_unique<EarlierBoard>(adapter, edition);
        b->set_handshake_groups(handshake_groups);
        return std::unique_ptr<HyperloomBoard>(std::move(b));
    });
}

// Null when no board is attached at this base, and also when the one there is not an EarlierBoard.
EarlierBoard* earlier_default_board(std::uint16_t base) { return dynamic_cast<EarlierBoard*>(default_board(base)); }

}  // namespace board
