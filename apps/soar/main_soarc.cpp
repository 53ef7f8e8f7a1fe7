// The soarc build of the fly-through viewer.
#include "apps/soar/soar.h"

int main(int argc, char** argv) { return soar::run_soar(gex::Build::soarc, argc, argv); }
