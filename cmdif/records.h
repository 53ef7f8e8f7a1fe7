#pragma once
// The host records that mirror the board's objects. Each is sent byte for
// byte, so each layout is a wire format: encode and decode go field by field,
// little-endian, floats by their bits. Words the host never fills carry the
// board's defaults, read back at creation, back and forth.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace cmdif {

using Matrix = float[16];

struct QOBinstance {
    static constexpr std::size_t wire_size = 180;
    std::int32_t id = 0;
    Matrix matrix{};
    Matrix inverse{};
    std::int32_t material = 0;  // 132
    std::int32_t object = 0;    // 140
    std::int32_t on = 0;        // 152
    std::int32_t effect = 0;    // 156
    QOBinstance* nest = nullptr;    // 160: first nested child
    QOBinstance* link = nullptr;    // 164: next linked sibling
    QOBinstance* parent = nullptr;  // 168
    std::int32_t texture = 0;       // 172
    std::array<std::int32_t, 4> board_words{};  // 136, 144, 148, 176
};

// A host-only record that a view's initialiser hangs on the view; nothing
// reads its words yet.
struct QOBviewAuxiliary {
    std::array<std::int32_t, 8> words{};
};

struct QOBview {
    static constexpr std::size_t wire_size = 268;
    std::int32_t id = 0;
    Matrix matrix{};
    Matrix inverse{};
    float lens = 0, near_distance = 0, far_distance = 0;  // 132
    float width = 0, half_width = 0, height = 0, half_height = 0;  // 144
    float near_over_far = 0, depth_scale = 0, near_over_lens = 0, aspect = 0;  // 160: near/far, 1/(1-near/far)
    float eye_offset = 0;  // 176
    float word180 = 0;
    std::array<std::int32_t, 16> board_words{};  // 184 .. 244
    std::int32_t projection_set = 0;             // 248
    std::int32_t channel = 0;                    // 252
    std::array<std::int32_t, 3> tail_words{};    // 256 .. 264
    // Stands for the two words at 256 and 260, which reference it; owned
    // here so it goes with the record. Its host address travels as 0.
    std::unique_ptr<QOBviewAuxiliary> auxiliary;
};

struct QOBlight {
    static constexpr std::size_t wire_size = 64;
    std::int32_t id = 0;
    float vector[3]{};  // direction or position
    std::array<std::int32_t, 5> board_words{};  // 16 .. 32
    float colour[3]{};  // 36
    std::int32_t type = 0;  // 48
    float range[2]{};       // 52, 56
    std::int32_t word60 = 0;
};

constexpr std::size_t record_name_size = 32;

struct QOBmaterial {
    static constexpr std::size_t wire_size = 120;
    std::int32_t id = 0;
    float colour[3]{};
    float specular = 0, power = 0, opacity = 0;  // 16, 20, 24
    std::int32_t word28 = 0;
    std::int32_t ramp = 0;  // 32
    std::array<std::int32_t, 4> board_words{};  // 36 .. 48
    char texture_name[record_name_size]{};      // 52
    char material_name[record_name_size]{};     // 84
    std::int32_t word116 = 0;
};

struct QOBpatch {
    static constexpr std::size_t wire_size = 80;
    std::int32_t colours = 0;
    std::int32_t normals = 0;
    std::int32_t textured = 0;
    std::int32_t floats_per_vertex = 0;
    char front_material[record_name_size]{};
    char back_material[record_name_size]{};
};

// The instance's pointers travel as the ids of the records they point to.
void encode(const QOBinstance& r, std::uint8_t* out);
// Keeps the id and the three pointers.
void decode(const std::uint8_t* in, QOBinstance& r);
void encode(const QOBview& r, std::uint8_t* out);
void decode(const std::uint8_t* in, QOBview& r);
void encode(const QOBlight& r, std::uint8_t* out);
void decode(const std::uint8_t* in, QOBlight& r);
void encode(const QOBmaterial& r, std::uint8_t* out);
// Keeps the id.
void decode(const std::uint8_t* in, QOBmaterial& r);
void encode(const QOBpatch& r, std::uint8_t* out);
void decode(const std::uint8_t* in, QOBpatch& r);

}  // namespace cmdif
