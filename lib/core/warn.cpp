/*
 * Formats the library's messages and picks one of two output forms by build. warn_v writes to
 * stderr, and to the log file when one is set, while notify_v writes to stdout. Both filter on
 * gex_WarningLevel, but in opposite directions.
 */
#include "warn.h"

#include <cstdarg>

#include "build_profile.h"

int gex_WarningLevel = 0;
std::FILE* gex_warn_log_fp = nullptr;

namespace {
// Indexed by level, so the order must follow the level constants and gex_warn_fp_debug must be the
// last index.
constexpr const char* gex_warn_level_strings[] = {"FATAL", "WARN", "NOTICE", "INFO", "DEBUG", "FP DEBUG"};
constexpr int notify_size = 1024;
}  // namespace

const char* gex_warn_level_name(int level) {
    if (level < 0 || level > gex_warn_fp_debug) return "UNKNOWN";
    return gex_warn_level_strings[level];
}

namespace {

void warn_v(int level, const char* format, std::va_list args) {
    // With the level at 1, FATAL (0) and WARN (1) pass and NOTICE (2) is dropped.
    if (level > gex_GetWarningLevel()) return;
    const char* name = gex_warn_level_name(level);
    std::fprintf(stderr, "gEX Warning (%s) : ", name);
    if (gex_warn_log_fp) {
        std::va_list copy;
        // Printing uses up args, so the copy for the log file has to be taken before the first
        // vfprintf.
        va_copy(copy, args);
        std::vfprintf(stderr, format, args);
        std::fprintf(stderr, "\n");
        std::fprintf(gex_warn_log_fp, "gEX Warning (%s) : ", name);
        std::vfprintf(gex_warn_log_fp, format, copy);
        std::fprintf(gex_warn_log_fp, "\n");
        va_end(copy);
    } else {
        std::vfprintf(stderr, format, args);
        std::fprintf(stderr, "\n");
    }
}

void notify_v(int level, const char* format, std::va_list args) {
    // With the level at 1, a message of level 0 is dropped and those from 1 upwards are printed.
    if (level < gex_WarningLevel) return;
    char notify[notify_size];
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(notify, sizeof notify, format, args);
    std::printf("gex_Notify [%d] : %s\n", level, notify);
}

}  // namespace

void gex_Warn(int level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    warn_v(level, format, args);
    va_end(args);
}

// The file is never closed here, so it must stay open while set; NULL ends the logging.
void gex_SetWarnLogFile(std::FILE* file) { gex_warn_log_fp = file; }

void gex_SetWarningLevel(int level) {
    // Traced before the change, so the old level decides whether this line appears.
    gex_trace("gex_SetWarningLevel\n");
    gex_WarningLevel = level;
}

int gex_GetWarningLevel() { return gex_WarningLevel; }

void gex_notify(int level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    notify_v(level, format, args);
    va_end(args);
}

void gex_trace(const char* format, ...) {
    if (gex::is_older(gex::current_build())) return;
    std::va_list args;
    va_start(args, format);
    warn_v(gex_warn_debug, format, args);
    va_end(args);
}

void gex_link_trace(const char* format, ...) {
    if (gex::is_d_to_k(gex::current_build())) return;
    std::va_list args;
    va_start(args, format);
    warn_v(gex_warn_debug, format, args);
    va_end(args);
}

void gex_report(int level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    if (gex::is_d_to_k(gex::current_build()))
        notify_v(level, format, args);
    else
        warn_v(level, format, args);
    va_end(args);
}

void gex_node_report(int level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    if (gex::is_older(gex::current_build()))
        notify_v(level, format, args);
    else
        warn_v(level, format, args);
    va_end(args);
}
