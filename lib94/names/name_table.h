#pragma once
// The name table: 16 buckets of name entries, each naming one node.
#include "lib94/nodes/nodes.h"

namespace gex94 {

constexpr int name_buckets = 16;

// The bucket of a name: (first + middle + last character) & 15.
constexpr int name_bucket_number(const char* name, int length) {
    const auto at = [name](int i) { return static_cast<unsigned char>(name[i]); };
    return static_cast<int>((at(0) + at((length - 1) / 2) + at(length - 1)) & 15u);
}

gex_superlist* gex_HashName(const char* name);
void gex_InitNameTable();
gex_NAMEENTRY* gex_NewName();
void gex_DeleteName(gex_NAMEENTRY* entry);
void gex_SetNameString(gex_NAMEENTRY* entry, const char* s);
void gex_SetNameNode(gex_NAMEENTRY* entry, gex_node* node);
void gex_AddNameToTable(gex_NAMEENTRY* entry);
void gex_RemoveNameFromTable(gex_NAMEENTRY* entry);
void gex_NameNode(gex_node* node, const char* name);
gex_node* gex_LookupNode(const char* name);
gex_node* gex_LookupTypedNode(int type, const char* name);
void gex_ClearNameTable();

}  // namespace gex94
