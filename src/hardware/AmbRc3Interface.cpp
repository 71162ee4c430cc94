/*
 * Opens the link to a decoder, matches its answers to the requests sent, and turns its passing
 * messages into hits timed in hundredths of a second. Opening sends a clock request and blocks
 * until HandleMessage, running on another thread, passes the answer to the waiting callback. That
 * answer pairs the decoder's clock with the local time, and later passings are measured from the
 * pair. One mutex guards the link flags, the clock values and the queued requests, and it must be
 * free while the opening thread waits.
 */
#include "hardware/AmbRc3Interface.h"

#include <utility>

#include "hardware/IOPort.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/locks/Mutex.h"
#include "runtime/system/Clock.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

constexpr int32_t cClockUid = 1;
constexpr int32_t cTransponderUid = 3;
constexpr int32_t cPassingClockUid = 4;
constexpr int32_t cStrengthUid = 5;
constexpr uint64_t cMicrosecondsPerHundredth = 10000;
// An exclusive limit: the largest time a hit can carry is 0xFFFFFFFE.
constexpr uint64_t cMaxElapsedHundredths = 0xFFFFFFFF;
constexpr float cStrengthScale = 0.66f;
constexpr int cMaxStrength = 100;

const char cStartMarker[] = {static_cast<char>(cAmbRc3StartMarker), '\0'};
const char cEndMarker[] = {static_cast<char>(cAmbRc3EndMarker), '\0'};

// The cap comes before the narrowing to eight bits, which would otherwise wrap large values. A raw
// 100 gives 66, and a raw 152 gives 100.32, cut to 100.
uint8_t ScaleStrength(uint16_t raw) {
    int scaled = static_cast<int>(static_cast<float>(raw) * cStrengthScale);
    return static_cast<uint8_t>(scaled < cMaxStrength ? scaled : cMaxStrength);
}

}  // namespace

CAmbRc3Interface::CAmbRc3Interface(int clockWaitMs)
    : TimerInterface(nullptr, cStartMarker, cEndMarker, cMaxMessageLength),
      clockWaitMs(clockWaitMs),
      mutex(NewMutex("AmbRc3Interface")) {}

CAmbRc3Interface::~CAmbRc3Interface() {
    DeleteMutex(mutex);
}

bool CAmbRc3Interface::IsConnected() const {
    MutexGuard guard(mutex);
    return m_connected;
}

bool CAmbRc3Interface::SendMessage(const CAmbRc3Message& message, CAmbRc3MessageWait::Callback callback) {
    uint8_t buffer[cIoPortBufferSize];
    size_t length = 0;
    if (!message.Encode(true, sizeof buffer, buffer, length)) return false;
    MutexGuard guard(mutex);
    IOPort* port = GetPort();
    if (!VANTREL_CHECK(port != nullptr)) return false;
    // Stays at end() when there is no callback, so a failed write then has nothing to take back.
    auto added = waits.end();
    // Queued before the write and under the lock that HandleMessage needs, so even an immediate
    // answer finds its wait.
    if (callback) added = waits.insert(waits.end(), CAmbRc3MessageWait{message, std::move(callback)});
    bool written = port->WriteCommData(buffer, length);
    if (!written && added != waits.end()) waits.erase(added);
    return written;
}

bool CAmbRc3Interface::Connect() {
    {
        MutexGuard guard(mutex);
        VANTREL_CHECK(!m_connected);
    }
    return OpenLink(false, {});
}

bool CAmbRc3Interface::Reconnect(std::stop_token stop) {
    {
        MutexGuard guard(mutex);
        // Refuses a link that was never up or was closed by Disconnect. After a failed attempt
        // dropped is still set, so the next call gets past this test.
        if (!m_connected && !dropped) return false;
        if (m_connected) {
            if (IOPort* port = GetPort(); VANTREL_CHECK(port != nullptr)) port->Disconnect(false);
        }
        // Passings are not counted until the new clock is known.
        m_connected = false;
        dropped = true;
    }
    return OpenLink(true, stop);
}

bool CAmbRc3Interface::OpenLink(bool resumed, std::stop_token stop) {
    IOPort* port = GetPort();
    try {
        {
            MutexGuard guard(mutex);
            if (!VANTREL_CHECK(port != nullptr)) return false;
            port->Connect(false);
            // Clears a signal left by an earlier answer, which would end the coming wait before
            // this request is answered.
            clockAnswered.Reset();
            CAmbRc3Message request(EAmbRc3MessageType_GetTime);
            request.SetField(CAmbRc3MessageField(cClockUid, EAmbRc3MessageFieldDataType_QWord, 0));
            auto onAnswer = [this](const CAmbRc3Message& sent, const CAmbRc3Message& answer) {
                OnGetTimeResponse(sent, answer);
            };
            // SendMessage locks the mutex already held here, so the mutex has to be re-entrant. On
            // a failed write it has removed its own wait, and only the port is left to close.
            if (!SendMessage(request, onAnswer)) {
                port->Disconnect(false);
                return false;
            }
        }
        // The lock is let go so that the receive thread can deliver the answer.
        bool answered = clockAnswered.Wait(clockWaitMs, stop);
        MutexGuard guard(mutex);
        if (answered) {
            if (!resumed) firstClockMs = clockAnsweredMs;
            // Zero on a first connect. If the first answer came at 5000 ms and this one at 65000
            // ms, the times go on from 6000 hundredths. Unsigned subtraction keeps the difference
            // right when the millisecond counter wraps.
            hundredthsAtClock = (static_cast<uint32_t>(clockAnsweredMs) - static_cast<uint32_t>(firstClockMs)) / 10;
            m_connected = true;
            dropped = false;
        } else {
            // An abandoned request left in the list would be matched before the one sent by the
            // next attempt, and would take its answer.
            waits.remove_if([](const CAmbRc3MessageWait& wait) {
                return wait.request.GetType() == EAmbRc3MessageType_GetTime;
            });
            port->Disconnect(false);
        }
    } catch (const VantrelException&) {
        // A link that cannot be opened makes timing fail to start; the reason is already traced.
    }
    return IsConnected();
}

// An answer without the clock field leaves the event unset, so OpenLink runs into its time-out as
// if nothing had come. The values are stored before the event is set because OpenLink reads them
// as soon as it wakes.
void CAmbRc3Interface::OnGetTimeResponse(const CAmbRc3Message& /*request*/, const CAmbRc3Message& answer) {
    CheckAssertion(answer.GetType() == EAmbRc3MessageType_GetTime,
                   "pResponseMessage->GetType() == EAmbRc3MessageType_GetTime", __FILE__, __LINE__);
    uint64_t clock;
    if (!answer.GetQWord(cClockUid, clock)) return;
    {
        MutexGuard guard(mutex);
        clockAtConnect = clock;
        clockAnsweredMs = GetTimeMs();
    }
    clockAnswered.Set();
}

void CAmbRc3Interface::Disconnect() {
    MutexGuard guard(mutex);
    // The exchange clears dropped in every case, so a later Reconnect is refused once the link has
    // been given up.
    if (std::exchange(dropped, false) && !m_connected) return;
    if (!VANTREL_CHECK(m_connected)) return;
    if (IOPort* port = GetPort(); VANTREL_CHECK(port != nullptr)) port->Disconnect(false);
    m_connected = false;
}

// False comes with a reason in errorText. An answer that no request waits for is accepted and
// ignored.
bool CAmbRc3Interface::HandleMessage(const uint8_t* data, uint16_t length, const HitCallback& hitCallback,
                                     char* errorText) {
    try {
        CAmbRc3Message message;
        if (!message.Decode(data, length, errorText)) return false;
        std::optional<TimerHit> hit;
        CAmbRc3Message request;
        CAmbRc3MessageWait::Callback answer;
        {
            MutexGuard guard(mutex);
            if (message.GetType() == EAmbRc3MessageType_Passing) {
                if (!HandlePassing(message, hit)) {
                    SafeStrCopy(errorText, "Invalid AMBrc3 Hit Message received", cErrorTextSize);
                    return false;
                }
            } else if (message.GetType() == EAmbRc3MessageType_Error) {
                SafeStrCopy(errorText, "AMBrc3 sent us an error message", cErrorTextSize);
                return false;
            } else {
                answer = TakeWait(message.GetType(), request);
            }
        }
        // Both run with the lock let go: the hit callback takes the controller's lock, which is taken
        // before this one by the controller's Stop.
        if (answer) answer(request, message);
        if (hit && hitCallback) hitCallback(hit->kind, hit->transponder, hit->time, hit->status);
        return true;
    } catch (const VantrelException& exception) {
        SafeStrCopy(errorText, exception.GetText().c_str(), TimerInterface::cErrorTextSize);
        return false;
    }
}

// Called with the lock held. Requests of one type are answered in sending order, and each wait is
// used once; an empty callback means that none matched.
CAmbRc3MessageWait::Callback CAmbRc3Interface::TakeWait(int16_t type, CAmbRc3Message& request) {
    for (auto wait = waits.begin(); wait != waits.end(); ++wait) {
        if (wait->request.GetType() != type) continue;
        CAmbRc3MessageWait::Callback callback = std::move(wait->callback);
        request = std::move(wait->request);
        waits.erase(wait);
        return callback;
    }
    return {};
}

// With clockAtConnect 5000000, hundredthsAtClock 6000 and a passing clock of 7345678, the
// difference of 2345678 microseconds gives 234 hundredths, so the hit's time is 6234.
bool CAmbRc3Interface::HandlePassing(const CAmbRc3Message& passing, std::optional<TimerHit>& hit) const {
    // Returns true with hit left empty, so that HandleMessage drops the passing without reporting
    // it as invalid.
    if (!m_connected) return true;
    uint32_t transponder;
    uint64_t passingClock;
    uint16_t strength;
    if (!passing.GetDWord(cTransponderUid, transponder) || !passing.GetQWord(cPassingClockUid, passingClock) ||
        !passing.GetWord(cStrengthUid, strength)) {
        return false;
    }
    // A passing from before the clock was read, or too late for 32 bits of hundredths, has no time.
    uint64_t elapsedRtcTimeDecSec =
        passingClock >= clockAtConnect
            ? hundredthsAtClock + (passingClock - clockAtConnect) / cMicrosecondsPerHundredth
            : cMaxElapsedHundredths;
    // A passing older than the clock was given the limit itself, so it fails this strict
    // comparison too and yields no hit.
    if (!CheckAssertion(elapsedRtcTimeDecSec < cMaxElapsedHundredths, "elapsedRtcTimeDecSec < 0xFFFFFFFF", __FILE__,
                        __LINE__)) {
        return true;
    }
    hit.emplace(cHitKindPassing);
    hit->transponder = transponder;
    hit->time = static_cast<uint32_t>(elapsedRtcTimeDecSec);
    hit->status.signalStrength = ScaleStrength(strength);
    hit->status.battery = TransponderStatus::cBatteryUnknown;
    return true;
}
