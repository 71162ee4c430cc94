#pragma once

#include <future>
#include <utility>

#include "runtime/threads/FibreThread.h"

// A job that holds its queue until the future is ready, so that a test can change things while the
// jobs behind it wait.
class Gate : public Fibre {
public:
    explicit Gate(std::shared_future<void> open) : open(std::move(open)) {}
    void Run() override { open.wait(); }

private:
    std::shared_future<void> open;
};
