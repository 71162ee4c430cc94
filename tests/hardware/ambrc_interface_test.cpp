/*
 * Runs the AMBrc protocol over a simulated COM1: commands go from a queue to the decoder, and its
 * answers, refusals and passings come back as text records on the port's reader thread. AMBrcLine
 * joins the ends by cutting the stream at each line end and handing the records to the interface,
 * whose hits land in a recorder. The port object is shared between tests, so a line must take back
 * its receive callback and close the port before the next one is built. Outcomes of queued
 * commands are collected by name, which lets a test check both result and order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hardware/AMBrcInterface.h"
#include "hardware/CommControl.h"
#include "runtime/errors/VantrelException.h"
#include "support/AmbRcSimulator.h"
#include "support/HitRecorder.h"
#include "support/StateWait.h"
#include "support/TempHome.h"

namespace {

using Hit = RecordedHit;

// Outcomes of command callbacks, by the name of their command, in the order they came.
class Outcomes {
public:
    // The callback keeps a pointer to this object, so an Outcomes must outlive the line whose
    // commands use it; the tests declare it first.
    AMBrcMessage::Callback For(std::string name) {
        return [this, name](bool ok) {
            std::lock_guard guard(lock);
            seen.push_back(name + (ok ? " ok" : " failed"));
            changed.notify_all();
        };
    }
    // On a timeout it returns what has come so far, so the caller's comparison fails and shows
    // which outcomes are missing.
    std::vector<std::string> Wait(size_t count) {
        std::unique_lock guard(lock);
        changed.wait_for(guard, cStateWait, [&] { return seen.size() >= count; });
        return seen;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> seen;
};

// The protocol on COM1 with a simulated decoder at the far end. The port's reader hands the bytes
// to a plain line cutter, standing in for the controller, until the line takes its callback back.
class AMBrcLine {
public:
    explicit AMBrcLine(AMBrcWaits waits) : ambrc(waits) {
        // Set before the port is acquired, so that no record can arrive without a receiver.
        GetCommControl().SetReceiveCallback([this](const uint8_t* bytes, size_t count) { Cut(bytes, count); });
        GetCommControl().AcquirePort(0, false);
        ambrc.SetPort(&GetCommControl());
    }
    ~AMBrcLine() {
        // This comes first because taking the callback back waits for a delivery under way; after
        // that Cut no longer touches pending or the interface.
        GetCommControl().SetReceiveCallback({});
        ambrc.Disconnect();
        GetCommControl().CloseSelectedPort();
    }

    bool Handle(const std::string& record, char* errorText) {
        return ambrc.HandleMessage(reinterpret_cast<const uint8_t*>(record.data()),
                                   static_cast<uint16_t>(record.size()), client.Callback(), errorText);
    }
    std::vector<Hit> Hits() const { return client.Hits(); }

    HitRecorder client;
    TempHome home;
    AmbRcSimulator decoder;
    AMBrcInterface ambrc;

private:
    void Cut(const uint8_t* bytes, size_t count) {
        pending.append(reinterpret_cast<const char*>(bytes), count);
        // Each pass handles one record with its line end and then erases it; a partial record
        // stays for the next delivery. With A, CR, LF, B pending, end is 1, three characters are
        // handed over and B stays.
        for (size_t end; (end = pending.find("\r\n")) != std::string::npos; pending.erase(0, end + 2)) {
            char errorText[TimerInterface::cErrorTextSize] = {};
            Handle(pending.substr(0, end + 2), errorText);
        }
    }

    std::string pending;
};

// The constructor fills the first three fields, which are decoder id 1, 0 and the command's code,
// and the parameter becomes the fourth: RunningTime with 42 goes out as 1, 0, 9, 42.
AMBrcMessage Command(uint8_t typeIndex, int32_t parameter, AMBrcMessage::Callback callback) {
    AMBrcMessage command(typeIndex, 1, 0, std::move(callback));
    command.AddInt(parameter);
    return command;
}

// Short enough for the silent decoder's cases, long enough for a loaded machine's answers.
const AMBrcWaits cShortWaits{1000, 3000};

}  // namespace

TEST(AMBrcInterfaceConcurrency, AnswersRefusalsAndSilenceReachTheCallbacks) {
    const std::string initialise = "\x01?,1,0,37,0,\r\n";
    const std::string resent = "\x01?,20,0,37,0,\r\n";  // with the id the refusal carried
    const std::string runningTime = "\x01?,1,0,9,42,\r\n";
    struct Case {
        const char* name;
        int refusals;
        bool silent;
        std::vector<std::string> commands;
        std::vector<std::string> outcomes;
    };
    // A refused command is sent a second time with the id from the refusal, and a second refusal
    // fails it. Silence brings no second sending. B goes out after A has its outcome, and keeps
    // its own id 1 even when a refusal has carried 20.
    std::vector<Case> cases = {
        {"answered", 0, false, {initialise, runningTime}, {"A ok", "B ok"}},
        {"refused once", 1, false, {initialise, resent, runningTime}, {"A ok", "B ok"}},
        {"refused twice", 2, false, {initialise, resent, runningTime}, {"A failed", "B ok"}},
        {"silent", 0, true, {initialise, runningTime}, {"A failed", "B failed"}},
    };
    for (const Case& c : cases) {
        Outcomes outcomes;
        AMBrcLine line(cShortWaits);
        line.decoder.RefuseNext(c.refusals);
        line.decoder.SetSilent(c.silent);
        line.ambrc.QueueMessage(Command(AMBrcMessageType_Initialise, 0, outcomes.For("A")), false);
        line.ambrc.QueueMessage(Command(AMBrcMessageType_RunningTime, 42, outcomes.For("B")), false);
        EXPECT_EQ(outcomes.Wait(2), c.outcomes) << c.name;
        EXPECT_EQ(line.decoder.Commands(), c.commands) << c.name;
    }
}

TEST(AMBrcInterfaceConcurrency, DropsTheCommandBeyondAHundredWaiting) {
    Outcomes outcomes;
    AMBrcLine line(AMBrcWaits{3000, 3000});
    line.decoder.SetSilent(true);
    ASSERT_TRUE(line.ambrc.QueueMessage(Command(AMBrcMessageType_RunningTime, 0, outcomes.For("sent")), false));
    // Once the decoder has the first command, it no longer takes a place in the queue; without
    // this wait the number still waiting would depend on timing.
    ASSERT_TRUE(line.decoder.WaitForCommands(1, cStateWait.count()));
    for (size_t i = 0; i < AMBrcInterface::cMaxQueued; ++i) {
        EXPECT_TRUE(line.ambrc.QueueMessage(Command(AMBrcMessageType_RunningTime, 1, {}), false)) << i;
    }
    EXPECT_FALSE(line.ambrc.QueueMessage(Command(AMBrcMessageType_RunningTime, 2, {}), false));
}

TEST(AMBrcInterfaceConcurrency, SendsTheRunningSecondsWithTheLatestDecoderId) {
    AMBrcLine line(cShortWaits);
    line.ambrc.SendRunningTime(3725);
    ASSERT_TRUE(line.decoder.WaitForCommands(1, cStateWait.count()));
    // Nothing is connected, so this passing yields no hit, but its record still brings decoder id
    // 20.
    line.decoder.SendPassing(3000001, "1.00", 150, 0);
    // The id changes on the reader thread, so it is polled; if it does not arrive, the command
    // comparison below shows id 1 in place of 20.
    for (auto deadline = std::chrono::steady_clock::now() + cStateWait;
         line.ambrc.GetDecoderId() != 20 && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    line.ambrc.SendRunningTime(3726);
    ASSERT_TRUE(line.decoder.WaitForCommands(2, cStateWait.count()));
    EXPECT_EQ(line.decoder.Commands(), (std::vector<std::string>{"\x01?,1,0,9,3725,\r\n", "\x01?,20,0,9,3726,\r\n"}));
}

TEST(AMBrcInterfaceConcurrency, InitialiseAndConnectFollowTheDecodersAnswers) {
    struct Case {
        const char* name;
        int refusals;
        bool silent;
        bool initialised;
    };
    for (Case c : std::vector<Case>{{"answered", 0, false, true},
                                    {"refused once", 1, false, true},
                                    {"refused twice", 2, false, false},
                                    {"silent", 0, true, false}}) {
        AMBrcLine line(cShortWaits);
        line.decoder.RefuseNext(c.refusals);
        line.decoder.SetSilent(c.silent);
        EXPECT_EQ(line.ambrc.Initialise(), c.initialised) << c.name;
    }
}

// Initialise gives up (after 3 s) before the command to the silent decoder fails (after 3.5 s); that
// failure, coming while the Connect that follows waits for its own command, must not end that wait.
// Connect's wait covers the first command's last half second and its own, with 2.5 s to spare for a
// busy machine.
TEST(AMBrcInterfaceConcurrency, AnOutcomeThatCameTooLateDoesNotEndTheNextWait) {
    AMBrcLine line(AMBrcWaits{3500, 3000});
    line.decoder.SetSilent(true);
    EXPECT_FALSE(line.ambrc.Initialise());
    // The unanswered command is still open at this point, with about half a second to go;
    // Connect's command follows it and is the one that gets an answer.
    line.decoder.SetSilent(false);
    EXPECT_TRUE(line.ambrc.Connect());
}

TEST(AMBrcInterfaceConcurrency, PassingsCountOnlyWhileConnected) {
    AMBrcLine line(cShortWaits);
    line.decoder.SendPassing(3000001, "1.00", 150, 0);
    ASSERT_TRUE(line.ambrc.Initialise());
    ASSERT_TRUE(line.ambrc.Connect());
    EXPECT_EQ(line.decoder.Commands().back(), "\x01?,20,0,11,\r\n");
    line.decoder.SendPassing(8533156, "596.126", 163, 2);
    line.decoder.SendPassing(2097152, "0.29", 75, 1);
    line.client.WaitForHits(2);
    line.ambrc.Disconnect();
    char errorText[TimerInterface::cErrorTextSize] = {};
    // After Disconnect a passing is still a good record, so it is accepted without becoming a hit.
    EXPECT_TRUE(line.Handle(AmbRcSimulator::PassingRecord(20, 3000002, "9.00", 100, 0), errorText));
    EXPECT_EQ(line.Hits(), (std::vector<Hit>{{8533156, 59612, 100, 0}, {2097152, 29, 50, 1}}));
}

TEST(AMBrcInterfaceConcurrency, DecodesPassingsAndRefusesBadOnes) {
    AMBrcLine line(cShortWaits);
    ASSERT_TRUE(line.ambrc.Connect());
    struct Case {
        std::string record;
        bool accepted;
        Hit hit;
    };
    // In the accepted rows the hit's last value is the lowest bit of the flags, so 3 gives 1 and
    // 14 gives 0. The next four each break one limit: transponder 1000000 is below 2097152,
    // strength 256 above 255, flags 16 above 15 and id 255 above 254.
    std::vector<Case> cases = {
        {AmbRcSimulator::PassingRecord(20, 2097152, "12.349", 150, 0), true, {2097152, 1234, 100, 0}},
        {AmbRcSimulator::PassingRecord(20, 9999999, "0.29", 255, 3), true, {9999999, 29, 100, 1}},
        {AmbRcSimulator::PassingRecord(20, 4000000, "1.5", 0, 14), true, {4000000, 150, 0, 0}},
        {AmbRcSimulator::PassingRecord(20, 4000000, "2", 2, 0), true, {4000000, 200, 1, 0}},
        {AmbRcSimulator::PassingRecord(20, 1000000, "1.00", 100, 0), false, {}},
        {AmbRcSimulator::PassingRecord(20, 4000000, "1.00", 256, 0), false, {}},
        {AmbRcSimulator::PassingRecord(20, 4000000, "1.00", 100, 16), false, {}},
        {AmbRcSimulator::PassingRecord(255, 4000000, "1.00", 100, 0), false, {}},
        {"\x01@\t20\t2\t4000000\t1.00\t400\t100\t0\r\n", false, {}},  // the flags are not followed by a separator
    };
    for (const Case& c : cases) {
        char errorText[TimerInterface::cErrorTextSize] = {};
        size_t before = line.Hits().size();
        EXPECT_EQ(line.Handle(c.record, errorText), c.accepted) << c.record;
        if (c.accepted) {
            ASSERT_EQ(line.Hits().size(), before + 1) << c.record;
            EXPECT_EQ(line.Hits().back(), c.hit) << c.record;
        } else {
            EXPECT_STREQ(errorText, "Invalid AMB Message.") << c.record;
            EXPECT_EQ(line.Hits().size(), before) << c.record;
        }
    }
}

TEST(AMBrcInterface, ScalesSignalStrengthToAPercentage) {
    struct Case {
        int32_t raw;
        uint8_t percent;
    };
    // The percentage is raw * 100 / 150 with the rest dropped and a ceiling of 100: 149 gives
    // 99.33, so 99, and 163 gives 108, so 100.
    for (Case c : std::vector<Case>{{0, 0}, {2, 1}, {75, 50}, {149, 99}, {150, 100}, {163, 100}, {255, 100}}) {
        EXPECT_EQ(AMBrcInterface::ScaleSignalStrength(c.raw), c.percent) << c.raw;
    }
}

// A success leaves the flag set; a later Initialise whose command gets no outcome in time must not
// report the decoder initialised on the strength of it.
TEST(AMBrcInterfaceConcurrency, InitialiseWithoutAnOutcomeInTimeFailsAfterAnEarlierSuccess) {
    AMBrcLine line(AMBrcWaits{3000, 2000});  // the wait gives up before the command fails
    ASSERT_TRUE(line.ambrc.Initialise());
    line.decoder.SetSilent(true);
    EXPECT_FALSE(line.ambrc.Initialise());
}
