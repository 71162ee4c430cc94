/*
 * Attaches input rules to line edits through helper objects that are children of the field, so
 * they are deleted with it and callers keep no pointer. The filter judges key presses; the
 * validator judges the resulting text.
 */
#include "ui/kit/FieldKeys.h"

#include <algorithm>
#include <climits>

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "ui/kit/ControlFunctions.h"

namespace {

class NumericKeyFilter : public QObject {
public:
    NumericKeyFilter(QLineEdit* field, bool point) : QObject(field), point(point) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        // True swallows the key: "7" passes with or without point, "." only with it.
        return !IsNumericKey(key) && !(point && key.text() == ".");
    }

private:
    const bool point;
};

}

void SetNumericKeys(QLineEdit* field) { new NumericKeyFilter(field, false); }

void SetTimeKeys(QLineEdit* field) { new NumericKeyFilter(field, true); }

void SetDigitsOnly(QLineEdit* field)
{
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
}

void SetEnterRunsExit(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] { CallOnExit(field); });
}

// For example, 5000000000 becomes 2147483647, where a bare cast would give 705032704.
int32_t Clamped32(long long value) { return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX)); }
