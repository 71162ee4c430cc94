#pragma once

#include <QStringList>

class QTableView;
class QWidget;

// Widths in pixels were chosen for a narrower font than ours: a column is made wide enough for its
// heading and its widest value in the grid's own font and style, never narrower than it was meant.

// The width the text needs whole in the widget's font. Qt lays text out at fractional widths and
// wraps or cuts one that is a fraction of a pixel wider than its room, so it is rounded up.
int TextWidth(const QWidget* widget, const QString& text);

// The height of a row or heading drawn height pixels high, grown to the widget's font: its text's
// height and a pixel above and below.
int RowHeight(const QWidget* widget, int height);

// The width of the grid's column (a Qt section: a fixed column is none) that shows its heading and each
// of the widest values whole; at least width.
int FittedColumnWidth(const QTableView* grid, int section, int width, const QStringList& widest = {});

// Gives the column that width.
void FitColumn(QTableView* grid, int section, int width, const QStringList& widest = {});

// A column as a screen lays it out: its heading, the width it was drawn with, and its widest values.
struct GridColumn {
    QString heading;
    int width;
    QStringList widest = {};
};

// A member's name as long as the archive holds (twenty letters), for the columns that show names.
inline const QString cLongestMemberName = "Sebastian Schumacher";

// How the screens name a booked driver, or a championship's member, whom the archive no longer holds.
inline const QString cDeletedMemberName = "???Deleted Member???";

// The longest class name a club gives its classes, for the columns that show class names.
inline const QString cLongestClassName = "Electric Touring";

// The class names to fit a column of class names to: each of the archive's (twenty letters at most) and
// a long one, so that the column shows the longest the meeting holds and has room for a name typed.
QStringList ClassNamesToFit();

// The longest race lengths a club runs, by time and by laps, for the columns that show race lengths.
inline const QStringList cLongestRaceLengths = {"1h30m", "20 laps"};

// Every crystal's label in every region's table, so that a crystal column fits whichever region is chosen.
QStringList AllCrystalLabels();

// The width a window needs for its caption whole in a title bar: the text in bold, as window managers
// commonly draw it, beside the bar's icon and its buttons.
int WindowTitleWidth(const QWidget* window);
