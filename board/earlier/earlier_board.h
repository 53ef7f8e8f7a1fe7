#pragma once
// The emulated board of the 1994 library's dialect. After the raw transputer
// boot it makes the start-up host-server exchanges (three per group, the
// number of groups a board setting) instead of sending a first record; it
// answers the start-up text with one record, a create with exactly one handle
// word (never 0), a delete with the deleted handle, every bulk transfer with
// one record of its action, and every draw with one acknowledgement. It keeps
// a twin model of what the host sent (node images by handle, the lists, the
// DCS tree, vertex and connection blocks, texels) and records what it finds
// wrong. Drift's records through the word port are reassembled like the
// current dialect's FIFO form.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "board/hyperloom_board.h"

namespace board {

// The library edition the board checks images against (LOD and geogroup
// sizes, whether ramps exist).
enum class Edition94 { L, D, N };

struct Twin94 {
    std::uint32_t handle = 0;
    int type = 0;
    std::vector<std::uint32_t> image;  // the last flushed image, from `remote` on
    int flushes = 0;
};

struct DcsLinks94 {
    std::uint32_t back = 0, sibling = 0, child = 0;
    bool operator==(const DcsLinks94&) const = default;
};

struct GeometryBlocks94 {
    std::vector<std::vector<std::uint32_t>> vertex_blocks;      // 98 words each
    std::vector<std::vector<std::uint32_t>> connection_blocks;  // 66 words each
};

struct Texels94 {
    std::int32_t count = 0, u = 0, v = 0, mode = 0;
    std::vector<std::uint32_t> texels;  // as sent, padding included
};

class EarlierBoard : public HyperloomBoard {
public:
    explicit EarlierBoard(LinkAdapter& adapter, Edition94 edition = Edition94::D);

    void set_edition(Edition94 edition) { edition_ = edition; }
    // Groups of three host-server requests after the raw boot (default 0).
    void set_handshake_groups(int groups) { handshake_groups_ = groups; }

    // ---- The twin model ----
    const Twin94* twin(std::uint32_t handle) const;
    std::size_t twin_count() const { return twins_.size(); }
    // Items of the list owned by `owner` (0: the scene record), in order.
    std::vector<std::uint32_t> list_of(std::uint32_t owner) const;
    DcsLinks94 dcs_links(std::uint32_t handle) const;
    const GeometryBlocks94* geometry_blocks(std::uint32_t handle) const;
    const Texels94* texels(std::uint32_t handle) const;
    // The start-up text as it came (without its NUL).
    const std::string& startup_text() const { return startup_text_; }

    // The node size of a type code in the board's edition; 0 when unknown.
    int node_size(int type) const;

protected:
    void on_raw_boot_end() override;
    void on_record(const Record& record) override;
    void on_transfer(const Record& header, const std::vector<Record>& blocks) override;
    std::vector<std::uint32_t> answer_words(const Record& request) override;

private:
    bool live(std::uint32_t handle, const char* what);
    void flush(const Record& r);
    void add(std::uint32_t owner, std::uint32_t item);
    void remove(std::uint32_t owner, std::uint32_t item);
    void nest(std::uint32_t parent, std::uint32_t child);
    void link(std::uint32_t sister, std::uint32_t brother);
    void prune(std::uint32_t back, std::uint32_t dcs);
    void erase(std::uint32_t handle, int type);

    Edition94 edition_;
    int handshake_groups_ = 0;
    std::map<std::uint32_t, Twin94> twins_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> lists_;
    std::map<std::uint32_t, DcsLinks94> dcs_;
    std::map<std::uint32_t, GeometryBlocks94> geometry_;
    std::map<std::uint32_t, Texels94> texels_;
    std::string startup_text_;
};

// Every base port the link opens and nobody claims gets an EarlierBoard of
// this edition and handshake setting.
void install_earlier_default_board(Edition94 edition, int handshake_groups = 0);
// The EarlierBoard that the default provider attached at `base`, or null.
EarlierBoard* earlier_default_board(std::uint16_t base = 0x150);

}  // namespace board
