/*
 * Mirrors the scene a host builds on the board and records a violation where a request breaks the
 * rules checked here. A create goes through answer_words, which stores a twin under the handle the
 * base class gave out; later records come to on_record and bulk payloads to on_transfer, and both
 * look handles up in that table. Images are kept apart from lists, chains and DCS links, so a
 * flush leaves the graph alone and a graph edit leaves images alone. A node must therefore be
 * created before it is flushed, linked or filled, and unhooked before it is deleted.
 */
#include "board/twin_board.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace board {
namespace {

// These codes are compared by number whichever action list is in use; other requests go through
// is(), which asks the list for the code.
constexpr int action_create = 1;
constexpr int action_delete = 2;
constexpr int action_flush = 3;
constexpr int action_nest = 6;
constexpr int action_link = 7;
constexpr int action_prune = 8;
constexpr int action_add = 11;
constexpr int action_remove = 12;

// A chunk record is 34 words, four of header and 30 of data, which makes 34 * 4 = 136 bytes.
constexpr std::size_t chunk_2d_bytes = 136;
constexpr std::size_t chunk_2d_words = 30;

// Messages longer than 255 characters are cut, since vsnprintf stays within the buffer and ends it
// with a NUL. The arguments pass through varargs, so a std::string has to be handed over as
// c_str().
std::string text(const char* format, ...) {
    char buffer[256];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The list accessors return references, so a lookup that finds nothing needs an empty object that
// outlives the call.
const std::vector<std::uint32_t> no_handles;
const std::vector<ConnectionSet> no_connections;
const std::vector<std::vector<std::uint32_t>> no_effects;

std::int32_t signed_word(const Record& r, std::size_t i) { return static_cast<std::int32_t>(r.word(i)); }

float float_of(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Every word of the records of a transfer, in order.
std::vector<std::uint32_t> block_words(const std::vector<Record>& blocks) {
    // Joining the records hides where one ended and the next began, so the take_ methods check
    // record sizes on the blocks before they call this.
    std::vector<std::uint32_t> words;
    for (const Record& b : blocks)
        for (std::size_t i = 0; i < b.words(); ++i) words.push_back(b.word(i));
    return words;
}

// Removes the first match only and keeps the order of the rest: erasing 4 from {4, 7, 4} leaves
// {7, 4}. The result tells remove_item whether to report, and lets forget loop until no match is
// left.
bool erase_one(std::vector<std::uint32_t>& v, std::uint32_t h) {
    auto it = std::find(v.begin(), v.end(), h);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

// Lights and views also pass is_scene_list_kind, so they can go on a DCS chain or straight into
// the scene; an instance can only go on a chain.
bool is_chain_kind(NodeKind k) { return k == NodeKind::instance || k == NodeKind::light || k == NodeKind::view; }

// The kind of child that a node's own list holds.
NodeKind child_kind(NodeKind owner) {
    // The answer none makes list_for refuse the item for other kinds of owner. A DCS does not get
    // that far in add_item and remove_item, which use its chain instead.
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

// Layout offsets are in bytes from the start of the flush record, and the image holds that
// record's words, so word 2 of a field at offset 24 is at index 24 / 4 + 2 = 8. The result is
// empty for a dead handle, a node not yet flushed, an unknown name or a word outside the field.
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
    // The bits are copied, not converted: the word 0x3F800000 comes back as 1.0.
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

// Newest first, because add_item puts each node at the front.
const std::vector<std::uint32_t>& TwinBoard::chain(std::uint32_t dcs) const {
    auto it = chains_.find(dcs);
    return it == chains_.end() ? no_handles : it->second;
}

// Zero stands for a DCS without a parent, which is what ends the climb in link_dcs.
std::uint32_t TwinBoard::dcs_parent(std::uint32_t dcs) const {
    auto it = parents_.find(dcs);
    return it == parents_.end() ? 0 : it->second;
}

const std::vector<std::uint32_t>& TwinBoard::dcs_children(std::uint32_t dcs) const {
    auto it = children_.find(dcs);
    return it == children_.end() ? no_handles : it->second;
}

// Records the violation itself when the handle is dead, so callers only test the pointer and
// leave. The action code serves the message alone; list_for passes 0.
const Twin* TwinBoard::live(std::uint32_t handle, const char* what, int action) {
    const Twin* t = twin(handle);
    if (!t) violation(text("%s (action %d) names handle %u, which is not a live twin", what, action, handle));
    return t;
}

// Returns before comparing kinds when the handle is dead, so one bad handle gives one violation
// and not two.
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

PixelQuery TwinBoard::pixel_query(std::int32_t x, std::int32_t y) const {
    PixelQuery q{x, y, draws(), last_view_};
    // The window comes from the view flushed last. A field that cannot be read from it counts as
    // 0.
    if (last_view_) {
        const auto f = [this](std::string_view name) { return float_field(last_view_, name).value_or(0.0f); };
        q.x0 = f("x0"), q.y0 = f("y0"), q.x1 = f("x1"), q.y1 = f("y1"), q.zeye = f("zeye");
    }
    return q;
}

namespace {

std::uint8_t colour_byte(float c) {
    // Written as a negation so that NaN gives 0 too, since comparisons such as NaN > 0 are false.
    // Between the limits, adding 0.5 rounds to the nearest value: 0.5 gives 127.5 + 0.5 = 128.
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

std::uint32_t pixel_word(const PixelColour& c) {
    // The first component lands in the lowest byte and the top byte stays 0, so {1, 2, 3} becomes
    // 0x00030201.
    return std::uint32_t{c[0]} | std::uint32_t{c[1]} << 8 | std::uint32_t{c[2]} << 16;
}

std::uint32_t float_bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

// Builds the reply and, for requests that make something, registers it in the same step. Pixel and
// sect queries are answered here in full. The others go to the base class first, because the
// handle it puts in words[0] is the key for the new twin or 2D list.
std::vector<std::uint32_t> TwinBoard::answer_words(const Record& r) {
    if (is(r, "read pixels")) {
        // x, y, count: one line piece of 32 pixels.
        const auto x = static_cast<std::int32_t>(r.word(0));
        const auto y = static_cast<std::int32_t>(r.word(1));
        const std::uint32_t count = r.word(2);
        // A larger count is recorded but still answered with 32 words, the fixed length of this
        // reply. For a count of 10, entries 10 to 31 stay 0.
        if (count > 32) violation(text("read pixels of %u pixels", count));
        // Used when no picture function is set: the last flushed view's back_color, or black
        // without such a view.
        PixelColour background{};
        if (last_view_) {
            for (int i = 0; i < 3; ++i) background[i] = colour_byte(float_field(last_view_, "back_color", i).value_or(0));
        }
        std::vector<std::uint32_t> pixels(32, 0);
        for (std::uint32_t i = 0; i < 32 && i < count; ++i)
            pixels[i] = pixel_word(picture_ ? picture_(pixel_query(x + static_cast<std::int32_t>(i), y)) : background);
        return pixels;
    }
    if (is(r, "sect pixel") || is(r, "sect vector")) {
        // The reply has eight words either way: zeros when no answer is set, otherwise the result,
        // the point as float bits, three plain words and the time.
        if (!sect_answer_) return std::vector<std::uint32_t>(8, 0);
        const SectAnswer& a = *sect_answer_;
        return {a.result,   float_bits(a.point[0]), float_bits(a.point[1]), float_bits(a.point[2]),
                a.words[0], a.words[1],             a.words[2],             a.time};
    }
    std::vector<std::uint32_t> words = HyperloomBoard::answer_words(r);
    if (r.action == action_create && !words.empty()) {
        if (r.data.size() != 8) violation(text("create record of %zu data bytes", r.data.size()));
        const std::int32_t tag = static_cast<std::int32_t>(r.word(0));
        const NodeKind kind = kind_of_tag(dialect_, tag);
        // Refusing tags without a layout keeps such nodes out of twins_, which is why flush can
        // use a live twin's layout without testing it. The handle still goes back to the host, so
        // later uses of it are reported as not live.
        if (!image_layout(dialect_, kind)) {
            violation(text("create of tag %d, which is no node type", tag));
            return words;
        }
        if (r.word(1) == 0) violation("create record without a host id");
        // The image starts empty, which is how field and flush_articulations recognise a node that
        // has not been flushed.
        twins_[words[0]] = Twin{words[0], kind, tag, r.word(1), {}, 0};
    } else if (is(r, "new 2D list") && !words.empty()) {
        if (r.word(0) == 0) violation("new 2D list without a host id");
        expect_zero_words(r, 1, 2, "new 2D list");
        lists_2d_[words[0]] = List2D{r.word(0), {}, 0};
    }
    return words;
}

bool TwinBoard::is(const Record& r, std::string_view name) const { return r.action == code_of(action_list(), name); }

// Checks from up to but not including to. It only records what it finds, and the caller carries on
// with the record.
void TwinBoard::expect_zero_words(const Record& r, std::size_t from, std::size_t to, const char* what) {
    for (std::size_t i = from; i < to; ++i)
        if (r.word(i) != 0) violation(text("%s: unfilled word %zu is 0x%x", what, i, r.word(i)));
}

bool TwinBoard::zone_drawn_in_view(std::uint32_t zone, std::uint32_t view) const {
    // Both values are bit masks and one shared bit is enough: enable 6 and id 2 meet in bit 1,
    // enable 4 and id 2 do not meet. A zone or view without an image counts as not drawn.
    const auto enable = field(zone, "view_enable");
    const auto id = field(view, "view_id");
    return enable && id && (*enable & *id) != 0;
}

const GeometryText* TwinBoard::geometry_text(std::uint32_t geometry) const {
    auto it = texts_.find(geometry);
    return it == texts_.end() ? nullptr : &it->second;
}

const VertexStore* TwinBoard::vertices(std::uint32_t geometry) const {
    auto it = vertices_.find(geometry);
    return it == vertices_.end() ? nullptr : &it->second;
}

const std::vector<ConnectionSet>& TwinBoard::connections(std::uint32_t geometry) const {
    auto it = connections_.find(geometry);
    return it == connections_.end() ? no_connections : it->second;
}

const TexelMap* TwinBoard::texels(std::uint32_t texmap) const {
    auto it = texels_.find(texmap);
    return it == texels_.end() ? nullptr : &it->second;
}

int TwinBoard::articulations(std::uint32_t dcs) const {
    auto it = articulations_.find(dcs);
    return it == articulations_.end() ? 0 : it->second;
}

const std::vector<std::vector<std::uint32_t>>& TwinBoard::installed_effects(std::uint32_t dcs) const {
    auto it = installed_.find(dcs);
    return it == installed_.end() ? no_effects : it->second;
}

std::optional<std::int32_t> TwinBoard::render_property(std::int32_t property) const {
    auto it = render_properties_.find(property);
    // An empty result keeps a property that was not set apart from one set to 0.
    if (it == render_properties_.end()) return std::nullopt;
    return it->second;
}

const List2D* TwinBoard::list_2d(std::uint32_t handle) const {
    auto it = lists_2d_.find(handle);
    return it == lists_2d_.end() ? nullptr : &it->second;
}

// ---- Requests without a reply

void TwinBoard::flush_articulations(const Record& r) {
    // Patches matrix elements in images already held, without a full flush. After the count come
    // entries whose length depends on each DCS's articulation kind, so an entry that cannot be
    // read ends the work, as the start of the next one is unknown. Entries before it stay applied.
    const std::size_t words = r.words();
    if (words < 1 || r.data.size() % 4) {
        violation(text("flush articulations record of %zu bytes", r.data.size()));
        return;
    }
    const std::int32_t count = signed_word(r, 0);
    if (count < 1) violation(text("flush articulations of %d DCSs", count));
    // The entries must fit the 120-word batch that the host budgets.
    if (words > 121) violation(text("flush articulations record of %zu words", words));
    std::size_t at = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t h = r.word(at);
        if (!live_of(h, NodeKind::dcs, "flush articulations", r.action)) return;
        Twin& t = twins_[h];
        const ImageLayout* layout = image_layout(dialect_, t.kind);
        const ImageField* matrix = find_field(*layout, "matrix");
        const ImageField* traversal = find_field(*layout, "traversal");
        // The kind that decides the entry's length is read from the held image, so a DCS has to be
        // flushed once before it can be articulated.
        if (t.image.empty()) {
            violation(text("flush articulations names DCS %u, which was never flushed", h));
            return;
        }
        // The kind sits in bits 24 to 27 of the traversal word: 0x04000000 gives kind 4.
        const int kind = static_cast<int>((t.image[traversal->offset / 4] >> 24) & 0xF);
        std::vector<int> elements;
        std::size_t entry = 0;
        // An entry is the handle plus its elements: 1 + 12 = 13 words for kind 0 and 1 + 5 = 6 for
        // kinds 1 to 3. Kind 4 has 7 elements and a closing zero, so 1 + 7 + 1 = 9. Kind 0 leaves
        // elements 3, 7, 11 and 15 as the last flush set them.
        switch (kind) {
            case 0: elements = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}; entry = 13; break;
            case 1:
            case 2:
            case 3: elements = {0, 1, 2, 3, 4}; entry = 6; break;
            case 4: elements = {0, 1, 2, 3, 4, 5, 6}; entry = 9; break;
            default:
                violation(text("flush articulations names DCS %u of articulation kind %d", h, kind));
                return;
        }
        // Tested before copying, so a cut-off entry changes nothing in the image. A record of 14
        // words holds exactly one entry of kind 0, as 1 + 13 = 14.
        if (at + entry > words) {
            violation(text("flush articulations entry %d of DCS %u runs past the record", i, h));
            return;
        }
        const std::size_t base = matrix->offset / 4;
        for (std::size_t j = 0; j < elements.size(); ++j)
            t.image[base + static_cast<std::size_t>(elements[j])] = r.word(at + 1 + j);
        if (kind == 4 && r.word(at + 8) != 0)
            violation(text("quaternion entry of DCS %u ends with 0x%x, not 0", h, r.word(at + 8)));
        ++articulations_[h];
        at += entry;
    }
    if (at != words) violation(text("flush articulations record holds %zu words beyond its entries", words - at));
}

void TwinBoard::effect(const Record& r, const char* name) {
    // Keeps the whole record as words, whatever its size. For an install, on_record reads
    // effects_.back() right afterwards, so the entry must already be there.
    EffectRecord e{name, {}};
    for (std::size_t i = 0; i < r.words(); ++i) e.words.push_back(r.word(i));
    effects_.push_back(std::move(e));
}

void TwinBoard::table_piece(const Record& r, std::uint8_t* table, std::size_t table_bytes, std::size_t piece,
                            std::size_t record_bytes, const char* what) {
    // A wrong record size, piece length or offset leaves the table as it was. The offset must be a
    // multiple of the piece, and the piece must end within the table.
    if (r.data.size() != record_bytes) {
        violation(text("%s record of %zu bytes, expected %zu", what, r.data.size(), record_bytes));
        return;
    }
    const std::uint32_t offset = r.word(0);
    if (r.word(1) != piece || offset % piece || offset + piece > table_bytes) {
        violation(text("%s piece of %u bytes at %u", what, r.word(1), offset));
        return;
    }
    std::memcpy(table + offset, r.data.data() + 8, piece);
    // Words after the piece are padding. An 80-byte random table record has the offset and length
    // in words 0 and 1, data in 2 to 17 and padding in 18 and 19. A 40-byte gamma record has none,
    // as 2 + 32 / 4 = 10 words fill it.
    expect_zero_words(r, 2 + piece / 4, record_bytes / 4, what);
}

void TwinBoard::flush_2d_chunk(const Record& r) {
    // Gathers the chunks of one list at a time in pending_2d_ and hands them over when the
    // announced number has arrived, so the list shows its old contents until then. A first chunk
    // has 1 in word 0, the number of chunks in word 1 and the list's handle in word 2.
    if (r.data.size() != chunk_2d_bytes) {
        violation(text("flush 2D chunk of %zu bytes", r.data.size()));
        return;
    }
    Chunk2D chunk;
    chunk.size = signed_word(r, 3);
    if (chunk.size < 0 || chunk.size > static_cast<std::int32_t>(chunk_2d_words))
        violation(text("2D chunk of %d words", chunk.size));
    for (std::size_t i = 0; i < chunk_2d_words; ++i) chunk.data[i] = signed_word(r, 4 + i);
    if (r.word(0) == 1) {
        if (pending_2d_) violation(text("2D list %u flushed with %zu of its %zu chunks", pending_2d_->handle,
                                        pending_2d_->chunks.size(), pending_2d_->expected));
        // Cleared before the new handle is checked, so a first chunk for a dead list cannot leave
        // the previous list open to take the chunks that follow.
        pending_2d_.reset();
        const std::uint32_t h = r.word(2);
        if (!lists_2d_.count(h)) {
            violation(text("flush of a chunk of 2D list %u, which is not live", h));
            return;
        }
        if (r.word(1) < 1) violation(text("first chunk of 2D list %u announces %u chunks", h, r.word(1)));
        pending_2d_ = Pending2D{h, r.word(1), {}};
    } else {
        if (r.word(0) != 0 || r.word(1) != 0)
            violation(text("later 2D chunk carries 0x%x, 0x%x in its first words", r.word(0), r.word(1)));
        if (!pending_2d_) {
            violation("2D chunk without a first chunk");
            return;
        }
    }
    pending_2d_->chunks.push_back(chunk);
    if (pending_2d_->chunks.size() >= pending_2d_->expected) {
        // The list is still there because deleting it also drops its pending chunks; without that,
        // the index operator would bring a deleted list back.
        List2D& list = lists_2d_[pending_2d_->handle];
        list.chunks = std::move(pending_2d_->chunks);
        ++list.flushes;
        pending_2d_.reset();
    }
}

// ---- Bulk transfers

void TwinBoard::on_transfer(const Record& header, const std::vector<Record>& blocks) {
    // Bulk requests with other names change nothing here. Each take_ method checks that its target
    // is live before it stores anything.
    if (is(header, "set geometry text"))
        take_text(header, blocks);
    else if (is(header, "update geometry vertices"))
        take_vertices(header, blocks);
    else if (is(header, "add geometry connections"))
        take_connections(header, blocks);
    else if (is(header, "set texmap texels"))
        take_texels(header, blocks);
}

void TwinBoard::take_text(const Record& header, const std::vector<Record>& blocks) {
    // One word carries one character, and a zero word ends the text. Wrong sizes and counts are
    // recorded but the text is stored all the same, replacing the geometry's earlier one; only a
    // dead or wrong handle stops it.
    if (header.data.size() != 48) violation(text("geometry text header of %zu bytes", header.data.size()));
    const std::uint32_t h = header.word(0);
    if (!live_of(h, NodeKind::geometry, "set geometry text", header.action)) return;
    GeometryText t;
    t.blocks = static_cast<int>(blocks.size());
    // Words 3 to 11 are nine floats, which fill up the header's 12 words or 48 bytes.
    for (std::size_t i = 0; i < 9; ++i) t.vectors[i] = float_of(header.word(3 + i));
    bool ended = false;
    for (const Record& b : blocks) {
        if (b.words() < 1 || b.words() > 32 || b.data.size() % 4)
            violation(text("geometry text block of %zu bytes", b.data.size()));
        // The flag outlives the block, so nothing after the first zero word joins the text.
        if (ended) violation("geometry text block after the NUL");
        for (std::size_t i = 0; i < b.words() && !ended; ++i) {
            const std::uint32_t c = b.word(i);
            if (c > 0xFF) violation(text("geometry text word 0x%x is no character", c));
            if (c == 0)
                ended = true;
            else
                t.text.push_back(static_cast<char>(c));
        }
    }
    // The header counts characters without the closing zero word.
    if (t.text.size() != header.word(1))
        violation(text("geometry text of %zu characters, the header says %u", t.text.size(), header.word(1)));
    texts_[h] = std::move(t);
}

void TwinBoard::take_vertices(const Record& header, const std::vector<Record>& blocks) {
    if (header.data.size() != 40) violation(text("vertex update header of %zu bytes", header.data.size()));
    expect_zero_words(header, 9, 10, "vertex update header");
    const std::uint32_t h = header.word(0);
    if (!live_of(h, NodeKind::geometry, "update geometry vertices", header.action)) return;
    const std::int64_t first = signed_word(header, 1), count = signed_word(header, 2), f = signed_word(header, 3);
    // Records carry whole vertices, as many as fit in 254 bytes: with 8 floats each, 254 / 32 = 7
    // vertices or 56 words. More than 63 floats per vertex gives 0, which ends the method below.
    const std::int64_t per_record = f > 0 ? (254 / (4 * f)) * f : 0;
    if (first < 0 || count < 0 || per_record == 0) return;  // the header check has said why
    // The last record is left out of this check because it may be shorter; the total below covers
    // it.
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        if (static_cast<std::int64_t>(blocks[i].words()) != per_record)
            violation(text("vertex update record %zu of %zu words, expected %lld", i, blocks[i].words(),
                           static_cast<long long>(per_record)));
    const std::vector<std::uint32_t> words = block_words(blocks);
    if (static_cast<std::int64_t>(words.size()) != count * f)
        violation(text("vertex update of %lld vertices carries %zu words", static_cast<long long>(count), words.size()));
    VertexStore& store = vertices_[h];
    // Old word positions mean nothing once the vertex size changes, so the store starts over, its
    // update count included.
    if (store.floats_per_vertex != f) store = VertexStore{static_cast<int>(f), {}, 0};
    // An update may touch any range: first 10 with 8 floats starts at word 80. The store only
    // grows, a gap before the range is filled with zeros, and words outside the range are kept.
    const std::size_t at = static_cast<std::size_t>(first * f);
    if (store.words.size() < at + words.size()) store.words.resize(at + words.size(), 0);
    std::copy(words.begin(), words.end(), store.words.begin() + static_cast<std::ptrdiff_t>(at));
    ++store.updates;
}

void TwinBoard::take_connections(const Record& header, const std::vector<Record>& blocks) {
    if (header.data.size() != 16) violation(text("connections header of %zu bytes", header.data.size()));
    const std::uint32_t h = header.word(0);
    if (!live_of(h, NodeKind::geometry, "add geometry connections", header.action)) return;
    ConnectionSet set{signed_word(header, 1), signed_word(header, 2), signed_word(header, 3), {}};
    // As many whole items as fit in 508 bytes: polysize 3 gives 508 / 12 = 42 items, so a full
    // record has 126 words.
    const std::int64_t per_record = set.polysize > 0 ? 508 / (4 * set.polysize) : 0;
    if (per_record == 0 || set.count < 0) return;  // the header check has said why
    if (set.strip && set.polysize != 1) violation(text("strip of polysize %d", set.polysize));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::size_t n = blocks[i].words();
        // A record must end on an item boundary. Those before the last must be full, and an empty
        // one is accepted only for a count of 0.
        if (n % static_cast<std::size_t>(set.polysize) || (n == 0 && set.count != 0) ||
            (i + 1 < blocks.size() && static_cast<std::int64_t>(n) != per_record * set.polysize))
            violation(text("connection record %zu of %zu words with polysize %d", i, n, set.polysize));
    }
    for (std::uint32_t w : block_words(blocks)) set.words.push_back(static_cast<std::int32_t>(w));
    if (static_cast<std::int64_t>(set.words.size()) != std::int64_t{set.count} * set.polysize)
        violation(text("connections of %d items carry %zu words", set.count, set.words.size()));
    // Sets pile up in order of arrival, whereas a new text or texel map replaces the old one.
    connections_[h].push_back(std::move(set));
}

void TwinBoard::take_texels(const Record& header, const std::vector<Record>& blocks) {
    if (header.data.size() != 32) violation(text("texel header of %zu bytes", header.data.size()));
    expect_zero_words(header, 5, 8, "texel header");
    const std::uint32_t h = header.word(0);
    if (!live_of(h, NodeKind::texmap, "set texmap texels", header.action)) return;
    TexelMap& map = texels_[h];
    map.u = signed_word(header, 2);
    map.v = signed_word(header, 3);
    map.mode = signed_word(header, 4);
    const std::int64_t n = signed_word(header, 1);
    if (n != std::int64_t{map.u} * map.v) violation(text("texel header of %lld texels for %d x %d", static_cast<long long>(n), map.u, map.v));
    // Records have a fixed 256 bytes, or 64 texels, so the last may be padded. For 100 texels, two
    // records bring 128 words and the resize below drops the last 28.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].data.size() != 256) violation(text("texel record %zu of %zu bytes", i, blocks[i].data.size()));
    map.texels = block_words(blocks);
    if (n >= 0 && map.texels.size() > static_cast<std::size_t>(n)) map.texels.resize(static_cast<std::size_t>(n));
    ++map.uploads;
}

std::vector<std::uint32_t> TwinBoard::vertex_words(std::uint32_t geometry, std::uint32_t first_word,
                                                   std::uint32_t count) {
    // The result has count words whatever happens. Words outside the store stay 0, as do all of
    // them for a dead geometry or one without vertices.
    std::vector<std::uint32_t> words(count, 0);
    if (!live_of(geometry, NodeKind::geometry, "get geometry vertices", code_of(action_list(), "get geometry vertices")))
        return words;
    const VertexStore* store = vertices(geometry);
    if (!store) return words;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = std::size_t{first_word} + i;
        if (at < store->words.size()) words[i] = store->words[at];
    }
    return words;
}

std::array<std::uint32_t, 10> TwinBoard::frame_ack_words(const Record& draw) {
    std::array<std::uint32_t, 10> words = HyperloomBoard::frame_ack_words(draw);
    // The hit replaces words 3 to 9 only after a set sect pixel request has arrived and when a hit
    // is present. Words 0 to 2 stay as the base class filled them.
    if (armed_ && hit_) {
        words[3] = hit_->instance;
        words[4] = hit_->point[0];
        words[5] = hit_->point[1];
        words[6] = hit_->point[2];
        words[7] = hit_->dcs;
        words[8] = hit_->geogroup;
        words[9] = hit_->geometry;
    }
    return words;
}

void TwinBoard::on_record(const Record& r) {
    // Creates are absent because answer_words registers them together with their handle.
    switch (r.action) {
        case action_delete: delete_twin(r); break;
        case action_flush: flush(r); break;
        case action_nest: link_dcs(r, "nest DCS"); break;
        case action_link: link_dcs(r, "link DCS"); break;
        case action_prune: prune_dcs(r); break;
        case action_add: add_item(r); break;
        case action_remove: remove_item(r); break;
        default: break;
    }
    // Bulk transfers are taken whole (on_transfer).
    if (const BoardAction* a = find_action(action_list(), r.action); !a || is_bulk(a->shape)) return;
    if (is(r, "delete 2D list")) {
        if (!lists_2d_.erase(r.word(0))) violation(text("delete of 2D list %u, which is not live", r.word(0)));
        if (pending_2d_ && pending_2d_->handle == r.word(0)) pending_2d_.reset();
    } else if (is(r, "flush 2D chunk")) {
        flush_2d_chunk(r);
    } else if (is(r, "flush articulations")) {
        flush_articulations(r);
    } else if (is(r, "install sfx")) {
        if (r.data.size() != 80) violation(text("install sfx record of %zu bytes", r.data.size()));
        effect(r, "install sfx");
        // An install is filed under word 1; a kill names the same key in word 0 and drops
        // everything installed under it.
        installed_[r.word(1)].push_back(effects_.back().words);
    } else if (is(r, "kill sfx")) {
        effect(r, "kill sfx");
        installed_.erase(r.word(0));
    } else if (is(r, "sfx")) {
        if (r.data.size() != 72) violation(text("sfx record of %zu bytes", r.data.size()));
        effect(r, "sfx");
    } else if (is(r, "damagize")) {
        if (r.data.size() != 24) violation(text("damagize record of %zu bytes", r.data.size()));
        expect_zero_words(r, 5, 6, "damagize");
        effect(r, "damagize");
    } else if (is(r, "geometrize")) {
        effect(r, "geometrize");
    } else if (is(r, "morph")) {
        effect(r, "morph");
    } else if (is(r, "random table")) {
        // Two words of all ones ask for a reset and are not an offset and length. Testing the size
        // as well keeps an ordinary table piece from being taken for one.
        if (r.data.size() == 8 && r.word(0) == 0xFFFFFFFFu && r.word(1) == 0xFFFFFFFFu) {
            random_table_.fill(0);
            ++random_resets_;
        } else {
            table_piece(r, random_table_.data(), random_table_.size(), 64, 80, "random table");
        }
    } else if (is(r, "gamma")) {
        table_piece(r, gamma_.data(), gamma_.size(), 32, 40, "gamma");
    } else if (is(r, "set render property")) {
        if (r.data.size() != 8) violation(text("set render property record of %zu bytes", r.data.size()));
        render_properties_[signed_word(r, 0)] = signed_word(r, 1);
    } else if (is(r, "set sect pixel")) {
        if (r.data.size() != 16) violation(text("set sect pixel record of %zu bytes", r.data.size()));
        armed_ = std::array<std::uint32_t, 4>{r.word(0), r.word(1), r.word(2), r.word(3)};
    } else if (is(r, "sect vector")) {
        if (r.data.size() != 32) violation(text("sect vector record of %zu bytes", r.data.size()));
        expect_zero_words(r, 7, 8, "sect vector");
    }
}

void TwinBoard::flush(const Record& r) {
    // A wrong size stops the flush and keeps the old image, because the field offsets would not
    // fit. A wrong tag or a bad reference is recorded, but the image is taken all the same.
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
                    // Zero means no reference. Otherwise the node must be live and of the kind the
                    // layout names, so the host has to create it before flushing the one that
                    // points to it.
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
    // The whole image is replaced, including matrix elements that flush_articulations has patched
    // since the last flush.
    t.image.assign(r.words(), 0);
    for (std::size_t i = 0; i < t.image.size(); ++i) t.image[i] = r.word(i);
    ++t.flushes;
    // Pixel answers take their window and background colour from this view until another is
    // flushed or this one is deleted.
    if (t.kind == NodeKind::view) last_view_ = t.handle;
}

// Takes the node out of the lists, chains and tree while collecting who still held it, and reports
// at the end. The twin must stay in twins_ meanwhile, since at() throws without it and the
// messages need its kind; delete_twin erases it afterwards.
void TwinBoard::forget(std::uint32_t h) {
    if (h == last_view_) last_view_ = 0;
    const Twin& t = twins_.at(h);
    std::vector<std::string> holders;
    // The inner loop catches repeated entries: a zone added to the scene twice yields two reports.
    for (auto& [kind, list] : scene_lists_)
        while (erase_one(list, h)) holders.push_back("the scene");
    for (auto& [owner, list] : owned_)
        while (erase_one(list, h)) holders.push_back(text("the list of %u", owner));
    if (auto it = chained_on_.find(h); it != chained_on_.end()) {
        // chained_on_ and chains_ mirror each other, as parents_ and children_ do below, so both
        // sides must change together.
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
        // The children become roots, so no parent entry names a dead handle and link_dcs can hang
        // them elsewhere.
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
    // Copied because t points into twins_ and dangles once the twin is erased. The maps filled by
    // bulk transfers are cleared too, so their accessors find nothing for this handle.
    const std::uint32_t h = t->handle;
    forget(h);
    twins_.erase(h);
    texts_.erase(h);
    vertices_.erase(h);
    connections_.erase(h);
    texels_.erase(h);
    articulations_.erase(h);
}

std::vector<std::uint32_t>* TwinBoard::list_for(std::uint32_t owner, NodeKind item, const char* what) {
    // Owner 0 is the scene, which keeps one list per kind. A null result means the violation is
    // already recorded, so callers simply stop.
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
        // A node can be on one chain at a time, since chained_on_ has room for one owner; moving
        // it takes a remove first.
        if (auto it = chained_on_.find(h); it != chained_on_.end()) {
            violation(text("add item of %u to DCS %u while it is on the chain of DCS %u", h, owner, it->second));
            return;
        }
        auto& c = chains_[owner];
        // New nodes go to the front: adding 5 and then 6 gives {6, 5}. The plain lists below
        // append instead.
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
        // The recorded owner has to match, so a node cannot be taken off its chain by naming
        // another DCS.
        if (it == chained_on_.end() || it->second != owner) {
            violation(text("remove item of %u from DCS %u, whose chain does not hold it", h, owner));
            return;
        }
        erase_one(chains_[owner], h);
        chained_on_.erase(it);
        return;
    }
    auto* list = list_for(owner, item->kind, "remove item");
    // One request takes out one entry, so a handle added twice needs two removals.
    if (list && !erase_one(*list, h)) violation(text("remove item of %u from %u, which does not hold it", h, owner));
}

void TwinBoard::link_dcs(const Record& r, const char* what) {
    const std::uint32_t parent = r.word(0);
    const std::uint32_t child = r.word(1);
    const int action = r.action;
    // Nest and link requests both end here with the same effect: word 0 becomes the parent of word
    // 1. The name passed in only serves the messages.
    if (!live_of(parent, NodeKind::dcs, what, action) || !live_of(child, NodeKind::dcs, what, action)) return;
    if (auto it = parents_.find(child); it != parents_.end()) {
        violation(text("%s of %u under %u while it hangs under %u", what, child, parent, it->second));
        return;
    }
    // Climbs from the new parent to its root. With 3 under 2 and 2 under 1, hanging 1 under 3
    // visits 3, 2 and 1 and is refused; a node under itself fails at the first step. Keeping
    // cycles out is also what lets this loop end.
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
    // A mismatch leaves the tree as it was. After a successful prune the child has no parent
    // entry, so link_dcs accepts it again, and its own children stay attached to it.
    if (dcs_parent(child) != parent) {
        violation(text("prune DCS of %u from %u, which is not its parent", child, parent));
        return;
    }
    parents_.erase(child);
    erase_one(children_[parent], child);
}

}  // namespace board
