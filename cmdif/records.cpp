/*
 * Turns the host records into their fixed byte layouts and back. Each encode or decode walks a
 * cursor, Writer or Reader, over the buffer, and the order of the calls alone sets the offset of
 * each field. A field added, dropped or moved on one side therefore shifts all that follow it, and
 * must be changed the same way on the other side and in wire_size. The cursors check no bounds:
 * the caller's buffer must hold at least wire_size bytes of the record.
 */
#include "cmdif/records.h"

#include <bit>
#include <cstring>

namespace cmdif {
namespace {

class Writer {
public:
    explicit Writer(std::uint8_t* at) : p_(at) {}
    void i32(std::int32_t v) {
        // Shifting an unsigned copy makes the bytes independent of the host's own byte order:
        // 0x150 goes out as 50 01 00 00 and -1 as four FF bytes.
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) *p_++ = static_cast<std::uint8_t>(u >> (8 * i));
    }
    // The bit pattern travels, not a converted number: 1.0f is 0x3F800000 and goes out as 00 00 80
    // 3F.
    void f32(float v) { i32(std::bit_cast<std::int32_t>(v)); }
    void floats(const float* v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) f32(v[i]);
    }
    // N comes from the member's type, so resizing one of the arrays in the header moves every
    // later field of that record.
    template <std::size_t N>
    void words(const std::array<std::int32_t, N>& v) {
        for (std::int32_t w : v) i32(w);
    }
    // The name up to its terminator, zero-filled to the field's size.
    void name(const char* text) {
        // strnlen stops at 32, so a name that fills the field is sent whole, without a terminator;
        // a 5-character name is followed by 27 zero bytes.
        const std::size_t n = strnlen(text, record_name_size);
        std::memcpy(p_, text, n);
        std::memset(p_ + n, 0, record_name_size - n);
        p_ += record_name_size;
    }

private:
    std::uint8_t* p_;
};

// Mirrors Writer. Words passed over with skip still advance the cursor, so fields kept from the
// host do not disturb the offsets of later ones.
class Reader {
public:
    explicit Reader(const std::uint8_t* at) : p_(at) {}
    std::int32_t i32() {
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(*p_++) << (8 * i);
        return static_cast<std::int32_t>(u);
    }
    float f32() { return std::bit_cast<float>(i32()); }
    void skip(std::size_t words) { p_ += 4 * words; }
    void floats(float* v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) v[i] = f32();
    }
    template <std::size_t N>
    void words(std::array<std::int32_t, N>& v) {
        for (std::int32_t& w : v) w = i32();
    }
    void name(char* text) {
        // Copies all 32 bytes as they are, so a name that fills the field arrives without a
        // terminator and needs a length-bounded read.
        std::memcpy(text, p_, record_name_size);
        p_ += record_name_size;
    }

private:
    const std::uint8_t* p_;
};

// A null pointer travels as 0, the same value as the id of a record that has not been given one
// yet.
std::int32_t id_of(const QOBinstance* r) { return r ? r->id : 0; }

}  // namespace

void encode(const QOBinstance& r, std::uint8_t* out) {
    Writer w(out);
    w.i32(r.id);
    w.floats(r.matrix, 16);
    w.floats(r.inverse, 16);
    w.i32(r.material);
    w.i32(r.board_words[0]);
    w.i32(r.object);
    w.i32(r.board_words[1]);
    w.i32(r.board_words[2]);
    w.i32(r.on);
    w.i32(r.effect);
    w.i32(id_of(r.nest));
    w.i32(id_of(r.link));
    w.i32(id_of(r.parent));
    w.i32(r.texture);
    w.i32(r.board_words[3]);
}

void decode(const std::uint8_t* in, QOBinstance& r) {
    Reader d(in);
    d.skip(1);
    d.floats(r.matrix, 16);
    d.floats(r.inverse, 16);
    r.material = d.i32();
    r.board_words[0] = d.i32();
    r.object = d.i32();
    r.board_words[1] = d.i32();
    r.board_words[2] = d.i32();
    r.on = d.i32();
    r.effect = d.i32();
    // Nest, link and parent arrive as ids, which cannot be turned into host pointers here, so the
    // 12 bytes at 160 are passed over and texture is read from 172.
    d.skip(3);
    r.texture = d.i32();
    r.board_words[3] = d.i32();
}

void encode(const QOBview& r, std::uint8_t* out) {
    Writer w(out);
    w.i32(r.id);
    w.floats(r.matrix, 16);
    w.floats(r.inverse, 16);
    for (float v : {r.lens, r.near_distance, r.far_distance, r.width, r.half_width, r.height, r.half_height,
                    r.near_over_far, r.depth_scale, r.near_over_lens, r.aspect, r.eye_offset, r.word180})
        w.f32(v);
    w.words(r.board_words);
    w.i32(r.projection_set);
    w.i32(r.channel);
    // With an auxiliary attached, the words at 256 and 260 stand for it and go out as 0, whatever
    // tail_words holds; the word at 264 is sent in both cases. The record stays 268 bytes long
    // either way.
    if (r.auxiliary) {
        w.i32(0);
        w.i32(0);
        w.i32(r.tail_words[2]);
    } else {
        w.words(r.tail_words);
    }
}

// Takes the id from the bytes, unlike the instance and material versions. The auxiliary is left
// attached, so the first two tail words read here are not sent back while it is there.
void decode(const std::uint8_t* in, QOBview& r) {
    Reader d(in);
    r.id = d.i32();
    d.floats(r.matrix, 16);
    d.floats(r.inverse, 16);
    for (float* v : {&r.lens, &r.near_distance, &r.far_distance, &r.width, &r.half_width, &r.height,
                     &r.half_height, &r.near_over_far, &r.depth_scale, &r.near_over_lens, &r.aspect,
                     &r.eye_offset, &r.word180})
        *v = d.f32();
    d.words(r.board_words);
    r.projection_set = d.i32();
    r.channel = d.i32();
    d.words(r.tail_words);
}

void encode(const QOBlight& r, std::uint8_t* out) {
    Writer w(out);
    w.i32(r.id);
    w.floats(r.vector, 3);
    w.words(r.board_words);
    w.floats(r.colour, 3);
    w.i32(r.type);
    w.floats(r.range, 2);
    w.i32(r.word60);
}

void decode(const std::uint8_t* in, QOBlight& r) {
    Reader d(in);
    r.id = d.i32();
    d.floats(r.vector, 3);
    d.words(r.board_words);
    d.floats(r.colour, 3);
    r.type = d.i32();
    d.floats(r.range, 2);
    r.word60 = d.i32();
}

void encode(const QOBmaterial& r, std::uint8_t* out) {
    Writer w(out);
    w.i32(r.id);
    w.floats(r.colour, 3);
    w.f32(r.specular);
    w.f32(r.power);
    w.f32(r.opacity);
    w.i32(r.word28);
    w.i32(r.ramp);
    w.words(r.board_words);
    w.name(r.texture_name);
    w.name(r.material_name);
    w.i32(r.word116);
}

void decode(const std::uint8_t* in, QOBmaterial& r) {
    Reader d(in);
    d.skip(1);
    d.floats(r.colour, 3);
    r.specular = d.f32();
    r.power = d.f32();
    r.opacity = d.f32();
    r.word28 = d.i32();
    r.ramp = d.i32();
    d.words(r.board_words);
    d.name(r.texture_name);
    d.name(r.material_name);
    r.word116 = d.i32();
}

// A patch carries no id: its first word is already colours, and four words plus two 32-byte names
// make the 80 bytes.
void encode(const QOBpatch& r, std::uint8_t* out) {
    Writer w(out);
    w.i32(r.colours);
    w.i32(r.normals);
    w.i32(r.textured);
    w.i32(r.floats_per_vertex);
    w.name(r.front_material);
    w.name(r.back_material);
}

void decode(const std::uint8_t* in, QOBpatch& r) {
    Reader d(in);
    r.colours = d.i32();
    r.normals = d.i32();
    r.textured = d.i32();
    r.floats_per_vertex = d.i32();
    d.name(r.front_material);
    d.name(r.back_material);
}

}  // namespace cmdif
