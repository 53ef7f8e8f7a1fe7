// One viewer executable: DRIFT_BUILD names its build.
#include "apps94/drift/drift.h"
#include "apps94/program_board.h"

// Looks the compiled-in build up first, so an unknown one ends with status 1 before a board is
// installed or the viewer runs.
int main(int argc, char** argv) {
    const drift::DriftBuild* build = drift::drift_build(DRIFT_BUILD);
    if (!build) return 1;
    apps94::install_board(build->edition);
    return platform::run_console_program(argc, argv,
                                         [](platform::ProgramContext& c) { return drift::run_drift(c, DRIFT_BUILD); });
}
