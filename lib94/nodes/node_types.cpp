/*
 * Writes type names into four static buffers in rotation: a returned text lasts through three
 * further calls, and the fourth overwrites it (calls 1 and 5 share a buffer).
 */
#include "lib94/nodes/node_types.h"

#include <cstdio>

namespace gex94 {
namespace {
char gex_type_names[4][64];
int type_name_index = 0;
}  // namespace

int node_size(int code) { return node_size(code, current_edition()); }

const char* gex_TypeToString(int code) {
    char* buffer = gex_type_names[type_name_index];
    type_name_index = (type_name_index + 1) % 4;
    const TypeInfo* info = type_info(code);
    std::snprintf(buffer, sizeof gex_type_names[0], "%s", info ? info->name : unknown_type_name);
    return buffer;
}

}  // namespace gex94
