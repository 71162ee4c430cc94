/*
 * Puts questions to the real-time service as blocking D-Bus calls: property reads go through
 * GetProperty, the two thread requests through Call. Both build their message first and hold
 * callMutex for the exchange, so a caller may wait for another's reply before its own. Failures
 * come back as plain values (-1, 0 or false).
 */
#include "platform/qt/RealtimeKit.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {

constexpr const char* cService = "org.freedesktop.RealtimeKit1";
constexpr const char* cPath = "/org/freedesktop/RealtimeKit1";
constexpr int cCallTimeoutMs = 2000;

}  // namespace

RealtimeKit::RealtimeKit(QDBusConnection bus) : bus(std::move(bus)) {}

QVariant RealtimeKit::GetProperty(const char* name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(cService, cPath, "org.freedesktop.DBus.Properties", "Get");
    call.setArguments({QString(cService), QString(name)});
    std::lock_guard lock(callMutex);
    const QDBusMessage reply = bus.call(call, QDBus::Block, cCallTimeoutMs);
    // A timeout also arrives as an error message, not a ReplyMessage. The empty check must come
    // before front().
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().front().value<QDBusVariant>().variant();
}

bool RealtimeKit::Call(const char* method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(cService, cPath, cService, method);
    call.setArguments(arguments);
    std::lock_guard lock(callMutex);
    return bus.call(call, QDBus::Block, cCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

int64_t RealtimeKit::GetRTTimeUSecMax()
{
    const QVariant value = GetProperty("RTTimeUSecMax");
    // -1 keeps a limit that could not be read apart from a limit of 0.
    return value.isValid() ? value.toLongLong() : -1;
}

int RealtimeKit::GetMaxRealtimePriority()
{
    const QVariant value = GetProperty("MaxRealtimePriority");
    return value.isValid() ? value.toInt() : 0;
}

// Without the property no raise is asked beyond the normal priority.
int RealtimeKit::GetMinNiceLevel()
{
    const QVariant value = GetProperty("MinNiceLevel");
    return value.isValid() ? value.toInt() : 0;
}

bool RealtimeKit::MakeThreadRealtime(pid_t thread, int priority)
{
    // D-Bus marks each argument with its exact type, and the service takes an unsigned 64-bit
    // thread and an unsigned 32-bit priority, hence the casts.
    return Call("MakeThreadRealtime", {QVariant::fromValue(qulonglong(thread)), QVariant::fromValue(uint(priority))});
}

bool RealtimeKit::MakeThreadHighPriority(pid_t thread, int niceLevel)
{
    return Call("MakeThreadHighPriority", {QVariant::fromValue(qulonglong(thread)), QVariant::fromValue(niceLevel)});
}
