#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <stop_token>

#include "hardware/AmbRc3Frame.h"
#include "hardware/TimerInterface.h"
#include "runtime/threads/AutoResetEvent.h"

class Mutex;

// A request that awaits its answer: the first message of the request's type that comes.
struct CAmbRc3MessageWait {
    using Callback = std::function<void(const CAmbRc3Message& request, const CAmbRc3Message& answer)>;
    CAmbRc3Message request;
    Callback callback;
};

// The AMBrc3 decoder's binary protocol over TCP/IP. Connect opens the link and reads the decoder's
// clock; a passing's time is the hundredths of a second since that clock. A link that dropped is
// opened again by Reconnect, which reads the clock afresh and keeps the times running on.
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
    // After the link dropped while connected: closes what is left of it and connects again, the
    // passings' times going on from the time at this connect. False, the link closed, when the port
    // cannot connect or no clock answer comes (or stop is requested) within the wait.
    bool Reconnect(std::stop_token stop);
    // Closes the link; a link that dropped and was not taken up again is closed already.
    void Disconnect() override;
    // Passings go to hitCallback with the interface's lock let go; answers go to their waits.
    bool HandleMessage(const uint8_t* data, uint16_t length, const HitCallback& hitCallback,
                       char* errorText) override;

    // Encodes message as a request and writes it; a callback awaits the answer unless the write fails.
    bool SendMessage(const CAmbRc3Message& message, CAmbRc3MessageWait::Callback callback);

    bool IsConnected() const;

private:
    // Connects the port, asks for the clock and waits for the answer; `resumed` keeps the times going on.
    bool OpenLink(bool resumed, std::stop_token stop);
    void OnGetTimeResponse(const CAmbRc3Message& request, const CAmbRc3Message& answer);
    // The hit a passing gives; none when not connected. False when a field is missing.
    bool HandlePassing(const CAmbRc3Message& passing, std::optional<TimerHit>& hit) const;
    CAmbRc3MessageWait::Callback TakeWait(int16_t type, CAmbRc3Message& request);

    const int clockWaitMs;
    Mutex* mutex;  // "AmbRc3Interface": the connected flag, the clock and the waits
    bool m_connected = false;
    bool dropped = false;  // timing runs on a link that dropped and is not yet back
    uint64_t clockAtConnect = 0;  // microseconds, at the last clock answer
    int32_t clockAnsweredMs = 0;  // GetTimeMs at the last clock answer
    int32_t firstClockMs = 0;     // GetTimeMs at Connect's clock answer
    uint32_t hundredthsAtClock = 0;  // the passings' time at the last clock answer
    std::list<CAmbRc3MessageWait> waits;  // in sending order
    AutoResetEvent clockAnswered;
};
