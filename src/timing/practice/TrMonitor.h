#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "model/settings/Settings.h"

class Mutex;
class TimingHardwareController;

// Learns the club's loan transponders from the decoder: each one that crosses the loop is listed
// with the car slot of its last digit plus an offset, and the list goes into the settings' hand-out
// entries when learning stops.
class TrMonitor {
public:
    // The learning dialog's refresh, run on the user-interface thread after each passing.
    using RefreshCallback = std::function<void(TrMonitor& monitor)>;

    static constexpr size_t cMaxEntries = Settings::cHandoutCount;

    // Learns through the given controller, or the program's when none is given.
    explicit TrMonitor(TimingHardwareController* controller = nullptr);
    ~TrMonitor();
    TrMonitor(const TrMonitor&) = delete;
    TrMonitor& operator=(const TrMonitor&) = delete;

    // The list from the settings' hand-out entries.
    void Load();
    void SetCarOffset(uint8_t offset);
    // Takes the decoder as client 2 and starts learning; on failure gives the decoder back and the
    // error passes on.
    void Start(RefreshCallback callback);
    // Gives the decoder back and stores the list in the settings; VantrelException 38 when a
    // transponder could not be kept (the list holds at most 100).
    void Stop();
    // Empties the list and the settings' hand-out entries.
    void ClearAll();

    uint8_t GetNewCount() const;
    uint8_t GetTotalCount() const;
    // A copy of the list, for the learning and mapping dialogs.
    std::vector<TrMap> GetList() const;

private:
    // The hit callback of client 2.
    void OnPassing(uint32_t transponder);
    TimingHardwareController& Controller() const;

    TimingHardwareController* controller;
    // "TrMonitorMutex": the list, the counts, the offset, the callback and the lost flag.
    Mutex* mutex;
    std::vector<TrMap> list;
    uint8_t countAtStart = 0;
    uint8_t newCount = 0;
    uint8_t carOffset = 0;
    // A transponder came while the list was full; Stop then reports that not all were kept.
    bool lost = false;
    RefreshCallback callback;
};

extern TrMonitor gTrMonitor;
