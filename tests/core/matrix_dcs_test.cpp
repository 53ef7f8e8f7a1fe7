/*
 * Checks that the DCS calls do to a node's matrix exactly what the plain matrix calls do to a bare
 * one, and that a null node ends the program with a message naming the call.
 */
#include <gtest/gtest.h>

#include "lib/core/matrix.h"
#include "lib/core/nodes.h"
#include "tests/support/death.h"

#include <cmath>

namespace {

TEST(MatrixDcsTest, OperationsActOnTheDcsMatrix) {
    gex_DCS dcs{};
    gex_IdMatrixDCS(&dcs);
    gex_ScaleDCS(&dcs, 2.0f, 2.0f, 2.0f);
    gex_RotateDCS(&dcs, 90.0f, 2);
    gex_TranslateDCS(&dcs, 1.0f, 2.0f, 3.0f);

    // The same operations in the same order give the same rounding, so the elements can be
    // compared exactly.
    gex_MATRIX expected;
    gex_IdMatrix(expected);
    gex_Scale(expected, 2.0f, 2.0f, 2.0f);
    gex_Rotate(expected, 90.0f, 2);
    gex_Translate(expected, 1.0f, 2.0f, 3.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(dcs.matrix[r][c], expected[r][c]) << r << ", " << c;
}

TEST(MatrixDcsDeathTest, NullDcsIsFatal) {
    using test_support::stdout_to_stderr;
    // Each call must exit with 154. The comma expressions redirect standard output first, because
    // EXPECT_EXIT matches standard error only.
    const auto status = ::testing::ExitedWithCode(154);
    EXPECT_EXIT((stdout_to_stderr(), gex_IdMatrixDCS(nullptr)), status, "gex error : NULL dcs in gex_IdMatrixDCS\n");
    EXPECT_EXIT((stdout_to_stderr(), gex_TranslateDCS(nullptr, 1, 2, 3)), status,
                "gex error : NULL dcs in gex_TranslateDCS\n");
    EXPECT_EXIT((stdout_to_stderr(), gex_RotateDCS(nullptr, 90, 0)), status, "gex error : NULL dcs in gex_RotateDCS\n");
    EXPECT_EXIT((stdout_to_stderr(), gex_ScaleDCS(nullptr, 1, 1, 1)), status, "gex error : NULL dcs in gex_ScaleDCS\n");
}

}  // namespace
