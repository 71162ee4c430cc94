/*
 * Finds the drivers who share a crystal, starting from a typed crystal or from a driver picked in
 * the left-hand grid. Both routes end in ListCrystalDrivers, which fills the right-hand grid and
 * brings the driver of the opened race into view. ShowForRace sets the race and clears the
 * previous session before the dialog runs. Model errors on either route are caught and shown, so
 * the dialog stays open.
 */
#include "ui/race/TCrystalFindDlg.h"

#include <algorithm>
#include <vector>

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/CrystalDatabase.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/VantrelException.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VisualCheck.h"

TCrystalFindDlg* CrystalFindDlg = nullptr;

namespace {

constexpr const char* cSource = "Forms\\CrystalFindForm";

// A driver may refer to a member no longer in the archive; the existence test comes before the
// lookup, and a fixed text stands in.
QString DriverName(const Driver& driver)
{
    const uint16_t member = driver.GetMemberNumber();
    return gArchive.MemberExists(member) ? QText(gArchive.GetMember(member).GetName()) : cDeletedMemberName;
}

QTableWidget* MakeGrid(QWidget* parent, const char* name, const std::vector<GridColumn>& columns)
{
    auto* grid = new QTableWidget(1, static_cast<int>(columns.size()), parent);
    grid->setObjectName(name);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setHorizontalHeaderItem(column, new QTableWidgetItem(columns[column].heading));
        FitColumn(grid, column, columns[column].width, columns[column].widest);
    }
    // Comes after the columns are fitted, as the grid's width is worked out from them.
    grid->setFixedWidth(ScrolledGridWidth(grid));
    return grid;
}

// One empty row, nothing highlighted.
void EmptyGrid(QTableWidget* grid)
{
    grid->clearContents();
    grid->setRowCount(1);
    grid->clearSelection();
    grid->setCurrentItem(nullptr);
}

// Writes a row, the first empty row being used before another is added.
int AddRow(QTableWidget* grid, const QStringList& texts, int data)
{
    // The placeholder row left by EmptyGrid is recognised by having no item in its first cell. The
    // first call fills row 0, the second finds an item there and inserts row 1.
    int row = grid->rowCount();
    if (row == 1 && grid->item(0, 0) == nullptr)
        row = 0;
    else
        grid->insertRow(row);
    for (int column = 0; column < texts.size(); ++column)
        grid->setItem(row, column, new QTableWidgetItem(texts[column]));
    // `texts` must hold at least one entry, because this item is used without a null test. The
    // number stored here is what DriverChosen reads back.
    grid->item(row, 0)->setData(Qt::UserRole, data);
    return row;
}

}

TCrystalFindDlg::TCrystalFindDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("CrystalFindDlg");
    setWindowTitle("Frequency Finder");

    auto* select = new QGroupBox("Crystal Select", this);
    select->setObjectName("GroupBox1");
    CrystalSearchEdit = new QLineEdit(select);
    CrystalSearchEdit->setObjectName("CrystalSearchEdit");
    auto* search = new QPushButton("Search", select);
    search->setObjectName("SearchBtn");
    // Enter in the search box triggers the search.
    search->setDefault(true);
    connect(search, &QPushButton::clicked, this, &TCrystalFindDlg::Search);
    DriverSelectGrid =
        MakeGrid(select, "DriverSelectGrid", {{"Car", 25, {"100"}}, {"Driver", 120, {cLongestMemberName, cDeletedMemberName}}, {"Xtal", 44, AllCrystalLabels()}});
    // The row is -1 when the grid loses its current cell, and DriverChosen accepts that value.
    connect(DriverSelectGrid, &QTableWidget::currentCellChanged, this,
            [this](int row) { DriverChosen(row); });
    auto* selectLayout = new QGridLayout(select);
    selectLayout->addWidget(new QLabel("Enter a Crystal:", select), 0, 0);
    selectLayout->addWidget(CrystalSearchEdit, 1, 0);
    selectLayout->addWidget(search, 1, 1);
    selectLayout->addWidget(new QLabel("Or", select), 2, 0);
    selectLayout->addWidget(new QLabel("Choose a Driver:", select), 3, 0);
    selectLayout->addWidget(DriverSelectGrid, 4, 0, 1, 2);

    auto* matching = new QGroupBox("Matching Drivers", this);
    matching->setObjectName("GroupBox2");
    DriverResultsGrid = MakeGrid(matching, "DriverResultsGrid", {{"Race", 32, {"20"}}, {"Driver", 120, {cLongestMemberName, cDeletedMemberName}}});
    DriverResultsGrid->setFocusPolicy(Qt::NoFocus);
    DriverResultsGrid->setStyleSheet("QTableWidget { background-color: rgb(234, 255, 244); }");
    (new QVBoxLayout(matching))->addWidget(DriverResultsGrid);

    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseBtn");
    // Keeps Close from taking over as the default button when it gets the focus.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(select, 0, 0);
    layout->addWidget(matching, 0, 1);
    layout->addWidget(close, 1, 1, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    CrystalFindDlg = this;
}

TCrystalFindDlg::~TCrystalFindDlg()
{
    if (CrystalFindDlg == this)
        CrystalFindDlg = nullptr;
}

// The race must be stored before the grid is filled, since FillDriverSelectGrid reads it;
// ListCrystalDrivers uses it later to pick the row to highlight.
void TCrystalFindDlg::ShowForRace(uint8_t raceIndex)
{
    CheckOnVisualThread(cSource);
    race = raceIndex;
    CrystalSearchEdit->clear();
    EmptyGrid(DriverResultsGrid);
    FillDriverSelectGrid();
    exec();
}

void TCrystalFindDlg::showEvent(QShowEvent* event)
{
    CrystalSearchEdit->setFocus();
    QDialog::showEvent(event);
}

void TCrystalFindDlg::FillDriverSelectGrid()
{
    // Without the blocker, a change of current cell during the refill would run DriverChosen,
    // which clears the search box and rewrites the results.
    const QSignalBlocker quiet(DriverSelectGrid);
    EmptyGrid(DriverSelectGrid);
    // Leaves the single empty row; searching by a typed crystal still works without a race.
    if (race == Meeting::cNone)
        return;
    std::vector<Driver*> drivers;
    gMeeting.GetRaceDrivers(drivers, race);
    for (const Driver* driver : drivers) {
        const uint8_t crystal = driver->GetCrystal();
        AddRow(DriverSelectGrid,
               {QString::number(driver->GetCarNo() + 1), DriverName(*driver),
                crystal == cNoCrystal ? QString() : QText(gCrystalDatabase.GetCrystalLabel(crystal))},
               driver->GetMemberNumber());
    }
}

// Picking a driver discards the typed crystal. The crystal is then read from the meeting, not from
// the text in the grid, and a driver without one leaves the results empty.
void TCrystalFindDlg::DriverChosen(int row)
{
    CrystalSearchEdit->clear();
    // The item is null for row -1 and for the empty placeholder row; both are treated as no
    // crystal.
    const QTableWidgetItem* item = row >= 0 ? DriverSelectGrid->item(row, 0) : nullptr;
    try {
        const uint8_t crystal =
            item ? gMeeting.GetDriver(static_cast<uint16_t>(item->data(Qt::UserRole).toInt())).GetCrystal() : cNoCrystal;
        if (crystal != cNoCrystal)
            ListCrystalDrivers(crystal);
        else
            EmptyGrid(DriverResultsGrid);
    } catch (const VantrelException& e) {
        e.Show();
    }
}

void TCrystalFindDlg::Search()
{
    if (CrystalSearchEdit->text().isEmpty())
        return;
    try {
        // If this throws, the typed text and the previous results stay as they were.
        const uint8_t crystal = gCrystalDatabase.FindCrystal(ModelText(CrystalSearchEdit->text()).c_str());
        // Replaces what was typed with the label of the crystal found, so the box shows which one
        // the results belong to.
        CrystalSearchEdit->setText(QText(gCrystalDatabase.GetCrystalLabel(crystal)));
        ListCrystalDrivers(crystal);
    } catch (const VantrelException& e) {
        e.Show();
    }
}

// The old results go first, so the message about an unused crystal appears over an empty list.
void TCrystalFindDlg::ListCrystalDrivers(uint8_t crystal)
{
    EmptyGrid(DriverResultsGrid);
    std::vector<Driver*> drivers;
    gMeeting.GetCrystalDrivers(drivers, crystal);
    if (drivers.empty()) {
        ShowMessage("No drivers are using this crystal.", "Error", MessageButtons_Ok, MessageIcon_Error);
        return;
    }
    int marked = -1;
    for (const Driver* driver : drivers) {
        const int row = AddRow(DriverResultsGrid,
                               {QString::number(driver->GetRace() + 1), DriverName(*driver)},
                               driver->GetMemberNumber());
        // If several drivers of the opened race share the crystal, the last one listed is marked.
        if (driver->GetRace() == race)
            marked = row;
    }
    if (marked >= 0)
        CentreRow(marked);
}

// Scrolls so that the row sits near the middle. With room for 10 rows, 30 rows in all and row 20
// wanted, the maximum becomes 20 and the position 15. Row 2 gives 0, and row 28 asks for 23, which
// the scroll bar limits to 20.
void TCrystalFindDlg::CentreRow(int row)
{
    const int rowHeight = DriverResultsGrid->verticalHeader()->defaultSectionSize();
    // At least one row is assumed, even when the viewport is lower than a row.
    const int visibleRows = std::max(1, DriverResultsGrid->viewport()->height() / rowHeight);
    QScrollBar* bar = DriverResultsGrid->verticalScrollBar();
    // The grid lays its new rows out later; its range is known now.
    bar->setMaximum(std::max(0, DriverResultsGrid->rowCount() - visibleRows));
    bar->setValue(std::max(0, row - visibleRows / 2));
    DriverResultsGrid->selectRow(row);
}
