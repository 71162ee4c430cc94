#pragma once

#include "runtime/trace/CheckAssertion.h"

// The run's whole allowance of dumps for one test, whatever earlier tests wrote: the count starts
// at 0 while it lives and is put back when it goes.
class DumpAllowance {
public:
    DumpAllowance() : before(DumpsWritten()) { SetDumpsWritten(0); }
    ~DumpAllowance() { SetDumpsWritten(before); }
    DumpAllowance(const DumpAllowance&) = delete;
    DumpAllowance& operator=(const DumpAllowance&) = delete;

private:
    int before;
};
