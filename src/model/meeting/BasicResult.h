#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records/ChangeNotifier.h"
#include "model/records/RecordBytes.h"

// Laps, race time and best lap (times in hundredths of a second, 0 = none) and the one
// comparison that ranks results.
class BasicResult {
public:
    // Compare's answers.
    static constexpr int cWorse = 0;
    static constexpr int cBetter = 1;
    static constexpr int cEqual = 2;
    // Compare's modes: the race's result type.
    static constexpr uint8_t cModeLapsAndTime = 0;
    static constexpr uint8_t cModeFastestLap = 2;

    BasicResult() = default;
    BasicResult(uint16_t laps, uint32_t time, uint32_t bestLap = 0) : time(time), laps(laps), bestLap(bestLap) {}
    virtual ~BasicResult() = default;

    // cBetter when this result ranks first; a null other ranks last. Mode 2 compares best laps,
    // any other mode laps and then time; a best lap or time of 0 ranks below any other.
    virtual int Compare(const BasicResult* other, uint8_t mode) const;
    virtual void SetLaps(uint16_t value) { laps = value; }
    virtual void SetTime(uint32_t value) { time = value; }
    virtual void SetBestLap(uint32_t value) { bestLap = value; }
    virtual void AddTime(uint32_t t);
    virtual void AddLaps(uint16_t n);
    virtual void RemoveLaps(uint16_t n);

    void Reset();
    uint16_t GetLaps() const { return laps; }
    uint32_t GetTime() const { return time; }
    uint32_t GetBestLap() const { return bestLap; }
    bool IsEmpty() const { return laps == 0; }

    // A predicted result: as many laps at averageLap as it takes to cover duration.
    void SetFromAverageLap(float averageLap, uint32_t duration, uint32_t bestLap);

    // "%2i / %1.2f": laps, then the time in seconds.
    std::string GetResultText() const;
    // "%2i / %i": laps, then whole seconds.
    std::string GetResultTextWholeSeconds() const;

    // Laps and times added; the best lap is 0.
    friend BasicResult operator+(const BasicResult& a, const BasicResult& b);

protected:
    float Seconds() const;

    uint32_t time = 0;
    uint16_t laps = 0;
    uint32_t bestLap = 0;
};

// A driver's result in one round, with every lap time, change notification and its file block.
class RaceResult : public BasicResult {
public:
    // The change hook of all race results: false after a change, true after a save or load.
    static void SetChangeCallback(void (*callback)(bool saved));

    // Inline: each driver holds a result for every round, built and freed with the meeting.
    RaceResult() = default;
    RaceResult(const RaceResult&) = default;
    RaceResult(RaceResult&&) = default;
    RaceResult& operator=(RaceResult&&) = default;
    // What the default does, but an empty list is copied by clearing this one in place: renewing a
    // kept driver assigns fifteen empty results.
    RaceResult& operator=(const RaceResult& other) {
        BasicResult::operator=(other);
        if (other.lapTimes.empty())
            lapTimes.clear();
        else
            lapTimes = other.lapTimes;
        return *this;
    }

    // Setters notify a change only when the value differs.
    void SetLaps(uint16_t value) override;
    void SetTime(uint32_t value) override;
    void SetBestLap(uint32_t value) override;
    void AddTime(uint32_t t) override;
    void AddLaps(uint16_t n) override;
    void RemoveLaps(uint16_t n) override;

    // The block: size, time, best lap, laps, the lap-time count and the lap times.
    virtual void Save(RecordOutput* file) const;
    // Tolerant: fields beyond the block's size keep their values; lap times are appended. Gives the
    // block's size value.
    virtual uint32_t Load(RecordInput* file);
    virtual void Clear();

    // Appends a lap time; the caller sets laps and time.
    void AddLapTime(uint32_t t);
    uint16_t GetLapCount() const { return static_cast<uint16_t>(lapTimes.size()); }
    // i must be below GetLapCount; past it the check fails and 0 is returned.
    uint32_t GetLapTime(uint16_t i) const;
    const std::vector<uint32_t>& GetLapTimes() const { return lapTimes; }
    // Removes the fastest lap time; the best lap becomes the second fastest (0 when none).
    void RemoveFastestLap();
    // Hundredths with two decimals, at most 86520.00 s, else InvalidValueException.
    void SetFinishingTime(const char* text);
    // "%.2f" seconds of time / laps, "0.00" without laps or time.
    std::string GetAverageLapText() const;

    uint32_t GetBlockSize() const { return 12 + 4 * static_cast<uint32_t>(lapTimes.size()); }

    // The meeting marks the results it holds (its drivers' rounds, its unknown results); only
    // those report their changes.
    void Hold() { held.Set(); }
    void Release() { held.Clear(); }

protected:
    void NotifyChanged() const;
    void NotifySaved() const;

private:
    template <class T>
    void StoreChanged(T& field, T value);

    // Before the list, in the padding after the base's fields: a driver builds fifteen results.
    HeldFlag held;
    std::vector<uint32_t> lapTimes;
};

// A driver's result in one of its rounds. Nothing derives from it, so the compiler builds and frees
// a driver's rounds without a virtual call for each.
class RoundResult final : public RaceResult {};

// The result of a transponder that belongs to no booked driver, keyed by transponder, race and round.
class UnknownResult : public RaceResult {
public:
    UnknownResult() = default;
    UnknownResult(uint32_t transponder, uint8_t race, uint8_t round);

    uint32_t GetTransponder() const { return transponder; }
    uint8_t GetRace() const { return race; }
    uint8_t GetRound() const { return round; }

    // Its own 6-byte block, then the RaceResult block.
    static constexpr uint32_t GetBlockSize() { return 6; }
    void Save(RecordOutput* file) const override;
    uint32_t Load(RecordInput* file) override;

private:
    uint32_t transponder = 0;
    uint8_t race = 0;
    uint8_t round = 0;
};
