#pragma once

#include <QStringList>

class QTableView;

// Widths in pixels were chosen for a narrower font than ours: a column is made wide enough for its
// heading and its widest value in the grid's own font and style, never narrower than it was meant.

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
