#pragma once
// The reader bound to material libraries (.bml), whose format is not
// defined: it refuses every file.
int gex_bmlRead(const char* path);
