/*
 * Switches start lights by raising and clearing two control lines of a serial port. Callers post
 * numbered sequences to a queue, and one thread takes them in order and holds the lamps for timed
 * waits. Opening and closing happen under the queue's lock, while the thread reads the atomic port
 * afresh at each line change. When that change fails, an internal exception ends only the current
 * sequence and the thread goes on to the next request.
 */
#include "timing/devices/LightsControl.h"

#include "hardware/CommControl.h"
#include "hardware/ResourceRegister.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/threads/NamedThread.h"
#include "timing/devices/AudioOut.h"

LightsControl gLightsControl;

namespace {

constexpr int cFlashMs = 600;
constexpr int cFlashGapMs = 400;
constexpr int cLongLightMs = 10000;

}  // namespace

LightsControl::LightsControl(CommControl& ports, ResourceRegister& resources) : ports(&ports), resources(&resources) {}

LightsControl::~LightsControl()
{
    // The stop token reaches every wait of the thread, so a ten-second light does not have to run
    // out first.
    if (thread)
        thread->Stop();
}

CommControl& LightsControl::Ports()
{
    // Looked up at use, so constructing the global gLightsControl touches neither the ports nor
    // the register.
    return ports ? *ports : GetCommControl();
}

ResourceRegister& LightsControl::Resources()
{
    return resources ? *resources : GetResourceRegister();
}

void LightsControl::ApplySettings()
{
    MutexGuard guard(queue.GetMutex());
    if (gSettings.GetLightsType() != cTypeNone)
        Open(gSettings.GetLightsType(), gSettings.GetLightsPort());
}

void LightsControl::SetType(uint8_t newType)
{
    {
        MutexGuard guard(queue.GetMutex());
        if (newType != cTypeNone)
            Open(newType, port);
        else
            Close();
    }
    // Not reached when Open throws, so a reset to no lights made there is not overwritten.
    gSettings.SetLightsType(newType);
}

void LightsControl::SetPort(uint8_t newPort)
{
    {
        MutexGuard guard(queue.GetMutex());
        if (newPort == cNoPort)
            Close();
        else
            Open(type, newPort);
    }
    gSettings.SetLightsPort(newPort);
}

void LightsControl::PostEvent(uint8_t sequence, int32_t argument)
{
    // Tested without the lock. A request that slips in as the lights close does no harm: with no
    // port open, Line ends its sequence at the first change.
    if (type != cTypeNone && port != cNoPort)
        queue.Post({sequence, argument});
}

// Callers hold the queue's lock. The arguments are copies, so Close can reset the members without
// changing what is about to be opened.
void LightsControl::Open(uint8_t newType, uint8_t newPort)
{
    if (newType != cTypeNone && newPort != cNoPort) {
        // Comes before Close, so a clash leaves the lights as they were.
        Resources().CheckClash(ResourceKind_StartLights, newType, cPortTypeSerial, newPort);
        Close();
        try {
            Ports().AcquirePort(newPort, true);
        } catch (const VantrelException&) {
            gSettings.SetLightsPort(cNoPort);
            gSettings.SetLightsType(cTypeNone);
            throw;
        }
        // Made once and kept over later closings; until something is posted it waits in Take.
        if (!thread)
            thread = CreateNamedThread("LightsControlThread", [this](std::stop_token stop) { Run(stop); });
        Resources().Register(ResourceKind_StartLights, newType, cPortTypeSerial, newPort);
    }
    type = newType;
    port = newPort;
}

void LightsControl::Close()
{
    if (port != cNoPort)
        Ports().ReleasePort(port);
    Resources().Unregister(ResourceKind_StartLights);
    queue.Drop();
    port = cNoPort;
    type = cTypeNone;
}

void LightsControl::Run(std::stop_token stop)
{
    while (auto request = queue.Take(stop)) {
        try {
            RunSequence(*request, stop);
        } catch (const LinesLost&) {
        }
        // Uses a wait of its own rather than abort, so an interrupt of the sequences does not
        // shorten this pause.
        DeviceWait().Wait(1, stop);
    }
}

void LightsControl::RunSequence(const Request& request, std::stop_token stop)
{
    switch (request.sequence) {
        case SoundKind_LightsOff:
            // Discards what is queued at this moment, not the request being run, which Take has
            // already removed.
            DropPending();
            Off();
            break;
        case SoundKind_StartOrder:
        case SoundKind_RaceWarning:
            DropPending();
            // No wait and no Off follow, so light A stays on until a later sequence changes it.
            LightA();
            break;
        case SoundKind_CountdownBeep:
            DropPending();
            Flash(&LightsControl::LightA, cFlashMs, stop);
            break;
        case SoundKind_StaggeredStart:
            DropPending();
            // Each car takes 600 ms of light and 400 ms of dark, so an argument of 5 lasts five
            // seconds; 0 gives no flash.
            for (int32_t car = 0; car < request.argument && !stop.stop_requested(); ++car) {
                Flash(&LightsControl::LightsAB, cFlashMs, stop);
                abort.Wait(cFlashGapMs, stop);
            }
            break;
        case SoundKind_StartBeep:
            DropPending();
            Flash(&LightsControl::LightsAB, cLongLightMs, stop);
            break;
        case SoundKind_CarFinished:
            // Drops nothing, so cars finishing close together each get their flash in turn.
            Flash(&LightsControl::LightA, cFlashMs, stop);
            break;
        case SoundKind_FinishOrder:
            DropPending();
            Flash(&LightsControl::LightA, cLongLightMs, stop);
            break;
        default: break;
    }
}

// A wait in progress ends at once.
void LightsControl::DropPending()
{
    queue.Drop([this] { abort.Interrupt(); });
}

// The lamps stay on for the time, or until a drop of pending requests cuts the wait short.
void LightsControl::Flash(void (LightsControl::*lamps)(), int milliseconds, std::stop_token stop)
{
    (this->*lamps)();
    // Not reached when the lamps fail to light, so a lost port does not hold the thread for the
    // full time. The result is ignored because the lamps go off either way.
    abort.Wait(milliseconds, stop);
    Off();
}

void LightsControl::Off()
{
    Line(&CommControl::ClearDtr);
    Line(&CommControl::ClearRts);
}

void LightsControl::LightA()
{
    Off();
    Line(&CommControl::ClearRts);
    Line(&CommControl::SetDtr);
}

void LightsControl::LightsAB()
{
    // Clears both lines first, so each pattern starts from dark whatever was lit before.
    Off();
    Line(&CommControl::SetRts);
    Line(&CommControl::SetDtr);
}

void LightsControl::Line(bool (CommControl::*change)(int))
{
    // Read once, so a Close between the test and the call cannot turn the index into cNoPort.
    const uint8_t index = port;
    try {
        if (index != cNoPort && (Ports().*change)(index))
            return;
    } catch (const InvalidPortException&) {
    }
    // A false result and an invalid port end up here alike.
    throw LinesLost{};
}
