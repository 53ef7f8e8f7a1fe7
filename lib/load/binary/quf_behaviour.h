#pragma once
// What each reader of the block file format does with each block in each
// place, as one table. Every reader walks files the same way (quf_walk.h);
// this table is the part in which they differ. Finer points that depend on
// a block's contents (a refused PRECISION, a second vertex block, a switch
// that turns texture loading off) stay with the readers.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "lib/load/binary/quf_format.h"

namespace quf {

// The readers: geometry and material files of the current library, the
// geometry reader of soarb and soarc, the combined reader of soard to soark,
// the earlier library's reader (as in drift), the geometry file library's
// reader, the texture-map reader, and the older texture-map reader of soard
// to soark.
enum class reader : std::uint8_t { geometry, geometry_bc, material, combined, earlier, filelib, texmap, texmap_older };
// Readers with a column of their own in the tables; the older texture-map
// reader differs from the texture-map reader only at the top level and in
// the HEADER, and takes that column elsewhere.
inline constexpr std::size_t reader_count = 7;

// The places a block can stand in. polygon covers POLYGON, TRISTRIP and POLYSTRIP.
enum class context : std::uint8_t {
    file, header, texture, material, ramp, object, lod, patch,
    polygon, pmesh, spherelist, line, text, boundary, texmap,
};

enum class action : std::uint8_t {
    read,           // r: read and used
    ignore,         // i: read or skipped, not used
    skip,           // s: skipped silently
    warn,           // w: skipped with the reader's warning
    fail,           // f: the read of the file fails
    fail_if_known,  // f for an id the reader knows (in the wrong place), else as unknown
    unknown,        // u: unknown to the reader; it decides whether that is fatal
    ends,           // e: ends the container it stands in
    unreachable,    // -: the reader never walks this place
};

namespace detail {

constexpr action action_of(char c) {
    switch (c) {
    case 'r': return action::read;
    case 'i': return action::ignore;
    case 's': return action::skip;
    case 'w': return action::warn;
    case 'f': return action::fail;
    case 'k': return action::fail_if_known;
    case 'u': return action::unknown;
    case 'e': return action::ends;
    default: return action::unreachable;
    }
}

// One row: ids lo..hi, then one letter per reader in the order
// G (geometry), g (geometry_bc), M, Q, N, F, T.
struct rule {
    std::uint16_t lo;
    std::uint16_t hi;
    std::array<action, reader_count> by_reader;
    constexpr rule(std::uint16_t first, std::uint16_t last, const char (&letters)[reader_count + 1])
        : lo(first), hi(last), by_reader{} {
        for (std::size_t i = 0; i < reader_count; ++i) by_reader[i] = action_of(letters[i]);
    }
    constexpr rule(std::uint16_t only, const char (&letters)[reader_count + 1]) : rule(only, only, letters) {}
};

inline constexpr std::uint16_t any_lo = 0x0000;
inline constexpr std::uint16_t any_hi = 0xFFFF;

//                                                   GgMQNFT
inline constexpr rule file_rules[] = {
    {id::null_block,                                "ssssffs"},
    {id::attribute_null,                            "ssssffs"},
    {id::reserved_1, id::reserved_2,                "wwwsffw"},
    {id::header,                                    "wwwwrrw"},  // a HEADER after the first block
    {id::comment,                                   "wwwwsfw"},
    {id::trailer,                                   "rrrrrrr"},
    {id::texture,                                   "wwrrrrw"},
    {id::material,                                  "wwrrrrw"},
    {id::ramp,                                      "wwrrrrw"},
    {id::object,                                    "rrwrrrw"},
    {id::boundary,                                  "rswsfuw"},
    {id::texmap,                                    "wwwwfur"},
    {any_lo, any_hi,                                "wwwwfkw"},
};

inline constexpr rule header_rules[] = {
    {id::null_block,                                "sssswrs"},  // the file library takes it as a COMMENT
    {id::attribute_null,                            "sssswfs"},
    {id::header_comment,                            "wwwswrw"},
    {id::comment,                                   "wwwwwrw"},
    {id::version, id::time,                         "ssssirs"},
    {id::scale,                                     "rririrs"},
    {id::precision,                                 "rrrrrrs"},
    {id::filetype,                                  "rrrsifr"},
    {id::unit,                                      "rrirrfs"},
    {id::special,                                   "ssswwfw"},
    {any_lo, any_hi,                                "wwwwwkw"},
};

inline constexpr rule texture_rules[] = {
    {id::null_block,                                "--sswf-"},
    {id::attribute_null,                            "--sswf-"},
    {id::name,                                      "--rrrr-"},
    {id::scope,                                     "--irir-"},
    {id::special,                                   "--rwwf-"},
    {id::map, id::wrap_v,                           "--rrrr-"},
    {id::detail,                                    "--riir-"},
    {id::slice_mode,                                "--rwwu-"},
    {any_lo, any_hi,                                "--wwwk-"},
};

inline constexpr rule material_rules[] = {
    {id::null_block,                                "--sswf-"},
    {id::attribute_null,                            "--sswf-"},
    {id::name,                                      "--rrrr-"},
    {id::scope,                                     "--irir-"},
    {id::special,                                   "--rwwf-"},
    {id::material_texture,                          "--rrrr-"},
    {id::environment,                               "--wiif-"},
    {id::ambient, id::material_ramp,                "--rrrr-"},
    {any_lo, any_hi,                                "--wwwk-"},
};

inline constexpr rule ramp_rules[] = {
    {id::null_block,                                "--sswf-"},
    {id::attribute_null,                            "--sswf-"},
    {id::name,                                      "--rrrr-"},
    {id::scope,                                     "--irir-"},
    {id::special,                                   "--rwwf-"},
    {id::data,                                      "--rrrr-"},
    {any_lo, any_hi,                                "--wwwk-"},
};

inline constexpr rule object_rules[] = {
    {id::null_block,                                "ss-ssf-"},
    {id::attribute_null,                            "ss-ssf-"},
    {id::reserved_1,                                "ww-ssk-"},
    {id::name,                                      "rr-iir-"},
    {id::f_material, id::b_material,                "rr-rrr-"},
    {id::vertex,                                    "rr-rrr-"},
    {id::drawmode, id::decal,                       "rr-iir-"},
    {id::plane,                                     "ii-iir-"},
    {id::faceted,                                   "ii-iir-"},
    {id::special,                                   "rr-sir-"},
    {id::lock_mode,                                 "rr-riu-"},
    {id::lod, id::patch,                            "rr-rrr-"},
    {any_lo, any_hi,                                "ww-wwk-"},
};

inline constexpr rule lod_rules[] = {
    {id::null_block,                                "ss-sef-"},
    {id::attribute_null,                            "ss-sef-"},
    {id::name,                                      "rr-rir-"},
    {id::distance, id::reference,                   "rr-rrr-"},
    {id::transition,                                "ii-iir-"},
    {id::special,                                   "rr-wer-"},
    {id::f_material, id::vertex,                    "ww-wer-"},  // surface attributes belong to patches
    {id::lock_mode,                                 "ww-weu-"},  // not in the file library's tag table
    {id::patch,                                     "rr-rrr-"},
    {any_lo, any_hi,                                "ww-wek-"},
};

inline constexpr rule patch_rules[] = {
    {id::null_block,                                "ss-swf-"},
    {id::attribute_null,                            "ss-swf-"},
    {id::name,                                      "rr-rir-"},
    {id::f_material, id::b_material,                "rr-rrr-"},
    {id::vertex,                                    "rr-rrr-"},
    {id::drawmode,                                  "rr-iir-"},
    {id::decal,                                     "rr-irr-"},
    {id::plane,                                     "ii-iir-"},
    {id::faceted,                                   "ii-iir-"},
    {id::special,                                   "rr-sir-"},
    {id::lock_mode,                                 "rr-rru-"},
    {id::polygon, id::pmesh,                        "rr-rrr-"},
    {id::spherelist,                                "rr-rrr-"},
    {id::line, id::text,                            "rr-rir-"},
    {any_lo, any_hi,                                "ww-wwk-"},
};

inline constexpr rule polygon_rules[] = {
    {id::vertex_first, id::vertex_last,             "rr-rrr-"},
    {id::null_block,                                "ss-swf-"},
    {id::attribute_null,                            "ss-swf-"},
    {any_lo, any_hi,                                "ww-wwk-"},
};

inline constexpr rule pmesh_rules[] = {
    {id::vertex_first, id::vertex_last,             "rr-rrr-"},
    {id::connection_list,                           "rr-rrr-"},
    {id::polygon_connectivity,                      "rr-rru-"},
    {id::strip_list,                                "rw-wwu-"},
    {id::null_block,                                "ss-swf-"},
    {id::attribute_null,                            "ss-swf-"},
    {any_lo, any_hi,                                "ww-wwk-"},
};

inline constexpr rule spherelist_rules[] = {
    {id::spheres,                                   "rr-rrr-"},
    {id::dice_u, id::dice_v,                        "rr-rir-"},
    {id::null_block,                                "ss-swf-"},
    {id::attribute_null,                            "ss-swf-"},
    {any_lo, any_hi,                                "ww-wwk-"},
};

inline constexpr rule line_rules[] = {
    {id::vertex_first, id::vertex_last,             "rr-r-r-"},
    {id::thickness,                                 "ii-i-r-"},
    {id::null_block,                                "ss-s-f-"},
    {id::attribute_null,                            "ss-s-f-"},
    {any_lo, any_hi,                                "ww-w-k-"},
};

inline constexpr rule text_rules[] = {
    {id::string,                                    "rr-r-r-"},
    {id::text_scale, id::orientation,               "rr-r-r-"},
    {id::font,                                      "ii-i-r-"},
    {id::null_block,                                "ss-s-f-"},
    {id::attribute_null,                            "ss-s-f-"},
    {any_lo, any_hi,                                "ww-w-k-"},
};

inline constexpr rule boundary_rules[] = {
    {id::box,                                       "r------"},
    {id::boundary_reserved,                         "s------"},
    {id::boundary_attribute_first, id::boundary_attribute_last, "s------"},
    {any_lo, any_hi,                                "w------"},
};

inline constexpr rule texmap_rules[] = {
    {id::texmap_attribute_0, id::texmap_attribute_1, "------i"},
    {id::texmap_size,                               "------r"},
    {id::texels_8, id::texels_32,                   "------r"},
    {id::null_block,                                "------s"},
    {id::attribute_null,                            "------s"},
    {any_lo, any_hi,                                "------w"},
};

inline constexpr std::array<std::span<const rule>, 15> rules_by_context = {
    file_rules,    header_rules, texture_rules,    material_rules, ramp_rules,
    object_rules,  lod_rules,    patch_rules,      polygon_rules,  pmesh_rules,
    spherelist_rules, line_rules, text_rules,      boundary_rules, texmap_rules,
};

}  // namespace detail

// What `r` does with block `block_id` in `where`. `first_block` tells a
// top-level block that opens the file (a HEADER is read only there by the
// readers of the current library).
constexpr action behaviour(reader r, context where, std::uint16_t block_id, bool first_block = false) {
    if (where == context::file && block_id == id::header && first_block) return action::read;
    // The combined reader passes over 0x01 and the HEADER comment id as it
    // does the null blocks, wherever they stand.
    if (r == reader::combined && (block_id == id::reserved_1 || block_id == id::header_comment)) return action::skip;
    if (r == reader::texmap_older) {
        // Ids 0 to 2 and 0x2000, 0x2001 pass silently at the top level; the
        // HEADER passes its known ids silently (FILETYPE is not checked) and
        // warns about every other one.
        if (where == context::file && (block_id <= id::reserved_2 || block_id == id::attribute_null ||
                                       block_id == id::header_comment))
            return action::skip;
        if (where == context::header) {
            bool known = is_null_block(block_id) || (block_id >= id::header_comment && block_id <= id::filetype) ||
                         block_id == id::unit;
            return known ? action::skip : action::warn;
        }
        r = reader::texmap;
    }
    for (const detail::rule& row : detail::rules_by_context[static_cast<std::size_t>(where)])
        if (block_id >= row.lo && block_id <= row.hi) return row.by_reader[static_cast<std::size_t>(r)];
    return action::warn;  // every table ends with a row for all other ids
}

// The context that a container block opens.
constexpr std::optional<context> context_of(std::uint16_t block_id) {
    switch (block_id) {
    case id::header: return context::header;
    case id::texture: return context::texture;
    case id::material: return context::material;
    case id::ramp: return context::ramp;
    case id::object: return context::object;
    case id::lod: return context::lod;
    case id::patch: return context::patch;
    case id::polygon: case id::tristrip: case id::polystrip: return context::polygon;
    case id::pmesh: return context::pmesh;
    case id::spherelist: return context::spherelist;
    case id::line: return context::line;
    case id::text: return context::text;
    case id::boundary: return context::boundary;
    case id::texmap: return context::texmap;
    default: return std::nullopt;
    }
}

}  // namespace quf
