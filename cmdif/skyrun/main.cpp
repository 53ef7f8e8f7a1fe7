#include "cmdif/skyrun/skyrun.h"

int main(int argc, char** argv) { return platform::run_console_program(argc, argv, skyrun::run); }
