#pragma once
// What the renderer board keeps of the host's scene: every record by id with
// its last image, the instance link and nest trees as the board built them,
// textures with their texels, binary objects with their parts, and the
// scene-wide settings. Tests compare it with the host's records.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace board::renderer {

using Bytes = std::vector<std::uint8_t>;

// Word i of a byte image, low byte first; 0 past the end.
std::uint32_t word_at(const Bytes& bytes, std::size_t i);
float float_at(const Bytes& bytes, std::size_t i);

struct TwinInstance {
    std::uint32_t id = 0;
    Bytes image;  // 180 bytes: the default, then each write and matrix
    std::uint32_t parent = 0, nest = 0, link = 0;  // as link and nest built them
    int writes = 0;
};

struct TwinRecord {  // views, lights, materials
    std::uint32_t id = 0;
    Bytes image;
    int writes = 0;
};

struct TwinTexture {
    std::uint32_t id = 0;
    std::uint32_t width = 0, height = 0, flag = 0;
    std::string name;
    std::vector<std::uint32_t> texels;
};

struct TwinPart {  // one opening of a binary object and what followed it
    int code = 0;           // 34, 39, 50, 43, 44 or 35
    std::uint32_t tag = 0;  // host tag of patches and materials
    Bytes record;           // patch or material record; LOD: near, far; strip: kind, count
    std::vector<float> vertices;
    std::uint32_t vertex_count = 0;
};

struct TwinObject {
    std::uint32_t id = 0;
    bool binary = true;
    std::vector<TwinPart> parts;
    std::vector<std::string> lines;  // text objects
};

struct TwinEffect {
    std::uint32_t effect = 0, second = 0;
    std::array<float, 16> matrix{};
};

struct Twin {
    std::map<std::uint32_t, TwinInstance> instances;
    std::map<std::uint32_t, TwinRecord> views, lights, materials;
    std::map<std::uint32_t, TwinTexture> textures;
    std::map<std::uint32_t, TwinObject> objects;
    std::vector<TwinPart> bin_materials;  // material openings between binary objects
    std::map<std::uint32_t, bool> scenes;
    std::uint32_t current_scene = 0;
    std::array<float, 3> background{};
    std::array<std::uint32_t, 6> fog{};  // mode, then the five floats by their bits
    bool fog_set = false;
    std::vector<TwinEffect> effects;
    std::vector<std::uint32_t> effect_texels;
    std::vector<std::array<std::uint32_t, 10>> inits;
    std::vector<std::vector<std::uint32_t>> geometry;  // each open-write-close stream
    int renders = 0;

    // The children of an instance in link order, starting at its nest child.
    std::vector<std::uint32_t> nested_chain(std::uint32_t parent) const;
};

}  // namespace board::renderer
