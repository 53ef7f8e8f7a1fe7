/*
 * Compares a node's tag with the type a caller expects and ends the program on a mismatch. Since
 * checktypes starts at 0, gex_check_type compares nothing until the flag is set.
 */
#include "node_check.h"

#include <cstdio>

#include "build_profile.h"
#include "library_globals.h"
#include "platform/exit.h"
#include "warn.h"

void checktype(const gex_node* node, gex_TYPE expected) {
    if (!node || node->type_check == expected) return;
    gex_report(gex_warn_fatal, "inconsistent type check in pointer 0x%x - expected %s found %s\n", node->host_id,
               gex_TypeName(expected), gex_TypeName(node->type_check));
    gex_report(gex_warn_fatal, "last API operation %s\n", last_api_op);
    platform::program_exit(666);
}

void gex_check_type(const gex_node* node, gex_TYPE expected) {
    // The older builds check no tags.
    if (checktypes && !gex::is_older(gex::current_build())) checktype(node, expected);
}

void bomb_out(const char* message) {
    // Written without a format, so percent signs in the message print as they are.
    std::fputs(message, stdout);
    platform::program_exit(666);
}
