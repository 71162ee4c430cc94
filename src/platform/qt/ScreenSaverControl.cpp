/*
 * Takes and gives back the screen saver inhibition over a named D-Bus connection. Inhibit opens
 * the connection and, on success, leaves it open with the service's cookie kept; UnInhibit sends
 * that cookie back and then closes it. Each path that ends without an inhibition closes the
 * connection too.
 */
#include "platform/qt/ScreenSaverControl.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "runtime/trace/DebugTrace.h"

namespace {

constexpr int cCallTimeoutMs = 2000;
// A connection of the control's own, held only while the inhibition is: each start reaches the bus
// the session names then, where Qt's shared session bus stays the one (or none) first found.
const char* const cConnectionName = "vantrel-screen-saver";

QDBusConnection SessionBus() { return QDBusConnection::connectToBus(QDBusConnection::SessionBus, cConnectionName); }

QDBusMessage CallScreenSaver(const char* method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                                       "org.freedesktop.ScreenSaver", method);
    call.setArguments(arguments);
    // While a connection of this name is open, connectToBus returns that one, so both calls use
    // the same connection.
    return SessionBus().call(call, QDBus::Block, cCallTimeoutMs);
}

}  // namespace

void ScreenSaverControl::Inhibit()
{
    if (!SessionBus().isConnected()) {
        // Even a failed connection keeps its name; without this the next Inhibit would get it back
        // instead of trying the bus again.
        QDBusConnection::disconnectFromBus(cConnectionName);
        DebugTrace("Screen saver left on: no session bus");
        return;
    }
    const QDBusMessage reply = CallScreenSaver("Inhibit", {QString("Vantrel"), QString("Timing a race meeting")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        QDBusConnection::disconnectFromBus(cConnectionName);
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
    // Cleared before the call, so a second UnInhibit does nothing even when this one fails.
    inhibited = false;
    const QDBusMessage reply = CallScreenSaver("UnInhibit", {cookie});
    QDBusConnection::disconnectFromBus(cConnectionName);
    if (reply.type() != QDBusMessage::ReplyMessage)
        DebugTrace("Screen saver not restored: %s", reply.errorMessage().toLocal8Bit().constData());
}
