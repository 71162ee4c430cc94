/*
 * Matches hits from the decoder, and laps entered by hand, to the cars of a race and carries each
 * accepted crossing on to the race timer, the predictor, the sounds and the caller's callback.
 * SetupRace fills the cars and the id map; then Connect, Start, Stop and Disconnect follow in that
 * order, checked by assertions on the connected and started flags. Both kinds of hit meet in
 * Cross, which takes the locks, drops anything that comes while counting is off, and turns errors
 * into a sound or a message. Calls to the controller are made with the counter's own mutex
 * released.
 */
#include "timing/race/LapCounter.h"

#include <exception>

#include "hardware/TimingHardwareController.h"
#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"
#include "timing/devices/AudioOut.h"
#include "timing/race/RaceResultPredictor.h"
#include "timing/race/RaceTimer.h"
#include "timing/race/ShowOnUserInterface.h"

LapCounter gLapCounter;

namespace {

constexpr auto cClient = TimingHardwareControllerClient_LapCounter;

bool UsesPersonalTransponders(uint8_t lapCounterType) {
    return lapCounterType == LapCounterType_AMBrc || lapCounterType == LapCounterType_AMBrc3;
}

}  // namespace

LapCounter::LapCounter() : mutex(NewMutex("LapCounterMutex")) {}

LapCounter::~LapCounter() {
    DeleteMutex(mutex);
}

void LapCounter::SetHardwareController(TimingHardwareController* controller) {
    hardware = controller;
}

TimingHardwareController& LapCounter::Hardware() const {
    return hardware ? *hardware : GetTimingHardwareController();
}

void LapCounter::Lock() {
    LockMutex(mutex);
}

void LapCounter::Unlock() {
    UnlockMutex(mutex);
}

void LapCounter::SetupRace(uint8_t /*race*/, uint8_t round, const RaceDuration& raceLength, uint8_t minimumLap,
                           uint8_t lastLapAllowance, uint8_t resultMode, const uint8_t (&gridPositions)[cCarSlots],
                           const std::vector<Driver*>& drivers) {
    MutexGuard guard(mutex);
    cars.clear();
    idMap.clear();
    unknownCars = 0;
    ignoredTransponders.clear();
    // Has to precede the cars: their constructor picks the previous best by the race's result
    // mode.
    DriverRaceData::BeginRace(raceLength, minimumLap, lastLapAllowance, resultMode);
    gRaceResultPredictor.Setup(round, raceLength, resultMode);
    const uint8_t type = gSettings.GetLapCounterType();
    for (const Driver* driver : drivers) {
        try {
            uint8_t carIndex = driver->GetCarNo();
            if (carIndex >= cCarSlots)
                continue;
            // Fetched before the car is added, so a driver whose lookup throws leaves neither a
            // car nor a map entry.
            uint32_t id = CarId(*driver, type);
            cars.push_back(std::make_shared<DriverRaceData>(driver->GetMemberNumber(), carIndex,
                                                            gridPositions[carIndex]));
            // A car with id 0 still races, but only a hand-out entry or a manual lap can reach it.
            if (id != 0)
                idMap.push_back({id, carIndex, !UsesPersonalTransponders(type)});
        } catch (const VantrelException&) {
            // This driver is left out; the others still race.
        }
    }
    // Added after the drivers' own ids, because FindRaceData takes the first match and a booked
    // transponder must win over a hand-out entry.
    if (UsesPersonalTransponders(type))
        gSettings.AddHandoutTranspondersToMap(
            [this](uint32_t transponder, uint8_t car) { idMap.push_back({transponder, car, false}); });
}

// AMBrc and AMBrc3 see personal transponders: the meeting's, else the archive member's. Any other
// type counts by car number, which is also the System 20 transponder number.
uint32_t LapCounter::CarId(const Driver& driver, uint8_t lapCounterType) const {
    const ArchiveMember& member = gArchive.GetMember(driver.GetMemberNumber());
    // Car numbers are held from 0, so slot 3 answers to id 4.
    if (!UsesPersonalTransponders(lapCounterType))
        return driver.GetCarNo() + 1u;
    return driver.GetTransponder() != 0 ? driver.GetTransponder() : member.GetTransponder();
}

void LapCounter::Connect() {
    {
        MutexGuard guard(mutex);
        CheckAssertion(!connected, "!connected", __FILE__, __LINE__);
        CheckAssertion(!started, "!started", __FILE__, __LINE__);
    }
    // The controller waits for the decoder, so the cars' readers are not kept waiting meanwhile.
    bool useHardware = gSettings.GetLapCounterType() != LapCounterType_None;
    // A decoder lost while a race runs is heard.
    Hardware().SetSoundQueue([](uint8_t kind) { gAudioOut.QueueSound(kind); });
    if (useHardware)
        Hardware().Connect(cClient, [this](uint8_t kind, uint32_t transponder, uint32_t time,
                                           TransponderStatus status) { HitOccured(kind, transponder, time, status); });
    else
        Hardware().Reserve(cClient);
    // Reached only if the controller did not throw, so a failed Connect leaves connected false.
    // The choice made here is remembered in hardwareUsed, so Start and Disconnect match it even if
    // the setting changes meanwhile.
    MutexGuard guard(mutex);
    hardwareUsed = useHardware;
    connected = true;
}

void LapCounter::Disconnect() {
    bool useHardware;
    {
        MutexGuard guard(mutex);
        CheckAssertion(connected, "connected", __FILE__, __LINE__);
        CheckAssertion(!started, "!started", __FILE__, __LINE__);
        useHardware = hardwareUsed;
        connected = false;
    }
    if (useHardware)
        Hardware().Disconnect(cClient);
    else
        Hardware().Unreserve(cClient);
}

void LapCounter::Start(LapCallback lapOccured) {
    bool useHardware;
    {
        MutexGuard guard(mutex);
        CheckAssertion(connected, "connected", __FILE__, __LINE__);
        CheckAssertion(!started, "!started", __FILE__, __LINE__);
        useHardware = hardwareUsed;
    }
    if (useHardware)
        Hardware().Start(cClient);
    // The callback and the flag are set together; hits that arrive between the controller's start
    // and this point find started false and are dropped.
    MutexGuard guard(mutex);
    hardwareStarted = useHardware;
    pfLapOccured = std::move(lapOccured);
    started = true;
}

// Only makes Cross ignore hits. hardwareStarted stays as it is, so a later Stop still stops the
// decoder.
void LapCounter::StopCounting() {
    MutexGuard guard(mutex);
    started = false;
}

void LapCounter::Stop() {
    bool stopHardware;
    {
        MutexGuard guard(mutex);
        CheckAssertion(connected, "connected", __FILE__, __LINE__);
        // Cleared before the controller is stopped, so hits delivered during the stop no longer
        // count. Clearing hardwareStarted as well keeps a second Stop from stopping the controller
        // again.
        started = false;
        stopHardware = hardwareStarted;
        hardwareStarted = false;
    }
    if (stopHardware)
        Hardware().Stop(cClient);
    MutexGuard guard(mutex);
    gRaceResultPredictor.Refill();
    for (const Car& car : cars)
        car->EndRace();
}

void LapCounter::HitOccured(uint8_t kind, uint32_t transponder, uint32_t time, TransponderStatus status) {
    TimerHit hit(kind);
    hit.transponder = transponder;
    hit.time = time;
    hit.status = status;
    Cross([this, transponder] { return FindRaceData(transponder); }, hit);
}

// The car is found by slot, so neither the id map nor the transponder-to-car map plays a part. An
// empty slot throws inside Cross, which answers with the invalid-lap sound.
void LapCounter::AddManualLap(uint8_t carIndex, uint32_t time) {
    TimerHit hit(cHitKindPassing);
    hit.transponder = carIndex + 1u;
    hit.time = time;
    Cross(
        [this, carIndex] {
            Car car = FindCar(carIndex);
            if (!car)
                throw VantrelException(MessageCode_UnknownTransponder);
            return car;
        },
        hit);
}

// The search is passed in as a function so that it runs under the locks and only while counting is
// on; a null car drops the hit.
void LapCounter::Cross(const std::function<Car()>& findCar, const TimerHit& hit) {
    try {
        // The race timer's mutex comes first because ProcessPass calls into the timer. Code that
        // needs both must keep this order, or two threads could each wait for the other's lock.
        MutexGuard raceTimerGuard(gRaceTimer.GetMutex());
        MutexGuard guard(mutex);
        if (!started)
            return;
        if (Car car = findCar())
            ProcessPass(car, hit);
    } catch (const VantrelException& error) {
        // Both guards have been released by the time the handler runs, so reporting does not hold
        // up other crossings.
        ReportCrossingError(error);
    }
}

// Must be called from within a catch block, since std::current_exception needs the exception still
// being handled.
void LapCounter::ReportCrossingError(const VantrelException& error) {
    uint8_t code = error.GetType();
    if (code == MessageCode_UnknownTransponder || code == MessageCode_LapBelowMinimum ||
        code == MessageCode_InvalidAMBMessage)
        gAudioOut.QueueSound(SoundKind_LapInvalid);
    else
        ShowOnUserInterface(std::current_exception());
}

LapCounter::Car LapCounter::FindCar(uint8_t carIndex) const {
    for (const Car& car : cars)
        if (car->GetCarIndex() == carIndex)
            return car;
    return nullptr;
}

// Looks first for a car that already carries the transponder, then in the id map, and last makes a
// new car for an unknown one. Callers hold the lock, as the search may add to cars.
LapCounter::Car LapCounter::FindRaceData(uint32_t transponder) {
    // Transponder 0 is the mark of a car not yet seen, never a car's own.
    if (transponder != 0)
        for (const Car& car : cars)
            if (car->GetTransponder() == transponder)
                return car;
    for (const TrMap2& entry : idMap) {
        if (entry.id != transponder)
            continue;
        uint8_t carIndex = entry.carIndex;
        // An entry made from a car number goes through the user's map: id 4 has slot 3, and if the
        // map holds 7 at 3, the hit belongs to slot 7. A mapped value of 255 means no car.
        if (entry.remap && carIndex < Settings::cTransponderMapSize)
            carIndex = gSettings.GetTransponderToCarMap()[carIndex];
        Car car = carIndex == DriverRaceData::cNone ? nullptr : FindCar(carIndex);
        if (car) {
            // The first transponder seen claims the car. A second one mapped to the same car
            // counts for it only if the setting allows several; otherwise it is treated as
            // unknown.
            if (car->GetTransponder() == 0)
                car->SetTransponder(transponder);
            if (car->GetTransponder() == transponder || gSettings.GetAllowMultipleTranspondersPerCar())
                return car;
        }
        break;
    }
    // A box of spare transponders beside the loop must not swamp the race with cars.
    if (unknownCars == cMaxUnknownCars) {
        // The set lets the trace through once per transponder, not at every crossing.
        if (ignoredTransponders.insert(transponder).second)
            DebugTrace("LapCounter::FindRaceData. Transponder %u ignored: %zu unknown transponders have a car",
                       transponder, unknownCars);
        return nullptr;
    }
    ++unknownCars;
    cars.push_back(std::make_shared<DriverRaceData>(transponder));
    return cars.back();
}

void LapCounter::ProcessPass(const Car& car, const TimerHit& hit) {
    CheckAssertion(car != nullptr, "pData != NULL", __FILE__, __LINE__);
    CheckAssertion(pfLapOccured != nullptr, "pfLapOccured != NULL", __FILE__, __LINE__);
    if (!car)
        return;
    // A lap under the minimum throws here, so the order, the cue and the callback below are all
    // skipped for it.
    if (car->CrossedLoop(hit.time, hit.status.signalStrength))
        gRaceTimer.RaceTimeUp();
    std::vector<Car> runningOrder;
    GetRunningOrder(runningOrder);
    gRaceResultPredictor.Update(runningOrder, car.get());
    // Sends and clears the cue, so any choice of sound has to be made before this, and the
    // callback sees none pending.
    car->PlayPendingCue();
    if (pfLapOccured)
        pfLapOccured(car);
    if (DriverRaceData::GetRunningCount() == 0)
        gRaceTimer.AllCarsFinished();
}

// More than a query: it first finishes cars whose last-lap allowance has run out, which can itself
// bring the count to 0.
bool LapCounter::AnyCarRunning(uint32_t raceSeconds) {
    MutexGuard guard(mutex);
    for (const Car& car : cars)
        car->CheckLastLap(raceSeconds);
    return DriverRaceData::GetRunningCount() != 0;
}

// Insertion sort: each car goes before the first one it beats. With A ahead of B, a C that loses
// to A but beats B gives A, C, B. Cars that do not beat each other keep their order in cars.
void LapCounter::GetRunningOrder(std::vector<Car>& out) const {
    out.clear();
    for (const Car& car : cars) {
        auto at = out.begin();
        while (at != out.end() && !DriverRaceData::CompareRunning(car.get(), at->get()))
            ++at;
        out.insert(at, car);
    }
}
