#pragma once
// The node records of the 1994 library. Every node starts with the 40-byte
// header that carries its five board operations and its reference count; the
// image from `remote` to the node's end is what a flush sends, so the fields
// below follow the board's layout in order (node_image.h writes them word by
// word). Fields marked H are node references that travel as the referenced
// node's board handle; other host pointers travel as 0.
#include <cstdint>
#include <string>
#include <vector>

#include "lib94/nodes/node_types.h"

namespace gex94 {

typedef float gex_MATRIX[4][4];

struct s_gex94node;
typedef s_gex94node gex_node;

// One of the five board operations of a node's type.
using gex_node_op = void (*)(gex_node* node);

struct s_gex94node {
    virtual ~s_gex94node() = default;

    std::int32_t init_word = 0;
    std::int32_t hidden = 0;
    gex_node_op create = nullptr;
    gex_node_op delete_ = nullptr;  // the `delete` slot
    gex_node_op flush = nullptr;
    gex_node_op hide = nullptr;
    gex_node_op unhide = nullptr;
    std::int32_t ref_count = 0;
    std::uint32_t remote = 0;  // the twin's handle; a serial number for local-only types
    gex94_TYPE type_check = static_cast<gex94_TYPE>(0);  // 0 only in the scene record

    // Host only: a nonzero number that stands for the node wherever a message
    // prints its address (a 64-bit address does not fit the messages' words).
    std::uint32_t host_id = 0;
    // Host only: a delete has dropped the references the node holds; a
    // repeated delete of a node that other references keep must not drop
    // them again.
    bool references_dropped = false;
};

// ---- Lists ---------------------------------------------------------------------

struct s_gexlist {
    gex_node* item = nullptr;
    std::int32_t type_check = 0;  // the item's type code when it was added
    s_gexlist* next = nullptr;
    s_gexlist* prev = nullptr;
};
typedef s_gexlist gex_list;

// Owns its entries: a list that goes away frees them (never the items).
struct s_gexsuperlist {
    s_gexsuperlist() = default;
    ~s_gexsuperlist();
    s_gexsuperlist(const s_gexsuperlist&) = delete;
    s_gexsuperlist& operator=(const s_gexsuperlist&) = delete;

    gex_node* gexnode = nullptr;  // the owner; none for host-only lists
    gex_list* last_accessed = nullptr;
    gex_list* head = nullptr;
    gex_list* tail = nullptr;
};
typedef s_gexsuperlist gex_superlist;

// ---- Vertex and connection blocks ----------------------------------------------

constexpr int block_items = 8;

struct s_gex94vertex {
    float position[4] = {};
    float normcol[4] = {};  // normal or colour
    float texcoords[3] = {};
    s_gex94vertex* next = nullptr;  // the following vertex, across blocks
};

struct s_gex94vertblock {
    s_gex94vertblock* next = nullptr;
    std::int32_t count = 0;  // vertices used, 1 to 8
    s_gex94vertex vertex[block_items];
};
typedef s_gex94vertblock gex_VERTBLOCK;

struct s_gex94connection {
    s_gex94connection* next = nullptr;
    std::int32_t n_verts = 0;
    std::int32_t index[6] = {};
};

struct s_gex94connblock {
    s_gex94connblock* next = nullptr;
    std::int32_t count = 0;  // connections used, 1 to 8
    s_gex94connection connection[block_items];
};
typedef s_gex94connblock gex_CONNBLOCK;

constexpr int vertex_words = 12;
constexpr int vertblock_bytes = 8 + block_items * vertex_words * 4;  // 392
constexpr int connection_words = 8;
constexpr int connblock_bytes = 8 + block_items * connection_words * 4;  // 264

// ---- Node types ---------------------------------------------------------------

struct s_gex94dcs;
struct s_gex94lmodel;
struct s_gex94object;
struct s_gex94lod;
struct s_gex94geogroup;
struct s_gex94mtl;
struct s_gex94texmap;
struct s_gex94texture;
struct s_gex94ramp;

struct s_gex94zone : s_gex94node {
    s_gex94dcs* root_dcs = nullptr;   // H
    s_gex94lmodel* lmodel = nullptr;  // H
    std::int32_t enable = 0;
};
typedef s_gex94zone gex_ZONE;

struct s_gex94view : s_gex94node {
    gex_MATRIX matrix = {};
    std::int32_t view_word = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // projection window: left, bottom, right, top
    float zeye = 0;
    float x_size = 0, y_size = 0;
    float hither_clip = 0, yon_clip = 0;
    float back_color[3] = {};
    std::int32_t fog_enable = 0;
    float fog[5] = {};  // near, far, red, green, blue
    gex_superlist zone_list;
};
typedef s_gex94view gex_VIEW;

struct s_gex94instance : s_gex94node {
    s_gex94dcs* dcs = nullptr;  // R: the DCS that carries the instance
    std::int32_t billboard = 0;
    std::int32_t intersect = 0;
    s_gex94object* object = nullptr;   // H
    s_gex94lod* forcelod = nullptr;    // H
    s_gex94mtl* f_material = nullptr;  // H
    s_gex94mtl* b_material = nullptr;  // H
    s_gex94texture* f_texture = nullptr;  // H
    s_gex94texture* b_texture = nullptr;  // H
};
typedef s_gex94instance gex_INSTANCE;

struct s_gex94dcs : s_gex94node {
    gex_node* node = nullptr;  // H: the attached instance or light
    gex_MATRIX matrix = {};
    std::int32_t traversal = 0;  // bit 0 node enable, bit 1 subtree enable
    std::int32_t dcs_word = 0;
    s_gex94dcs* back = nullptr;     // R: parent of a first child, elder sister of a sibling
    s_gex94dcs* sibling = nullptr;  // R
    s_gex94dcs* child = nullptr;    // R
};
typedef s_gex94dcs gex_DCS;

struct s_gex94lmodel : s_gex94node {
    gex_superlist light_list;
};
typedef s_gex94lmodel gex_LMODEL;

struct s_gex94light : s_gex94node {
    s_gex94dcs* dcs = nullptr;  // H
    std::int32_t light_type = 0;
    float color[3] = {};
    float radius[2] = {};
    float umbra[2] = {};
};
typedef s_gex94light gex_LIGHT;

struct s_gex94object : s_gex94node {
    gex_superlist lod_list;
};
typedef s_gex94object gex_OBJECT;

struct s_gex94lod : s_gex94node {
    float bounds[8] = {};  // minimum corner x, y, z, w, then maximum corner
    s_gex94object* parent = nullptr;  // H
    gex_superlist geogroup_list;
    float switch_in = 0, switch_out = 0;
    float hot_spot[3] = {};  // edition L only
};
typedef s_gex94lod gex_LOD;

struct s_gex94geogroup : s_gex94node {
    float bounds[8] = {};
    s_gex94lod* parent = nullptr;  // H
    std::int32_t vertex_format = 0;
    gex_superlist geometry_list;
    s_gex94mtl* f_material = nullptr;  // H
    s_gex94mtl* b_material = nullptr;  // H
    float decal_offs = 0;   // edition L only
    std::int32_t lock = 0;  // edition L only
};
typedef s_gex94geogroup gex_GEOGROUP;

// Frees a geometry's vertex and connection block chains and clears both links.
struct s_gex94geometry;
void free_geometry_blocks(s_gex94geometry* geometry);

struct s_gex94geometry : s_gex94node {
    ~s_gex94geometry() override { free_geometry_blocks(this); }

    std::int32_t geometry_type = 0;
    s_gex94geogroup* parent = nullptr;       // H
    s_gex94connblock* connections = nullptr;  // R: first connection block, owned
    s_gex94vertblock* vertices = nullptr;     // R: first vertex block, owned
};
typedef s_gex94geometry gex_GEOMETRY;

struct s_gex94mtl : s_gex94node {
    s_gex94texture* texture = nullptr;  // H
    float emissive[3] = {};
    float ambient[3] = {};
    float diffuse[3] = {};
    float opacity[3] = {};
    float specular[4] = {};  // colour and exponent
    s_gex94ramp* ramp = nullptr;  // H
};
typedef s_gex94mtl gex_MATERIAL;

struct s_gex94texmap : s_gex94node {
    std::vector<std::uint32_t> texels;  // R: the host texel buffer, owned here
    std::int32_t u_size = 0, v_size = 0;
    std::int32_t bits_per_texel = 0;
};
typedef s_gex94texmap gex_TEXMAP;

struct s_gex94texture : s_gex94node {
    s_gex94texmap* texmap = nullptr;  // H
    std::int32_t minify = 0, magnify = 0, alpha = 0;
    std::int32_t wrap_u = 0, wrap_v = 0;
    std::int32_t detail = 0;
    float u0 = 0, v0 = 0;          // scroll origin
    float rate_u = 0, rate_v = 0;  // scroll rates
    std::int32_t word_84 = 0, word_88 = 0;
};
typedef s_gex94texture gex_TEXTURE;

struct s_gex94ramp : s_gex94node {
    float color0[3] = {};
    float color1[3] = {};
};
typedef s_gex94ramp gex_RAMP;

// ---- Local-only nodes ------------------------------------------------------------

// Loads a file into a node (object or texture map); nonzero on success.
using gex_LOAD_FUNC = int (*)(gex_node* node, const char* file);

struct s_gex94filepath : s_gex94node {
    gex_superlist path_list;
    gex_superlist extn_list;
};
typedef s_gex94filepath gex_FILEPATH;

struct s_gex94pathitem : s_gex94node {
    const char* path = nullptr;  // the caller's string, not copied
};
typedef s_gex94pathitem gex_PATHITEM;

struct s_gex94extnitem : s_gex94node {
    const char* extn = nullptr;  // without the dot, the caller's string
    gex_LOAD_FUNC load_func = nullptr;  // null: the built-in reader
};
typedef s_gex94extnitem gex_EXTNITEM;

struct s_gex94nameentry : s_gex94node {
    std::string name;  // the entry's own copy
    gex_node* named_node = nullptr;
};
typedef s_gex94nameentry gex_NAMEENTRY;

// ---- The scene record ------------------------------------------------------------

// Never bound or created on the board: its `remote` stays 0, so list edits on
// its lists name owner handle 0.
struct s_gex94scene : s_gex94node {
    gex_superlist zone_list;
    gex_superlist view_list;
    std::int32_t update_mode = 0;
};
typedef s_gex94scene gex_SCENE;

constexpr int scene_bytes = 76;

extern gex_SCENE the_scene;

// Empties both lists of the scene record (their entries are freed) and makes
// the scene record their owner.
void gex_init_scene();

}  // namespace gex94
