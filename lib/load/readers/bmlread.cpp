/*
 * Warns with the path, or "(null)", and returns 0 without opening anything.
 */
#include "bmlread.h"

#include "lib/core/warn.h"

int gex_bmlRead(const char* path) {
    gex_Warn(gex_warn_warn, "gex_bmlRead cannot read \"%s\" because not implemented yet.", path ? path : "(null)");
    return 0;
}
