#pragma once

#include <QIcon>

// The main window's button images: the screen's initial on a disc of its own colour.
QIcon ScreenIcon(char initial, const QColor& colour);
// The window's icon.
QIcon VantrelIcon();
