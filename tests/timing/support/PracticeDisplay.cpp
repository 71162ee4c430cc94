/*
 * Collects practice passings under a lock and wakes a waiting test at each; registered from
 * construction to destruction.
 */
#include "support/PracticeDisplay.h"
#include "support/StateWait.h"

#include <chrono>

PracticeDisplay::PracticeDisplay() {
    DisplayRequests::Register(this);
}

PracticeDisplay::~PracticeDisplay() {
    DisplayRequests::Register(nullptr);
}

void PracticeDisplay::OnPracticePassing(std::shared_ptr<const DriverPracticeData> record) {
    std::lock_guard<std::mutex> guard(lock);
    passings.push_back(std::move(record));
    passed.notify_all();
}

void PracticeDisplay::PostPracticeCleared() {
    std::lock_guard<std::mutex> guard(lock);
    ++clears;
}

std::vector<std::shared_ptr<const DriverPracticeData>> PracticeDisplay::WaitForPassings(size_t count) const {
    std::unique_lock<std::mutex> guard(lock);
    // The result of the wait is not looked at: after a timeout the list is shorter than count, so
    // callers must check its size.
    passed.wait_for(guard, cStateWait, [&] { return passings.size() >= count; });
    return passings;
}

int PracticeDisplay::Clears() const {
    std::lock_guard<std::mutex> guard(lock);
    return clears;
}
