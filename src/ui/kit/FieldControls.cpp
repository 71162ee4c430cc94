#include "ui/kit/FieldControls.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "ui/FieldKeys.h"

QLineEdit* MakeNumberEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setMaximumWidth(40);
    SetNumericKeys(edit);
    SetEnterRunsExit(edit);
    return edit;
}

QLabel* MakeFileLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(260);
    return label;
}
