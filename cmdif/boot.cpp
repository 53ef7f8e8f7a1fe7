/*
 * Boots a board set over the link in up to three stages: the transputer program as raw blocks, the
 * JTC file as tagged packets, then the i860 file as a text, a header and three segments. The named
 * boot calls go through one routine that reads the environment, patches numbers into the file
 * names and starts the board. That start allocates the buffers and opens the port, so it has to
 * come before any stage. The stages share one boot buffer, each message overwriting the last, and
 * use link_alive to see whether to go on.
 */
#include "cmdif/boot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmdif/packets.h"
#include "cmdif/port_io.h"
#include "lib/link/endian.h"
#include "platform/device_provider.h"

namespace cmdif {

std::unique_ptr<std::uint8_t[]> message_buffer;
std::unique_ptr<std::uint8_t[]> boot_buffer;
// Number of startup handshakes to serve, and the digits patched into the transputer and JTC file
// names.
std::int32_t geom_number = 1;
std::int32_t geom_memory_size = 0;

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_binary(const char* path) { return File(std::fopen(path, "rb")); }

// The link number sits above the two low bits, with the top bit set: link 3 gives 0x8000000C.
std::uint32_t jtc_link_word(int link) { return (static_cast<std::uint32_t>(link) << 2) | 0x80000000u; }

// One JTC packet of `n` data bytes already in the boot buffer behind the header.
void send_jtc(int link, std::size_t n) {
    // Only the 12 header bytes are written, so the data behind them stays intact and the same
    // block can go to a second link.
    std::uint8_t* p = boot_buffer.get();
    put_int32(p, static_cast<std::int32_t>(jtc_tag));
    put_int32(p + 4, static_cast<std::int32_t>(jtc_link_word(link)));
    put_int32(p + 8, static_cast<std::int32_t>(n));
    D_putH(command_channel, static_cast<std::uint32_t>(12 + n), p);
}

// Reads on from the file's current position, so segments must be sent in file order. A size of 0
// sends nothing.
void send_segment(std::FILE* file, std::uint32_t size) {
    boot_delay(segment_delay);
    std::uint8_t* p = boot_buffer.get();
    std::uint32_t left = size;
    // Strictly greater, so a size of exactly one block is left to the final send below.
    while (left > i860_block) {
        if (std::fread(p, 1, i860_block, file) != i860_block) fatalError("i860 segment error\n");
        D_putH(command_channel, i860_block, p);
        left -= i860_block;
    }
    if (left > 0) {
        if (std::fread(p, 1, left, file) != left) fatalError("i860 segment error on last packet\n");
        D_putH(command_channel, left, p);
    }
}

void trivial() {
    // The volatile accesses keep the compiler from removing the delay loop as empty work.
    static volatile int sink = 0;
    sink = sink + 1;
}

const char* required_env(const char* name, const char* message) {
    const char* value = std::getenv(name);
    if (!value) fatalError("%s", message);
    return value;
}

enum class Image { transputer, jtc, i860 };

// The name is appended directly, so the directory must already end in its separator. An i860 name
// takes the memory size as its digits, the others the geom number.
std::string board_file(const std::string& directory, const char* name, Image kind, bool patch = true) {
    std::string path = directory + name;
    if (patch) patch_digits(path, directory.size(), kind == Image::i860 ? geom_memory_size : geom_number);
    return path;
}

// The common steps of every board set; the names come behind the directory.
void boot_set(const char* transputer, const char* jtc, bool patch_jtc, const char* i860, int link_a, int link_b) {
    const std::uint32_t base = getXputer();
    const std::string directory = required_env("KORAX", "KORAX environment variable not set\n");
    const char* geom = required_env("GEOM", "GEOM environment variable not set\n");
    int number = 0;
    int memory = 0;
    if (std::sscanf(geom, "%d,%d", &number, &memory) != 2)
        fatalError("GEOM environment not of form <number,memsize>\n");
    // Set before the names are built, because board_file reads both; GEOM "2,16" gives number 2
    // and memory size 16.
    geom_number = number;
    geom_memory_size = memory;
    const std::string t = board_file(directory, transputer, Image::transputer);
    const std::string j = jtc ? board_file(directory, jtc, Image::jtc, patch_jtc) : std::string();
    const std::string i = board_file(directory, i860, Image::i860);
    start_board(t.c_str(), jtc ? j.c_str() : nullptr, i.c_str(), base, link_a, link_b);
}

}  // namespace

int start_board(const char* transputer_file, const char* jtc_file, const char* i860_file, std::uint32_t base,
                int link_a, int link_b) {
    message_buffer = std::make_unique<std::uint8_t[]>(message_buffer_size);
    boot_buffer = std::make_unique<std::uint8_t[]>(boot_buffer_size);
    link_alive = 1;
    initPorts(base);
    // The default device is attached to the port initXputer returns, which need not be the base
    // asked for.
    const std::uint32_t in_force = initXputer();
    platform::attach_default_device(static_cast<platform::Port>(in_force));
    int result = boot_xputer(transputer_file);
    if (jtc_file) result = boot_jtc(jtc_file, link_a, link_b);
    if (i860_file) result = boot_860(i860_file, "i860 50MHz and kicking");
    return result;
}

int boot_xputer(const char* file) {
    const std::int32_t fast = fast_flag;
    // Fast mode is off during the raw load and the handshakes, and the saved setting comes back
    // after the last one.
    fast_flag = 0;
    reset();
    File f = open_binary(file);
    if (!f) fatalError("Couldnt open %s\n", file);
    std::uint8_t* p = boot_buffer.get();
    std::size_t n = 0;
    // Full buffers go out inside the loop; the first short read ends it with n holding the
    // remainder, 0 when the file is an exact multiple of the buffer size.
    while ((n = std::fread(p, 1, boot_buffer_size, f.get())) == boot_buffer_size)
        if (!outBlock(p, n)) return 0;
    f.reset();
    if (n > 0 && !outBlock(p, n)) return 0;
    // Each pass serves three messages, so a geom_number of 2 takes six.
    for (int i = 0; i < geom_number; ++i) {
        startup_handshake();
        if (!link_alive) return 0;
    }
    fast_flag = fast;
    return 1;
}

// Serves three boot messages in turn; a failed receive clears link_alive, which is how the caller
// learns of it.
void startup_handshake() {
    for (int i = 0; i < 3; ++i) {
        std::int32_t source = 0;
        std::int32_t length = 0;
        const int type = D_getBootMessage(&source, &length, boot_buffer.get(), boot_buffer_size);
        if (type < 0 || !link_alive) {
            link_alive = 0;
            return;
        }
        // Served as host-server requests whatever their type.
        Iserver_action(source, boot_buffer.get(), static_cast<std::size_t>(length), boot_buffer_size);
        if (!link_alive) return;
    }
}

int boot_jtc(const char* file, int link_a, int link_b) {
    // The same link given twice is served once; a negative link is skipped.
    if (link_b == link_a) link_b = -1;
    File f = open_binary(file);
    if (!f) fatalError("Couldnt open JTC file \"%s\".\n", file);
    // Leaves 12 bytes in front for the header send_jtc fills in.
    std::uint8_t* data = boot_buffer.get() + 12;
    for (;;) {
        const std::size_t n = std::fread(data, 1, jtc_block, f.get());
        if (n == 0) break;
        if (link_a >= 0) send_jtc(link_a, n);
        if (link_b >= 0) send_jtc(link_b, n);
        if (n < jtc_block) break;
    }
    return link_alive;
}

// Sends a 4-byte tag, the text and its terminating zero, hence length + 5: a text of 22 characters
// makes 27 bytes. One that doesn't fit is reported and not sent, and the caller carries on.
void i860_message(const char* text) {
    const std::size_t length = std::strlen(text);
    if (length + 5 > boot_buffer_size) {
        printError("i860 message of %zu characters is too long to send\n", length);
        return;
    }
    std::uint8_t* p = boot_buffer.get();
    put_int32(p, static_cast<std::int32_t>(i860_text_tag));
    std::memcpy(p + 4, text, length + 1);
    D_putH(command_channel, static_cast<std::uint32_t>(length + 5), p);
}

int boot_860(const char* file, const char* text) {
    if (!link_alive) return 0;
    i860_message(text);
    std::uint8_t* p = boot_buffer.get();
    std::memset(p, 0, i860_header_message);
    put_int32(p, static_cast<std::int32_t>(i860_header_tag));
    File f = open_binary(file);
    if (!f) fatalError("Couldnt open i860 file %s\n", file);
    // The file's first 28 bytes travel behind the tag, and their first three words are the segment
    // sizes. A file too short to hold a size yields 0 for it. The segments follow directly, so the
    // same open file is handed on.
    const std::size_t got = std::fread(p + 4, 1, 28, f.get());
    if (got != 28) std::memset(p + 4 + got, 0, 28 - got);
    std::uint32_t sizes[3];
    for (int i = 0; i < 3; ++i) {
        std::int32_t v = 0;
        get_int32(p + 4 + 4 * i, &v);
        sizes[i] = static_cast<std::uint32_t>(v);
    }
    D_putH(command_channel, i860_header_message, p);
    for (std::uint32_t size : sizes) {
        if (!link_alive) break;
        send_segment(f.get(), size);
    }
    return link_alive;
}

void boot_delay(int count) {
    for (int i = 0; i < count; ++i) trivial();
}

void patch_digits(std::string& name, std::size_t directory_length, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%2.2d", number);
    const std::size_t at = directory_length + 6;
    if (name.size() < at + 2) return;
    name[at] = digits[0];
    name[at + 1] = digits[1];
}

// TRANSPUTER is read as hexadecimal with or without 0x, so "150" means 0x150; unset or unparsable
// text falls back to the default base.
std::uint32_t getXputer() {
    unsigned int value = 0;
    const char* text = std::getenv("TRANSPUTER");
    if (text && std::sscanf(text, "%x", &value) == 1) return value;
    return default_link_base;
}

// The JTC name is used as written here, while the other two still get their digits.
void boot_tessel_jtc(int link_a, int link_b) {
    boot_set("TESSEL01.BTL", "JTCQM_01.BTL", false, "QOB_0004.MNG", link_a, link_b);
}

// With no JTC file that stage is skipped, so the link numbers have no effect.
void boot_tessel(int link_a, int link_b) { boot_set("TESSEL01.BTL", nullptr, false, "QOB_0004.MNG", link_a, link_b); }

void boot_korax_jtc(int link_a, int link_b, int double_flag) {
    boot_set("KORAX_00.BTL", double_flag ? "JTCDBL01.BTL" : "JTCSNG01.BTL", true, "QOB_0004.MNG", link_a, link_b);
}

void boot_korax_single(int link_a, int link_b) {
    boot_set("KORAX_00.BTL", "JTCSNG01.BTL", true, "QOB_0004.MNG", link_a, link_b);
}

// The digits are patched into these names too, so they need two replaceable characters at that
// position. Only jtc_name may be null, which skips its stage.
void boot_korax_names(const char* transputer_name, const char* i860_name, const char* jtc_name, int link_a,
                      int link_b) {
    boot_set(transputer_name, jtc_name, true, i860_name, link_a, link_b);
}

// Frees both buffers, so start_board must run again before any single boot stage is called.
void reset_boot() {
    message_buffer.reset();
    boot_buffer.reset();
    geom_number = 1;
    geom_memory_size = 0;
}

}  // namespace cmdif
