#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/TempHome.h"

// The trace opens once a run, in the application directory of its first line: here in a home that
// outlives every test's own. A test program registers it as a global test environment.
class TraceHome : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    // Every line traced so far.
    static std::string Text();

private:
    std::unique_ptr<TempHome> home;
    static inline std::string path;
};
