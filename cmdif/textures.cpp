/*
 * Sends textures to the board as one opening message, a run of texel messages and a local close,
 * and keeps the loaded ones in a list searched by name. The global current_texture ties the steps
 * together: opening sets it from the board's reply, filling needs it to be nonzero, and closing
 * returns and clears it. A refused opening therefore makes the texel calls do nothing and comes
 * out as id 0 at the close.
 */
#include "cmdif/textures.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "cmdif/messages.h"
#include "cmdif/packets.h"
#include "cmdif/port_io.h"
#include "lib/link/endian.h"

namespace cmdif {

std::int32_t current_texture = 0;

namespace {

// Head of a list in which each entry owns the next, newest first.
std::unique_ptr<QOBtextureEntry> cache;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void send_texels(std::int32_t code, const std::uint32_t* texels, std::size_t n) {
    // The limit is (2048 - 8) / 4 = 510 texels. A longer run is dropped whole rather than split,
    // so callers must cut it into blocks themselves.
    if (n > max_texels_per_message) {
        printError("%zu texels are too many for a message in %s\n", n, operation_name);
        return;
    }
    std::uint8_t bytes[4 * max_texels_per_message];
    std::uint8_t* p = bytes;
    for (std::size_t i = 0; i < n; ++i) p = put_int32(p, static_cast<std::int32_t>(texels[i]));
    QOBcmdData(code, static_cast<std::int32_t>(n), bytes, 4 * n);
    QOBsync(1);
}

// The side of a square texture of 4-byte texels from its file size, 0 if none.
int side_for_size(long bytes) {
    switch (bytes) {
    // A side of 64 needs 64 * 64 * 4 = 16384 bytes, which is 0x4000; the other sizes follow in the
    // same way.
    case 0x4000: return 64;
    case 0x10000: return 128;
    case 0x40000: return 256;
    default: return 0;
    }
}

}  // namespace

std::int32_t QOBopenTexture(std::int32_t width, std::int32_t height, std::int32_t flag, const char* name) {
    // With a dead link or a texture still open, the width comes back instead of an id, so the
    // return value alone does not show that an opening took place.
    if (!link_alive || current_texture) return width;
    operation_name = "QOBopenTexture";
    QOBsync(0);
    // The name up to its terminator, at most 15 characters and a NUL.
    std::uint8_t field[texture_name_bytes]{};
    if (name) std::memcpy(field, name, strnlen(name, texture_name_bytes - 1));
    QOBcmdUncounted(27, {width, height, flag, 0}, field, sizeof field);
    QOBsync(1);
    current_texture = reply_word(1);
    return current_texture;
}

void QOBtexels(const std::uint32_t* texels, std::size_t n) {
    if (!link_alive || !current_texture) return;
    operation_name = "QOBtexels";
    send_texels(28, texels, n);
}

void QOBfxtexels(const std::uint32_t* texels, std::size_t n) {
    if (!link_alive) return;
    operation_name = "QOBfxtexels";
    send_texels(56, texels, n);
}

std::int32_t QOBcloseTexture() {
    if (!link_alive) return 0;
    // Nothing is sent to the board; closing only hands the id over and frees the slot for the next
    // opening.
    const std::int32_t id = current_texture;
    current_texture = 0;
    return id;
}

std::int32_t QOBloadTextureData(const std::uint32_t* texels, std::int32_t width, std::int32_t height,
                                std::int32_t flag, const char* name) {
    QOBopenTexture(width, height, flag, name);
    // A width or height of zero or less gives no texels at all. Widening before the multiplication
    // keeps the product out of 32-bit signed arithmetic where size_t is wider.
    const std::size_t total = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    // Every block, the last partial one too.
    for (std::size_t sent = 0; sent < total; sent += texture_data_block) {
        // For 100 texels this sends 64 and then 36.
        const std::size_t n = total - sent < texture_data_block ? total - sent : texture_data_block;
        QOBtexels(texels + sent, n);
    }
    return QOBcloseTexture();
}

std::unique_ptr<QOBtextureResult> QOBloadTextureFile(const char* path, std::int32_t flag, const char* name) {
    auto result = std::unique_ptr<QOBtextureResult>(new (std::nothrow) QOBtextureResult{});
    auto block = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[512]);
    if (!result || !block) {
        std::printf("Failed to malloc texture space\n");
        return nullptr;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        std::printf("failed to open file %s\n", path);
        return nullptr;
    }
    std::printf("opened file %s\n", path);
    // Stays -1 when the seek fails, which side_for_size turns down like any other unknown size.
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
    std::rewind(file.get());
    const int side = side_for_size(size);
    if (!side) {
        std::printf("Bad texture file size 0x%lx\n", static_cast<unsigned long>(size));
        return nullptr;
    }
    QOBopenTexture(side, side, flag, name);
    std::uint32_t texels[texture_file_block];
    // The accepted sides give texel counts divisible by 32, so the unsigned remainder lands
    // exactly on 0; a side of 64 takes 128 messages.
    for (std::size_t left = static_cast<std::size_t>(side) * side; left > 0; left -= texture_file_block) {
        // A short read ends the filling, but the close below still runs, so current_texture does
        // not block the next opening.
        if (std::fread(block.get(), 4, texture_file_block, file.get()) != texture_file_block) break;
        for (std::size_t i = 0; i < texture_file_block; ++i) {
            std::int32_t v = 0;
            get_int32(block.get() + 4 * i, &v);
            texels[i] = static_cast<std::uint32_t>(v);
        }
        QOBtexels(texels, texture_file_block);
    }
    result->id = QOBcloseTexture();
    if (result->id == 0) std::printf("Not enough texture memory, failed to write %s\n", path);
    return result;
}

QOBtextureResult* QOBfindTexture(const char* path, std::int32_t flag, const char* name) {
    // Names are cut to 31 characters before comparing, so two that differ only after that share an
    // entry. Path and flag take no part in the match.
    char key[texture_cache_name]{};
    std::memcpy(key, name, strnlen(name, texture_cache_name - 1));
    for (QOBtextureEntry* e = cache.get(); e; e = e->next.get()) {
        if (std::strcmp(e->name, key) == 0) {
            std::printf("returning found texture %s\n", key);
            return e->result.get();
        }
    }
    auto entry = std::make_unique<QOBtextureEntry>();
    std::memcpy(entry->name, key, sizeof key);
    entry->flag = flag;
    // A failed load is stored as a null result, so later calls with that name return null without
    // opening the file again.
    entry->result = QOBloadTextureFile(path, flag, key);
    entry->next = std::move(cache);
    cache = std::move(entry);
    return cache->result.get();
}

void reset_textures() {
    current_texture = 0;
    // Unlinked one by one: a long list must not recurse through its destructors.
    while (cache) cache = std::move(cache->next);
}

}  // namespace cmdif
