/*
 * Reads a material file and defines its textures, materials and ramps as items of the given
 * gex_MATERIAL_FILE. gex_bmfRead opens the file and checks its magic, then parse_file walks the
 * top level and file_visitor gives each block a visitor of its own. The item visitors start from
 * defaults, overwrite them as blocks arrive, and define and flush the item in read() once the walk
 * has ended. file->error is the shared stop signal: whichever level sets it, the top level stops,
 * and the read reports failure.
 */
#include "bmfread.h"
#include "texture_property_codes.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "lib/core/build_profile.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/warn.h"
#include "lib/link/gex_host.h"
#include "lib/load/files/callback.h"
#include "lib/load/binary/quf_leaf.h"
#include "lib/load/binary/quf_walk.h"
#include "lib/load/cache/tcache.h"

std::int32_t gex_texture_enable = 1;
std::int32_t gex_detail_texture_enable = 1;

int gex_SetTextureLoadEnable(int enable) {
    // Stored as 0 or 1, but the argument is returned unchanged: passing 5 stores 1 and returns 5.
    // The detail switch below works the same way.
    gex_texture_enable = enable != 0;
    return enable;
}
int gex_GetTextureLoadEnable() { return gex_texture_enable; }
int gex_SetDetailTextureLoadEnable(int enable) {
    gex_detail_texture_enable = enable != 0;
    return enable;
}
int gex_GetDetailTextureLoadEnable() { return gex_detail_texture_enable; }

namespace {

using quf::action;
using quf::block;
using quf::context;
using quf::flow;

constexpr std::uint32_t read_buffer_size = 16384;
constexpr std::size_t name_size = 256;

// soarb and soarc have no switches: they always load textures.
bool textures_enabled() { return gex::is_bc(gex::current_build()) || gex_texture_enable != 0; }
bool detail_textures_enabled() { return gex::is_bc(gex::current_build()) || gex_detail_texture_enable != 0; }

// These wrappers give the makers and deleters the plain gex_node signatures that the item lookup
// takes as function pointers. The deleters cast down without a check, so each must be paired with
// the item type it belongs to.
gex_node* new_material() { return gex_NewMaterial(); }
gex_node* new_texture() { return gex_NewTexture(); }
gex_node* new_ramp() { return gex_NewRamp(); }
gex_node* new_default_ramp() { return gex_NewDefaultRamp(); }
void delete_material(gex_node* n) { gex_DeleteMaterial(static_cast<gex_MATERIAL*>(n)); }
void delete_texture(gex_node* n) { gex_DeleteTexture(static_cast<gex_TEXTURE*>(n)); }
void delete_ramp(gex_node* n) { gex_DeleteRamp(static_cast<gex_RAMP*>(n)); }

using quf::texture_properties;
using property_map = quf::texture_property_map;


// Returns the table size when the id is no texture property; callers must test for that before
// using the result as an index.
constexpr std::size_t property_index(std::uint16_t block_id) {
    for (std::size_t i = 0; i < texture_properties.size(); ++i)
        if (texture_properties[i].block_id == block_id) return i;
    return texture_properties.size();
}

void warn_short(const block& b) { gex_Warn(gex_warn_warn, "gex_bmfRead got block id 0x%x too short for its data.", b.id); }

struct special_data {
    // Null when there is no special to report, which call_special tests. An empty SPECIAL block
    // still allocates its NUL byte and is reported with length 0.
    std::unique_ptr<unsigned char[]> bytes;
    std::uint32_t length = 0;
};

// A SPECIAL that the end of the file cuts short ends the read and is not kept.
bool read_special(bfFile* file, const block& b, special_data& out) {
    out.length = 0;
    // Returns true with file->error set, so the visitor does not abandon its item: read() may
    // still define it, without a special, and file_visitor stops the file right afterwards.
    if (b.cut_by_end_of_file()) {
        out.bytes.reset();
        file->error = 1;
        return true;
    }
    out.bytes.reset(new (std::nothrow) unsigned char[std::size_t{b.length} + 1]);
    out.length = 0;
    if (!out.bytes) {
        gex_Warn(gex_warn_warn, "gex_bmfRead failed to allocate memory for special.");
        return false;
    }
    quf::leaf body(file, b);
    body.bytes(out.bytes.get(), b.length);
    out.bytes[b.length] = 0;
    out.length = b.length;
    return true;
}

void call_special(gex_TYPE type, gex_node* node, const special_data& special) {
    if (!special.bytes) return;
    if (gex_SPECIAL_CALLBACK callback = gex_GetSpecialCallback())
        callback(type, node, special.bytes.get(), special.length);
}

// Borrowed pointers for one read, built in parse_file and referred to by the visitors. Definitions
// and references alike are looked up through material_file.
struct parse_state {
    bfFile* file;
    quf::bf_source* source;
    gex_MATERIAL_FILE* material_file;
};

// Looks up an item to define; NULL (after the reader's warning) when there
// is none or it was defined before.
gex_node* define_item(const parse_state& s, int type, const char* name, const char* kind, gex_NEW_MAT_ITEM_FUNC make,
                      gex_DELETE_MAT_ITEM_FUNC drop) {
    // The lookup reports through `defined` whether the item had a definition before this call. In
    // that case the first definition stands and the later block is dropped with a warning. `kind`
    // serves the wording of the messages alone.
    int defined = 0;
    gex_MATERIAL_ITEM* item = gex_LookupMaterialItem(type, name, gex_lookup_define, s.material_file, &defined, make, drop);
    if (!item) {
        gex_Warn(gex_warn_warn, "gex_bmfRead failed to lookup %s \"%s\".", kind, name);
        return nullptr;
    }
    if (defined) {
        gex_Warn(gex_warn_warn, "gex_bmfRead - %s \"%s\" already defined.", kind, name);
        return nullptr;
    }
    return item->data;
}

gex_node* reference_item(const parse_state& s, int type, const char* name, gex_NEW_MAT_ITEM_FUNC make,
                         gex_DELETE_MAT_ITEM_FUNC drop) {
    // Unlike define_item, it passes no `defined` pointer, because a reference may well meet an
    // item that is already defined. A failed lookup gives NULL without a warning; the callers word
    // their own.
    gex_MATERIAL_ITEM* item = gex_LookupMaterialItem(type, name, gex_lookup_normal, s.material_file, nullptr, make, drop);
    return item ? item->data : nullptr;
}

class bmf_visitor : public quf::visitor {
public:
    bmf_visitor(parse_state& s, const char* place) : s_(s), place_(place) {}

    void on_unrecognized(const block& b, context) override {
        gex_Warn(gex_warn_warn, "gex_bmfRead got unrecognized block id 0x%x in %s.", b.id, place_);
    }
    void on_bad_header(std::uint16_t word) override {
        gex_Warn(gex_warn_warn, "gex_bmfRead got unrecognised block header 0x%x.", word);
    }

protected:
    quf::walk_status walk(context where, const block& b) {
        return quf::walk_container(*s_.source, quf::reader::material, where, b, *this);
    }

    parse_state& s_;
    const char* place_;
};

// ---- MATERIAL

class material_visitor final : public bmf_visitor {
public:
    explicit material_visitor(parse_state& s) : bmf_visitor(s, "MATERIAL") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::leaf body(s_.file, b);
        switch (b.id) {
        case quf::id::name:
            body.name(name_, name_size);
            break;
        case quf::id::material_texture:
            texture_mode_ = body.i8();
            if (body.is_short()) {
                warn_short(b);
                texture_mode_ = 0;
                break;
            }
            // The name follows the mode byte in the same block, so it can be read only after i8
            // has consumed that byte. Other modes carry no name that matters here.
            if (texture_mode_ == static_cast<std::int8_t>(quf::texture_mode::named)) body.name(texture_, name_size);
            break;
        case quf::id::ambient: reals(b, body, ambient_, 3); break;
        case quf::id::diffuse: reals(b, body, diffuse_, 3); break;
        case quf::id::emissive: reals(b, body, emissive_, 3); break;
        case quf::id::opacity: reals(b, body, opacity_, 3); break;
        case quf::id::specular: reals(b, body, specular_, 4); break;
        case quf::id::material_ramp:
            body.name(ramp_, name_size);
            break;
        case quf::id::special:
            if (!read_special(s_.file, b, special_)) {
                abandoned_ = true;
                return flow::stop;
            }
            break;
        default:
            break;
        }
        return flow::next;
    }

    void read(const block& b) {
        walk(context::material, b);
        // The lookup waits for the end of the walk because it needs the name, and NAME may stand
        // behind the other attributes. A material without a name is dropped silently.
        if (abandoned_ || !name_[0]) return;
        auto* material = static_cast<gex_MATERIAL*>(
            define_item(s_, gex_material_item_type_material, name_, "material", new_material, delete_material));
        if (!material) return;
        // All five are set even if their blocks were missing or short, in which case the member
        // defaults apply: ambient, diffuse and opacity at 1, emissive at 0, specular at 0, 0, 0
        // and 1.
        gex_SetMaterialAmbient(material, ambient_[0], ambient_[1], ambient_[2]);
        gex_SetMaterialDiffuse(material, diffuse_[0], diffuse_[1], diffuse_[2]);
        gex_SetMaterialEmissive(material, emissive_[0], emissive_[1], emissive_[2]);
        gex_SetMaterialSpecular(material, specular_[0], specular_[1], specular_[2], specular_[3]);
        gex_SetMaterialOpacity(material, opacity_[0], opacity_[1], opacity_[2]);
        if (textures_enabled()) {
            // Stays NULL when the mode asks for no texture, or when a named mode came with an
            // empty name; the material then gets no texture and no warning is given.
            const char* texture_name = nullptr;
            if (texture_mode_ == static_cast<std::int8_t>(quf::texture_mode::default_)) texture_name = "DEFAULT";
            if (texture_mode_ == static_cast<std::int8_t>(quf::texture_mode::named) && texture_[0]) texture_name = texture_;
            if (texture_name) {
                auto* texture = static_cast<gex_TEXTURE*>(
                    reference_item(s_, gex_material_item_type_texture, texture_name, new_texture, delete_texture));
                if (texture)
                    gex_SetMaterialTexture(material, texture);
                else
                    gex_Warn(gex_warn_warn, "gex_bmfRead failed to lookup texture \"%s\".", texture_name);
            }
        }
        if (ramp_[0]) {
            // A reference passes new_default_ramp as its maker, while a RAMP block defines its
            // item with new_ramp.
            auto* ramp = static_cast<gex_RAMP*>(
                reference_item(s_, gex_material_item_type_ramp, ramp_, new_default_ramp, delete_ramp));
            if (!ramp) gex_Warn(gex_warn_warn, "gex_bmfRead failed to lookup ramp \"%s\".", ramp_);
            gex_SetmaterialRamp(material, ramp);
        }
        gex_FlushMaterial(material);
        // Comes after the flush, so the callback is handed a material with all its properties
        // applied.
        call_special(gex_type_material, material, special_);
    }

private:
    static void reals(const block& b, quf::leaf& body, float* out, int count) {
        // Reads into a local first, so a short block leaves the defaults in `out` untouched. The
        // buffer holds four values, the size of the largest caller, specular; a greater count
        // would overrun it.
        float v[4];
        body.reals(v, count);
        if (body.is_short()) {
            warn_short(b);
            return;
        }
        std::memcpy(out, v, sizeof(float) * static_cast<std::size_t>(count));
    }

    char name_[name_size] = {};
    char texture_[name_size] = {};
    char ramp_[name_size] = {};
    std::int8_t texture_mode_ = 0;
    float ambient_[3] = {1, 1, 1};
    float diffuse_[3] = {1, 1, 1};
    float emissive_[3] = {0, 0, 0};
    float specular_[4] = {0, 0, 0, 1};
    float opacity_[3] = {1, 1, 1};
    special_data special_;
    bool abandoned_ = false;
};

// ---- TEXTURE

class texture_visitor final : public bmf_visitor {
public:
    explicit texture_visitor(parse_state& s) : bmf_visitor(s, "TEXTURE") { codes_.fill(not_set); }

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::leaf body(s_.file, b);
        // Property blocks are sorted out by the table before the switch, so a new one-byte
        // property needs a table entry and no case here. A short body leaves its code at not_set.
        if (std::size_t i = property_index(b.id); i < texture_properties.size()) {
            const std::uint8_t code = body.u8();
            if (body.is_short())
                warn_short(b);
            else
                codes_[i] = code;
            return flow::next;
        }
        switch (b.id) {
        case quf::id::name:
            body.name(name_, name_size);
            break;
        case quf::id::map:
            // A map name cut by the end of the file is not used. The error flag ends the file
            // after this texture, which can still be defined, though without this map.
            if (b.cut_by_end_of_file()) {
                s_.file->error = 1;
                break;
            }
            // Sized from the block, so a map path is not held to the 256 characters of the other
            // names. A failed allocation abandons this texture but leaves file->error alone, so
            // later blocks are still read.
            map_.reset(new (std::nothrow) char[std::size_t{b.length} + 1]);
            if (!map_) {
                gex_Warn(gex_warn_warn, "gex_bmfRead failed to allocate memory for texture map name.");
                abandoned_ = true;
                return flow::stop;
            }
            body.bytes(map_.get(), b.length);
            map_[b.length] = '\0';
            break;
        case quf::id::detail:
            detail_mode_ = body.u8();
            if (body.is_short()) {
                warn_short(b);
                break;
            }
            // One byte is the mode alone; a name can follow from the second byte on. With a
            // one-byte body detail_ keeps its old content, which is empty unless an earlier DETAIL
            // filled it.
            if (b.length >= 2) body.name(detail_, name_size);
            break;
        case quf::id::special:
            if (!read_special(s_.file, b, special_)) {
                abandoned_ = true;
                return flow::stop;
            }
            break;
        default:
            break;
        }
        return flow::next;
    }

    void read(const block& b) {
        walk(context::texture, b);
        if (abandoned_ || !name_[0]) return;
        auto* texture = static_cast<gex_TEXTURE*>(
            define_item(s_, gex_material_item_type_texture, name_, "texture", new_texture, delete_texture));
        if (!texture) return;
        for (std::size_t i = 0; i < texture_properties.size(); ++i) {
            const property_map& p = texture_properties[i];
            // Codes outside the table (and MINIFY or MAGNIFY left at 0) set nothing.
            if (codes_[i] == not_set || !p.codes->accepts(codes_[i])) continue;
            // The table of values starts at the first accepted code, hence the subtraction: with a
            // first code of 1, code 3 picks values[2]. The accepts test above has to come first,
            // as it keeps the index from going below 0.
            gex_SetTextureProperty(texture, p.property, p.values[static_cast<std::size_t>(codes_[i] - p.codes->first)]);
        }
        if (detail_textures_enabled() && detail_mode_ != 0 && detail_[0]) {
            auto* detail = static_cast<gex_TEXTURE*>(
                reference_item(s_, gex_material_item_type_texture, detail_, new_texture, delete_texture));
            if (detail)
                gex_SetTextureProperty(texture, 8, gex_tex_value_on);
            else
                gex_Warn(gex_warn_warn, "gex_bmfRead failed to lookup detail texture \"%s\".", detail_);
        }
        // An empty MAP block gives a string of length 0, which is treated like a missing one:
        // nothing is loaded and no warning is given.
        if (map_ && map_[0]) {
            if (gex_TEXMAP* texmap = gex_LoadTexmap(map_.get(), 0))
                gex_SetTextureTexmap(texture, texmap);
            else
                gex_Warn(gex_warn_warn, "gex_bmfRead failed to load texmap file \"%s\".", map_.get());
        }
        gex_FlushTexture(texture);
        call_special(gex_type_texture, texture, special_);
    }

private:
    // Lies outside the range of a byte, so even code 255 cannot be mistaken for it. This is why
    // codes_ holds int, and why the constructor fills it: the braces alone would leave 0, which
    // can be a real code.
    static constexpr int not_set = -1;
    char name_[name_size] = {};
    char detail_[name_size] = {};
    std::uint8_t detail_mode_ = 0;
    std::array<int, texture_properties.size()> codes_{};
    std::unique_ptr<char[]> map_;
    special_data special_;
    bool abandoned_ = false;
};

// ---- RAMP

class ramp_visitor final : public bmf_visitor {
public:
    explicit ramp_visitor(parse_state& s) : bmf_visitor(s, "RAMP") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::leaf body(s_.file, b);
        switch (b.id) {
        case quf::id::name:
            body.name(name_, name_size);
            break;
        case quf::id::data: {
            // Six values are taken together or not at all, so a short DATA block keeps the whole
            // default ramp instead of mixing old and new components.
            float v[6];
            body.reals(v, 6);
            if (body.is_short()) {
                warn_short(b);
                break;
            }
            std::memcpy(colours_, v, sizeof v);
            break;
        }
        case quf::id::special:
            if (!read_special(s_.file, b, special_)) {
                abandoned_ = true;
                return flow::stop;
            }
            break;
        default:
            break;
        }
        return flow::next;
    }

    void read(const block& b) {
        walk(context::ramp, b);
        if (abandoned_ || !name_[0]) return;
        auto* ramp = static_cast<gex_RAMP*>(define_item(s_, gex_material_item_type_ramp, name_, "ramp", new_ramp, delete_ramp));
        if (!ramp) return;
        // Without a DATA block the components are 0, 0, 0 and 1, 1, 1.
        gex_SetRampComponents(ramp, colours_[0], colours_[1], colours_[2], colours_[3], colours_[4], colours_[5]);
        gex_FlushRamp(ramp);
        call_special(gex_type_ramp, ramp, special_);
    }

private:
    char name_[name_size] = {};
    float colours_[6] = {0, 0, 0, 1, 1, 1};
    special_data special_;
    bool abandoned_ = false;
};

// ---- HEADER and the top level

class header_visitor final : public bmf_visitor {
public:
    explicit header_visitor(parse_state& s) : bmf_visitor(s, "HEADER") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        quf::leaf body(s_.file, b);
        // Each block that is read inside HEADER gives up its first byte here, whatever its id, so
        // an empty one fails the file even if its value would not be looked at below.
        const std::int8_t v = body.i8();
        if (body.is_short()) {
            warn_short(b);
            return fail(nullptr);
        }
        if (b.id == quf::id::precision) {
            s_.file->precision = v;
            if (v != 0) return fail("gex_bmfRead cannot process double-precision files.");
        }
        if (b.id == quf::id::filetype && v != static_cast<std::int8_t>(quf::filetype_code::material))
            return fail("gex_bmfRead - file is not a material file.");
        return flow::next;
    }

    void read(const block& b) { walk(context::header, b); }

private:
    // Setting file->error carries the refusal out of the HEADER: read() returns nothing, and
    // file_visitor looks at the flag after each block.
    flow fail(const char* message) {
        if (message) gex_Warn(gex_warn_warn, "%s", message);
        s_.file->error = 1;
        return flow::stop;
    }
};

class file_visitor final : public bmf_visitor {
public:
    explicit file_visitor(parse_state& s) : bmf_visitor(s, "main section") {}

    flow on_block(quf::source&, const block& b, context, action what) override {
        if (what == action::ignore) return flow::next;
        switch (b.id) {
        case quf::id::header: {
            header_visitor v(s_);
            v.read(b);
            break;
        }
        case quf::id::texture:
            // With textures switched off, TEXTURE blocks are passed over whole; material_visitor
            // makes the same test, so materials do not look up textures either.
            if (textures_enabled()) {
                texture_visitor v(s_);
                v.read(b);
            }
            break;
        case quf::id::material: {
            material_visitor v(s_);
            v.read(b);
            break;
        }
        case quf::id::ramp: {
            ramp_visitor v(s_);
            v.read(b);
            break;
        }
        default:
            break;
        }
        // Checked after each block, because the nested visitors report a refused HEADER or a cut
        // SPECIAL or MAP through the flag alone.
        return s_.file->error ? flow::stop : flow::next;
    }
};

int parse_file(bfFile* file, gex_MATERIAL_FILE* material_file, const char* path) {
    file->error = 0;
    file->scale = 1.0f;
    file->precision = 0;
    quf::bf_source source(file);
    parse_state s{file, &source, material_file};
    file_visitor v(s);
    const quf::walk_status status = quf::walk_file(source, quf::reader::material, v);
    if (status == quf::walk_status::end_of_data)
        gex_Warn(gex_warn_warn, "gex_bmfRead \"%s\" ends before its TRAILER.", path);
    // Success needs both the TRAILER and a clear error flag. A file that merely ends early returns
    // 0, although the items defined up to then are not withdrawn here.
    return status == quf::walk_status::trailer && !file->error;
}

}  // namespace

int gex_bmfRead(const char* path, gex_MATERIAL_FILE* file) {
    if (!path) {
        gex_Warn(gex_warn_warn, "gex_bmfRead got no file to open.");
        return 0;
    }
    bf_file_ptr in(bfOpenFile(path, read_buffer_size, 1));
    if (!in) {
        gex_Warn(gex_warn_warn, "gex_bmfRead failed to open file \"%s\".", path);
        return 0;
    }
    // Puts the caller's material file on the open file as well; the visitors here reach it through
    // parse_state instead.
    in->data = file;
    quf::bf_source source(in.get());
    if (!quf::check_magic(source, quf::magic)) {
        gex_Warn(gex_warn_warn, "gex_bmfRead \"%s\" is not a valid bmf file.", path);
        return 0;
    }
    return parse_file(in.get(), file, path);
}
