/*
 * Starts the library and answers for its global state. Until library_ok() holds, gex_SetUpdateMode
 * stores nothing, the getters of level and mode give 0, and the pixel, vector and statistics
 * requests are not passed on. gex_Status, gex_Version and gex_SetLogLevel work without that check.
 * The traced allocator stands apart and shares only its own total.
 */
#include "lib94/state/library_queries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib94/link/boot94.h"
#include "lib94/link/ghost_requests.h"
#include "lib94/link/link94.h"
#include "lib94/api/node_access.h"
#include "lib94/names/name_table.h"
#include "lib94/nodes/edition.h"

namespace gex94 {

using namespace api;

namespace {

constexpr const char* version_text = "gex 05/jul/94";
// Grows with each successful traced_malloc; traced_free does not lower it, so it counts bytes
// handed out so far and not bytes in use.
long traced_total = 0;

}  // namespace

int gex_Init(const char* args) {
    if (library_ok()) return 0;
    gex_ok_flag = 1;
    ghost_gex_init(args);
    gex_init_scene();
    gex_InitNameTable();
    // Set after the scene and the name table are initialised, so 2 is the mode that a start leaves
    // behind.
    the_scene.update_mode = 2;
    return 1;
}

int gex_SetLogLevel(int level) {
    gex_log_level = level;
    return level;
}

int gex_GetLogLevel() { return library_ok() ? gex_log_level : 0; }

// Returns the mode asked for even when it was not stored, so the result does not tell whether the
// call took effect.
int gex_SetUpdateMode(int mode) {
    if (library_ok()) the_scene.update_mode = mode;
    return mode;
}

int gex_GetUpdateMode() { return library_ok() ? the_scene.update_mode : 0; }

const char* gex_Status() { return gex_error_flag ? gex_status_text : "gex status is gex_ok\n"; }

s_gex94version gex_Version() {
    s_gex94version record;
    record.lib_major = 1;
    record.lib_minor = 0;
    std::snprintf(record.text, sizeof record.text, "%s", version_text);
    ghost_gex_version(&record);
    // The request has had a pointer to the record, so the terminator is put back in case the text
    // was filled to its last byte.
    record.text[sizeof record.text - 1] = '\0';
    return record;
}

s_gex94statistics gex_Statistics() {
    s_gex94statistics record;
    if (library_ok()) ghost_gex_statistics(&record);
    return record;
}

void gex_ReadPixels() {
    if (library_ok()) ghost_gex_readpixels();
}

int gex_SectVector(const std::int32_t* /*words*/) { return library_ok() ? ghost_gex_sect_vector() : 0; }
int gex_SectPixel(const std::int32_t* /*words*/) { return library_ok() ? ghost_gex_sect_pixel() : 0; }

std::uint8_t* gex_GetFrameAck(std::uint8_t* buffer) {
    // The buffer must hold ack_kept_bytes. In other editions it comes back unchanged, and the
    // return value does not show the difference.
    if (library_ok() && buffer && current_edition() == Edition::L)
        std::memcpy(buffer, ack_buffer, ack_kept_bytes);
    return buffer;
}

void* traced_malloc(std::size_t size) {
    void* p = std::malloc(size);
    if (p) {
        traced_total += static_cast<long>(size);
        std::printf("malloced %d bytes, total %d\n", static_cast<int>(size), static_cast<int>(traced_total));
    } else {
        std::printf("malloced FAILED on %d bytes, total %d\n", static_cast<int>(size), static_cast<int>(traced_total));
    }
    return p;
}

void traced_free(void* p) {
    std::printf("free 0x%lx\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)));
    std::free(p);
}

}  // namespace gex94
