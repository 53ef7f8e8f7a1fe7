#pragma once
// The emulated board of the command interface: it takes the raw transputer
// boot, asks its start-up host-server requests, takes the JTC and i860 boot
// messages, then answers one reply per waiting command and one
// acknowledgement per render, in command order. It keeps a twin of what it
// was sent, records every violation it sees, and lets tests bend its answers.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/board_trace.h"
#include "board/iserver_requests.h"
#include "board/link_adapter.h"
#include "board/renderer/renderer_commands.h"
#include "board/renderer/renderer_twin.h"

namespace board::renderer {

// A message the host sent on the command channel.
struct Message {
    std::size_t index = 0;
    int code = -1;  // word 0
    Bytes bytes;    // the whole message, code word included
    std::uint32_t word(std::size_t i) const { return word_at(bytes, i); }
};

struct Exchange {
    IserverRequest request;
    bool answered = false;
    int destination = -1;  // of the host's reply
    Bytes reply;
};

// Where an injected host-server request goes.
enum class InjectAt {
    before_reply,  // ahead of the next reply's micropacket
    inside_reply,  // between the next reply's two packets
    before_ack,    // ahead of the next acknowledgement
    inside_ack,    // between the next acknowledgement's two packets
};

// A one-shot change to the next reply to a command.
enum class ReplyFault {
    none,           // no reply at all
    short_reply,    // only the reply's code word
    micro_not_4,    // a 5-byte micropacket
    huge,           // announces 513 bytes
    mismatch,       // the megapacket is 4 bytes longer than announced
    outrageous,     // a 2049-byte megapacket
    exactly_512,    // a 512-byte reply (its first words as usual)
};

enum class AckMode {
    immediate,  // as soon as the render is in
    delayed,    // after a number of further messages (or before a reply)
    withheld,   // only on release_acks(); replies wait behind it
};

class RendererBoard : public AdapterPeer {
public:
    enum class Phase { off, raw_boot, startup, running };
    static constexpr int board_process = 2;  // source of what the board sends
    static constexpr std::size_t command_capacity = 89;  // messages behind an unread acknowledgement

    explicit RendererBoard(LinkAdapter& adapter);
    ~RendererBoard() override;
    RendererBoard(const RendererBoard&) = delete;
    RendererBoard& operator=(const RendererBoard&) = delete;

    LinkAdapter& adapter() { return adapter_; }
    Phase phase() const { return phase_; }
    int resets() const { return resets_; }
    // As if booted and started up.
    void start_running();

    // ---- Boot ----
    const Bytes& raw_boot_bytes() const { return boot_bytes_; }
    // The start-up requests asked after the raw boot, one at a time (the
    // host makes three exchanges per handshake).
    void set_startup_requests(std::vector<IserverRequest> requests) { startup_ = std::move(requests); }
    const std::map<int, Bytes>& jtc_data() const { return jtc_; }  // by link number
    const std::vector<std::string>& i860_texts() const { return i860_texts_; }
    const std::vector<std::uint32_t>& i860_header_words() const { return i860_header_; }
    const std::vector<Bytes>& i860_segments() const { return segments_; }
    const std::vector<std::size_t>& i860_message_sizes() const { return segment_messages_; }

    // ---- What the host sent ----
    const std::vector<Message>& messages() const { return messages_; }
    std::vector<const Message*> messages_of(int code) const;
    const std::vector<Exchange>& exchanges() const { return exchanges_; }
    const std::vector<std::string>& violations() const { return violations_; }
    const Twin& twin() const { return twin_; }
    // Off: messages and texel contents are not kept (long benchmark runs).
    void set_keep_messages(bool keep) { keep_messages_ = keep; }

    // ---- What the board sent ----
    int replies_sent() const { return replies_sent_; }
    int acks_sent() const { return acks_sent_; }
    // Codes of the replies and acknowledgements (19) in the order they went out.
    const std::vector<int>& answer_order() const { return answer_order_; }

    // ---- Test knobs ----
    void set_ack_mode(AckMode mode, int delay_messages = 0);
    void release_acks();
    void inject_iserver(IserverRequest request, InjectAt at);
    void send_iserver_now(IserverRequest request);
    void fault_next_reply(int code, ReplyFault fault);
    // Texels the board has room for (textures beyond get id 0).
    void set_texture_memory(std::size_t texels) { texture_room_ = texels; }
    // Text replies refusing object lines that contain `word`.
    void refuse_object_lines(std::string word, std::string reply_text);
    void send_raw_bytes(const Bytes& bytes);
    Trace& trace() { return trace_; }

    // AdapterPeer
    void on_reset() override;
    void on_byte(std::uint8_t value) override;
    void on_word(std::uint16_t value) override;
    void on_input_status_read() override;

private:
    struct Packet {
        std::uint16_t length = 0;
        std::uint8_t destination = 0, source = 0, type = 0, reserved = 0;
        Bytes payload;
    };
    struct Injection {
        IserverRequest request;
        InjectAt at;
    };

    void take_packet(Packet packet);
    void take_iserver_reply(const Packet& packet);
    void take_message(Bytes bytes);
    void take_boot_message(const Message& m);
    void take_command(const Message& m);
    bool check_size(const Message& m, const CommandInfo* info);
    std::vector<std::uint32_t> answer(const Message& m);
    void reply(int code, const std::vector<std::uint32_t>& words);
    void reply_bytes(int code, const Bytes& payload);
    void send_ack();
    void emit_message(const Bytes& payload, InjectAt before, InjectAt inside, int code,
                      std::optional<ReplyFault> fault = std::nullopt);
    void emit_packet(std::size_t length, int destination, int source, std::uint8_t type, const Bytes& payload);
    void to_host(const Bytes& bytes);
    void clear_framing();
    void emit_request(IserverRequest request);
    void send_injections(InjectAt at);
    void next_startup_request();
    void count_for_flow(const Message& m);
    void violation(std::string text);
    void flush_held();
    std::uint32_t new_id() { return ++ids_; }

    // Twin edits.
    void edit_instance_tree(const Message& m);
    void delete_tree(std::uint32_t root, int& deleted);
    TwinPart* current_part(const char* what);

    LinkAdapter& adapter_;
    Trace trace_;
    Phase phase_ = Phase::off;
    int resets_ = 0;
    Bytes boot_bytes_;

    std::vector<IserverRequest> startup_;
    std::size_t startup_next_ = 0;
    std::map<int, Bytes> jtc_;
    std::vector<std::string> i860_texts_;
    std::vector<std::uint32_t> i860_header_;
    std::vector<Bytes> segments_;
    std::vector<std::size_t> segment_messages_;
    std::size_t segment_left_ = 0;
    std::size_t segment_index_ = 0;

    // Input framing.
    Bytes header_;
    std::optional<Packet> packet_;
    std::optional<std::uint32_t> announced_;  // length from the micropacket

    std::vector<Message> messages_;
    std::size_t received_ = 0;
    bool keep_messages_ = true;
    std::vector<Exchange> exchanges_;
    std::size_t awaiting_replies_ = 0;
    std::vector<std::string> violations_;
    Twin twin_;

    // Output.
    AckMode ack_mode_ = AckMode::immediate;
    int ack_delay_ = 0;
    int ack_countdown_ = -1;  // messages until a delayed acknowledgement goes
    int acks_owed_ = 0;  // renders whose acknowledgement has not gone yet
    bool holding_ = false;
    std::deque<Bytes> held_;
    std::uint64_t bytes_sent_ = 0;
    std::uint64_t ack_end_ = 0;  // bytes_sent_ at the end of the last acknowledgement
    bool render_unread_ = false;
    std::size_t behind_render_ = 0;
    std::vector<Injection> injections_;
    std::map<int, ReplyFault> faults_;
    int replies_sent_ = 0;
    int acks_sent_ = 0;
    std::vector<int> answer_order_;

    std::uint32_t ids_ = 0;
    std::optional<std::size_t> texture_room_;
    std::uint32_t filling_texture_ = 0;
    std::optional<std::uint32_t> building_object_;
    bool text_object_open_ = false;
    std::uint32_t text_object_ = 0;
    std::optional<std::vector<std::uint32_t>> geometry_;
    std::string refuse_word_, refuse_text_;
};

}  // namespace board::renderer
