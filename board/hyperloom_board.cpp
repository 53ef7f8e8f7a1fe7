/*
 * Plays the board's end of the link: it rebuilds records from the bytes and words the host writes,
 * checks their form, and sends back the answer each action calls for. Control runs from the
 * adapter events through finish_record to take_data_record or take_iserver_reply, then to
 * answer_request, which replies at once, holds a draw acknowledgement back or opens a bulk
 * transfer. phase_, fifo_, bulk_ and pending_ack_ carry the state between events, and a reset
 * clears them before the next boot. Protocol errors are noted as violations and the board carries
 * on. Subclasses change behaviour through on_record, on_transfer, answer_words and the other
 * hooks, while overrides and triggers let a caller disturb the answers.
 */
#include "board/hyperloom_board.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace board {
namespace {

// A length word holds the payload size in bits 0-15, the channel in bits 16-23 and these two flags
// on top. 0x40FF0010 thus announces 16 bytes on channel 255, already waiting in the FIFO.
constexpr std::uint32_t fifo_bit = 0x40000000;
constexpr std::uint32_t iserver_bit = 0x80000000;
constexpr std::uint32_t board_channel = 255;
constexpr std::uint32_t board_version = 1;
constexpr std::uint32_t free_memory_bytes = 0x00800000;
// Counts the data after the four-byte action tag, so a full record has a payload of 1028 bytes.
constexpr int max_host_data = 1024;

// Writes the low byte first whatever the machine's own byte order; le32 is the inverse.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

std::uint32_t le32(const std::uint8_t* p) {
    // Each byte is widened before the shift, because a plain byte would promote to signed int and
    // a shift by 24 could reach its sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Declared apart from its definition because GCC does not accept the attribute after the
// declarator of a function definition. With it the compiler checks the arguments against the
// format string.
std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string format(const char* fmt, ...) {
    // vsnprintf cuts longer text to 255 characters and its terminator.
    char text[256];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// Expects a non-negative a and a positive b: 300 by 63 gives 5, and 0 gives 0.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

}  // namespace

// A word that is missing or only partly there reads as 0, so answers can be built from a short
// record without a size check. With 6 data bytes, word(0) is read and word(1) is 0.
std::uint32_t Record::word(std::size_t i) const { return 4 * i + 4 <= data.size() ? le32(&data[4 * i]) : 0; }

// The adapter holds a pointer to this board from here until the destructor detaches it, so the
// adapter has to outlive the board.
HyperloomBoard::HyperloomBoard(LinkAdapter& adapter, ActionList list) : adapter_(adapter), list_(list) {
    adapter_.attach(this);
}

HyperloomBoard::~HyperloomBoard() { adapter_.attach(nullptr); }

// Skips the raw boot, so on_raw_boot_end is not called and no version record goes out.
void HyperloomBoard::start_running() { phase_ = Phase::running; }

// The pointers lead into records_ and do not survive clear_records. The list stays empty of
// anything received while keep_records_ is off.
std::vector<const Record*> HyperloomBoard::records_of(int action) const {
    std::vector<const Record*> found;
    for (const Record& r : records_)
        if (r.action == action) found.push_back(&r);
    return found;
}

// Host-server requests still waiting for a reply are forgotten too, so a reply that arrives
// afterwards counts as a violation. The running counters, such as the record index and the number
// of draws, go on.
void HyperloomBoard::clear_records() {
    records_.clear();
    exchanges_.clear();
    violations_.clear();
}

void HyperloomBoard::violation(std::string text) {
    // The trace line has to come first, since the next line moves the text away.
    trace_.line("violation: %s", text.c_str());
    violations_.push_back(std::move(text));
}

// ---- Knobs -------------------------------------------------------------------

void HyperloomBoard::set_ack_mode(AckMode mode, int delay_records) {
    // A waiting acknowledgement took its delay when its draw arrived, so a new delay applies from
    // the next draw on, while the new mode takes effect at once.
    ack_mode_ = mode;
    ack_delay_ = delay_records;
}

void HyperloomBoard::release_acks() {
    if (pending_ack_) send_ack(pending_ack_->draw);
}

// Holds for one answer and is then dropped. A second call for the same action before that answer
// replaces the first.
void HyperloomBoard::override_next_answer(int action, AnswerOverride change) { overrides_[action] = change; }

// The request goes out just before the given block of the next matching answer; answers of a
// single record are block 0.
void HyperloomBoard::inject_iserver(IserverRequest request, int action, int before_block) {
    triggers_.push_back({std::move(request), action, before_block});
}

void HyperloomBoard::send_iserver_now(IserverRequest request) { queue_iserver(std::move(request)); }

// Sends a record the host did not ask for. It bypasses answer(), so neither overrides nor triggers
// touch it.
void HyperloomBoard::send_data_record(int action, const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> payload;
    put32(payload, static_cast<std::uint32_t>(action));
    for (std::uint32_t w : words) put32(payload, w);
    emit_bytes_record(static_cast<std::uint32_t>(payload.size()) | (board_channel << 16), payload);
}

// The bytes go out as they are, without a length word, so the caller supplies any framing.
void HyperloomBoard::send_raw_bytes(const std::vector<std::uint8_t>& bytes) {
    trace_.line("send %zu raw bytes", bytes.size());
    adapter_.send_to_host(bytes.data(), bytes.size());
}

// ---- Adapter events --------------------------------------------------------------

void HyperloomBoard::on_reset() {
    // Half-received records, an open bulk transfer and a waiting acknowledgement are dropped.
    // Overrides, triggers, kept records and the handle counter survive the reset.
    ++resets_;
    phase_ = Phase::raw_boot;
    boot_bytes_.clear();
    length_have_ = 0;
    length_word_.reset();
    payload_.clear();
    fifo_.clear();
    bulk_.reset();
    pending_ack_.reset();
    trace_.line("reset");
}

void HyperloomBoard::on_input_status_read() {
    // The host polls the input status while running as well, so only the first poll after a reset
    // may end the boot.
    if (phase_ != Phase::raw_boot) return;
    // A raw boot image has no end marker: the host looking for input ends it.
    phase_ = Phase::running;
    trace_.line("raw boot of %zu bytes ends", boot_bytes_.size());
    on_raw_boot_end();
}

// Announces the board version unasked, as an answer to action 0, so an override or trigger set for
// that action applies here too.
void HyperloomBoard::on_raw_boot_end() { answer(0, {board_version}); }

void HyperloomBoard::on_word(std::uint16_t value) {
    if (phase_ == Phase::raw_boot) {
        violation("word port written during the raw boot");
        return;
    }
    if (phase_ != Phase::running) return;
    // Low byte first: the word 0x1234 is queued as 0x34, 0x12. The bytes wait until a length word
    // with the FIFO bit arrives through the byte port.
    fifo_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    fifo_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void HyperloomBoard::on_byte(std::uint8_t value) {
    if (phase_ == Phase::off) {
        // Compares with the latest violation so that a run of early bytes is reported once instead
        // of once per byte.
        if (violations_.empty() || violations_.back() != "bytes before the first reset")
            violation("bytes before the first reset");
        return;
    }
    if (phase_ == Phase::raw_boot) {
        boot_bytes_.push_back(value);
        return;
    }
    if (length_word_) {
        payload_.push_back(value);
        // The record is complete on the byte that fills it. length_word_ is cleared first, so the
        // next byte starts a new length word.
        if (payload_.size() == (*length_word_ & 0xFFFF)) {
            const std::uint32_t lw = *length_word_;
            length_word_.reset();
            finish_record(lw, false, std::exchange(payload_, {}));
        }
        return;
    }
    // Four bytes are gathered, low byte first, before the length word can be read.
    length_bytes_[static_cast<std::size_t>(length_have_++)] = value;
    if (length_have_ < 4) return;
    length_have_ = 0;
    const std::uint32_t lw = le32(length_bytes_.data());
    const std::size_t length = lw & 0xFFFF;
    if (!(lw & fifo_bit)) {
        // A byte-form record takes nothing from the FIFO, so bytes left there would be mistaken
        // for part of the next FIFO record.
        if (!fifo_.empty()) {
            violation(format("%zu word-port bytes before a byte-form record", fifo_.size()));
            fifo_.clear();
        }
        // An empty record has to be finished here, because the completion test above runs only
        // after a payload byte has been added and would not match a length of 0.
        if (length == 0)
            finish_record(lw, false, {});
        else
            length_word_ = lw;
        return;
    }
    // FIFO form: the record waits in the FIFO, rounded up to whole words.
    const std::size_t rounded = (length + 3) & ~static_cast<std::size_t>(3);
    // For a length of 10, rounded is 12: ten bytes become the payload and the last two have to be
    // 0. If only 6 bytes wait, the record is passed on with those 6 after the violation.
    if (fifo_.size() < rounded)
        violation(format("FIFO holds %zu bytes for a %zu-byte record", fifo_.size(), length));
    const std::size_t take = std::min(fifo_.size(), length);
    const std::size_t used = std::min(fifo_.size(), rounded);
    std::vector<std::uint8_t> payload(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(take));
    for (std::size_t i = take; i < used; ++i)
        if (fifo_[i] != 0) {
            violation(format("rounding byte %zu of a FIFO record is 0x%x", i, fifo_[i]));
            break;
        }
    fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(used));
    // The host is expected to announce one record before it writes the next, so anything left over
    // is discarded to keep later records aligned.
    if (!fifo_.empty()) {
        violation(format("%zu bytes left in the FIFO after a %zu-byte record", fifo_.size(), length));
        fifo_.clear();
    }
    finish_record(lw, true, std::move(payload));
}

// ---- Records from the host ----------------------------------------------------------

void HyperloomBoard::finish_record(std::uint32_t length_word, bool fifo, std::vector<std::uint8_t> payload) {
    Record r;
    // Host-server replies and untagged records use up an index too, so the indices of the kept
    // records can have gaps.
    r.index = received_++;
    r.length_word = length_word;
    r.channel = static_cast<int>((length_word >> 16) & 0xFF);
    r.fifo = fifo;
    r.iserver = (length_word & iserver_bit) != 0;
    if ((length_word >> 24) & 0x3F) violation(format("length word 0x%x has bits 24-29 set", length_word));
    // Host-server replies leave here, before the data path. They may therefore arrive in the
    // middle of a bulk transfer without breaking it, and they do not count towards a delayed
    // acknowledgement.
    if (r.iserver) {
        r.data = std::move(payload);
        take_iserver_reply(std::move(r));
        return;
    }
    if (r.channel != static_cast<int>(board_channel))
        violation(format("data record on channel %d", r.channel));
    if (payload.size() < 4) {
        violation(format("data record of %zu bytes has no action tag", payload.size()));
        r.data = std::move(payload);
        trace_.line("recv untagged record of %zu bytes", r.data.size());
        if (keep_records_) records_.push_back(std::move(r));
        return;
    }
    // The first payload word is the action. r.data starts after it, so word(0) is the first
    // argument.
    r.action = static_cast<int>(le32(payload.data()));
    r.data.assign(payload.begin() + 4, payload.end());
    if (r.data.size() > static_cast<std::size_t>(max_host_data))
        violation(format("data record of %zu data bytes", r.data.size()));
    take_data_record(std::move(r));
}

void HyperloomBoard::take_data_record(Record record) {
    // Traced before the move below empties the record.
    trace_record("recv", record.action, record.data, record.fifo);
    const Record* stored = &record;
    if (keep_records_) {
        records_.push_back(std::move(record));
        stored = &records_.back();
    }
    // Answering never adds to the store, so the reference stays valid.
    const Record& r = *stored;
    // The hook runs before the answer is made, so a subclass has its model up to date when
    // answer_words is called. A delayed acknowledgement that falls due on this record also leaves
    // ahead of the record's own answer.
    on_record(r);
    if (r.action != 9) count_for_delayed_ack();
    answer_request(r);
}

void HyperloomBoard::take_iserver_reply(Record r) {
    trace_.line("recv iserver reply on channel %d%s, %zu bytes", r.channel, r.fifo ? " fifo" : "", r.data.size());
    // Replies carry no request number, so the oldest unanswered request on the same channel is
    // taken as the one meant.
    auto it = std::find_if(exchanges_.begin(), exchanges_.end(), [&](const IserverExchange& e) {
        return !e.answered && e.request.channel == r.channel;
    });
    if (it == exchanges_.end()) {
        violation(format("host-server reply on channel %d without a request", r.channel));
        return;
    }
    // Marked before the size checks, so a malformed reply still closes its exchange and the next
    // reply is matched with the next request.
    it->answered = true;
    it->reply = r.data;
    const int expected = iserver::expected_reply_size(it->request.bytes, r.data);
    if (expected < 0) {
        violation(format("reply to a host-server request that gets none (tag %d)",
                         it->request.bytes.empty() ? -1 : it->request.bytes[0]));
        return;
    }
    // Replies are padded to an even size: an expected 7 bytes arrive as 8, and the byte at index 7
    // has to be 0.
    const std::size_t even = static_cast<std::size_t>(expected + (expected & 1));
    if (r.data.size() != even) {
        violation(format("host-server reply of %zu bytes, expected %zu", r.data.size(), even));
        return;
    }
    if ((expected & 1) && r.data[static_cast<std::size_t>(expected)] != 0)
        violation(format("padding byte of a host-server reply is 0x%x", r.data[static_cast<std::size_t>(expected)]));
}

void HyperloomBoard::count_for_delayed_ack() {
    // With a delay of 2, the first record after the draw lowers the count to 1 and the second
    // releases the acknowledgement. The draw itself is not counted.
    if (!pending_ack_ || ack_mode_ != AckMode::delayed) return;
    if (--pending_ack_->delay <= 0) send_ack(pending_ack_->draw);
}

void HyperloomBoard::answer_request(const Record& r) {
    // While a transfer is open, a record with the header's action is taken as its next block, not
    // as a new header.
    if (bulk_) {
        if (r.action == bulk_->action) {
            bulk_->blocks.push_back(r);
            if (--bulk_->remaining <= 0) {
                // The transfer is moved out and closed before the hook and the answer run, so both
                // see the board ready for a new request.
                Bulk done = std::move(*bulk_);
                bulk_.reset();
                on_transfer(done.header, done.blocks);
                answer(done.header.action, answer_words(done.header));
            }
            return;
        }
        // The broken transfer is given up without an answer, and the record that broke it is then
        // handled as an ordinary request.
        violation(format("record of action %d while %ld records of action %d are due", r.action, bulk_->remaining,
                         bulk_->action));
        bulk_.reset();
    }
    const BoardAction* action = find_action(list_, r.action);
    if (!action) {
        violation(format("unknown action %d", r.action));
        return;
    }
    switch (action->shape) {
    case Shape::no_answer:
        return;
    case Shape::one_answer:
        answer(r.action, answer_words(r));
        return;
    case Shape::frame_ack:
        ++draws_;
        if (pending_ack_) {
            violation("draw request while the last frame is unanswered");
            send_ack(pending_ack_->draw);
        }
        // Stored in every mode, since in the modes that do not answer at once it is the only note
        // that a frame is owed.
        pending_ack_ = PendingAck{r, ack_delay_};
        if (ack_mode_ == AckMode::immediate || (ack_mode_ == AckMode::delayed && ack_delay_ <= 0)) send_ack(r);
        return;
    case Shape::vertex_read:
        answer_vertex_read(r);
        return;
    default:
        start_bulk(r, *action);
        return;
    }
}

void HyperloomBoard::start_bulk(const Record& header, const BoardAction& action) {
    // The least number of header words needed to work out how many records follow.
    std::size_t need = 0;
    switch (action.shape) {
    case Shape::text_blocks: need = 3; break;
    case Shape::vertex_update: need = 5; break;
    case Shape::connection_blocks: need = 3; break;
    case Shape::texel_blocks:
    case Shape::padded_texel_blocks: need = 2; break;
    default: need = 3; break;
    }
    std::int64_t records = 0;
    if (header.words() < need) {
        violation(format("%s header of %zu bytes", std::string(action.name).c_str(), header.data.size()));
    } else {
        // Counts are read as signed, so a negative one shows up as negative instead of as a huge
        // number of records.
        const auto w = [&](std::size_t i) { return static_cast<std::int64_t>(static_cast<std::int32_t>(header.word(i))); };
        switch (action.shape) {
        case Shape::text_blocks: {
            // Each block covers 32 characters, so 33 characters need 2. On a mismatch the header's
            // own block count is used.
            records = w(2);
            if (records != (w(1) + 31) / 32)
                violation(format("geometry text of %lld characters in %lld blocks", static_cast<long long>(w(1)),
                                 static_cast<long long>(records)));
            break;
        }
        case Shape::vertex_update: {
            const std::int64_t f = w(3);
            // A vertex is not split between records. With 3 floats per vertex, 254 / 12 gives 21
            // vertices or 63 floats per record, so 100 vertices need 5 records. From 64 floats on
            // not even one vertex fits, and the result is 0.
            const std::int64_t per_record = f > 0 ? (254 / (4 * f)) * f : 0;
            if (per_record == 0 || w(2) < 0) {
                violation(format("vertex update of %lld vertices with %lld floats per vertex",
                                 static_cast<long long>(w(2)), static_cast<long long>(f)));
                break;
            }
            records = ceil_div(w(2) * f, per_record);
            // The board waits for the number it worked out itself, even where the header gives
            // another.
            if (records != w(4))
                violation(format("vertex update header says %lld records, %lld follow", static_cast<long long>(w(4)),
                                 static_cast<long long>(records)));
            break;
        }
        case Shape::connection_blocks: {
            const std::int64_t items = w(1), polysize = w(2);
            // With a polysize of 4, 508 / 16 gives 31 items per record, so 32 items take 2
            // records.
            const std::int64_t per_record = polysize > 0 ? 508 / (4 * polysize) : 0;
            if (per_record == 0 || items < 0) {
                violation(format("connections of %lld items with polysize %lld", static_cast<long long>(items),
                                 static_cast<long long>(polysize)));
                break;
            }
            // One record is due even for no items, so the result here is at least 1.
            records = items <= per_record ? 1 : ceil_div(items, per_record);
            break;
        }
        case Shape::texel_blocks:
        case Shape::padded_texel_blocks: {
            const std::int64_t texels = w(1);
            // Only the padded form may end in a partly used record: 100 texels take 2 records
            // there, but are a violation in the plain form.
            if (texels < 0 || (action.shape == Shape::texel_blocks && texels % 64))
                violation(format("texmap of %lld texels", static_cast<long long>(texels)));
            records = texels > 0 ? ceil_div(texels, 64) : 0;
            break;
        }
        default:
            records = w(1) + w(2);
            break;
        }
    }
    // With no block to come, nothing later would complete the transfer, so it is finished and
    // answered now. Rejected headers end here too and still get their answer.
    if (records <= 0) {
        on_transfer(header, {});
        answer(header.action, answer_words(header));
        return;
    }
    // Keeps its own copy of the header, which is needed again when the last block arrives.
    bulk_ = Bulk{header.action, static_cast<long>(records), header, {}};
}

void HyperloomBoard::answer_vertex_read(const Record& header) {
    // Checked here because answer() applies an override to block 0 only; left to it, the later
    // blocks would still be sent.
    auto it = overrides_.find(header.action);
    if (it != overrides_.end() && it->second.kind == AnswerOverride::none) {
        overrides_.erase(it);
        trace_.line("withholds the answer to %s", std::string(action_name(list_, header.action)).c_str());
        return;
    }
    if (header.words() < 7) {
        violation(format("get vertices header of %zu bytes", header.data.size()));
        return;
    }
    const auto f = static_cast<std::int32_t>(header.word(3));
    const auto count = static_cast<std::int32_t>(header.word(2));
    // Replies hold whole vertices. With 3 floats each, 250 / 12 gives 20 vertices or 60 words, so
    // 50 vertices come back as 60, 60 and 30 words.
    const std::int64_t per_reply = f > 0 ? (250 / (4 * static_cast<std::int64_t>(f))) * f : 0;
    if (per_reply == 0 || count < 0) {
        violation(format("get vertices of %d vertices with %d floats per vertex", count, f));
        return;
    }
    // The header has to state the same number of vertices per reply, 20 in the case of 3 floats. A
    // difference is noted, but the board keeps to its own split.
    if (static_cast<std::int32_t>(header.word(6)) != 250 / (4 * f))
        violation(format("get vertices header says %d vertices per reply", static_cast<std::int32_t>(header.word(6))));
    const std::int64_t total = static_cast<std::int64_t>(count) * f;
    const std::vector<std::uint32_t> all = vertex_words(header.word(0), header.word(1) * static_cast<std::uint32_t>(f),
                                                        static_cast<std::uint32_t>(total));
    std::int64_t offset = 0;
    int block = 0;
    // The block number rises with each reply so that a trigger can be aimed between two of them. A
    // read of no vertices sends no reply.
    while (offset < total) {
        const std::int64_t n = std::min(per_reply, total - offset);
        std::vector<std::uint32_t> words(all.begin() + offset, all.begin() + offset + n);
        answer(header.action, words, block++);
        offset += n;
    }
}

// ---- Records to the host ---------------------------------------------------------------

void HyperloomBoard::send_ack(const Record& draw) {
    pending_ack_.reset();
    ++acks_sent_;
    const auto words = frame_ack_words(draw);
    answer(9, std::vector<std::uint32_t>(words.begin(), words.end()));
}

void HyperloomBoard::answer(int action, const std::vector<std::uint32_t>& words, int block) {
    std::vector<std::uint8_t> payload;
    put32(payload, static_cast<std::uint32_t>(action));
    for (std::uint32_t w : words) put32(payload, w);
    auto it = overrides_.find(action);
    // An override is used up by the first block of an answer, whatever its kind.
    if (block == 0 && it != overrides_.end()) {
        const AnswerOverride change = it->second;
        overrides_.erase(it);
        switch (change.kind) {
        case AnswerOverride::none:
            // Returning here skips the trigger loop, so a trigger meant for this answer stays
            // armed for the next one.
            trace_.line("withholds the answer to %s", std::string(action_name(list_, action)).c_str());
            return;
        case AnswerOverride::wrong_action:
            payload.clear();
            put32(payload, static_cast<std::uint32_t>(change.action));
            for (std::uint32_t w : words) put32(payload, w);
            break;
        case AnswerOverride::short_record:
            // The size includes the four-byte tag, so the default of 4 leaves the tag alone.
            payload.resize(static_cast<std::size_t>(change.payload_bytes > 0 ? change.payload_bytes : 4));
            break;
        case AnswerOverride::oversize_record:
            payload.resize(static_cast<std::size_t>(change.payload_bytes > 0 ? change.payload_bytes : 1041), 0);
            break;
        }
    }
    for (auto t = triggers_.begin(); t != triggers_.end();) {
        // Matched against the action being answered, even if an override has just put another tag
        // in the payload.
        if ((t->action == any_action || t->action == action) && t->before_block == block) {
            IserverRequest request = std::move(t->request);
            // Taken off the list before it is sent, so each trigger fires once.
            t = triggers_.erase(t);
            queue_iserver(std::move(request));
        } else {
            ++t;
        }
    }
    emit_bytes_record(static_cast<std::uint32_t>(payload.size() & 0xFFFF) | (board_channel << 16), payload);
}

void HyperloomBoard::emit_bytes_record(std::uint32_t length_word, const std::vector<std::uint8_t>& payload) {
    // Length word and payload are joined and handed to the adapter in a single call.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(payload.size() + 4);
    put32(bytes, length_word);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    if (payload.size() >= 4) {
        const std::vector<std::uint8_t> data(payload.begin() + 4, payload.end());
        trace_record("send", static_cast<int>(le32(payload.data())), data, false);
    } else {
        trace_.line("send record of %zu bytes", payload.size());
    }
    ++records_sent_;
    adapter_.send_to_host(bytes.data(), bytes.size());
}

void HyperloomBoard::queue_iserver(IserverRequest request) {
    std::vector<std::uint8_t> bytes;
    put32(bytes, (static_cast<std::uint32_t>(request.channel & 0xFF) << 16) |
                     (static_cast<std::uint32_t>(request.bytes.size()) & 0xFFFF) | iserver_bit);
    bytes.insert(bytes.end(), request.bytes.begin(), request.bytes.end());
    const int tag = request.bytes.empty() ? -1 : request.bytes[0];
    trace_.line("send iserver %s (tag %d) on channel %d, %zu bytes", std::string(iserver::tag_name(tag)).c_str(), tag,
                request.channel, request.bytes.size());
    // The exchange is recorded before the bytes leave, so that a reply finds it. The bytes and the
    // trace line are made earlier because the request is moved here.
    exchanges_.push_back({std::move(request), false, {}});
    adapter_.send_to_host(bytes.data(), bytes.size());
}

void HyperloomBoard::trace_record(const char* direction, int action, const std::vector<std::uint8_t>& data,
                                  bool fifo) {
    // Spares the formatting work when nobody reads the trace.
    if (!trace_.on()) return;
    char words[128] = "";
    std::size_t used = 0;
    // At most six words are shown. Each takes up to 11 characters, so they fit the buffer.
    const std::size_t shown = std::min<std::size_t>(data.size() / 4, 6);
    for (std::size_t i = 0; i < shown && used < sizeof words; ++i)
        used += static_cast<std::size_t>(
            std::snprintf(words + used, sizeof words - used, " 0x%x", le32(&data[4 * i])));
    trace_.line("%s %s (%d)%s %zu bytes:%s%s", direction, std::string(action_name(list_, action)).c_str(), action,
                fifo ? " fifo" : "", data.size(), words, data.size() / 4 > shown ? " ..." : "");
}

// ---- Default answers ----------------------------------------------------------------------

std::uint32_t HyperloomBoard::next_handle() {
    // Skips 0 when the counter wraps, so 0 can stand for no handle.
    if (++handles_ == 0) ++handles_;
    return handles_;
}

// Called once per answered request. Creating draws a new handle on each call, even if an override
// then withholds the answer.
std::vector<std::uint32_t> HyperloomBoard::answer_words(const Record& request) {
    switch (request.action) {
    case 0:
        return {board_version};
    case 1:
        return {next_handle()};
    case 2:
        return {request.word(0)};
    case 4:
    case 5:
        return std::vector<std::uint32_t>(8, 0);
    case 16: {
        // A picture that depends only on the position.
        std::vector<std::uint32_t> pixels(32);
        // The row goes in the high half and the column in the low half: words 5 and 2 in the
        // request give 0x00020005, 0x00020006 and so on.
        for (std::uint32_t i = 0; i < 32; ++i)
            pixels[i] = ((request.word(1) & 0xFFFF) << 16) | ((request.word(0) + i) & 0xFFFF);
        return pixels;
    }
    default:
        break;
    }
    // These codes exist in the current list only, so they are tied to it.
    if (list_ == ActionList::current) {
        if (request.action == 38) return {next_handle()};
        if (request.action == 39) return {request.word(0)};
        if (request.action == 41) return {free_memory_bytes};
    }
    // The answer to a completed bulk transfer.
    return {1};
}

std::array<std::uint32_t, 10> HyperloomBoard::frame_ack_words(const Record&) {
    // Cull 1, draw 2, frame 3, raster 4; the draw count as primitives; no hit.
    return {(2u << 16) | 1u, (4u << 16) | 3u, static_cast<std::uint32_t>(draws_), 0, 0, 0, 0, 0, 0, 0};
}

std::vector<std::uint32_t> HyperloomBoard::vertex_words(std::uint32_t, std::uint32_t first_word,
                                                         std::uint32_t count) {
    // Each word holds its own position, so a host can tell from the values whether the blocks were
    // joined in order. Reading from vertex 10 with 3 floats each yields 30, 31, 32 and on.
    std::vector<std::uint32_t> words(count);
    for (std::uint32_t i = 0; i < count; ++i) words[i] = first_word + i;
    return words;
}

}  // namespace board
