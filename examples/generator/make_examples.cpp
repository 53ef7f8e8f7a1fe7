// Writes the example files of every program family into one directory, one
// folder per family, each the working directory its programs run from:
//   run/    the viewer soar and its builds
//   demos/  the flight and tank demonstrations skyrun and tankrun
//   drift/  the 1994 programs drift to driftf and gextest, which take their
//           geometry and texels from the folders geometry/ and texture/
//           beside it
//
//   make_examples <output directory> [<examples source directory>]
//
// The committed text files come from the project's examples/ folder unless
// another is named.
#include <cstdio>
#include <filesystem>

#include "examples/generator/demo_files.h"
#include "examples/generator/drift_files.h"
#include "examples/generator/soar_files.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage %s: <output directory> [<examples source directory>]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::filesystem::path source = argc == 3 ? argv[2] : EXAMPLES_SOURCE_DIR;
    // Every family is written even when an earlier one failed, so one run
    // names every file that could not be made.
    bool ok = examples::write_soar_files(source, out / "run");
    ok &= examples::write_demonstration_files(source / "demos", out / "demos");
    ok &= examples::write_drift_files(source / "drift", out);
    if (!ok) return 1;
    std::printf("example files written to %s\n", out.c_str());
    return 0;
}
