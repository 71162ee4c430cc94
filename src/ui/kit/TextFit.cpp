#include "ui/kit/TextFit.h"

#include <algorithm>

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace {

// What a cell's text needs beside it: the item delegate's margins on both sides and the grid line.
int CellTextPadding(const QTableView* grid)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return 2 * margin + (grid->showGrid() ? 1 : 0);
}

}  // namespace

int FittedColumnWidth(const QTableView* grid, int section, int width, const QStringList& widest)
{
    const QHeaderView* heading = grid->horizontalHeader();
    if (!heading->isHidden())
        width = std::max(width, heading->sectionSizeHint(section));
    const int padding = CellTextPadding(grid);
    for (const QString& value : widest)
        width = std::max(width, grid->fontMetrics().horizontalAdvance(value) + padding);
    return width;
}

void FitColumn(QTableView* grid, int section, int width, const QStringList& widest)
{
    grid->setColumnWidth(section, FittedColumnWidth(grid, section, width, widest));
}
