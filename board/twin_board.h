#pragma once
// The board with its twin model: it keeps a twin per handle with its last
// image, the scene's lists, the hierarchy lists, the DCS tree and the node
// chains of DCSs as the host's records describe them, checks every handle in
// a record (live, of the right kind) and records what it finds wrong.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "board/hyperloom_board.h"
#include "board/node_images.h"

namespace board {

struct Twin {
    std::uint32_t handle = 0;
    NodeKind kind = NodeKind::none;
    std::int32_t tag = 0;
    std::uint32_t host_id = 0;           // as the create record named the node
    std::vector<std::uint32_t> image;    // the last flushed image, empty before the first flush
    int flushes = 0;
};

class TwinBoard : public HyperloomBoard {
public:
    TwinBoard(LinkAdapter& adapter, ActionList list, ImageDialect dialect);

    ImageDialect dialect() const { return dialect_; }

    // ---- The twin model
    const Twin* twin(std::uint32_t handle) const;
    std::size_t twin_count() const { return twins_.size(); }
    std::vector<std::uint32_t> handles_of(NodeKind kind) const;
    // Word `word` of a field of the twin's last image; nullopt when the twin,
    // its image or the field is missing.
    std::optional<std::uint32_t> field(std::uint32_t handle, std::string_view name, int word = 0) const;
    std::optional<float> float_field(std::uint32_t handle, std::string_view name, int word = 0) const;

    // The scene's list of a kind (zones, views, DCSs, lights), in order.
    const std::vector<std::uint32_t>& scene_list(NodeKind kind) const;
    // The list a node owns (an object's LODs, a LOD's geogroups, a geogroup's geometry).
    const std::vector<std::uint32_t>& owned_list(std::uint32_t owner) const;
    // A DCS's node chain, head first.
    const std::vector<std::uint32_t>& chain(std::uint32_t dcs) const;
    // A DCS's parent (0 for none) and children, first child first.
    std::uint32_t dcs_parent(std::uint32_t dcs) const;
    const std::vector<std::uint32_t>& dcs_children(std::uint32_t dcs) const;

protected:
    void on_record(const Record& record) override;
    std::vector<std::uint32_t> answer_words(const Record& request) override;

private:
    const Twin* live(std::uint32_t handle, const char* what, int action);
    bool live_of(std::uint32_t handle, NodeKind kind, const char* what, int action);
    void flush(const Record& r);
    void delete_twin(const Record& r);
    void add_item(const Record& r);
    void remove_item(const Record& r);
    void link_dcs(const Record& r, const char* what);
    void prune_dcs(const Record& r);
    std::vector<std::uint32_t>* list_for(std::uint32_t owner, NodeKind item, const char* what);
    void forget(std::uint32_t handle);

    ImageDialect dialect_;
    std::map<std::uint32_t, Twin> twins_;
    std::map<NodeKind, std::vector<std::uint32_t>> scene_lists_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> owned_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> chains_;
    std::map<std::uint32_t, std::uint32_t> chained_on_;  // node -> DCS whose chain holds it
    std::map<std::uint32_t, std::uint32_t> parents_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> children_;
    std::set<std::uint32_t> lists_2d_;
};

}  // namespace board
