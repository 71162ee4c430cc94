/*
 * Measures the room that texts need in a widget's own font and style. FittedColumnWidth takes the
 * largest of the given width, the heading and the padded values, and FitColumn applies it.
 * ClassNamesToFit and AllCrystalLabels read such values from the global archive and crystal
 * database at each call, so a column fitted earlier does not follow later changes.
 */
#include "ui/kit/TextFit.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QtMath>
#include <QWidget>

#include "model/archive/Archive.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/RegionStrings.h"
#include "platform/qt/QtText.h"

namespace {

// What a cell's text needs beside it: the item delegate's margins on both sides and the grid line.
int CellTextPadding(const QTableView* grid)
{
    // The item delegate insets text by this margin plus one pixel on each side: a margin of 2 with
    // the grid shown gives 2 * 3 + 1 = 7.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return 2 * margin + (grid->showGrid() ? 1 : 0);
}

// A title bar's icon, up to three buttons and the room at its ends, each about a bar high.
constexpr int cTitleBarParts = 5;

}  // namespace

int TextWidth(const QWidget* widget, const QString& text)
{
    return qCeil(QFontMetricsF(widget->fontMetrics()).horizontalAdvance(text));
}

// With a font 17 pixels high, a height of 16 grows to 19 and one of 24 stays.
int RowHeight(const QWidget* widget, int height) { return std::max(height, widget->fontMetrics().height() + 2); }

int FittedColumnWidth(const QTableView* grid, int section, int width, const QStringList& widest)
{
    const QHeaderView* heading = grid->horizontalHeader();
    // A hidden heading must not widen the column; the hint of a shown one already includes its own
    // margins.
    if (!heading->isHidden())
        width = std::max(width, heading->sectionSizeHint(section));
    const int padding = CellTextPadding(grid);
    for (const QString& value : widest)
        width = std::max(width, TextWidth(grid, value) + padding);
    return width;
}

void FitColumn(QTableView* grid, int section, int width, const QStringList& widest)
{
    grid->setColumnWidth(section, FittedColumnWidth(grid, section, width, widest));
}

QStringList ClassNamesToFit()
{
    QStringList names = {cLongestClassName};
    for (uint8_t classIndex = 0; classIndex < Archive::cMaxNoOfClasses; ++classIndex)
        names.append(QText(gArchive.GetClassName(classIndex)));
    return names;
}

QStringList AllCrystalLabels()
{
    QStringList labels;
    for (int region = 0; region < eRegion_Count; ++region) {
        const CrystalTable& table = gCrystalDatabase.GetRegionTable(region);
        // The counter is wider than the label's 8-bit argument so that it can reach 256 and end
        // the loop; a uint8_t would wrap to 0 there.
        for (uint16_t crystal = 0; crystal < table.GetEntryCount(); ++crystal)
            labels.append(QText(table.GetCrystalLabel(static_cast<uint8_t>(crystal))));
    }
    return labels;
}

int WindowTitleWidth(const QWidget* window)
{
    QFont bold = window->font();
    bold.setBold(true);
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // With a title bar 24 pixels high, 5 * 24 = 120 pixels are added to the bold caption's width.
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + cTitleBarParts * bar;
}
