#include "board/twin_board.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace board {
namespace {

constexpr int action_create = 1;
constexpr int action_delete = 2;
constexpr int action_flush = 3;
constexpr int action_nest = 6;
constexpr int action_link = 7;
constexpr int action_prune = 8;
constexpr int action_add = 11;
constexpr int action_remove = 12;
constexpr int action_new_2d = 38;
constexpr int action_delete_2d = 39;
constexpr int action_flush_2d = 40;

std::string text(const char* format, ...) {
    char buffer[256];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

const std::vector<std::uint32_t> no_handles;

bool erase_one(std::vector<std::uint32_t>& v, std::uint32_t h) {
    auto it = std::find(v.begin(), v.end(), h);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

bool is_chain_kind(NodeKind k) { return k == NodeKind::instance || k == NodeKind::light || k == NodeKind::view; }

// The kind of child that a node's own list holds.
NodeKind child_kind(NodeKind owner) {
    switch (owner) {
        case NodeKind::object: return NodeKind::lod;
        case NodeKind::lod: return NodeKind::geogroup;
        case NodeKind::geogroup: return NodeKind::geometry;
        default: return NodeKind::none;
    }
}

bool is_scene_list_kind(NodeKind k) {
    return k == NodeKind::zone || k == NodeKind::view || k == NodeKind::dcs || k == NodeKind::light;
}

}  // namespace

TwinBoard::TwinBoard(LinkAdapter& adapter, ActionList list, ImageDialect dialect)
    : HyperloomBoard(adapter, list), dialect_(dialect) {}

const Twin* TwinBoard::twin(std::uint32_t handle) const {
    auto it = twins_.find(handle);
    return it == twins_.end() ? nullptr : &it->second;
}

std::vector<std::uint32_t> TwinBoard::handles_of(NodeKind kind) const {
    std::vector<std::uint32_t> out;
    for (const auto& [h, t] : twins_)
        if (t.kind == kind) out.push_back(h);
    return out;
}

std::optional<std::uint32_t> TwinBoard::field(std::uint32_t handle, std::string_view name, int word) const {
    const Twin* t = twin(handle);
    if (!t || t->image.empty()) return std::nullopt;
    const ImageLayout* layout = image_layout(dialect_, t->kind);
    const ImageField* f = layout ? find_field(*layout, name) : nullptr;
    if (!f || word < 0 || word >= f->words) return std::nullopt;
    const std::size_t index = f->offset / 4 + static_cast<std::size_t>(word);
    if (index >= t->image.size()) return std::nullopt;
    return t->image[index];
}

std::optional<float> TwinBoard::float_field(std::uint32_t handle, std::string_view name, int word) const {
    auto bits = field(handle, name, word);
    if (!bits) return std::nullopt;
    float f;
    std::memcpy(&f, &*bits, sizeof f);
    return f;
}

const std::vector<std::uint32_t>& TwinBoard::scene_list(NodeKind kind) const {
    auto it = scene_lists_.find(kind);
    return it == scene_lists_.end() ? no_handles : it->second;
}

const std::vector<std::uint32_t>& TwinBoard::owned_list(std::uint32_t owner) const {
    auto it = owned_.find(owner);
    return it == owned_.end() ? no_handles : it->second;
}

const std::vector<std::uint32_t>& TwinBoard::chain(std::uint32_t dcs) const {
    auto it = chains_.find(dcs);
    return it == chains_.end() ? no_handles : it->second;
}

std::uint32_t TwinBoard::dcs_parent(std::uint32_t dcs) const {
    auto it = parents_.find(dcs);
    return it == parents_.end() ? 0 : it->second;
}

const std::vector<std::uint32_t>& TwinBoard::dcs_children(std::uint32_t dcs) const {
    auto it = children_.find(dcs);
    return it == children_.end() ? no_handles : it->second;
}

const Twin* TwinBoard::live(std::uint32_t handle, const char* what, int action) {
    const Twin* t = twin(handle);
    if (!t) violation(text("%s (action %d) names handle %u, which is not a live twin", what, action, handle));
    return t;
}

bool TwinBoard::live_of(std::uint32_t handle, NodeKind kind, const char* what, int action) {
    const Twin* t = live(handle, what, action);
    if (!t) return false;
    if (t->kind != kind) {
        violation(text("%s (action %d) names handle %u, a %s, where a %s belongs", what, action, handle,
                       std::string(kind_name(t->kind)).c_str(), std::string(kind_name(kind)).c_str()));
        return false;
    }
    return true;
}

std::vector<std::uint32_t> TwinBoard::answer_words(const Record& r) {
    std::vector<std::uint32_t> words = HyperloomBoard::answer_words(r);
    if (r.action == action_create && !words.empty()) {
        if (r.data.size() != 8) violation(text("create record of %zu data bytes", r.data.size()));
        const std::int32_t tag = static_cast<std::int32_t>(r.word(0));
        const NodeKind kind = kind_of_tag(dialect_, tag);
        if (!image_layout(dialect_, kind)) {
            violation(text("create of tag %d, which is no node type", tag));
            return words;
        }
        if (r.word(1) == 0) violation("create record without a host id");
        twins_[words[0]] = Twin{words[0], kind, tag, r.word(1), {}, 0};
    } else if (r.action == action_new_2d && action_list() == ActionList::current && !words.empty()) {
        lists_2d_.insert(words[0]);
    }
    return words;
}

void TwinBoard::on_record(const Record& r) {
    switch (r.action) {
        case action_delete: delete_twin(r); break;
        case action_flush: flush(r); break;
        case action_nest: link_dcs(r, "nest DCS"); break;
        case action_link: link_dcs(r, "link DCS"); break;
        case action_prune: prune_dcs(r); break;
        case action_add: add_item(r); break;
        case action_remove: remove_item(r); break;
        case action_delete_2d:
            if (action_list() == ActionList::current && !lists_2d_.erase(r.word(0)))
                violation(text("delete of 2D list %u, which is not live", r.word(0)));
            break;
        case action_flush_2d:
            if (action_list() == ActionList::current && r.word(2) != 0 && !lists_2d_.count(r.word(2)))
                violation(text("flush of a chunk of 2D list %u, which is not live", r.word(2)));
            break;
        default: break;
    }
}

void TwinBoard::flush(const Record& r) {
    const Twin* found = live(r.word(0), "flush", action_flush);
    if (!found) return;
    Twin& t = twins_[found->handle];
    const ImageLayout* layout = image_layout(dialect_, t.kind);
    if (r.data.size() != layout->bytes) {
        violation(text("flush of a %s image of %zu bytes, expected %u", std::string(kind_name(t.kind)).c_str(),
                       r.data.size(), layout->bytes));
        return;
    }
    if (static_cast<std::int32_t>(r.word(1)) != t.tag)
        violation(text("flush of %u with tag %d, created with tag %d", t.handle, static_cast<int>(r.word(1)), t.tag));
    for (const ImageField& f : layout->fields) {
        for (int w = 0; w < f.words; ++w) {
            const std::uint32_t v = r.word(f.offset / 4 + static_cast<std::size_t>(w));
            const std::string name(f.name);
            switch (f.kind) {
                case WordKind::handle:
                    if (v) live_of(v, f.refers_to, ("flush field " + name).c_str(), action_flush);
                    break;
                case WordKind::list_handle:
                    if (v && !lists_2d_.count(v))
                        violation(text("flush field %s names 2D list %u, which is not live", name.c_str(), v));
                    break;
                case WordKind::host_pointer:
                    if (v) violation(text("flush field %s carries host word 0x%x", name.c_str(), v));
                    break;
                case WordKind::value: break;
            }
        }
    }
    t.image.assign(r.words(), 0);
    for (std::size_t i = 0; i < t.image.size(); ++i) t.image[i] = r.word(i);
    ++t.flushes;
}

void TwinBoard::forget(std::uint32_t h) {
    const Twin& t = twins_.at(h);
    std::vector<std::string> holders;
    for (auto& [kind, list] : scene_lists_)
        while (erase_one(list, h)) holders.push_back("the scene");
    for (auto& [owner, list] : owned_)
        while (erase_one(list, h)) holders.push_back(text("the list of %u", owner));
    if (auto it = chained_on_.find(h); it != chained_on_.end()) {
        erase_one(chains_[it->second], h);
        holders.push_back(text("the chain of DCS %u", it->second));
        chained_on_.erase(it);
    }
    if (auto it = parents_.find(h); it != parents_.end()) {
        erase_one(children_[it->second], h);
        holders.push_back(text("the children of DCS %u", it->second));
        parents_.erase(it);
    }
    if (auto it = children_.find(h); it != children_.end()) {
        if (!it->second.empty()) holders.push_back("its children");
        for (std::uint32_t c : it->second) parents_.erase(c);
        children_.erase(it);
    }
    if (auto it = chains_.find(h); it != chains_.end()) {
        if (!it->second.empty()) holders.push_back("its node chain");
        for (std::uint32_t n : it->second) chained_on_.erase(n);
        chains_.erase(it);
    }
    if (auto it = owned_.find(h); it != owned_.end()) {
        if (!it->second.empty()) holders.push_back("its own list");
        owned_.erase(it);
    }
    for (const std::string& holder : holders)
        violation(text("delete of %s %u while %s still holds it", std::string(kind_name(t.kind)).c_str(), h,
                       holder.c_str()));
}

void TwinBoard::delete_twin(const Record& r) {
    const Twin* t = live(r.word(0), "delete", action_delete);
    if (!t) return;
    if (static_cast<std::int32_t>(r.word(1)) != t->tag)
        violation(text("delete of %u with tag %d, created with tag %d", t->handle, static_cast<int>(r.word(1)), t->tag));
    const std::uint32_t h = t->handle;
    forget(h);
    twins_.erase(h);
}

std::vector<std::uint32_t>* TwinBoard::list_for(std::uint32_t owner, NodeKind item, const char* what) {
    if (owner == 0) {
        if (!is_scene_list_kind(item)) {
            violation(text("%s of a %s to the scene", what, std::string(kind_name(item)).c_str()));
            return nullptr;
        }
        return &scene_lists_[item];
    }
    const Twin* o = live(owner, what, 0);
    if (!o) return nullptr;
    if (child_kind(o->kind) != item) {
        violation(text("%s of a %s to a %s", what, std::string(kind_name(item)).c_str(),
                       std::string(kind_name(o->kind)).c_str()));
        return nullptr;
    }
    return &owned_[owner];
}

void TwinBoard::add_item(const Record& r) {
    const std::uint32_t owner = r.word(0);
    const Twin* item = live(r.word(1), "add item", action_add);
    if (!item) return;
    const std::uint32_t h = item->handle;
    const Twin* o = owner ? live(owner, "add item", action_add) : nullptr;
    if (owner && !o) return;
    if (o && o->kind == NodeKind::dcs) {
        if (!is_chain_kind(item->kind)) {
            violation(text("add item of a %s to a DCS chain", std::string(kind_name(item->kind)).c_str()));
            return;
        }
        if (auto it = chained_on_.find(h); it != chained_on_.end()) {
            violation(text("add item of %u to DCS %u while it is on the chain of DCS %u", h, owner, it->second));
            return;
        }
        auto& c = chains_[owner];
        c.insert(c.begin(), h);
        chained_on_[h] = owner;
        return;
    }
    if (auto* list = list_for(owner, item->kind, "add item")) list->push_back(h);
}

void TwinBoard::remove_item(const Record& r) {
    const std::uint32_t owner = r.word(0);
    const std::uint32_t h = r.word(1);
    const Twin* o = owner ? live(owner, "remove item", action_remove) : nullptr;
    if (owner && !o) return;
    const Twin* item = live(h, "remove item", action_remove);
    if (!item) return;
    if (o && o->kind == NodeKind::dcs) {
        auto it = chained_on_.find(h);
        if (it == chained_on_.end() || it->second != owner) {
            violation(text("remove item of %u from DCS %u, whose chain does not hold it", h, owner));
            return;
        }
        erase_one(chains_[owner], h);
        chained_on_.erase(it);
        return;
    }
    auto* list = list_for(owner, item->kind, "remove item");
    if (list && !erase_one(*list, h)) violation(text("remove item of %u from %u, which does not hold it", h, owner));
}

void TwinBoard::link_dcs(const Record& r, const char* what) {
    const std::uint32_t parent = r.word(0);
    const std::uint32_t child = r.word(1);
    const int action = r.action;
    if (!live_of(parent, NodeKind::dcs, what, action) || !live_of(child, NodeKind::dcs, what, action)) return;
    if (auto it = parents_.find(child); it != parents_.end()) {
        violation(text("%s of %u under %u while it hangs under %u", what, child, parent, it->second));
        return;
    }
    for (std::uint32_t up = parent; up; up = dcs_parent(up)) {
        if (up == child) {
            violation(text("%s of %u under %u would make a cycle", what, child, parent));
            return;
        }
    }
    parents_[child] = parent;
    children_[parent].push_back(child);
}

void TwinBoard::prune_dcs(const Record& r) {
    const std::uint32_t parent = r.word(0);
    const std::uint32_t child = r.word(1);
    if (!live_of(parent, NodeKind::dcs, "prune DCS", action_prune) ||
        !live_of(child, NodeKind::dcs, "prune DCS", action_prune))
        return;
    if (dcs_parent(child) != parent) {
        violation(text("prune DCS of %u from %u, which is not its parent", child, parent));
        return;
    }
    parents_.erase(child);
    erase_one(children_[parent], child);
}

}  // namespace board
