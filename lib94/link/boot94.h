#pragma once
// Starting the board: the configuration words, the transputer boot with its
// start-up handshakes, the JTC board file, the i860 program and the start-up
// text that the board answers.
#include <cstdio>

namespace gex94 {

constexpr int config_bytes = 256;  // the configuration string, NUL included
constexpr int max_config_words = 32;
constexpr int boot_name_bytes = 128;
constexpr int boot_piece_bytes = 2048;
constexpr int jtc_block_bytes = 128;
constexpr int jtc_action = 17;
constexpr int i860_header_bytes = 28;
constexpr int i860_header_record_bytes = 40;
constexpr int handshakes_per_group = 3;

// The boot file names for ghost_gex_version ("NULL" when not given).
extern char tranny_name[boot_name_bytes];
extern char i860_name[boot_name_bytes];

// Cuts `buffer` into at most 32 words at each "~"; the words point into it.
int split_args(char* buffer, char** words);
// The word after "/" + key, or NULL when the key is missing or is the last
// word; a match sets the used flags of the key and its value to `flag`.
char* find_arg(int argc, char** argv, const char* key, int* flags, int flag);

// Boots the board from the configuration string and sends the start-up text.
// 1 once the board has answered it; 0 when it never did.
int ghost_gex_init(const char* configuration);

void start_hyperloom(const char* tranny, const char* jtc, const char* i860, int base, int link_A, int link_B,
                     int n_860s);
int boot_xputer(const char* file, int count);
int startup_handshake();
void boot_jtc(const char* file, int link_A, int link_B);
void boot_860(const char* file, const char* text);
void i860_segment(std::FILE* file, unsigned long bytes, int action);
void wait_ticks(int n);
void serve_alone(const char* file, int serve);

}  // namespace gex94
