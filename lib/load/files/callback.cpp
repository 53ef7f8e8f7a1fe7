/*
 * Holds the four application callbacks in file-local variables, where a later set simply replaces
 * the earlier value and null is stored like any other.
 */
#include "callback.h"

namespace {
gex_CREATE_DELETE_CALLBACK create_callback = nullptr;
gex_CREATE_DELETE_CALLBACK delete_callback = nullptr;
gex_SPECIAL_CALLBACK special_callback = nullptr;
gex_MATERIAL_NAME_CALLBACK material_name_callback = nullptr;
}  // namespace

// Returns the callback just stored, not the one it replaced, as the other setters do too; to
// restore a previous callback later, fetch it with the getter before setting.
gex_CREATE_DELETE_CALLBACK gex_SetCreateNodeCallback(gex_CREATE_DELETE_CALLBACK callback) {
    return create_callback = callback;
}
gex_CREATE_DELETE_CALLBACK gex_SetDeleteNodeCallback(gex_CREATE_DELETE_CALLBACK callback) {
    return delete_callback = callback;
}
gex_SPECIAL_CALLBACK gex_SetSpecialCallback(gex_SPECIAL_CALLBACK callback) { return special_callback = callback; }
gex_MATERIAL_NAME_CALLBACK gex_SetMaterialNameCallback(gex_MATERIAL_NAME_CALLBACK callback) {
    return material_name_callback = callback;
}

gex_CREATE_DELETE_CALLBACK gex_GetCreateNodeCallback() { return create_callback; }
gex_CREATE_DELETE_CALLBACK gex_GetDeleteNodeCallback() { return delete_callback; }
gex_SPECIAL_CALLBACK gex_GetSpecialCallback() { return special_callback; }
gex_MATERIAL_NAME_CALLBACK gex_GetMaterialNameCallback() { return material_name_callback; }
