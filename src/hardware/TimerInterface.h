#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

class IOPort;

// Signal strength and battery state of one passing, passed by value with every hit.
struct TransponderStatus {
    static constexpr uint8_t cBatteryGood = 0;
    static constexpr uint8_t cBatteryLow = 1;
    static constexpr uint8_t cBatteryUnknown = 255;

    uint8_t signalStrength = 0;  // 0 to 100 percent; 0 when the decoder gives none
    uint8_t battery = cBatteryUnknown;
};

// Receives a passing: a client of the timing hardware, or the controller from a protocol.
using HitCallback =
    std::function<void(uint8_t kind, uint32_t transponder, uint32_t time, TransponderStatus status)>;

// The kind of every hit the program produces, decoder passings and manual laps alike.
constexpr uint8_t cHitKindPassing = 2;

// One passing of a transponder over the timing loop.
struct TimerHit {
    explicit TimerHit(uint8_t kind) : kind(kind) {}

    // Slot 0 to 9 by the last decimal digit of the transponder: 1 to 9 give 0 to 8, 0 gives 9.
    int GetDigitSlot() const;

    uint8_t kind;
    uint32_t transponder = 0;
    uint32_t time = 0;  // hundredths of a second
    TransponderStatus status;
};

// A decoder protocol: the framing the controller cuts messages by, and the operations it drives.
class TimerInterface {
public:
    static constexpr size_t cMarkerSize = 16;     // a marker of at most 15 bytes and its terminator
    static constexpr size_t cErrorTextSize = 200;  // HandleMessage's error text buffer

    // Copies the two terminated markers (at most 15 bytes each).
    TimerInterface(IOPort* port, const char* startMarker, const char* endMarker, uint16_t maxMessageLength);
    virtual ~TimerInterface() = default;
    TimerInterface(const TimerInterface&) = delete;
    TimerInterface& operator=(const TimerInterface&) = delete;

    // Makes the decoder report passings (the controller's Start).
    virtual bool Connect() = 0;
    // Stops the decoder reporting (the controller's Stop).
    virtual void Disconnect() = 0;
    // Brings the decoder into a known state (the controller's Connect).
    virtual bool Initialise();
    // Decodes one whole message, markers included, reporting any passing through hitCallback.
    // On failure writes a reason into errorText (cErrorTextSize characters) and returns false.
    virtual bool HandleMessage(const uint8_t* data, uint16_t length, const HitCallback& hitCallback,
                               char* errorText) = 0;

    // The first marker lying wholly within the length bytes, or null.
    const uint8_t* FindStart(const uint8_t* data, size_t length) const;
    const uint8_t* FindEnd(const uint8_t* data, size_t length) const;

    uint16_t GetMaxMessageLength() const { return maxMessageLength; }
    const char* GetStartMarker() const { return startMarker; }
    const char* GetEndMarker() const { return endMarker; }
    // The port commands are written to, null until the controller selects one. The controller sets
    // it while the protocol's own threads read it: each operation reads it once and uses that port.
    IOPort* GetPort() const { return m_pPort; }
    void SetPort(IOPort* port) { m_pPort = port; }

private:
    std::atomic<IOPort*> m_pPort;
    uint16_t maxMessageLength;
    char startMarker[cMarkerSize];
    char endMarker[cMarkerSize];
};
