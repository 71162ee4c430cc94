#pragma once

#include <functional>

#include <QObject>

class QSessionManager;
class QSocketNotifier;

// The closes the system asks for, taken on the user-interface thread as the window's own close: the
// signals of CloseSignals (caught while the source lives) and the session manager's commit request at a
// log-out, when it lets the program ask. A signal's close waits while a dialog waits for its answer; a
// log-out that finds a dialog open, or whose close is refused, is cancelled.
class CloseRequestSource : public QObject {
public:
    // How often a close for a signal looks again whether the open dialog has gone.
    static constexpr int cDialogWaitMs = 200;
    // What the window's close came to: the window closed; the close refused; or a box that was waiting
    // for its turn shown in the close's place, after whose answer the close is asked again, once any
    // dialog the answer opened has gone.
    enum class Outcome { Closed, Refused, AskAgain };

    // close runs the window's close, its refusal and its questions, and tells what came of it.
    CloseRequestSource(std::function<Outcome()> close, QObject* parent);
    ~CloseRequestSource() override;

    // The signal whose close closed the window; 0 while none did.
    int ClosedBySignal() const { return closedBySignal; }

private:
    void ReadSignals();
    void CloseForSignal(int signal);
    void CommitData(QSessionManager& manager);

    std::function<Outcome()> close;
    QSocketNotifier* notifier = nullptr;
    int closedBySignal = 0;
};
