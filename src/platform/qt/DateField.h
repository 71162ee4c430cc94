#pragma once

#include <string>

#include <QDate>

class QDateEdit;
class QWidget;

// The meeting stores its date as "dd/MM/yyyy" text.
std::string MeetingDateText(const QDate& date);

// A stored date text as a date: "dd/MM/yyyy" first, then "dd-MM-yyyy", then the locale's short form
// (files written elsewhere; a two-digit year is this century); an invalid date when none reads it.
QDate ReadMeetingDate(const std::string& text);

// A date field with a drop-down calendar, showing the stored form.
QDateEdit* MakeDateField(QWidget* parent);
