#include "runtime/errors/StatusMessageSink.h"

#include <mutex>

namespace {

using Callback = std::function<void(const char*)>;

struct Sink {
    std::mutex mutex;
    Callback callback;
    Callback noticeCallback;
    Callback withdrawCallback;
};

Sink& GetSink()
{
    static Sink sink;
    return sink;
}

void Set(Callback Sink::*which, Callback callback)
{
    Sink& sink = GetSink();
    std::lock_guard lock(sink.mutex);
    sink.*which = std::move(callback);
}

// The callback is copied out, so that it runs with the lock free.
void Call(Callback Sink::*which, const char* text)
{
    Sink& sink = GetSink();
    Callback callback;
    {
        std::lock_guard lock(sink.mutex);
        callback = sink.*which;
    }
    if (callback)
        callback(text);
}

}  // namespace

void StatusMessageSink::SetCallback(Callback callback) { Set(&Sink::callback, std::move(callback)); }

void StatusMessageSink::SetNoticeCallback(Callback callback) { Set(&Sink::noticeCallback, std::move(callback)); }

void StatusMessageSink::SetWithdrawCallback(Callback callback) { Set(&Sink::withdrawCallback, std::move(callback)); }

void StatusMessageSink::Show(const char* text) { Call(&Sink::callback, text); }

void StatusMessageSink::ShowNotice(const char* text) { Call(&Sink::noticeCallback, text); }

void StatusMessageSink::Withdraw(const char* start) { Call(&Sink::withdrawCallback, start); }

void StatusMessageSink::ShowAmbConnection(int n)
{
    Show(n == 0 ? "!!! AMB DISCONNECTED !!!" : n == 1 ? "AMB Reconnected" : "");
}
