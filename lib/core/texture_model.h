#pragma once
// The library's texture-model word, sent with every draw request. The texel
// packing, the texel-file readers and the texture-model calls set it.
#include <cstdint>

extern std::int32_t __texture_model;
