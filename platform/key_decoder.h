#pragma once
// Turns the bytes a terminal (or a script on standard input) sends into DOS
// keys: plain characters pass as they are, escape sequences of the cursor,
// editing and function keys become a 0 byte and the key's scan code, and
// mouse reports (the SGR form, ESC [ < b ; x ; y M or m, and the older
// ESC [ M b x y of terminals without it) become button and cell updates
// instead of keys.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace platform {

struct MouseCellEvent {
    int column = 1, row = 1;  // from 1, as the terminal counts
    int buttons = 0;          // DOS bits: 1 left, 2 right, 4 middle
};

class KeyDecoder {
public:
    struct Options {
        bool line_end_is_enter = false;  // "\n" and "\r\n" give one Enter (13)
        bool delete_is_backspace = false;  // 127 gives 8
    };

    KeyDecoder() = default;
    explicit KeyDecoder(Options options) : options_(options) {}

    void feed(std::uint8_t byte);
    // No more bytes follow soon: an unfinished sequence is given up and its
    // bytes become plain keys (a lone Escape is one Escape).
    void flush();
    // An escape sequence has begun and is not finished.
    bool in_sequence() const { return !sequence_.empty(); }

    bool has_key() const { return !keys_.empty(); }
    std::size_t pending_keys() const { return keys_.size(); }
    int peek_key() const { return keys_.front(); }
    int take_key();

    // The mouse as the latest report left it, if any arrived.
    const std::optional<MouseCellEvent>& mouse() const { return mouse_; }

private:
    void finish_sequence();
    // Button code `b` (terminal numbering) at a cell; `released`: a button went up.
    void mouse_report(int b, int column, int row, bool released);
    static constexpr std::size_t legacy_mouse_length = 6;  // ESC [ M and three bytes
    void extended(int scan) {
        keys_.push_back(0);
        keys_.push_back(scan);
    }

    Options options_{};
    std::string sequence_;  // from the Escape on
    bool after_cr_ = false;
    std::deque<int> keys_;
    std::optional<MouseCellEvent> mouse_;
    int mouse_bits_ = 0;
};

}  // namespace platform
