/*
 * Turns the decoder's fixed-length lines into passings and uses its sign of life to decide whether
 * it is connected. Connect raises the port and blocks on an event that HandleMessage sets, so
 * messages must be handled on another thread meanwhile. The length alone separates a passing from
 * a sign of life; a passing is then parsed, checked and given to the callback.
 */
#include "hardware/AMB20Interface.h"

#include <algorithm>
#include <cerrno>

#include "hardware/IOPort.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/NumberFunctions.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"

namespace {

constexpr uint8_t cMaxStrength = 100;

// The passing line's two-digit fields, by offset.
constexpr int cCarAt = 1;
constexpr int cHoursAt = 3;
constexpr int cMinutesAt = 5;
constexpr int cSecondsAt = 7;
constexpr int cHundredthsAt = 9;
constexpr int cStrengthAt = 11;
// The six two-digit fields follow the '@', so they end at 1 + 6 * 2 = 13; CR and LF bring the line
// to the 15 bytes of cHitLength.
constexpr int cEndAt = 13;

// The caller's buffer must hold cErrorTextSize characters, as that is the limit given to the copy.
void SetErrorText(char* errorText, const char* text) {
    SafeStrCopy(errorText, text, TimerInterface::cErrorTextSize);
}

}  // namespace

AMB20Interface::AMB20Interface(int signOfLifeWaitMs)
    : TimerInterface(nullptr, "@", "\r\n", cHitLength), signOfLifeWaitMs(signOfLifeWaitMs) {}

bool AMB20Interface::Connect() {
    IOPort* port = GetPort();
    if (port == nullptr) return false;
    try {
        DebugTrace("&&& AMB20Interface::Connect. Connecting");
        // A sign of life left from before the decoder was last switched off proves nothing now.
        signOfLife.Reset();
        port->Connect(true);
        bool came = signOfLife.Wait(signOfLifeWaitMs);
        // Set after the wait, because HandleMessage signals the event only while this flag is
        // false.
        connected = came;
        DebugTrace("&&& AMB20Interface::Connect. RetVal = %i. Connected = %i.", came ? 0 : ETIMEDOUT,
                   connected ? 1 : 0);
        if (!connected) port->Disconnect(true);
    } catch (const VantrelException&) {
        // A port that cannot be used is a decoder that is not connected.
    }
    return connected;
}

void AMB20Interface::Disconnect() {
    if (IOPort* port = GetPort(); port != nullptr) port->Disconnect(true);
    connected = false;
}

bool AMB20Interface::HandleMessage(const uint8_t* data, uint16_t length, const HitCallback& hitCallback,
                                   char* errorText) {
    if (length == cHitLength) return HandleHit(data, length, hitCallback, errorText);
    if (length == cSignOfLifeLength) {
        // Once connected, further signs of life are accepted without setting the event, as nobody
        // waits for it.
        if (!connected) {
            DebugTrace("&&& AMB20Interface::HandleMessage. Setting Connected Event");
            signOfLife.Set();
        }
        return true;
    }
    SetErrorText(errorText, "Invalid AMB20 message length");
    return false;
}

bool AMB20Interface::HandleHit(const uint8_t* data, uint16_t length, const HitCallback& hitCallback,
                               char* errorText) const {
    if (!CheckAssertion(length == cHitLength, "dataByteCnt == cHitLength", __FILE__, __LINE__)) return false;
    const char* line = reinterpret_cast<const char*>(data);
    TimerHit hit(cHitKindPassing);
    try {
        int32_t car = ParseDigits(line + cCarAt, 2);
        int32_t hours = ParseDigits(line + cHoursAt, 2);
        int32_t minutes = ParseDigits(line + cMinutesAt, 2);
        int32_t seconds = ParseDigits(line + cSecondsAt, 2);
        int32_t hundredths = ParseDigits(line + cHundredthsAt, 2);
        int32_t strength = ParseDigits(line + cStrengthAt, 2);
        bool framed = line[0] == '@' && line[cEndAt] == '\r' && line[cEndAt + 1] == '\n';
        // Car 0 and cars above 20 are refused, as are minutes and seconds of 60 or more. Hours and
        // hundredths need no check here beyond their two digits.
        if (!framed || car < 1 || car > static_cast<int32_t>(cMaxCar) || minutes >= 60 || seconds >= 60) {
            SetErrorText(errorText, "Invalid AMB20 message data");
            return false;
        }
        hit.transponder = static_cast<uint32_t>(car);
        // The time is in hundredths of a second since the decoder's clock began: 01:02:03.04 is
        // 3723 seconds and 4 hundredths, or 372304.
        hit.time = static_cast<uint32_t>(HmsToUnits(hours, minutes, seconds, hundredths, 100));
        hit.status.signalStrength = ScaleSignalStrength(strength);
        hit.status.battery = TransponderStatus::cBatteryUnknown;
    } catch (const InvalidValueException& invalid) {
        // Text that is not a number ends here, so the callback is not called with a partly filled
        // hit.
        SafeStrCopy(errorText, invalid.GetText().c_str(), TimerInterface::cErrorTextSize);
        return false;
    }
    if (hitCallback) hitCallback(hit.kind, hit.transponder, hit.time, hit.status);
    return true;
}

uint8_t AMB20Interface::ScaleSignalStrength(int32_t raw) {
    // A raw 25 gives 0.5 * 100.1 = 50.05, cut to 50; a raw 50 already gives 100, and a raw 99
    // gives 198, which the clamp brings down to 100. The factor is slightly over 100 so that a
    // float just below a whole percent is not cut to the percent beneath it.
    auto percent = static_cast<int32_t>(static_cast<float>(raw * 0.02) * 100.1);
    return static_cast<uint8_t>(std::clamp<int32_t>(percent, 0, cMaxStrength));
}
