/*
 * Tests the serial port layer against pseudo-terminals, with modem line changes recorded in place
 * of real ones. Users of a port are counted: AcquirePort opens it for the first and the last
 * release closes it, while one user may also select it for reading. A reader thread then passes
 * incoming bytes to the receive callback as other threads write. The tests cover that sharing, the
 * refusals, replacing the callback during a delivery and reopening after the line is lost.
 * Whatever a callback uses must outlive the reader thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hardware/CommControl.h"
#include "runtime/errors/Exceptions.h"
#include "support/PluggedLine.h"
#include "support/PseudoTerminal.h"
#include "support/StateWait.h"
#include "support/TempHome.h"

namespace {

using LineChange = RecordingModemLines::LineChange;
// Opening a port lowers both lines, DTR first.
const std::vector<LineChange> cOpened = {{ModemLine::Dtr, false}, {ModemLine::Rts, false}};

std::string InvalidPortText(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const InvalidPortException& invalid) {
        return invalid.GetText();
    }
    return "nothing raised";
}

std::vector<uint8_t> CountingBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    // Since 7 and 256 have no common factor, the values repeat only after 256 bytes, so a lost,
    // doubled or swapped byte shows. Index 37 gives 259, stored as 3.
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    return bytes;
}

// Collects what the reader thread delivers.
class Receiver {
public:
    PortDataCallback Callback() {
        return [this](const uint8_t* bytes, size_t count) {
            std::lock_guard guard(lock);
            deliveries.push_back(count);
            received.insert(received.end(), bytes, bytes + count);
            arrived.notify_all();
        };
    }
    // Gives back whatever has arrived when the time runs out, so callers compare the result and
    // see what is missing.
    std::vector<uint8_t> WaitFor(size_t count) {
        std::unique_lock guard(lock);
        arrived.wait_for(guard, cStateWait, [&] { return received.size() >= count; });
        return received;
    }
    std::vector<size_t> Deliveries() {
        std::lock_guard guard(lock);
        return deliveries;
    }

private:
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<uint8_t> received;
    std::vector<size_t> deliveries;
};

// COM1 is a pseudo-terminal whose other end the test holds.
class CommControlTest : public ::testing::Test {
protected:
    void SetUp() override { comm->SetModemLines(lines); }

    TempHome home;
    PseudoTerminal cable;
    ComPortOverride com1{1, cable.DevicePath()};
    RecordingModemLines lines;
    Receiver receiver;  // outlives the reader threads
    // Declared last, so its reader thread ends before the receiver, the recorded lines and the
    // terminal go.
    std::unique_ptr<CommControl> comm = std::make_unique<CommControl>();
};

TEST_F(CommControlTest, ASharedPortOpensOnceAndClosesWithItsLastUser) {
    comm->AcquirePort(0, true);   // the heat board
    comm->AcquirePort(0, false);  // the decoder, which reads it
    EXPECT_EQ(lines.GetChanges(), cOpened);

    // Gives up the reading user only. WriteCommData goes to the port selected for reading and now
    // has none, while WriteData names the port and still works for the remaining user.
    comm->CloseSelectedPort();
    EXPECT_FALSE(comm->WriteCommData("?", 1));
    const uint8_t raceNumber = 0x10;
    EXPECT_TRUE(comm->WriteData(&raceNumber, 1, 0));
    EXPECT_EQ(cable.Read(1, 2000), std::vector<uint8_t>{raceNumber});

    comm->ReleasePort(0);
    EXPECT_FALSE(comm->WriteData(&raceNumber, 1, 0));
    // The terminal can be opened anew, which shows that the last release closed it.
    EXPECT_NE(SerialPort::Open(cable.DevicePath(), lines), nullptr);
}

TEST_F(CommControlTest, RefusesPortsItCannotOpen) {
    PseudoTerminal other;
    auto holder = SerialPort::Open(other.DevicePath(), lines);
    ASSERT_NE(holder, nullptr);
    const std::string notAFile = home.File("not-a-terminal");
    std::ofstream(notAFile) << "x";
    ComPortOverride com2(2, other.DevicePath());
    ComPortOverride com3(3, home.File("missing"));
    ComPortOverride com4(4, notAFile);
    struct Case {
        int index;
        bool openOnly;
        const char* text;
    };
    // COM2 is held by another opener, COM3 leads to a path that does not exist, COM4 to an
    // ordinary file, and index 4 has no device set here. The text names the index plus one.
    const std::vector<Case> cases = {
        {1, false, "Serial port 2 not found, or already in use."},
        {2, true, "Serial port 3 not found, or already in use."},
        {3, true, "Serial port 4 not found, or already in use."},
        {4, true, "Serial port 5 not found, or already in use."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InvalidPortText([&] { comm->AcquirePort(c.index, c.openOnly); }), c.text) << c.index;
    }
    EXPECT_FALSE(comm->EnableReading());
    EXPECT_FALSE(comm->WriteData("x", 1, 2));
}

// A failed selection must leave no user counted, or two later users of the port would close it
// under each other.
TEST_F(CommControlTest, AFailedSelectionLeavesTheUseCountsRight) {
    auto holder = SerialPort::Open(cable.DevicePath(), lines);
    ASSERT_NE(InvalidPortText([&] { comm->AcquirePort(0, false); }), "nothing raised");
    // Nothing was selected, so this must not lower the count. Were it to drop to -1, the two users
    // below would count as 1 and the first release would close the port.
    comm->CloseSelectedPort();
    holder.reset();

    comm->AcquirePort(0, true);  // the heat board
    comm->AcquirePort(0, true);  // the start lights
    comm->ReleasePort(0);
    EXPECT_TRUE(comm->WriteData("x", 1, 0));
    comm->ReleasePort(0);
    EXPECT_FALSE(comm->WriteData("x", 1, 0));
}

TEST_F(CommControlTest, ControlLinesNeedAnOpenPortAndReachTheLines) {
    comm->AcquirePort(0, true);
    EXPECT_TRUE(comm->SetDtr(0));
    EXPECT_TRUE(comm->SetRts(0));
    EXPECT_TRUE(comm->ClearDtr(0));
    EXPECT_TRUE(comm->ClearRts(0));
    std::vector<LineChange> expected = cOpened;
    expected.insert(expected.end(), {{ModemLine::Dtr, true}, {ModemLine::Rts, true}, {ModemLine::Dtr, false},
                                     {ModemLine::Rts, false}});
    EXPECT_EQ(lines.GetChanges(), expected);

    using Operation = bool (CommControl::*)(int);
    // The port at index 1 is not open, and 4 and -1 are refused in the same way, with the text
    // again naming the index plus one. None of these calls may add a line change.
    for (Operation operation : {&CommControl::SetRts, &CommControl::ClearRts, &CommControl::SetDtr,
                                &CommControl::ClearDtr}) {
        EXPECT_EQ(InvalidPortText([&] { (comm.get()->*operation)(1); }), "Serial port 2 not found, or already in use.");
        EXPECT_EQ(InvalidPortText([&] { (comm.get()->*operation)(4); }), "Serial port 5 not found, or already in use.");
        EXPECT_EQ(InvalidPortText([&] { (comm.get()->*operation)(-1); }), "Serial port 0 not found, or already in use.");
    }
    EXPECT_EQ(lines.GetChanges(), expected);
}

TEST_F(CommControlTest, TheDecoderConnectsWithRtsAndDisconnectsWithout) {
    EXPECT_NE(InvalidPortText([&] { comm->Connect(true); }), "nothing raised");
    comm->AcquirePort(0, false);
    lines.Clear();
    EXPECT_TRUE(comm->Connect(true));
    comm->Disconnect(true);
    EXPECT_TRUE(comm->Connect(false));
    comm->Disconnect(false);
    // Connect and Disconnect move RTS when given true and leave the lines alone when given false,
    // so two calls out of four are recorded.
    EXPECT_EQ(lines.GetChanges(), (std::vector<LineChange>{{ModemLine::Rts, true}, {ModemLine::Rts, false}}));
    comm->CloseSelectedPort();
    EXPECT_FALSE(comm->EnableReading());
}

using CommControlConcurrency = CommControlTest;

TEST_F(CommControlConcurrency, DeliversTheStreamExactlyInReadsOfAtMost511Bytes) {
    comm->SetReceiveCallback(receiver.Callback());
    comm->AcquirePort(0, false);
    const std::vector<uint8_t> sent = CountingBytes(1500);
    // Written before reading is enabled, so the backlog must be kept and delivered too. At 511
    // bytes a read, 1500 bytes need at least three deliveries.
    ASSERT_TRUE(cable.Write(sent));
    EXPECT_TRUE(comm->EnableReading());
    EXPECT_EQ(receiver.WaitFor(sent.size()), sent);
    for (size_t count : receiver.Deliveries()) EXPECT_LE(count, CommControl::cReadSize);
}

TEST_F(CommControlConcurrency, WritersShareThePortWithTheReader) {
    comm->SetReceiveCallback(receiver.Callback());
    comm->AcquirePort(0, false);
    comm->AcquirePort(0, true);
    EXPECT_TRUE(comm->EnableReading());
    const std::string decoderCommand = "\x01?,1,0,11,\r\n";
    const std::string boardFrame = "HEAT 12 LAP 3 ";
    constexpr int cRecords = 40;
    auto writeRecords = [&](std::function<bool(const std::string&)> write, const std::string& record) {
        for (int i = 0; i < cRecords; ++i) EXPECT_TRUE(write(record));
    };
    std::thread decoder(writeRecords, [&](const std::string& r) { return comm->WriteCommData(r.data(), r.size()); },
                        decoderCommand);
    std::thread board(writeRecords, [&](const std::string& r) { return comm->WriteData(r.data(), r.size(), 0); },
                      boardFrame);
    const std::vector<uint8_t> answer = CountingBytes(300);
    ASSERT_TRUE(cable.Write(answer));
    decoder.join();
    board.join();

    EXPECT_EQ(receiver.WaitFor(answer.size()), answer);
    // This is 40 * (12 + 14) = 1040 bytes, and each write must reach the wire whole.
    size_t total = cRecords * (decoderCommand.size() + boardFrame.size());
    std::vector<uint8_t> wire = cable.Read(total, 5000);
    std::string text(wire.begin(), wire.end());
    ASSERT_EQ(text.size(), total);
    int commands = 0;
    int frames = 0;
    // At each position a complete record of one kind has to begin. A write broken up by the other
    // thread matches neither and stops the test at that position.
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, decoderCommand.size(), decoderCommand) == 0) {
            ++commands;
            at += decoderCommand.size();
        } else {
            ASSERT_EQ(text.compare(at, boardFrame.size(), boardFrame), 0) << "interleaved at " << at;
            ++frames;
            at += boardFrame.size();
        }
    }
    EXPECT_EQ(commands, cRecords);
    EXPECT_EQ(frames, cRecords);
}

TEST_F(CommControlConcurrency, StopsAtOnceWhetherReadingOrNot) {
    for (bool reading : {false, true}) {
        auto other = std::make_unique<CommControl>();
        other->SetModemLines(lines);
        if (reading) {
            other->SetReceiveCallback(receiver.Callback());
            other->AcquirePort(0, false);
            ASSERT_TRUE(other->EnableReading());
            ASSERT_TRUE(cable.Write(std::vector<uint8_t>{1, 2, 3}));
            // Waiting for the bytes makes sure the reader thread is running and has delivered
            // before the teardown is timed.
            ASSERT_EQ(receiver.WaitFor(3).size(), 3u);
        }
        auto started = std::chrono::steady_clock::now();
        // The destructor has to wake a reader that is waiting for input; it cannot count on
        // another byte, as none is sent.
        other.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500)) << reading;
    }
}

// Once replaced, the old callback runs no more: the replacement waits out the delivery under way,
// unless the delivery itself makes it.
TEST_F(CommControlConcurrency, ReplacingTheCallbackWaitsForTheDeliveryUnderWay) {
    std::promise<void> entered;
    std::future<void> hasEntered = entered.get_future();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls{0};
    comm->SetReceiveCallback([&](const uint8_t*, size_t) {
        // The first delivery blocks and later ones return at once; setting the promise twice would
        // throw.
        if (calls++ > 0) return;
        entered.set_value();
        released.wait();
    });
    comm->AcquirePort(0, false);
    ASSERT_TRUE(comm->EnableReading());
    ASSERT_TRUE(cable.Write(std::vector<uint8_t>{1}));
    ASSERT_EQ(hasEntered.wait_for(cStateWait), std::future_status::ready);

    std::atomic<bool> replaced{false};
    std::thread replacer([&] {
        comm->SetReceiveCallback(receiver.Callback());
        replaced = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The first delivery has not returned, so the replacement must still be waiting.
    EXPECT_FALSE(replaced);
    release.set_value();
    replacer.join();
    // Sent after the replacement has finished, so this byte may reach the new receiver only and
    // calls stays at 1.
    ASSERT_TRUE(cable.Write(std::vector<uint8_t>{2}));
    EXPECT_EQ(receiver.WaitFor(1), std::vector<uint8_t>{2});
    EXPECT_EQ(calls, 1);
}

TEST_F(CommControlConcurrency, ADeliveryMayReplaceItsOwnCallback) {
    std::promise<void> switched;
    std::future<void> hasSwitched = switched.get_future();
    comm->SetReceiveCallback([&](const uint8_t*, size_t) {
        // Made on the reader thread itself, where waiting for the delivery under way would mean
        // waiting for itself. The callback still uses its captures afterwards, so the running
        // function has to outlive its replacement.
        comm->SetReceiveCallback(receiver.Callback());
        switched.set_value();
    });
    comm->AcquirePort(0, false);
    ASSERT_TRUE(comm->EnableReading());
    ASSERT_TRUE(cable.Write(std::vector<uint8_t>{1}));
    ASSERT_EQ(hasSwitched.wait_for(cStateWait), std::future_status::ready);
    ASSERT_TRUE(cable.Write(std::vector<uint8_t>{2}));
    EXPECT_EQ(receiver.WaitFor(1), std::vector<uint8_t>{2});
}

}  // namespace

TEST_F(CommControlConcurrency, ALineThatHangsUpIsReportedOnceAndOpensAgainWithTheLinesItHadRaised) {
    PluggedLine line(1);
    std::optional<PseudoTerminal> adapter(std::in_place);
    line.PlugInto(adapter->DevicePath());
    std::atomic<int> losses{0};
    comm->SetReceiveCallback(receiver.Callback(), [&] { ++losses; });
    comm->AcquirePort(0, false);
    ASSERT_TRUE(comm->Connect(true));
    comm->SetDtr(0);

    // Destroying the far end hangs up the line, and Unplug then takes the device away, so
    // reopening fails until a new one is plugged in.
    adapter.reset();
    line.Unplug();
    for (auto deadline = std::chrono::steady_clock::now() + cStateWait;
         losses == 0 && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(comm->ReopenReadingPort());
    EXPECT_FALSE(comm->WriteCommData("x", 1));

    adapter.emplace();
    line.PlugInto(adapter->DevicePath());
    lines.Clear();
    ASSERT_TRUE(comm->ReopenReadingPort());
    // Reopening lowers both lines like a first opening, then raises the two that were up: RTS from
    // Connect(true) and DTR from SetDtr.
    std::vector<LineChange> raisedAgain = cOpened;
    raisedAgain.insert(raisedAgain.end(), {{ModemLine::Dtr, true}, {ModemLine::Rts, true}});
    EXPECT_EQ(lines.GetChanges(), raisedAgain);
    const std::vector<uint8_t> bytes = CountingBytes(40);
    adapter->Write(bytes);
    // Reading goes on after the reopening without another Connect or a new callback.
    EXPECT_EQ(receiver.WaitFor(bytes.size()), bytes);
    EXPECT_EQ(losses, 1);
    comm->Disconnect(true);
    // comm outlives the locals of this test, so the port is closed while losses, which the loss
    // callback refers to, still exists.
    comm->CloseSelectedPort();
}
