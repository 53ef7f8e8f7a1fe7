#pragma once
// The start of the board link: the start-up words, the transputer boot file
// copied raw, the board's first record, the i860 program image, and the
// start-up text that the board answers.
#include <cstdio>

namespace hyl {
constexpr int max_startup_words = 64;
constexpr int startup_text_bytes = 256;
constexpr int boot_name_bytes = 128;  // names of at most 127 characters
constexpr int boot_piece_bytes = 2048;
constexpr int i860_header_bytes = 28;        // seven words
constexpr int i860_header_record_bytes = 40;  // the header record as sent
}  // namespace hyl

// The boot file names ("NULL" when not given); only ghost_gex_version reads them.
extern char tranny_boot[hyl::boot_name_bytes];
extern char i860_boot[hyl::boot_name_bytes];

// The whole start-up; returns once the board has answered the start-up text.
// More than 64 words, a start-up text beyond 256 bytes or a boot file name
// beyond 127 characters ends the program with a message.
void ghost_gex_init(int argc, char** argv);

// The value word after "/" + key, or NULL; a match sets the used flags of the
// option and its value to `flag`.
char* find_arg(int argc, char** argv, const char* key, int* flags, int flag);

void start_hyperloom(const char* tranny, const char* jtc, const char* i860, const char* device);
// 1 when the whole transputer boot file went out raw.
int boot_xputer(const char* file);
void boot_860(const char* file, const char* text);
void i860_args(const char* text);
// Sends the next `bytes` bytes of the open image as records of the action.
void i860_segment(std::FILE* file, long bytes, int action);
// The link base port: TRANSPUTER in hexadecimal, else 0x150.
int getXputer();
