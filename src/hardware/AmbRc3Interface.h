#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>

#include "hardware/AmbRc3Frame.h"
#include "hardware/TimerInterface.h"
#include "runtime/AutoResetEvent.h"

class Mutex;

// A request that awaits its answer: the first message of the request's type that comes.
struct CAmbRc3MessageWait {
    using Callback = std::function<void(const CAmbRc3Message& request, const CAmbRc3Message& answer)>;
    CAmbRc3Message request;
    Callback callback;
};

// The AMBrc3 decoder's binary protocol over TCP/IP. Connect opens the link and reads the decoder's
// clock; a passing's time is the hundredths of a second since that clock.
class CAmbRc3Interface : public TimerInterface {
public:
    static constexpr uint16_t cMaxMessageLength = 512;
    static constexpr int cClockWaitMs = 3000;

    // clockWaitMs: how long Connect waits for the clock answer (tests shorten it).
    explicit CAmbRc3Interface(int clockWaitMs = cClockWaitMs);
    ~CAmbRc3Interface() override;

    // Connects the port and asks for the decoder's clock; false (the link closed again) when the port
    // cannot connect or no answer comes within the wait.
    bool Connect() override;
    void Disconnect() override;
    // Passings go to hitCallback with the interface's lock let go; answers go to their waits.
    bool HandleMessage(const uint8_t* data, uint16_t length, const HitCallback& hitCallback,
                       char* errorText) override;

    // Encodes message as a request and writes it; a callback awaits the answer unless the write fails.
    bool SendMessage(const CAmbRc3Message& message, CAmbRc3MessageWait::Callback callback);

    bool IsConnected() const;

private:
    void OnGetTimeResponse(const CAmbRc3Message& request, const CAmbRc3Message& answer);
    // The hit a passing gives; none when not connected. False when a field is missing.
    bool HandlePassing(const CAmbRc3Message& passing, std::optional<TimerHit>& hit) const;
    CAmbRc3MessageWait::Callback TakeWait(int16_t type, CAmbRc3Message& request);

    const int clockWaitMs;
    Mutex* mutex;  // "AmbRc3Interface": the connected flag, the clock and the waits
    bool m_connected = false;
    uint64_t clockAtConnect = 0;  // microseconds
    std::list<CAmbRc3MessageWait> waits;  // in sending order
    AutoResetEvent clockAnswered;
};
