/*
 * Saves the rendered view as a numbered TGA file, optionally smoothed by averaging several
 * slightly shifted renderings. dump_frame_buffer sizes and clears the sum buffers, capture adds
 * each pass to them line by line, and oneD_filter divides the sums back to bytes as the lines are
 * written. The buffers live in viewer().dump and are reused by later dumps. The view's projection
 * is changed during the capture and put back afterwards, whether or not the capture was completed.
 */
#include "frame_dump.h"

#include <cstdio>
#include <memory>
#include <new>

#include "apps/soar/viewer_state.h"
#include "lib/core/gex_qtv.h"
#include "lib/core/library_queries.h"
#include "lib/core/properties.h"
#include "lib/link/gex_host.h"
#include "platform/c_file.h"
#include "platform/exit.h"
#include "platform/keyboard.h"

namespace soar {

namespace {

// Makes every buffer large enough for a width x height dump (they grow,
// never shrink); false when an allocation failed.
bool size_buffers(FrameDumpState& d, std::size_t width, std::size_t height) {
    // The recorded size is the capacity of both line buffers. If either allocation fails it
    // becomes 0, so the check at the end fails and a later call would allocate again.
    if (d.line_pixels < width) {
        d.line_buffer.reset(new (std::nothrow) std::uint32_t[width]);
        d.file_line.reset(new (std::nothrow) std::uint8_t[width * 3]);
        d.line_pixels = d.line_buffer && d.file_line ? width : 0;
    }
    const std::size_t pixels = width * height;
    if (d.sum_pixels < pixels) {
        d.rframebuffer.reset(new (std::nothrow) std::uint16_t[pixels]);
        d.gframebuffer.reset(new (std::nothrow) std::uint16_t[pixels]);
        d.bframebuffer.reset(new (std::nothrow) std::uint16_t[pixels]);
        d.sum_pixels = d.rframebuffer && d.gframebuffer && d.bframebuffer ? pixels : 0;
    }
    return d.line_pixels >= width && d.sum_pixels >= pixels;
}

// Low byte first, as TGA stores its numbers: 640 is 0x0280 and becomes 0x80, 0x02.
void put16(std::uint8_t* at, std::int32_t v) {
    at[0] = static_cast<std::uint8_t>(v & 0xFF);
    at[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Reads the picture `passes` times with the window moved by the kernel and
// adds it up; false when Escape abandoned it.
bool capture(gex_VIEW* view, FrameDumpState& d, std::int32_t w, std::int32_t h, int passes, const float window[5]) {
    const std::size_t width = static_cast<std::size_t>(w);
    for (int k = 0; k < passes; ++k) {
        // The same offset goes to both x bounds and to both y bounds, so the window shifts without
        // changing size. Each pass starts from the saved window, so the shifts do not add up.
        gex_SetViewProjection(view, window[0] + x_kernel[k], window[1] + y_kernel[k], window[2] + x_kernel[k],
                              window[3] + y_kernel[k], window[4]);
        gex_FLushView(view);
        gex_RedrawScene();
        gex_RedrawScene();
        for (std::int32_t y = 0; y < h; ++y) {
            // Keys pressed meanwhile are used up; Escape stops the dump.
            if (platform::key_ready() && platform::read_key() == platform::key::escape) return false;
            if (y % 16 == 0) std::printf("read pixels, line %d\n", y);
            gex_ReadFrameStore(view, d.line_buffer.get(), 0, y, w, 1);
            const std::size_t row = static_cast<std::size_t>(y) * width;
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = d.line_buffer[x];
                // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. A 16-bit sum
                // holds up to 257 passes of 255 before it would wrap.
                d.rframebuffer[row + x] = static_cast<std::uint16_t>(d.rframebuffer[row + x] + ((pixel >> 16) & 0xFF));
                d.gframebuffer[row + x] = static_cast<std::uint16_t>(d.gframebuffer[row + x] + ((pixel >> 8) & 0xFF));
                d.bframebuffer[row + x] = static_cast<std::uint16_t>(d.bframebuffer[row + x] + (pixel & 0xFF));
            }
        }
        std::printf("captured pass %d of %d\n", k, passes);
    }
    return true;
}

}  // namespace

void oneD_filter(std::uint8_t* out, const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b,
                 std::int32_t y, std::int32_t width, int passes) {
    // Divides by the pass count in fixed point: with 8 passes the scale is 32, and a full sum of
    // 2040 gives 2040 x 32 / 256 = 255. One pass gives 256, which leaves the value unchanged.
    // passes must be 1 to 256, as 0 would divide by zero and more would make the scale 0.
    const std::uint32_t scale = 256u / static_cast<std::uint32_t>(passes);
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
        out[3 * x + 0] = static_cast<std::uint8_t>((r[row + x] * scale) >> 8);
        out[3 * x + 1] = static_cast<std::uint8_t>((g[row + x] * scale) >> 8);
        out[3 * x + 2] = static_cast<std::uint8_t>((b[row + x] * scale) >> 8);
    }
}

void dump_frame_buffer(gex_VIEW* view, std::int32_t w, std::int32_t h, int antialias) {
    FrameDumpState& d = viewer().dump;
    // The file keeps each size in 16 bits.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) {
        std::printf("Cannot dump a frame of %d x %d pixels\n", w, h);
        return;
    }
    const bool sized = size_buffers(d, static_cast<std::size_t>(w), static_cast<std::size_t>(h));
    std::printf("dump frame buffer, antialias=%d\n", antialias);
    if (!sized) {
        std::printf("Failed to malloc framebuffer\n");
        platform::program_exit(666);
    }
    const int passes = antialias ? kernel_size : 1;
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The buffers may hold an earlier dump or fresh, unset memory, and capture only adds to them.
    for (std::size_t i = 0; i < pixels; ++i) d.rframebuffer[i] = d.gframebuffer[i] = d.bframebuffer[i] = 0;

    gex_RedrawScene();
    gex_RedrawScene();
    float window[5];
    gex_GetViewProjection(view, &window[0], &window[1], &window[2], &window[3], &window[4]);
    const bool complete = capture(view, d, w, h, passes, window);
    gex_SetViewProjection(view, window[0], window[1], window[2], window[3], window[4]);
    gex_FLushView(view);
    // An abandoned dump leaves no file and uses up no number.
    if (!complete) return;

    char name[32];
    // The number rises only once the file has been opened, so a failed open tries the same name
    // next time.
    std::snprintf(name, sizeof name, "dump%d.tga", d.dumped_frames);
    platform::CFile file = platform::open_file(name, "wb");
    if (!file) {
        std::printf("Failed to create dump file %s\n", name);
        return;
    }
    std::printf("dumping image to file %s\n", name);
    std::uint8_t header[tga_header_size] = {};
    header[2] = 2;  // uncompressed true colour
    put16(header + 12, w);
    put16(header + 14, h);
    header[16] = 24;
    bool written = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header;
    const std::size_t line_bytes = static_cast<std::size_t>(w) * 3;
    // Bottom line first, as the file's origin is bottom left.
    for (std::int32_t i = 0; i < h && written; ++i) {
        oneD_filter(d.file_line.get(), d.rframebuffer.get(), d.gframebuffer.get(), d.bframebuffer.get(), h - 1 - i, w,
                    passes);
        written = std::fwrite(d.file_line.get(), 1, line_bytes, file.get()) == line_bytes;
    }
    // Buffered data may reach the disk only at the close, so its result counts as part of the
    // write. release() gives up ownership first, so that the file is not closed a second time.
    if (std::fclose(file.release()) != 0) written = false;
    if (!written) std::printf("Failed to write dump file %s\n", name);
    ++d.dumped_frames;
}

}  // namespace soar
