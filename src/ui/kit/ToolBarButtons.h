#pragma once

class QToolBar;
class QToolButton;
class TToolListButton;

// A screen's tool-bar buttons, named for the form, with their caption and hint, added to the bar.
QToolButton* MakeButton(QToolBar* bar, const char* name, const char* caption, const char* hint);
// With an empty drop-down menu beside the face, unless told none.
TToolListButton* MakeListButton(QToolBar* bar, const char* name, const char* caption, const char* hint,
                                bool dropDown = true);
