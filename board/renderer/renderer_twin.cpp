/*
 * Reads low-byte-first words and floats out of byte images, and walks an instance's children
 * through its nest and link fields.
 */
#include "board/renderer/renderer_twin.h"

#include <bit>

namespace board::renderer {

std::uint32_t word_at(const Bytes& bytes, std::size_t i) {
    if (bytes.size() < 4 * i + 4) return 0;
    const std::uint8_t* p = &bytes[4 * i];
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float float_at(const Bytes& bytes, std::size_t i) { return std::bit_cast<float>(word_at(bytes, i)); }

std::vector<std::uint32_t> Twin::nested_chain(std::uint32_t parent) const {
    std::vector<std::uint32_t> chain;
    auto it = instances.find(parent);
    std::uint32_t next = it == instances.end() ? 0 : it->second.nest;
    // The size bound ends the walk if links form a cycle: in a twin of 3 instances it stops after
    // 4 entries.
    while (next && chain.size() <= instances.size()) {
        chain.push_back(next);
        auto child = instances.find(next);
        next = child == instances.end() ? 0 : child->second.link;
    }
    return chain;
}

}  // namespace board::renderer
