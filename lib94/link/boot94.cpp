/*
 * Starts the hardware on the far side of the link from one configuration string. ghost_gex_init
 * splits the string into words, picks out the boot files and link settings, and has
 * start_hyperloom reset the link and send the boot files in a fixed order. The words not marked as
 * used then go over as the init text, and one reply is awaited. Progress lives in the shared
 * link_state and in two shared buffers, so only one boot can run at a time.
 */
#include "lib94/link/boot94.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "lib/link/endian.h"
#include "lib94/link/link94.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/library_state.h"
#include "platform/clock.h"

namespace gex94 {

// Holds the text "NULL", not a null pointer, until ghost_gex_init stores a name, and again when
// the configuration gives none.
char tranny_name[boot_name_bytes] = "NULL";
char i860_name[boot_name_bytes] = "NULL";

namespace {

constexpr int init_action = 0;
constexpr int i860_text_action = 21;
constexpr int i860_segment_actions[3] = {18, 19, 20};

// unique_ptr does not call its deleter for a null pointer, so fclose never sees a file that failed
// to open.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_file(const char* name) { return File(name ? std::fopen(name, "rb") : nullptr); }

void port_setup_hook() {}

// Taking the array by reference keeps its size, so sizeof is the full buffer and a longer name is
// cut and still terminated.
void keep_name(char (&dest)[boot_name_bytes], const char* name) {
    std::snprintf(dest, sizeof dest, "%s", name ? name : "NULL");
}

// Falls back when the text is missing or does not start with a number; "12abc" still reads as 12.
int read_int(const char* text, int fallback) {
    int value = 0;
    return text && std::sscanf(text, "%d", &value) == 1 ? value : fallback;
}

// Shared by boot_xputer and i860_segment. Each piece is sent before the next read overwrites it.
std::array<std::uint8_t, boot_piece_bytes> boot_buffer{};

}  // namespace

// Cuts the buffer in place, so the words live only as long as it does. "gex~/device~150~" gives
// "gex", "/device" and "150"; the final "~" adds no empty word. Past max_config_words further
// words are dropped, but their separators are still cut, so the last kept word ends where it
// should.
int split_args(char* buffer, char** words) {
    int count = 0;
    words[count++] = buffer;
    for (char* p = buffer; *p; ++p) {
        if (*p != '~') continue;
        *p = '\0';
        if (p[1] == '\0') break;
        if (count < max_config_words) words[count++] = p + 1;
        ++p;  // the word's first character stands, even when it is another "~"
    }
    return count;
}

// Looks for "/key" and returns the word after it, whatever that word looks like. The flag is
// written for both words, so flags needs at least argc entries. A key in last place has no value
// and counts as not found.
char* find_arg(int argc, char** argv, const char* key, int* flags, int flag) {
    if (gex_log_level > 3) std::printf("find_arg %s ", key);
    for (int i = 0; i < argc; ++i) {
        if (argv[i][0] == '/' && std::strcmp(argv[i] + 1, key) == 0) {
            if (i + 1 >= argc) break;  // no value follows
            flags[i] = flag;
            flags[i + 1] = flag;
            if (gex_log_level > 3) std::printf("is %s at argv[%d]\n", argv[i + 1], i + 1);
            return argv[i + 1];
        }
    }
    if (gex_log_level > 3) std::printf("is NULL\n");
    return nullptr;
}

int ghost_gex_init(const char* configuration) {
    auto buffer = std::make_unique<char[]>(config_bytes);
    int used[64] = {};
    if (gex_log_level > 5) std::printf("ghost_gex_init\n");
    set_last_operation("init");
    endian_ness();
    link_state.little_endian = gex_little_endian;

    // A longer string is cut at 255 characters.
    std::snprintf(buffer.get(), config_bytes, "%s", configuration ? configuration : "");
    char* words[max_config_words];
    const int count = split_args(buffer.get(), words);

    // Flag 1 keeps a pair out of the init text, as for the three boot files, which are read on
    // this side. Flag 0 leaves the pair in, so the far side sees it too.
    const char* device = find_arg(count, words, "device", used, 0);
    const char* tranny = find_arg(count, words, "tranny", used, 1);
    const char* i860 = find_arg(count, words, "i860", used, 1);
    const char* jtc = find_arg(count, words, "jtc", used, 1);
    // The value is not needed here; with flag 0 the pair travels on in the init text.
    find_arg(count, words, "video", used, 0);
    const char* n_860s = find_arg(count, words, "n_860s", used, 0);
    const char* link_a = find_arg(count, words, "link_A", used, 0);
    const char* link_b = find_arg(count, words, "link_B", used, 0);

    keep_name(tranny_name, tranny);
    keep_name(i860_name, i860);

    unsigned base = 0;
    // The device is read as hexadecimal, so "150" means 0x150; without a readable one the base
    // comes from getXputer.
    if (!device || std::sscanf(device, "%x", &base) != 1) base = static_cast<unsigned>(getXputer());
    const int link_A = read_int(link_a, 0);
    // Without its own value link_B equals link_A, and boot_jtc then sends each block once.
    const int link_B = read_int(link_b, link_A);
    const int handshakes = read_int(n_860s, 0);

    start_hyperloom(tranny, jtc, i860, static_cast<int>(base), link_A, link_B, handshakes);

    // Words that no longer fit the 256-byte text are left out.
    std::string text;
    // Starts at 1, so the text before the first "~" is not sent. "gex~/device~150~/jtc~a.bin~fast"
    // becomes "/device|150|fast|" and a newline.
    for (int i = 1; i < count; ++i) {
        if (used[i]) continue;
        const std::size_t grown = text.size() + std::strlen(words[i]) + 1;
        // The 2 leaves room for the newline and the closing zero. A word that is too long is
        // skipped, yet a shorter one after it may still fit.
        if (grown + 2 > static_cast<std::size_t>(config_bytes)) continue;
        text += words[i];
        text += '|';
    }
    text += '\n';
    // The added 1 sends the closing zero along with the text.
    hyl_transmit(init_action, text.c_str(), static_cast<int>(text.size()) + 1, 0);
    int action = 0, size = 0;
    std::uint8_t reply[4];
    // Only the status is passed on; the action, size and reply bytes are discarded.
    return hyperloom_receive(&action, reply, sizeof reply, &size);
}

void start_hyperloom(const char* tranny, const char* jtc, const char* i860, int base, int link_A, int link_B,
                     int n_860s) {
    reset_link();
    initPorts(base);
    port_setup_hook();
    boot_xputer(tranny, n_860s);
    if (jtc) boot_jtc(jtc, link_A, link_B);
    if (i860) boot_860(i860, "i860 50MHz and kicking");
    // Set last, after the boot files have gone out; moved up, it would be in force for those
    // transfers too.
    if (uses_word_port(current_edition())) link_state.word_port = 1;
}

int boot_xputer(const char* file, int count) {
    reset();
    File in = open_file(file);
    if (!in) {
        std::printf("Couldnt open %s\n", file ? file : "NULL");
        return 0;
    }
    std::size_t n;
    while ((n = std::fread(boot_buffer.data(), 1, boot_buffer.size(), in.get())) > 0) {
        if (!outRecord(boot_buffer.data(), n)) return 0;
        // A short piece is the end of the file. A file that fills its last piece exactly ends at
        // the next read, which gives 0.
        if (n < boot_buffer.size()) break;
    }
    in.reset();
    // A failed handshake ends its own group only; the next group is still tried, and the result
    // stays 1 because it reports on the boot file alone.
    for (int group = 0; group < count; ++group)
        for (int k = 0; k < handshakes_per_group; ++k)
            if (!startup_handshake()) break;
    return 1;
}

int startup_handshake() {
    int channel = 0, length = 0, raw = 0;
    if (!receive_protocol(&channel, iserver_buffer, max_receive_bytes, &length, &raw)) return 0;
    if (!raw) {
        std::printf("ERROR : unexpected hylNet transaction in startup-handshake\n");
        return 0;
    }
    if (!iserver_transaction(channel, iserver_buffer, length)) return 0;
    return length;
}

// Each record is a link word, a length and the data. Link 1 gives the word 0x80000004 and link 2
// gives 0x80000008. The data sits at offset 8 from the start, so sending it to the second link
// rewrites just the 8 bytes before it.
void boot_jtc(const char* file, int link_A, int link_B) {
    File in = open_file(file);
    if (!in) {
        std::printf("Couldnt open JTC file \"%s\".\n", file);
        return;
    }
    std::uint8_t record[8 + jtc_block_bytes];
    const auto send_to = [&](int link, std::size_t n) {
        put_int32(record, static_cast<std::int32_t>((static_cast<std::uint32_t>(link) << 2) | 0x80000000u));
        put_int32(record + 4, static_cast<std::int32_t>(n));
        hyl_transmit(jtc_action, record, static_cast<int>(n + 8), 0);
    };
    std::size_t n;
    while ((n = std::fread(record + 8, 1, jtc_block_bytes, in.get())) > 0) {
        send_to(link_A, n);
        if (link_B != link_A) send_to(link_B, n);
        if (n < static_cast<std::size_t>(jtc_block_bytes)) break;
    }
}

// Sends the segment in pieces of at most boot_piece_bytes; a length of 0 sends nothing. On a short
// read the bytes that did arrive are still sent before it stops.
void i860_segment(std::FILE* file, unsigned long bytes, int action) {
    unsigned long remaining = bytes;
    while (remaining > 0) {
        const std::size_t n = remaining > boot_piece_bytes ? boot_piece_bytes : static_cast<std::size_t>(remaining);
        const std::size_t got = std::fread(boot_buffer.data(), 1, n, file);
        if (got > 0) hyperloom_packetize(action, boot_buffer.data(), static_cast<int>(got), 0);
        if (got != n) {
            std::printf("i860 MNG file error, file corrupt or read error\n");
            return;
        }
        remaining -= n;
    }
}

void boot_860(const char* file, const char* text) {
    wait_ticks(5);
    // Goes out before the file is opened, so the text arrives even when the file is missing.
    hyl_transmit(i860_text_action, text, static_cast<int>(std::strlen(text)) + 1, 0);
    File in = open_file(file);
    if (!in) {
        std::printf("Couldnt open i860 file %s\n", file);
        return;
    }
    std::uint8_t header[i860_header_record_bytes] = {};
    if (std::fread(header, 1, i860_header_bytes, in.get()) != static_cast<std::size_t>(i860_header_bytes)) {
        std::printf("i860 MNG file error, file corrupt or read error\n");
        return;
    }
    // The record is larger than the header read from the file, and its tail stays zero. It uses
    // the same action as the first segment, so it has to go first.
    hyl_transmit(i860_segment_actions[0], header, i860_header_record_bytes, 0);
    // The lengths are unsigned: a segment ends at the end of the file at the latest.
    for (int s = 0; s < 3; ++s) {
        // Built from the low byte up, so the host's byte order does not matter: 00 10 00 00 gives
        // 4096. The casts come before the shifts because a byte of 0x80 or more shifted by 24
        // would overflow an int.
        const unsigned long length = static_cast<unsigned long>(header[4 * s]) |
                                     (static_cast<unsigned long>(header[4 * s + 1]) << 8) |
                                     (static_cast<unsigned long>(header[4 * s + 2]) << 16) |
                                     (static_cast<unsigned long>(header[4 * s + 3]) << 24);
        i860_segment(in.get(), length, i860_segment_actions[s]);
    }
}

// Busy-waits until the clock value has changed n times. The first change may come at once, so 5
// lasts between about 4 and 5 ticks; 0 or less returns immediately.
void wait_ticks(int n) {
    platform::Ticks last = platform::clock_ticks();
    for (int changes = 0; changes < n;) {
        const platform::Ticks now = platform::clock_ticks();
        if (now != last) {
            ++changes;
            last = now;
        }
    }
}

// Boots with no handshakes of its own, then, when serve is nonzero, answers them without end: the
// flag does not change and failures do not stop the loop, so the call does not return.
void serve_alone(const char* file, int serve) {
    reset_link();
    initPorts(0x150);
    boot_xputer(file, 0);
    while (serve) startup_handshake();
}

}  // namespace gex94
