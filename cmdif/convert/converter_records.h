#pragma once
// The converter's host-only working records and the packing of their
// vertices into the float runs that the board's binary-object commands take.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filelib/zef_model.h"

namespace cmdif {

// Vertex-content flags of a strip record (not the file's flag values).
enum : std::int32_t { strip_has_normal = 1, strip_has_colour = 2, strip_has_texture = 4 };
// Strip kinds as the board's strip opening takes them.
enum : std::int32_t { strip_triangles = 0, strip_polygons = 1 };

// One vertex as the converter stages it: the attribute is the normal or the
// colour (zero when the surface carries neither). Vertices may also be
// chained through their next links.
struct ConverterVertex {
    float x = 0, y = 0, z = 0;
    float w = 1.0f;
    float attribute[3] = {0, 0, 0};
    float u = 0, v = 0;
    ConverterVertex* next = nullptr;  // host only; last so the packed fields lead
};

struct StripRecord {
    std::int32_t kind = strip_triangles;
    std::int32_t flags = 0;
    std::vector<ConverterVertex> vertices;  // owns them: freed with the record
};

// Floats per vertex for the surface's vertex flags (the file model's
// normals, colour and texture flags): 3, 5, 6 or 8.
constexpr int floats_per_vertex(std::uint8_t surface_flags) {
    int k = 3;
    if (surface_flags & (zef_vertex_normals | zef_vertex_rgb)) k += 3;
    if (surface_flags & zef_vertex_texture2d) k += 2;
    return k;
}

// The same count from a strip record's content flags.
constexpr int strip_floats_per_vertex(std::int32_t strip_flags) {
    int k = (strip_flags & strip_has_texture) ? 5 : 3;
    if (strip_flags & (strip_has_normal | strip_has_colour)) k += 3;
    return k;
}

// Texture coordinates always travel at a quarter of the file's value.
constexpr float texture_coordinate_scale = 0.25f;

// A colour component as the board takes it: below 0 gives 0, above 1 gives
// 255.99, otherwise the component times 255.99.
constexpr float map_colour(float c) {
    if (c < 0.0f) return 0.0f;
    if (c > 1.0f) return 255.99f;
    return c * 255.99f;
}

// Writes the k floats of one vertex (x, y, z, then the attribute when k is 6
// or 8, then u, v when k is 5 or 8) and returns the position behind them.
float* packVertex(float* out, const ConverterVertex& vertex, int k);

// Forces a normal that is not of unit length to (0, 0, 1). The first such
// normal of a conversion prints the restriction messages naming `path` and
// sets the report flag.
void checkNormal(const char* path, float normal[3], int* report_flag);

// Cuts a name at its spaces, from the last character down to the second,
// printing "stripped a space off %s\n" for each.
void stripSpaces(char* name);

// The ramp number of a material: the last character of the ramp name scanned
// as a decimal digit; 0 for no or an empty name, and 0 with a message when
// the character is not a digit.
std::int32_t rampNumber(const char* ramp_name);

// Copies at most capacity - 1 characters of text (NULL: nothing) and ends
// the copy with a NUL.
void copy_name(char* out, std::size_t capacity, const char* text);

}  // namespace cmdif
