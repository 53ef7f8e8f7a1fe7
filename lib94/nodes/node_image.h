#pragma once
// The image a flush sends: the node from `remote` to its end in the current
// edition's layout, word by word, low byte first. Node references carry the
// referenced node's board handle, host pointers go as 0, and so does every
// word the node has no value for.
#include <cstdint>
#include <vector>

#include "lib94/nodes/nodes.h"

namespace gex94 {

// node_size(type) - 32 bytes; empty for a code without a node.
std::vector<std::uint8_t> node_image(const gex_node& node);

// The word a node reference travels as: the node's board handle, 0 for none.
inline std::uint32_t remote_of(const gex_node* node) { return node ? node->remote : 0u; }

// Byte order of images and records.
void put_word(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value);
void put_word(std::vector<std::uint8_t>& out, std::size_t offset, std::int32_t value);
void put_word(std::vector<std::uint8_t>& out, std::size_t offset, float value);

}  // namespace gex94
