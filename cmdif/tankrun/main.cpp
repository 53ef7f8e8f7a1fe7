#include "cmdif/tankrun/tankrun.h"

int main(int argc, char** argv) { return platform::run_console_program(argc, argv, tankrun::run); }
