/*
 * Limits what a line edit accepts, treats Enter as leaving the field, and narrows typed numbers.
 */
#include "ui/FieldKeys.h"

#include <algorithm>
#include <climits>

#include <QKeyEvent>
#include <QLineEdit>

#include "ui/ControlFunctions.h"

namespace {

class NumericKeyFilter : public QObject {
public:
    // The field is the parent, so the filter is deleted with it.
    explicit NumericKeyFilter(QLineEdit* field) : QObject(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true swallows the key before the field sees it.
        return event->type() == QEvent::KeyPress && !IsNumericKey(*static_cast<QKeyEvent*>(event));
    }
};

}

void SetNumericKeys(QLineEdit* field) { new NumericKeyFilter(field); }

void SetEnterRunsExit(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] { CallOnExit(field); });
}

// 3000000000 becomes 2147483647 instead of wrapping to -1294967296.
int32_t Clamped32(long long value) { return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX)); }
