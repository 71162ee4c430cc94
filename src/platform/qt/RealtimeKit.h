#pragma once

#include <QDBusConnection>
#include <mutex>

#include "platform/ThreadPriority.h"

// The desktop's real-time service (org.freedesktop.RealtimeKit1) on a D-Bus connection, the system
// bus in the program. Without the bus or the service every call answers no. Any thread may ask; the
// questions go one at a time.
class RealtimeKit : public RealtimeService {
public:
    explicit RealtimeKit(QDBusConnection bus);

    int64_t GetRTTimeUSecMax() override;
    int GetMaxRealtimePriority() override;
    int GetMinNiceLevel() override;
    bool MakeThreadRealtime(pid_t thread, int priority) override;
    bool MakeThreadHighPriority(pid_t thread, int niceLevel) override;

private:
    // The property's value; an invalid variant when it cannot be read.
    QVariant GetProperty(const char* name);
    bool Call(const char* method, const QVariantList& arguments);

    std::mutex callMutex;
    QDBusConnection bus;
};
