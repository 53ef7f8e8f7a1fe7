#pragma once
// The library's one diagnostic channel: levelled printf-style warnings on the
// standard error stream and, when the application set one, a log file.
#include <cstdio>

enum gex_WARN_LEVEL {
    gex_warn_fatal = 0,
    gex_warn_warn = 1,
    gex_warn_notice = 2,
    gex_warn_info = 3,
    gex_warn_debug = 4,
    gex_warn_fp_debug = 5,
};

extern int gex_WarningLevel;
extern std::FILE* gex_warn_log_fp;

// The name printed for a level ("UNKNOWN" above 5 and below 0).
const char* gex_warn_level_name(int level);

#if defined(__GNUC__)
#define GEX_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define GEX_PRINTF(fmt_index, first_arg)
#endif

// Prints when level <= the warning level: "gEX Warning (NAME) : " message "\n".
void gex_Warn(int level, const char* format, ...) GEX_PRINTF(2, 3);
void gex_SetWarnLogFile(std::FILE* file);

void gex_SetWarningLevel(int level);
int gex_GetWarningLevel();

// The older builds' channel, with the opposite filter: prints when level is at
// least the warning level, as "gex_Notify [%d] : %s\n" on the standard output.
// The message is formatted into a bounded 1024-byte buffer (longer text is cut).
void gex_notify(int level, const char* format, ...) GEX_PRINTF(2, 3);

// The entry trace of an interface function: gex_Warn at level 4 in soar; the
// older builds have no entry traces.
void gex_trace(const char* format, ...) GEX_PRINTF(1, 2);
// The board link's own trace: gex_Warn at level 4 in soar, soarb and soarc
// (soarb and soarc drop only the entry traces); soard to soark have no
// gex_Warn channel.
void gex_link_trace(const char* format, ...) GEX_PRINTF(1, 2);
// A recoverable error of the library: gex_Warn in soar, soarb and soarc,
// gex_notify in soard to soark.
void gex_report(int level, const char* format, ...) GEX_PRINTF(2, 3);
// A recoverable error of the node and list code: gex_Warn in soar, gex_notify
// in every older build.
void gex_node_report(int level, const char* format, ...) GEX_PRINTF(2, 3);
