#pragma once
// The per-type initialisers: each writes its type's defaults into a node and
// nothing else (node creation calls them).
#include "nodes.h"

void gex_init_scene(gex_node* node);
void gex_init_zone(gex_node* node);
void gex_init_view(gex_node* node);
void gex_init_light(gex_node* node);
void gex_init_material(gex_node* node);
void gex_init_texmap(gex_node* node);
void gex_init_texture(gex_node* node);
void gex_init_ramp(gex_node* node);
void gex_init_instance(gex_node* node);
void gex_init_object(gex_node* node);
void gex_init_lod(gex_node* node);
void gex_init_geogroup(gex_node* node);
void gex_init_geometry(gex_node* node);
void gex_init_dcs(gex_node* node);

using gex_node_initialiser = void (*)(gex_node*);

// A zero-filled record of the type ("not set" fields read 0 on the board),
// not yet initialised or registered; NULL when memory runs out or the type
// has no record.
gex_node* gex_allocate_node(gex_TYPE type);
// The initialiser of a type, or NULL.
gex_node_initialiser gex_initialiser_of(gex_TYPE type);
