#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

#include "hardware/AMBrcMessage.h"
#include "hardware/TimerInterface.h"
#include "runtime/threads/AutoResetEvent.h"

class Mutex;
class NamedThread;

// How long the protocol waits for the decoder; tests shorten them.
struct AMBrcWaits {
    int responseMs = 1500;    // a command's "$" answer
    int connectionMs = 3000;  // Initialise and Connect, for the callback of their command
};

// The AMBrc decoder's ASCII protocol over a serial port or the USB box. Passing records become hits;
// commands go through a queue served by "AMBrcMessageSendThread", which waits for each answer,
// resends a refused command once at the front and reports the outcome to the command's callback.
class AMBrcInterface : public TimerInterface {
public:
    static constexpr size_t cMaxQueued = 100;
    static constexpr uint16_t cMaxMessageLength = 62;
    static constexpr int32_t cMaxDecoderId = 254;

    explicit AMBrcInterface(AMBrcWaits waits = {});
    // Stops the send thread; commands still waiting are dropped.
    ~AMBrcInterface() override;

    // Sends the initialise command (code 37) and waits for its outcome.
    bool Initialise() override;
    // Sends the connect command (code 11); on success the port is connected and passings count.
    bool Connect() override;
    void Disconnect() override;
    // On a malformed record writes "Invalid AMB Message." into errorText and returns false.
    bool HandleMessage(const uint8_t* data, uint16_t length, const HitCallback& hitCallback,
                       char* errorText) override;

    // Tells the decoder the whole seconds since timing started (after the USB box came back).
    void SendRunningTime(int32_t seconds);
    // Queues a command at the front or the back; false when cMaxQueued wait and it was dropped.
    bool QueueMessage(AMBrcMessage message, bool atFront);

    // A raw strength of 0 to 255 as a percentage of 0 to 100.
    static uint8_t ScaleSignalStrength(int32_t raw);

    // The latest decoder id a record carried (1 until the decoder has sent one).
    int32_t GetDecoderId() const { return decoderId; }

private:
    void SendMessages(std::stop_token stop);
    std::optional<AMBrcMessage> TakeFirst();
    void SendMessage(const AMBrcMessage& message);
    void HandleHit(const AMBrcMessage& record, const HitCallback& hitCallback) const;
    void HandleResponse(const AMBrcMessage& response);
    // Clears the command's outcome flag, queues Initialise's or Connect's command and waits for its
    // callback's connection event.
    bool QueueAndWait(AMBrcMessage command, const char* queuedTrace, std::atomic<bool>& outcome);
    // The callback of Initialise's or Connect's command, for a new wait: an outcome that comes after
    // its own wait gave up is dropped, so that it cannot end the next command's wait.
    AMBrcMessage::Callback OutcomeOfNewWait(void (AMBrcInterface::*handler)(bool));
    void InitialisedCB(bool ok);
    void ConnectedCB(bool ok);

    const AMBrcWaits waits;
    std::atomic<int32_t> decoderId{1};
    std::atomic<bool> connected{false};
    std::atomic<bool> initialised{false};
    std::atomic<uint32_t> connectionWait{0};  // the number of the latest Initialise or Connect wait

    // "AMBrcInterfaceQueueMutex": the queue, the record being sent and the waiting flag, so that a
    // response and the send thread's time-out cannot both call one callback.
    Mutex* queueMutex;
    std::deque<AMBrcMessage> queue;
    std::optional<AMBrcMessage> sending;
    bool waitingForResponse = false;

    // Stands in for the queue's counting semaphore.
    std::mutex queueSignalLock;
    std::condition_variable_any queueSignal;
    size_t queueSignals = 0;

    AutoResetEvent responseEvent;
    AutoResetEvent connectionEvent;
    NamedThread* sendThread;
};
