/*
 * Makes a form's small controls, each owned by the parent given and carrying an object name;
 * placing them is left to the caller.
 */
#include "ui/kit/FieldControls.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/kit/FieldKeys.h"

QLineEdit* MakeNumberEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Without this check a 0 would be a real limit, and the field would take no characters.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setMaximumWidth(40);
    SetNumericKeys(edit);
    // The handler is looked up when Enter is pressed, so the caller may set it after this returns.
    SetEnterRunsExit(edit);
    return edit;
}

QLabel* MakeFileLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // By default a label guesses the format, and a text that looks like markup would be rendered
    // as such.
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(260);
    return label;
}

QPushButton* MakePushButton(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (hint)
        button->setToolTip(hint);
    return button;
}

QComboBox* MakeComboBox(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char* item : items)
        box->addItem(item);
    return box;
}
