/*
 * Shows the personal-best store on two pages and carries out the operator's changes to it. Showing
 * the screen reloads everything: the track and class lists select the best results, and the
 * current row there selects one driver's results. Cells hold only text, so id lists and a result
 * count kept beside the grids tie row n to entry n - 1 and must change together with the rows. The
 * filling flag keeps the handlers quiet while code changes lists and grids. Commands change the
 * store in memory, update the screen and then save, with store errors shown in a box.
 */
#include "ui/personalbests/TPersonalBestScr.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "output/fields/OutputTarget.h"
#include "output/reports/CellTexts.h"
#include "output/reports/ResultsOutput.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/NumberFunctions.h"
#include "runtime/trace/CheckAssertion.h"
#include "timing/race/MeetingProgression.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/ToolBarButtons.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"
#include "ui/personalbests/TMergePersonalBestDlgs.h"

TPersonalBestScr* pPersonalBestScreen = nullptr;

namespace {

constexpr const char* cSource = "Frames\\PersonalBestFrame";
constexpr int cRowHeight = 16;
// The widths of the two grids' meeting descriptions, before a long one widens them.
constexpr int cMeetingWidth = 150;
constexpr int cDescriptionWidth = 267;

// The result's two cells from column col: best time and best lap.
void ShowResult(TVantrelStringGrid* grid, int col, int row, const BasicResult& result)
{
    grid->SetCell(col, row, QText(result.GetResultText()));
    grid->SetCell(col + 1, row, QText(HundredthsText(static_cast<int32_t>(result.GetBestLap()))));
}

// max(count, 1) data rows, every one of them empty.
void ResetRows(TVantrelStringGrid* grid, size_t count)
{
    // Row 0 is the heading, so 3 entries give 4 rows, and no entries give 2 with row 1 blank.
    // RowCount therefore cannot tell an empty grid from one with a single entry; the id lists and
    // bestResultCount can.
    grid->SetRowCount(static_cast<int>(std::max<size_t>(count, 1)) + 1);
    for (int row = 1; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col)
            grid->SetCell(col, row, QString());
}

}  // namespace

TPersonalBestScr::TPersonalBestScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("PersonalBestScr");
    MakeToolBar();
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->addTab(MakeResultsPage(), "Results");
    PageControl->addTab(MakeOverviewPage(), "Overview");
    PageControl->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addWidget(PageControl, 1);
    // The buttons work only while the screen is shown: OnScreenShown enables them and
    // OnScreenHidden disables them again.
    ToolBar1->setEnabled(false);
    pPersonalBestScreen = this;
}

TPersonalBestScr::~TPersonalBestScr()
{
    if (pPersonalBestScreen == this)
        pPersonalBestScreen = nullptr;
}

void TPersonalBestScr::MakeToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    // The leading :: is needed because the class has its own MakeButton, which would hide the tool
    // bar function of that name.
    PrintBtn = ::MakeButton(ToolBar1, "PrintBtn", "Print", "Prints all Personal Best times");
    SaveAsHtmlBtn = ::MakeButton(ToolBar1, "SaveAsHtmlBtn", "Save As Web", "Save all Personal Best times as HTML");
    AddResultsBtn = ::MakeButton(ToolBar1, "AddResultsBtn", "Add Results", "Adds Personal Best times using current Meeting results");
    ConnectCommand(PrintBtn, [this] { PrintBtnClick(); });
    ConnectCommand(SaveAsHtmlBtn, [this] { SaveAsHtmlBtnClick(); });
    ConnectCommand(AddResultsBtn, [this] { AddResultsBtnClick(); });
}

TVantrelStringGrid* TPersonalBestScr::MakeGrid(QWidget* parent, const char* name, const std::vector<GridColumn>& columns)
{
    auto* grid = new TVantrelStringGrid(parent, name, 0, 1);
    grid->SetColumns(columns);
    // The heading and one blank row, the same shape ResetRows gives an empty grid.
    grid->SetRowCount(2);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(RowHeight(grid, cRowHeight));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->SetHideSelection(false);
    // Taken from the columns as they are now. FitDescriptions raises the maximum again once the
    // descriptions are known, and the driver's grid also gets its minimum lifted.
    grid->setFixedWidth(ScrolledGridWidth(grid));
    return grid;
}

QPushButton* TPersonalBestScr::MakeButton(QWidget* parent, const char* name, const char* caption,
                                          void (TPersonalBestScr::*click)())
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // The member pointer is captured by value, so the handler does not depend on this call's
    // arguments after it returns.
    ConnectCommand(button, [this, click] { (this->*click)(); });
    return button;
}

QWidget* TPersonalBestScr::MakeResultsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("ResultsTab");
    ResultTrackCombo = new QComboBox(page);
    ResultTrackCombo->setObjectName("ResultTrackCombo");
    ResultTrackCombo->setMaxVisibleItems(10);
    ResultClassCombo = new QComboBox(page);
    ResultClassCombo->setObjectName("ResultClassCombo");
    ResultClassCombo->setMaxVisibleItems(12);
    for (QComboBox* combo : {ResultTrackCombo, ResultClassCombo}) {
        combo->setMinimumWidth(180);
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            // Clearing and refilling a combo box also signals an index change. Without the flag,
            // RefreshAll would query the store for half-filled lists.
            if (!filling)
                Guarded([this] { RefreshBestResults(); });
        });
    }
    BestResultGrid = MakeGrid(page, "BestResultGrid",
                              {{"Driver", 119, {cLongestMemberName}}, {"Best Time", 76, {"999 / 9999.99"}},
                               {"Best Lap", 52, {"999.99"}}});
    DriverResultGrid = MakeGrid(page, "DriverResultGrid",
                                {{"Date", 72, {"31/12/2026"}}, {"Meeting", cMeetingWidth}, {"Best Time", 76, {"999 / 9999.99"}},
                                 {"Best Lap", 56, {"999.99"}}});
    // Qt counts the rows below the heading from 0, while the grid's own calls count the heading as
    // row 0. Qt's row 0 is thus row 1 for RefreshDriverResults; -1 means that no cell is current.
    connect(BestResultGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!filling && row >= 0)
            Guarded([this, row] { RefreshDriverResults(row + 1); });
    });

    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel("Track:", page), 0, 0);
    choices->addWidget(ResultTrackCombo, 0, 1);
    choices->addWidget(new QLabel("Class:", page), 1, 0);
    choices->addWidget(ResultClassCombo, 1, 1);
    choices->setColumnStretch(2, 1);
    auto* bestButtons = new QHBoxLayout;
    bestButtons->addWidget(MakeButton(page, "DeleteDriverBtn", "Remove Driver From PBs", &TPersonalBestScr::DeleteDriverBtnClick));
    bestButtons->addWidget(MakeButton(page, "MergeDriversBtn", "Merge Drivers...", &TPersonalBestScr::MergeDriversBtnClick));
    bestButtons->addStretch(1);
    auto* best = new QVBoxLayout;
    best->addLayout(choices);
    best->addWidget(new QLabel("Best Results:", page));
    best->addWidget(BestResultGrid, 1);
    best->addLayout(bestButtons);
    auto* driver = new QVBoxLayout;
    driver->addWidget(new QLabel("Drivers Results:", page));
    driver->addWidget(DriverResultGrid, 1);
    driver->addWidget(MakeButton(page, "DeleteResultBtn", "Delete Result", &TPersonalBestScr::DeleteResultBtnClick), 0,
                      Qt::AlignLeft);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(best);
    layout->addLayout(driver, 1);
    // A driver's results give way where the page lacks the room for all their columns: they scroll sideways.
    DriverResultGrid->setMinimumWidth(0);
    return page;
}

QWidget* TPersonalBestScr::MakeOverviewPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("OverviewTab");
    ClassGrid = MakeGrid(page, "ClassGrid", {{"Class Name", 147}});
    MeetingGrid = MakeGrid(page, "MeetingGrid", {{"Date", 70, {"31/12/2026"}}, {"Description", cDescriptionWidth}});
    auto* classButtons = new QHBoxLayout;
    classButtons->addWidget(MakeButton(page, "DeleteClassBtn", "Remove Class From PBs", &TPersonalBestScr::DeleteClassBtnClick));
    classButtons->addWidget(MakeButton(page, "MergeClassesBtn", "Merge Classes...", &TPersonalBestScr::MergeClassesBtnClick));
    auto* classes = new QVBoxLayout;
    classes->addWidget(new QLabel("PB Classes:", page));
    classes->addWidget(ClassGrid, 1);
    classes->addLayout(classButtons);
    auto* meetings = new QVBoxLayout;
    meetings->addWidget(new QLabel("PB Meetings:", page));
    meetings->addWidget(MeetingGrid, 1);
    meetings->addWidget(MakeButton(page, "DeleteMeetingBtn", "Remove Meeting From PBs", &TPersonalBestScr::DeleteMeetingBtnClick),
                        0, Qt::AlignLeft);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(classes);
    // The meetings take the room a long description needs before any is left over.
    layout->addLayout(meetings, 100);
    layout->addStretch(1);
    return page;
}

void TPersonalBestScr::OnScreenShown()
{
    // The pages are read from the store anew at each showing, so changes made elsewhere in the
    // meantime appear, and both choices go back to the first entry.
    ToolBar1->setEnabled(true);
    Guarded([this] { RefreshAll(); });
}

void TPersonalBestScr::OnScreenHidden()
{
    ToolBar1->setEnabled(false);
}

void TPersonalBestScr::Guarded(const std::function<void()>& action)
{
    // A throw skips the rest of the action, so steps that must not follow a failure belong after
    // the call that can fail. Only VantrelException and its descendants stop here; other
    // exceptions pass on.
    try {
        action();
    } catch (const VantrelException& error) {
        error.Show();
    }
}

bool TPersonalBestScr::Confirmed(const std::string& text)
{
    // Any answer other than Yes counts as a refusal, closing the box included.
    return ShowMessage(text + "\n\n" + "This cannot be undone. Are you sure?", "Are You Sure?", MessageButtons_YesNo,
                       MessageIcon_Question) == cMessageYes;
}

void TPersonalBestScr::SaveStore()
{
    gPersonalBestManager.Save(gSettings.GetPersonalBestsFileName().c_str());
    // Reached only when Save did not throw, so a failed save leaves an earlier store failure
    // standing.
    MeetingProgression::WithdrawStoreFailure();
}

void TPersonalBestScr::RefreshAll()
{
    CheckOnVisualThread(cSource);
    // From here until the flag is cleared, the selection changes below start no refresh; one
    // explicit call at the end loads the results once for the final choice.
    filling = true;
    FillTracks();
    FillClasses();
    FillClassGrid();
    FillMeetingGrid();
    FitDescriptions();
    ResultTrackCombo->setCurrentIndex(0);
    // With no classes the index is -1. TrackAndClass then reports no choice and both result grids
    // stay blank.
    ResultClassCombo->setCurrentIndex(ResultClassCombo->count() > 0 ? 0 : -1);
    filling = false;
    RefreshBestResults();
}

void TPersonalBestScr::FillTracks()
{
    ResultTrackCombo->clear();
    // The track number is kept as item data, and TrackAndClass reads it from there rather than
    // from the position.
    for (int track = 0; track < CPersonalBestManager::cMaxNoOfTracks; ++track)
        ResultTrackCombo->addItem(QText(gSettings.GetTrack(track).name), track);
}

void TPersonalBestScr::FillClasses()
{
    ResultClassCombo->clear();
    for (const CPersonalBestClass& pbClass : gPersonalBestManager.GetClasses())
        ResultClassCombo->addItem(QText(pbClass.GetName()), pbClass.GetId());
}

void TPersonalBestScr::FillClassGrid()
{
    const std::vector<CPersonalBestClass>& classes = gPersonalBestManager.GetClasses();
    ResetRows(ClassGrid, classes.size());
    classIds.clear();
    for (const CPersonalBestClass& pbClass : classes) {
        classIds.push_back(pbClass.GetId());
        // The id is added first, so the size of the list is already the row: the first class makes
        // it 1 and lands in row 1, below the heading. DeleteEntry later finds that id at row - 1.
        ClassGrid->SetCell(0, static_cast<int>(classIds.size()), QText(pbClass.GetName()));
    }
}

void TPersonalBestScr::FillMeetingGrid()
{
    const std::vector<CPersonalBestMeeting>& meetings = gPersonalBestManager.GetMeetings();
    ResetRows(MeetingGrid, meetings.size());
    // Emptied together with the grid; an id left from an earlier filling would make a row delete
    // the wrong meeting.
    meetingIds.clear();
    for (const CPersonalBestMeeting& meeting : meetings) {
        meetingIds.push_back(meeting.GetId());
        const int row = static_cast<int>(meetingIds.size());
        MeetingGrid->SetCell(0, row, QText(meeting.GetDate()));
        MeetingGrid->SetCell(1, row, QText(meeting.GetDescription()));
    }
}

void TPersonalBestScr::FitDescriptions()
{
    QStringList descriptions;
    for (const CPersonalBestMeeting& meeting : gPersonalBestManager.GetMeetings())
        descriptions.append(QText(meeting.GetDescription()));
    // Where the page lacks the room for the widest, the grid scrolls sideways.
    for (const auto& [grid, width] : {std::pair{MeetingGrid, cDescriptionWidth}, std::pair{DriverResultGrid, cMeetingWidth}}) {
        // Column 1 holds the description in both grids. All meetings in the store are measured,
        // not just those of the driver on show, so the width stays the same from one driver to the
        // next.
        grid->FitColWidth(1, width, descriptions);
        // Follows the fitting because the grid's width is worked out from its columns.
        grid->setMaximumWidth(ScrolledGridWidth(grid));
    }
}

bool TPersonalBestScr::TrackAndClass(uint8_t& track, int16_t& classId) const
{
    // On false neither output is written. Callers leave theirs uninitialised, so they must not
    // read them unless the result is true.
    if (ResultTrackCombo->currentIndex() < 0 || ResultClassCombo->currentIndex() < 0)
        return false;
    track = static_cast<uint8_t>(ResultTrackCombo->currentData().toInt());
    classId = static_cast<int16_t>(ResultClassCombo->currentData().toInt());
    return true;
}

void TPersonalBestScr::RefreshBestResults()
{
    CheckOnVisualThread(cSource);
    filling = true;
    // Both grids, the ids and the count are emptied before the store is asked, so without a valid
    // choice nothing of the former track or class remains on screen or can be deleted.
    ResetRows(BestResultGrid, 0);
    ResetRows(DriverResultGrid, 0);
    resultIds.clear();
    bestResultCount = 0;
    uint8_t track;
    int16_t classId;
    if (TrackAndClass(track, classId)) {
        PersonalBestList best;
        gPersonalBestManager.BestResults(track, classId, best);
        // The rows are made to fit first, as each result is then written to index + 1.
        ResetRows(BestResultGrid, best.size());
        bestResultCount = best.size();
        for (size_t index = 0; index < best.size(); ++index) {
            const int row = static_cast<int>(index) + 1;
            BestResultGrid->SetCell(0, row, QText(best[index]->GetDriverName()));
            ShowResult(BestResultGrid, 1, row, *best[index]);
        }
    }
    // Done while filling is still set, so that a change of the current row caused by it would not
    // load a driver's results.
    BestResultGrid->ClearHighlightedRow();
    filling = false;
}

void TPersonalBestScr::RefreshDriverResults(int row)
{
    CheckOnVisualThread(cSource);
    uint8_t track;
    int16_t classId;
    // Row 1 exists even when there are no results: with a count of 0 it fails the test 1 > 0 and
    // is ignored. On return the driver's grid is left as it was, so a caller that wants it empty
    // must clear it first.
    if (row < 1 || row > static_cast<int>(bestResultCount) || !TrackAndClass(track, classId))
        return;
    PersonalBestList results;
    // The name is read back from the cell and used as the key, so the first column must show it
    // unchanged.
    gPersonalBestManager.DriverResults(ModelText(BestResultGrid->Cell(0, row)).c_str(), track, classId, results);
    ResetRows(DriverResultGrid, results.size());
    resultIds.clear();
    for (size_t index = 0; index < results.size(); ++index) {
        const int resultRow = static_cast<int>(index) + 1;
        // Stored before the meeting is looked up. If the meeting is missing the row stays blank,
        // but the ids still line up with the rows and later rows delete the right results.
        resultIds.push_back(results[index]->GetResultId());
        const CPersonalBestMeeting* pMeeting = gPersonalBestManager.FindMeeting(results[index]->GetMeetingId());
        if (!CheckAssertion(pMeeting != nullptr, "pMeeting != NULL", __FILE__, __LINE__))
            continue;
        DriverResultGrid->SetCell(0, resultRow, QText(pMeeting->GetDate()));
        DriverResultGrid->SetCell(1, resultRow, QText(pMeeting->GetDescription()));
        ShowResult(DriverResultGrid, 2, resultRow, *results[index]);
    }
}

int TPersonalBestScr::ChosenRow(const TVantrelStringGrid* grid, size_t count)
{
    const int row = grid->CurrentRow();
    // 0 stands for no choice, since that row is the heading. The count, not RowCount, sets the
    // limit: in an empty grid the blank row 1 is current at most, and 1 <= 0 fails.
    return row >= 1 && row <= static_cast<int>(count) ? row : 0;
}

void TPersonalBestScr::RemoveRow(TVantrelStringGrid* grid, int row)
{
    // Two rows are the heading and the last entry. That entry is blanked instead of deleted,
    // keeping the one blank row of an empty grid; with 3 rows or more the row really goes.
    if (grid->RowCount() > 2) {
        grid->DeleteRow(row);
        return;
    }
    for (int col = 0; col < grid->ColCount(); ++col)
        grid->SetCell(col, row, QString());
}

void TPersonalBestScr::AddResultsBtnClick()
{
    CheckOnVisualThread(cSource);
    Guarded([this] {
        const uint8_t track = gMeeting.GetTrackNumber();
        // Without a meeting there is no track: the store refuses before the flag counts.
        const bool countFinals = gMeeting.IsLoaded() && track < CPersonalBestManager::cMaxNoOfTracks &&
                                 gSettings.GetTrack(track).countFinalsForPBs != 0;
        // The flag was worked out with the track number tested first, so the settings are not
        // asked for a track beyond their range.
        const std::vector<uint16_t> passedOver = gPersonalBestManager.AddMeetingResults(gArchive, gMeeting, countFinals);
        // New results can bring new classes and meetings, so all lists are rebuilt and not just
        // the best results. The screen is refreshed before saving, and an exception in either step
        // also skips the success box.
        RefreshAll();
        SaveStore();
        // The box tells how the meeting's results stand now.
        MeetingProgression::WithdrawPersonalBestsTexts();
        std::string text = "Results added from current meeting";
        if (!passedOver.empty())
            text += "\n\n" + CPersonalBestManager::PassedOverText(passedOver) + ".";
        ShowMessage(text, "Success", MessageButtons_Ok, MessageIcon_Information);
    });
}

bool TPersonalBestScr::Output(uint8_t kind, const std::string& fileName)
{
    std::vector<CPersonalBestResultList> lists;
    // The lists are built from the store at each output, so print and web page cover all of it and
    // not only the track and class on show.
    gPersonalBestManager.BuildResultLists(lists);
    return gResultsOutput.OutputPersonalBests(OutputTarget(kind, fileName.c_str(), 1), lists);
}

void TPersonalBestScr::PrintBtnClick()
{
    CheckOnVisualThread(cSource);
    ShowingOutputErrors([this] { return Output(OutputKind_Printer, ""); });
}

void TPersonalBestScr::SaveAsHtmlBtnClick()
{
    CheckOnVisualThread(cSource);
    const std::string path = ChooseFile(SaveFileRequest("Save As Web", "Web Page (*.htm; *.html)|*.htm;*.html", "htm",
                                                        gSettings.GetWebOutputDirectory()),
                                        this);
    // An empty path means no file was chosen, and nothing is written.
    if (!path.empty())
        ShowingOutputErrors([&] { return Output(OutputKind_Html, path); });
}

// Each change shows on the screen first, then the store is written: a failed save is shown over
// a screen that matches the store as it is in memory.
void TPersonalBestScr::DeleteDriverBtnClick()
{
    CheckOnVisualThread(cSource);
    uint8_t track;
    int16_t classId;
    // Taken before the question is asked; the blank row of an empty grid gives 0 and ends the
    // command without a box.
    const int row = ChosenRow(BestResultGrid, bestResultCount);
    if (row == 0 || !TrackAndClass(track, classId))
        return;
    const std::string name = ModelText(BestResultGrid->Cell(0, row));
    if (!Confirmed("This will delete Personal Best times for '" + name + "' (for this track and class)"))
        return;
    Guarded([&] {
        // The store goes first: if it throws, the rows and the count still match it.
        gPersonalBestManager.DeleteDriver(name.c_str(), track, classId);
        // Removing a row can move the current cell. The handler must not run then, because
        // bestResultCount still includes the deleted driver.
        filling = true;
        RemoveRow(BestResultGrid, row);
        filling = false;
        bestResultCount = bestResultCount > 0 ? bestResultCount - 1 : 0;
        ResetRows(DriverResultGrid, 0);
        resultIds.clear();
        // Loads the results of whichever driver is current now. After the last one was deleted the
        // count is 0, so the call returns at once and the grid cleared above stays blank.
        RefreshDriverResults(BestResultGrid->CurrentRow());
        SaveStore();
    });
}

void TPersonalBestScr::DeleteResultBtnClick()
{
    CheckOnVisualThread(cSource);
    const int row = ChosenRow(DriverResultGrid, resultIds.size());
    if (row == 0 || !Confirmed("This will delete the selected result."))
        return;
    Guarded([&] {
        // Row 1 is the first result, hence row - 1. ChosenRow has kept the row within the list.
        gPersonalBestManager.DeleteResult(resultIds[row - 1]);
        // The id goes together with its row. With ids 5, 6 and 7, deleting row 2 leaves 5 and 7,
        // and row 2 then shows the result of 7.
        resultIds.erase(resultIds.begin() + (row - 1));
        RemoveRow(DriverResultGrid, row);
        SaveStore();
    });
}

void TPersonalBestScr::DeleteClassBtnClick()
{
    // The last two arguments are the column with the name for the question and the store operation
    // to run, which lets classes and meetings share one routine.
    DeleteEntry(ClassGrid, classIds, 0, &CPersonalBestManager::DeleteClass);
}

void TPersonalBestScr::DeleteMeetingBtnClick()
{
    // Column 1, the description, names the meeting; column 0 is its date.
    DeleteEntry(MeetingGrid, meetingIds, 1, &CPersonalBestManager::DeleteMeeting);
}

// A class or a meeting, named in the question by the row's text in nameCol, goes with all its times.
void TPersonalBestScr::DeleteEntry(const TVantrelStringGrid* grid, const std::vector<int16_t>& ids, int nameCol,
                                   void (CPersonalBestManager::*remove)(int16_t id))
{
    CheckOnVisualThread(cSource);
    const int row = ChosenRow(grid, ids.size());
    if (row == 0 ||
        !Confirmed("This will delete all Personal Best times for '" + ModelText(grid->Cell(nameCol, row)) + "'"))
        return;
    Guarded([&] {
        (gPersonalBestManager.*remove)(ids[row - 1]);
        // Rebuilds the id list that ids refers to. The id was handed over by value in the line
        // before, and neither ids nor row may be used after this point.
        RefreshAll();
        SaveStore();
    });
}

void TPersonalBestScr::MergeDriversBtnClick()
{
    RunMergeDialog(MergePersonalBestDriversDlg);
}

void TPersonalBestScr::MergeClassesBtnClick()
{
    RunMergeDialog(MergePersonalBestClassDlg);
}

// The dialog merges by itself; its OK leaves the store to be shown and saved.
void TPersonalBestScr::RunMergeDialog(QDialog* dialog)
{
    CheckOnVisualThread(cSource);
    // The pointer is null while no such dialog exists, and the button then does nothing. A
    // cancelled dialog has merged nothing, so there is nothing to show or save.
    if (dialog && dialog->exec() == QDialog::Accepted)
        Guarded([this] {
            // A merge can remove a class or a driver, so the combo boxes and both pages are filled
            // again before the store is written.
            RefreshAll();
            SaveStore();
        });
}
