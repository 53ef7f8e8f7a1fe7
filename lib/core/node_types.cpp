/*
 * Translates between the library's type numbers, the current build's board tags and printable
 * names. Both directions ask for the current build on each call, so a tag is only meaningful under
 * the build that produced it.
 */
#include "node_types.h"

#include <cstring>

#include "build_profile.h"

namespace {

constexpr const char* not_implemented = "not implemented!";

constexpr const char* type_names[] = {
    not_implemented, not_implemented, "zone",     "view",     "instance", "dcs",
    "light",         "object",        "lod",      "geogroup", "geometry", "material",
    "texture",       "texmap",        not_implemented, not_implemented,
};

// Board tag of each type (index = library numbering) in soarg to soark.
constexpr std::int32_t lmodel_build_tags[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6};

char useful[4][64];
int useful_index = 0;

}  // namespace

std::int32_t gex_tag_of(gex_TYPE type) {
    if (type < gex_type_error || type > gex_type_lmodel) return 0;
    // In these builds light (6) becomes 7, ramp (14) becomes 15 and the lighting model (15)
    // becomes 6.
    if (gex::has_lmodel_tags(gex::current_build())) return lmodel_build_tags[type];
    return type == gex_type_lmodel ? 0 : type;
}

std::int32_t gex_wire_tag(gex_TYPE type) {
    const std::int32_t tag = gex_tag_of(type);
    return tag ? tag : static_cast<std::int32_t>(type);
}

gex_TYPE gex_type_of_tag(std::int32_t tag) {
    if (gex::has_lmodel_tags(gex::current_build())) {
        // Searches the table in reverse: tag 7 is found at index 6, so it yields gex_type_light.
        for (int t = 1; t <= gex_type_lmodel; ++t)
            if (lmodel_build_tags[t] == tag) return static_cast<gex_TYPE>(t);
        return gex_type_error;
    }
    if (tag >= gex_type_scene && tag <= gex_type_ramp) return static_cast<gex_TYPE>(tag);
    return gex_type_error;
}

char* gex_TypeName(gex_TYPE type) {
    const char* name = (type >= 0 && type <= gex_type_lmodel) ? type_names[type] : not_implemented;
    char* buffer = useful[useful_index];
    // The fifth call reuses the first buffer, so callers must not keep the pointer for long.
    useful_index = (useful_index + 1) % 4;
    std::strncpy(buffer, name, sizeof useful[0] - 1);
    buffer[sizeof useful[0] - 1] = '\0';
    return buffer;
}

char* gex_TypeToString(std::int32_t tag) { return gex_TypeName(gex_type_of_tag(tag)); }
