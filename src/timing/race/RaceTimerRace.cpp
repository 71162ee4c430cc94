/*
 * Advances a race by clock ticks: Tick takes the mutex and gives the tick to the countdown, race
 * or finishing step that fits the state. Those steps post the seconds to the display, queue sounds
 * and lights, and turn a reached limit into a stimulus for Dispatch, which may change the state
 * within the same tick. EndOfRace is the other entry, run without the timer's mutex once counting
 * has stopped: it stores the results, moves the meeting on and announces the order from the fields
 * that still hold the finished race.
 */
#include <algorithm>
#include <vector>

#include "model/meeting/Meeting.h"
#include "model/records/RandomNumber.h"
#include "model/seeding/DriverOrder.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "runtime/trace/CheckAssertion.h"
#include "timing/devices/AudioOut.h"
#include "timing/devices/LightsControl.h"
#include "timing/race/LapCounter.h"
#include "timing/race/MeetingProgression.h"
#include "timing/race/RaceResultPredictor.h"
#include "timing/race/RaceTimer.h"
#include "timing/race/ShowOnUserInterface.h"

namespace {

constexpr uint8_t cStartStaggered = 0;
constexpr uint8_t cStartGrid = 1;
constexpr uint8_t cStartRolling = 2;
// The grid start comes 1.0 to 2.499 s after the last countdown tick.
constexpr int cGridDelayMs = 1000;
constexpr uint32_t cGridDelayRandomMs = 1500;
// Race seconds at which the running order is announced, when at least 30 s are left.
constexpr uint32_t cRunningOrderSeconds[] = {120, 240, 360, 480, 600, 900, 1200};
constexpr uint32_t cRunningOrderLeastLeft = 30;

// The start-light sequence at the end of a race.
constexpr uint8_t cLightsRaceEnded = 14;

// An announcement of the cars given, at most 100.
SoundData Announcement(uint8_t kind, const std::vector<uint8_t>& cars) {
    SoundData sound(kind);
    // The smaller of the two sizes bounds the copy; with fewer cars the remaining slots keep what
    // SoundData set.
    std::copy_n(cars.begin(), std::min(cars.size(), sound.cars.size()), sound.cars.begin());
    return sound;
}

SoundData RaceWarning(uint8_t race, uint16_t minutes) {
    SoundData warning(SoundKind_RaceWarning);
    warning.race = race;
    warning.minutes = minutes;
    return warning;
}

// The drivers' car slots in their order; only those improved in this round when asked.
std::vector<uint8_t> CarSlots(const std::vector<Driver*>& drivers, bool improvedOnly) {
    std::vector<uint8_t> slots;
    for (const Driver* driver : drivers)
        if (!improvedOnly || driver->GetImproved())
            slots.push_back(driver->GetCarNo());
    return slots;
}

RaceResult CarResult(const DriverRaceData& car) {
    RaceResult result;
    result.SetLaps(car.GetLaps());
    result.SetTime(car.GetLastCountedTime());
    result.SetBestLap(car.GetBestLap());
    for (uint32_t lap : car.GetLapTimes())
        result.AddLapTime(lap);
    return result;
}

}  // namespace

void RaceTimer::Tick() {
    try {
        MutexGuard guard(mutex);
        // A tick may have been waiting for the mutex while another thread stopped the clock; it is
        // dropped here.
        if (!clock.IsRunning())
            return;
        switch (state) {
        case RaceTimerState_CountdownUncon:
        case RaceTimerState_CountdownCon:
            CountdownTick();
            break;
        case RaceTimerState_RaceInProgress:
            RaceTick();
            break;
        case RaceTimerState_RaceFinishing:
            FinishingTick();
            break;
        default:
            CheckAssertion(false, "false", __FILE__, __LINE__);
        }
    } catch (const VantrelException&) {
        // The guard is gone by now, so the error is passed on without holding the lock.
        ShowOnUserInterface(std::current_exception());
    }
}

void RaceTimer::CountdownTick() {
    // A tick acts on c and leaves c - 1: from 10 the beeps sound at 10 down to 1, and the tick
    // that finds 0 starts the race.
    const int32_t c = countdown;
    if (c >= 1 && c <= 10) {
        gAudioOut.QueueSound(SoundKind_CountdownBeep);
        gLightsControl.PostEvent(SoundKind_CountdownBeep, 0);
    }
    if (c == 30) {
        Dispatch(RaceTimerStimulus_LapCounterConf);
        if (phase == MeetingPhase_Qualifying) {
            SoundData order = Announcement(SoundKind_StartOrder, std::vector<uint8_t>(startOrder, startOrder + cStartOrderSize));
            order.race = race;
            gAudioOut.Enqueue(order);
            gLightsControl.PostEvent(SoundKind_StartOrder, 0);
        } else if (phase == MeetingPhase_Finals) {
            gAudioOut.Enqueue(RaceWarning(race, 0));
            gLightsControl.PostEvent(SoundKind_RaceWarning, 0);
        } else {
            CheckAssertion(false, "false", __FILE__, __LINE__);
        }
    }
    if (c == 60 || c == 120 || c == 300 || c == 600)
        gAudioOut.Enqueue(RaceWarning(race, static_cast<uint16_t>(c / 60)));
    if (c != 0) {
        PostStatus(RaceDisplayState_Countdown, c);
        countdown = c - 1;
    } else {
        // countdown is not written after this, since a failed start sets it to 10.
        Dispatch(RaceTimerStimulus_CountdownTimeUp);
    }
}

// Runs with the mutex held, the random delay included, so operator calls wait until the start is
// over. The clock is started again after the delay and just before the lap counter, so that race
// time counts from the start and not from the countdown.
void RaceTimer::StartProcedure() {
    if (startType == cStartGrid)
        sleep(cGridDelayMs + static_cast<int>(GetRandomNumber(cGridDelayRandomMs)));
    clock.Start();
    gLapCounter.Start([](std::shared_ptr<const DriverRaceData> car) { DisplayRequests::Get().OnCarPassed(car); });
    if (startType == cStartGrid || startType == cStartRolling) {
        gAudioOut.QueueSound(SoundKind_StartBeep);
        gLightsControl.PostEvent(SoundKind_StartBeep, 0);
    } else if (startType == cStartStaggered) {
        gAudioOut.Enqueue(
            Announcement(SoundKind_StaggeredStart, std::vector<uint8_t>(startOrder, startOrder + cStartOrderSize)));
        gLightsControl.PostEvent(SoundKind_StaggeredStart, carCount);
    } else {
        CheckAssertion(false, "false", __FILE__, __LINE__);
    }
}

void RaceTimer::RaceTick() {
    // Kept because Dispatch can change the state halfway through. In a 300 s race the order is
    // announced at 120 and 240; at 300 the state becomes RaceFinishing, 300 is still posted from
    // here, and FinishingTick takes over at 301.
    const uint32_t s = raceSeconds;
    if (std::find(std::begin(cRunningOrderSeconds), std::end(cRunningOrderSeconds), s) !=
            std::end(cRunningOrderSeconds) &&
        SecondsLeft() >= cRunningOrderLeastLeft)
        AnnounceRunningOrder();
    if (!raceLength.IsByLaps() && s == raceLength.GetSeconds())
        Dispatch(RaceTimerStimulus_RaceTimeUp);
    // Once the time is up the display keeps its finishing layout.
    PostStatus(state == RaceTimerState_RaceFinishing ? RaceDisplayState_Finishing : RaceDisplayState_Racing,
               static_cast<int32_t>(s));
    raceSeconds = s + 1;
}

uint32_t RaceTimer::SecondsLeft() const {
    // The prediction is in hundredths. While it is 0 the result is 0 too, so a lap race has no
    // running order announced yet.
    uint32_t length = raceLength.IsByLaps() ? gRaceResultPredictor.GetPredictedRaceTime() / 100 : raceLength.GetSeconds();
    return raceSeconds < length ? length - raceSeconds : 0;
}

void RaceTimer::AnnounceRunningOrder() {
    std::vector<uint8_t> cars;
    {
        // The lock covers only the copying of the car indices; the announcement is built and
        // queued after its release.
        MutexGuard guard(gLapCounter.GetMutex());
        std::vector<LapCounter::Car> order;
        gLapCounter.GetRunningOrder(order);
        for (const LapCounter::Car& car : order)
            if (car->GetCarIndex() != DriverRaceData::cNone)
                cars.push_back(car->GetCarIndex());
    }
    SoundData order = Announcement(SoundKind_RunningOrder, cars);
    order.minutes = static_cast<uint16_t>(raceSeconds / 60);
    gAudioOut.Enqueue(order);
}

void RaceTimer::FinishingTick() {
    if (gLapCounter.AnyCarRunning(raceSeconds)) {
        PostStatus(RaceDisplayState_Finishing, static_cast<int32_t>(raceSeconds));
        DisplayRequests::Get().PostRaceRefresh();
        raceSeconds++;
    } else {
        Dispatch(RaceTimerStimulus_AllCarsFinished);
    }
}

bool RaceTimer::EndOfRace() {
    // The cars are read before the lap counter is stopped. The announcements come last, when the
    // meeting may already have moved on, so they go by the race, round and phase fields.
    const bool saved = StoreResults();
    gLapCounter.Stop();
    gMeeting.EndRace();
    gLightsControl.PostEvent(cLightsRaceEnded, 0);
    AnnounceResults();
    return saved;
}

// A failed store skips the cars after it, but the move to the next race is still tried and
// notifications come back on. The result only tells the caller whether both steps went through.
bool RaceTimer::StoreResults() {
    bool saved = true;
    gMeeting.SetNotificationsOn(false);
    try {
        MutexGuard guard(gLapCounter.GetMutex());
        for (const LapCounter::Car& car : gLapCounter.GetCars())
            gMeeting.StoreRaceResult(car->GetMemberNumber(), car->GetTransponder(), race, CarResult(*car));
    } catch (const VantrelException&) {
        saved = false;
    }
    gMeeting.SetNotificationsOn(true);
    // Saved with no timing lock held (passings never wait for the disk), and with the move to the
    // next race, so the file never holds a race's results while still naming it as the next to run.
    try {
        MeetingProgression::MoveOnAndSave();
    } catch (const VantrelException&) {
        saved = false;
    }
    return saved;
}

void RaceTimer::AnnounceResults() {
    std::vector<Driver*> drivers;
    if (phase == MeetingPhase_Qualifying) {
        gMeeting.GetSortedDrivers(DriverOrder_HeatResult, drivers, race, round, Meeting::cNone);
        gAudioOut.Enqueue(Announcement(SoundKind_FinishOrder, CarSlots(drivers, false)));
        // Round 0 is the first, with no earlier round to improve on.
        if (round != 0)
            gAudioOut.Enqueue(Announcement(SoundKind_Improvements, CarSlots(drivers, true)));
    } else {
        gMeeting.GetSortedDrivers(DriverOrder_FinalLegResult, drivers, race, round, Meeting::cNone);
        gAudioOut.Enqueue(Announcement(SoundKind_FinishOrder, CarSlots(drivers, false)));
        if (round != 0) {
            // The vector still holds the leg's order, so it is emptied before the overall order is
            // fetched.
            drivers.clear();
            gMeeting.GetSortedDrivers(DriverOrder_FinalsOverall, drivers, race, round, Meeting::cNone);
            gAudioOut.Enqueue(Announcement(SoundKind_OverallFinalPositions, CarSlots(drivers, false)));
        }
    }
}
