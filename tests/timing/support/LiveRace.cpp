/*
 * Runs a real-time race against a simulated decoder on a serial or network road. The constructor
 * lays out the meeting, points the settings and the timing controller at the simulator, hands the
 * controller to the lap counter and waits for the race to start. Tests then build decoder bytes
 * with Passing and deliver them with Send; the destructor stops the race before it detaches the
 * hardware.
 */
#include "LiveRace.h"

#include <chrono>
#include <thread>

#include "hardware/CommControl.h"
#include "model/settings/Settings.h"
#include "platform/ModemLines.h"
#include "platform/ThreadPriority.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/system/PerformanceInfo.h"
#include "runtime/system/SystemInfo.h"
#include "runtime/threads/ThreadId.h"
#include "runtime/threads/VisualThread.h"
#include "support/Amb20Simulator.h"
#include "support/AmbRc3Simulator.h"
#include "support/StateWait.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"

namespace {

constexpr uint64_t cConnectClock = 5'000'000'000;  // what the simulated network decoder answers

RaceLayout Layout(uint8_t cars) {
    RaceLayout layout;
    layout.length = RaceLayout::RaceLengthSeconds(86400);
    layout.minimumLap = 1;
    layout.startType = 2;
    layout.cars = cars;
    return layout;
}

}  // namespace

LiveRace::LiveRace(Road road, uint8_t cars) : road(road), meeting(Layout(cars)) {
    // As the program's start-up raises it.
    RaiseProcessPriority();
    gRaceTimer.GetClock().RaisePriority();
    PerformanceInfo::SetSource(OsVersion_Linux);
    VisualThread::SetVisualThreadId(CurrentThreadId());  // so the operator's Stop ends the race here
    TimingHardwareSetup setup;
    if (road == Road_PseudoTerminal) {
        serialDecoder = std::make_unique<Amb20Simulator>();
        GetCommControl().SetModemLines(*serialDecoder);
        gSettings.SetLapCounterType(LapCounterType_AMB20);
        gSettings.SetLapCounterPort(1);
    } else {
        networkDecoder = std::make_unique<AmbRc3Simulator>(cConnectClock);
        gSettings.SetLapCounterType(LapCounterType_AMBrc3);
        gSettings.SetLapCounterPort(cLapCounterPortTcpIp);
        gSettings.SetLapCounterIpAddress("127.0.0.1");
        // The port is known only from the simulator, so that is built before the controller takes
        // its setup.
        setup.tcpIpPort = networkDecoder->Port();
    }
    controller = std::make_unique<TimingHardwareController>(setup);
    gLapCounter.SetHardwareController(controller.get());

    gRaceTimer.Start();
    gRaceTimer.SetCountdown(0);
    // Polled every 5 ms for up to cStateWait; after a timeout racing stays false and the
    // constructor still returns, so a test has to ask IsRacing.
    for (auto giveUp = std::chrono::steady_clock::now() + cStateWait;
         gRaceTimer.GetState() != RaceTimerState_RaceInProgress && std::chrono::steady_clock::now() < giveUp;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    racing = gRaceTimer.GetState() == RaceTimerState_RaceInProgress;
}

LiveRace::~LiveRace() {
    // An exception must not leave a destructor, or the program would terminate.
    try {
        gRaceTimer.Stop(true);  // the only heat: the meeting is over
    } catch (const VantrelException&) {
    }
    // The lap counter was given a plain pointer, so it is cleared before the members, the
    // controller among them, are destroyed.
    gLapCounter.SetHardwareController(nullptr);
    if (serialDecoder)
        GetCommControl().SetModemLines(SystemModemLines());
}

bool LiveRace::IsRacing() const { return racing; }

std::vector<uint8_t> LiveRace::Passing(int car, uint32_t hundredths) const {
    // The network decoder stamps passings in microseconds on its own clock: 250 hundredths become
    // 2,500,000 on top of cConnectClock. The serial line takes the race time itself.
    if (road == Road_Tcp)
        return AmbRc3Simulator::PassingFrame(RaceMeeting::TransponderOf(static_cast<uint16_t>(car)),
                                             cConnectClock + uint64_t{hundredths} * 10'000, 120);
    std::string line = Amb20Simulator::PassingLine(car, hundredths, 90);
    return {line.begin(), line.end()};
}

void LiveRace::Send(const std::vector<uint8_t>& bytes) {
    if (serialDecoder)
        serialDecoder->SendBytes(std::string(bytes.begin(), bytes.end()));
    else
        networkDecoder->Send(bytes);
}
