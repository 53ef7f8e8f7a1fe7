/*
 * Walks two models in parallel from the file header down to single nodes and reports each
 * difference as a test failure. expect_same_model pairs records by their position in the lists, so
 * the same records in another order count as different. The lower helpers compare surfaces,
 * geometries and nodes, and a text label passed down the calls tells where a mismatch was found.
 * Most checks let the walk go on, so one run can show several differences.
 */
#pragma once
// Compares two file models field by field (names, codes, colours, the
// geometry tree and every node), so that a text file and a binary file
// written to describe the same model can be checked against each other.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filelib/zef_materials.h"
#include "filelib/zef_model.h"
#include "filelib/zef_objects.h"
#include "filelib/zef_strings.h"

namespace filelib_test {

// Compares exactly, with no tolerance, so both sources must give values that round to the same
// float. A fourth component, where the array has one, is not looked at.
inline void expect_same3(const float* a, const float* b, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << what << "[" << i << "]";
}

// zefCmpSurface leaves the name out, so the name is compared separately. It also ignores the line
// width of filled surfaces, so a difference there goes unreported.
inline void expect_same_surface(const zefSurface& a, const zefSurface& b, const std::string& what) {
    EXPECT_EQ(zefStrCmp(a.name, b.name), 0) << what;
    EXPECT_EQ(zefCmpSurface(&a, &b), 0) << what;
}

// Works for any node type linked through next, with compare supplying the check for one pair. The
// pointers are copies, so advancing them does not change the lists.
template <class Node, class Compare>
void expect_same_nodes(const Node* a, const Node* b, Compare compare, const std::string& what) {
    int i = 0;
    for (; a && b; a = a->next, b = b->next, ++i) compare(*a, *b, what + " node " + std::to_string(i));
    // The loop ends as soon as one list runs out, and a pointer that is not null then belongs to
    // the longer list. With three nodes against two, two pairs are compared and a still points at
    // the third.
    EXPECT_EQ(a, nullptr) << what << ": first has more nodes";
    EXPECT_EQ(b, nullptr) << what << ": second has more nodes";
}

inline void expect_same_vertex(const zefVertex& a, const zefVertex& b, const std::string& what) {
    expect_same3(a.point, b.point, what + " point");
    expect_same3(a.normal, b.normal, what + " normal");
    // Compares the whole colour array byte by byte, including any component beyond the third.
    EXPECT_EQ(std::memcmp(a.colour, b.colour, sizeof a.colour), 0) << what << " colour";
    EXPECT_EQ(a.texture[0], b.texture[0]) << what;
    EXPECT_EQ(a.texture[1], b.texture[1]) << what;
}

inline void expect_same_geometry(const zefGeometry* a, const zefGeometry* b, const std::string& what) {
    // This has to be an assertion that leaves the function: the casts below choose the layout of
    // both data pointers from a's type alone. The caller still goes on with the next geometry.
    ASSERT_EQ(a->type, b->type) << what;
    switch (a->type) {
    // These three types share one data layout, so a single cast serves them all.
    case zef_polygon: case zef_tristrip: case zef_polystrip: {
        auto* x = static_cast<const zefStripData*>(a->data);
        auto* y = static_cast<const zefStripData*>(b->data);
        // The stored count is checked apart from the list itself, since the walk below looks only
        // at the links.
        EXPECT_EQ(x->count, y->count) << what;
        expect_same_nodes(x->head, y->head, expect_same_vertex, what);
        break;
    }
    case zef_pmesh: {
        auto* x = static_cast<const zefPmeshData*>(a->data);
        auto* y = static_cast<const zefPmeshData*>(b->data);
        // A mesh has two lists with a count each. The connections are compared as index arrays, so
        // both models must also hold their vertices in the same order.
        EXPECT_EQ(x->vertex_count, y->vertex_count) << what;
        EXPECT_EQ(x->connection_count, y->connection_count) << what;
        expect_same_nodes(x->vertex_head, y->vertex_head, expect_same_vertex, what);
        expect_same_nodes(
            x->connection_head, y->connection_head,
            [](const zefVertList& p, const zefVertList& q, const std::string& w) {
                EXPECT_EQ(std::memcmp(p.verts, q.verts, sizeof p.verts), 0) << w;
            },
            what);
        break;
    }
    case zef_spherelist: {
        auto* x = static_cast<const zefSphereListData*>(a->data);
        auto* y = static_cast<const zefSphereListData*>(b->data);
        // The dice values belong to the whole list, while each node carries its own sphere data,
        // compared byte for byte.
        EXPECT_EQ(x->dice_u, y->dice_u) << what;
        EXPECT_EQ(x->dice_v, y->dice_v) << what;
        expect_same_nodes(
            x->head, y->head,
            [](const zefSphereNode& p, const zefSphereNode& q, const std::string& w) {
                EXPECT_EQ(std::memcmp(p.data, q.data, sizeof p.data), 0) << w;
            },
            what);
        break;
    }
    case zef_line: {
        auto* x = static_cast<const zefLineData*>(a->data);
        auto* y = static_cast<const zefLineData*>(b->data);
        // Thickness is stored once for the line, and its nodes hold nothing but a point to
        // compare.
        EXPECT_EQ(x->thickness, y->thickness) << what;
        expect_same_nodes(
            x->head, y->head,
            [](const zefLineNode& p, const zefLineNode& q, const std::string& w) { expect_same3(p.point, q.point, w); },
            what);
        break;
    }
    case zef_text: {
        auto* x = static_cast<const zefTextData*>(a->data);
        auto* y = static_cast<const zefTextData*>(b->data);
        EXPECT_EQ(x->font, y->font) << what;
        // Font, scale and orientation apply to all strings of the geometry, so they are checked
        // once before the nodes.
        expect_same3(x->scale, y->scale, what + " scale");
        expect_same3(x->orientation, y->orientation, what + " orientation");
        expect_same_nodes(
            x->head, y->head,
            [](const zefTextNode& p, const zefTextNode& q, const std::string& w) {
                expect_same3(p.point, q.point, w);
                // Compares the characters, not the addresses, because each model owns its own copy
                // of the text.
                EXPECT_STREQ(p.text, q.text) << w;
            },
            what);
        break;
    }
    // A type without a case here passes once the types match, so a new geometry type needs its own
    // case to have its contents compared.
    default: break;
    }
}

// Both pointers must be valid. The file type is left out on purpose of use: a text and a binary
// source differ in it even when they describe the same model.
inline void expect_same_model(const zefFile* a, const zefFile* b) {
    EXPECT_EQ(a->version_major, b->version_major);
    EXPECT_EQ(a->version_minor, b->version_minor);
    EXPECT_EQ(a->day, b->day);
    EXPECT_EQ(a->month, b->month);
    EXPECT_EQ(a->year, b->year);
    EXPECT_EQ(a->hour, b->hour);
    EXPECT_EQ(a->minute, b->minute);
    // Tells whether a header was read, which the default header values alone could not show.
    EXPECT_EQ(a->header_seen, b->header_seen);
    EXPECT_EQ(a->scale, b->scale);
    EXPECT_EQ(a->precision, b->precision);
    EXPECT_EQ(zefCmpString(a->comment, b->comment), 0);

    const zefTexture *ta = a->texture_head, *tb = b->texture_head;
    for (; ta && tb; ta = ta->next, tb = tb->next) {
        EXPECT_EQ(zefCmpTexture(ta, tb), 0) << ta->name;
        // Scope is checked on its own in these three loops, because a comparison such as
        // zefCmpMaterial does not count it.
        EXPECT_EQ(ta->scope, tb->scope) << ta->name;
    }
    // After the loop at least one pointer is null, so they are equal only when both lists ended
    // together. The same test closes the other list walks below.
    EXPECT_EQ(ta, tb) << "texture lists differ in length";
    const zefMaterial *ma = a->material_head, *mb = b->material_head;
    for (; ma && mb; ma = ma->next, mb = mb->next) {
        EXPECT_EQ(zefCmpMaterial(ma, mb), 0) << ma->name;
        EXPECT_EQ(ma->scope, mb->scope) << ma->name;
    }
    EXPECT_EQ(ma, mb) << "material lists differ in length";
    const zefRamp *ra = a->ramp_head, *rb = b->ramp_head;
    for (; ra && rb; ra = ra->next, rb = rb->next) {
        EXPECT_EQ(zefCmpRamp(ra, rb), 0) << ra->name;
        EXPECT_EQ(ra->scope, rb->scope) << ra->name;
    }
    EXPECT_EQ(ra, rb) << "ramp lists differ in length";

    const zefObject *oa = a->object_head, *ob = b->object_head;
    // Numbers the objects from 0 for the labels, since an object may have no name. LODs and
    // patches are not numbered, so their failures name only the object they belong to.
    int object = 0;
    for (; oa && ob; oa = oa->next, ob = ob->next, ++object) {
        std::string what = "object " + std::to_string(object);
        expect_same_surface(oa->surface, ob->surface, what);
        const zefLOD *la = oa->lod_head, *lb = ob->lod_head;
        for (; la && lb; la = la->next, lb = lb->next) {
            EXPECT_EQ(la->in_distance, lb->in_distance) << what;
            EXPECT_EQ(la->out_distance, lb->out_distance) << what;
            EXPECT_EQ(la->transition, lb->transition) << what;
            // The flag is compared as well as the point, because an LOD without a reference could
            // otherwise match one whose reference is the origin.
            EXPECT_EQ(la->reference_flag, lb->reference_flag) << what;
            // Only the three coordinates are compared, although zefSetLODReference stores a fourth
            // value.
            expect_same3(la->reference, lb->reference, what + " reference");
            const zefPatch *pa = la->patch_head, *pb = lb->patch_head;
            for (; pa && pb; pa = pa->next, pb = pb->next) {
                expect_same_surface(pa->surface, pb->surface, what + " patch");
                const zefGeometry *ga = pa->geometry_head, *gb = pb->geometry_head;
                // Geometries are paired by position, and a pair of different types is reported
                // without looking into their data.
                for (; ga && gb; ga = ga->next, gb = gb->next) expect_same_geometry(ga, gb, what);
                EXPECT_EQ(ga, gb) << what << ": geometry lists differ in length";
            }
            EXPECT_EQ(pa, pb) << what << ": patch lists differ in length";
        }
        EXPECT_EQ(la, lb) << what << ": LOD lists differ in length";
    }
    // Catches a model with extra objects at the end, which the loop above would pass over without
    // a word.
    EXPECT_EQ(oa, ob) << "object lists differ in length";
}

}  // namespace filelib_test
