#pragma once

class QLabel;
class QLineEdit;
class QWidget;

// A narrow number field, named for the form: only numeric keys reach it, Enter leaves it, and a
// maxLength of 0 sets no limit.
QLineEdit* MakeNumberEdit(QWidget* parent, const char* name, int maxLength);

// A sunken panel showing a text (a file's name, a list of names) as plain text.
QLabel* MakeFileLabel(QWidget* parent, const char* name);
