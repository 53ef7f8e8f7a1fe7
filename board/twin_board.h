#pragma once
// The board with its twin model: it keeps a twin per handle with its last
// image, the scene's lists, the hierarchy lists, the DCS tree and the node
// chains of DCSs as the host's records describe them, checks every handle in
// a record (live, of the right kind) and records what it finds wrong.
#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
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

// A geometry's text as the set-text records spelled it.
struct GeometryText {
    std::string text;
    std::array<float, 9> vectors{};  // origin, x direction, y direction
    int blocks = 0;
};

// A geometry's vertex words, indexed by vertex × floats per vertex + float.
struct VertexStore {
    int floats_per_vertex = 0;
    std::vector<std::uint32_t> words;  // words never sent read 0
    int updates = 0;
};

// One add-connections transfer.
struct ConnectionSet {
    std::int32_t count = 0;  // items as the header says (strip: indices)
    std::int32_t polysize = 0;
    std::int32_t strip = 0;
    std::vector<std::int32_t> words;
};

// A texmap's texels as last uploaded.
struct TexelMap {
    std::int32_t u = 0, v = 0, mode = 0;
    std::vector<std::uint32_t> texels;
    int uploads = 0;
};

// An effect request as it came (install, sfx, kill, damage, geometrize, morph).
struct EffectRecord {
    std::string action;
    std::vector<std::uint32_t> words;
};

struct Chunk2D {
    std::int32_t size = 0;
    std::array<std::int32_t, 30> data{};
};

// A 2D display list: its host id and its chunks as last flushed whole.
struct List2D {
    std::uint32_t host_id = 0;
    std::vector<Chunk2D> chunks;
    int flushes = 0;
};

// What the next frame acknowledgements report for an armed pixel: host ids
// as the host named its nodes (or anything a test wants to try), and the
// point's three words.
struct PickHit {
    std::uint32_t instance = 0;
    std::uint32_t dcs = 0;
    std::uint32_t geogroup = 0;
    std::uint32_t geometry = 0;
    std::array<std::uint32_t, 3> point{};
};

// What decides one pixel of a read-back: its position, the draws so far and
// the projection of the view the host flushed last.
struct PixelQuery {
    std::int32_t x = 0, y = 0;
    int draws = 0;
    std::uint32_t view = 0;  // handle, 0 when no view was flushed
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, zeye = 0;
};
// Red, green, blue.
using PixelColour = std::array<std::uint8_t, 3>;
using PictureFunction = std::function<PixelColour(const PixelQuery&)>;

// The answer to sect-vector and sect-pixel requests: the result word, the
// hit point, the three result words and the time word, as the board sends
// them (host ids as the host named its nodes).
struct SectAnswer {
    std::uint32_t result = 0;
    std::array<float, 3> point{};
    std::array<std::uint32_t, 3> words{};
    std::uint32_t time = 0;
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
    // A zone is drawn in a view when its view_enable and the view's view_id
    // share a bit (both as last flushed).
    bool zone_drawn_in_view(std::uint32_t zone, std::uint32_t view) const;

    // ---- Bulk data, effects and state sent by request
    const GeometryText* geometry_text(std::uint32_t geometry) const;
    const VertexStore* vertices(std::uint32_t geometry) const;
    const std::vector<ConnectionSet>& connections(std::uint32_t geometry) const;
    const TexelMap* texels(std::uint32_t texmap) const;
    // Articulation entries applied to a DCS's matrix (in its image).
    int articulations(std::uint32_t dcs) const;
    const std::vector<EffectRecord>& effects() const { return effects_; }
    // The 80-byte descriptions installed at a DCS and not killed since.
    const std::vector<std::vector<std::uint32_t>>& installed_effects(std::uint32_t dcs) const;
    const std::array<std::uint8_t, 4096>& random_table() const { return random_table_; }
    int random_table_resets() const { return random_resets_; }
    const std::array<std::uint8_t, 256>& gamma_table() const { return gamma_; }
    std::optional<std::int32_t> render_property(std::int32_t property) const;
    const List2D* list_2d(std::uint32_t handle) const;
    std::size_t list_2d_count() const { return lists_2d_.size(); }

    // ---- Pixel picking
    // The four words of the last arm-pixel request, if any.
    const std::optional<std::array<std::uint32_t, 4>>& armed_pick() const { return armed_; }
    // Frame acknowledgements after an arm report this hit (none: no hit).
    void set_pick_hit(std::optional<PickHit> hit) { hit_ = hit; }

    // ---- Read-back and intersection answers
    // Read-pixel answers are pixels of 4 bytes, byte 0 red, 1 green, 2 blue:
    // the background colour of the view flushed last, or what `picture`
    // makes of each pixel (an empty function goes back to the background).
    void set_picture(PictureFunction picture) { picture_ = std::move(picture); }
    PixelQuery pixel_query(std::int32_t x, std::int32_t y) const;
    // Sect requests answer this (none: all words 0, no hit).
    void set_sect_answer(std::optional<SectAnswer> answer) { sect_answer_ = answer; }

protected:
    void on_record(const Record& record) override;
    void on_transfer(const Record& header, const std::vector<Record>& blocks) override;
    std::vector<std::uint32_t> answer_words(const Record& request) override;
    std::array<std::uint32_t, 10> frame_ack_words(const Record& draw) override;
    std::vector<std::uint32_t> vertex_words(std::uint32_t geometry, std::uint32_t first_word,
                                            std::uint32_t count) override;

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
    bool is(const Record& r, std::string_view name) const;
    void expect_zero_words(const Record& r, std::size_t from, std::size_t to, const char* what);
    void flush_articulations(const Record& r);
    void effect(const Record& r, const char* name);
    void table_piece(const Record& r, std::uint8_t* table, std::size_t table_bytes, std::size_t piece,
                     std::size_t record_bytes, const char* what);
    void flush_2d_chunk(const Record& r);
    void take_text(const Record& header, const std::vector<Record>& blocks);
    void take_vertices(const Record& header, const std::vector<Record>& blocks);
    void take_connections(const Record& header, const std::vector<Record>& blocks);
    void take_texels(const Record& header, const std::vector<Record>& blocks);

    ImageDialect dialect_;
    std::map<std::uint32_t, Twin> twins_;
    std::map<NodeKind, std::vector<std::uint32_t>> scene_lists_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> owned_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> chains_;
    std::map<std::uint32_t, std::uint32_t> chained_on_;  // node -> DCS whose chain holds it
    std::map<std::uint32_t, std::uint32_t> parents_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> children_;
    std::map<std::uint32_t, List2D> lists_2d_;
    // A 2D list whose flush has begun: its handle, the chunks so far, the
    // chunk count its first chunk announced.
    struct Pending2D {
        std::uint32_t handle = 0;
        std::size_t expected = 0;
        std::vector<Chunk2D> chunks;
    };
    std::optional<Pending2D> pending_2d_;

    std::map<std::uint32_t, GeometryText> texts_;
    std::map<std::uint32_t, VertexStore> vertices_;
    std::map<std::uint32_t, std::vector<ConnectionSet>> connections_;
    std::map<std::uint32_t, TexelMap> texels_;
    std::map<std::uint32_t, int> articulations_;
    std::vector<EffectRecord> effects_;
    std::map<std::uint32_t, std::vector<std::vector<std::uint32_t>>> installed_;
    std::array<std::uint8_t, 4096> random_table_{};
    int random_resets_ = 0;
    std::array<std::uint8_t, 256> gamma_{};
    std::map<std::int32_t, std::int32_t> render_properties_;
    std::optional<std::array<std::uint32_t, 4>> armed_;
    std::optional<PickHit> hit_;
    std::uint32_t last_view_ = 0;
    PictureFunction picture_;
    std::optional<SectAnswer> sect_answer_;
};

}  // namespace board
