#pragma once
// The real block-file readers bound in place of the fake ones of the cache
// fixture, and helpers to write block files into its tree.
#include <string>

#include "cache_fixture.h"
#include "lib/load/readers/bgfread.h"
#include "lib/load/readers/bmfread.h"
#include "lib/load/readers/bmlread.h"
#include "support/block_writer.h"

namespace readers {

using test_support::block_writer;
using test_support::body;
using test_support::bytes;
namespace id = quf::id;

inline bytes u8(std::uint8_t v) { return body().u8(v); }
inline bytes str(const std::string& s) { return body().str(s); }
inline bytes reals(std::initializer_list<float> values) {
    body b;
    for (float v : values) b.f32(v);
    return b;
}

// magic, HEADER of the given attributes (none: no HEADER), the blocks, TRAILER.
inline bytes block_file(const bytes& header, const bytes& blocks) {
    block_writer w;
    w.magic();
    if (!header.empty()) w.leaf(id::header, header);
    return w.raw(blocks).trailer().bytes_written();
}

class Readers : public caches::Caches {
protected:
    explicit Readers(gex::Build build = gex::Build::soar) : caches::Caches(build) {
        gex_SetExtnObjectLoadFunc(".bgf", gex_bgfRead);
        gex_SetMaterialFileReaders(gex_bmlRead, gex_bmfRead);
    }
    ~Readers() override {
        gex_SetSpecialCallback(nullptr);
        gex_SetTextureLoadEnable(1);
        gex_SetDetailTextureLoadEnable(1);
    }
    // The board's twins match the host's nodes: kinds, the lists of the
    // object tree, the flushed materials of each geogroup and the references
    // of materials and textures. The reader
    // flushes a geometry and a geogroup before it links them, so their
    // flushed images name no parent; the board learns the links from the
    // list records, which are compared here.
    void expect_tree_on_board() {
        EXPECT_EQ(board().violations(), std::vector<std::string>{});
        const std::vector<gex_node*> nodes = gex::registered_nodes();
        EXPECT_EQ(board().twin_count(), nodes.size());
        for (gex_node* node : nodes) {
            SCOPED_TRACE(::testing::Message() << "host node " << node->host_id << " type " << node->type_check);
            const board::Twin* t = board().twin(node->remote);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->host_id, node->host_id);
            EXPECT_EQ(static_cast<int>(t->kind), static_cast<int>(node->type_check));
            EXPECT_NE(t->flushes, 0);
            using test_support::handles_of;
            using test_support::handle_of;
            switch (node->type_check) {
            case gex_type_object:
                EXPECT_EQ(board().owned_list(node->remote), handles_of(static_cast<gex_OBJECT*>(node)->lod_list));
                break;
            case gex_type_lod:
                EXPECT_EQ(board().owned_list(node->remote), handles_of(static_cast<gex_LOD*>(node)->geogroup_list));
                EXPECT_EQ(board().field(node->remote, "parent"), handle_of(static_cast<gex_LOD*>(node)->parent));
                break;
            case gex_type_geogroup: {
                auto* g = static_cast<gex_GEOGROUP*>(node);
                EXPECT_EQ(board().owned_list(node->remote), handles_of(g->geometry_list));
                EXPECT_EQ(board().field(node->remote, "f_material"), handle_of(g->f_material));
                EXPECT_EQ(board().field(node->remote, "b_material"), handle_of(g->b_material));
                break;
            }
            case gex_type_material:
                EXPECT_EQ(board().field(node->remote, "texture"), handle_of(static_cast<gex_MATERIAL*>(node)->texture));
                EXPECT_EQ(board().field(node->remote, "ramp"), handle_of(static_cast<gex_MATERIAL*>(node)->ramp));
                break;
            case gex_type_texture:
                EXPECT_EQ(board().field(node->remote, "texmap"), handle_of(static_cast<gex_TEXTURE*>(node)->texmap));
                break;
            case gex_type_ramp:
                EXPECT_EQ(board().float_field(node->remote, "color1", 2), static_cast<gex_RAMP*>(node)->color1[2]);
                break;
            default:
                break;
            }
        }
    }
    // Writes `contents` as `relative` under the tree; returns its path.
    std::string put(const std::string& relative, const bytes& contents) {
        const std::string path = tmp.file(relative);
        test_support::write_file(path, contents);
        return path;
    }
};

class ReadersIn : public Readers, public ::testing::WithParamInterface<gex::Build> {
protected:
    ReadersIn() : Readers(GetParam()) {}
};

}  // namespace readers
