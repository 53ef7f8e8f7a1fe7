#pragma once
// A test on the emulated board in one build: the session, the board's action
// codes by name, and the messages a statement prints. Every test ends with
// the board having found nothing wrong in what the host sent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/hyperloom_actions.h"
#include "support/death.h"
#include "support/twin_session.h"

// EXPECT_DIES_PRINTING for a session with live nodes.
#define EXPECT_SESSION_DIES_PRINTING(statement, text) \
    EXPECT_DIES_PRINTING(                              \
        {                                              \
            ::test_support::keep_nodes_for_exit();     \
            statement;                                 \
        },                                             \
        text)

namespace e2e {

class OnBoard : public ::testing::TestWithParam<gex::Build> {
protected:
    void SetUp() override { session_ = std::make_unique<test_support::TwinSession>(GetParam()); }
    void TearDown() override {
        EXPECT_EQ(board().violations(), std::vector<std::string>{});
        session_.reset();
    }

    board::TwinBoard& board() { return session_->board(); }
    gex::Build build() const { return GetParam(); }
    // The board's code for an action of this name in the build (-1: none).
    int code(std::string_view name) const {
        return board::code_of(test_support::action_list_for(GetParam()), name);
    }
    std::vector<const board::Record*> records(std::string_view name) {
        const int c = code(name);
        return c < 0 ? std::vector<const board::Record*>{} : board().records_of(c);
    }
    std::vector<std::size_t> sizes(std::string_view name) {
        std::vector<std::size_t> out;
        for (const board::Record* r : records(name)) out.push_back(r->data.size());
        return out;
    }
    // What the statement prints at warning level 1, on either stream.
    static std::string messages(const std::function<void()>& statement) {
        const int level = gex_WarningLevel;
        gex_WarningLevel = 1;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        statement();
        std::string out = ::testing::internal::GetCapturedStdout();
        out += ::testing::internal::GetCapturedStderr();
        gex_WarningLevel = level;
        return out;
    }

    std::unique_ptr<test_support::TwinSession> session_;
};

inline std::string build_name(const ::testing::TestParamInfo<gex::Build>& info) {
    return std::string(gex::build_name(info.param));
}

}  // namespace e2e
