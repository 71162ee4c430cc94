#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "hardware/TimerInterface.h"
#include "runtime/threads/AutoResetEvent.h"

// The AMB System 20 decoder: fixed 15-byte ASCII passing lines of at most 20 numbered cars. It takes
// no commands: raising the port's RTS switches it on (its clock counts from then) and any 11-byte
// line is its sign of life.
class AMB20Interface : public TimerInterface {
public:
    static constexpr uint16_t cHitLength = 15;
    static constexpr uint16_t cSignOfLifeLength = 11;
    static constexpr int cSignOfLifeWaitMs = 2000;
    static constexpr uint32_t cMaxCar = 20;

    // The wait for the sign of life; tests shorten it.
    explicit AMB20Interface(int signOfLifeWaitMs = cSignOfLifeWaitMs);

    // Connects the port with RTS raised and waits for the sign of life; without it, disconnects
    // the port with RTS cleared. A port that cannot be used gives false.
    bool Connect() override;
    void Disconnect() override;
    // A passing line, or a sign of life; any other length is refused.
    bool HandleMessage(const uint8_t* data, uint16_t length, const HitCallback& hitCallback,
                       char* errorText) override;

    // A two-digit strength of 0 to 99 as a percentage of 0 to 100.
    static uint8_t ScaleSignalStrength(int32_t raw);

private:
    bool HandleHit(const uint8_t* data, uint16_t length, const HitCallback& hitCallback, char* errorText) const;

    const int signOfLifeWaitMs;
    std::atomic<bool> connected{false};
    AutoResetEvent signOfLife;
};
