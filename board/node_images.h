#pragma once
// The board's own reading of the node images that the host flushes: per
// dialect, which tag is which node, how long its image is, and what each
// word holds. Written from what the board expects, not shared with the host.
#include <cstdint>
#include <span>
#include <string_view>

namespace board {

// The image layouts of the current library's builds as the board tells them
// apart: soar; soarb and soarc; soard, soare, soarf and soarh (DCS matrix
// after the traversal word); soarg, soari, soarj and soark (tags renumbered
// for the lighting model).
enum class ImageDialect { soar, soarb, soard, soarg };

enum class NodeKind { none, scene, zone, view, instance, dcs, light, object, lod, geogroup, geometry, material,
                      texture, texmap, ramp, lmodel };

std::string_view kind_name(NodeKind kind);

enum class WordKind : std::uint8_t {
    value,         // numbers, as they are
    handle,        // a node's board handle (0 for none) of `refers_to`
    list_handle,   // a 2D list's board handle (0 for none)
    host_pointer,  // a host pointer the board cannot use: 0
};

struct ImageField {
    std::string_view name;
    std::uint16_t offset;  // byte offset in the image (word 0 is the handle)
    std::uint16_t words;
    WordKind kind;
    NodeKind refers_to;
};

struct ImageLayout {
    NodeKind kind;
    std::uint16_t bytes;  // image length, handle and tag words included
    std::span<const ImageField> fields;
};

NodeKind kind_of_tag(ImageDialect dialect, std::int32_t tag);
std::int32_t tag_of_kind(ImageDialect dialect, NodeKind kind);
// Null for kinds without an image (none, scene, lmodel).
const ImageLayout* image_layout(ImageDialect dialect, NodeKind kind);
const ImageField* find_field(const ImageLayout& layout, std::string_view name);

}  // namespace board
