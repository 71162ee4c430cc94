#pragma once

#include <gtest/gtest.h>

#include "support/PrivateCups.h"

// A suite of Base's tests on a print server of their own, started before anything asks the print
// system for its printers; each test is skipped where no server can run.
template <class Base>
class PrivateCupsSuite : public Base {
protected:
    static void SetUpTestSuite() { cups = new PrivateCups; }
    static void TearDownTestSuite()
    {
        delete cups;
        cups = nullptr;
    }
    void SetUp() override
    {
        Base::SetUp();
        if (!cups->Failure().empty())
            GTEST_SKIP() << "No private print server: " << cups->Failure();
    }

    static inline PrivateCups* cups = nullptr;
};
