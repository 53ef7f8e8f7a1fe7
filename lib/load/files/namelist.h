#pragma once
// Lists of alias names kept by the file caches. The names belong to the
// list's user (the caches free them), the nodes to the list.

struct s_gexnamelist {
    char* name;
    s_gexnamelist* next;
};
typedef s_gexnamelist gex_NAME_LIST;

// Pushes a node holding `name` (not copied) at the front; the node, or NULL
// with a warning.
gex_NAME_LIST* gex_AddNameList(gex_NAME_LIST** list, char* name);
// Frees the nodes, not the names.
void gex_DeleteNameList(gex_NAME_LIST* list);
