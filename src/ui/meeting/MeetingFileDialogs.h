#pragma once

#include <string>

class QWidget;

// The archive and championship a meeting uses, chosen in a file chooser and loaded: the meeting
// screen's Change buttons (the archive in the archive screen's own chooser). Errors of the load
// are shown. Both start in the current file's folder, else the data directory.
void LoadArchiveFromDialog(QWidget* parent);
void LoadChampionshipFromDialog(QWidget* parent);
