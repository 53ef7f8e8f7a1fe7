#pragma once
// The node records of the scene library. Every node starts with the common
// header and is mirrored by a twin on the board; the layouts that reach the
// board are described by node_layout.h. These host records hold the union of
// the fields of all builds; a build sends the ones its layout names.
#include <cstdint>
#include <memory>
#include <vector>

#include "gex_math_types.h"
#include "node_types.h"

struct s_gexnode;
struct s_gexlist;
struct s_gexsuperlist;
struct s_gex_chain_node;
struct s_gexzone;
struct s_gexview;
struct s_gexinstance;
struct s_gexdcs;
struct s_gexlight;
struct s_gexobject;
struct s_gexlod;
struct s_gexgeogroup;
struct s_gexgeometry;
struct s_gexmtl;
struct s_gextexture;
struct s_gextexmap;
struct s_gexramp;
struct s_gex2d_display;

// Header of every node. `clean`, `app_specific` and `host_id` stay on the
// host; the image sent to the board starts at `remote`.
struct s_gexnode {
    virtual ~s_gexnode() = default;

    std::int32_t clean = 0;
    void* app_specific = nullptr;
    std::uint32_t remote = 0;  // the twin's handle on the board
    gex_TYPE type_check = gex_type_error;
    // Nonzero id sent where the board needs to name the host node (a board
    // cannot hold a 64-bit address); see node_registry.h.
    std::uint32_t host_id = 0;
    // The lists that hold this node (one entry per add), so that a deleted
    // node can be taken out of them instead of staying behind as a dangling
    // entry.
    std::vector<s_gexsuperlist*> held_by;
};
typedef s_gexnode gex_node;

// One entry of a node list.
struct s_gexlist {
    gex_node* item = nullptr;
    gex_TYPE type_check = gex_type_error;  // the item's tag at insertion
    s_gexlist* next = nullptr;
    s_gexlist* prev = nullptr;
};
typedef s_gexlist gex_list;

// A list owned by a node, with the cursor that get_first and get_next move.
struct s_gexsuperlist {
    gex_node* gexnode = nullptr;  // the owner
    gex_list* last_accessed = nullptr;
    gex_list* head = nullptr;
    gex_list* tail = nullptr;
};
typedef s_gexsuperlist gex_superlist;

// Views, instances and lights can hang on a DCS's node chain.
struct s_gex_chain_node : s_gexnode {
    s_gex_chain_node* next_node = nullptr;
    s_gexdcs* dcs = nullptr;  // set by gex_SetLightDCS / gex_SetViewDCS
    // Host only: the DCS whose chain holds the node. `next_node` alone cannot
    // tell a node at the end of a chain from a free one.
    s_gexdcs* chain_dcs = nullptr;
};
typedef s_gex_chain_node gex_chain_node;

struct s_gexzone : s_gexnode {
    std::int32_t view_enable = 0;
};
typedef s_gexzone gex_ZONE;

struct s_gexview : s_gex_chain_node {
    std::int32_t view_id = 0;
    std::int32_t pipe = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float zeye = 0;
    float x_size = 0, y_size = 0;
    float hither_clip = 0, yon_clip = 0;
    float back_color[3] = {};
    std::int32_t fog_enable = 0;
    float fog[5] = {};
    s_gexview* share_view = nullptr;
    s_gex2d_display* display_2d = nullptr;  // soar only
};
typedef s_gexview gex_VIEW;

struct s_gexinstance : s_gex_chain_node {
    std::int32_t intersectmode = 0;
    std::int32_t visibility = 0;
    s_gexobject* object = nullptr;
    s_gexlod* forcelod = nullptr;
    s_gexmtl* f_material = nullptr;
    s_gexmtl* b_material = nullptr;
    std::int32_t intersect_mask = 0;
};
typedef s_gexinstance gex_INSTANCE;

struct s_gexdcs : s_gexnode {
    gex_chain_node* nodes = nullptr;  // head of the chain of attached nodes
    s_gexzone* zone = nullptr;
    gex_MATRIX matrix = {};
    std::int32_t traversal = 0;
    s_gexdcs* parent = nullptr;
    s_gexdcs* sibling = nullptr;
    s_gexdcs* child = nullptr;
    std::int32_t lighting_mask = 0;  // soar only
};
typedef s_gexdcs gex_DCS;

struct s_gexlight : s_gex_chain_node {
    std::int32_t light_type = 0;
    float color[3] = {};
    float radius[2] = {};
    float umbra[2] = {};
    std::int32_t lighting_mask = 0;  // soar only
};
typedef s_gexlight gex_LIGHT;

struct s_gexobject : s_gexnode {
    gex_superlist lod_list;
    gex_POINT lod_hot_spot = {};
    float lod_ranges[16] = {};  // soar
    float lod_range = 0;        // the older builds' single range
    float lod_fade_range = 0;
    std::int32_t invalid_lods = 0;
};
typedef s_gexobject gex_OBJECT;

struct s_gexlod : s_gexnode {
    float bounds[4][2] = {};
    s_gexobject* parent = nullptr;
    gex_superlist geogroup_list;
    float hot_spot[3] = {};
    float switch_in = 0, switch_out = 0;  // older builds
};
typedef s_gexlod gex_LOD;

struct s_gexgeogroup : s_gexnode {
    float bounds[4][2] = {};
    s_gexlod* parent = nullptr;
    std::int32_t draw_mode = 0;
    gex_superlist geometry_list;
    s_gexmtl* f_material = nullptr;
    s_gexmtl* b_material = nullptr;
    float decal_offs = 0;
    std::int32_t lock = 0;
};
typedef s_gexgeogroup gex_GEOGROUP;

struct s_gexgeometry : s_gexnode {
    std::int32_t geometry_type = 0;
    std::int32_t vertex_type = 0;
    std::int32_t num_vertices = 0;
    s_gexgeogroup* parent = nullptr;
    void* connections = nullptr;  // host connection list; the text of a string geometry
    float* vertices = nullptr;    // host vertex list
    // Host only: the geometry's own copy of its text (`connections` points
    // at it), freed with the geometry.
    std::unique_ptr<char[]> text;
};
typedef s_gexgeometry gex_GEOMETRY;

struct s_gexmtl : s_gexnode {
    s_gextexture* texture = nullptr;
    std::int32_t immunity = 0;
    s_gexramp* ramp = nullptr;
    float emissive[3] = {};
    float ambient[3] = {};
    float diffuse[3] = {};
    float opacity[3] = {};
    float specular[4] = {};
    float dither = 0;
};
typedef s_gexmtl gex_MATERIAL;

struct s_gextexture : s_gexnode {
    s_gextexmap* texmap = nullptr;
    std::int32_t minify = 0, magnify = 0, alpha = 0;
    std::int32_t wrap_u = 0, wrap_v = 0;
    std::int32_t detail = 0;
    float u0 = 0, v0 = 0;
    float rate_u = 0, rate_v = 0;
    float animate_time = 0;
    std::int32_t bitslice = 0;           // soar
    std::int32_t delta_size = 0;         // soar
    std::int32_t delta_offs = 0;         // soar
    std::int32_t animate_behaviour = 0;  // older builds
};
typedef s_gextexture gex_TEXTURE;

struct s_gextexmap : s_gexnode {
    std::vector<std::uint32_t> texels;  // the host copy of the texels, owned here
    std::int32_t u_size = 0, v_size = 0;
    std::int32_t bits_per_texel = 0;
    std::int32_t alpha = 0;
};
typedef s_gextexmap gex_TEXMAP;

struct s_gexramp : s_gexnode {
    float color0[3] = {};
    float color1[3] = {};
    std::int32_t cntl_word = 0;
};
typedef s_gexramp gex_RAMP;

// The scene record: never created on the board, so its header stays zero and
// list edits on it name owner handle 0.
struct s_gexscene : s_gexnode {
    gex_superlist zones;
    gex_superlist views;
    gex_superlist dcss;
    gex_superlist lights;
};
typedef s_gexscene gex_SCENE;
