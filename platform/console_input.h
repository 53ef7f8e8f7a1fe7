#pragma once
// Reads what a file descriptor has to offer without stopping the frame loop
// and decodes it into keys. Shared by the terminal and the standard-input
// keyboards.
#include "platform/key_decoder.h"

namespace platform {

class ConsoleInput {
public:
    // How long a lone Escape waits for the rest of a sequence.
    static constexpr int escape_wait_ms = 40;

    ConsoleInput(int fd, KeyDecoder::Options options) : fd_(fd), decoder_(options) {}

    // Keys decoded and not yet taken beyond which no more input is read.
    static constexpr std::size_t max_waiting_keys = 64;

    // Takes in the bytes that are there now, while fewer than
    // max_waiting_keys wait; an Escape that nothing follows within
    // escape_wait_ms is a key of its own.
    void pump();
    // Waits until a key is decoded or the input ends; true when there is one.
    bool wait_for_key();
    bool ended() const { return ended_; }

    KeyDecoder& decoder() { return decoder_; }

private:
    // Reads once, waiting up to `timeout_ms` (-1: for ever) for the first
    // byte; false when nothing came.
    bool read_some(int timeout_ms);

    int fd_;
    KeyDecoder decoder_;
    bool ended_ = false;
};

}  // namespace platform
