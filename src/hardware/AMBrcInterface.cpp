/*
 * Runs a command and response exchange with the decoder alongside the passings it reports.
 * Commands go into a queue, and one thread sends them singly, waiting after each for its response
 * or a timeout. HandleMessage takes the incoming records: a passing goes to the hit callback, and
 * a response settles the command being sent, which is sent once more after a first refusal.
 * Initialise and Connect queue a command and block until its callback sets the connection event,
 * so they must not be called on the sending thread or the one that handles messages.
 */
#include "hardware/AMBrcInterface.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "hardware/IOPort.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/locks/Mutex.h"
#include "runtime/threads/NamedThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"

namespace {

constexpr int32_t cFirstTransponder = 2097152;
constexpr int32_t cLastTransponder = 9999999;
constexpr uint32_t cMaxPassingSeconds = 163840;
constexpr int32_t cMaxResult = 37;

// The check of the port commands go to, in the text the dumps show.
bool CheckPort(const IOPort* port) {
    return CheckAssertion(port != nullptr, "pThis->m_pPort != NULL", __FILE__, __LINE__);
}

// The wait results the traces show: 0 when the event came.
int WaitResult(bool signalled) {
    return signalled ? 0 : ETIMEDOUT;
}

}  // namespace

// The thread can enter SendMessages before the constructor has finished, so the members it uses
// must be declared ahead of sendThread to be initialised by then.
AMBrcInterface::AMBrcInterface(AMBrcWaits waits)
    : TimerInterface(nullptr, "\x01", "\r\n", cMaxMessageLength),
      waits(waits),
      queueMutex(NewMutex("AMBrcInterfaceQueueMutex")),
      sendThread(CreateNamedThread("AMBrcMessageSendThread", [this](std::stop_token stop) { SendMessages(stop); })) {}

AMBrcInterface::~AMBrcInterface() {
    // The thread locks queueMutex, so it has to be stopped before the mutex is deleted.
    sendThread->Stop();
    DeleteMutex(queueMutex);
}

// Puts a command at the back of the queue, or at the front for a resend, and wakes the sender.
// When the queue is full it returns false and the command's callback is not run; that is left to
// the caller.
bool AMBrcInterface::QueueMessage(AMBrcMessage message, bool atFront) {
    {
        MutexGuard guard(queueMutex);
        if (queue.size() >= cMaxQueued) return false;
        if (atFront) {
            queue.push_front(std::move(message));
        } else {
            queue.push_back(std::move(message));
        }
    }
    {
        std::lock_guard guard(queueSignalLock);
        // Counted after the message is in the queue, so the sender finds it when it wakes. A count
        // rather than a flag gives two messages queued in quick succession two rounds of the loop.
        ++queueSignals;
    }
    queueSignal.notify_one();
    return true;
}

// Moves the first command into sending, where HandleResponse looks for it, and returns a copy that
// the sender can format without holding the mutex.
std::optional<AMBrcMessage> AMBrcInterface::TakeFirst() {
    MutexGuard guard(queueMutex);
    if (queue.empty()) return std::nullopt;
    sending = std::move(queue.front());
    queue.pop_front();
    // Set and cleared here, before the command goes out, so that a late answer to the last command
    // never satisfies this one's wait.
    waitingForResponse = true;
    responseEvent.Reset();
    return sending;
}

void AMBrcInterface::SendMessages(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock guard(queueSignalLock);
            // The wait gives false only when a stop is requested and no signal is pending. The
            // block then releases queueSignalLock before TakeFirst locks queueMutex;
            // HandleResponse takes the two in the opposite order through QueueMessage, so holding
            // both here could deadlock.
            if (!queueSignal.wait(guard, stop, [this] { return queueSignals > 0; })) return;
            --queueSignals;
        }
        std::optional<AMBrcMessage> message = TakeFirst();
        if (!message) continue;
        DebugTrace("&&& AMBrcInterface::SendMessages. Sending Message");
        SendMessage(*message);
        DebugTrace("&&& AMBrcInterface::SendMessages. Waiting for response");
        bool signalled = responseEvent.Wait(waits.responseMs, stop);
        // Stopping is no failure of the command: its owner may be going too.
        if (stop.stop_requested()) return;
        AMBrcMessage::Callback callback;
        bool timedOut;
        {
            MutexGuard guard(queueMutex);
            // A response handled as the wait ran out has had its say, or has sent the command again.
            timedOut = !signalled && waitingForResponse;
            waitingForResponse = false;
            if (timedOut && sending) callback = sending->ClaimCallback();
        }
        DebugTrace("&&& AMBrcInterface::SendMessages. Event return code was %i", WaitResult(signalled));
        if (timedOut) {
            DebugTrace("&&& AMBrcInterface::SendMessages. Forcing failed callback");
            // Run after queueMutex is released, so the callback does not hold up threads that
            // queue commands or handle responses.
            if (callback) callback(false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void AMBrcInterface::SendMessage(const AMBrcMessage& message) {
    if (IOPort* port = GetPort(); CheckPort(port)) {
        std::string text = message.Format();
        port->WriteCommData(text.data(), text.size());
    }
    // No response will come for such a command, so the event is set here and the sender goes on
    // without waiting for the timeout. This counts as signalled, so no failed callback follows.
    if (!message.IsAnswered()) {
        DebugTrace("&&& AMBrcInterface::SendMessage. Faking a response");
        responseEvent.Set();
    }
}

bool AMBrcInterface::HandleMessage(const uint8_t* data, uint16_t length, const HitCallback& hitCallback,
                                   char* errorText) {
    try {
        AMBrcMessage record;
        record.Parse(reinterpret_cast<const char*>(data), length);
        // Taken from each record before its type is looked at, so later commands carry the id the
        // decoder last reported. A record that is neither a passing nor a response is accepted for
        // its id alone.
        decoderId = record.GetInt(0, cMaxDecoderId, 0);
        if (record.GetTypeIndex() == AMBrcMessageType_Passing) {
            HandleHit(record, hitCallback);
        } else if (record.GetTypeIndex() == AMBrcMessageType_Response) {
            HandleResponse(record);
        }
        return true;
    } catch (const VantrelException& exception) {
        SafeStrCopy(errorText, exception.GetText().c_str(), TimerInterface::cErrorTextSize);
        return false;
    }
}

void AMBrcInterface::HandleHit(const AMBrcMessage& record, const HitCallback& hitCallback) const {
    // Passings that arrive before Connect has succeeded, or after Disconnect, are dropped without
    // an error.
    if (!connected) return;
    TimerHit hit(cHitKindPassing);
    // The upper bound comes before the lower one in these calls.
    hit.transponder = record.GetInt(2, cLastTransponder, cFirstTransponder);
    hit.time = record.GetHundredths(3, cMaxPassingSeconds);
    hit.status.signalStrength = ScaleSignalStrength(record.GetInt(5, 255, 0));
    // Only the lowest bit tells of a low battery: 5 reads as low, 4 as good.
    hit.status.battery = (record.GetInt(6, 15, 0) & 1) ? TransponderStatus::cBatteryLow : TransponderStatus::cBatteryGood;
    if (hitCallback) hitCallback(hit.kind, hit.transponder, hit.time, hit.status);
}

uint8_t AMBrcInterface::ScaleSignalStrength(int32_t raw) {
    // A raw 75 gives 0.5 * 100.1 = 50.05, cut to 50; 150 gives 100, and stronger signals up to 255
    // are held at 100.
    int scaled = static_cast<int>(static_cast<float>(raw / 150.0) * 100.1);
    return static_cast<uint8_t>(scaled < 100 ? scaled : 100);
}

// Settles the command in sending. A result other than 0 is success, a first 0 queues the command
// again, and a second 0 is failure. The callback is picked under the mutex but run after it is
// released.
void AMBrcInterface::HandleResponse(const AMBrcMessage& response) {
    AMBrcMessage::Callback callback;
    bool outcome = false;
    {
        MutexGuard guard(queueMutex);
        // Only the first answer to the command being sent counts.
        if (!waitingForResponse || !sending) return;
        waitingForResponse = false;
        DebugTrace("&&& AMBrcInterface::HandleResponse.");
        try {
            if (response.GetInt(2, cMaxResult, 0) != 0) {
                DebugTrace("&&& AMBrcInterface::HandleResponse. Success callback");
                callback = sending->ClaimCallback();
                outcome = true;
            } else if (sending->IsResent()) {
                DebugTrace("&&& AMBrcInterface::HandleResponse. Failed callback");
                callback = sending->ClaimCallback();
            } else {
                DebugTrace("&&& AMBrcInterface::HandleResponse. Resending message");
                AMBrcMessage again = *sending;
                // HandleMessage has just stored the id from this very response, so the second
                // attempt goes out with the decoder's own id even if the first carried an outdated
                // one.
                again.SetInt(0, decoderId);
                again.MarkResent();
                // At the front, the resend goes out before commands already waiting. QueueMessage
                // locks queueMutex again while it is held here, so the mutex must allow that. If
                // the queue is full there will be no second attempt, and the command fails now.
                if (!QueueMessage(std::move(again), true)) callback = sending->ClaimCallback();
            }
        } catch (const VantrelException&) {
            DebugTrace("&&& AMBrcInterface::HandleResponse. Exception thrown");
            // A result that cannot be read fails the command at once, without a resend.
            callback = sending->ClaimCallback();
        }
    }
    DebugTrace("&&& AMBrcInterface::HandleResponse. Setting received event");
    // Set after a resend is queued too: the sender must leave its wait for the first attempt
    // before it can take the second from the queue.
    responseEvent.Set();
    if (callback) callback(outcome);
}

// Ties a callback to one wait by number. If wait 3 runs out and a new command starts wait 4, a
// late answer to the former compares 3 with 4 and is ignored, so it cannot set the flag or the
// event for the newer command.
AMBrcMessage::Callback AMBrcInterface::OutcomeOfNewWait(void (AMBrcInterface::*handler)(bool)) {
    const uint32_t wait = ++connectionWait;
    return [this, wait, handler](bool ok) {
        if (wait == connectionWait) (this->*handler)(ok);
    };
}

bool AMBrcInterface::QueueAndWait(AMBrcMessage command, const char* queuedTrace, std::atomic<bool>& outcome) {
    // A flag left from an earlier success must not answer for a command that gets no outcome in time.
    connectionEvent.Reset();
    // Cleared before queueing, because the callback may run on another thread before QueueMessage
    // returns.
    outcome = false;
    QueueMessage(std::move(command), false);
    DebugTrace("%s", queuedTrace);
    // This time has to cover the commands queued ahead and a possible resend, not just one
    // response.
    bool signalled = connectionEvent.Wait(waits.connectionMs);
    CheckAssertion(signalled, "retVal == WAIT_OBJECT_0", __FILE__, __LINE__);
    return signalled;
}

bool AMBrcInterface::Initialise() {
    AMBrcMessage command(AMBrcMessageType_Initialise, decoderId, 0, OutcomeOfNewWait(&AMBrcInterface::InitialisedCB));
    command.AddInt(0);
    bool signalled = QueueAndWait(std::move(command), "&&& AMBrcInterface::Initialise. Initialising", initialised);
    DebugTrace("&&& AMBrcInterface::Initialise. RetVal = %i. Initialised = %i", WaitResult(signalled),
               initialised ? 1 : 0);
    // The flag decides, not the wait: a refused command also sets the event but leaves initialised
    // false.
    return initialised;
}

void AMBrcInterface::InitialisedCB(bool ok) {
    DebugTrace("&&& AMBrcInterface::InitialisedCB");
    initialised = ok;
    DebugTrace("&&& AMBrcInterface::InitialisedCB. Setting initialised event");
    connectionEvent.Set();
}

// Works like Initialise but does not check that it has succeeded first; the order of the two is up
// to the caller.
bool AMBrcInterface::Connect() {
    AMBrcMessage command(AMBrcMessageType_Connect, decoderId, 0, OutcomeOfNewWait(&AMBrcInterface::ConnectedCB));
    bool signalled = QueueAndWait(std::move(command), "&&& AMBrcInterface::Connect. Connecting", connected);
    DebugTrace("&&& AMBrcInterface::Connect. RetVal = %i. Connected = %i", WaitResult(signalled), connected ? 1 : 0);
    return connected;
}

void AMBrcInterface::ConnectedCB(bool ok) {
    DebugTrace("&&& AMBrcInterface::ConnectedCB");
    if (IOPort* port = GetPort(); ok && CheckPort(port)) {
        try {
            // The port is readied before connected is set, so passings are not passed on until
            // this call is over.
            port->Connect(false);
        } catch (const VantrelException&) {
            // The decoder has answered; a port that cannot be readied shows itself on the next command.
        }
    }
    // Stored before the event is set, because the waiting Connect reads it as soon as it wakes.
    connected = ok;
    DebugTrace("&&& AMBrcInterface::ConnectedCB. Setting connected event");
    connectionEvent.Set();
}

// No command is queued for the decoder; the port is disconnected and both flags are cleared, which
// also stops passings from being reported.
void AMBrcInterface::Disconnect() {
    if (IOPort* port = GetPort(); CheckPort(port)) port->Disconnect(false);
    connected = false;
    initialised = false;
}

// Returns without waiting for an outcome. The command has no callback and the result of queueing
// is not looked at, so with a full queue this time is not sent.
void AMBrcInterface::SendRunningTime(int32_t seconds) {
    AMBrcMessage command(AMBrcMessageType_RunningTime, decoderId, 0);
    command.AddInt(seconds);
    QueueMessage(std::move(command), false);
}
