/*
 * Builds overlay drawings as words in chained chunks and tracks which views show which list. The
 * add functions hand an opcode and its operands to append, which writes them at the tail chunk;
 * they stay on the host until a flush passes the chunks on in chain order. View and list refer to
 * each other, the view by pointer and the list by view id, so either can go away first. The matrix
 * helpers at the end work on plain arrays and touch no list.
 */
#include "display_2d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <new>

#include "lib/link/ghost_requests.h"
#include "node_registry.h"
#include "platform/exit.h"
#include "warn.h"

namespace {

void trace(const char* name) { gex_Warn(gex_warn_warn, "%s\n", name); }

// Makes the list an empty chain of one chunk. The tail must point at the list itself, because
// append follows it without a check. The board handle and the viewers are left alone, so a
// reopened list keeps both.
void reset_first_chunk(gex2d_DISPLAY* list) {
    list->next = nullptr;
    list->size = 0;
    list->tail = list;
}

void free_chain(gex2d_DISPLAY* chunk) {
    while (chunk) {
        // The link is read before the delete, since it lies in the chunk being freed.
        gex2d_DISPLAY* next = chunk->next;
        delete chunk;
        chunk = next;
    }
}

// Links an empty chunk behind the tail. Running out of memory ends the program here, and the code
// below relies on program_exit not returning.
void grow_displaylist(gex2d_DISPLAY* list) {
    auto* chunk = new (std::nothrow) gex2d_DISPLAY;
    if (!chunk) {
        std::printf("Out of memory in grow_2d_displaylist\n");
        platform::program_exit(666);
    }
    list->tail->next = chunk;
    list->tail = chunk;
}

// Appends one operation: a new chunk first when the tail's size exceeds the
// operation's bound, so that the operation always fits whole. A NULL list
// is refused rather than followed.
int append(gex2d_DISPLAY* list, int bound, std::initializer_list<std::int32_t> words) {
    if (!list) {
        gex_Warn(gex_warn_warn, "attempt to append to a NULL 2D display list\n");
        return 0;
    }
    // The bound is the largest tail size at which the operation may still start there. An
    // operation is never split: words left over at the end of a chunk stay unused.
    if (list->tail->size > bound) grow_displaylist(list);
    gex2d_DISPLAY* tail = list->tail;
    for (std::int32_t w : words) tail->data[tail->size++] = w;
    return 1;
}

// Removes the id wherever it occurs; a NULL list or an unknown id changes nothing.
void forget_viewer(gex2d_DISPLAY* list, std::uint32_t view_id) {
    if (!list) return;
    auto& v = list->viewers;
    v.erase(std::remove(v.begin(), v.end(), view_id), v.end());
}

// Stores a float's bit pattern in a data word without converting the number: 1.0f becomes
// 0x3F800000, not 1.
std::int32_t f(float value) { return std::bit_cast<std::int32_t>(value); }

// Appends an operation that has no operands. A null name skips the trace.
int op0(gex2d_DISPLAY* list, const char* name, std::int32_t op, int bound) {
    if (name) trace(name);
    return append(list, bound, {op});
}

}  // namespace

// Returns NULL when memory runs out, unlike a failed growth, which ends the program. The chunk is
// made a valid empty list before the board request receives it.
gex2d_DISPLAY* gex2d_NewDisplayList() {
    trace("gex2d_NewDisplayList");
    auto* list = new (std::nothrow) gex2d_DISPLAY;
    if (!list) return nullptr;
    reset_first_chunk(list);
    ghost_gex_new_2d(list);
    return list;
}

int gex2d_DeleteDisplayList(gex2d_DISPLAY* list) {
    trace("gex2d_DeleteDisplayList");
    if (!list) return 0;
    // The request goes out while the list still exists, as it takes the list itself.
    ghost_gex_delete_2d(list);
    // No view may keep showing a list that is gone.
    for (std::uint32_t id : list->viewers) {
        // Ids are looked up again because a view may have been deleted meanwhile, and the pointer
        // is compared so that a view now showing another list keeps it.
        auto* view = static_cast<gex_VIEW*>(gex::node_from_id(id, gex_type_view));
        if (view && view->display_2d == list) view->display_2d = nullptr;
    }
    free_chain(list);
    return 1;
}

// Mode 2 keeps the contents, so later operations go on at the old tail. Other modes empty the
// list: the extra chunks are freed first, since the reset drops the only link to them.
int gex2d_OpenDisplayList(gex2d_DISPLAY* list, int mode) {
    trace("gex2d_OpenDisplayList");
    if (!list) return 0;
    if (mode != 2) {
        free_chain(list->next);
        reset_first_chunk(list);
    }
    return 1;
}

// Changes nothing, because each operation is already complete in its chunk when append returns.
int gex2d_CloseDisplayList(gex2d_DISPLAY*) {
    trace("gex2d_CloseDisplayList");
    return 1;
}

// Sends the chunks from first to last, with the second argument true only for the first one. The
// contents remain, so a list can be flushed again. A NULL list sends nothing and still returns 1.
int gex2d_FlushDisplayList(gex2d_DISPLAY* list) {
    trace("gex2d_FlushDisplayList");
    for (gex2d_DISPLAY* chunk = list; chunk; chunk = chunk->next) ghost_gex_flush_2d(chunk, chunk == list);
    return 1;
}

// One-word operations with bound 29 can take the last word of a chunk, index 29. Those with bound
// 28 move to a new chunk when just that word is left.
int gex2d_AddOpenPolyline(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddOpenPolyline", 0, 29); }
int gex2d_AddClosePolyline(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddClosePolyline", 1, 29); }
int gex2d_AddOpenPolypoint(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddOpenPolypoint", 2, 29); }
int gex2d_AddClosePolypoint(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddClosePolypoint", 3, 29); }
int gex2d_AddOpenLines(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddOpenLines", 6, 29); }
int gex2d_AddCloseLines(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddClosePolyline", 7, 29); }
int gex2d_AddOpenClipPolygon(gex2d_DISPLAY* l) { return op0(l, nullptr, 10, 28); }
int gex2d_AddFullScreenClipRegion(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddFullScreenClipRegion", 13, 28); }
int gex2d_AddClearClipRegion(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddFullScreenClipRegion", 14, 28); }
int gex2d_AddPushState(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddPushState", 18, 29); }
int gex2d_AddPopState(gex2d_DISPLAY* l) { return op0(l, "gex2d_AddPopState", 19, 29); }

// Three words, so the bound is 30 - 3 = 27: at size 27 the point fills the chunk exactly, at size
// 28 it opens a new one.
int gex2d_AddPoint(gex2d_DISPLAY* list, float x, float y) {
    trace("gex2d_AddPoint");
    return append(list, 27, {8, f(x), f(y)});
}

int gex2d_AddCircle(gex2d_DISPLAY* list, float x, float y, float r) {
    trace("gex2d_AddCircle");
    return append(list, 26, {9, f(x), f(y), f(r)});
}

int gex2d_AddCloseClipPolygon(gex2d_DISPLAY* list, std::int32_t word) {
    return append(list, 28, {11, word});
}

int gex2d_AddClipCircle(gex2d_DISPLAY* list, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    trace("gex2d_AddClipCircle");
    return append(list, 25, {12, a, b, c, d});
}

int gex2d_AddSetColor(gex2d_DISPLAY* list, float r, float g, float b) {
    trace("gex2d_AddSetColor");
    return append(list, 26, {15, f(r), f(g), f(b)});
}

int gex2d_AddSetmatrix(gex2d_DISPLAY* list, const gex2d_MATRIX m) {
    trace("gex2d_AddSetMatrix");
    return append(list, 23, {16, f(m[0]), f(m[1]), f(m[2]), f(m[3]), f(m[4]), f(m[5])});
}

int gex2d_AddConcatMatrix(gex2d_DISPLAY* list, const gex2d_MATRIX m, std::int32_t word) {
    trace("gex2d_AddConcatMatrix");
    return append(list, 21, {17, f(m[0]), f(m[1]), f(m[2]), f(m[3]), f(m[4]), f(m[5]), word});
}

// Stores the other list's board handle as it is at this moment, or 0 for NULL; a handle that
// changes later is not picked up.
int gex2d_AddCallDisplayList(gex2d_DISPLAY* list, const gex2d_DISPLAY* other) {
    trace("gex2d_AddCallDisplayList");
    return append(list, 28, {20, static_cast<std::int32_t>(other ? other->remote : 0)});
}

int gex2d_SetViewDisplayList(gex_VIEW* view, gex2d_DISPLAY* list) {
    trace("gex2d_SetViewDisplayList");
    if (!view) {
        gex_Warn(gex_warn_warn, "attempt to show a 2D display list in a NULL view\n");
        return 0;
    }
    // The list that loses the view forgets it; the new one learns it once.
    if (view->display_2d != list) forget_viewer(view->display_2d, view->host_id);
    view->display_2d = list;
    if (list && view->host_id &&
        std::find(list->viewers.begin(), list->viewers.end(), view->host_id) == list->viewers.end())
        list->viewers.push_back(view->host_id);
    return 1;
}

gex2d_DISPLAY* gex2d_GetViewDisplayList(gex_VIEW* view) {
    trace("gex2d_GetViewDisplayList");
    return view ? view->display_2d : nullptr;
}

// The viewer entry goes first, because the view's pointer is what leads to the list.
void gex2d_forget_view(gex_VIEW* view) {
    if (!view) return;
    forget_viewer(view->display_2d, view->host_id);
    view->display_2d = nullptr;
}

int gex2d_chunk_count(const gex2d_DISPLAY* chunk) {
    int count = 0;
    for (; chunk; chunk = chunk->next) ++count;
    return count;
}

// ---- 2D matrices

void gex2d_IdMatrix(gex2d_MATRIX m) {
    m[0] = 1;
    m[1] = 0;
    m[2] = 0;
    m[3] = 1;
    m[4] = 0;
    m[5] = 0;
}

// The result applies m1 first and then m2. It is computed in a temporary, so dst may be m1 or m2,
// which the rotate and scale helpers rely on.
void gex2d_ConcatMatrix(gex2d_MATRIX dst, const gex2d_MATRIX m1, const gex2d_MATRIX m2) {
    const float t[6] = {
        m1[0] * m2[0] + m1[1] * m2[2],
        m1[0] * m2[1] + m1[1] * m2[3],
        m1[2] * m2[0] + m1[3] * m2[2],
        m1[2] * m2[1] + m1[3] * m2[3],
        m1[4] * m2[0] + m1[5] * m2[2] + m2[4],
        m1[4] * m2[1] + m1[5] * m2[3] + m2[5],
    };
    for (int i = 0; i < 6; ++i) dst[i] = t[i];
}

// Adding to the last two elements equals a concatenation with a pure translation on the right, so
// the shift is not scaled or rotated by what m already holds.
void gex2d_TranslateMatrix(gex2d_MATRIX m, float tx, float ty) {
    m[4] += tx;
    m[5] += ty;
}

// Takes degrees; the factor is pi / 180. The rotation follows what m already does: with m the
// identity and an angle of 90, (1, 0) goes to about (0, 1).
void gex2d_RotateMatrix(gex2d_MATRIX m, float angle) {
    const float radians = angle * 0.017453292f;
    const float s = std::sin(radians), c = std::cos(radians);
    const float r[6] = {c, s, -s, c, 0, 0};
    gex2d_ConcatMatrix(m, m, r);
}

// Scales the translation as well, since it is applied after m: an x shift of 3 scaled by 2 becomes
// 6.
void gex2d_ScaleMatrix(gex2d_MATRIX m, float sx, float sy) {
    const float s[6] = {sx, 0, 0, sy, 0, 0};
    gex2d_ConcatMatrix(m, m, s);
}
