#pragma once
// The board session: sends the library's data records, waits for the board's
// replies, serves the board's host-server requests whenever the host sends or
// waits, keeps one frame acknowledgement outstanding and decodes it into the
// last-frame globals. Every failure here ends the program (status 666) after
// its message on the standard output.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lib/link/linkio.h"

namespace hyl {
constexpr std::size_t holding_buffer_bytes = 2048;
constexpr std::size_t frame_ack_data_bytes = 64;
}  // namespace hyl

// The program's one link handle (set by the boot).
extern std::unique_ptr<LinkProtocol> QTV_device;

// Every record from the board lands here; a data record read while serving
// host-server requests stays held (hyl_holding_bytes > 0) until the next input.
extern std::uint8_t hyl_holding_buffer[hyl::holding_buffer_bytes];
extern int hyl_holding_bytes;

extern int gex_frame_replied;  // 1 once the last draw request's acknowledgement is in
extern std::uint8_t frame_ack_data[hyl::frame_ack_data_bytes];

extern std::int32_t __last_cull_time;
extern std::int32_t __last_draw_time;
extern std::int32_t __last_frame_time;
extern std::int32_t __last_raster_time;
extern std::int32_t __last_frame_prims;
extern std::int32_t __last_frame_inst;
extern std::int32_t __last_frame_sect[3];  // the intersection point's three words as they came
extern std::int32_t __last_frame_dcs;
extern std::int32_t __last_frame_geogroup;
extern std::int32_t __last_frame_geom;

extern int pushed_transmits;  // data records since the last draw request
extern int total_sends;
extern int total_rcvs;
extern int isaction;   // tag of the last host-server request
extern int isactions;  // host-server requests served

// Sends one data record (channel 255). noconv 1, or a little-endian host,
// sends the data bytes as they are. A draw request first waits for the
// previous frame's acknowledgement. Returns 1.
int hyperloom_transmit(int action, const void* data, int size, int noconv);

// The first data record that is not a frame acknowledgement: its action, its
// data (the payload after the action tag) copied into `dest`, which has room
// for `capacity` bytes, and their byte count. Acknowledgements met on the way
// are taken in. Returns 1; a reply that does not fit is fatal.
int hyperloom_receive(int* action, void* dest, int* size, std::size_t capacity);

// 1 when the last draw request's acknowledgement is in; wait 1 blocks for it.
int hyperloom_frameack(int wait);

// `bytes` bytes as records of at most 508 data bytes, bytes as they are.
int hyperloom_packetize(int action, const void* data, int bytes);

// The next data record, in hyl_holding_buffer: its action and payload length.
int hyperloom_input(int* action, int* size);

// Serves the host-server requests that wait while no data record is held.
void handle_iserver_stuff();

// Serves one host-server request of `length` bytes (the reply is built over it,
// in a buffer of hyl::holding_buffer_bytes) and sends the reply on `channel`.
// 0 when the request gets no reply.
int iserver_action(int channel, std::uint8_t* request, int length);

// Decodes an acknowledgement's ten host-order words into the last-frame globals.
void crack_frame_ack_data(const std::uint8_t* payload);

namespace hyl {
// Puts every session global back to its start value (a new boot, or a test).
void reset_session();
}  // namespace hyl
