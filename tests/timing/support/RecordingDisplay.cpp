/*
 * Turns race requests into lines of text and keeps the passed cars, all under one lock because
 * requests may come from other threads than the test's. Tests read everything with Requests, or
 * just the new lines with TakeRequests, and wait for passings with WaitForPassed.
 */
#include "RecordingDisplay.h"
#include "support/StateWait.h"

#include <chrono>
#include <thread>

#include "timing/race/DriverRaceData.h"

RecordingDisplay::RecordingDisplay() {
    DisplayRequests::Register(this);
}

RecordingDisplay::~RecordingDisplay() {
    DisplayRequests::Register(nullptr);
}

void RecordingDisplay::Record(std::string request) {
    std::lock_guard guard(lock);
    requests.push_back(std::move(request));
}

void RecordingDisplay::PostRaceSelected(uint8_t race, uint8_t round, const uint8_t*) {
    Record("Selected " + std::to_string(race) + " " + std::to_string(round));
}

void RecordingDisplay::PostRaceStatus(RaceDisplayState state, int32_t seconds) {
    Record("Status " + std::to_string(state) + " " + std::to_string(seconds));
}

void RecordingDisplay::OnCarPassed(std::shared_ptr<const DriverRaceData> car) {
    Record("Passed " + car->GetCarText());
    // Locked only now, since Record takes the same non-recursive mutex. The text goes in first, so
    // once a car is in PassedCars its line is in requests too.
    std::lock_guard guard(lock);
    passed.push_back(std::move(car));
}

void RecordingDisplay::PostRaceRefresh() {
    Record("Refresh");
}

void RecordingDisplay::PostRaceEnded() {
    Record("Ended");
}

void RecordingDisplay::PostRaceCleared() {
    Record("Cleared");
}

std::vector<std::string> RecordingDisplay::Requests() const {
    std::lock_guard guard(lock);
    return requests;
}

std::vector<std::string> RecordingDisplay::TakeRequests() {
    std::lock_guard guard(lock);
    // Nothing is erased: with 5 requests and taken at 3, this copies the last 2 and taken becomes
    // 5.
    std::vector<std::string> recent(requests.begin() + static_cast<long>(taken), requests.end());
    taken = requests.size();
    return recent;
}

std::vector<std::shared_ptr<const DriverRaceData>> RecordingDisplay::PassedCars() const {
    std::lock_guard guard(lock);
    return passed;
}

bool RecordingDisplay::WaitForPassed(size_t count) const {
    for (auto giveUp = std::chrono::steady_clock::now() + cStateWait; PassedCars().size() < count;) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
