#pragma once
// Type tags and the other enumerations of the scene library.
//
// gex_TYPE holds the library's own numbering, which the code compares
// against. The numbers that reach the board follow the build (soarg to soark
// renumber the tags above 5): see gex_tag_of and gex_type_of_tag.
#include <cstdint>

enum gex_TYPE : std::int32_t {
    gex_type_error = 0,
    gex_type_scene = 1,
    gex_type_zones = 2,
    gex_type_view = 3,
    gex_type_instance = 4,
    gex_type_dcs = 5,
    gex_type_light = 6,
    gex_type_object = 7,
    gex_type_lod = 8,
    gex_type_geogroup = 9,
    gex_type_geometry = 10,
    gex_type_material = 11,
    gex_type_texture = 12,
    gex_type_texmap = 13,
    gex_type_ramp = 14,
    // The lighting model of soarg to soark (their tag 6); no node of the
    // library is ever created with it.
    gex_type_lmodel = 15,
};

enum gex_GEO_TYPE : std::int32_t {
    gex_geo_type_error = 0,
    gex_geo_type_empty = 1,
    gex_geo_type_tristrip = 2,
    gex_geo_type_polystrip = 3,
    gex_geo_type_polygon = 4,
    gex_geo_type_pmesh = 5,
    gex_geo_type_string = 6,
    gex_geo_type_lines = 7,
    gex_geo_type_polyline = 8,
    gex_geo_type_polypoints = 9,
    gex_geo_type_spheres = 10,
};

enum gex_VERTEX_TYPE : std::int32_t {
    gex_vertex_type_error = 0,
    gex_vertex_coord = 1,
    gex_vertex_normal = 2,
    gex_vertex_rgba = 4,
    gex_vertex_luminance = 8,
    gex_vertex_texture2D = 16,
    gex_vertex_texture3D = 32,
    gex_vertex_radius = 64,
};

// Floats per vertex, summed over the set bits of a gex_VERTEX_TYPE.
constexpr int gex_floats_per_vertex(std::int32_t vertex_type) {
    constexpr int floats[] = {3, 3, 4, 2, 2, 3, 1};
    int total = 0;
    for (int bit = 0; bit < 7; ++bit)
        if (vertex_type & (1 << bit)) total += floats[bit];
    return total;
}

enum gex_LIGHT_TYPE : std::int32_t {
    gex_light_type_error = 0,
    gex_light_type_disable = 1,
    gex_light_type_ambient = 2,
    gex_light_type_directional = 3,
    gex_light_type_point = 4,
    gex_light_type_conical = 5,
};

enum gex_ISECT_MODE : std::int32_t {
    gex_isect_mode_error = 0,
    gex_isect_mode_obj = 1,
    gex_isect_mode_geogroup = 2,
    gex_isect_mode_geometry = 3,
};

enum gex_TEX_VALUE : std::int32_t {
    gex_tex_value_error = 0,
    gex_tex_value_on = 1,
    gex_tex_value_off = 2,
    gex_tex_value_repeat = 3,
    gex_tex_value_clamp = 4,
    gex_tex_value_select = 5,
    gex_tex_value_blend = 6,
    gex_tex_value_cut = 7,
    gex_tex_value_blendcut = 8,
    gex_tex_value_point = 9,
    gex_tex_value_bilinear = 10,
    gex_tex_value_trilinear = 11,
    gex_tex_value_bicubic = 12,
    gex_tex_value_sharpen = 13,
    gex_tex_value_mipmap_point = 14,
    gex_tex_value_mipmap_linear = 15,
    gex_tex_value_mipmap_bilinear = 16,
    gex_tex_value_mipmap_trilinear = 17,
    gex_tex_value_mipmap_quadlinear = 18,
    gex_tex_value_slice_mode0 = 19,
    gex_tex_value_slice_mode1 = 20,
    gex_tex_value_slice_mode2 = 21,
    gex_tex_value_slice_mode3 = 22,
    gex_tex_value_slice_mode4 = 23,
    gex_tex_value_slice_mode5 = 24,
    gex_tex_value_slice_mode6 = 25,
    gex_tex_value_slice_mode7 = 26,
    gex_tex_value_slice_mode8 = 27,
};

// The tag the current build gives a type (0 for a type the build lacks).
std::int32_t gex_tag_of(gex_TYPE type);
// The tag sent to the board for a node of `type`: its build's tag, or the
// value itself for a value that names no type of the build.
std::int32_t gex_wire_tag(gex_TYPE type);
// The type behind one of the current build's tags (gex_type_error if none).
gex_TYPE gex_type_of_tag(std::int32_t tag);

// The text name of a tag of the current build, copied into the next of four
// rotating 64-byte buffers so that four results can stand in one message.
char* gex_TypeToString(std::int32_t tag);
// The same for a type of the library's own numbering.
char* gex_TypeName(gex_TYPE type);
