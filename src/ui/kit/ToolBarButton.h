#pragma once

class QToolBar;
class QToolButton;

// A text button of a screen's tool bar, named name, with its caption and hint.
QToolButton* AddToolBarButton(QToolBar* bar, const char* name, const char* caption, const char* hint);
