#pragma once

#include <mutex>

// Runs its function once per process. Callers that arrive while it runs wait for it to finish,
// so whatever the function builds is ready for every caller.
class RunOnce {
public:
    explicit RunOnce(void (*function)()) : pfFunction(function) {}

    void Run() { std::call_once(flag, pfFunction); }

private:
    std::once_flag flag;
    void (*pfFunction)();
};
