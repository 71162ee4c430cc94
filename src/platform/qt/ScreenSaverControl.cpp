#include "platform/qt/ScreenSaverControl.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "runtime/trace/DebugTrace.h"

namespace {

constexpr int cCallTimeoutMs = 2000;

QDBusMessage CallScreenSaver(const char* method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                                       "org.freedesktop.ScreenSaver", method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, cCallTimeoutMs);
}

}  // namespace

void ScreenSaverControl::Inhibit()
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        DebugTrace("Screen saver left on: no session bus");
        return;
    }
    const QDBusMessage reply = CallScreenSaver("Inhibit", {QString("Vantrel"), QString("Timing a race meeting")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        DebugTrace("Screen saver left on: %s", reply.errorMessage().toLocal8Bit().constData());
        return;
    }
    cookie = reply.arguments().front().toUInt();
    inhibited = true;
}

void ScreenSaverControl::UnInhibit()
{
    if (!inhibited)
        return;
    inhibited = false;
    const QDBusMessage reply = CallScreenSaver("UnInhibit", {cookie});
    if (reply.type() != QDBusMessage::ReplyMessage)
        DebugTrace("Screen saver not restored: %s", reply.errorMessage().toLocal8Bit().constData());
}
