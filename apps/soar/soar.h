#pragma once
// The fly-through viewer's program: the command line and the configuration
// string, the library start and the views, the scene file, then the frame
// loop until Escape, a fatal error or the frame limit ends the program.
#include "lib/core/build_profile.h"
#include "platform/program_context.h"

namespace soar {

struct s_cheesy;

// Runs the viewer in the given build; returns only through program_exit.
[[noreturn]] void soar_main(gex::Build build, platform::ProgramContext& program);

// The two halves of soar_main: everything before the frame loop (the moving
// list comes back), and one pass of the loop.
s_cheesy* start_soar(gex::Build build, platform::ProgramContext& program);
void soar_frame(platform::ProgramContext& program, s_cheesy* list);

// A real main: the process's console, arguments and environment.
int run_soar(gex::Build build, int argc, char** argv);

}  // namespace soar
