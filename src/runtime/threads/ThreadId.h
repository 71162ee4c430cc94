#pragma once

#include <cstdint>

// The calling thread's serial number: 1, 2, 3, ... in the order threads first ask; never 0.
uint32_t CurrentThreadId();

// A fresh serial for the "handles" of locks and threads shown in dumps; never 0.
uint32_t NextHandleSerial();
