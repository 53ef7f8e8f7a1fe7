#pragma once
// Command messages of the command interface and their flow control: every
// call becomes one numbered command on the command channel; a render is
// acknowledged later, and the acknowledgement is taken in lazily (next render,
// a command that needs it first, or the 90th command after the render).
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace cmdif {

constexpr char version_text[] = "QOB v 2.0 3-10-92";
constexpr int version_number = (2 << 8) | 0;
constexpr std::int32_t forced_sync_count = 90;

extern std::int32_t acks_outstanding;
extern std::int32_t acks_per_render;
extern std::uint32_t ack_word;       // word 1 of the last acknowledgement taken in
extern std::uint16_t ack_word_low;   // its halves, as the render keeps them
extern std::uint16_t ack_word_high;
extern std::int32_t last_result;
extern std::int32_t reply_length;    // bytes of the last reply read

// One 32-bit word of a command: an integer or a float by its bits.
struct Word {
    std::uint32_t bits;
    Word(std::int32_t v) : bits(static_cast<std::uint32_t>(v)) {}
    Word(float v);
};

// Reply word i of the message buffer; 0 when the reply was shorter.
std::int32_t reply_word(std::size_t i);
float reply_float(std::size_t i);

void QOBcountCommand();
std::int32_t QOBcmd1(std::int32_t code, std::int32_t word, int wait);
std::int32_t QOBcmd2(std::int32_t code, std::int32_t word1, std::int32_t word2, int wait);
std::int32_t QOBcmdString(std::int32_t code, const char* text);
void QOBcmdData(std::int32_t code, std::int32_t word, const std::uint8_t* record, std::size_t n);
// Copies at most n bytes of the reply, and no more than the reply holds.
void QOBcmdRead(std::int32_t code, std::int32_t id, std::uint8_t* record, std::size_t n);
// The code and the words as one counted command; waits for the reply when asked.
std::int32_t QOBcmdWords(std::int32_t code, std::initializer_list<Word> words, int wait);
// The same, not counted (the two calls that the count leaves out).
void QOBcmdUncounted(std::int32_t code, std::initializer_list<Word> words, const std::uint8_t* tail = nullptr,
                     std::size_t tail_bytes = 0);
int QOBsync(int wait_reply);
void QOBrenderScene();
int QOBready();
void QOBserviceRequests();
std::int32_t QOBinit(std::int32_t w0, std::int32_t w1, std::int32_t w2, std::int32_t w3, std::int32_t w4,
                     std::int32_t w5, std::int32_t w6, std::int32_t w7, std::int32_t w8, std::int32_t w9);
int QOBversion(char* buffer);
std::int32_t QOBreadText(char* buffer, std::size_t capacity);

// True when a command of `bytes` fits a message; otherwise says so and refuses.
bool message_fits(std::size_t bytes);

void reset_messages();

}  // namespace cmdif
