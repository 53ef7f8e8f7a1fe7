#pragma once
// The fatal exits of the accessors.
#include "nodes.h"

// Returns for a NULL node or a matching type; otherwise two fatal warnings
// and exit status 666. Callers check it only while `checktypes` is set.
void checktype(const gex_node* node, gex_TYPE expected);
// `checktype` when the library's `checktypes` flag asks for it.
void gex_check_type(const gex_node* node, gex_TYPE expected);

// Prints the message on the standard output and ends the program with 666.
[[noreturn]] void bomb_out(const char* message);
