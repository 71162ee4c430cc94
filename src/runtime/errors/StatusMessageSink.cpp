#include "runtime/errors/StatusMessageSink.h"

#include <mutex>

namespace {

struct Sink {
    std::mutex mutex;
    std::function<void(const char*)> callback;
};

Sink& GetSink()
{
    static Sink sink;
    return sink;
}

}  // namespace

void StatusMessageSink::SetCallback(std::function<void(const char*)> callback)
{
    Sink& sink = GetSink();
    std::lock_guard lock(sink.mutex);
    sink.callback = std::move(callback);
}

void StatusMessageSink::Show(const char* text)
{
    Sink& sink = GetSink();
    std::function<void(const char*)> callback;
    {
        std::lock_guard lock(sink.mutex);
        callback = sink.callback;
    }
    if (callback)
        callback(text);
}

void StatusMessageSink::ShowAmbConnection(int n)
{
    Show(n == 0 ? "!!! AMB DISCONNECTED !!!" : n == 1 ? "AMB Reconnected" : "");
}
