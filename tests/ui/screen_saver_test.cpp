/*
 * Checks that opening the main window asks the desktop's screen saver service once to hold off,
 * that closing it withdraws the request, and that a start with no bus still works. A global
 * environment first points the process at a socket path in a temporary home. One test then runs a
 * real dbus-daemon on that path with a fake service that counts the calls; the other leaves the
 * path unanswered and reads the trace.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "model/settings/Settings.h"
#include "runtime/trace/DebugTrace.h"
#include "support/MainWindowRun.h"
#include "support/SavedDefaultSettings.h"
#include "support/TempHome.h"
#include "support/UiApp.h"

namespace {

// The session bus's address, one for the program: the bus library reads it once a process. No bus
// answers there but while a test runs its own.
class SessionBusAddress : public ::testing::Environment {
public:
    void SetUp() override
    {
        home = std::make_unique<TempHome>();
        address = "unix:path=" + home->File("bus");
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        home.reset();
    }
    static inline std::string address;

private:
    std::unique_ptr<TempHome> home;
};
// Registered during static initialisation, so SetUp has set the address before a test opens a
// window. GoogleTest owns the environment and deletes it.
const auto* const sessionBus = ::testing::AddGlobalTestEnvironment(new SessionBusAddress);

// The screen saver service, answering on its own connection and thread.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    // Atomic, since the handler writes them on the service thread while the test reads them on its
    // own.
    std::atomic<int> inhibits{0};
    std::atomic<int> uninhibits{0};
    std::atomic<uint32_t> cookieBack{0};

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == "Inhibit") {
            ++inhibits;
            // An arbitrary cookie: the window has to hand the same number back in UnInhibit, where
            // cookieBack records it.
            connection.send(message.createReply(QVariant::fromValue(uint32_t(4711))));
        } else if (message.member() == "UnInhibit") {
            ++uninhibits;
            cookieBack = message.arguments().value(0).toUInt();
            connection.send(message.createReply());
        } else {
            return false;
        }
        return true;
    }
};

class ScreenSaver : public UiApp {
protected:
    TempHome home;
    SavedDefaultSettings settings;
};

std::string TraceText()
{
    FlushDebugTrace();
    std::ifstream file(DebugTraceFileName());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

// A start that found no bus leaves the next start free to reach the bus once it runs.
TEST_F(ScreenSaver, PrivateBusSeesOneInhibitAndItsUnInhibit)
{
    {
        MainWindowRun run;
        EXPECT_TRUE(MainDlg->close());
    }
    const QString address = QString::fromStdString(SessionBusAddress::address);
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--address=" + address, "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    // The daemon prints its address once it is set up, so the first output means that clients can
    // connect.
    ASSERT_TRUE(daemon.waitForReadyRead(5000));

    QThread serviceThread;
    serviceThread.start();
    FakeScreenSaver service;
    QDBusConnection serviceBus = QDBusConnection::connectToBus(address, "screensaver-service");
    ASSERT_TRUE(serviceBus.isConnected());
    // Moved before it is registered, so that calls are answered on the other thread even while
    // this one blocks waiting for a reply.
    service.moveToThread(&serviceThread);
    ASSERT_TRUE(serviceBus.registerVirtualObject("/org/freedesktop/ScreenSaver", &service));
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.ScreenSaver"));
    {
        MainWindowRun run;
        EXPECT_EQ(service.inhibits, 1);
        EXPECT_EQ(service.uninhibits, 0);
        EXPECT_TRUE(MainDlg->close());
        // Read straight after close with no waiting, so the call must have reached the service
        // before close returns.
        EXPECT_EQ(service.uninhibits, 1);
        EXPECT_EQ(service.cookieBack, 4711u);
    }
    // The object leaves the bus before its thread stops, so that no call is queued for a thread
    // that has ended.
    serviceBus.unregisterObject("/org/freedesktop/ScreenSaver");
    QDBusConnection::disconnectFromBus("screensaver-service");
    serviceThread.quit();
    serviceThread.wait();
    daemon.terminate();
    daemon.waitForFinished(5000);
}

TEST_F(ScreenSaver, NoBusLeavesATraceLineAndStartUpGoesOn)
{
    MainWindowRun run;
    EXPECT_EQ(MainDlg->GetCurrentScreen(), MeetingScr);
    EXPECT_NE(TraceText().find("Screen saver left on"), std::string::npos) << TraceText();
    EXPECT_TRUE(MainDlg->close());
}
