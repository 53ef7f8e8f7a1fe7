// Writes the files the 1994 programs read into one directory:
//   make_drift_files <directory> [<text file directory>]
// The programs run from its drift folder, which holds the scene and spline
// files (from examples/drift unless another directory is named) and a boot
// image; the geometry and raw texel files go beside it, where the library's
// paths "..\geometry" and "..\texture" find them.
#include <cstdio>

#include "examples/generator/drift_files.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage %s: <directory> [<text file directory>]\n", argv[0]);
        return 1;
    }
    const char* text_dir = argc == 3 ? argv[2] : DRIFT_TEXT_DIR;
    if (!examples::write_drift_files(text_dir, argv[1])) return 1;
    std::printf("1994 program files written to %s\n", argv[1]);
    return 0;
}
