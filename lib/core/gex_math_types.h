#pragma once
// The library's basic math records.

// 4 x 4 single floats, row-major, for row vectors: translation in elements 12-14.
typedef float gex_MATRIX[4][4];
// x, y, z, w.
typedef float gex_POINT[4];
