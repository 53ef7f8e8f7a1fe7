/*
 * Carries records between the host and the board over one link, and serves the iserver requests
 * that arrive on that same link in between. Each arrival lands in a single holding buffer; a board
 * record that turns up while the host is only polling is parked there until the next input or
 * frame-ack call takes it. Transmitting polls first, so pending iserver requests are answered
 * before the host sends more. One flag tracks whether a frame acknowledgement is outstanding,
 * which limits the host to one unacknowledged frame. Most link or protocol failures end the
 * program rather than return an error.
 */
#include "lib/link/hyl_comms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/core/build_profile.h"
#include "lib/link/endian.h"
#include "lib/link/iserver_replies.h"
#include "lib/link/last_op.h"
#include "lib/link/record_protocol.h"
#include "platform/exit.h"

// Must be set before any transfer; link() ends the program while it is null.
std::unique_ptr<LinkProtocol> QTV_device;

// Shared by raw iserver requests and board records. The next receive overwrites it, so a payload
// has to be used or copied before then.
std::uint8_t hyl_holding_buffer[hyl::holding_buffer_bytes];
// Payload size, action word included, of a parked board record; 0 means nothing is parked.
int hyl_holding_bytes = 0;

// 0 only while a frame acknowledgement is outstanding. It starts at 1 so that the first frame
// request does not wait.
int gex_frame_replied = 1;
std::uint8_t frame_ack_data[hyl::frame_ack_data_bytes];

// A full decode stores the four times multiplied by 256; builds without it set only
// __last_frame_time, as the unscaled word.
std::int32_t __last_cull_time = 0;
std::int32_t __last_draw_time = 0;
std::int32_t __last_frame_time = 0;
std::int32_t __last_raster_time = 0;
std::int32_t __last_frame_prims = 0;
std::int32_t __last_frame_inst = 0;
std::int32_t __last_frame_sect[3] = {0, 0, 0};
std::int32_t __last_frame_dcs = 0;
std::int32_t __last_frame_geogroup = 0;
std::int32_t __last_frame_geom = 0;

// Records sent since the last frame request, which itself counts as 0.
int pushed_transmits = 0;
int total_sends = 0;
int total_rcvs = 0;
int isaction = 0;
int isactions = 0;

namespace {

[[noreturn]] void fatal(const char* message) {
    std::fputs(message, stdout);
    platform::program_exit(666);
}

LinkProtocol* link() {
    if (!QTV_device) fatal("ERROR : board link not open\n");
    return QTV_device.get();
}

// A nonzero `raw` marks an iserver request, zero a board record whose first word is its action.
int receive_into_holding(int* channel, int* size, int* raw) {
    return receive_protocol(link(), channel, hyl_holding_buffer, hyl::max_receive_payload, size, raw);
}

[[noreturn]] void too_short(int size) {
    std::printf("ERROR : hyperloom received only %d bytes\n", size);
    platform::program_exit(666);
}

int action_of_held() { return static_cast<int>(hyl::host_word(hyl_holding_buffer)); }

void dump_holding(int size) {
    for (int i = 0; i < size; ++i) std::printf(" 0x%x\n", hyl_holding_buffer[i]);
}

// Takes in the acknowledgement in the holding buffer (payload of `size` bytes).
// `waiting` says whether the host was waiting for it rather than for a reply.
void take_frame_ack(int size, bool waiting) {
    // The payload size counts the 4-byte action word, which is not part of the acknowledgement
    // data.
    const int data = size - 4;
    if (data != hyl::frame_ack_bytes) {
        std::printf("gex error - frame ack of %d bytes, expected %d\n", data, hyl::frame_ack_bytes);
        platform::program_exit(666);
    }
    const hyl::AckHandling& handling = hyl::ack_handling[gex::index_of(gex::current_build())];
    std::memcpy(frame_ack_data, hyl_holding_buffer + 4, static_cast<std::size_t>(handling.kept_bytes));
    // Without full decode, an acknowledgement met while waiting for another reply leaves
    // __last_frame_time unchanged.
    if (handling.full_decode)
        crack_frame_ack_data(frame_ack_data);
    else if (waiting)
        __last_frame_time = static_cast<std::int32_t>(hyl::host_word(frame_ack_data + 8));
    gex_frame_replied = 1;
}

// Callback for the iserver code: answers go out raw and without word conversion, unlike board
// records.
int reply(int channel, const std::uint8_t* bytes, int size) {
    return send_protocol(link(), channel, bytes, 0, size, 1, 1);
}

}  // namespace

// Returns 0 for a bad length, an unknown tag or a failed answer, and both callers treat that as
// fatal. An exit request does not return.
int iserver_action(int channel, std::uint8_t* request, int length) {
    ++isactions;
    if (length < 1 || static_cast<std::size_t>(length) >= hyl::holding_buffer_bytes) {
        std::printf("iserver_transaction, request of %d bytes in %s\n", length, last_op);
        return 0;
    }
    isaction = request[0];
    if (isaction == hyl::iserver::tag_exit) fatal("i860 has unexpectedly exited\n");
    // The test is whether the tag was recognised, not whether serving succeeded; a recognised
    // request that failed still returns its own 0 here.
    if (const auto served = hyl::serve_iserver_request(channel, request, length, last_op, reply)) return *served;
    std::printf("iserver_transaction, unexpected tag (%d) in %s\n", isaction, last_op);
    return 0;
}

void handle_iserver_stuff() {
    // Stops as soon as a record is parked, since another receive would overwrite it. With no input
    // waiting it returns at once.
    while (hyl_holding_bytes == 0 && protocol_control(link(), hyl::link_input_test)) {
        int channel = 0, size = 0, raw = 0;
        if (!receive_into_holding(&channel, &size, &raw)) {
            std::printf("ERROR : rcv_protocol fail during iserver handling, xmits=%d\n", pushed_transmits);
            platform::program_exit(666);
        }
        if (!raw) {
            // A held record is taken later without another look, so it is
            // checked now: an empty one would otherwise vanish.
            if (size < hyl::min_board_payload) too_short(size);
            hyl_holding_bytes = size;
            break;
        }
        hyl_holding_bytes = 0;
        if (!iserver_action(channel, hyl_holding_buffer, size))
            fatal("ERROR : iserver transaction failed to transmit response\n");
    }
}

// Blocks until a board record is available, taking a parked one first so that arrival order is
// kept. The payload stays in the holding buffer for the caller to read.
int hyperloom_input(int* action, int* size) {
    handle_iserver_stuff();
    if (hyl_holding_bytes) {
        *action = action_of_held();
        *size = hyl_holding_bytes;
        // Only the count is cleared; the bytes remain valid until the next receive.
        hyl_holding_bytes = 0;
        return 1;
    }
    int channel = 0, length = 0, raw = 0;
    for (;;) {
        if (!receive_into_holding(&channel, &length, &raw)) fatal("ERROR : hyperloom_receive timed out\n");
        if (!raw) break;
        if (!iserver_action(channel, hyl_holding_buffer, length))
            fatal("ERROR : hyperloom_receive failed during iserver processing\n");
    }
    if (length < hyl::min_board_payload) too_short(length);
    *action = action_of_held();
    *size = length;
    return 1;
}

// Waits for a reply and copies its data without the action word, so a 24-byte payload gives a
// `size` of 20. Frame acknowledgements that arrive first are absorbed on the way.
int hyperloom_receive(int* action, void* dest, int* size, std::size_t capacity) {
    ++total_rcvs;
    for (;;) {
        int got = 0, length = 0;
        hyperloom_input(&got, &length);
        if (got == hyl::frame_ack_action) {
            if (gex_frame_replied) fatal("gex internal error - 2 frame acks received!\n");
            take_frame_ack(length, false);
            continue;
        }
        const int data = length - 4;
        if (static_cast<std::size_t>(data) > capacity) {
            std::printf("ERROR : hyperloom reply of %d bytes to action %d, room for %zu\n", data, got, capacity);
            platform::program_exit(666);
        }
        std::memcpy(dest, hyl_holding_buffer + 4, static_cast<std::size_t>(data));
        *action = got;
        *size = data;
        return 1;
    }
}

// Returns 1 when no acknowledgement is outstanding any more, or 0 if `wait` is zero and none has
// arrived. Any other record found here is fatal, so outstanding replies must be collected
// beforehand.
int hyperloom_frameack(int wait) {
    if (gex_frame_replied) return 1;
    handle_iserver_stuff();
    if (hyl_holding_bytes) {
        const int size = hyl_holding_bytes;
        if (action_of_held() == hyl::frame_ack_action) {
            hyl_holding_bytes = 0;
            take_frame_ack(size, true);
            return 1;
        }
        std::printf("gex error - unsolicited input during frame ack - data ..\n");
        if (action_of_held() == 29) std::printf("flush artic??\n");
        dump_holding(size);
        platform::program_exit(666);
    }
    if (!wait) return 0;
    int action = 0, size = 0;
    hyperloom_input(&action, &size);
    if (action == hyl::frame_ack_action) {
        take_frame_ack(size, true);
        return 1;
    }
    if (action == 29) std::printf("flush artic??\n");
    std::printf("gex error - unsolicited input during frame ack - %d bytes\n", size);
    dump_holding(size);
    platform::program_exit(666);
}

int hyperloom_transmit(int action, const void* data, int size, int noconv) {
    handle_iserver_stuff();
    // A frame request carries the same action as its acknowledgement. The previous one must be in
    // before the flag is cleared, or two would be outstanding.
    if (action == hyl::frame_ack_action) {
        if (!gex_frame_replied) hyperloom_frameack(1);
        gex_frame_replied = 0;
        // The increment below brings this to 0.
        pushed_transmits = -1;
    }
    ++pushed_transmits;
    ++total_sends;
    if (!send_protocol(link(), hyl::data_channel, data, action, size, 0, noconv || gex_little_endian))
        fatal("ERROR : send_protocol failed during hyl_transmit\n");
    return 1;
}

// Splits data into records that all carry the same action, sent without conversion. With packets
// of P bytes, 2P + 4 bytes go as P, P and 4; an exact multiple ends on a full packet, and zero
// bytes send nothing yet return 1.
int hyperloom_packetize(int action, const void* data, int bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (bytes > hyl::packet_data_bytes) {
        if (!hyperloom_transmit(action, p, hyl::packet_data_bytes, 1)) return 0;
        p += hyl::packet_data_bytes;
        bytes -= hyl::packet_data_bytes;
    }
    if (bytes > 0 && !hyperloom_transmit(action, p, bytes, 1)) return 0;
    return 1;
}

void crack_frame_ack_data(const std::uint8_t* payload) {
    std::array<std::uint32_t, hyl::frame_ack_words> w{};
    for (int i = 0; i < hyl::frame_ack_words; ++i) w[static_cast<std::size_t>(i)] = hyl::host_word(payload + 4 * i);
    const hyl::FrameAck ack = hyl::decode_frame_ack(w);
    // A decoded time of 2 is stored as 512; the cast drops any fraction left after scaling.
    __last_cull_time = static_cast<std::int32_t>(ack.cull_time * 256);
    __last_draw_time = static_cast<std::int32_t>(ack.draw_time * 256);
    __last_frame_time = static_cast<std::int32_t>(ack.frame_time * 256);
    __last_raster_time = static_cast<std::int32_t>(ack.raster_time * 256);
    __last_frame_prims = ack.prims;
    __last_frame_inst = ack.instance;
    // With instance 0 the hit fields are cleared but __last_frame_sect keeps its earlier values,
    // so check __last_frame_inst before reading it.
    if (ack.instance != 0) {
        __last_frame_dcs = ack.dcs;
        __last_frame_geogroup = ack.geogroup;
        __last_frame_geom = ack.geometry;
        for (int i = 0; i < 3; ++i) __last_frame_sect[i] = ack.sect[static_cast<std::size_t>(i)];
    } else {
        __last_frame_dcs = 0;
        __last_frame_geogroup = 0;
        __last_frame_geom = 0;
    }
}

namespace hyl {

// Leaves the link itself open. Dropping the parked record and marking the frame as replied keeps
// the next session from waiting on an acknowledgement owed to the old one.
void reset_session() {
    hyl_holding_bytes = 0;
    gex_frame_replied = 1;
    std::memset(frame_ack_data, 0, sizeof frame_ack_data);
    __last_cull_time = __last_draw_time = __last_frame_time = __last_raster_time = 0;
    __last_frame_prims = __last_frame_inst = 0;
    __last_frame_sect[0] = __last_frame_sect[1] = __last_frame_sect[2] = 0;
    __last_frame_dcs = __last_frame_geogroup = __last_frame_geom = 0;
    pushed_transmits = total_sends = total_rcvs = 0;
    isaction = isactions = 0;
    good_sends = 0;
    last_length_word = 0;
}

}  // namespace hyl
