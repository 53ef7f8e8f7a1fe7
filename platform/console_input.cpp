#include "console_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool ConsoleInput::read_some(int timeout_ms) {
    if (ended_) return false;
    pollfd p{fd_, POLLIN, 0};
    const int n = ::poll(&p, 1, timeout_ms);
    if (n < 0) return false;  // interrupted: try again on the next call
    if (n == 0) return false;
    std::uint8_t bytes[256];
    const ssize_t got = ::read(fd_, bytes, sizeof bytes);
    if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) return false;
        ended_ = true;
    } else if (got == 0) {
        ended_ = true;
    } else {
        for (ssize_t i = 0; i < got; ++i) decoder_.feed(bytes[i]);
    }
    if (ended_) decoder_.flush();
    return got > 0;
}

void ConsoleInput::pump() {
    // Reading stops while enough keys wait, so input that never ends is
    // taken in as it is used and not for ever (mouse reports, which make no
    // keys, go on coming in meanwhile).
    while (decoder_.pending_keys() < max_waiting_keys && read_some(0)) {
    }
    if (decoder_.in_sequence()) {
        while (decoder_.in_sequence() && read_some(escape_wait_ms)) {
        }
        decoder_.flush();
    }
}

bool ConsoleInput::wait_for_key() {
    pump();
    while (!decoder_.has_key() && !ended_) {
        read_some(-1);
        if (decoder_.in_sequence()) pump();
    }
    return decoder_.has_key();
}

}  // namespace platform
