#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "hardware/PortReader.h"
#include "platform/SerialPort.h"
#include "support/AmbRcSimulator.h"
#include "support/PseudoTerminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// A serial port on a pseudo-terminal read by a PortReader, as the COM ports and the USB box are: the
// callback counts the bytes delivered and notes when the last of them came.
class ReaderLine {
public:
    ReaderLine()
        : port(SerialPort::Open(terminal.DevicePath(), SystemModemLines())),
          reader("BenchReader", [](const char*) {},
                 [this](uint8_t* buffer, const PortWakeUp& wake, PortDataCallback& deliver) {
                     long count = port->Read(buffer, PortReader::cReadSize, 100, wake);
                     if (count > 0) deliver = [this](const uint8_t*, size_t n) { Received(n); };
                     return count;
                 }) {
        reader.SetReadingEnabled(true);
    }
    ~ReaderLine() { reader.Stop(); }

    // Writes the bytes, the last one lateMs later when given, and waits until all have been
    // delivered: the time from the last byte's write to its delivery. The writer sleeps meanwhile, or
    // spins when busy, so that no processor falls idle: a virtual machine is slow to wake one.
    double Send(const std::string& bytes, int lateMs = 0, bool busy = false) {
        size_t expected = delivered.load() + bytes.size();
        size_t first = lateMs > 0 ? bytes.size() - 1 : bytes.size();
        terminal.Write(bytes.data(), first);
        if (lateMs > 0) {
            Clock::time_point due = Clock::now() + std::chrono::milliseconds(lateMs);
            if (busy)
                while (Clock::now() < due) {
                }
            else
                std::this_thread::sleep_until(due);
            terminal.Write(bytes.data() + first, 1);
        }
        Clock::time_point written = Clock::now();
        while (delivered.load() < expected) {
        }
        return std::chrono::duration<double, std::micro>(lastDelivery.load() - written).count();
    }

private:
    void Received(size_t count) {
        lastDelivery = Clock::now();
        delivered += count;
    }

    PseudoTerminal terminal;
    std::unique_ptr<SerialPort> port;
    std::atomic<size_t> delivered{0};
    std::atomic<Clock::time_point> lastDelivery{};
    PortReader reader;
};

const std::string cPassing = AmbRcSimulator::PassingRecord(20, 4000000, "596.126", 163, 2);

void ReportPercentiles(benchmark::State& state, std::vector<double> latencies) {
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double share) { return latencies[static_cast<size_t>(share * (latencies.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = latencies.back();
}

// From a passing's last byte written at the decoder's end to the reader's callback; the passing written
// whole (0) or with its last byte 2 ms late (2), after a pause as between two cars; the writer sleeping
// through the 2 ms (0) or spinning (1).
void BM_PassingLatency(benchmark::State& state) {
    ReaderLine line;
    const int lateMs = static_cast<int>(state.range(0));
    const bool busy = state.range(1) != 0;
    std::vector<double> latencies;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        state.ResumeTiming();
        latencies.push_back(line.Send(cPassing, lateMs, busy));
    }
    ReportPercentiles(state, latencies);
}
BENCHMARK(BM_PassingLatency)
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// A burst of 100 passings written at once, until the last is delivered.
void BM_BurstOf100Passings(benchmark::State& state) {
    ReaderLine line;
    std::string burst;
    for (int i = 0; i < 100; ++i)
        burst += cPassing;
    for (auto _ : state)
        line.Send(burst);
}
BENCHMARK(BM_BurstOf100Passings)->Iterations(200)->Unit(benchmark::kMillisecond);

// What the machine itself gives: a bare thread in a blocking read(2) on the pseudo-terminal, as a C
// program would read it, with the race benchmark's pattern: 1000 passings, each written once the one
// before has been read, stamped as its write begins; then 100 in one write.
void BM_BareReaderLatency(benchmark::State& state) {
    PseudoTerminal terminal;
    int fd = open(terminal.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd, TCSANOW, &settings);
    std::atomic<size_t> received{0};
    std::atomic<Clock::time_point> lastRead{};
    std::atomic<bool> stopping{false};
    std::thread reader([&] {
        uint8_t buffer[4096];
        while (!stopping) {
            ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0)
                return;
            lastRead = Clock::now();
            received += static_cast<size_t>(count);
        }
    });
    auto send = [&](const std::string& bytes) {
        size_t expected = received.load() + bytes.size();
        Clock::time_point written = Clock::now();
        terminal.Write(bytes.data(), bytes.size());
        while (received.load() < expected) {
        }
        return std::chrono::duration<double, std::micro>(lastRead.load() - written).count();
    };
    std::vector<double> latencies;
    std::string burst;
    for (int i = 0; i < 100; ++i)
        burst += cPassing;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            latencies.push_back(send(cPassing));
        state.counters["burst_us"] = send(burst);
    }
    ReportPercentiles(state, latencies);
    stopping = true;
    terminal.Write("x", 1);
    reader.join();
    close(fd);
}
BENCHMARK(BM_BareReaderLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
