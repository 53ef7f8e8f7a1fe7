#pragma once
// Bringing the board up before the first command: the raw transputer image,
// the start-up host-server exchanges, the JTC board file and the i860 program.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cmdif {

extern std::unique_ptr<std::uint8_t[]> message_buffer;  // commands and replies
extern std::unique_ptr<std::uint8_t[]> boot_buffer;     // boot steps and their host service
extern std::int32_t geom_number;                         // start-up handshakes after the image
extern std::int32_t geom_memory_size;

constexpr std::uint32_t jtc_tag = 128;
constexpr std::uint32_t i860_header_tag = 129;
constexpr std::uint32_t i860_text_tag = 130;
constexpr std::size_t jtc_block = 256;
constexpr std::size_t i860_block = 512;
constexpr std::size_t i860_header_message = 40;
constexpr int segment_delay = 8000;

// Link numbers below 0 mean no link.
int start_board(const char* transputer_file, const char* jtc_file, const char* i860_file, std::uint32_t base,
                int link_a, int link_b);
int boot_xputer(const char* file);
void startup_handshake();
int boot_jtc(const char* file, int link_a, int link_b);
void i860_message(const char* text);
int boot_860(const char* file, const char* text);
void boot_delay(int count);
void patch_digits(std::string& name, std::size_t directory_length, int number);

std::uint32_t getXputer();
void boot_tessel_jtc(int link_a, int link_b);
void boot_tessel(int link_a, int link_b);
void boot_korax_jtc(int link_a, int link_b, int double_flag);
void boot_korax_single(int link_a, int link_b);
void boot_korax_names(const char* transputer_name, const char* i860_name, const char* jtc_name, int link_a,
                      int link_b);

void reset_boot();

}  // namespace cmdif
