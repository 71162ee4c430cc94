#pragma once

#include <functional>

#include <QTimer>

// Runs the command and, on each turn of the event loops that run inside it (a modal dialog's, a
// menu's), calls the watch until it gives true. The watch ends with the command, so that it never
// reaches what a later step opens nor the frame of a caller that has returned.
inline void WatchWhile(const std::function<void()>& command, const std::function<bool()>& watch)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        if (watch())
            timer.stop();
    });
    timer.start(1);
    command();
}
