#pragma once

#include <initializer_list>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// A narrow number field, named for the form: only numeric keys reach it, Enter leaves it, and a
// maxLength of 0 sets no limit.
QLineEdit* MakeNumberEdit(QWidget* parent, const char* name, int maxLength);

// A sunken panel showing a text (a file's name, a list of names) as plain text.
QLabel* MakeFileLabel(QWidget* parent, const char* name);

// A push button named for the form, with its hint when one is given.
QPushButton* MakePushButton(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr);

// A drop-down list named for the form, holding the items given, as wide as its longest item.
QComboBox* MakeComboBox(QWidget* parent, const char* name, std::initializer_list<const char*> items = {});
