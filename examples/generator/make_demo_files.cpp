// Writes the files the flight and tank demonstrations read into one
// directory, from which both programs then run:
//   make_demo_files <directory> [<text file directory>]
// The text geometry and spline files come from examples/demos unless another
// directory is named.
#include <cstdio>

#include "examples/generator/demo_files.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage %s: <directory> [<text file directory>]\n", argv[0]);
        return 1;
    }
    const char* text_dir = argc == 3 ? argv[2] : DEMO_TEXT_DIR;
    if (!examples::write_demonstration_files(text_dir, argv[1])) return 1;
    std::printf("demonstration files written to %s\n", argv[1]);
    return 0;
}
