/*
 * Checks the start lights by the exact times at which their two lamps change. Cues posted to the
 * lights are played out against a clock that the test moves itself, while a recorder on the port's
 * modem lines notes each change as a time with the states of lights A and B. Most tests post cues,
 * run the clock until the lights are idle and compare the whole timeline. The rest cover opening,
 * closing and refusing the port, and the settings and resource register entries that go with it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "hardware/CommControl.h"
#include "hardware/ResourceRegister.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "support/DeviceClock.h"
#include "support/LampRecorder.h"
#include "support/PseudoTerminal.h"
#include "support/TempHome.h"
#include "timing/devices/AudioOut.h"
#include "timing/devices/LightsControl.h"

namespace {

using Lamps = LampRecorder::Lamps;
using Timeline = std::vector<Lamps>;

// Start lights of the standard type on COM1, a pseudo-terminal.
class LightsControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        gSettings = Settings();
        // The recorder goes in before SetPort opens the port, so that it sees the lamps from the
        // first change. Ports count from 0 here, so port 0 is COM1.
        ports.SetModemLines(lamps);
        lights.SetType(LightsControl::cTypeStandard);
        lights.SetPort(0);
    }
    void TearDown() override { lights.SetType(LightsControl::cTypeNone); }

    // The timeline once it has count entries and the lights have gone idle, times from start.
    Timeline RunFor(size_t count, int32_t start)
    {
        EXPECT_TRUE(clock.RunUntil([&] { return lamps.Timeline().size() >= count; }));
        // Running on to idle lets a change beyond the expected count show up as well, which makes
        // the comparison fail on extra flashes and not only on missing ones.
        clock.RunUntilIdle();
        Timeline timeline = lamps.Timeline();
        for (Lamps& entry : timeline)
            entry.time -= start;
        return timeline;
    }

    // Order matters: the override needs the cable's path, and the lights refer to the ports and
    // the resource register. Being declared last, the lights are destroyed first, while all they
    // use still exists.
    TempHome home;
    PseudoTerminal cable;
    ComPortOverride com1{1, cable.DevicePath()};
    DeviceClock clock;
    LampRecorder lamps;
    CommControl ports;
    ResourceRegister resources;
    LightsControl lights{ports, resources};
};

TEST_F(LightsControlTest, ACountdownOfTenFlashesLightAOncePerSecond)
{
    const int32_t start = clock.Now();
    Timeline expected;
    for (int second = 0; second < 10; ++second) {
        lights.PostEvent(SoundKind_CountdownBeep, 0);
        expected.push_back({second * 1000, true, false});
        expected.push_back({second * 1000 + 600, false, false});
        EXPECT_EQ(RunFor(expected.size(), start), expected) << "second " << second;
        // Moves to the next full second, counted from the start so that no drift builds up. With
        // the clock at start + 601 in second 0, it advances 399.
        clock.Advance(start + (second + 1) * 1000 - clock.Now());
    }
}

TEST_F(LightsControlTest, AStaggeredStartFlashesBothLightsOncePerCar)
{
    const int32_t start = clock.Now();
    // The value posted with the cue is the number of cars: six flashes, 1000 apart and 600 long,
    // the last from 5000 to 5600.
    lights.PostEvent(SoundKind_StaggeredStart, 6);
    Timeline expected;
    for (int car = 0; car < 6; ++car) {
        expected.push_back({car * 1000, true, true});
        expected.push_back({car * 1000 + 600, false, false});
    }
    EXPECT_EQ(RunFor(expected.size(), start), expected);
}

TEST_F(LightsControlTest, AFinishWaitsForTheStartLightAndACountdownFlashDropsWhatQueuedBehindIt)
{
    const int32_t start = clock.Now();
    lights.PostEvent(SoundKind_StartBeep, 0);
    // Makes sure the start light's sequence is under way before the other cues are posted, so that
    // they queue behind it.
    ASSERT_TRUE(clock.WaitForDeviceWait());
    lights.PostEvent(SoundKind_CarFinished, 0);
    lights.PostEvent(SoundKind_CountdownBeep, 0);
    lights.PostEvent(SoundKind_CarFinished, 0);  // dropped when the countdown flash begins
    // Each sequence begins 1 after the one before ends: 10000 + 1, then 10601 + 1. The second
    // finish would have begun at 11203, and RunFor would then have found more than these six
    // entries.
    const Timeline expected = {
        {0, true, true},         {10000, false, false},  // start
        {10001, true, false},    {10601, false, false},  // the first finish, after the pause between sequences
        {10602, true, false},    {11202, false, false},  // the countdown flash
    };
    EXPECT_EQ(RunFor(expected.size(), start), expected);
}

TEST_F(LightsControlTest, StartOrderLightStaysOnUntilTheEndOfRaceLight)
{
    const int32_t start = clock.Now();
    lights.PostEvent(SoundKind_StartOrder, 0);
    // RunFor has already waited for idle, so a single entry means that the light is still on
    // although its sequence is over.
    EXPECT_EQ(RunFor(1, start), (Timeline{{0, true, false}}));
    lights.PostEvent(SoundKind_FinishOrder, 0);
    const Timeline expected = {{0, true, false}, {10001, false, false}};
    EXPECT_EQ(RunFor(2, start), expected);
}

TEST_F(LightsControlTest, NothingIsQueuedWhileTheLightsAreClosed)
{
    lights.SetPort(LightsControl::cNoPort);
    EXPECT_EQ(lights.GetType(), LightsControl::cTypeNone);
    // Closing the port also cleared the type, so it has to be chosen again before a port is
    // opened.
    lights.SetType(LightsControl::cTypeStandard);  // a type, but still no port
    lights.PostEvent(SoundKind_StartBeep, 0);
    lights.SetPort(0);
    clock.RunUntilIdle();
    // The cue posted without a port was not kept for later: opening the port afterwards lights
    // nothing.
    EXPECT_EQ(lamps.Timeline(), Timeline{});
    EXPECT_EQ(gSettings.GetLightsType(), LightsControl::cTypeStandard);
    EXPECT_EQ(gSettings.GetLightsPort(), 0);
}

TEST_F(LightsControlTest, APortHeldByTheDecoderIsRefusedAndAPortThatWillNotOpenClearsTheSettings)
{
    // The lights have to give up port 0 first, so that the decoder can register it and the clash
    // comes from the lights' own SetPort.
    lights.SetType(LightsControl::cTypeNone);
    resources.Register(ResourceKind_TimingHardware, 2, cPortTypeSerial, 0);
    lights.SetType(LightsControl::cTypeStandard);
    try {
        lights.SetPort(0);
        ADD_FAILURE() << "no clash";
    } catch (const ResourceClashException& clash) {
        EXPECT_EQ(clash.GetText(), "This port is already in use by the Timing Hardware.");
    }
    resources.Unregister(ResourceKind_TimingHardware);

    // COM2, port 1 to the lights, now leads to a path that does not exist, so this failure comes
    // from opening the port and not from a clash.
    ComPortOverride com2(2, home.File("missing"));
    EXPECT_THROW(lights.SetPort(1), InvalidPortException);
    // A failed open leaves neither the type nor the port in the settings, although the type was
    // set before the attempt.
    EXPECT_EQ(gSettings.GetLightsType(), LightsControl::cTypeNone);
    EXPECT_EQ(gSettings.GetLightsPort(), LightsControl::cNoPort);
    EXPECT_EQ(lights.GetPort(), LightsControl::cNoPort);
}

TEST_F(LightsControlTest, ClosingLetsThePortGo)
{
    lights.SetType(LightsControl::cTypeNone);
    EXPECT_EQ(gSettings.GetLightsPort(), LightsControl::cNoPort);
    // Choosing no type both withdraws the claim in the resource register and closes the device, so
    // the decoder could take the port and the terminal can be opened again.
    EXPECT_NO_THROW(resources.CheckClash(ResourceKind_TimingHardware, 2, cPortTypeSerial, 0));
    EXPECT_NE(SerialPort::Open(cable.DevicePath(), lamps), nullptr);

    gSettings.SetLightsType(LightsControl::cTypeStandard);
    gSettings.SetLightsPort(0);
    lights.ApplySettings();
    EXPECT_EQ(lights.GetPort(), 0);
    // ApplySettings opens the port from the stored settings and claims it again, so the same check
    // now clashes.
    EXPECT_THROW(resources.CheckClash(ResourceKind_TimingHardware, 2, cPortTypeSerial, 0), ResourceClashException);
}

using LightsControlConcurrency = LightsControlTest;

// Cues from the clock thread and the decoder's reader thread while the settings screen closes and
// reopens the lights.
TEST_F(LightsControlConcurrency, PostWhileThePortIsClosedAndReopened)
{
    auto cues = [&](uint8_t sequence) {
        for (int i = 0; i < 300; ++i)
            lights.PostEvent(sequence, 2);
    };
    std::thread clockThread(cues, SoundKind_StaggeredStart);
    std::thread readerThread(cues, SoundKind_CarFinished);
    for (int i = 0; i < 20; ++i) {
        lights.SetPort(LightsControl::cNoPort);
        // Needed in every round, since closing the port resets the type to none.
        lights.SetType(LightsControl::cTypeStandard);
        lights.SetPort(0);
        clock.Advance(100);
    }
    clockThread.join();
    readerThread.join();
    lights.SetType(LightsControl::cTypeNone);
    clock.RunUntilIdle();
    // Counted only after both threads have ended and the closed lights are idle, so any later
    // change could come only from the cue posted next.
    const size_t changes = lamps.GetChanges().size();
    lights.PostEvent(SoundKind_StartBeep, 0);
    clock.RunUntilIdle();
    EXPECT_EQ(lamps.GetChanges().size(), changes);
}

}  // namespace
