/*
 * Pushes name nodes on a singly linked list and frees them; deletion reads each next pointer
 * before its node goes, since it cannot be read afterwards.
 */
#include "namelist.h"

#include <new>

#include "lib/core/warn.h"

gex_NAME_LIST* gex_AddNameList(gex_NAME_LIST** list, char* name) {
    auto* node = list ? new (std::nothrow) gex_NAME_LIST{name, *list} : nullptr;
    if (!node) {
        gex_Warn(gex_warn_warn, "gex_AddNameList failed to allocate memory for name list.");
        return nullptr;
    }
    *list = node;
    return node;
}

void gex_DeleteNameList(gex_NAME_LIST* list) {
    while (list) {
        gex_NAME_LIST* next = list->next;
        delete list;
        list = next;
    }
}
