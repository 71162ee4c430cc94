#include "platform/qt/CloseRequestSource.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/CloseSignals.h"
#include "runtime/trace/DebugTrace.h"

CloseRequestSource::CloseRequestSource(std::function<Outcome()> close, QObject* parent)
    : QObject(parent), close(std::move(close))
{
    const int fd = CloseSignals::Catch(EndDebugTraceInSignal);
    if (fd >= 0) {
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &CloseRequestSource::ReadSignals);
    } else {
        DebugTrace("Close signals not caught: no pipe");
    }
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CloseRequestSource::CommitData);
}

CloseRequestSource::~CloseRequestSource() { CloseSignals::Release(); }

// The close runs after the read, from the event loop, so that its questions do not find the byte still waiting.
void CloseRequestSource::ReadSignals()
{
    if (const int signal = CloseSignals::Take(static_cast<int>(notifier->socket()))) {
        DebugTrace("Close asked by signal %i", signal);
        QTimer::singleShot(0, this, [this, signal] { CloseForSignal(signal); });
    }
}

void CloseRequestSource::CloseForSignal(int signal)
{
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(cDialogWaitMs, this, [this, signal] { CloseForSignal(signal); });
        return;
    }
    switch (close()) {
    case Outcome::Closed:
        closedBySignal = signal;
        break;
    case Outcome::Refused:
        CloseSignals::Reopen();
        break;
    case Outcome::AskAgain:
        QTimer::singleShot(0, this, [this, signal] { CloseForSignal(signal); });
        break;
    }
}

// Without leave to ask, nothing is closed: questions cannot be shown, and a save of the session alone
// comes so too. The session's end then comes as SIGTERM.
void CloseRequestSource::CommitData(QSessionManager& manager)
{
    if (!manager.allowsInteraction())
        return;
    DebugTrace("Close asked by the session manager");
    if (QApplication::activeModalWidget() || close() != Outcome::Closed)
        manager.cancel();
    manager.release();
}
