#pragma once
// Replies to the host-server requests that both library generations serve
// alike: write, putblock, flush, getenv, command line and id. Each library
// keeps its own session and decides about exit and unknown tags itself.
#include <cstdint>
#include <optional>

namespace hyl {

// Sends a reply of `size` bytes on `channel`; 1 on success.
using IserverReplySender = int (*)(int channel, const std::uint8_t* bytes, int size);

// Serves one request of `length` bytes; the reply is built over the request,
// in a buffer of at least 1040 bytes. `op_text` names the last board
// operation for the messages. The sender's result, or 0 for a malformed
// request (after a message); nothing for exit and the tags outside the set.
std::optional<int> serve_iserver_request(int channel, std::uint8_t* request, int length, const char* op_text,
                                         IserverReplySender send);

}  // namespace hyl
