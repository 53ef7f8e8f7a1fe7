#pragma once
// Type codes of the 1994 library's nodes, their text names and their sizes in
// each edition. The sizes are those of the node records as the board knows
// them: a flush sends the image from `remote` (byte 32) to the node's end.
#include <array>
#include <cstdint>

#include "lib94/nodes/edition.h"

namespace gex94 {

enum gex94_TYPE : std::int32_t {
    gex94_type_zone = 2,
    gex94_type_view = 3,
    gex94_type_instance = 4,
    gex94_type_dcs = 5,
    gex94_type_lmodel = 6,
    gex94_type_light = 7,
    gex94_type_object = 8,
    gex94_type_lod = 9,
    gex94_type_geogroup = 10,
    gex94_type_geometry = 11,
    gex94_type_material = 12,
    gex94_type_texmap = 13,
    gex94_type_texture = 14,
    gex94_type_ramp = 15,
    gex94_type_filepath = 16,
    gex94_type_pathitem = 17,
    gex94_type_extnitem = 18,
    gex94_type_nameentry = 19,
};

constexpr int header_bytes = 40;
constexpr int image_start = 32;  // the image begins at `remote`
constexpr int first_type_code = gex94_type_zone;
constexpr int last_type_code = gex94_type_nameentry;

struct TypeInfo {
    gex94_TYPE code;
    const char* name;  // gex_TypeToString
    int size;          // bytes in editions D and N
    int size_l;        // bytes in edition L
    bool board_twin;   // false: local only, nothing is sent
};

constexpr std::array<TypeInfo, 18> type_table = {{
    {gex94_type_zone, "zone", 52, 52, true},
    {gex94_type_view, "view", 196, 196, true},
    {gex94_type_instance, "instance", 76, 76, true},
    {gex94_type_dcs, "dcs", 128, 128, true},
    {gex94_type_lmodel, "lmodel", 56, 56, true},
    {gex94_type_light, "light", 76, 76, true},
    {gex94_type_object, "object", 56, 56, true},
    {gex94_type_lod, "lod", 100, 112, true},
    {gex94_type_geogroup, "geogroup", 104, 112, true},
    {gex94_type_geometry, "geometry", 56, 56, true},
    {gex94_type_material, "material", 112, 112, true},
    {gex94_type_texmap, "texmap", 56, 56, true},
    {gex94_type_texture, "texture", 92, 92, true},
    {gex94_type_ramp, "not implemented!", 64, 64, true},
    {gex94_type_filepath, "not implemented!", 72, 72, false},
    {gex94_type_pathitem, "filepath", 44, 44, false},
    {gex94_type_extnitem, "filepath extn", 48, 48, false},
    {gex94_type_nameentry, "nametable entry", 48, 48, false},
}};

constexpr const char* unknown_type_name = "not implemented!";

constexpr const TypeInfo* type_info(int code) {
    if (code < first_type_code || code > last_type_code) return nullptr;
    return &type_table[static_cast<std::size_t>(code - first_type_code)];
}

// The node size of a type in an edition; 0 for codes without a node.
constexpr int node_size(int code, Edition e) {
    const TypeInfo* info = type_info(code);
    if (!info) return 0;
    return e == Edition::L ? info->size_l : info->size;
}
int node_size(int code);  // in the current edition

// Whether the type has a twin on the board in the edition (N has no ramps).
constexpr bool has_board_twin(int code, Edition e) {
    const TypeInfo* info = type_info(code);
    if (!info || !info->board_twin) return false;
    return code != gex94_type_ramp || has_ramps(e);
}

// The text name of a type code, in the next of four rotating buffers, so that
// up to four results can be used in one message.
const char* gex_TypeToString(int code);

}  // namespace gex94
