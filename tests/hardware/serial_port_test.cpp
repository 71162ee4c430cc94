/*
 * Tests the serial port against a pseudo-terminal, whose other end plays the attached device. The
 * tests go from finding and opening the device, through its line settings, to moving bytes and
 * ending a read. Where the control lines matter, a recorder stands in for them; the other tests
 * use the system's own, so opening must also succeed on a terminal that has none.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <memory>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/SerialPort.h"
#include "support/PseudoTerminal.h"

namespace {

using LineChange = RecordingModemLines::LineChange;

// Every byte a terminal could take for a control character, and a few ordinary ones.
std::vector<uint8_t> AwkwardBytes() {
    return {'\r', '\n', '\r', 0x00, 0x03, 0x04, 0x11, 0x13, 0x1A, 0x1C, 0x7F, 0xFF, 0x8E, 0x8F, 0x01, 'A'};
}

TEST(SerialPort, MapsComPortsToDevicesUnlessTheEnvironmentSaysOtherwise) {
    EXPECT_EQ(SerialPort::DevicePath(0), "/dev/ttyS0");
    EXPECT_EQ(SerialPort::DevicePath(3), "/dev/ttyS3");
    // The override counts ports from 1 and DevicePath from 0, so number 2 changes index 1.
    ComPortOverride com2(2, "/dev/pts/77");
    EXPECT_EQ(SerialPort::DevicePath(1), "/dev/pts/77");
    ComPortOverride emptyCom3(3, "");
    EXPECT_EQ(SerialPort::DevicePath(2), "/dev/ttyS2");
}

TEST(SerialPort, OpensOnlyAnExistingTerminalThatNobodyHolds) {
    PseudoTerminal cable;
    RecordingModemLines lines;
    EXPECT_EQ(SerialPort::Open("/dev/no-such-serial-port", lines), nullptr);
    // This device exists and can be opened, but it is not a terminal.
    EXPECT_EQ(SerialPort::Open("/dev/null", lines), nullptr);

    auto first = SerialPort::Open(cable.DevicePath(), lines);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SerialPort::Open(cable.DevicePath(), lines), nullptr);
    // Closing the port must give up the hold, or the next Open would fail as the one before did.
    first.reset();
    EXPECT_NE(SerialPort::Open(cable.DevicePath(), lines), nullptr);
}

TEST(SerialPort, OpenLowersBothLinesAndSetsRaw9600EightNoneOne) {
    PseudoTerminal cable;
    RecordingModemLines lines;
    auto port = SerialPort::Open(cable.DevicePath(), lines);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(lines.GetChanges(), (std::vector<LineChange>{{ModemLine::Dtr, false}, {ModemLine::Rts, false}}));

    // The settings belong to the terminal and not to a descriptor, so a second one sees what Open
    // set. O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
    int observer = open(cable.DevicePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(observer, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(observer, &settings), 0);
    close(observer);
    EXPECT_EQ(cfgetispeed(&settings), B9600);
    EXPECT_EQ(cfgetospeed(&settings), B9600);
    // Of these bits only the eight data bits may be set: no parity, one stop bit and no hardware
    // flow control.
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8));
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
}

TEST(SerialPort, PassesEveryByteUnchangedBothWays) {
    PseudoTerminal cable;
    auto port = SerialPort::Open(cable.DevicePath(), SystemModemLines());
    ASSERT_NE(port, nullptr);
    PortWakeUp wake;
    const std::vector<uint8_t> bytes = AwkwardBytes();

    ASSERT_TRUE(cable.Write(bytes));
    std::vector<uint8_t> received;
    // A read may bring only some of the bytes, or none within its 100 ms, so the pieces are
    // gathered over at most 20 reads, about two seconds.
    for (int attempt = 0; attempt < 20 && received.size() < bytes.size(); ++attempt) {
        uint8_t buffer[64];
        long count = port->Read(buffer, sizeof buffer, 100, wake);
        ASSERT_GE(count, 0);
        received.insert(received.end(), buffer, buffer + count);
    }
    EXPECT_EQ(received, bytes);

    EXPECT_EQ(port->Write(bytes.data(), bytes.size(), 2000), SerialPort::WriteResult::Written);
    EXPECT_EQ(cable.Read(bytes.size(), 2000), bytes);
}

TEST(SerialPort, ReadsFailOnceTheOtherEndHangsUp) {
    auto cable = std::make_unique<PseudoTerminal>();
    auto port = SerialPort::Open(cable->DevicePath(), SystemModemLines());
    ASSERT_NE(port, nullptr);
    PortWakeUp wake;
    cable.reset();
    uint8_t buffer[16];
    EXPECT_EQ(port->Read(buffer, sizeof buffer, 100, wake), -1);
    // The failure must last: a second read may not look like a mere timeout.
    EXPECT_EQ(port->Read(buffer, sizeof buffer, 100, wake), -1);
}

TEST(SerialPortConcurrency, WakeUpEndsAWaitingRead) {
    PseudoTerminal cable;
    auto port = SerialPort::Open(cable.DevicePath(), SystemModemLines());
    ASSERT_NE(port, nullptr);
    PortWakeUp wake;
    auto started = std::chrono::steady_clock::now();
    auto read = std::async(std::launch::async, [&] {
        uint8_t buffer[16];
        return port->Read(buffer, sizeof buffer, 10000, wake);
    });
    // Nothing ensures that the read is already waiting, so a signal given earlier must be kept for
    // it.
    wake.Signal();
    EXPECT_EQ(read.get(), 0);
    // Far below the read's own limit of 10 s, so it was the signal that ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
