/*
 * Carries status bar texts from code that does not know the window to the callbacks registered for
 * them. The callbacks for passing texts, notices and withdrawals share one sink and one mutex; Set
 * stores one and Call runs it, both choosing it by a pointer to member.
 */
#include "runtime/errors/StatusMessageSink.h"

#include <mutex>

namespace {

using Callback = std::function<void(const char*)>;
using WithdrawCallback = std::function<void(const char*, const char*)>;

struct Sink {
    std::mutex mutex;
    Callback callback;
    Callback noticeCallback;
    WithdrawCallback withdrawCallback;
};

Sink& GetSink()
{
    // Built on first use, so that static initialisers in other files can already set callbacks.
    static Sink sink;
    return sink;
}

template <class Function>
void Set(Function Sink::*which, Function callback)
{
    Sink& sink = GetSink();
    std::lock_guard lock(sink.mutex);
    sink.*which = std::move(callback);
}

// The callback is copied out, so that it runs with the lock free.
template <class Function, class... Texts>
void Call(Function Sink::*which, Texts... texts)
{
    Sink& sink = GetSink();
    Function callback;
    {
        // The lock ends with this block, so a callback may itself set callbacks or show a text
        // without deadlock.
        std::lock_guard lock(sink.mutex);
        callback = sink.*which;
    }
    // With no callback set the text is dropped, not kept for a later one.
    if (callback)
        callback(texts...);
}

}  // namespace

void StatusMessageSink::SetCallback(Callback callback) { Set(&Sink::callback, std::move(callback)); }

void StatusMessageSink::SetNoticeCallback(Callback callback) { Set(&Sink::noticeCallback, std::move(callback)); }

void StatusMessageSink::SetWithdrawCallback(WithdrawCallback callback) { Set(&Sink::withdrawCallback, std::move(callback)); }

void StatusMessageSink::Show(const char* text) { Call(&Sink::callback, text); }

void StatusMessageSink::ShowNotice(const char* text) { Call(&Sink::noticeCallback, text); }

void StatusMessageSink::Withdraw(const char* shown, const char* left) { Call(&Sink::withdrawCallback, shown, left); }

void StatusMessageSink::ShowAmbConnection(int n)
{
    Show(n == 0 ? "!!! AMB DISCONNECTED !!!" : n == 1 ? "AMB Reconnected" : "");
}
