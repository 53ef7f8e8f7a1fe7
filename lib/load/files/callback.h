#pragma once
// The application's callbacks that the loaders call: node created, node
// about to be deleted, special data of a block, and the name under which a
// material is looked up. All NULL at start; NULL switches one off.
#include <cstdint>

#include "lib/core/nodes.h"

using gex_CREATE_DELETE_CALLBACK = void (*)(gex_TYPE type, gex_node* node);
using gex_SPECIAL_CALLBACK = void (*)(gex_TYPE type, gex_node* node, const void* bytes, std::uint32_t count);
using gex_MATERIAL_NAME_CALLBACK = const char* (*)(const char* name);

gex_CREATE_DELETE_CALLBACK gex_SetCreateNodeCallback(gex_CREATE_DELETE_CALLBACK callback);
gex_CREATE_DELETE_CALLBACK gex_SetDeleteNodeCallback(gex_CREATE_DELETE_CALLBACK callback);
gex_SPECIAL_CALLBACK gex_SetSpecialCallback(gex_SPECIAL_CALLBACK callback);
gex_MATERIAL_NAME_CALLBACK gex_SetMaterialNameCallback(gex_MATERIAL_NAME_CALLBACK callback);

gex_CREATE_DELETE_CALLBACK gex_GetCreateNodeCallback();
gex_CREATE_DELETE_CALLBACK gex_GetDeleteNodeCallback();
gex_SPECIAL_CALLBACK gex_GetSpecialCallback();
gex_MATERIAL_NAME_CALLBACK gex_GetMaterialNameCallback();
