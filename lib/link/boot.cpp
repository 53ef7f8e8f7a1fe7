/*
 * Brings the board up from the program's start-up words and waits until it has answered.
 * ghost_gex_init picks out the options, checks the name and text limits, then has start_hyperloom
 * open the link, copy the transputer file raw, read the board's first record and send the i860
 * image. Everything travels through the shared QTV_device, whose mode is switched between these
 * stages, so their order is fixed. The start-up text goes last, once the boot is over.
 */
#include "lib/link/boot.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib/core/build_profile.h"
#include "lib/core/warn.h"
#include "lib/link/endian.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/last_op.h"
#include "lib/link/linkio.h"
#include "lib/link/record_protocol.h"
#include "platform/exit.h"

char tranny_boot[hyl::boot_name_bytes] = "NULL";
char i860_boot[hyl::boot_name_bytes] = "NULL";

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The boot buffer of the i860 image.
std::array<std::uint8_t, hyl::boot_piece_bytes> boot_packet{};

[[noreturn]] void boot_fatal(const std::string& message) {
    // Printed through %s, so a percent sign in the device text is not taken as a conversion.
    std::printf("%s", message.c_str());
    platform::program_exit(666);
}

void keep_name(char (&dest)[hyl::boot_name_bytes], const char* name, const char* option) {
    const char* text = name ? name : "NULL";
    const std::size_t length = std::strlen(text);
    // The NUL needs a byte too: 127 characters fit the 128-byte array, 128 end the program.
    if (length >= sizeof dest)
        boot_fatal("ERROR : /" + std::string(option) + " boot file name of " + std::to_string(length) +
                   " characters, at most " + std::to_string(sizeof dest - 1) + "\n");
    std::memcpy(dest, text, length + 1);
}

}  // namespace

int getXputer() {
    const char* text = std::getenv("TRANSPUTER");
    unsigned base = 0;
    // Hexadecimal with or without a leading 0x: 200 gives 0x200. Text that does not start with a
    // hexadecimal number falls back to 0x150, as an unset variable does.
    if (!text || std::sscanf(text, "%x", &base) != 1) return 0x150;
    return static_cast<int>(base);
}

char* find_arg(int argc, char** argv, const char* key, int* flags, int flag) {
    // The option's value is the next word, so the last word cannot be one.
    for (int i = 0; i + 1 < argc; ++i) {
        if (argv[i][0] == '/' && std::strcmp(argv[i] + 1, key) == 0) {
            // Flag 1 keeps both words out of the start-up text that ghost_gex_init builds, flag 0
            // leaves them in. The first match ends the search.
            flags[i] = flag;
            flags[i + 1] = flag;
            return argv[i + 1];
        }
    }
    return nullptr;
}

int boot_xputer(const char* file) {
    // Issued before the file is looked at, so the board gets the reset even when no boot file was
    // named.
    protocol_control(QTV_device.get(), hyl::link_reset);
    if (!file) return 0;
    File in(std::fopen(file, "rb"));
    if (!in) {
        std::printf("Couldnt open %s\n", file);
        return 0;
    }
    std::array<std::uint8_t, hyl::boot_piece_bytes> piece;
    std::size_t n;
    while ((n = std::fread(piece.data(), 1, piece.size(), in.get())) > 0) {
        if (!send_protocol(QTV_device.get(), 0, piece.data(), 0, static_cast<int>(n), 0, 1)) return 0;
        // 5000 bytes go as 2048, 2048 and 904, and the short piece ends the loop. A file of
        // exactly 4096 bytes ends on the next fread, which returns 0.
        if (n < piece.size()) break;
    }
    return 1;
}

void i860_args(const char* text) {
    hyperloom_transmit(hyl::action_code(hyl::Request::i860_arguments), text, static_cast<int>(std::strlen(text)) + 1,
                       1);
}

void i860_segment(std::FILE* file, long bytes, int action) {
    long remaining = bytes;
    // A zero or negative length from the header sends no record.
    while (remaining > 0) {
        const std::size_t n = remaining > hyl::boot_piece_bytes ? hyl::boot_piece_bytes : static_cast<std::size_t>(remaining);
        if (std::fread(boot_packet.data(), 1, n, file) != n) {
            std::printf("i860 MNG file error, file corrupt or read error\n");
            return;
        }
        hyperloom_packetize(action, boot_packet.data(), static_cast<int>(n));
        remaining -= static_cast<long>(n);
    }
}

void boot_860(const char* file, const char* text) {
    protocol_control(QTV_device.get(), hyl::link_framed_fifo);
    i860_args(text);
    File in(std::fopen(file, "rb"));
    if (!in) {
        std::printf("Couldnt open i860 file %s\n", file);
        return;
    }
    // The header record is 40 bytes, of which the image fills 28.
    boot_packet.fill(0);
    if (std::fread(boot_packet.data(), 1, hyl::i860_header_bytes, in.get()) != hyl::i860_header_bytes) {
        std::printf("i860 MNG file error, file corrupt or read error\n");
        protocol_control(QTV_device.get(), hyl::link_framed_fifo);
        return;
    }
    // The header travels under the first segment's action and ahead of its data, at its padded
    // size of 40 bytes.
    hyperloom_transmit(hyl::action_code(hyl::Request::i860_segment_1), boot_packet.data(),
                       hyl::i860_header_record_bytes, 1);
    std::int32_t lengths[3];
    // Words 0 to 2 of the header are the segment lengths, read low byte first whatever the host's
    // order.
    for (int i = 0; i < 3; ++i) get_int32(boot_packet.data() + 4 * i, &lengths[i]);
    // The segments lie one after another in the file and share its read position, so these calls
    // must keep this order.
    i860_segment(in.get(), lengths[0], hyl::action_code(hyl::Request::i860_segment_1));
    i860_segment(in.get(), lengths[1], hyl::action_code(hyl::Request::i860_segment_2));
    i860_segment(in.get(), lengths[2], hyl::action_code(hyl::Request::i860_segment_3));
    in.reset();
    protocol_control(QTV_device.get(), hyl::link_framed_fifo);
}

void start_hyperloom(const char* tranny, const char* jtc, const char* i860, const char* device) {
    // put_struct32 and get_struct32 depend on the flag set here, so it precedes all traffic.
    endian_ness();
    char base_text[16];
    if (!device) {
        std::snprintf(base_text, sizeof base_text, "%x", getXputer());
        // device now points into base_text, which therefore has to outlive this block.
        device = base_text;
    }
    QTV_device = protocol_init(device);
    if (!QTV_device) boot_fatal("ERROR : cannot open the link adapter at " + std::string(device) + "\n");

    protocol_control(QTV_device.get(), hyl::link_raw);
    boot_xputer(tranny);

    protocol_control(QTV_device.get(), hyl::link_framed_byte);
    int action = 0;
    int size = 0;
    hyperloom_input(&action, &size);  // the board is up; its first record says nothing more

    if (jtc) {
        std::printf(" JTC !!! get outta here %s\n", jtc);
        std::fflush(stdout);
    }
    if (i860) boot_860(i860, "i860 50MHz and kicking");
    protocol_control(QTV_device.get(), hyl::link_framed_fifo);
}

void ghost_gex_init(int argc, char** argv) {
    if (argc < 0) argc = 0;
    if (argc > hyl::max_startup_words)
        boot_fatal("ERROR : " + std::to_string(argc) + " start-up words, at most " +
                   std::to_string(hyl::max_startup_words) + "\n");
    // One flag for each possible word; the limit checked above keeps every index find_arg uses
    // inside.
    std::vector<int> used(hyl::max_startup_words, 0);
    set_last_op("init");

    const char* device = find_arg(argc, argv, "device", used.data(), 0);
    const char* tranny = find_arg(argc, argv, "tranny", used.data(), 1);
    const char* i860 = find_arg(argc, argv, "i860", used.data(), 1);
    const char* jtc = find_arg(argc, argv, "jtc", used.data(), 1);
    const bool d_to_k = gex::is_d_to_k(gex::current_build());
    if (d_to_k) find_arg(argc, argv, "video", used.data(), 0);

    keep_name(tranny_boot, tranny, "tranny");
    keep_name(i860_boot, i860, "i860");

    // The start-up text must fit its buffer with every separator, the
    // newline and the NUL; check before the boot so nothing half-starts.
    std::string text;
    // Unflagged words are joined, each followed by a tilde: /device 150 /tranny a.b becomes
    // /device~150~ and a newline, 13 characters, or 14 bytes with the NUL.
    for (int i = 0; i < argc; ++i)
        if (!used[i]) (text += argv[i]) += '~';
    text += '\n';
    if (text.size() + 1 > static_cast<std::size_t>(hyl::startup_text_bytes))
        boot_fatal("ERROR : start-up text of " + std::to_string(text.size() + 1) + " bytes, at most " +
                   std::to_string(hyl::startup_text_bytes) + "\n");

    if (d_to_k && gex_WarningLevel > 5) std::printf("ghost_gex_init\n");
    start_hyperloom(tranny, jtc, i860, device);

    hyperloom_transmit(hyl::action_code(hyl::Request::init), text.c_str(), static_cast<int>(text.size()) + 1, 1);
    std::array<std::uint8_t, hyl::holding_buffer_bytes> answer;
    int action = 0;
    int size = 0;
    hyperloom_receive(&action, answer.data(), &size, answer.size());
}
