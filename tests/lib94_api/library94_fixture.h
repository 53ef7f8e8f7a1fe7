/*
 * Runs each test against a library started by gex_Init on an installed default board, once per
 * edition. SetUp selects the edition and installs the matching board before it clears the
 * library's global state, because gex_Init then has to find that board. Tests call the public
 * interface and compare its effect with the twins reached through board(). TearDown fails the test
 * if the board recorded a violation, then removes the board and selects edition D again.
 */
#pragma once
// The 1994 library in one edition, started on the emulated board of its
// dialect, with the board's twin model at hand.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>

#include <string>
#include <vector>

#include "board/default_board.h"
#include "board/earlier/earlier_board.h"
#include "lib94/files/file_paths.h"
#include "lib94/link/link94.h"
#include "lib94/link/remote_ops.h"
#include "lib94/matrix/matrix.h"
#include "lib94/names/name_table.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/library_state.h"
#include "lib94/nodes/nodes.h"
#include "lib94/reader/q2f_read.h"
#include "lib94/state/library_queries.h"
#include "support/board_edition94.h"

namespace test94 {

using gex94::Edition;

inline std::string edition_test_name(const ::testing::TestParamInfo<Edition>& info) {
    return std::string(gex94::edition_name(info.param));
}

class Library94 : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override {
        gex94::select_edition(GetParam());
        board::install_earlier_default_board(test_support::board_edition(GetParam()));
        gex94::reset_library_state();
        gex94::reset_link();
        gex94::reset_local_serials();
        gex94::reset_file_paths();
        gex94::reset_angle_mode();
        gex94::select_connectivity_reading(gex94::ConnectivityReading::collected);
        // A result of 1 means a real start; a library that is already running would answer 0.
        ASSERT_EQ(gex94::gex_Init("gex"), 1);
        ASSERT_NE(board(), nullptr);
    }

    void TearDown() override {
        // The violations must be read before the boards are removed, and only the first one is
        // reported.
        if (board() && !board()->violations().empty()) ADD_FAILURE() << board()->violations().front();
        board::remove_default_boards();
        gex94::select_edition(Edition::D);
    }

    board::EarlierBoard* board() const { return board::earlier_default_board(); }

    // The board's last image of a node, from `remote` on.
    std::vector<std::uint32_t> image(const gex94::gex_node* node) const {
        // A null node and a node without a twin both give an empty image, so a test can compare
        // without checking first.
        const board::Twin94* twin = node ? board()->twin(node->remote) : nullptr;
        return twin ? twin->image : std::vector<std::uint32_t>{};
    }

    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

    static bool ok() { return gex94::gex_ok_flag != 0; }
    static std::string status() { return gex94::gex_Status(); }
};

#define EDITIONS_94(suite) \
    INSTANTIATE_TEST_SUITE_P(Editions, suite, ::testing::ValuesIn(gex94::all_editions), test94::edition_test_name)

}  // namespace test94
