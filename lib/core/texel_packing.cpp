#include "lib/core/texel_packing.h"

#include "lib/core/build_profile.h"
#include "lib/core/nodes.h"
#include "lib/core/warn.h"

#include <array>
#include <memory>
#include <new>

std::int32_t __texture_model = 0;
int bilinear_texture = 0;

namespace {

// What the conversion does differently by build.
struct ExplodeProfile {
    bool has_grey_form;          // the bilinear parameter exists
    std::int32_t texture_model;  // the value the conversion sets
};

constexpr std::array<ExplodeProfile, 11> explode_profiles = {{
    {true, 1},    // soar
    {false, 0},   // soarb
    {false, 0},   // soarc
    {false, 0},   // soard
    {false, 0},   // soare
    {false, 0},   // soarf
    {false, 0},   // soarg
    {false, 0},   // soarh
    {false, 0},   // soari
    {false, 0},   // soarj
    {false, 0},   // soark
}};

// Bits of a texmap's alpha word.
constexpr std::int32_t alpha_some_not_opaque = 1;
constexpr std::int32_t alpha_converted = 2;

}  // namespace

std::uint32_t* worst_case_texels() {
    // Allocated on first use and kept to the end of the program.
    static const std::unique_ptr<std::uint32_t[]> buffer(new (std::nothrow) std::uint32_t[worst_case_texel_count]);
    return buffer.get();
}

void gex_explodeTexels(gex_TEXMAP* texmap, std::uint32_t* out, const std::uint8_t* in, int count,
                       int restart, int bilinear) {
    if (texmap == nullptr || (count > 0 && (out == nullptr || in == nullptr))) {
        gex_report(gex_warn_warn, "Attempt to explode texels with NULL texmap or buffer\n");
        return;
    }
    const ExplodeProfile& profile = explode_profiles[gex::index_of(gex::current_build())];
    __texture_model = profile.texture_model;
    const bool grey = profile.has_grey_form && bilinear != 0;

    std::int32_t alpha_state = restart ? 0 : texmap->alpha;
    auto put = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        *out++ = grey ? black_texel(r, g, b) : pack_texel(r, g, b, a);
    };
    switch (texmap->bits_per_texel) {
    case 1:
        for (int i = 0; i < count; ++i, in += 1) put(in[0], in[0], in[0], 255);
        break;
    case 2:
        for (int i = 0; i < count; ++i, in += 2) {
            if (in[1] != 255) alpha_state = alpha_some_not_opaque;
            put(in[0], in[0], in[0], in[1]);
        }
        break;
    case 3:
        for (int i = 0; i < count; ++i, in += 3) put(in[2], in[1], in[0], 255);
        break;
    case 4:
        for (int i = 0; i < count; ++i, in += 4) {
            if (in[0] != 255) alpha_state = alpha_some_not_opaque;
            put(in[3], in[2], in[1], in[0]);
        }
        break;
    default:  // board words (32) and unknown sizes are not converted
        break;
    }
    texmap->alpha = grey ? 0 : alpha_state | alpha_converted;
}
