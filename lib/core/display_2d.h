#pragma once
// 2D overlay display lists: a chain of fixed-size chunks of drawing
// operations that the board draws over a view. The first chunk is the list.
#include <cstdint>

#include "gex2d_display.h"
#include "nodes.h"

constexpr int gex2d_chunk_words = 30;
constexpr int gex2d_chunk_bytes = 136;

// a, b, c, d, tx, ty: (x, y) -> (x*a + y*c + tx, x*b + y*d + ty).
typedef float gex2d_MATRIX[6];

gex2d_DISPLAY* gex2d_NewDisplayList();
int gex2d_DeleteDisplayList(gex2d_DISPLAY* list);
int gex2d_OpenDisplayList(gex2d_DISPLAY* list, int mode);
int gex2d_CloseDisplayList(gex2d_DISPLAY* list);
int gex2d_FlushDisplayList(gex2d_DISPLAY* list);

int gex2d_AddOpenPolyline(gex2d_DISPLAY* list);
int gex2d_AddClosePolyline(gex2d_DISPLAY* list);
int gex2d_AddOpenPolypoint(gex2d_DISPLAY* list);
int gex2d_AddClosePolypoint(gex2d_DISPLAY* list);
int gex2d_AddOpenLines(gex2d_DISPLAY* list);
int gex2d_AddCloseLines(gex2d_DISPLAY* list);
int gex2d_AddPoint(gex2d_DISPLAY* list, float x, float y);
int gex2d_AddCircle(gex2d_DISPLAY* list, float x, float y, float r);
int gex2d_AddOpenClipPolygon(gex2d_DISPLAY* list);
int gex2d_AddCloseClipPolygon(gex2d_DISPLAY* list, std::int32_t word);
int gex2d_AddClipCircle(gex2d_DISPLAY* list, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
int gex2d_AddFullScreenClipRegion(gex2d_DISPLAY* list);
int gex2d_AddClearClipRegion(gex2d_DISPLAY* list);
int gex2d_AddSetColor(gex2d_DISPLAY* list, float r, float g, float b);
int gex2d_AddSetmatrix(gex2d_DISPLAY* list, const gex2d_MATRIX m);
int gex2d_AddConcatMatrix(gex2d_DISPLAY* list, const gex2d_MATRIX m, std::int32_t word);
int gex2d_AddPushState(gex2d_DISPLAY* list);
int gex2d_AddPopState(gex2d_DISPLAY* list);
int gex2d_AddCallDisplayList(gex2d_DISPLAY* list, const gex2d_DISPLAY* other);

int gex2d_SetViewDisplayList(gex_VIEW* view, gex2d_DISPLAY* list);
gex2d_DISPLAY* gex2d_GetViewDisplayList(gex_VIEW* view);

void gex2d_IdMatrix(gex2d_MATRIX m);
void gex2d_ConcatMatrix(gex2d_MATRIX dst, const gex2d_MATRIX m1, const gex2d_MATRIX m2);
void gex2d_TranslateMatrix(gex2d_MATRIX m, float tx, float ty);
void gex2d_RotateMatrix(gex2d_MATRIX m, float angle);
void gex2d_ScaleMatrix(gex2d_MATRIX m, float sx, float sy);

// A view that goes away leaves its list's viewers (the node free path).
void gex2d_forget_view(gex_VIEW* view);

// Number of chunks in the chain from this one.
int gex2d_chunk_count(const gex2d_DISPLAY* chunk);
