/*
 * Guards against screen work off the user-interface thread, and strict parsing of typed numbers.
 */
#include "ui/kit/VisualCheck.h"

#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"

bool CheckOnVisualThread(const char* source)
{
    return CheckAssertion(VisualThread::AmOnVisualThread(), "pVisualThread && pVisualThread->AmOnVisualThread()",
                          source, __LINE__);
}

std::optional<long long> WholeNumber(const QString& text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    // A failed conversion also yields 0, so only ok tells it from a typed 0.
    if (!ok)
        return std::nullopt;
    return value;
}
