#include "key_decoder.h"

#include <cstdlib>

#include "platform/keyboard.h"

namespace platform {

namespace {

constexpr std::uint8_t esc = 27;

// The scan code of "ESC [ n ~", or 0 when n names no key the programs know.
int tilde_key(int n) {
    switch (n) {
    case 1: case 7: return scan::home;
    case 2: return scan::insert;
    case 3: return scan::del;
    case 4: case 8: return scan::end;
    case 5: return scan::page_up;
    case 6: return scan::page_down;
    case 11: return scan::f1;
    case 12: return scan::f2;
    case 13: return scan::f3;
    case 14: return scan::f4;
    case 15: return scan::f5;
    case 17: return scan::f6;
    case 18: return scan::f7;
    case 19: return scan::f8;
    case 20: return scan::f9;
    case 21: return scan::f10;
    default: return 0;
    }
}

// The scan code of a final letter of "ESC [ ..." or "ESC O ...", or 0.
int letter_key(char c) {
    switch (c) {
    case 'A': return scan::up;
    case 'B': return scan::down;
    case 'C': return scan::right;
    case 'D': return scan::left;
    case 'H': return scan::home;
    case 'F': return scan::end;
    case 'P': return scan::f1;
    case 'Q': return scan::f2;
    case 'R': return scan::f3;
    case 'S': return scan::f4;
    default: return 0;
    }
}

// The SGR mouse button number (low two bits) as a DOS button bit.
int dos_button(int b) {
    switch (b & 3) {
    case 0: return 1;  // left
    case 1: return 4;  // middle
    case 2: return 2;  // right
    default: return 0;
    }
}

}  // namespace

int KeyDecoder::take_key() {
    const int k = keys_.front();
    keys_.pop_front();
    return k;
}

void KeyDecoder::feed(std::uint8_t byte) {
    if (!sequence_.empty()) {
        sequence_.push_back(static_cast<char>(byte));
        if (sequence_.size() == 2) {
            if (byte == '[' || byte == 'O') return;
            // Escape and a plain key (or a second Escape that starts afresh).
            sequence_.clear();
            keys_.push_back(esc);
            feed(byte);
            return;
        }
        const bool csi = sequence_[1] == '[';
        // The older mouse report, ESC [ M and three raw bytes, ends by its length.
        if (csi && sequence_[2] == 'M') {
            if (sequence_.size() == legacy_mouse_length) finish_sequence();
            return;
        }
        if (!csi || (byte >= 0x40 && byte <= 0x7E) || sequence_.size() > 32) finish_sequence();
        return;
    }
    const bool cr_lf = after_cr_ && byte == '\n';
    after_cr_ = options_.line_end_is_enter && byte == '\r';
    if (byte == esc) {
        sequence_.push_back(static_cast<char>(byte));
    } else if (options_.line_end_is_enter && (byte == '\n' || byte == '\r')) {
        if (!cr_lf) keys_.push_back(key::enter);
    } else if (options_.delete_is_backspace && byte == 127) {
        keys_.push_back(key::backspace);
    } else {
        keys_.push_back(byte);
    }
}

void KeyDecoder::flush() {
    if (sequence_.empty()) return;
    const std::string bytes = sequence_;
    sequence_.clear();
    keys_.push_back(esc);
    for (std::size_t i = 1; i < bytes.size(); ++i) keys_.push_back(static_cast<unsigned char>(bytes[i]));
}

void KeyDecoder::mouse_report(int b, int column, int row, bool released) {
    if (b < 64) {  // wheel reports change nothing
        const int bit = dos_button(b);
        if (released) mouse_bits_ = bit ? mouse_bits_ & ~bit : 0;
        else if (b & 32) mouse_bits_ = bit ? (mouse_bits_ | bit) : 0;
        else mouse_bits_ |= bit;
    }
    mouse_ = MouseCellEvent{column, row, mouse_bits_};
}

void KeyDecoder::finish_sequence() {
    const std::string s = sequence_;
    sequence_.clear();
    const char final_byte = s.back();
    if (s[1] == 'O') {
        if (const int k = letter_key(final_byte)) extended(k);
        return;
    }
    if (s.size() == legacy_mouse_length && s[2] == 'M') {
        // Each byte is 32 more than the button code, the column and the row.
        const auto field = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]) - 32; };
        const int b = field(3);
        // Button code 3 is a release that does not say of which button.
        mouse_report(b, field(4), field(5), (b & 3) == 3 && !(b & 32));
        return;
    }
    const std::string params = s.substr(2, s.size() - 3);
    if (!params.empty() && params[0] == '<' && (final_byte == 'M' || final_byte == 'm')) {
        // Button; column; row.
        int fields[3] = {0, 1, 1};
        const char* p = params.c_str() + 1;
        for (int& f : fields) {
            char* end = nullptr;
            f = static_cast<int>(std::strtol(p, &end, 10));
            p = *end == ';' ? end + 1 : end;
        }
        mouse_report(fields[0], fields[1], fields[2], final_byte == 'm');
        return;
    }
    if (final_byte == '~') {
        if (const int k = tilde_key(std::atoi(params.c_str()))) extended(k);
        return;
    }
    // Cursor keys, also with a modifier ("1;5A").
    if (const int k = letter_key(final_byte)) extended(k);
}

}  // namespace platform
