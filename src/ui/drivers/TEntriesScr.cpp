/*
 * Shows a small read-only table with one line per listed class and the number of drivers counted
 * in it. The constructor builds the grid and its fixed look; OnScreenShown then refills it from
 * the archive's class names and the meeting's counts and sizes it to the result. No figures are
 * kept in between, so a later change of entries appears when OnScreenShown next runs.
 */
#include "ui/drivers/TEntriesScr.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "platform/qt/QtText.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"

TEntriesScr::TEntriesScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("EntriesScr");
    TotalsGrid = new TVantrelStringGrid(this, "TotalsGrid", 0, 1);
    TotalsGrid->SetColCount(2);
    TotalsGrid->SetRowCount(2);
    TotalsGrid->SetCell(0, 0, "Class");
    TotalsGrid->SetCell(1, 0, "Tot");
    TotalsGrid->FitColWidth(1, 25, {"999"});
    TotalsGrid->verticalHeader()->hide();
    TotalsGrid->verticalHeader()->setDefaultSectionSize(RowHeight(TotalsGrid, 16));
    // As wide as its columns and, once filled, as high as its rows: a club's classes all show at once.
    TotalsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TotalsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TotalsGrid->setFocusPolicy(Qt::NoFocus);
    TotalsGrid->setSelectionMode(QAbstractItemView::NoSelection);
    TotalsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TotalsGrid->setStyleSheet("QTableWidget { background-color: rgb(234, 255, 244); }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("Entries:", this));
    layout->addWidget(TotalsGrid);
    layout->addStretch(1);
}

void TEntriesScr::OnScreenShown()
{
    CheckOnVisualThread("Frames\\DriverTotalsFrame");
    TotalsGrid->clearContents();
    TotalsGrid->setRowCount(1);
    int row = 0;
    for (uint8_t classIndex = 0; classIndex < Archive::cMaxNoOfClasses; ++classIndex) {
        const char* name = gArchive.GetClassName(classIndex);
        const uint16_t entries = gMeeting.CountDriversInClass(classIndex);
        // Drivers booked in a class without a name still show, beside a blank name.
        if (name[0] == 0 && entries == 0)
            continue;
        TotalsGrid->setRowCount(row + 1);
        // SetCell counts the heading as row 0, setRowCount does not: the first class listed makes
        // one data row and goes to cell row 1.
        TotalsGrid->SetCell(0, row + 1, QText(name));
        TotalsGrid->SetCell(1, row + 1, QString::number(entries));
        ++row;
    }
    TotalsGrid->FitColWidth(0, 120, ClassNamesToFit());
    // Measured last, since both sizes depend on the rows and column width just set.
    TotalsGrid->setFixedSize(GridWidth(TotalsGrid), GridHeight(TotalsGrid));
}
