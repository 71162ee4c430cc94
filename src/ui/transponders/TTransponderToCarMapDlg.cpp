/*
 * Edits the settings' transponder-to-car table in a grid with one row per transponder. The
 * constructor builds the rows once, showEvent loads the car numbers from the settings, and OK
 * reads them back through TypedCarIndex. The settings hold car indexes from 0 and the grid shows
 * numbers from 1, so each direction shifts by one. Nothing is stored unless all rows are valid.
 */
#include "ui/transponders/TTransponderToCarMapDlg.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "ui/kit/DialogButtons.h"
#include "ui/kit/DigitCellDelegate.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VisualCheck.h"
#include "ui/transponders/TypedMapNumbers.h"

TTransponderToCarMapDlg* TransponderToCarMapDlg = nullptr;

namespace {

constexpr const char* cSource = "Forms\\TransponderToCarMapForm";
constexpr int cCarColumn = 1;

}

TTransponderToCarMapDlg::TTransponderToCarMapDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("TransponderToCarMapDlg");
    setWindowTitle("Transponder Mappings");
    TransponderMapGrid = new QTableWidget(Settings::cTransponderMapSize, 2, this);
    TransponderMapGrid->setObjectName("TransponderMapGrid");
    TransponderMapGrid->setHorizontalHeaderLabels({"Transponder", "Car"});
    TransponderMapGrid->verticalHeader()->hide();
    TransponderMapGrid->verticalHeader()->setDefaultSectionSize(18);
    TransponderMapGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TransponderMapGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    TransponderMapGrid->setItemDelegate(new DigitCellDelegate(TransponderMapGrid, {}));
    for (int row = 0; row < Settings::cTransponderMapSize; ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        // Enabled alone, without the selectable and editable flags, keeps the transponder numbers
        // fixed while the car column can be typed in.
        number->setFlags(Qt::ItemIsEnabled);
        TransponderMapGrid->setItem(row, 0, number);
        // Each car cell gets its item here, even when blank, because showEvent and OkBtnClick use
        // item() without testing for null.
        TransponderMapGrid->setItem(row, cCarColumn, new QTableWidgetItem);
    }
    // Room for both columns, the frame on either side and the vertical scroll bar, so no
    // horizontal scrolling is needed.
    TransponderMapGrid->setFixedWidth(TransponderMapGrid->horizontalHeader()->length() + 2 * TransponderMapGrid->frameWidth() +
                                      TransponderMapGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, "OK", "OkBtn", "Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TTransponderToCarMapDlg::OkBtnClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TransponderMapGrid);
    layout->addWidget(buttons);
    // Keeps the layout at least as wide as the window title needs.
    layout->addStrut(WindowTitleWidth(this));
    resize(sizeHint().width(), 420);
    TransponderToCarMapDlg = this;
}

TTransponderToCarMapDlg::~TTransponderToCarMapDlg()
{
    // Leaves the global pointer alone when a newer dialog has replaced this one.
    if (TransponderToCarMapDlg == this)
        TransponderToCarMapDlg = nullptr;
}

void TTransponderToCarMapDlg::showEvent(QShowEvent* event)
{
    const Settings::TransponderToCarMap& map = gSettings.GetTransponderToCarMap();
    // Reading the settings on each show discards edits left from a cancelled visit. A stored index
    // of 4 is shown as 5, and cNoCar as an empty cell.
    for (int row = 0; row < Settings::cTransponderMapSize; ++row)
        TransponderMapGrid->item(row, cCarColumn)->setText(map[row] == Settings::cNoCar ? QString() : QString::number(map[row] + 1));
    QDialog::showEvent(event);
}

void TTransponderToCarMapDlg::OkBtnClick()
{
    CheckOnVisualThread(cSource);
    // The rows are gathered in a local map first, so an error in row 60 leaves the settings
    // unchanged, though 59 rows were already read.
    Settings::TransponderToCarMap map;
    for (int row = 0; row < Settings::cTransponderMapSize; ++row) {
        try {
            map[row] = TypedCarIndex(TransponderMapGrid->item(row, cCarColumn)->text());
        } catch (const VantrelException& e) {
            // The faulty cell is made current before the message appears, so the operator returns
            // to it; the dialog stays open with the other entries kept.
            TransponderMapGrid->setCurrentCell(row, cCarColumn);
            e.Show();
            return;
        }
    }
    gSettings.SetTransponderToCarMap(map);
    accept();
}
