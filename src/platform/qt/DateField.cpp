/*
 * Converts meeting dates to and from their stored text and builds the field that edits them, all
 * with one format.
 */
#include "platform/qt/DateField.h"

#include <QDateEdit>
#include <QLocale>

namespace {
const QString cStoredForm = "dd/MM/yyyy";
}

std::string MeetingDateText(const QDate& date) { return date.toString(cStoredForm).toStdString(); }

QDate ReadMeetingDate(const std::string& text)
{
    const QString typed = QString::fromStdString(text).trimmed();
    // The fixed forms go before the locale's, so that 03/04/2024 is 3 April everywhere; a
    // month-first locale would read it as 4 March.
    for (const QString& form : {cStoredForm, QString("dd-MM-yyyy")}) {
        const QDate date = QDate::fromString(typed, form);
        if (date.isValid())
            return date;
    }
    const QDate date = QLocale().toDate(typed, QLocale::ShortFormat);
    // A short form's two-digit year reads as 19yy; a meeting's date is this century.
    return date.isValid() && date.year() < 2000 ? date.addYears(100) : date;
}

QDateEdit* MakeDateField(QWidget* parent)
{
    auto* field = new QDateEdit(QDate::currentDate(), parent);
    field->setCalendarPopup(true);
    field->setDisplayFormat(cStoredForm);
    return field;
}
