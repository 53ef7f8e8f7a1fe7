#pragma once
// The initialisers that new_node runs on a fresh node: each writes its type's
// defaults and nothing else. Words without a default are 0 from the start.
#include "lib94/nodes/nodes.h"

namespace gex94 {

using gex_node_init = void (*)(gex_node* node);

void identity(gex_MATRIX matrix);

void gex_init_zone(gex_node* node);
void gex_init_view(gex_node* node);
void gex_init_instance(gex_node* node);
void gex_init_dcs(gex_node* node);
void gex_init_lmodel(gex_node* node);
void gex_init_light(gex_node* node);
void gex_init_object(gex_node* node);
void gex_init_lod(gex_node* node);
void gex_init_geogroup(gex_node* node);
void gex_init_geometry(gex_node* node);
void gex_init_material(gex_node* node);
void gex_init_texmap(gex_node* node);
void gex_init_texture(gex_node* node);
void gex_init_ramp(gex_node* node);
void gex_init_filepath(gex_node* node);
void gex_init_pathitem(gex_node* node);
void gex_init_extnitem(gex_node* node);
void gex_init_nameentry(gex_node* node);

// The initialiser of a type code, or null for codes without a node.
gex_node_init initialiser_of(int code);

}  // namespace gex94
