#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "hardware/TimerInterface.h"
#include "model/meeting/DriverPracticeData.h"

class Mutex;
struct OutputTarget;
class TimingHardwareController;

// Free practice from the race decoder: one DriverPracticeData per transponder, made at its first
// passing and kept until Clear, the three practice limits, and the ranking by best lap.
class PracticeTimer {
public:
    using Record = std::shared_ptr<DriverPracticeData>;
    // Told of every passing on the decoder's reader thread, with the timer's lock held: only queues work.
    using PassingCallback = std::function<void(PracticeTimer& timer, const Record& record)>;

    static constexpr int32_t cMaxMinLap = 60;
    static constexpr int32_t cMinLimit = 30;
    static constexpr int32_t cMaxLimit = 86400;

    // Times through the given controller, or the program's when none is given.
    explicit PracticeTimer(TimingHardwareController* controller = nullptr);
    ~PracticeTimer();
    PracticeTimer(const PracticeTimer&) = delete;
    PracticeTimer& operator=(const PracticeTimer&) = delete;

    // The three limits from the settings.
    void LoadSettings();
    // InvalidTimeException for 0 or above 60; otherwise stored here and in the settings.
    void SetMinLap(int32_t seconds);
    // InvalidTimeException below 30 or above 65535, the most the settings file holds.
    void SetMinRunGap(int32_t seconds);
    // InvalidTimeException below 30 or above 86400.
    void SetBestRun(int32_t seconds);
    uint8_t GetMinLap() const;
    uint16_t GetMinRunGap() const;
    uint32_t GetBestRun() const;

    // Takes the decoder as client 3 and starts timing; on failure gives the decoder back and the
    // error passes on. The member table is rebuilt first.
    void Start(PassingCallback callback);
    void Stop();
    // Every record goes; the display is told. Records it still shows stay alive with it.
    void Clear();

    // The display's practice-passing request, the callback the practice screen starts with.
    static void PostPassingToDisplay(PracticeTimer& timer, const Record& record);

    // Rebuilds, from the meeting and the archive, which member each known transponder belongs to
    // and the member's name; on the user-interface thread, which owns both, whenever either changes.
    void RefreshMemberTable();
    // Takes the members' names afresh after an archive edit, while practice runs.
    void RefreshMemberNames();
    // Makes every meeting and archive load rebuild gPracticeTimer's member table, and every archive
    // edit renew its names; once, at start-up.
    static void FollowModelChanges();
    // The member the table names for the transponder, 0 when none.
    int16_t FindMember(uint32_t transponder) const;

    // The records best lap first; equal ones (no lap among them) latest first. Callers hold the lock.
    void GetSortedResults(std::vector<Record>& out) const;
    // The first record of the transponder, or null. Callers hold the lock.
    Record FindPracticeData(uint32_t transponder) const;

    // The ranked records to the practice summary; false when the report could not be made.
    bool PrintSummary(const OutputTarget& target);
    // The laps of the first record of that member; VantrelException 26 when it has none.
    bool PrintDriver(const OutputTarget& target, int16_t memberNumber);

    void Lock() const;
    void Unlock() const;

private:
    void SetCallback(PassingCallback passingCallback);
    // The hit callback of client 3.
    void OnPassing(uint32_t transponder, uint32_t time, TransponderStatus status);
    // Callers hold the lock.
    DriverPracticeData::Member MemberOf(uint32_t transponder) const;
    TimingHardwareController& Controller() const;

    TimingHardwareController* controller;
    // "PracticeTimerPracticeDataMutex": the records, the limits, the callback and the member table.
    Mutex* mutex;
    std::vector<Record> records;  // in the order of their first passing
    uint8_t minimumLap = 5;
    uint16_t runGap = 120;
    uint32_t bestRunLength = 300;
    PassingCallback callback;
    // Read on the decoder's thread in place of the meeting and the archive, which it must not touch.
    std::unordered_map<uint32_t, DriverPracticeData::Member> memberOfTransponder;
};

extern PracticeTimer gPracticeTimer;
