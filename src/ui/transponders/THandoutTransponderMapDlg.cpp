/*
 * Edits the list of hand-out transponders in a two-column grid and writes it back to the settings
 * on OK. Each showing reloads the grid from the settings, so edits dropped by closing without OK
 * do not come back. OK turns the rows into entries, and nothing is stored until the rows have been
 * read without an exception and their count fits. The transponder-to-car map is then overwritten
 * one to one before the dialog closes as accepted.
 */
#include "ui/transponders/THandoutTransponderMapDlg.h"

#include <algorithm>
#include <vector>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"
#include "ui/transponders/TypedMapNumbers.h"

THandoutTransponderMapDlg* HandoutTransponderMapDlg = nullptr;

namespace {

constexpr const char* cSource = "Forms\\HandoutTransponderMapForm";
constexpr int cTransponderColumn = 0;
constexpr int cCarColumn = 1;

// The action role keeps a click from closing the dialog, because QDialogButtonBox emits neither
// accepted nor rejected for it. Auto-default is off because a QDialog could otherwise let Enter
// press the button and add or delete a row.
QPushButton* AddButton(QDialogButtonBox* buttons, const char* caption, const char* name)
{
    QPushButton* button = buttons->addButton(caption, QDialogButtonBox::ActionRole);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}

THandoutTransponderMapDlg::THandoutTransponderMapDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("HandoutTransponderMapDlg");
    setWindowTitle("Handout Transponders");
    TransponderMapGrid = new TVantrelStringGrid(this, "TransponderMapGrid", 0, 1);
    TransponderMapGrid->SetColCount(2);
    TransponderMapGrid->SetCell(cTransponderColumn, 0, "Transponder");
    TransponderMapGrid->SetCell(cCarColumn, 0, "Car");
    TransponderMapGrid->SetColWidth(cTransponderColumn, 200);
    TransponderMapGrid->horizontalHeader()->setStretchLastSection(true);
    TransponderMapGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    auto* note = new QLabel("Leave the Car Number blank to use as a Loan Transponder", this);
    note->setObjectName("NoteLabel");
    note->setWordWrap(true);
    note->setStyleSheet("color: #0000FF; font-weight: bold;");

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OkBtn", "Cancel");
    // Enter ends a cell's edit; it does not save the list.
    buttons->findChild<QPushButton*>("OkBtn")->setDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &THandoutTransponderMapDlg::OkBtnClick);
    connect(AddButton(buttons, "Add", "AddRowBtn"), &QPushButton::clicked, this, &THandoutTransponderMapDlg::AddRowBtnClick);
    connect(AddButton(buttons, "Delete", "DeleteRowBtn"), &QPushButton::clicked, this,
            &THandoutTransponderMapDlg::DeleteRowBtnClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TransponderMapGrid);
    layout->addWidget(note);
    layout->addWidget(buttons);
    resize(320, 400);
    HandoutTransponderMapDlg = this;
}

THandoutTransponderMapDlg::~THandoutTransponderMapDlg()
{
    // A newer dialog may have taken over the pointer, and that one must stay registered.
    if (HandoutTransponderMapDlg == this)
        HandoutTransponderMapDlg = nullptr;
}

void THandoutTransponderMapDlg::showEvent(QShowEvent* event)
{
    std::vector<TrMap> list;
    gSettings.GetHandoutTransponders(list);
    std::stable_sort(list.begin(), list.end(), [](const TrMap& a, const TrMap& b) { return a.car < b.car; });
    // Row 0 is the header. Three entries give 4 rows, and an empty list still gives 2, leaving one
    // blank row to type into.
    TransponderMapGrid->SetRowCount(1 + std::max<int>(static_cast<int>(list.size()), 1));
    // Blanked first because the grid outlives a hide and may hold earlier text, and because the
    // loop below writes no car cell for a loan transponder.
    for (int row = 1; row < TransponderMapGrid->RowCount(); ++row) {
        TransponderMapGrid->SetCell(cTransponderColumn, row, QString());
        TransponderMapGrid->SetCell(cCarColumn, row, QString());
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        TransponderMapGrid->SetCell(cTransponderColumn, row, QString::number(list[i].transponder));
        // Cars are stored from 0 and shown from 1, so a stored 4 appears as 5.
        if (list[i].car != Settings::cNoCar)
            TransponderMapGrid->SetCell(cCarColumn, row, QString::number(list[i].car + 1));
    }
    QDialog::showEvent(event);
}

void THandoutTransponderMapDlg::AddRowBtnClick()
{
    const int row = TransponderMapGrid->RowCount();
    TransponderMapGrid->SetRowCount(row + 1);
    TransponderMapGrid->SetCell(cTransponderColumn, row, QString());
    TransponderMapGrid->SetCell(cCarColumn, row, QString());
}

void THandoutTransponderMapDlg::DeleteRowBtnClick()
{
    const int row = TransponderMapGrid->CurrentRow();
    if (row < TransponderMapGrid->FixedRows())
        return;
    // The last data row is emptied instead of removed, so the grid keeps a row to type into.
    if (TransponderMapGrid->RowCount() - TransponderMapGrid->FixedRows() > 1) {
        TransponderMapGrid->DeleteRow(row);
    } else {
        TransponderMapGrid->SetCell(cTransponderColumn, row, QString());
        TransponderMapGrid->SetCell(cCarColumn, row, QString());
    }
}

void THandoutTransponderMapDlg::OkBtnClick()
{
    CheckOnVisualThread(cSource);
    std::vector<TrMap> list;
    // Declared outside the try, and moved on before each parse, so that the handler can put the
    // cursor on the very cell whose text was refused.
    int column = cTransponderColumn;
    int row = 1;
    try {
        for (; row < TransponderMapGrid->RowCount(); ++row) {
            column = cTransponderColumn;
            const QString transponder = TransponderMapGrid->Cell(cTransponderColumn, row).trimmed();
            // A row without a transponder is skipped whatever its car cell holds, so blank rows
            // never reach the settings.
            if (transponder.isEmpty())
                continue;
            TrMap entry{TypedHandoutTransponder(transponder), Settings::cNoCar};
            column = cCarColumn;
            entry.car = TypedCarIndex(TransponderMapGrid->Cell(cCarColumn, row));
            list.push_back(entry);
        }
    } catch (const VantrelException& e) {
        TransponderMapGrid->SetCurrentCell(column, row);
        e.Show();
        return;
    }
    try {
        // Refused before the settings are touched: their setter would keep the first 100.
        if (list.size() > static_cast<size_t>(Settings::cHandoutCount))
            throw VantrelException(MessageCode_TransponderStoreFull);
        gSettings.SetHandoutTransponders(list);
    } catch (const VantrelException& e) {
        e.Show();
        return;
    }
    // Reached only when the list has been stored; the early returns above leave the old map in
    // place. Entry 0 gets car index 0, entry 1 gets 1, and so on.
    Settings::TransponderToCarMap identity;
    for (int i = 0; i < Settings::cTransponderMapSize; ++i)
        identity[i] = static_cast<uint8_t>(i);
    gSettings.SetTransponderToCarMap(identity);
    accept();
}
