#pragma once
// Puts the library's shared state back between tests.
#include <gtest/gtest.h>

#include "lib/core/library_globals.h"
#include "lib/core/node_registry.h"
#include "lib/core/warn.h"

namespace test_support {

struct CoreState : ::testing::Test {
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        gex::reset_library_globals();
        gex::reset_node_registry();
        gex_WarningLevel = 0;
        gex_SetWarnLogFile(nullptr);
    }
};

}  // namespace test_support
