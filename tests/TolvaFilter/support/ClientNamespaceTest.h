#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "support/NamespacePair.h"

namespace tolva::testing {

// A test run in the client side of a namespace pair of its own, skipped where none can be made.
// A fixture that adds to the set-up calls this one first and stops when it skipped or failed.
class ClientNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces";
        auto made = NamespacePair::make();
        if (!made) GTEST_SKIP() << "cannot make network namespaces: " << made.error();
        pair_ = std::move(*made);
        ASSERT_TRUE(pair_->enterClient());
    }

    bool setUpStopped() const { return IsSkipped() || HasFatalFailure(); }

    // Deleted after whatever the fixture made inside it: the thread leaves the client side, and
    // both namespaces go with every rule, queue and socket in them.
    std::unique_ptr<NamespacePair> pair_;
};

}  // namespace tolva::testing
