#pragma once
// Textures of the command interface: the open-fill-close sequence on the
// board, raw texel files of 64, 128 or 256 texels a side, and a cache that
// loads each named texture once.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace cmdif {

constexpr std::size_t texture_name_bytes = 16;  // sent with the opening
constexpr std::size_t texture_data_block = 64;  // texels a message from memory
constexpr std::size_t texture_file_block = 32;  // texels a message from a file
constexpr std::size_t max_texels_per_message = (2048 - 8) / 4;
constexpr std::size_t texture_cache_name = 32;   // 31 characters and a NUL

extern std::int32_t current_texture;  // the texture being filled, 0 when none

// What a loaded texture gives; only the id is used.
struct QOBtextureResult {
    std::int32_t id = 0;
    std::uint8_t unused[48]{};
};

struct QOBtextureEntry {
    std::unique_ptr<QOBtextureEntry> next;
    char name[texture_cache_name]{};
    std::int32_t flag = 0;
    std::unique_ptr<QOBtextureResult> result;  // null when the load failed
};

std::int32_t QOBopenTexture(std::int32_t width, std::int32_t height, std::int32_t flag, const char* name);
void QOBtexels(const std::uint32_t* texels, std::size_t n);
void QOBfxtexels(const std::uint32_t* texels, std::size_t n);
std::int32_t QOBcloseTexture();
std::int32_t QOBloadTextureData(const std::uint32_t* texels, std::int32_t width, std::int32_t height,
                                std::int32_t flag, const char* name);
std::unique_ptr<QOBtextureResult> QOBloadTextureFile(const char* path, std::int32_t flag, const char* name);
// The cache keeps the result; the pointer stays valid until reset_textures.
QOBtextureResult* QOBfindTexture(const char* path, std::int32_t flag, const char* name);

void reset_textures();

}  // namespace cmdif
