/*
 * Builds a list of transponder and car slot pairs from the passings on the loop and keeps it in
 * the settings. Load reads the stored list and Start only restarts the counts, so learning adds to
 * what is already there. While the controller runs, each passing goes to OnPassing, which changes
 * the list under the mutex and then posts the dialog's refresh. Stop and ClearAll write the list
 * back.
 */
#include "timing/practice/TrMonitor.h"

#include <algorithm>

#include "hardware/TimingHardwareController.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "runtime/threads/VisualThread.h"
#include "timing/devices/AudioOut.h"

TrMonitor gTrMonitor;

namespace {

constexpr auto cClient = TimingHardwareControllerClient_LearnTransponders;

}  // namespace

TrMonitor::TrMonitor(TimingHardwareController* controller)
    : controller(controller), mutex(NewMutex("TrMonitorMutex"))
{
}

TrMonitor::~TrMonitor()
{
    DeleteMutex(mutex);
}

TimingHardwareController& TrMonitor::Controller() const
{
    return controller ? *controller : GetTimingHardwareController();
}

void TrMonitor::Load()
{
    MutexGuard guard(mutex);
    list.clear();
    gSettings.GetHandoutTransponders(list);
    newCount = 0;
    countAtStart = static_cast<uint8_t>(list.size());
    lost = false;
}

void TrMonitor::SetCarOffset(uint8_t offset)
{
    MutexGuard guard(mutex);
    carOffset = offset;
}

void TrMonitor::Start(RefreshCallback refresh)
{
    {
        MutexGuard guard(mutex);
        newCount = 0;
        countAtStart = static_cast<uint8_t>(list.size());
        lost = false;
        callback = std::move(refresh);
    }
    TimingHardwareController& hardware = Controller();
    hardware.Connect(cClient, [this](uint8_t, uint32_t transponder, uint32_t, TransponderStatus) {
        OnPassing(transponder);
    });
    try {
        hardware.Start(cClient);
    } catch (const VantrelException&) {
        // Undoes the Connect above, so a failed start does not leave the client holding the
        // decoder.
        hardware.Disconnect(cClient);
        throw;
    }
}

void TrMonitor::Stop()
{
    Controller().Stop(cClient);
    Controller().Disconnect(cClient);
    // The list is stored before the throw, so the transponders that did fit are kept even when
    // Stop reports a lost one.
    MutexGuard guard(mutex);
    gSettings.SetHandoutTransponders(list);
    if (lost)
        throw VantrelException(MessageCode_TransponderStoreFull);
}

void TrMonitor::ClearAll()
{
    MutexGuard guard(mutex);
    list.clear();
    countAtStart = 0;
    newCount = 0;
    lost = false;
    gSettings.SetHandoutTransponders(list);
}

uint8_t TrMonitor::GetNewCount() const
{
    MutexGuard guard(mutex);
    return newCount;
}

uint8_t TrMonitor::GetTotalCount() const
{
    MutexGuard guard(mutex);
    return static_cast<uint8_t>(countAtStart + newCount);
}

std::vector<TrMap> TrMonitor::GetList() const
{
    MutexGuard guard(mutex);
    return list;
}

void TrMonitor::OnPassing(uint32_t transponder)
{
    gAudioOut.QueueSound(SoundKind_TestBeep);
    TimerHit hit(cHitKindPassing);
    hit.transponder = transponder;
    RefreshCallback refresh;
    {
        MutexGuard guard(mutex);
        uint8_t car = static_cast<uint8_t>(hit.GetDigitSlot() + carOffset);
        auto known = std::find_if(list.begin(), list.end(), [&](const TrMap& entry) { return entry.transponder == transponder; });
        if (known != list.end()) {
            // A known transponder takes the slot of the current offset and is not counted as new,
            // so crossing twice adds nothing.
            known->car = car;
        } else if (list.size() < cMaxEntries) {
            list.push_back({transponder, car});
            ++newCount;
        } else {
            lost = true;
        }
        // Copied under the lock but posted outside it; the posted call owns its copy, so a later
        // Start that replaces the callback does not disturb it.
        refresh = callback;
    }
    if (refresh)
        VisualThread::Post([this, refresh] { refresh(*this); });
}
