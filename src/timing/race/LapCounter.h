#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "hardware/TimerInterface.h"
#include "model/settings/RaceDuration.h"
#include "timing/race/DriverRaceData.h"

class Driver;
class Mutex;
class TimingHardwareController;
class VantrelException;

// One entry of the map from a transponder (or, for AMB System 20, the car number) to a car slot.
struct TrMap2 {
    uint32_t id = 0;
    uint8_t carIndex = DriverRaceData::cNone;
    // The car slot goes through the settings' System 20 transponder-to-car map first.
    bool remap = false;
};

// The client of the timing hardware that times races: it holds the cars of the running race, matches
// every passing to a car, counts its lap, keeps the running order and the predictions, plays the car's
// cue, tells the display and tells the race timer when no car runs any more. Cars are shared, so a
// display request still queued keeps its car alive past the next race's set-up.
class LapCounter {
public:
    using Car = std::shared_ptr<DriverRaceData>;
    using LapCallback = std::function<void(std::shared_ptr<const DriverRaceData> car)>;
    static constexpr uint8_t cCarSlots = 100;
    // The unknown transponders of a race that get a car; the passings of any further one count nowhere.
    static constexpr size_t cMaxUnknownCars = 100;

    LapCounter();
    ~LapCounter();
    LapCounter(const LapCounter&) = delete;
    LapCounter& operator=(const LapCounter&) = delete;

    // The race's cars in slot order, each booked driver at its grid position, and the id map.
    // A driver that cannot be set up is left out.
    void SetupRace(uint8_t race, uint8_t round, const RaceDuration& raceLength, uint8_t minimumLap,
                   uint8_t lastLapAllowance, uint8_t resultMode, const uint8_t (&gridPositions)[cCarSlots],
                   const std::vector<Driver*>& drivers);
    // Takes the decoder as client 4, or without a decoder type only reserves the hardware (manual laps).
    // The controller's errors pass on.
    void Connect();
    void Disconnect();
    // From now on passings count, their times measured from this moment.
    void Start(LapCallback lapOccured);
    // Passings stop counting at once; safe on any thread, the decoder's own included.
    void StopCounting();
    // Stops the decoder, rebuilds the class rankings and finishes every car (which keeps its place).
    // Not on the decoder's thread: stopping a decoder waits for that thread.
    void Stop();

    // The hit callback of client 4, on the decoder port's thread.
    void HitOccured(uint8_t kind, uint32_t transponder, uint32_t time, TransponderStatus status);
    // A lap entered by hand at race time `time` (hundredths); code 2 for a slot without a car gives
    // the error beep.
    void AddManualLap(uint8_t carIndex, uint32_t time);
    // Finishes the cars past their last-lap allowance; whether any car still runs.
    bool AnyCarRunning(uint32_t raceSeconds);

    // Every car in running order; equal cars keep their set-up order. The caller holds the lock.
    void GetRunningOrder(std::vector<Car>& out) const;
    // The cars in set-up order, then those of the first unknown transponders; the caller holds the lock.
    const std::vector<Car>& GetCars() const { return cars; }
    const std::vector<TrMap2>& GetIdMap() const { return idMap; }
    // "LapCounterMutex": readers of the cars take it alone; a crossing takes the race timer's first.
    void Lock();
    void Unlock();
    Mutex* GetMutex() const { return mutex; }
    bool IsConnected() const { return connected; }
    bool IsStarted() const { return started; }

    // The controller timed races use; the program's own unless a test gives another.
    void SetHardwareController(TimingHardwareController* controller);

private:
    // Null for an unknown transponder past the first cMaxUnknownCars, which is traced once.
    Car FindRaceData(uint32_t transponder);
    Car FindCar(uint8_t carIndex) const;
    uint32_t CarId(const Driver& driver, uint8_t lapCounterType) const;
    // Takes both locks, finds the car and processes the crossing; errors as the crossing gives them.
    void Cross(const std::function<Car()>& findCar, const TimerHit& hit);
    void ProcessPass(const Car& car, const TimerHit& hit);
    static void ReportCrossingError(const VantrelException& error);
    TimingHardwareController& Hardware() const;

    Mutex* mutex;
    bool connected = false;
    bool started = false;
    bool hardwareUsed = false;
    bool hardwareStarted = false;
    LapCallback pfLapOccured;
    std::vector<Car> cars;
    std::vector<TrMap2> idMap;
    size_t unknownCars = 0;
    std::unordered_set<uint32_t> ignoredTransponders;
    TimingHardwareController* hardware = nullptr;
};

extern LapCounter gLapCounter;
