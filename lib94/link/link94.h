#pragma once
// The board link of the 1994 library: the adapter's ports in module globals,
// records in and out in this generation's dialect, the host-server service,
// the frame acknowledgement and the draw-complete poll. In editions D and N
// link failures print their message and return 0; edition L's later session
// ends the program on them and sends data records through the word port
// once the board is booted.
#include <cstddef>
#include <cstdint>

namespace gex94 {

constexpr int max_send_bytes = 1024;      // a record's data, action tag included
constexpr int max_receive_bytes = 1040;   // a record's payload from the board
constexpr int min_board_record = 8;       // action tag and one word
constexpr int packet_bytes = 508;         // bulk transfers: bytes per record
constexpr int ack_kept_bytes = 32;
constexpr int outsw_polls = 0x3E800;      // editions D and N
constexpr int outsw_polls_l = 0x100000;   // edition L
constexpr int fail_polls = 40000;

struct LinkState {
    int little_endian = 1;  // host words already in wire order
    int ack = 1;            // the last draw request's acknowledgement is in
    int held_length = 0;    // a data record held in the host-server buffer
    int word_port = 0;      // data records go through the word port (edition L, after the boot)
    int isaction = 0;       // tag of the last host-server request
    int isactions = 0;      // host-server requests served
    std::uint32_t last_length_word = 0;
    int good_sends = 0;     // data records sent whole in byte form
    // Edition L's counts.
    int frame_acks = 0;
    int sends = 0;
    int receives = 0;
};

extern LinkState link_state;
// Room beyond the largest record: a write request's text is ended with a NUL
// after its last byte.
constexpr std::size_t receive_buffer_bytes = max_receive_bytes + 4;
extern std::uint8_t iserver_buffer[receive_buffer_bytes];
extern std::uint8_t ack_buffer[ack_kept_bytes];  // the last acknowledgement's first 32 bytes

// The short text naming the last board operation.
extern char last_operation[256];
void set_last_operation(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// ---- Ports ----------------------------------------------------------------------
void initPorts(int base);
int port_base();
void reset();
void resetLoop();
int outRecord(const void* data, std::size_t count);
int inRecord(void* buffer, std::size_t count);
int outputOrFail(std::uint8_t byte);
int inputOrFail(std::uint8_t* byte);
int inputReady();
// The link base: TRANSPUTER in hexadecimal, 0x150 when unset or unreadable.
int getXputer();
// Writes `bytes` rounded up to whole words to the word port (the rounding is
// zero), then, unless `length_word` is 0, the length word's four bytes to
// data out. 0 when a byte never finds room.
int do_outsw(std::uint32_t length_word, int base, const void* data, std::size_t bytes);

// ---- Records ----------------------------------------------------------------------
// One record into `buffer` (room for `capacity` bytes): its channel, size and
// host-server flag. 0 after a protocol error.
int receive_protocol(int* channel, std::uint8_t* buffer, std::size_t capacity, int* size, int* raw);
// `size` counts the action tag, which the caller put at the start of `data`
// (host-server replies: the reply bytes). More than 1024 bytes is fatal.
int send_protocol(int channel, const void* data, int size, int raw, int serve);
int send_FIFO_protocol(int channel, const void* data, int size, int raw);
// One data record of `size` data bytes.
int hyl_transmit(int action, const void* data, int size, int convert);
// The next data record that is not an acknowledgement: its action, at most
// `capacity` data bytes copied to `dest`, and its full data size.
int hyperloom_receive(int* action, void* dest, std::size_t capacity, int* size);
int frame_ack();
void handle_iserver_stuff();
int iserver_transaction(int channel, std::uint8_t* request, int length);
int draw_complete_poll();
int hyperloom_packetize(int action, const void* data, int bytes, int convert);

// Puts the link state back to its start values (a new boot, or a test). The
// last operation text stays: the boot runs under "init".
void reset_link();

}  // namespace gex94
