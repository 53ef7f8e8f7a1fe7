#pragma once
// Structure edits that go to the board at once: list items and the DCS tree.
#include "lib94/nodes/nodes.h"

namespace gex94 {

// A list without owner sends nothing.
void __gex_add_list_item(gex_superlist* list, gex_node* node);
void __gex_remove_list_item(gex_superlist* list, gex_node* node);

// Two remotes each; a NULL node goes as 0.
void __gex_nest_dcs(gex_DCS* parent, gex_DCS* child);
void __gex_link_dcs(gex_DCS* sister, gex_DCS* brother);
void __gex_prune_dcs(gex_DCS* back, gex_DCS* dcs);

}  // namespace gex94
