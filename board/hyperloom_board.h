#pragma once
// The emulated board of the current library as the host sees it: it takes the
// raw transputer boot, sends its first record, takes the framed records of both
// forms, answers every waiting request with one record of the same action
// (get-vertices in blocks), acknowledges every draw once, and serves as the
// board's host-server client. It keeps every record it received and lets tests
// bend its answers. A twin model derives from it and overrides the hooks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/board_trace.h"
#include "board/hyperloom_actions.h"
#include "board/iserver_requests.h"
#include "board/link_adapter.h"

namespace board {

// One record the host sent.
struct Record {
    std::size_t index = 0;  // order among all records received
    std::uint32_t length_word = 0;
    int channel = 0;
    bool fifo = false;     // came through the word port
    bool iserver = false;  // a host-server reply
    int action = -1;       // data records; -1 for host-server replies and records without a tag
    std::vector<std::uint8_t> data;  // after the action tag (replies: all bytes)

    std::size_t words() const { return data.size() / 4; }
    // Word i of the data, low byte first; 0 past the end.
    std::uint32_t word(std::size_t i) const;
};

struct IserverExchange {
    IserverRequest request;
    bool answered = false;
    std::vector<std::uint8_t> reply;  // as the host sent it, padding included
};

// A one-shot change to the next answer of an action.
struct AnswerOverride {
    enum Kind { wrong_action, short_record, oversize_record, none };
    Kind kind = none;
    int action = 0;         // wrong_action: the code to answer with
    int payload_bytes = 0;  // short/oversize: payload length with the action tag (default 4 / 1041)
};

enum class AckMode {
    immediate,  // queued as soon as the draw request is in
    delayed,    // queued after a number of further host records
    withheld,   // queued only by release_acks()
};

constexpr int any_action = -1;

class HyperloomBoard : public AdapterPeer {
public:
    enum class Phase { off, raw_boot, running };

    explicit HyperloomBoard(LinkAdapter& adapter, ActionList list = ActionList::current);
    ~HyperloomBoard() override;
    HyperloomBoard(const HyperloomBoard&) = delete;
    HyperloomBoard& operator=(const HyperloomBoard&) = delete;

    LinkAdapter& adapter() { return adapter_; }
    ActionList action_list() const { return list_; }
    void set_action_list(ActionList list) { list_ = list; }

    Phase phase() const { return phase_; }
    int resets() const { return resets_; }
    // As if booted: framed records from now on, without the first record.
    void start_running();
    // The bytes of the last raw boot.
    const std::vector<std::uint8_t>& raw_boot_bytes() const { return boot_bytes_; }

    // ---- What the host sent ----
    const std::vector<Record>& records() const { return records_; }
    std::vector<const Record*> records_of(int action) const;
    const std::vector<IserverExchange>& iserver_exchanges() const { return exchanges_; }
    // Everything the board found wrong in what the host sent.
    const std::vector<std::string>& violations() const { return violations_; }
    // Off: records are handled but not kept (long benchmark runs).
    void set_keep_records(bool keep) { keep_records_ = keep; }
    void clear_records();

    // ---- What the board sent ----
    int draws() const { return draws_; }
    int acks_sent() const { return acks_sent_; }
    int records_sent() const { return records_sent_; }
    bool ack_pending() const { return pending_ack_.has_value(); }

    // ---- Test knobs ----
    void set_ack_mode(AckMode mode, int delay_records = 0);
    // Sends a withheld or delayed acknowledgement now.
    void release_acks();
    // The next answer to `action` (a reply, or 9 for an acknowledgement) goes wrong.
    void override_next_answer(int action, AnswerOverride change);
    // Sends the request ahead of block `before_block` of the board's next
    // answer of `action` (any_action: whatever it sends next; block 0 is the
    // first record, block k > 0 lies inside a get-vertices answer).
    void inject_iserver(IserverRequest request, int action = any_action, int before_block = 0);
    // Sends the request now, behind whatever is queued for the host.
    void send_iserver_now(IserverRequest request);
    // Sends a data record of the board's own now.
    void send_data_record(int action, const std::vector<std::uint32_t>& words);
    // Sends bytes as they are (broken framing).
    void send_raw_bytes(const std::vector<std::uint8_t>& bytes);
    // Where the trace goes (tests); the environment decides by default.
    Trace& trace() { return trace_; }

    // AdapterPeer
    void on_reset() override;
    void on_byte(std::uint8_t value) override;
    void on_word(std::uint16_t value) override;
    void on_input_status_read() override;

protected:
    // The raw boot has ended (the host looked for input): the current dialect
    // sends its first record.
    virtual void on_raw_boot_end();
    // Every data record, after it is stored and before it is answered.
    virtual void on_record(const Record&) {}
    // A whole bulk transfer (text, vertex update, connections, texels): its
    // header and its block records in order, before it is answered.
    virtual void on_transfer(const Record& /*header*/, const std::vector<Record>& /*blocks*/) {}
    // A new board handle (never 0).
    virtual std::uint32_t next_handle();
    // The words of a one-record answer to `request` (its header for bulk requests).
    virtual std::vector<std::uint32_t> answer_words(const Record& request);
    // The acknowledgement of a draw request.
    virtual std::array<std::uint32_t, 10> frame_ack_words(const Record& draw);
    // Vertex words for a get-vertices answer, `count` words from `first_word`.
    virtual std::vector<std::uint32_t> vertex_words(std::uint32_t geometry, std::uint32_t first_word,
                                                    std::uint32_t count);

    void violation(std::string text);
    // Sends a host-server request now (the boot handshakes of a dialect).
    void queue_iserver(IserverRequest request);

private:
    struct Trigger {
        IserverRequest request;
        int action;
        int before_block;
    };
    struct Bulk {
        int action;
        long remaining;
        Record header;
        std::vector<Record> blocks;
    };
    struct PendingAck {
        Record draw;
        int delay;
    };

    void finish_record(std::uint32_t length_word, bool fifo, std::vector<std::uint8_t> payload);
    void take_data_record(Record record);
    void take_iserver_reply(Record record);
    void answer_request(const Record& record);
    void start_bulk(const Record& header, const BoardAction& action);
    void answer(int action, const std::vector<std::uint32_t>& words, int block = 0);
    void answer_vertex_read(const Record& header);
    void send_ack(const Record& draw);
    void emit_record(int action, const std::vector<std::uint32_t>& words, int block);
    void emit_bytes_record(std::uint32_t length_word, const std::vector<std::uint8_t>& payload);
    void count_for_delayed_ack();
    void trace_record(const char* direction, int action, const std::vector<std::uint8_t>& data, bool fifo);

    LinkAdapter& adapter_;
    ActionList list_;
    Trace trace_;
    Phase phase_ = Phase::off;
    int resets_ = 0;
    std::vector<std::uint8_t> boot_bytes_;

    // Input framing.
    std::array<std::uint8_t, 4> length_bytes_{};
    int length_have_ = 0;
    std::optional<std::uint32_t> length_word_;
    std::vector<std::uint8_t> payload_;
    std::vector<std::uint8_t> fifo_;

    std::vector<Record> records_;
    std::size_t received_ = 0;
    bool keep_records_ = true;
    std::vector<IserverExchange> exchanges_;
    std::vector<std::string> violations_;

    std::optional<Bulk> bulk_;
    std::optional<PendingAck> pending_ack_;
    AckMode ack_mode_ = AckMode::immediate;
    int ack_delay_ = 0;
    std::map<int, AnswerOverride> overrides_;
    std::vector<Trigger> triggers_;

    std::uint32_t handles_ = 0;
    int draws_ = 0;
    int acks_sent_ = 0;
    int records_sent_ = 0;
};

}  // namespace board
