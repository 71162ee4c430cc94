#include "hardware/PortReader.h"

#include <chrono>
#include <thread>
#include <utility>

#include "runtime/errors/VantrelException.h"
#include "runtime/threads/NamedThread.h"

namespace {

thread_local const PortReader* tCurrentReader = nullptr;
constexpr std::chrono::milliseconds cIdlePause{1};

}  // namespace

PortReader::PortReader(const char* threadName, ReadTrace trace, ReadStep read)
    : trace(trace), read(std::move(read)) {
    thread = CreateNamedThread(threadName, [this](std::stop_token stop) { Run(stop); });
}

PortReader::~PortReader() { Stop(); }

void PortReader::Stop() { thread->Stop(); }

void PortReader::SetReadingEnabled(bool enabled) {
    {
        std::lock_guard guard(lock);
        readingEnabled = enabled;
    }
    readingChanged.notify_all();
}

void PortReader::WaitForDelivery() {
    if (tCurrentReader == this) return;
    // A round begun after the owner's change delivers to the new callback: it need not sit out its wait.
    Wake();
    std::unique_lock guard(lock);
    const uint64_t begun = roundsBegun;
    roundEnded.wait(guard, [&] { return roundsEnded >= begun; });
}

void PortReader::Run(std::stop_token stop) {
    tCurrentReader = this;
    std::stop_callback wakeOnStop(stop, [this] { wakeUp.Signal(); });
    uint8_t buffer[cReadSize + 1];
    while (BeginRound(stop)) {
        auto began = std::chrono::steady_clock::now();
        bool read = ReadAndDeliver(buffer);
        EndRound();
        // Bytes go straight on to the next wait, which ends as soon as more arrive. A pause lets a
        // caller that woke the reader take the owner's lock, and keeps a round that ended at once
        // with nothing (no port open) from spinning.
        bool idle = !read && std::chrono::steady_clock::now() - began < cIdlePause;
        if (lockWanted.exchange(false) || idle)
            std::this_thread::sleep_for(cIdlePause);
    }
}

bool PortReader::BeginRound(std::stop_token stop) {
    std::unique_lock guard(lock);
    readingChanged.wait(guard, stop, [this] { return readingEnabled; });
    if (stop.stop_requested()) return false;
    ++roundsBegun;
    return true;
}

bool PortReader::ReadAndDeliver(uint8_t* buffer) {
    PortDataCallback deliver;
    long count = read(buffer, wakeUp, deliver);
    if (count <= 0) return false;
    if (!deliver) return true;
    buffer[count] = 0;
    trace(reinterpret_cast<const char*>(buffer));
    try {
        deliver(buffer, static_cast<size_t>(count));
    } catch (const VantrelException&) {
        // A refused delivery loses those bytes only; the reading goes on.
    }
    return true;
}

void PortReader::EndRound() {
    {
        std::lock_guard guard(lock);
        ++roundsEnded;
    }
    roundEnded.notify_all();
}
