#pragma once
// Start-up and shutdown of the scene library.
#include <cstdint>

#include "lib/load/files/file_readers.h"
#include "lib/load/cache/mcache.h"

// 1 once the first gex_Init ran.
extern std::int32_t gex_inited;

// The readers a start-up binds.
struct gex_library_readers {
    gex_reader_functions loaders{};  // indexed by gex_reader_id
    gex_BML_READER bml = nullptr;
    gex_BMF_READER bmf = nullptr;
};

// The first call boots the boards from the configuration words, sets the
// scene root up, binds the library's readers and clears the render
// properties: 1. Every later call does nothing and returns 0.
// (Defined with the readers, in gex_init_readers.cpp.)
int gex_Init(int count, char** words);
void gex_Exit(int code);
void gex_Config();

namespace gex::load {
// gex_Init with the readers given: programs and tests that bring their own.
int init_library(int count, char** words, const gex_library_readers& readers);
// Binds the readers by extension as the current build does: the extension
// tables (soar, soarb, soarc) or the older path records (soard to soark).
void register_readers(const gex_library_readers& readers);
// Back to the uninitialised state (tests).
void reset_init();
}  // namespace gex::load
