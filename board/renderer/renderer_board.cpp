/*
 * Plays the renderer board at the far end of a link adapter: it takes the host's bytes, checks
 * them against the protocol and answers from its own records. Bytes form packets, a 4-byte length
 * packet and the packet after it form a message, and a message is either boot data or a command
 * that changes twin_. A reset starts raw boot, the host's look for input ends it, and the start-up
 * requests go out one by one before commands are due. Breaches are recorded, not thrown. Replies,
 * acknowledgements and host-server requests share one exit, which queues them while an
 * acknowledgement is withheld.
 */
#include "board/renderer/renderer_board.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace board::renderer {
namespace {

// Length low byte, length high byte, destination, source, type, reserved.
constexpr std::size_t header_bytes = 6;
constexpr std::uint8_t command_channel = 255;
constexpr std::uint8_t host_source = 1;
// Image sizes with the leading id word included. They must stay multiples of four, because reads
// send the images word by word: 45, 67, 16 and 30 words.
constexpr std::size_t instance_bytes = 180, view_bytes = 268, light_bytes = 64, material_bytes = 120;
constexpr std::size_t max_pixels = 127;  // a reply stays within 512 bytes
constexpr char read_text_reply[] = "QOB renderer ready";

// Appends least significant byte first whatever the machine's own order: 0x01020304 goes out as 04
// 03 02 01.
void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_float(Bytes& out, float v) { put32(out, std::bit_cast<std::uint32_t>(v)); }
// The position counts words, not bytes, and the four bytes must already exist: word 38 overwrites
// bytes 152 to 155. Callers therefore resize the record first.
void set32(Bytes& out, std::size_t word, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[4 * word + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

Bytes identity_words() {
    Bytes m;
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix.
    for (int i = 0; i < 16; ++i) put_float(m, i % 5 == 0 ? 1.0f : 0.0f);
    return m;
}

// Defaults of a new record. Words whose meaning is the board's own hold their
// byte offset, so a test can see that the host carried them back and forth.
Bytes default_instance(std::uint32_t id) {
    // The id takes bytes 0 to 3 and the two matrices bytes 4 to 131; resizing then zeroes the
    // rest. Words 40 to 42 stay zero, which matches an instance without nest, link or parent, so a
    // new record written back unchanged passes the pointer check of command 3.
    Bytes b;
    put32(b, id);
    const Bytes m = identity_words();
    b.insert(b.end(), m.begin(), m.end());
    b.insert(b.end(), m.begin(), m.end());
    b.resize(instance_bytes, 0);
    // Offsets become word indices here, so 136 lands in word 34 and holds the value 136.
    for (std::size_t offset : {136u, 144u, 148u, 176u}) set32(b, offset / 4, static_cast<std::uint32_t>(offset));
    set32(b, 152 / 4, 1);  // drawn
    return b;
}

Bytes default_view(std::uint32_t id) {
    Bytes b;
    put32(b, id);
    const Bytes m = identity_words();
    b.insert(b.end(), m.begin(), m.end());
    b.insert(b.end(), m.begin(), m.end());
    b.resize(view_bytes, 0);
    // Sixteen words, 46 to 61, get their own offset as value; the bytes around them stay zero.
    for (std::size_t offset = 184; offset <= 244; offset += 4) set32(b, offset / 4, static_cast<std::uint32_t>(offset));
    return b;
}

Bytes default_light(std::uint32_t id) {
    Bytes b(light_bytes, 0);
    set32(b, 0, id);
    // With words 1 and 2 left at zero this makes the vector (0, 0, -1).
    set32(b, 3, bits(-1.0f));  // pointing down z
    for (int i = 9; i < 12; ++i) set32(b, static_cast<std::size_t>(i), bits(1.0f));
    return b;
}

Bytes default_material(std::uint32_t id) {
    Bytes b(material_bytes, 0);
    set32(b, 0, id);
    for (int i = 1; i <= 3; ++i) set32(b, static_cast<std::size_t>(i), bits(1.0f));
    set32(b, 6, bits(1.0f));  // opaque
    return b;
}

// Stops at the first zero byte or at the end of the bytes, so text without a terminator is read
// without overrunning, and a start past the end gives an empty string.
std::string text_at(const Bytes& bytes, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < bytes.size() && bytes[i]; ++i) s += static_cast<char>(bytes[i]);
    return s;
}

// Clamping comes first so that values outside 0 to 1 cannot wrap in the narrow type. Rounding is
// to nearest: 0.5 gives 127.5 and so 128.
std::uint8_t colour_byte(float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); }

}  // namespace

// Only a reference to the adapter is kept, so the adapter must outlive the board. The three
// start-up requests are prepared here but not sent until raw boot ends.
RendererBoard::RendererBoard(LinkAdapter& adapter) : adapter_(adapter) {
    adapter_.attach(this);
    startup_ = {iserver::id(board_process), iserver::command_line(board_process), iserver::flush(1, board_process)};
}

// Detaching keeps the adapter from calling into a destroyed board.
RendererBoard::~RendererBoard() { adapter_.attach(nullptr); }

// Goes straight to the command phase without reset, boot image or start-up requests. Framing is
// cleared so that the next byte is the first of a header.
void RendererBoard::start_running() {
    clear_framing();
    phase_ = Phase::running;
}

// Drops a partial header, a partial payload and a length still waiting for its second packet.
// Clearing only some of them would make later bytes be read at the wrong place in the stream.
void RendererBoard::clear_framing() {
    header_.clear();
    packet_.reset();
    announced_.reset();
}

// The pointers lead into messages_, which the board owns, so nothing is copied. Messages taken
// while keep_messages_ was off are not found. Data of an i860 segment is logged too, and its code
// is merely its first word.
std::vector<const Message*> RendererBoard::messages_of(int code) const {
    std::vector<const Message*> out;
    for (const Message& m : messages_)
        if (m.code == code) out.push_back(&m);
    return out;
}

// Only records the breach; the caller decides whether to go on. The trace line must come before
// the move, which empties the text.
void RendererBoard::violation(std::string text) {
    trace_.line("violation: %s", text.c_str());
    violations_.push_back(std::move(text));
}

// ---- Knobs -----------------------------------------------------------------------

void RendererBoard::set_ack_mode(AckMode mode, int delay_messages) {
    ack_mode_ = mode;
    ack_delay_ = delay_messages;
}

// holding_ has to drop first, or emit_packet would queue the acknowledgements behind the very
// traffic that waits for them. They go out next, and the held packets last, which restores command
// order.
void RendererBoard::release_acks() {
    holding_ = false;
    while (acks_owed_ > 0) send_ack();
    flush_held();
}

// The request waits until a reply or acknowledgement reaches the chosen point; each entry is used
// once.
void RendererBoard::inject_iserver(IserverRequest request, InjectAt at) {
    injections_.push_back({std::move(request), at});
}

void RendererBoard::send_iserver_now(IserverRequest request) { emit_request(std::move(request)); }

// Holds for one answer with this code and is then forgotten. A second call for the same code
// replaces the first. Acknowledgements look here under render_code.
void RendererBoard::fault_next_reply(int code, ReplyFault fault) { faults_[code] = fault; }

// From now on a text object line containing the word is answered with this text instead of an
// acceptance. An empty word switches the refusal off.
void RendererBoard::refuse_object_lines(std::string word, std::string reply_text) {
    refuse_word_ = std::move(word);
    refuse_text_ = std::move(reply_text);
}

// Skips framing, and also the queue of held packets, so these bytes overtake anything withheld.
void RendererBoard::send_raw_bytes(const Bytes& bytes) { to_host(bytes); }

// ---- Adapter events --------------------------------------------------------------

void RendererBoard::on_reset() {
    // Boot bytes and half-read packets are dropped, since the host starts its stream anew. The
    // records in twin_ and the list of violations are kept across resets.
    ++resets_;
    phase_ = Phase::raw_boot;
    boot_bytes_.clear();
    clear_framing();
    trace_.line("reset");
}

void RendererBoard::on_input_status_read() {
    // Status reads in other phases mean nothing here, so the host may poll as often as it likes.
    if (phase_ != Phase::raw_boot) return;
    // A raw image has no end marker: the host looking for input ends it.
    trace_.line("raw boot of %zu bytes ends", boot_bytes_.size());
    // The phase must change before the request is sent, because the host's reply asks for the next
    // one only in the start-up phase.
    phase_ = Phase::startup;
    startup_next_ = 0;
    next_startup_request();
}

// Sends one request per call. It is called once when raw boot ends and again from
// take_iserver_reply, so a request leaves only after a reply has come in. With three requests the
// fourth call finds none left and opens the command phase.
void RendererBoard::next_startup_request() {
    if (startup_next_ >= startup_.size()) {
        phase_ = Phase::running;
        trace_.line("start-up done");
        return;
    }
    emit_request(startup_[startup_next_++]);
}

void RendererBoard::on_word(std::uint16_t) { violation("word port written: this board takes bytes only"); }

// The phase decides what a byte is: an error before the first reset, image data during raw boot,
// and packet framing afterwards.
void RendererBoard::on_byte(std::uint8_t value) {
    if (phase_ == Phase::off) {
        // A run of early bytes is reported once, as long as no other violation comes in between.
        if (violations_.empty() || violations_.back() != "bytes before the first reset")
            violation("bytes before the first reset");
        return;
    }
    if (phase_ == Phase::raw_boot) {
        boot_bytes_.push_back(value);
        return;
    }
    if (!packet_) {
        header_.push_back(value);
        if (header_.size() < header_bytes) return;
        Packet p;
        // Low byte first: header bytes B4 00 announce 180 payload bytes.
        p.length = static_cast<std::uint16_t>(header_[0] | (header_[1] << 8));
        p.destination = header_[2];
        p.source = header_[3];
        p.type = header_[4];
        p.reserved = header_[5];
        header_.clear();
        packet_ = std::move(p);
        // An empty packet is complete with its header; waiting for a payload byte would swallow
        // the first byte of the next header. The exchange clears packet_ before the packet is
        // handled, so framing is ready for a new header whatever the handler does.
        if (packet_->length == 0) take_packet(*std::exchange(packet_, std::nullopt));
        return;
    }
    packet_->payload.push_back(value);
    if (packet_->payload.size() == packet_->length) take_packet(*std::exchange(packet_, std::nullopt));
}

// ---- What the host sends ---------------------------------------------------------

void RendererBoard::take_packet(Packet packet) {
    if (packet.reserved != 0) violation("packet with reserved byte " + std::to_string(packet.reserved));
    // Type 0 is host-server traffic. It is routed before the message checks and leaves announced_
    // alone, so a reply may come between the two packets of a message.
    if (packet.type == 0) {
        take_iserver_reply(packet);
        return;
    }
    // Wrong addressing is noted but the packet is still used, which keeps the pairing of packets
    // in step.
    if (packet.destination != command_channel || packet.source != host_source || packet.type != 3)
        violation("message packet to " + std::to_string(packet.destination) + " from " +
                  std::to_string(packet.source) + " of type " + std::to_string(packet.type));
    if (!announced_) {
        // A first packet of another size leaves announced_ empty, so the following packet is again
        // taken as an announcement.
        if (packet.length != 4) {
            violation("micropacket of " + std::to_string(packet.length) + " bytes");
            return;
        }
        announced_ = word_at(packet.payload, 0);
        return;
    }
    // The announcement is used up even when the sizes disagree. After a mismatch the payload is
    // dropped and the next packet counts as a new announcement. In the good case an announced 180
    // is followed by a packet of 180 bytes, which becomes one message.
    const std::uint32_t announced = *std::exchange(announced_, std::nullopt);
    if (packet.length != announced) {
        violation("megapacket of " + std::to_string(packet.length) + " bytes after a micropacket of " +
                  std::to_string(announced));
        return;
    }
    take_message(std::move(packet.payload));
}

void RendererBoard::take_iserver_reply(const Packet& packet) {
    trace_.line("host> host-server reply of %u bytes to %u", packet.length, packet.destination);
    // Replies carry no request number, so they are matched by order: the oldest unanswered request
    // gets this one.
    auto it = std::find_if(exchanges_.begin(), exchanges_.end(), [](const Exchange& e) { return !e.answered; });
    if (it == exchanges_.end()) {
        violation("host-server reply without a request");
        return;
    }
    it->answered = true;
    it->destination = packet.destination;
    it->reply = packet.payload;
    if (awaiting_replies_) --awaiting_replies_;
    // The reply must go back to the process that asked. A wrong address is noted, yet the request
    // still counts as answered.
    if (packet.destination != it->request.channel)
        violation("host-server reply to " + std::to_string(packet.destination) + " for a request of process " +
                  std::to_string(it->request.channel));
    if (phase_ == Phase::startup) next_startup_request();
}

void RendererBoard::take_message(Bytes bytes) {
    Message m;
    // The index counts every message taken, so it keeps rising even when messages are not stored.
    m.index = received_++;
    m.code = static_cast<int>(word_at(bytes, 0));
    m.bytes = std::move(bytes);
    if (phase_ == Phase::startup) violation("message before the start-up requests were answered");
    // While a segment is incomplete the message is raw data, and its first word may look like any
    // code. That is why the remaining count is tested before the code.
    if (segment_left_ > 0 || m.code == jtc_packet || m.code == i860_header || m.code == i860_text) {
        take_boot_message(m);
    } else {
        const CommandInfo* info = command_info(m.code);
        trace_.line("host> %s (%d), %zu bytes", info ? std::string(info->name).c_str() : "unknown", m.code,
                    m.bytes.size());
        take_command(m);
    }
    // Stored last because the handlers above still read the message; the move hands its bytes to
    // the log.
    if (keep_messages_) messages_.push_back(std::move(m));
}

// Collects boot data in two ways: raw segment bytes while a header's sizes are unfilled, otherwise
// one of three coded messages. The header sets up the counters that make the following messages
// count as data.
void RendererBoard::take_boot_message(const Message& m) {
    if (segment_left_ > 0) {
        // A message may hold at most 512 bytes and may not run past its segment. Surplus bytes are
        // noted but still stored in the current segment, not passed on to the next.
        if (m.bytes.size() > 512 || m.bytes.size() > segment_left_)
            violation("i860 segment message of " + std::to_string(m.bytes.size()) + " bytes");
        Bytes& segment = segments_[segment_index_];
        segment.insert(segment.end(), m.bytes.begin(), m.bytes.end());
        segment_messages_.push_back(m.bytes.size());
        // The minimum keeps the unsigned count from wrapping below zero when a message is too
        // long.
        segment_left_ -= std::min(segment_left_, m.bytes.size());
        while (segment_left_ == 0 && ++segment_index_ < 3) segment_left_ = i860_header_[segment_index_];
        trace_.line("host> i860 segment data, %zu bytes", m.bytes.size());
        return;
    }
    switch (m.code) {
    case jtc_packet: {
        // Bit 31 must be set. The remaining bits shifted right by two give the link number:
        // 0x80000008 is link 2. The second word counts the data bytes after the 12-byte head, so
        // 100 data bytes make a message of 112.
        const std::uint32_t link_word = m.word(1);
        const std::uint32_t n = m.word(2);
        if ((link_word & 0x80000000u) == 0 || n + 12 != m.bytes.size())
            violation("JTC packet of " + std::to_string(m.bytes.size()) + " bytes announcing " + std::to_string(n));
        Bytes& data = jtc_[static_cast<int>((link_word & 0x7FFFFFFFu) >> 2)];
        // The minimum keeps the start of the copy inside a message shorter than its head. Packets
        // for the same link are joined in order of arrival.
        data.insert(data.end(), m.bytes.begin() + std::min<std::size_t>(12, m.bytes.size()), m.bytes.end());
        trace_.line("host> JTC packet for link %u, %u bytes", (link_word & 0x7FFFFFFFu) >> 2, n);
        return;
    }
    case i860_text:
        i860_texts_.push_back(text_at(m.bytes, 4));
        // Four bytes of code plus one terminating zero. A missing terminator or bytes after it
        // make the sizes differ.
        if (m.bytes.size() != i860_texts_.back().size() + 5) violation("i860 text message of the wrong size");
        trace_.line("host> i860 text \"%s\"", i860_texts_.back().c_str());
        return;
    case i860_header:
        if (m.bytes.size() != 40) violation("i860 header message of " + std::to_string(m.bytes.size()) + " bytes");
        i860_header_.clear();
        // Seven words follow the code, and the first three are the segment sizes. A new header
        // discards the segments of an earlier one.
        for (std::size_t i = 1; i <= 7; ++i) i860_header_.push_back(m.word(i));
        segments_.assign(3, {});
        segment_messages_.clear();
        segment_index_ = 0;
        // Empty segments are skipped, since no message would come to complete them. With sizes
        // 100, 0 and 50 the first has 100 bytes left; once they are in, the index passes 1 and
        // stops at 2 with 50 left. Three zero sizes leave nothing to wait for.
        segment_left_ = i860_header_[0];
        while (segment_left_ == 0 && ++segment_index_ < 3) segment_left_ = i860_header_[segment_index_];
        trace_.line("host> i860 header, segments %u %u %u", i860_header_[0], i860_header_[1], i860_header_[2]);
        return;
    default:
        return;
    }
}

// The size comes from the command table unless the message itself fixes it. A false result means
// the command must not be carried out, as answer() reads at fixed offsets.
bool RendererBoard::check_size(const Message& m, const CommandInfo* info) {
    std::size_t expected = info->bytes;
    switch (m.code) {
    case 28:
    case 56:
    // Code, count and then that many words: a count of 3 makes 20 bytes.
    case 31: expected = 8 + 4 * static_cast<std::size_t>(m.word(1)); break;
    case 40:
    case 41:
    // Code, text and a terminating zero: a 7-letter line makes 12 bytes.
    case 42: expected = 5 + text_at(m.bytes, 4).size(); break;
    default: break;
    }
    // An expected size of zero means that the table sets none, so any length passes.
    if (expected == 0 || m.bytes.size() == expected) return true;
    violation(std::string(info->name) + " of " + std::to_string(m.bytes.size()) + " bytes, expected " +
              std::to_string(expected));
    return false;
}

// Watches that the host does not run too far ahead of a render it has not seen acknowledged. It
// runs before the command is carried out, so a render starts a new count at zero and only the
// commands after it are counted.
void RendererBoard::count_for_flow(const Message& m) {
    if (render_unread_) {
        // What was sent less what still waits in the adapter is what the host has read. If the
        // acknowledgement ended at byte 500, and 520 were sent with 30 pending, the host has read
        // 490 and the render still counts as unread.
        const std::uint64_t consumed = bytes_sent_ - adapter_.pending_to_host();
        if (acks_owed_ == 0 && ack_end_ > 0 && consumed >= ack_end_) {
            // Testing for equality reports the excess once per render rather than for each further
            // command.
            render_unread_ = false;
        } else if (++behind_render_ == command_capacity + 1) {
            violation("more than " + std::to_string(command_capacity) +
                      " commands behind an unread acknowledgement");
        }
    }
    if (m.code == render_code) {
        render_unread_ = true;
        behind_render_ = 0;
    }
}

// Order matters here: flow is counted first, a delayed acknowledgement that has come due leaves
// next, and only then is the command checked, carried out and answered.
void RendererBoard::take_command(const Message& m) {
    const CommandInfo* info = command_info(m.code);
    if (!info) {
        violation("unknown command " + std::to_string(m.code));
        return;
    }
    count_for_flow(m);
    // With a delay of 2 the first command after a render lowers the count to 1 and the second to
    // 0, so the acknowledgement leaves before that second command takes effect.
    if (ack_mode_ == AckMode::delayed && acks_owed_ > 0 && --ack_countdown_ <= 0) send_ack();
    if (!check_size(m, info)) {
        // A host waiting for this answer would block without one, so a refused command still
        // yields its code and a zero.
        if (info->waits) reply(m.code, {static_cast<std::uint32_t>(m.code), 0});
        return;
    }
    std::vector<std::uint32_t> words = answer(m);
    // A render is answered by an acknowledgement instead of a reply, so the words are dropped. The
    // debt is counted before the mode is looked at, because send_ack takes it off again.
    if (m.code == render_code) {
        ++twin_.renders;
        ++acks_owed_;
        if (ack_mode_ == AckMode::immediate) send_ack();
        if (ack_mode_ == AckMode::delayed) ack_countdown_ = ack_delay_;
        // From here on everything sent through emit_packet is queued until release_acks is called.
        if (ack_mode_ == AckMode::withheld) holding_ = true;
        return;
    }
    if (info->waits) reply(m.code, words);
}

// Vertices belong to the part opened last. Null means that there is none, and the violation is
// already recorded under the given name.
TwinPart* RendererBoard::current_part(const char* what) {
    if (!building_object_) {
        violation(std::string(what) + " outside a binary object");
        return nullptr;
    }
    auto& parts = twin_.objects[*building_object_].parts;
    if (parts.empty()) {
        violation(std::string(what) + " before any opening");
        return nullptr;
    }
    return &parts.back();
}

// Walks the chain of links in a loop and descends into each nest, so recursion is only as deep as
// the nesting. The links of the root itself go too: a root with one nested and one linked instance
// counts 3. A zero or unknown id ends the chain.
void RendererBoard::delete_tree(std::uint32_t root, int& deleted) {
    while (root) {
        auto it = twin_.instances.find(root);
        if (it == twin_.instances.end()) return;
        delete_tree(it->second.nest, deleted);
        // Must be read before the erase, which destroys the record that holds it.
        const std::uint32_t next = it->second.link;
        twin_.instances.erase(it);
        ++deleted;
        root = next;
    }
}

// Codes 21 and 22 attach and detach by link, 23 and 24 by nest. Both ends are kept in step: the
// slot of the parent names the child, and the child names the parent. Along a chain of links the
// parent is therefore the instance just before.
void RendererBoard::edit_instance_tree(const Message& m) {
    auto find = [&](std::uint32_t id) -> TwinInstance* {
        auto it = twin_.instances.find(id);
        if (it != twin_.instances.end()) return &it->second;
        violation("unknown instance " + std::to_string(id) + " in " + std::string(command_info(m.code)->name));
        return nullptr;
    };
    const bool is_link = m.code == 21 || m.code == 22;
    if (m.code == 21 || m.code == 23) {
        // Both are looked up before either is tested, so two unknown ids give two violations.
        TwinInstance* parent = find(m.word(1));
        TwinInstance* child = find(m.word(2));
        if (!parent || !child) return;
        std::uint32_t& slot = is_link ? parent->link : parent->nest;
        // One slot holds one child and a child has one parent, and neither is replaced silently.
        // After nesting 4 in 3, nesting 5 in 3 is refused until 4 is detached.
        if (slot || child->parent || parent == child) {
            violation(std::string(command_info(m.code)->name) + " of " + std::to_string(child->id) + " onto " +
                      std::to_string(parent->id) + ", which is taken");
            return;
        }
        slot = child->id;
        child->parent = parent->id;
        return;
    }
    // Detaching names only the child; its stored parent leads to the slot. A child attached by
    // nest cannot be detached as a link, because the link slot does not hold its id.
    TwinInstance* child = find(m.word(1));
    if (!child) return;
    auto parent = twin_.instances.find(child->parent);
    std::uint32_t* slot = nullptr;
    if (parent != twin_.instances.end()) slot = is_link ? &parent->second.link : &parent->second.nest;
    if (!slot || *slot != child->id) {
        violation(std::string(command_info(m.code)->name) + " of " + std::to_string(child->id) + ", not attached so");
        return;
    }
    *slot = 0;
    child->parent = 0;
}

// Carries out one command on twin_ and returns the words of its answer. The list matters only to
// commands that wait for a reply, so the others return it empty. An accepted command answers with
// its own code first, except for record reads, which return the bare image. An unknown id is
// recorded as a violation.
std::vector<std::uint32_t> RendererBoard::answer(const Message& m) {
    const auto code = static_cast<std::uint32_t>(m.code);
    const std::uint32_t id = m.word(1);
    auto record_of = [&](std::map<std::uint32_t, TwinRecord>& kind, const char* what) -> TwinRecord* {
        auto it = kind.find(id);
        if (it != kind.end()) return &it->second;
        violation(std::string("unknown ") + what + " " + std::to_string(id));
        return nullptr;
    };
    // Skips code and id. The message must hold at least 8 + size bytes.
    auto body = [&](std::size_t size) { return Bytes(m.bytes.begin() + 8, m.bytes.begin() + 8 + size); };
    switch (m.code) {
    case 0: {
        const std::uint32_t n = new_id();
        twin_.instances[n] = {n, default_instance(n), 0, 0, 0, 0};
        return {code, n};
    }
    case 4:
    case 8:
    case 46: {
        const std::uint32_t n = new_id();
        auto& kind = m.code == 4 ? twin_.views : m.code == 8 ? twin_.lights : twin_.materials;
        kind[n] = {n, m.code == 4 ? default_view(n) : m.code == 8 ? default_light(n) : default_material(n), 0};
        return {code, n};
    }
    case 15: {
        const std::uint32_t n = new_id();
        twin_.scenes[n] = true;
        return {code, n};
    }
    case 1: {
        auto it = twin_.instances.find(id);
        if (it == twin_.instances.end()) {
            violation("unknown instance " + std::to_string(id) + " deleted");
            return {code, 0};
        }
        // An instance should be detached first. It is deleted all the same, and neighbours that
        // still name it are not changed.
        if (it->second.parent || it->second.nest || it->second.link)
            violation("instance " + std::to_string(id) + " deleted while attached");
        twin_.instances.erase(it);
        return {code, id};
    }
    case 5:
    case 9:
    case 49: {
        auto& kind = m.code == 5 ? twin_.views : m.code == 9 ? twin_.lights : twin_.materials;
        if (!record_of(kind, m.code == 5 ? "view" : m.code == 9 ? "light" : "material")) return {code, 0};
        kind.erase(id);
        return {code, id};
    }
    case 16:
        if (!twin_.scenes.erase(id)) violation("unknown scene " + std::to_string(id) + " deleted");
        // Keeps the current scene from naming a deleted one.
        if (twin_.current_scene == id) twin_.current_scene = 0;
        return {code, id};
    case 17:
        if (!twin_.scenes.count(id)) violation("unknown scene " + std::to_string(id) + " set");
        twin_.current_scene = id;
        return {};
    case 2: {
        auto it = twin_.instances.find(id);
        if (it == twin_.instances.end()) {
            violation("unknown instance " + std::to_string(id) + " read");
            // The reply keeps its full length for an unknown id, so the host still gets the number
            // of bytes it expects.
            return std::vector<std::uint32_t>(instance_bytes / 4, 0);
        }
        std::vector<std::uint32_t> words;
        for (std::size_t i = 0; i < instance_bytes / 4; ++i) words.push_back(word_at(it->second.image, i));
        return words;
    }
    case 6:
    case 10:
    case 48: {
        auto& kind = m.code == 6 ? twin_.views : m.code == 10 ? twin_.lights : twin_.materials;
        const std::size_t size = m.code == 6 ? view_bytes : m.code == 10 ? light_bytes : material_bytes;
        TwinRecord* r = record_of(kind, m.code == 6 ? "view" : m.code == 10 ? "light" : "material");
        std::vector<std::uint32_t> words(size / 4, 0);
        if (r)
            for (std::size_t i = 0; i < size / 4; ++i) words[i] = word_at(r->image, i);
        return words;
    }
    case 3: {
        auto it = twin_.instances.find(id);
        if (it == twin_.instances.end()) {
            violation("unknown instance " + std::to_string(id) + " written");
            return {};
        }
        TwinInstance& t = it->second;
        t.image = body(instance_bytes);
        ++t.writes;
        if (word_at(t.image, 0) != id) violation("instance " + std::to_string(id) + " written with another id");
        // The pointer words must name the records that link and nest built.
        const std::uint32_t nest = word_at(t.image, 40), link = word_at(t.image, 41), parent = word_at(t.image, 42);
        // The board keeps its own nest, link and parent beside the image and trusts those: the
        // written words are compared and never adopted as structure. If 4 was nested in 3, an
        // image of 3 must carry 4 in word 40.
        if (nest != t.nest || link != t.link || parent != t.parent)
            violation("instance " + std::to_string(id) + " written with nest " + std::to_string(nest) + ", link " +
                      std::to_string(link) + ", parent " + std::to_string(parent) + " against the board's " +
                      std::to_string(t.nest) + ", " + std::to_string(t.link) + ", " + std::to_string(t.parent));
        return {};
    }
    case 7:
    case 11:
    case 47: {
        auto& kind = m.code == 7 ? twin_.views : m.code == 11 ? twin_.lights : twin_.materials;
        const std::size_t size = m.code == 7 ? view_bytes : m.code == 11 ? light_bytes : material_bytes;
        TwinRecord* r = record_of(kind, m.code == 7 ? "view" : m.code == 11 ? "light" : "material");
        if (r) {
            r->image = body(size);
            ++r->writes;
        }
        return {};
    }
    case 29:
    case 45: {
        Bytes* image = nullptr;
        if (m.code == 29) {
            auto it = twin_.instances.find(id);
            if (it != twin_.instances.end()) image = &it->second.image;
        } else if (TwinRecord* r = record_of(twin_.views, "view")) {
            image = &r->image;
        }
        if (!image) {
            if (m.code == 29) violation("matrix for unknown instance " + std::to_string(id));
            return {};
        }
        // Replaces the first matrix, the 64 bytes after the id, and leaves the rest of the record
        // alone. This does not count as a write of the record.
        std::copy(m.bytes.begin() + 8, m.bytes.begin() + 72, image->begin() + 4);
        return {};
    }
    case 13:
        return {code, twin_.objects.erase(id) ? 1u : 0u};
    case 14: {
        // Bound: the object id, the box of its vertices (minimum, maximum) and their count.
        std::vector<std::uint32_t> words(32, 0);
        words[0] = code;
        words[1] = id;
        auto it = twin_.objects.find(id);
        if (it == twin_.objects.end()) {
            violation("bound of unknown object " + std::to_string(id));
            return words;
        }
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        std::uint32_t count = 0;
        for (const TwinPart& part : it->second.parts) {
            // Floats per vertex follow from the totals: 24 floats for 4 vertices give 6, of which
            // the first three are the position. Parts without vertices, or with fewer than three
            // floats each, are passed over.
            const std::size_t k = part.vertex_count ? part.vertices.size() / part.vertex_count : 0;
            for (std::size_t v = 0; k >= 3 && v < part.vertex_count; ++v, ++count)
                for (int a = 0; a < 3; ++a) {
                    const float x = part.vertices[v * k + static_cast<std::size_t>(a)];
                    // The first vertex sets the box instead of being compared with the zeros;
                    // otherwise an object lying wholly between 5 and 9 would get a minimum of 0.
                    // An object without vertices keeps a zero box and a count of 0.
                    lo[a] = count ? std::min(lo[a], x) : x;
                    hi[a] = count ? std::max(hi[a], x) : x;
                }
        }
        for (int a = 0; a < 3; ++a) {
            words[2 + static_cast<std::size_t>(a)] = bits(lo[a]);
            words[5 + static_cast<std::size_t>(a)] = bits(hi[a]);
        }
        words[8] = count;
        return words;
    }
    case 19:
        return {};
    case 20:
        for (std::size_t i = 0; i < 3; ++i) twin_.background[i] = std::bit_cast<float>(m.word(i + 1));
        return {};
    case 21:
    case 22:
    case 23:
    case 24:
        edit_instance_tree(m);
        return {};
    case 25: {
        auto it = twin_.instances.find(id);
        if (it == twin_.instances.end()) {
            violation("unknown instance " + std::to_string(id) + " as a tree root");
            return {code, 0};
        }
        // The root leaves its parent; the tree goes with it.
        if (auto parent = twin_.instances.find(it->second.parent); parent != twin_.instances.end()) {
            // Only the slot that holds this id is cleared, so the parent keeps its other branch.
            // It must happen before the deletion, while the root's record can still name its
            // parent.
            if (parent->second.nest == id) parent->second.nest = 0;
            if (parent->second.link == id) parent->second.link = 0;
        }
        int deleted = 0;
        delete_tree(id, deleted);
        return {code, static_cast<std::uint32_t>(deleted)};
    }
    case 26: {
        std::array<std::uint32_t, 10> words{};
        for (std::size_t i = 0; i < 10; ++i) words[i] = m.word(i + 1);
        twin_.inits.push_back(words);
        // Answers how many such commands have come so far, this one included.
        return {code, static_cast<std::uint32_t>(twin_.inits.size())};
    }
    case 27: {
        const std::uint32_t width = m.word(1), height = m.word(2);
        // One factor is widened before multiplying, so the product is not cut to 32 bits where
        // std::size_t is wider.
        const std::size_t texels = static_cast<std::size_t>(width) * height;
        if (texture_room_ && texels > *texture_room_) {
            // Forgetting the open texture keeps texels that follow a refusal from landing in the
            // texture opened before. The zero in the reply tells the host of the refusal.
            filling_texture_ = 0;
            return {code, 0};
        }
        if (texture_room_) *texture_room_ -= texels;
        const std::uint32_t n = new_id();
        twin_.textures[n] = {n, width, height, m.word(3), text_at(Bytes(m.bytes.begin() + 20, m.bytes.end()), 0), {}};
        // Texel messages carry no texture id, so they go to the texture created last.
        filling_texture_ = n;
        return {code, n};
    }
    case 28:
    case 56: {
        const std::uint32_t n = m.word(1);
        // Code 56 needs no open texture and collects in one list; code 28 fills the texture opened
        // last.
        std::vector<std::uint32_t>* into = &twin_.effect_texels;
        if (m.code == 28) {
            auto it = twin_.textures.find(filling_texture_);
            if (it == twin_.textures.end()) {
                violation("texels without an open texture");
                return {code, 0};
            }
            if (it->second.texels.size() + n > static_cast<std::size_t>(it->second.width) * it->second.height)
                violation("more texels than texture " + std::to_string(it->first) + " holds");
            into = &it->second.texels;
        }
        // With message keeping off the texels are not stored either, which saves memory, but the
        // reply still confirms the count.
        if (keep_messages_)
            for (std::uint32_t i = 0; i < n; ++i) into->push_back(m.word(2 + i));
        return {code, n};
    }
    case 30:
        if (geometry_) violation("geometry opened twice");
        // Opening again starts afresh, and the words gathered under the earlier opening are lost.
        geometry_.emplace();
        for (std::size_t i = 1; i <= 4; ++i) geometry_->push_back(m.word(i));
        return {};
    case 31:
        if (!geometry_) {
            violation("geometry words without an opening");
            return {};
        }
        for (std::uint32_t i = 0; i < m.word(1); ++i) geometry_->push_back(m.word(2 + i));
        return {};
    case 32:
        if (!geometry_) {
            violation("geometry closed without an opening");
            return {};
        }
        // Only a closed geometry reaches twin_; until then its words live in geometry_.
        twin_.geometry.push_back(std::move(*geometry_));
        geometry_.reset();
        return {};
    case 33: {
        if (building_object_) violation("binary object opened inside another");
        const std::uint32_t n = new_id();
        twin_.objects[n] = {n, true, {}, {}};
        // The host learns the new id only from the answer to the close, command 37.
        building_object_ = n;
        return {};
    }
    case 34:
    case 39:
    case 50:
    case 43:
    case 44:
    case 35: {
        // A file's materials follow its object's close, so a material may
        // come between objects; it belongs to no object then.
        if (m.code == 43 && !building_object_) {
            twin_.bin_materials.push_back({43, id, Bytes(m.bytes.begin() + 8, m.bytes.end()), {}, 0});
            return {};
        }
        if (!building_object_) {
            violation(std::string(command_info(m.code)->name) + " outside a binary object");
            return {};
        }
        TwinPart part;
        part.code = m.code;
        // Codes 44 and 35 have no tag word, so their record starts right after the code at byte 4
        // instead of byte 8.
        const bool tagged = m.code != 44 && m.code != 35;
        part.tag = tagged ? id : 0;
        part.record = Bytes(m.bytes.begin() + (tagged ? 8 : 4), m.bytes.end());
        twin_.objects[*building_object_].parts.push_back(std::move(part));
        return {};
    }
    case 36: {
        const std::uint32_t n = id;
        TwinPart* part = current_part("vertices");
        if (!part) return {code, 0};
        const std::size_t floats = (m.bytes.size() - 8) / 4;
        // Testing for zero first avoids a division by zero. 20 floats for 4 vertices are fine, 22
        // are not; an uneven block is noted and still stored.
        if (n == 0 || floats % n != 0) violation("vertex block of " + std::to_string(floats) + " floats for " +
                                                 std::to_string(n) + " vertices");
        for (std::size_t i = 0; i < floats; ++i) part->vertices.push_back(std::bit_cast<float>(m.word(2 + i)));
        part->vertex_count += n;
        return {code, n};
    }
    case 37: {
        if (!building_object_) {
            violation("binary object closed without an opening");
            return {code, 0};
        }
        const std::uint32_t n = *building_object_;
        building_object_.reset();
        return {code, n};
    }
    case 40: {
        text_object_open_ = true;
        text_object_ = new_id();
        twin_.objects[text_object_] = {text_object_, false, {}, {}};
        // The id is not given yet: the zero says that there is no error, and the close, command
        // 42, returns the id.
        return {code, 0};
    }
    case 41:
    case 42: {
        if (!text_object_open_) {
            violation(std::string(command_info(m.code)->name) + " without an open text object");
            return {0};
        }
        if (m.code == 42) {
            text_object_open_ = false;
            return {code, text_object_};
        }
        const std::string line = text_at(m.bytes, 4);
        twin_.objects[text_object_].lines.push_back(line);
        // A refused line is still kept among the object's lines. Its answer starts with 0 in place
        // of the code, followed by the text.
        if (!refuse_word_.empty() && line.find(refuse_word_) != std::string::npos) {
            std::vector<std::uint32_t> words = {0};
            Bytes text(refuse_text_.begin(), refuse_text_.end());
            // Adds at least one zero byte and fills up to whole words: 5 letters become 8 bytes,
            // and 8 letters become 12.
            text.resize((text.size() / 4 + 1) * 4, 0);
            for (std::size_t i = 0; i < text.size() / 4; ++i) words.push_back(word_at(text, i));
            return words;
        }
        return {code, 0};
    }
    case 51: {
        // Every pixel shows the background: byte 0 red, 1 green, 2 blue.
        const std::size_t n = std::min<std::size_t>(m.word(3), max_pixels);
        // Red 1, green 0.5 and blue 0 give 0x000080FF. At the limit the reply has one code word
        // and 127 pixels, which is 128 words or 512 bytes.
        const std::uint32_t pixel = colour_byte(twin_.background[0]) | (colour_byte(twin_.background[1]) << 8) |
                                    (colour_byte(twin_.background[2]) << 16);
        std::vector<std::uint32_t> words = {code};
        words.resize(1 + n, pixel);
        return words;
    }
    case 52:
        // Nothing is hit; the point is the pixel on the screen plane.
        return {code, 0, bits(static_cast<float>(static_cast<std::int32_t>(m.word(1)))),
                bits(static_cast<float>(static_cast<std::int32_t>(m.word(2)))), bits(0.0f)};
    case 53:
        // Nothing is hit; the point is where the ray starts.
        return {code, 0, m.word(1), m.word(2), m.word(3)};
    case 54: {
        TwinEffect e;
        e.effect = id;
        e.second = m.word(2);
        for (std::size_t i = 0; i < 16; ++i) e.matrix[i] = std::bit_cast<float>(m.word(3 + i));
        twin_.effects.push_back(e);
        return {};
    }
    case 55:
        for (std::size_t i = 0; i < 6; ++i) twin_.fog[i] = m.word(1 + i);
        twin_.fog_set = true;
        return {};
    case 60: {
        Bytes text(read_text_reply, read_text_reply + sizeof read_text_reply);
        // The length leaves out the terminating zero, but the text is sent with it: 18 letters and
        // the zero fill up to 20 bytes, so the reply has 2 + 5 words.
        std::vector<std::uint32_t> words = {code, static_cast<std::uint32_t>(sizeof read_text_reply - 1)};
        text.resize((text.size() + 3) / 4 * 4, 0);
        for (std::size_t i = 0; i < text.size() / 4; ++i) words.push_back(word_at(text, i));
        return words;
    }
    default:
        // Codes that the table knows but that have no case of their own; unknown ones were stopped
        // in take_command.
        return {code, 0};
    }
}

// ---- What the board sends --------------------------------------------------------

void RendererBoard::to_host(const Bytes& bytes) {
    adapter_.send_to_host(bytes.data(), bytes.size());
    // Counts bytes handed to the adapter, not bytes still held back. count_for_flow relies on this
    // to work out how far the host has read.
    bytes_sent_ += bytes.size();
}

// The length is given apart from the payload because it goes into the header as stated, low byte
// first, without being checked against the payload.
void RendererBoard::emit_packet(std::size_t length, int destination, int source, std::uint8_t type,
                                const Bytes& payload) {
    Bytes bytes = {static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>((length >> 8) & 0xFF),
                   static_cast<std::uint8_t>(destination), static_cast<std::uint8_t>(source), type, 0};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // While an acknowledgement is withheld everything after it waits too.
    if (holding_)
        held_.push_back(std::move(bytes));
    else
        to_host(bytes);
}

// Front to back, so the packets leave in the order in which they were made.
void RendererBoard::flush_held() {
    while (!held_.empty()) {
        to_host(held_.front());
        held_.pop_front();
    }
}

// The exchange is noted so that take_iserver_reply can pair the answer with it. The request is
// moved last, since its bytes and channel are needed for the packet.
void RendererBoard::emit_request(IserverRequest request) {
    trace_.line("board> host-server %s request from process %d",
                std::string(iserver::tag_name(request.bytes.empty() ? -1 : request.bytes[0])).c_str(),
                request.channel);
    emit_packet(request.bytes.size(), host_source, request.channel, 0, request.bytes);
    exchanges_.push_back({std::move(request), false, -1, {}});
    ++awaiting_replies_;
}

void RendererBoard::send_injections(InjectAt at) {
    for (auto it = injections_.begin(); it != injections_.end();) {
        if (it->at == at) {
            // The entry is taken out of the list before it is sent, so it cannot go out twice, and
            // the erase supplies the next valid position. Entries for the same point leave in the
            // order they were added.
            IserverRequest r = std::move(it->request);
            it = injections_.erase(it);
            emit_request(std::move(r));
        } else {
            ++it;
        }
    }
}

// Sends the length packet and then the payload packet, with injected requests before the first or
// between the two. A fault alters the announced length, the payload or the real length, so that
// the host meets a reply breaking one rule.
void RendererBoard::emit_message(const Bytes& payload, InjectAt before, InjectAt inside, int code,
                                 std::optional<ReplyFault> fault) {
    Bytes body = payload;
    std::uint32_t announced = static_cast<std::uint32_t>(body.size());
    std::size_t mega_length = body.size();
    Bytes micro;
    put32(micro, announced);
    if (fault) {
        switch (*fault) {
        case ReplyFault::short_reply: body.resize(4); announced = 4; mega_length = 4; break;
        case ReplyFault::micro_not_4: micro.push_back(0); break;
        // Only the announcement changes: the payload that follows keeps its true size.
        case ReplyFault::huge: announced = 513; break;
        // The announcement keeps the old size while the payload grows by one word: 8 announced, 12
        // sent.
        case ReplyFault::mismatch: body.resize(body.size() + 4, 0); mega_length = body.size(); break;
        case ReplyFault::outrageous: body.resize(2049, 0); mega_length = 2049; break;
        case ReplyFault::exactly_512: body.resize(512, 0); announced = 512; mega_length = 512; break;
        // Nothing is sent at all, and pending injections stay in the list for a later answer.
        case ReplyFault::none: return;
        }
        // The announcement was built before the fault was known. The deliberate 5-byte one is
        // kept; any other is emptied and rebuilt from the changed length.
        micro.resize(micro.size() == 5 ? 5 : 0);
        if (micro.empty()) put32(micro, announced);
        trace_.line("board> faulty reply to %d", code);
    }
    send_injections(before);
    emit_packet(micro.size(), host_source, board_process, 3, micro);
    send_injections(inside);
    emit_packet(mega_length, host_source, board_process, 3, body);
    // Records the order in which answers were made, even if their packets are still held back.
    answer_order_.push_back(code);
}

void RendererBoard::reply(int code, const std::vector<std::uint32_t>& words) {
    Bytes payload;
    for (std::uint32_t w : words) put32(payload, w);
    reply_bytes(code, payload);
}

void RendererBoard::reply_bytes(int code, const Bytes& payload) {
    // Command order: an acknowledgement owed goes before a later reply.
    if (ack_mode_ == AckMode::delayed)
        while (acks_owed_ > 0) send_ack();
    // The fault is removed as it is read, so the next answer to this code is a normal one.
    std::optional<ReplyFault> fault;
    if (auto it = faults_.find(code); it != faults_.end()) {
        fault = it->second;
        faults_.erase(it);
    }
    trace_.line("board> reply to %d, %zu bytes", code, payload.size());
    emit_message(payload, InjectAt::before_reply, InjectAt::inside_reply, code, fault);
    // An empty optional differs from none, so normal and faulty replies count and only a
    // suppressed one does not.
    if (fault != ReplyFault::none) ++replies_sent_;
}

// Settles one owed render. The second word is a running number from 1, so the third
// acknowledgement carries 3.
void RendererBoard::send_ack() {
    if (acks_owed_ > 0) --acks_owed_;
    // Eight bytes, never four: a 4-byte packet is the host's sign of a micropacket.
    Bytes payload;
    put32(payload, render_code);
    put32(payload, static_cast<std::uint32_t>(acks_sent_ + 1));
    std::optional<ReplyFault> fault;
    if (auto it = faults_.find(render_code); it != faults_.end()) {
        fault = it->second;
        faults_.erase(it);
    }
    trace_.line("board> acknowledgement %d", acks_sent_ + 1);
    emit_message(payload, InjectAt::before_ack, InjectAt::inside_ack, render_code, fault);
    ++acks_sent_;
    // Taken after sending, so it marks the end of this acknowledgement in the byte stream. The
    // render counts as read once the host has taken everything up to here.
    ack_end_ = bytes_sent_;
}

}  // namespace board::renderer
