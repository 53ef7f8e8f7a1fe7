#pragma once
// The demonstrations' matrix helpers beside the command interface's own:
// pointing a view at a target and a consistency print of a matrix.
#include "cmdif/records.h"

namespace demo {

// atan2 in degrees; 90 or -90 when x squared is below 0.0001.
float _atan2deg(float y, float x);
// Points the view's matrix from the eye at the target, rolled about its axis.
void look_at(cmdif::QOBview* view, const float eye[3], const float target[3], float roll);

// A consistency check of a matrix: prints it and its product with its
// affine inverse unless the squares of that product sum to 4 (within 0.01).
void print_matrix(const float* m, const char* title);

}  // namespace demo
