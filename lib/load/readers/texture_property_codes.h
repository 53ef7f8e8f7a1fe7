#pragma once
// The texture attributes of material and combined files: the library's
// texture property each sets and the library value of each accepted code,
// indexed from the attribute's code table's first code.
#include <array>
#include <cstdint>

#include "lib/core/node_types.h"
#include "lib/load/binary/quf_format.h"

namespace quf {

// The texture property and library value of each accepted code of an
// attribute, indexed from the code table's first code.
struct texture_property_map {
    std::uint16_t block_id;
    std::int32_t property;
    const quf::code_table* codes;
    std::array<std::int32_t, 9> values;
};

inline constexpr std::array<texture_property_map, 6> texture_properties = {{
    {quf::id::minify, 5, &quf::minify_codes,
     {gex_tex_value_point, gex_tex_value_bilinear, gex_tex_value_trilinear, gex_tex_value_mipmap_linear,
      gex_tex_value_mipmap_bilinear, gex_tex_value_mipmap_trilinear, gex_tex_value_mipmap_quadlinear,
      gex_tex_value_mipmap_point}},
    {quf::id::magnify, 6, &quf::magnify_codes,
     {gex_tex_value_point, gex_tex_value_bilinear, gex_tex_value_trilinear, gex_tex_value_bicubic,
      gex_tex_value_sharpen}},
    {quf::id::wrap_u, 3, &quf::wrap_codes, {gex_tex_value_repeat, gex_tex_value_clamp, gex_tex_value_select}},
    {quf::id::wrap_v, 4, &quf::wrap_codes, {gex_tex_value_repeat, gex_tex_value_clamp, gex_tex_value_select}},
    {quf::id::alpha, 7, &quf::alpha_codes, {gex_tex_value_blend, gex_tex_value_cut, gex_tex_value_blendcut}},
    {quf::id::slice_mode, 10, &quf::slice_mode_codes,
     {gex_tex_value_slice_mode0, gex_tex_value_slice_mode1, gex_tex_value_slice_mode2, gex_tex_value_slice_mode3,
      gex_tex_value_slice_mode4, gex_tex_value_slice_mode5, gex_tex_value_slice_mode6, gex_tex_value_slice_mode7,
      gex_tex_value_slice_mode8}},
}};

// The combined files of the older builds know all but the slice mode.
inline constexpr std::size_t combined_texture_property_count = 5;
static_assert(texture_properties[combined_texture_property_count].block_id == id::slice_mode);

}  // namespace quf
