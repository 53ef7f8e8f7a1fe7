#pragma once
// The library's start and its library-wide state: trace level, update mode,
// status, version and statistics, and the board queries that this edition
// only names.
#include <cstddef>
#include <cstdint>

#include "lib94/link/ghost_requests.h"

namespace gex94 {

// Starts the library: 1 when it did, 0 when it was already OK.
int gex_Init(const char* args);
int gex_SetLogLevel(int level);
int gex_GetLogLevel();
int gex_SetUpdateMode(int mode);
int gex_GetUpdateMode();
const char* gex_Status();
s_gex94version gex_Version();
s_gex94statistics gex_Statistics();
void gex_ReadPixels();
// Their words have no meaning in this edition.
int gex_SectVector(const std::int32_t* words);
int gex_SectPixel(const std::int32_t* words);
// Edition L: the 32 bytes of the last draw acknowledgement into buffer.
std::uint8_t* gex_GetFrameAck(std::uint8_t* buffer);

// The allocator with a running total of editions D's driftb and driftc.
void* traced_malloc(std::size_t size);
void traced_free(void* p);

}  // namespace gex94
