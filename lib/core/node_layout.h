#pragma once
// Where each field of each node type lies in each build, and the node image
// made from it: the words from `remote` to the end of the node,
// little-endian, that a flush sends to the board.
//
// Node references (the board's H fields) carry the referenced node's board
// handle; other host pointers are sent as 0, as are fields a build lacks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "build_profile.h"
#include "nodes.h"

namespace gex {

// Supplies the board handles that go where a node refers to another node.
class HandleLookup {
public:
    virtual ~HandleLookup() = default;
    virtual std::uint32_t node_handle(const gex_node* node) const { return node ? node->remote : 0; }
    // The board handle of a view's 2D overlay list; the 2D module knows it.
    virtual std::uint32_t display_handle(const s_gex2d_display*) const { return 0; }
};

class ImageWriter;
using FieldWriter = void (*)(const gex_node& node, ImageWriter& out, std::size_t image_offset);

enum class FieldKind : std::uint8_t {
    value,        // int32 or float words, sent as they are
    node_ref,     // H: the referenced node's board handle
    display_ref,  // H: the board handle of a 2D overlay list
    host_pointer, // R: a host pointer, sent as 0
};

struct FieldLayout {
    const char* name;
    std::uint16_t offset;  // byte offset in the node (16-byte header numbering)
    std::uint16_t words;
    FieldKind kind;
    FieldWriter write;  // null for host pointers
};

struct NodeLayout {
    gex_TYPE type;
    std::uint16_t size;  // node size with a 16-byte header
    std::span<const FieldLayout> fields;
};

// The layout of a type in a build (soarj and soark use their 16-byte-header
// relatives' table: all their offsets and sizes are 4 lower and the image
// starts 4 bytes earlier, so the image is the same). Null for types without a
// node (error, lmodel).
const NodeLayout* node_layout(gex_TYPE type, Build build);

std::size_t header_size(Build build);
// Size of the node record in the build.
std::size_t node_size(gex_TYPE type, Build build);
// Size of the image a flush sends: from `remote` to the end of the node.
std::size_t image_size(gex_TYPE type, Build build);
// Byte offset of a field in the node as the build lays it out (for the
// 12-byte header 4 lower than the table), or -1 when the build lacks it.
int field_offset(gex_TYPE type, Build build, const char* name);

class ImageWriter {
public:
    ImageWriter(std::span<std::uint8_t> image, const HandleLookup& handles) : image_(image), handles_(handles) {}
    const HandleLookup& handles() const { return handles_; }
    void word(std::size_t image_offset, std::uint32_t value);
    void put(std::size_t image_offset, std::int32_t value) { word(image_offset, static_cast<std::uint32_t>(value)); }
    void put(std::size_t image_offset, float value);
    template <class T, std::size_t N>
    void put(std::size_t image_offset, const T (&values)[N]) {
        for (std::size_t i = 0; i < N; ++i) put(image_offset + i * sizeof(T), values[i]);
    }

private:
    std::span<std::uint8_t> image_;
    const HandleLookup& handles_;
};

// Writes the node's image for the current build into `image`, which must hold
// image_size() bytes; every byte not given by a field is 0.
void write_node_image(const gex_node& node, std::span<std::uint8_t> image, const HandleLookup& handles);
std::vector<std::uint8_t> node_image(const gex_node& node, const HandleLookup& handles = HandleLookup{});

}  // namespace gex
