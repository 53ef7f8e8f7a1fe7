/*
 * Turns a token of the scene file into a keyword for a given build. Each table row carries the
 * spelling, the number of characters compared and a bit set of the builds that know it. The bit
 * sets are computed at compile time from lists of builds, and match_keyword walks the rows,
 * passing over those whose set lacks the build asked for. A token that matches nothing yields an
 * empty optional, which leaves the reaction to the caller.
 */
#pragma once
// The keywords of a scene-description file in matching order. A token
// matches a keyword when its first `length` characters are the keyword's
// first `length`; the first match wins. Each build knows a subset, always in
// this order.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/core/build_profile.h"

namespace soar {

enum class Keyword {
    fog, geometry, texture, material, backgnd, start, keyrate, static_object, sstatic, noviewmatrix,
    billboard, dynamic, fairy, ambient, light, pointlight, scroll, fakesize, clip, geomscale, dither,
    immune, viewangle, retrace, specialfx, ramp, damage, punch, geometrize, wireframe, page, sectvect,
    autopage, twod, readback, hash_comment, slash_comment, end,
};

// Which builds know a keyword: one bit per build.
using BuildSet = std::uint16_t;

// Sets bit index_of(b) for each listed build: indices 0 and 2 give 1 | 4 = 5. An index must stay
// below 16 to fit BuildSet.
constexpr BuildSet builds(std::initializer_list<gex::Build> list) {
    BuildSet set = 0;
    for (gex::Build b : list) set |= static_cast<BuildSet>(1u << gex::index_of(b));
    return set;
}

// One bit for each build, from bit 0 up: three builds would give (1 << 3) - 1 = 7. This needs
// build indices that run from 0 without gaps.
constexpr BuildSet all_viewer_builds = (1u << gex::all_builds.size()) - 1;

constexpr BuildSet all_but(std::initializer_list<gex::Build> list) {
    // The complement is taken as an int and so also sets bits above the known builds; the mask
    // clears them.
    return static_cast<BuildSet>(all_viewer_builds & ~builds(list));
}

struct KeywordEntry {
    std::string_view name;
    std::size_t length;  // characters compared
    Keyword keyword;
    BuildSet known_by;
};

namespace build_sets {
using enum gex::Build;
// Only soar has the texture paging, the 2D overlay test, the intersection
// marker, the vertex read-back, FAKESIZE and WIREFRAME.
constexpr BuildSet soar_only = builds({soar});
constexpr BuildSet with_material = builds({soar, soarb, soarc});
constexpr BuildSet with_sstatic = builds({soar, soard, soare, soarf});
constexpr BuildSet with_geometrize = all_but({soari, soarj, soark});
constexpr BuildSet with_retrace = all_but({soarj, soark});
}  // namespace build_sets

// AMBIENT compares six of its seven letters, so AMBIEN matches too; the other rows compare their
// whole name. No compared text begins another, so the order of these rows decides nothing yet, but
// a new GEOM row would have to follow GEOMETRY, GEOMSCALE and GEOMETRIZE or it would take their
// tokens.
constexpr std::array<KeywordEntry, 38> keyword_table = {{
    {"FOG", 3, Keyword::fog, all_viewer_builds},
    {"GEOMETRY", 8, Keyword::geometry, all_viewer_builds},
    {"TEXTURE", 7, Keyword::texture, all_viewer_builds},
    {"MATERIAL", 8, Keyword::material, build_sets::with_material},
    {"BACKGND", 7, Keyword::backgnd, all_viewer_builds},
    {"START", 5, Keyword::start, all_viewer_builds},
    {"KEYRATE", 7, Keyword::keyrate, all_viewer_builds},
    {"STATIC", 6, Keyword::static_object, all_viewer_builds},
    {"SSTATIC", 7, Keyword::sstatic, build_sets::with_sstatic},
    {"NOVIEWMATRIX", 12, Keyword::noviewmatrix, all_viewer_builds},
    {"BILLBOARD", 9, Keyword::billboard, all_viewer_builds},
    {"DYNAMIC", 7, Keyword::dynamic, all_viewer_builds},
    {"FAIRY", 5, Keyword::fairy, all_viewer_builds},
    {"AMBIENT", 6, Keyword::ambient, all_viewer_builds},
    {"LIGHT", 5, Keyword::light, all_viewer_builds},
    {"POINTLIGHT", 10, Keyword::pointlight, all_viewer_builds},
    {"SCROLL", 6, Keyword::scroll, all_viewer_builds},
    {"FAKESIZE", 8, Keyword::fakesize, build_sets::soar_only},
    {"CLIP", 4, Keyword::clip, all_viewer_builds},
    {"GEOMSCALE", 9, Keyword::geomscale, all_viewer_builds},
    {"DITHER", 6, Keyword::dither, all_viewer_builds},
    {"IMMUNE", 6, Keyword::immune, all_viewer_builds},
    {"VIEWANGLE", 9, Keyword::viewangle, all_viewer_builds},
    {"RETRACE", 7, Keyword::retrace, build_sets::with_retrace},
    {"SPECIALFX", 9, Keyword::specialfx, all_viewer_builds},
    {"RAMP", 4, Keyword::ramp, all_viewer_builds},
    {"DAMAGE", 6, Keyword::damage, all_viewer_builds},
    {"PUNCH", 5, Keyword::punch, all_viewer_builds},
    {"GEOMETRIZE", 10, Keyword::geometrize, build_sets::with_geometrize},
    {"WIREFRAME", 9, Keyword::wireframe, build_sets::soar_only},
    {"PAGE", 4, Keyword::page, build_sets::soar_only},
    {"SECTVECT", 8, Keyword::sectvect, build_sets::soar_only},
    {"AUTOPAGE", 8, Keyword::autopage, build_sets::soar_only},
    {"TWOD", 4, Keyword::twod, build_sets::soar_only},
    {"READBACK", 8, Keyword::readback, build_sets::soar_only},
    {"#", 1, Keyword::hash_comment, all_viewer_builds},
    {"//", 2, Keyword::slash_comment, all_viewer_builds},
    {"END", 3, Keyword::end, all_viewer_builds},
}};

constexpr bool knows(const KeywordEntry& entry, gex::Build b) {
    return (entry.known_by >> gex::index_of(b)) & 1u;
}

// The first keyword of the build's table that the token begins with.
constexpr std::optional<Keyword> match_keyword(std::string_view token, gex::Build b) {
    for (const KeywordEntry& entry : keyword_table) {
        // A row the build lacks is passed over without notice: SSTATIC in soarb fits no other row
        // and ends in nullopt.
        if (!knows(entry, b)) continue;
        // Characters beyond the compared length are ignored, so FOGGY is FOG and #note is a
        // comment; a shorter token such as FO fails. Upper and lower case differ.
        if (token.size() >= entry.length && token.substr(0, entry.length) == entry.name.substr(0, entry.length))
            return entry.keyword;
    }
    return std::nullopt;
}

}  // namespace soar
