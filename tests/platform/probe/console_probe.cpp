// A small console program for the terminal test: it reports every key it
// reads, one frame at a time, into the file named by its argument and ends
// on Escape, or through the fatal exit path on q.
#include <unistd.h>

#include <cstdio>

#include "platform/exit.h"
#include "platform/program_context.h"

int main(int argc, char** argv) {
    return platform::run_console_program(argc, argv, [](platform::ProgramContext& ctx) {
        if (ctx.argc() < 2) return 2;
        std::FILE* out = std::fopen(ctx.argv()[1], "w");
        if (!out) return 2;
        std::fprintf(out, "ready %d\n", static_cast<int>(::getpid()));
        std::fflush(out);
        for (;;) {
            ctx.frame_begins();
            if (platform::key_ready()) {
                const int key = platform::read_key();
                std::fprintf(out, "key %d\n", key);
                std::fflush(out);
                if (key == platform::key::escape) break;
                if (key == 'q') platform::program_exit(666);
            }
            ::usleep(5000);
        }
        std::fclose(out);
        return 0;
    });
}
