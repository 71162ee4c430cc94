#pragma once

class QWidget;

// The dialogs, each made once after the main window, in the program's one order; later screens
// add theirs in place. Destroyed in the opposite order, their pointers cleared.
void CreateDialogs(QWidget* mainWindow);
void DestroyDialogs();
