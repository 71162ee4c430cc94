#include "platform/qt/VisualThreadHandOff.h"

#include <QMetaObject>
#include <QObject>

#include "runtime/threads/ThreadId.h"
#include "runtime/threads/VisualThread.h"

namespace {

// The object the drains are queued on, living in the GUI thread. Never destroyed: a worker may have
// taken the wake hook just before Unbind and still queue one drain.
QObject* Receiver()
{
    static auto* receiver = new QObject;
    return receiver;
}

void QueueDrain()
{
    QMetaObject::invokeMethod(Receiver(), [] { VisualThread::RunPending(); }, Qt::QueuedConnection);
}

}  // namespace

void VisualThreadHandOff::Bind()
{
    VisualThread::SetVisualThreadId(CurrentThreadId());
    Receiver();
    VisualThread::SetWakeHook(QueueDrain);
    QueueDrain();
}

void VisualThreadHandOff::Unbind() { VisualThread::SetWakeHook(nullptr); }
