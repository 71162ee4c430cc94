#pragma once

#include <string>

class QWidget;

// The archive's file choosers: a .kar file to load or merge, a .kar file to save to, a CSV file
// to write. Each starts with the archive's own file when it has one, else in the data directory.
// The chosen path, or "" when the operator cancelled.
std::string ChooseArchiveToLoad(QWidget* parent);
std::string ChooseArchiveToSave(QWidget* parent);
std::string ChooseArchiveCsv(QWidget* parent);
