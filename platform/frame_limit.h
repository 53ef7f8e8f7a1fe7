#pragma once
// The project's frame limit: with GEX_FRAME_LIMIT set to N, a program ends
// with exit status 0 (through program_exit) when its frame loop begins frame
// N + 1, so exactly N frames have run. Unset, nothing changes.
#include <cstdint>
#include <optional>

namespace platform {

constexpr const char* frame_limit_variable = "GEX_FRAME_LIMIT";

class FrameLimit {
public:
    FrameLimit() = default;
    explicit FrameLimit(std::optional<std::int64_t> limit) : limit_(limit) {}
    // From the variable's value (null: unset). A value that is not a whole
    // number from 0 up is reported on the standard error stream and ignored.
    static FrameLimit from_value(const char* value);

    // Called as each frame begins; leaves through program_exit(0) once the
    // limit has been reached.
    void frame_begins();

    std::optional<std::int64_t> limit() const { return limit_; }
    std::int64_t frames_begun() const { return begun_; }

private:
    std::optional<std::int64_t> limit_;
    std::int64_t begun_ = 0;
};

}  // namespace platform
