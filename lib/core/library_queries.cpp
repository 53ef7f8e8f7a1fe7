/*
 * Answers the library's queries and small switches, in most cases by tracing the call and then
 * either passing it to a ghost_ request or giving a fixed local answer. The status words and the
 * query block are static, so the pointers handed out stay valid and lead to the same storage on
 * each call. The nest and link functions change the host's DCS links first and then send the same
 * change on.
 */
#include "lib/core/library_queries.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "lib/core/matrix.h"
#include "lib/core/node_check.h"
#include "lib/core/texture_model.h"
#include "lib/core/warn.h"
#include "lib/link/ghost_requests.h"

std::int32_t clear_only = 0;

namespace {

std::int32_t stat_words[2] = {};
std::uint8_t query_block[128] = {};

// A NULL node gives 0, so the traces can print a missing view without reading through it.
unsigned id_of(const gex_node* node) { return node ? node->host_id : 0; }
// Keeps the low 32 bits, which matches the %x of the trace formats even where pointers are wider.
unsigned low_word(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

const char* gex_Version() {
    gex_trace("gex_Version\n");
    return "gex v 0.3a";
}

std::int32_t* gex_Statistics() {
    gex_trace("gex_Statistics\n");
    // The request gets the whole array, while the caller gets the address of its second word;
    // entry 1 of what gex_Status returns is therefore the same word as entry 0 here.
    ghost_gex_statistics(stat_words);
    return &stat_words[1];
}

std::int32_t* gex_Status() {
    gex_trace("gex_Status\n");
    return stat_words;
}

void* gex_GetFrameStore(gex_VIEW* view, std::int32_t* xptr, std::int32_t* yptr) {
    gex_trace("gex_GetFrameStore view 0x%x xptr 0x%x yptr 0x%x\n", id_of(view), low_word(xptr), low_word(yptr));
    return query_block;
}

void gex_ReadFrameStore(gex_VIEW* view, std::uint32_t* buffer, std::int32_t x0, std::int32_t y0, std::int32_t width,
                        std::int32_t rows) {
    gex_trace("gex_ReadFrameStore view 0x%x \n", id_of(view));
    // Nothing to read into, or nothing to read: the board is not asked.
    if (!buffer || width <= 0 || rows <= 0) return;
    // Each row is its own request. The offset is widened before the multiplication so that a large
    // buffer cannot overflow 32 bits; with width 640, row 2 is read at y0 + 2 and lands at word
    // 1280.
    for (std::int32_t k = 0; k < rows; ++k)
        ghost_gex_readpixels(buffer + static_cast<std::size_t>(k) * static_cast<std::size_t>(width), x0, y0 + k, width);
}

int gex_SectVector(float x0, float y0, float z0, float x1, float y1, float z1, std::int32_t mask, float* x, float* y,
                   float* z, std::int32_t* r1, std::int32_t* r2, std::int32_t* r3) {
    gex_trace("gex_SectVector\n");
    return ghost_gex_sect_vector(x0, y0, z0, x1, y1, z1, mask, x, y, z, r1, r2, r3);
}

int gex_SectPixel(gex_VIEW* view, std::int32_t x, std::int32_t y, std::int32_t third, float* hx, float* hy, float* hz,
                  std::int32_t* r1, std::int32_t* r2, std::int32_t* r3) {
    gex_trace("gex_SectPixel\n");
    gex_check_type(view, gex_type_view);
    return ghost_gex_sect_pixel(view, x, y, third, hx, hy, hz, r1, r2, r3);
}

void gex_SetFrameRate(float rate) {
    // A rate of 30 gives 61 / 30 = 2.03, so 2 retraces, and 60 gives 1. A rate above 61 truncates
    // to 0. The range test below is written negated because a NaN fails both comparisons and so
    // ends up in the refusing branch.
    const double retraces = std::trunc(61.0 / static_cast<double>(rate));
    // A zero, negative-zero or NaN rate has no retrace count; the old one stays.
    if (!(retraces >= static_cast<double>(INT32_MIN) && retraces <= static_cast<double>(INT32_MAX))) {
        std::printf("gex_SetFrameRate cannot use the rate %g\n", static_cast<double>(rate));
        return;
    }
    __min_retraces = static_cast<std::int32_t>(retraces);
}

void gex_SetViewZClearOnly(gex_VIEW*, std::int32_t flag) { clear_only = flag; }
std::int32_t gex_GetViewZClearOnly(gex_VIEW*) { return clear_only; }

int gex_Effect(std::int32_t type, gex_DCS* dcs, const gex_EXPLOSION_EFFECT_INFO* info) {
    gex_trace("gex_Effect\n");
    gex_check_type(dcs, gex_type_dcs);
    if (type != 0) {
        std::printf("Cannot do an effect of this type %d\n", type);
        return 0;
    }
    if (!info) {
        std::printf("gex_Effect got no effect info\n");
        return 0;
    }
    // Translating the identity leaves the point in the fourth row: (1, 2, 3) gives 1, 2, 3, 1. The
    // kind sent is info->type, which is separate from the type argument that had to be 0 to get
    // here.
    gex_MATRIX matrix;
    identity(matrix);
    gex_Translate(matrix, info->x, info->y, info->z);
    ghost_gex_sfx(info->type, dcs, matrix);
    return 0;
}

void gex_SetWindowName(std::int32_t pipe, const char* name) {
    gex_trace("gex_SetWindowName pipe %d name %s\n", pipe, name ? name : "(null)");
}

const char* gex_GetWindowName(std::int32_t pipe) {
    gex_trace("gex_GetWindowName pipe %d\n", pipe);
    return "no windows on QTV";
}

void gex_SetDesktopStereo(std::int32_t pipe, std::int32_t mode) {
    gex_trace("gex_SetDesktopStereo pipe %d mode %d\n", pipe, mode);
}

std::int32_t gex_GetDesktopStereo(std::int32_t pipe) {
    gex_trace("gex_GetDesktopStereo pipe %d\n", pipe);
    return 0;
}

void gex_NestDcs(gex_DCS* parent, gex_DCS* child) {
    if (!parent || !child) return;  // nothing to nest
    // A DCS has a single child pointer, so an occupied one refuses the call before anything
    // changes on either side. Further children are chained behind the first with gex_LinkDcs.
    if (parent->child) {
        gex_notify(1, "parent 0x%x already has child in NestDCS\n", id_of(parent));
        return;
    }
    if (child->parent) gex_notify(1, "child 0x%x already has parent in NestDCS\n", id_of(child));
    child->parent = parent;
    parent->child = child;
    ghost_gex_nest_dcs(parent, child);
}

void gex_LinkDcs(gex_DCS* dcs, gex_DCS* next) {
    if (!dcs || !next) return;  // nothing to link
    // An occupied sibling pointer is refused, so a chain grows at its end: with B already linked
    // after A, C has to be linked after B.
    if (dcs->sibling) {
        gex_notify(1, "bro 0x%x already has sibling in LinkDCS\n", id_of(dcs));
        return;
    }
    if (next->parent) gex_notify(1, "sis 0x%x already has bro in LinkDCS\n", id_of(next));
    next->parent = dcs;  // the older builds keep the back link to the predecessor here
    dcs->sibling = next;
    ghost_gex_link_dcs(dcs, next);
}

void gex_MorphVertices(...) {}
void gex_SetVertexMorphMode(...) {}

void gex_SetTextureModelHalcyon() { __texture_model = 0; }
void gex_SetTextureModelGannet() { __texture_model = 1; }

namespace gex {
// The frame rate's retrace count and the texture model are not part of this reset and keep their
// last values.
void reset_library_queries() {
    stat_words[0] = stat_words[1] = 0;
    std::memset(query_block, 0, sizeof query_block);
    clear_only = 0;
}
}  // namespace gex
