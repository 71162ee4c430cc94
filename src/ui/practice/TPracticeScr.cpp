/*
 * Shows practice timing live: a ranked grid of drivers, the laps of one chosen driver and three
 * editable limits, with buttons to start, stop, clear and print. OnPassing and ResultsCleared
 * touch no widget; they post work to the visual thread, where the grids are redrawn. The drawing
 * reads the results from gPracticeTimer while its lock is held. RefreshCarsGrid also keeps the
 * driver list up to date, and the driver chosen in that list decides what RefreshLapsGrid draws.
 * The limits live in the timer, and the boxes are refilled from it after each edit.
 */
#include "ui/practice/TPracticeScr.h"

#include <algorithm>
#include <chrono>

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "display/DisplayManager.h"
#include "model/meeting/DriverPracticeData.h"
#include "output/reports/CellTexts.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/DurationFunctions.h"
#include "runtime/threads/VisualThread.h"
#include "runtime/trace/CheckAssertion.h"
#include "timing/DisplayRequests.h"
#include "timing/practice/PracticeTimer.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/StrengthBar.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/ToolBarButtons.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"
#include "ui/print/TPracticeResultsPrintDlg.h"

// Posted work looks the screen up here when it runs, not when it is posted, so a screen destroyed
// in between is skipped. It is set and cleared by the constructor and destructor.
TPracticeScr* pPracticeScreen = nullptr;

namespace {

constexpr const char* cSource = "Frames\\PracticeFrame";
constexpr int cRowHeight = 16;
constexpr int cCarsGridFirstRows = 10;
// The order must match the column list given to SetColumns in MakeCarsGrid. ClearGrids empties
// from Col_Driver onwards, so a column placed before it would keep its text.
enum CarsColumn { Col_Pos, Col_Driver, Col_Laps, Col_BestRun, Col_Last, Col_Fastest, Col_LastRunBest, Col_Tr };
// The laps grid holds five groups side by side, each a lap number, a time and a narrow gap. The
// factor 0.2 in RefreshLapsGrid is one fifth for this count and must change with it.
constexpr int cLapGroups = 5;
constexpr int cLapGroupWidth = 3;
const QColor cFastestLapColour(0, 0x80, 0);

QString Hundredths(uint32_t time) { return QText(HundredthsText(static_cast<int32_t>(time))); }

QString Compact(int32_t seconds)
{
    char text[32];
    FormatDuration(text, sizeof text, seconds, 0, true);
    return text;
}

// Where a text goes in the sorted driver list: after every entry that sorts before or with it.
int SortedPlace(const QComboBox* combo, const QString& text)
{
    // Names that differ only in case count as equal: with "Adams" and "Brown" listed, "brown" gets
    // place 2, after "Brown".
    int place = 0;
    while (place < combo->count() && QString::compare(combo->itemText(place), text, Qt::CaseInsensitive) <= 0)
        ++place;
    return place;
}

}  // namespace

TPracticeScr::TPracticeScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("PracticeScr");
    resize(680, 500);
    MakeToolBar();
    MakeCarsGrid();
    auto* settings = new QGroupBox("Settings", this);
    settings->setObjectName("SettingsGroup");
    MinLapBox = MakeLimitBox(settings, "MinLapBox", &TPracticeScr::MinLapBoxExit);
    BestRunBox = MakeLimitBox(settings, "BestRunBox", &TPracticeScr::BestRunBoxExit);
    MinRunGapEdit = MakeLimitBox(settings, "MinRunGapEdit", &TPracticeScr::MinRunGapEditExit);
    auto* limits = new QGridLayout(settings);
    limits->addWidget(new QLabel("Min Lap:", settings), 0, 0);
    limits->addWidget(MinLapBox, 0, 1);
    limits->addWidget(new QLabel("Best Run:", settings), 1, 0);
    limits->addWidget(BestRunBox, 1, 1);
    limits->addWidget(new QLabel("Run Gap:", settings), 2, 0);
    limits->addWidget(MinRunGapEdit, 2, 1);
    DriverLapsCombo = new QComboBox(this);
    DriverLapsCombo->setObjectName("DriverLapsCombo");
    DriverLapsCombo->setMaxVisibleItems(16);
    DriverLapsCombo->setMinimumWidth(200);
    // Choosing a driver redraws the laps at once. Code that rearranges the list blocks this signal
    // first.
    connect(DriverLapsCombo, &QComboBox::currentIndexChanged, this, [this] { RefreshLapsGrid(); });
    MakeLapsGrid();
    LayOut(settings);
    // The buttons work only while the screen is shown; OnScreenShown enables the bar and
    // OnScreenHidden disables it.
    ToolBar1->setEnabled(false);
    pPracticeScreen = this;
    // Registered last, because a passing may come in from then on and the widgets and
    // pPracticeScreen must already be set.
    DisplayViews::RegisterPracticeView(this);
}

TPracticeScr::~TPracticeScr()
{
    // Unregistering comes before the wait below, so that no new call can start on this screen once
    // the queue has been waited for.
    DisplayViews::RegisterPracticeView(nullptr);
    // A passing the display thread took up before the line above may still be calling in.
    VANTREL_CHECK(gDisplayManager.WaitForQueue(std::chrono::seconds(3)));
    // Cleared only if it still points here, so that a screen created later keeps its entry.
    if (pPracticeScreen == this)
        pPracticeScreen = nullptr;
}

void TPracticeScr::MakeToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    StopBtn = MakeButton(ToolBar1, "StopBtn", "S&top", "Stops timing practice");
    // Stop and Go are enabled in turn: StartBtnClick and StopBtnClick switch the pair.
    StopBtn->setEnabled(false);
    StartBtn = MakeButton(ToolBar1, "StartBtn", "&Go", "Starts timing practice");
    ClearResultsBtn = MakeButton(ToolBar1, "ClearResultsBtn", "C&lear", "Clears all practice results");
    PrintBtn = MakeButton(ToolBar1, "PrintBtn", "&Print", "Prints practice results");

    ConnectCommand(StopBtn, [this] { StopBtnClick(); });
    ConnectCommand(StartBtn, [this] { StartBtnClick(); });
    ConnectCommand(ClearResultsBtn, [this] { ClearResultsBtnClick(); });
    ConnectCommand(PrintBtn, [this] { PrintBtnClick(); });
    AddShortcut("Stop1", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { StopBtnClick(); }, StopBtn);
    AddShortcut("Go1", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { StartBtnClick(); }, StartBtn);
    AddShortcut("Print1", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintBtnClick(); }, PrintBtn);
    AddShortcut("Clear1", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { ClearResultsBtnClick(); }, ClearResultsBtn);
}

void TPracticeScr::MakeCarsGrid()
{
    CarsGrid = new TVantrelStringGrid(this, "CarsGrid", 0, 1);
    CarsGrid->SetColumns({{"Pos", 25, {"100"}},
                          {"Driver", 120, {"Transponder 9999999", cLongestMemberName}},
                          {"Laps", 37, {"9999"}},
                          {"Best Run", 80, {"999 / 9999.99"}},
                          {"Last", 55, {"999.99"}},
                          {"Fastest", 55, {"999.99"}},
                          {"Last Run Best", 90, {"999 / 9999.99"}},
                          {"Tr", 25}});
    // Row 0 is the header, so ten drivers need eleven rows.
    CarsGrid->SetRowCount(cCarsGridFirstRows + 1);
    // Positions are written once, when a row is made. RefreshCarsGrid numbers only the rows it
    // adds, and ClearGrids leaves this column alone.
    for (int row = 1; row <= cCarsGridFirstRows; ++row)
        CarsGrid->SetCell(Col_Pos, row, QString::number(row));
    CarsGrid->verticalHeader()->hide();
    CarsGrid->verticalHeader()->setDefaultSectionSize(RowHeight(CarsGrid, cRowHeight));
    CarsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CarsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CarsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CarsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The grid only shows: the focus stays with the frame.
    CarsGrid->setFocusPolicy(Qt::NoFocus);
    CarsGrid->SetHideSelection(false);
    CarsGrid->setFixedWidth(ScrolledGridWidth(CarsGrid));
    // Header and ten rows, both frame edges and 4 pixels to spare: with 16-pixel rows and a
    // 1-pixel frame, 176 + 2 + 4 = 182. Further drivers are reached by scrolling.
    CarsGrid->setFixedHeight(CarsGrid->verticalHeader()->defaultSectionSize() * (cCarsGridFirstRows + 1) +
                             2 * CarsGrid->frameWidth() + 4);
}

void TPracticeScr::MakeLapsGrid()
{
    lapsArea = new QWidget(this);
    lapsArea->setObjectName("LapsArea");
    // The grid inside this area is in no layout, so the area's resize events are watched and
    // FitLapsGrid places the grid by hand.
    lapsArea->installEventFilter(this);
    DriverLapsGrid = new TVantrelStringGrid(lapsArea, "DriverLapsGrid", 0, 1);
    DriverLapsGrid->SetColCount(cLapGroups * cLapGroupWidth);
    for (int group = 0; group < cLapGroups; ++group) {
        // Group 2, for example, starts at column 6: lap number in 6, time in 7, gap in 8.
        const int col = group * cLapGroupWidth;
        DriverLapsGrid->SetCell(col, 0, "Lap");
        DriverLapsGrid->SetCell(col + 1, 0, "Time");
        DriverLapsGrid->SetCell(col + 2, 0, QString());
        DriverLapsGrid->FitColWidth(col, 25, {"999"});
        DriverLapsGrid->FitColWidth(col + 1, 55, {"999.99"});
        DriverLapsGrid->SetColWidth(col + 2, 18);
    }
    DriverLapsGrid->verticalHeader()->hide();
    DriverLapsGrid->verticalHeader()->setDefaultSectionSize(RowHeight(DriverLapsGrid, cRowHeight));
    DriverLapsGrid->horizontalHeader()->setFixedHeight(RowHeight(DriverLapsGrid->horizontalHeader(), cRowHeight) + 2);
    DriverLapsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DriverLapsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DriverLapsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DriverLapsGrid->SetRowCount(2);
}

void TPracticeScr::LayOut(QWidget* settings)
{
    auto* resultsLabel = new QLabel("Practice Results:", this);
    auto* driverLabel = new QLabel("Driver", this);
    for (QLabel* label : {resultsLabel, driverLabel}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    auto* results = new QVBoxLayout;
    results->addWidget(resultsLabel);
    results->addWidget(CarsGrid);
    auto* side = new QVBoxLayout;
    side->addWidget(settings);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(results);
    top->addLayout(side);
    top->addStretch(1);
    auto* driver = new QHBoxLayout;
    driver->addWidget(driverLabel);
    driver->addWidget(DriverLapsCombo);
    driver->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(top);
    layout->addLayout(driver);
    // The stretch factor gives the laps area the height left over, which FitLapsGrid turns into
    // rows.
    layout->addWidget(lapsArea, 1);
}

// The three limit boxes differ only in their name and in the member function run on exit, which is
// bound to this screen here.
QLineEdit* TPracticeScr::MakeLimitBox(QWidget* parent, const char* name, void (TPracticeScr::*exit)())
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaximumWidth(70);
    SetEnterRunsExit(box);
    SetExitHandler(box, [this, exit](QWidget*) { (this->*exit)(); });
    return box;
}

bool TPracticeScr::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it still goes to the base class, whose answer is returned.
    if (watched == lapsArea && event->type() == QEvent::Resize)
        FitLapsGrid();
    return TVantrelBaseScr::eventFilter(watched, event);
}

// The laps grid fills its area's width up to its columns, and its height in whole rows.
void TPracticeScr::FitLapsGrid()
{
    const int frames = 2 * DriverLapsGrid->frameWidth();
    const int width = ScrolledGridWidth(DriverLapsGrid);
    const int header = DriverLapsGrid->horizontalHeader()->height();
    const int row = DriverLapsGrid->verticalHeader()->defaultSectionSize();
    // For an area 200 high, a header of 18, frames of 2 and rows of 16, 180 / 16 gives 11 rows and
    // a grid 196 high, so no row is cut off. At least one row is kept, even if the area is too low
    // for it.
    const int rows = std::max(1, (lapsArea->height() - header - frames) / row);
    DriverLapsGrid->setGeometry(0, 0, std::min(lapsArea->width(), width), header + frames + rows * row);
}

// Reverses the height sum of FitLapsGrid: a grid 196 high with the same header, frames and rows
// gives 11 again. Both places must count the same parts.
int TPracticeScr::LapsGridVisibleRows() const
{
    const int frames = 2 * DriverLapsGrid->frameWidth();
    return std::max(1, (DriverLapsGrid->height() - DriverLapsGrid->horizontalHeader()->height() - frames) /
                           DriverLapsGrid->verticalHeader()->defaultSectionSize());
}

void TPracticeScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    ToolBar1->setEnabled(true);
    // The limits are read afresh on every showing, as they may have changed in the timer
    // meanwhile.
    ShowSettings();
}

void TPracticeScr::OnScreenHidden()
{
    ToolBar1->setEnabled(false);
}

// Called from outside the visual thread, so it only stores the record and posts the redraws. If
// several passings come in before a redraw runs, the latest one is highlighted.
void TPracticeScr::OnPassing(std::shared_ptr<const DriverPracticeData> record)
{
    {
        std::lock_guard<std::mutex> guard(lastPasserLock);
        pLastPasser = std::move(record);
    }
    // The cars grid is posted first because its refresh also updates the driver list, from which
    // the laps grid takes its driver.
    VisualThread::Post([] {
        if (pPracticeScreen)
            pPracticeScreen->RefreshCarsGrid();
    });
    VisualThread::Post([] {
        if (pPracticeScreen)
            pPracticeScreen->RefreshLapsGrid();
    });
}

// ClearResultsBtnClick empties only the timer; the grids and the driver list are emptied through
// this call.
void TPracticeScr::ResultsCleared()
{
    VisualThread::Post([] {
        if (pPracticeScreen)
            pPracticeScreen->ClearGrids();
    });
}

void TPracticeScr::StartBtnClick()
{
    CheckOnVisualThread(cSource);
    try {
        // If the start fails, the message is shown and both buttons stay as they were.
        gPracticeTimer.Start(PracticeTimer::PostPassingToDisplay);
    } catch (const VantrelException& error) {
        error.Show();
        return;
    }
    StartBtn->setEnabled(false);
    StopBtn->setEnabled(true);
    // Timing already runs here, so a failed display request is only reported and does not undo the
    // start or the button change.
    try {
        DisplayRequests::Get().PostPracticeStarted();
    } catch (const VantrelException& error) {
        StatusMessageSink::Show(error.GetText().c_str());
    }
}

void TPracticeScr::StopBtnClick()
{
    CheckOnVisualThread(cSource);
    try {
        gPracticeTimer.Stop();
        DisplayRequests::Get().PostPracticeStopped();
        StartBtn->setEnabled(true);
        StopBtn->setEnabled(false);
    } catch (const VantrelException& error) {
        error.Show();
    }
}

void TPracticeScr::ClearResultsBtnClick()
{
    CheckOnVisualThread(cSource);
    if (ShowMessage("Are you sure you want to delete all practice results?", "Confirm", MessageButtons_YesNo,
                    MessageIcon_Question) == cMessageYes)
        gPracticeTimer.Clear();
}

void TPracticeScr::PrintBtnClick()
{
    CheckOnVisualThread(cSource);
    if (PracticeResultsPrintDlg)
        PracticeResultsPrintDlg->exec();
}

void TPracticeScr::ShowSettings()
{
    MinLapBox->setText(Compact(gPracticeTimer.GetMinLap()));
    MinRunGapEdit->setText(Compact(gPracticeTimer.GetMinRunGap()));
    BestRunBox->setText(Compact(static_cast<int32_t>(gPracticeTimer.GetBestRun())));
}

void TPracticeScr::MinLapBoxExit()
{
    CommitLimit(MinLapBox, 0, 0, [](int32_t seconds) { gPracticeTimer.SetMinLap(seconds); });
}

void TPracticeScr::BestRunBoxExit()
{
    CommitLimit(BestRunBox, 240, 4, [](int32_t seconds) { gPracticeTimer.SetBestRun(seconds); });
}

void TPracticeScr::MinRunGapEditExit()
{
    CommitLimit(MinRunGapEdit, 30, 1, [](int32_t seconds) { gPracticeTimer.SetMinRunGap(seconds); });
}

// Takes the text of a box into the timer. The setter is a plain function pointer, so the lambdas
// passed in must capture nothing.
void TPracticeScr::CommitLimit(QLineEdit* box, uint32_t secondsFrom, uint32_t hoursBelow,
                               void (*store)(int32_t seconds))
{
    CheckOnVisualThread(cSource);
    try {
        store(ParseDuration(ModelText(box->text()).c_str(), secondsFrom, hoursBelow));
        // Shows the value as the timer now holds it, in the standard format, whatever way it was
        // typed.
        ShowSettings();
    } catch (const VantrelException& error) {
        error.Show();
        // The timer's value replaces the refused text before the focus returns; otherwise leaving
        // the box again would parse the same text and repeat the message.
        ShowSettings();
        if (box->isVisible() && box->isEnabled())
            box->setFocus();
    }
}

// Holds the timer's lock while draw runs, so the records stay put during drawing. A
// VantrelException ends the drawing quietly, leaving the grid as far as it got, and the lock is
// still released. A return inside draw leaves only draw.
template <class Draw>
void TPracticeScr::UnderTimerLock(Draw draw)
{
    gPracticeTimer.Lock();
    try {
        draw();
    } catch (const VantrelException&) {
    }
    gPracticeTimer.Unlock();
}

void TPracticeScr::RefreshCarsGrid()
{
    CheckOnVisualThread(cSource);
    // The pointer is copied and its mutex released before the timer is locked, so the two locks
    // are not held together here. The copy also keeps the record alive during the drawing.
    std::shared_ptr<const DriverPracticeData> lastPasser;
    {
        std::lock_guard<std::mutex> guard(lastPasserLock);
        lastPasser = pLastPasser;
    }
    UnderTimerLock([&] {
        std::vector<PracticeTimer::Record> ranked;
        gPracticeTimer.GetSortedResults(ranked);
        for (size_t rank = 0; rank < ranked.size(); ++rank) {
            const int row = static_cast<int>(rank) + 1;
            // Rank 10 goes to row 11, which needs 12 rows with the header; the grid grows by that
            // row and its position is filled in.
            if (CarsGrid->RowCount() < row + 1) {
                CarsGrid->SetRowCount(row + 1);
                CarsGrid->SetCell(Col_Pos, row, QString::number(row));
            }
            ShowCarRow(row, *ranked[rank], lastPasser.get());
            KeepComboInStep(*ranked[rank]);
        }
    });
}

void TPracticeScr::ShowCarRow(int row, const DriverPracticeData& record, const DriverPracticeData* lastPasser)
{
    // Compared by address, so the timer must hand out the same object that OnPassing received. A
    // null lastPasser matches no row and is never dereferenced.
    if (&record == lastPasser)
        CarsGrid->HighlightRow(row);
    CarsGrid->SetCell(Col_Driver, row, QText(record.GetName()));
    CarsGrid->SetCell(Col_BestRun, row, QText(record.FormatBestRun()));
    CarsGrid->SetCell(Col_Laps, row, QString::number(record.GetLapCount()));
    CarsGrid->SetCell(Col_Fastest, row, Hundredths(record.GetBestLap()));
    CarsGrid->SetCell(Col_LastRunBest, row, Hundredths(record.GetBestRunLap()));
    CarsGrid->SetCell(Col_Last, row, Hundredths(record.GetLastLap()));
    SetStrengthBar(CarsGrid, Col_Tr, row, record.GetLastPassingByte());
}

// The list is sorted, so an entry added or renamed moves the others: the chosen driver is kept by
// transponder, never by place, or the laps grid would show another driver's laps.
void TPracticeScr::KeepComboInStep(const DriverPracticeData& record)
{
    const uint32_t transponder = record.GetTransponder();
    QString text = QText(record.GetName());
    // Two transponders may share a name. If "Smith" is listed for 101, a record named Smith with
    // 202 becomes "Smith (202)". Later calls build the same text again, so the entry stays stable.
    for (int entry = 0; entry < DriverLapsCombo->count(); ++entry)
        if (DriverLapsCombo->itemText(entry) == text && DriverLapsCombo->itemData(entry).toUInt() != transponder) {
            text += QString(" (%1)").arg(transponder);
            break;
        }
    const int existing = DriverLapsCombo->findData(transponder);
    // Nothing changed for this driver, so the list is left untouched; this runs for every ranked
    // driver at every refresh.
    if (existing >= 0 && DriverLapsCombo->itemText(existing) == text)
        return;
    const QVariant chosen = DriverLapsCombo->currentData();
    // Removing and inserting can move the current index. Unblocked, that would run RefreshLapsGrid
    // in the middle of the change, while RefreshCarsGrid still holds the timer's lock.
    const QSignalBlocker quiet(DriverLapsCombo);
    if (existing >= 0)
        DriverLapsCombo->removeItem(existing);
    // The place is worked out after the removal, so the driver's old entry does not count.
    DriverLapsCombo->insertItem(SortedPlace(DriverLapsCombo, text), text, transponder);
    // With no driver chosen the index is put back to -1, because Qt selects the first item
    // inserted into an empty combo box by itself.
    DriverLapsCombo->setCurrentIndex(chosen.isValid() ? DriverLapsCombo->findData(chosen) : -1);
}

// Redraws all laps of the chosen driver, both on a new choice and after each passing, whoever
// passed. With no choice the grid stays as it is.
void TPracticeScr::RefreshLapsGrid()
{
    CheckOnVisualThread(cSource);
    if (DriverLapsCombo->currentIndex() < 0)
        return;
    const uint32_t transponder = DriverLapsCombo->currentData().toUInt();
    UnderTimerLock([&] {
        PracticeTimer::Record record = gPracticeTimer.FindPracticeData(transponder);
        if (!record)
            return;
        const int laps = record->GetLapCount();
        // Rounds a fifth of the laps up so that five groups hold them all: 52 laps give 10.4 +
        // 0.9999999, cut to 11 rows, while 50 give exactly 10. Fewer laps still use the full
        // visible height, filling the first groups.
        const int rowsPerGroup = std::max(LapsGridVisibleRows(), static_cast<int>(laps * 0.2 + 0.9999999));
        DriverLapsGrid->SetRowCount(rowsPerGroup + 1);
        // Emptied first, as the driver shown before may have had more laps.
        for (int row = 1; row <= rowsPerGroup; ++row)
            for (int col = 0; col < DriverLapsGrid->ColCount(); ++col)
                DriverLapsGrid->SetCell(col, row, QString());
        const QColor plain = palette().color(QPalette::WindowText);
        for (int lap = 0; lap < laps; ++lap) {
            // Laps run down a group, then on to the next. With 11 rows per group, index 25 goes to
            // row 25 % 11 + 1 = 4 and column 25 / 11 * 3 = 6, and is shown as lap 26.
            const int row = lap % rowsPerGroup + 1;
            const int col = lap / rowsPerGroup * cLapGroupWidth;
            const uint32_t time = record->GetLap(static_cast<uint16_t>(lap));
            // Every lap equal to the best is coloured, so ties all show. The plain colour is set
            // explicitly too, so the result does not depend on what the cell held before.
            const QColor colour = time == record->GetBestLap() ? cFastestLapColour : plain;
            DriverLapsGrid->SetCell(col, row, QString::number(lap + 1));
            DriverLapsGrid->SetCell(col + 1, row, Hundredths(time));
            DriverLapsGrid->SetFontColor(col, row, colour);
            DriverLapsGrid->SetFontColor(col + 1, row, colour);
        }
    });
}

void TPracticeScr::ClearGrids()
{
    CheckOnVisualThread(cSource);
    // Rows added for further drivers remain, with their positions, and are filled again by later
    // refreshes.
    for (int row = 1; row < CarsGrid->RowCount(); ++row)
        for (int col = Col_Driver; col < CarsGrid->ColCount(); ++col) {
            CarsGrid->SetCell(col, row, QString());
            CarsGrid->RemoveBarchart(col, row);
        }
    CarsGrid->ClearHighlightedRow();
    // Drops the rows added for long lap lists and goes back to what fits the visible height.
    DriverLapsGrid->SetRowCount(LapsGridVisibleRows() + 1);
    for (int row = 1; row < DriverLapsGrid->RowCount(); ++row)
        for (int col = 0; col < DriverLapsGrid->ColCount(); ++col)
            DriverLapsGrid->SetCell(col, row, QString());
    const QSignalBlocker quiet(DriverLapsCombo);
    // This also drops the choice: KeepComboInStep refills the list with none selected, and the
    // laps grid stays empty until a driver is chosen.
    DriverLapsCombo->clear();
}
