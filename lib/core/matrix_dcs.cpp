/*
 * Applies the matrix operations in place to the matrix a DCS holds. Each wrapper passes its own
 * name to the NULL check, which has to run before the matrix is reached.
 */
#include "lib/core/matrix.h"
#include "lib/core/nodes.h"
#include "platform/exit.h"

#include <cstdio>

namespace {

// A NULL DCS is fatal: the message goes to the standard output.
void require_dcs(const gex_DCS* dcs, const char* function) {
    if (dcs != nullptr) return;
    std::printf("gex error : NULL dcs in %s\n", function);
    platform::program_exit(666);
}

}  // namespace

void gex_IdMatrixDCS(gex_DCS* dcs) {
    require_dcs(dcs, "gex_IdMatrixDCS");
    identity(dcs->matrix);
}

void gex_TranslateDCS(gex_DCS* dcs, float x, float y, float z) {
    require_dcs(dcs, "gex_TranslateDCS");
    gex_Translate(dcs->matrix, x, y, z);
}

void gex_RotateDCS(gex_DCS* dcs, float angle, int axis) {
    // The turn acts after the transform already held: in degrees, a DCS at (1, 0, 0) turned 90
    // about z moves to (0, 1, 0).
    require_dcs(dcs, "gex_RotateDCS");
    gex_Rotate(dcs->matrix, angle, axis);
}

void gex_ScaleDCS(gex_DCS* dcs, float sx, float sy, float sz) {
    require_dcs(dcs, "gex_ScaleDCS");
    gex_Scale(dcs->matrix, sx, sy, sz);
}
