#pragma once
// The in-memory model of one geometry file: the file record and every record
// below it. Lists are singly linked through the members' next fields; owners
// keep head and tail and every member points back at its owner (NULL while it
// is in no list). Ownership is a tree: freeing a record frees what hangs
// below it. Strings held in text fields belong to the record holding them.
#include <cstdint>

struct jrwStream;

// Raw bytes with a length and no terminator (comments, surface specials).
struct zefString {
    std::int32_t length = 0;
    std::uint8_t* data = nullptr;  // NULL when the length is 0
};

// Material modes of a surface.
enum : std::uint8_t { zef_material_none = 0, zef_material_named = 1, zef_material_default = 2, zef_material_front = 3 };
// Vertex flags of a surface (and of the binary vertex blocks).
enum : std::uint8_t { zef_vertex_normals = 1, zef_vertex_rgb = 2, zef_vertex_texture2d = 8 };

struct zefSurface {
    char* name = nullptr;
    std::uint8_t front_mode = 0;
    std::uint8_t back_mode = 0;
    char* front_name = nullptr;  // only for the named mode
    char* back_name = nullptr;
    std::uint8_t plane = 0;  // 0 NORMAL, 1 UNDERLAY, 2 OVERLAY
    std::uint8_t facet = 0;  // 0 NONE, 1 BACKFACE, 2 FRONTFACE, 3 TWOFACED
    std::int32_t decal = 0;
    std::uint8_t draw_mode = 0;  // 0 FILLED, 1 WIREFRAME, 2 DOTTED
    std::uint8_t line_width = 1;
    std::uint8_t vertex = 0;  // zef_vertex_* bits
    zefString* special = nullptr;
};

struct zefFile;
struct zefObject;
struct zefLOD;
struct zefPatch;
struct zefGeometry;

struct zefTexture {
    char* name = nullptr;
    char* map = nullptr;
    std::uint8_t minify = 1;
    std::uint8_t magnify = 1;
    std::uint8_t alpha = 0;
    std::uint8_t wrap_u = 0;
    std::uint8_t wrap_v = 0;
    std::uint8_t detail_mode = 0;  // 0 none, 1 ADD, 2 MODULATE
    char* detail_map = nullptr;    // only for a nonzero detail mode
    std::uint8_t scope = 0;
    zefFile* file = nullptr;
    zefTexture* next = nullptr;
};

struct zefMaterial {
    char* name = nullptr;
    std::uint8_t texture_mode = 0;  // 0 NONE, 1 DEFAULT, 2 named
    char* texture_name = nullptr;   // only for the named mode
    char* ramp_name = nullptr;
    float ambient[4] = {1, 1, 1, 0};
    float diffuse[4] = {1, 1, 1, 0};
    float specular[4] = {0, 0, 0, 1.0f};  // r, g, b and the power
    float emissive[4] = {0, 0, 0, 0};
    float opacity[4] = {1, 1, 1, 0};
    std::uint8_t scope = 0;
    zefFile* file = nullptr;
    zefMaterial* next = nullptr;
};

struct zefRamp {
    char* name = nullptr;
    float first[4] = {0, 0, 0, 0};
    float second[4] = {0, 0, 0, 0};
    std::uint8_t scope = 0;
    zefFile* file = nullptr;
    zefRamp* next = nullptr;
};

struct zefObject {
    zefSurface surface;  // the defaults that each new patch copies
    zefLOD* lod_head = nullptr;
    zefLOD* lod_tail = nullptr;
    zefObject* next = nullptr;
    zefFile* file = nullptr;
};

struct zefLOD {
    float in_distance = -1.0f;  // negative: an implicit LOD without distance
    float out_distance = 0.0f;
    std::uint8_t transition = 0;  // 0 SNAP, 1 BLEND
    std::int32_t reference_flag = 0;
    float reference[4] = {0, 0, 0, 0};
    zefPatch* patch_head = nullptr;
    zefPatch* patch_tail = nullptr;
    zefObject* object = nullptr;
    zefLOD* next = nullptr;
};

struct zefPatch {
    zefSurface surface;
    zefGeometry* geometry_head = nullptr;
    zefGeometry* geometry_tail = nullptr;
    zefLOD* lod = nullptr;
    zefPatch* next = nullptr;
};

// Geometry types: letter codes stored as numbers.
enum : std::int32_t {
    zef_polygon = 'C',
    zef_tristrip = 'D',
    zef_polystrip = 'E',
    zef_pmesh = 'F',
    zef_spherelist = 'H',
    zef_line = 'J',
    zef_text = 'K',
};

struct zefGeometry {
    std::int32_t type = 0;
    void* data = nullptr;  // the type's data record (zefStripData for 'C', 'D', 'E', ...)
    zefPatch* patch = nullptr;
    zefGeometry* next = nullptr;
};

// A block of nodes allocated at once; `count` is the number still alive.
struct zefNodeBlock {
    std::int32_t count = 0;
    virtual ~zefNodeBlock() = default;
};

struct zefVertex {
    float point[4] = {0, 0, 0, 0};
    float normal[4] = {0, 0, 0, 0};
    float colour[4] = {0, 0, 0, 0};
    float texture[2] = {0, 0};
    zefGeometry* geometry = nullptr;
    zefVertex* next = nullptr;
    zefNodeBlock* block = nullptr;
};

struct zefVertList {
    std::int32_t verts[3] = {0, 0, 0};
    zefGeometry* geometry = nullptr;
    zefVertList* next = nullptr;
    zefNodeBlock* block = nullptr;
};

struct zefSphereNode {
    float data[4] = {0, 0, 0, 0};  // x, y, z, radius
    zefGeometry* geometry = nullptr;
    zefSphereNode* next = nullptr;
    zefNodeBlock* block = nullptr;
};

struct zefLineNode {
    float point[4] = {0, 0, 0, 0};
    zefGeometry* geometry = nullptr;
    zefLineNode* next = nullptr;
    zefNodeBlock* block = nullptr;
};

struct zefTextNode {
    float point[4] = {0, 0, 0, 0};
    char* text = nullptr;
    zefGeometry* geometry = nullptr;
    zefTextNode* next = nullptr;
    zefNodeBlock* block = nullptr;
};

struct zefStripData {
    zefVertex* head = nullptr;
    zefVertex* tail = nullptr;
    std::int32_t count = 0;
};

struct zefPmeshData {
    zefVertex* vertex_head = nullptr;
    zefVertex* vertex_tail = nullptr;
    zefVertList* connection_head = nullptr;
    zefVertList* connection_tail = nullptr;
    std::int32_t vertex_count = 0;
    std::int32_t connection_count = 0;
};

struct zefSphereListData {
    // Dice values are kept in 16 bits: the binary format stores 16-bit dice.
    std::int16_t dice_u = 0;
    std::int16_t dice_v = 0;
    zefSphereNode* head = nullptr;
    zefSphereNode* tail = nullptr;
    std::int32_t count = 0;
};

struct zefLineData {
    std::uint8_t thickness = 1;
    zefLineNode* head = nullptr;
    zefLineNode* tail = nullptr;
    std::int32_t count = 0;
};

struct zefTextData {
    std::uint8_t font = 0;  // 0 QUICK .. 5 TEXTURE
    float scale[4] = {1, 1, 1, 0};
    float orientation[4] = {0, 0, 0, 0};
    zefTextNode* head = nullptr;
    zefTextNode* tail = nullptr;
    std::int32_t count = 0;
};

// The content counters, in their order; -1 means not counted.
enum zef_counter : int {
    zef_count_materials,
    zef_count_textures,
    zef_count_ramps,
    zef_count_objects,  // also tells whether the geometry was counted
    zef_count_lods,
    zef_count_patches,
    zef_count_geometries,
    zef_count_pmeshes,
    zef_count_polystrips,
    zef_count_tristrips,
    zef_count_spherelists,
    zef_count_texts,
    zef_count_polygons,
    zef_count_polygon_vertices,
    zef_count_lines,
    zef_count_vertices,
    zef_count_pmesh_connections,
    zef_count_triangles,
    zef_count_spheres,
    zef_count_line_nodes,
    zef_count_text_strings,
    zef_counter_total
};

// File types, decided by the magic.
enum : std::uint8_t { zef_type_unknown = 0, zef_type_first_generation = 1, zef_type_text = 2, zef_type_binary = 3 };

inline constexpr int zef_max_depth = 10;

struct zefFile {
    std::uint8_t version_major = 2;
    std::uint8_t version_minor = 1;
    std::uint8_t day = 0, month = 0, year = 0;  // year counted from 1900
    std::uint8_t hour = 0, minute = 0;
    std::uint8_t header_seen = 0;
    float scale = 1.0f;
    std::uint8_t precision = 0;  // 0 SINGLE, 1 DOUBLE
    zefString* comment = nullptr;
    std::uint8_t unit = 0;  // 0 INCH, 1 MM
    std::uint8_t type = 0;
    char* name = nullptr;
    jrwStream* stream = nullptr;
    std::int32_t warning_position = 0;
    // Binary reader state: positions are 64-bit so that no length can wrap.
    std::int64_t block_length = 0;
    std::int32_t depth = 0;
    std::int64_t block_ends[zef_max_depth] = {};
    zefTexture* texture_head = nullptr;
    zefTexture* texture_tail = nullptr;
    zefMaterial* material_head = nullptr;
    zefMaterial* material_tail = nullptr;
    zefRamp* ramp_head = nullptr;
    zefRamp* ramp_tail = nullptr;
    zefObject* object_head = nullptr;
    zefObject* object_tail = nullptr;
    std::int32_t current_tag = 0;
    std::int32_t counters[zef_counter_total] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::uint8_t keep_version = 0;
};
