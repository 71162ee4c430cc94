#pragma once

class QToolBar;
class QToolButton;

// A text-only button added to a screen's tool bar, named for the screen's component.
QToolButton* AddToolBarButton(QToolBar* bar, const char* name, const char* caption, const char* hint);
