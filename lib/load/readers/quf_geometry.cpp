/*
 * Fills one geometry node from the child blocks of a geometry block. A reader object made for that
 * block walks it and is called back with its children: vertices, connections and strips go to the
 * library at once, out of the file's buffer, while dice counts and text are held in members and
 * applied when the walk is over. Malformed children are mostly reported through the caller's
 * message table, and none of them ends the walk from here.
 */
#include "quf_geometry.h"

#include <cstring>
#include <memory>
#include <new>

#include "lib/core/properties.h"
#include "lib/load/binary/quf_leaf.h"
#include "lib/load/readers/quf_runs.h"

namespace quf {

namespace {

// Overloads that let the template pick the buffer view from its file type.
bf_runs runs_of(bfFile* file) { return bf_runs(file); }
q2f_runs runs_of(q2fFile* file) { return q2f_runs(file); }

constexpr const char* place_of(std::uint16_t block_id) {
    return block_id == id::pmesh ? "pmesh" : block_id == id::text ? "string" : "poly geometry";
}

// Lives for one block, so the limit of one vertex block, the dice defaults and the text start anew
// with each geometry.
template <class File>
class geometry_reader final : public visitor {
public:
    geometry_reader(File* file, reader who, std::uint16_t block_id, gex_GEOMETRY* geometry, std::int8_t vertex_flags,
                    const geometry_messages& m)
        : file_(file), who_(who), block_id_(block_id), geometry_(geometry), vertex_flags_(vertex_flags), m_(m) {}

    flow on_block(source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        if (is_vertex_block(b.id) || b.id == id::spheres) {
            read_vertices(b);
            return flow::next;
        }
        basic_leaf<File> body(file_, b);
        switch (b.id) {
        case id::connection_list:
            // Entries of three indices are 12 bytes each: a 36-byte block holds 3.
            read_connections(3, b.length);
            break;
        case id::polygon_connectivity: {
            const std::int8_t k = body.i8();
            if (body.is_short() || k <= 0) {
                // No polygon size: nothing to divide the indices by.
                on_unrecognized(b, context::pmesh);
                break;
            }
            // The size byte has been consumed, hence length - 1: with k = 4 and a length of 33,
            // the 32 bytes left make two entries of 16.
            read_connections(static_cast<std::uint32_t>(k), b.length - 1);
            break;
        }
        case id::strip_list:
            // A null strip_kind format marks a reader without strip lists, for which the block
            // counts as unrecognized.
            if (m_.strip_kind)
                read_strip(b, body);
            else
                on_unrecognized(b, context::pmesh);
            break;
        case id::dice_u:
        case id::dice_v: {
            // Kept until the walk ends; a short block leaves the earlier value, at first 10 for u
            // and 20 for v.
            const std::int16_t v = body.i16();
            if (body.is_short()) {
                m_.say(m_.too_short, b.id);
                break;
            }
            (b.id == id::dice_u ? dice_u_ : dice_v_) = v;
            break;
        }
        case id::string:
            read_string(b, body);
            break;
        case id::text_scale:
            read_reals(b, body, text_scale_);
            break;
        case id::orientation:
            read_reals(b, body, orientation_);
            break;
        default:
            break;
        }
        return flow::next;
    }

    void on_unrecognized(const block& b, context) override { m_.say(m_.unrecognized, b.id, place_of(block_id_)); }
    void on_bad_header(std::uint16_t word) override { m_.say(m_.bad_header, word); }

    void read(source& in, const block& b) {
        walk_container(in, who_, context_of(b.id).value_or(context::polygon), b, *this);
        // Applied after the walk, so the two dice blocks may come in either order or be absent.
        if (block_id_ == id::spherelist) gex_SetGeometryDice(geometry_, dice_v_, dice_u_);
        if (block_id_ == id::text && text_) {
            // The text's placement travels as three coordinate vertices: position, scale and
            // orientation. The file's scale multiplies the first six values, position and text
            // scale, but not the orientation.
            float vectors[9] = {position_[0], position_[1], position_[2], text_scale_[0], text_scale_[1],
                                text_scale_[2], orientation_[0], orientation_[1], orientation_[2]};
            if (file_->scale != 1.0f)
                for (int i = 0; i < 6; ++i) vectors[i] *= file_->scale;
            gex_SetGeometryVertexType(geometry_, gex_vertex_coord);
            gex_SetGeometryNumVertices(geometry_, 3);
            gex_UpdateGeometryVertices(geometry_, vectors, 0, 3);
            gex_SetGeometryText(geometry_, text_.get());
        }
    }

private:
    // Three reals into `out`; false, leaving it, when the body is too short.
    bool read_reals(const block& b, basic_leaf<File>& body, float (&out)[3]) {
        // Read into a local first, so that a short body leaves the caller's defaults untouched.
        float v[3];
        body.reals(v, 3);
        if (body.is_short()) {
            m_.say(m_.too_short, b.id);
            return false;
        }
        std::memcpy(out, v, sizeof v);
        return true;
    }

    void read_vertices(const block& b) {
        if (vertices_defined_) {
            m_.say(m_.vertices_again);
            return;
        }
        // Set before the flags are compared, so a block refused for its flags still counts and a
        // later one is reported as a repeat.
        vertices_defined_ = true;
        // These values describe a sphere record: coordinates and radius, all four scaled. In a
        // vertex record only the three leading reals are scaled, whatever follows them.
        std::uint32_t floats = 4;
        std::uint32_t scaled_floats = 4;
        std::int32_t type = gex_vertex_coord | gex_vertex_radius;
        if (b.id != id::spheres) {
            const std::uint8_t flags = vertex_flags_of(b.id);
            // vertex_flags_ is signed, so it is compared as an unsigned byte: flags of 0x80 are
            // held as -128 and would not match otherwise.
            if (flags != static_cast<std::uint8_t>(vertex_flags_)) {
                m_.say(m_.wrong_vertices, flags, static_cast<unsigned>(static_cast<std::uint8_t>(vertex_flags_)));
                return;
            }
            floats = reals_per_vertex(flags);
            scaled_floats = 3;
            type = vertex_type_of(flags);
        }
        // Counts whole records and rounds down: a spheres block of 50 bytes gives 50 / 16 = 3.
        const std::uint32_t count = b.length / (floats * 4);
        gex_SetGeometryVertexType(geometry_, type);
        gex_SetGeometryNumVertices(geometry_, static_cast<std::int32_t>(count));
        auto runs = runs_of(file_);
        if (!read_vertex_runs(runs, geometry_, count, floats, scaled_floats, file_->scale)) m_.say(m_.vertices_short);
    }

    void read_connections(std::uint32_t indices, std::uint32_t length) {
        auto runs = runs_of(file_);
        // The divisor is never 0, as the callers pass 3 or a k already checked to be positive.
        if (!read_connection_runs(runs, geometry_, length / (indices * 4), indices)) m_.say(m_.connections_short);
    }

    void read_strip(const block& b, basic_leaf<File>& body) {
        const std::int8_t kind = body.i8();
        if (body.is_short()) {
            m_.say(m_.too_short, b.id);
            return;
        }
        // Without the kind byte, a length of 25 leaves 24 bytes or 6 indices: 6 - 2 = 4 triangles,
        // or 24 / 8 - 1 = 2 quadrilaterals.
        const std::uint32_t words = b.length - 1;
        const std::int64_t n = words / 4;
        std::int64_t primitives = 0;
        if (kind == static_cast<std::int8_t>(strip_kind::triangle)) {
            primitives = n - 2;
        } else if (kind == static_cast<std::int8_t>(strip_kind::quadrilateral)) {
            primitives = static_cast<std::int64_t>(words / 8) - 1;
        } else {
            m_.say(m_.strip_kind, kind);
            return;
        }
        // The signed count lets a strip with too few indices come out as zero or less, such as 0 -
        // 2 for an empty triangle strip, instead of wrapping to a huge number.
        if (primitives <= 0) {
            m_.say(m_.strip_count);
            return;
        }
        if (b.cut_by_end_of_file()) {
            // Not sized beyond what the file holds: the strip cannot arrive whole.
            file_->error = 1;
            m_.say(m_.connections_short);
            return;
        }
        auto runs = runs_of(file_);
        switch (quf::read_strip(runs, geometry_, static_cast<std::uint32_t>(n), static_cast<std::int32_t>(primitives),
                                kind)) {
        case strip_status::ok: break;
        case strip_status::no_memory: m_.say(m_.strip_memory); break;
        case strip_status::short_file: m_.say(m_.connections_short); break;
        }
    }

    void read_string(const block& b, basic_leaf<File>& body) {
        if (text_) {
            m_.say(m_.string_again);
            return;
        }
        // The block opens with the position, and the characters follow. text_ stays empty on
        // failure, so a later string block can still be taken.
        if (!read_reals(b, body, position_)) return;
        // The length comes from the file, so it is checked before it sizes an allocation.
        if (b.cut_by_end_of_file()) {
            file_->error = 1;
            return;
        }
        // Cannot wrap, as read_reals has turned away bodies shorter than 12 bytes; a length of 17
        // leaves 5 characters, stored in 6 bytes with the terminator.
        const std::uint32_t characters = b.length - 12;
        std::unique_ptr<char[]> text(new (std::nothrow) char[std::size_t{characters} + 1]);
        if (!text) {
            m_.say(m_.string_memory);
            return;
        }
        body.bytes(text.get(), characters);
        text[characters] = '\0';
        text_ = std::move(text);
    }

    File* file_;
    reader who_;
    std::uint16_t block_id_;
    gex_GEOMETRY* geometry_;
    std::int8_t vertex_flags_;
    // Held by reference, so the message table must outlive the reader.
    const geometry_messages& m_;
    bool vertices_defined_ = false;
    std::int16_t dice_u_ = 10;
    std::int16_t dice_v_ = 20;
    std::unique_ptr<char[]> text_;
    float position_[3] = {0, 0, 0};
    float text_scale_[3] = {1, 1, 1};
    float orientation_[3] = {0, 0, 0};
};

}  // namespace

template <class File>
void read_geometry_block(File* file, source& in, reader who, const block& b, gex_GEOMETRY* geometry,
                         std::int8_t vertex_flags, const geometry_messages& m) {
    geometry_reader<File> r(file, who, b.id, geometry, vertex_flags, m);
    r.read(in, b);
}

// The template's body is visible only here, so each file type needs its instantiation, matching
// the extern declarations in the header; a new type also needs a runs_of overload.
template void read_geometry_block<bfFile>(bfFile*, source&, reader, const block&, gex_GEOMETRY*, std::int8_t,
                                          const geometry_messages&);
template void read_geometry_block<q2fFile>(q2fFile*, source&, reader, const block&, gex_GEOMETRY*, std::int8_t,
                                           const geometry_messages&);

}  // namespace quf
