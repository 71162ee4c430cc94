/*
 * Drives USBControl against a fake USB device tree in which the box's node leads to a
 * pseudo-terminal, so the tests can plug, unplug and talk to it without hardware. Commands go out
 * through WriteCommData and are read at the cable's other end; bytes written there come back
 * through the reader thread into Receiver, where the test waits for them. Poll notices arrivals
 * and removals once the search is enabled. The trace, the event dump and the process's thread list
 * serve as further evidence.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hardware/USBControl.h"
#include "platform/UsbDeviceSearch.h"
#include "runtime/errors/VantrelException.h"
#include "support/FakeUsbTree.h"
#include "support/PseudoTerminal.h"
#include "support/StateWait.h"
#include "support/TempHome.h"
#include "support/TraceHome.h"
#include "support/WrittenText.h"

namespace {

// Registered during static initialisation, before the tests run; gtest takes ownership of the
// object and deletes it.
const auto* const traceHome = ::testing::AddGlobalTestEnvironment(new TraceHome);

using Driver = FakeUsbTree::Driver;
constexpr const char* cBox = "1-2";
constexpr const char* cNode = "ttyUSB0";

// Collects what the reader thread delivers.
class Receiver {
public:
    // The callback captures this, so the Receiver must outlive whatever holds the callback.
    PortDataCallback Callback() {
        return [this](const uint8_t* bytes, size_t count) {
            std::lock_guard guard(lock);
            largestDelivery = std::max(largestDelivery, count);
            received.append(reinterpret_cast<const char*>(bytes), count);
            arrived.notify_all();
        };
    }
    // A timeout is not reported: the caller gets whatever has arrived, possibly fewer or more than
    // count bytes, and compares it itself.
    std::string WaitFor(size_t count) {
        std::unique_lock guard(lock);
        arrived.wait_for(guard, cStateWait, [&] { return received.size() >= count; });
        return received;
    }
    std::string Received() {
        std::lock_guard guard(lock);
        return received;
    }
    size_t LargestDelivery() {
        std::lock_guard guard(lock);
        return largestDelivery;
    }

private:
    std::mutex lock;
    std::condition_variable arrived;
    std::string received;
    size_t largestDelivery = 0;
};

std::string DumpOf(const USBControl& usb) {
    return WrittenText([&](FILE* file) { usb.Dump(file); });
}

// The threads of this process whose name begins so (the system keeps 15 characters of a name).
int ThreadsNamed(const std::string& name) {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* task = readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string taskName;
        // "USBControlThread" has 16 characters, so it is compared as "USBControlThrea".
        if (std::getline(comm, taskName) && taskName == name.substr(0, 15)) ++count;
    }
    closedir(tasks);
    return count;
}

// ThreadsNamed once it is `expected`, or after the bound of a wait for the state: a thread just joined
// may still be listed for a moment, as the kernel wakes the joiner before it takes the task away.
int ThreadsNamedOnceThereAre(const std::string& name, int expected) {
    const auto deadline = std::chrono::steady_clock::now() + cStateWait;
    int count = ThreadsNamed(name);
    // After the deadline the last count is returned as it is, so the caller's expectation shows
    // the wrong number.
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadsNamed(name);
    }
    return count;
}

// The box's node is a pseudo-terminal whose other end the test holds.
class USBControlConcurrency : public ::testing::Test {
protected:
    void PlugBox() { tree.Plug(cBox, "AMB Decoder", cNode, cable.DevicePath()); }
    void UnplugBox() { tree.Unplug(cBox, cNode); }

    TempHome home;
    FakeUsbTree tree;
    PseudoTerminal cable;
    RecordingModemLines lines;
    Receiver receiver;  // outlives the reader thread
    // Declared last since it takes the receiver, the tree and the lines when built; members are
    // destroyed in reverse order, so it also goes before them.
    std::unique_ptr<USBControl> usb = std::make_unique<USBControl>(receiver.Callback(), tree.Roots(), lines);
};

}  // namespace

TEST(UsbDeviceSearch, FindsTheTtyOfTheDeviceWhoseDescriptionHoldsTheText) {
    struct Case {
        const char* product;
        const char* node;
        Driver driver;
        const char* found;  // below the fake /dev
    };
    // The device's description must contain the searched text in full and in the same case: "AMB
    // Decode" and "Decoder" are mere pieces of it.
    const std::vector<Case> cases = {
        {"AMB Decoder", "ttyUSB0", Driver::UsbSerial, "/ttyUSB0"},
        {"Acme AMB Decoder USB box v2", "ttyACM1", Driver::Acm, "/ttyACM1"},
        {"AMB Decode", "ttyUSB0", Driver::UsbSerial, ""},
        {"Decoder", "ttyUSB0", Driver::UsbSerial, ""},
        {"amb decoder", "ttyUSB0", Driver::UsbSerial, ""},
        {"AMB Decoder", "", Driver::UsbSerial, ""},  // no driver bound yet
    };
    for (const Case& c : cases) {
        FakeUsbTree tree;
        // A host controller and a mouse stand beside the box, so taking the first device found
        // would not do.
        tree.Plug("usb1", "xHCI Host Controller");
        tree.Plug("1-1", "USB Optical Mouse", "", "");
        tree.Plug("1-4", c.product, c.node, "/dev/null", c.driver);
        std::string expected = *c.found ? tree.Roots().dev + c.found : "";
        EXPECT_EQ(FindUsbSerialDevice("AMB Decoder", tree.Roots()), expected) << c.product;
    }
    EXPECT_EQ(FindUsbSerialDevice("AMB Decoder", {"/nonexistent/sys", "/nonexistent/dev"}), "");
}

TEST_F(USBControlConcurrency, PollSeesTheBoxArriveAndGoOnlyWhileTheSearchIsEnabled) {
    PlugBox();
    // The box is plugged in but the search is not yet enabled, so nothing is reported.
    EXPECT_EQ(usb->Poll(), USBControl::PollResult_NoChange);
    EXPECT_FALSE(usb->IsOpen());

    usb->Enable();
    EXPECT_EQ(usb->Poll(), USBControl::PollResult_Arrived);
    EXPECT_TRUE(usb->IsOpen());
    EXPECT_EQ(usb->Poll(), USBControl::PollResult_NoChange);

    UnplugBox();
    EXPECT_EQ(usb->Poll(), USBControl::PollResult_Removed);
    EXPECT_FALSE(usb->IsOpen());
    EXPECT_EQ(usb->Poll(), USBControl::PollResult_NoChange);

    PlugBox();
    EXPECT_EQ(usb->Poll(), USBControl::PollResult_Arrived);
    // Disabling closes the open box, and the next poll stays quiet although it is still plugged
    // in.
    usb->Disable();
    EXPECT_FALSE(usb->IsOpen());
    EXPECT_EQ(usb->Poll(), USBControl::PollResult_NoChange);
}

TEST_F(USBControlConcurrency, ConnectRaises47WithoutTheBoxAndWritesFailQuietly) {
    usb->Enable();
    // If Connect did not throw, code would stay 0 and the comparison with 47 would fail.
    int code = 0;
    std::string text;
    try {
        usb->Connect(false);
    } catch (const VantrelException& exception) {
        code = exception.GetType();
        text = exception.GetText();
    }
    EXPECT_EQ(code, 47);
    EXPECT_EQ(text, "Could not open the USB port.\nEnsure the correct AMB driver is installed.");
    EXPECT_FALSE(usb->WriteCommData("?", 1));
    EXPECT_NE(DumpOf(*usb).find("---- Usb Event Log ----"), std::string::npos);
    EXPECT_NE(DumpOf(*usb).find("WriteCommData: Driver is not open"), std::string::npos);

    PlugBox();
    // The earlier failure does not stick: the same object connects once the box is there, with no
    // Poll in between.
    EXPECT_TRUE(usb->Connect(false));
    usb->Disconnect(false);
}

TEST_F(USBControlConcurrency, CarriesBytesBothWaysAndTracesWhatItReads) {
    PlugBox();
    usb->Enable();
    // The first write opens the box and starts the reading of its answers.
    ASSERT_TRUE(usb->WriteCommData("\x01?,1,0,37,0,\r\n", 14));
    EXPECT_EQ(cable.Read(14, 2000).size(), 14u);

    std::string stream;
    // 700 digits in the pattern 0 to 9 let a lost, doubled or misplaced byte show in the
    // comparison.
    for (int i = 0; i < 700; ++i) stream += static_cast<char>('0' + i % 10);
    ASSERT_TRUE(cable.Write(stream.data(), stream.size()));
    EXPECT_EQ(receiver.WaitFor(stream.size()), stream);
    EXPECT_LE(receiver.LargestDelivery(), USBControl::cReadSize);

    EXPECT_NE(TraceHome::Text().find("### USB::MonitorPort. Read '0123"), std::string::npos);
}

TEST_F(USBControlConcurrency, ReadsAgainOnlyOnceTheBoxThatCameBackIsWrittenTo) {
    PlugBox();
    usb->Enable();
    ASSERT_TRUE(usb->Connect(false));
    UnplugBox();
    ASSERT_EQ(usb->Poll(), USBControl::PollResult_Removed);
    PlugBox();
    ASSERT_EQ(usb->Poll(), USBControl::PollResult_Arrived);

    cable.Write("late", 4);
    // Absence can only be observed by waiting: the pause gives a wrongly running reader time to
    // deliver.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(receiver.Received(), "");
    // The write restarts reading, and the bytes waiting in the pseudo-terminal since before it are
    // delivered.
    ASSERT_TRUE(usb->WriteCommData("?", 1));
    EXPECT_EQ(receiver.WaitFor(4), "late");
    usb->Disconnect(false);
}

TEST_F(USBControlConcurrency, StopsItsReaderCleanlyWhileBytesFlow) {
    PlugBox();
    usb->Enable();
    ASSERT_TRUE(usb->Open());
    EXPECT_EQ(ThreadsNamedOnceThereAre("USBControlThread", 1), 1);
    std::atomic<bool> flowing{true};
    std::thread sender([&] {
        while (flowing) {
            cable.Write("@", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Polls, writes and the reader share the box while it comes and goes.
    for (int round = 0; round < 5; ++round) {
        usb->WriteCommData("x", 1);
        UnplugBox();
        usb->Poll();
        PlugBox();
        usb->Poll();
    }
    ASSERT_TRUE(usb->Open());
    // Waits for one byte more than now received, so that the destruction below happens while data
    // is arriving.
    receiver.WaitFor(receiver.Received().size() + 1);

    auto began = std::chrono::steady_clock::now();
    usb.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
    EXPECT_EQ(ThreadsNamedOnceThereAre("USBControlThread", 0), 0);
    // The sender still writes about once a millisecond, so a callback after the destruction would
    // raise the count within the 20 ms.
    size_t received = receiver.Received().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(receiver.Received().size(), received);
    // Must come before join, since the sender's loop ends when it sees this flag cleared.
    flowing = false;
    sender.join();
}
