// The library test program.
#include "apps94/gextest/gextest.h"
#include "apps94/program_board.h"

// The edition N board has to be installed before the test program starts.
int main(int argc, char** argv) {
    apps94::install_board(gex94::Edition::N);
    return platform::run_console_program(argc, argv, gextest::run_gextest);
}
