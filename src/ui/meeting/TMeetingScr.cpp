/*
 * Edits the meeting's details and class timings, and creates, loads and saves meeting files. An
 * edit goes from its control through Store into gMeeting, and the Update and Fill methods bring
 * the stored values back to the controls. While these write, `filling` is set so that the
 * controls' change signals do not store the values again. The meeting reports through two
 * callbacks when its save state changes and when unsaved changes need a decision. Work on the
 * controls belongs to the user-interface thread.
 */
#include "ui/meeting/TMeetingScr.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "platform/qt/DateField.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/helpers/DurationFunctions.h"
#include "runtime/helpers/FileFunctions.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/threads/VisualThread.h"
#include "timing/race/MeetingProgression.h"
#include "timing/race/PendingRaceOutcome.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/FieldControls.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/SaveNotDone.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/ToolBarButtons.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"
#include "ui/main/MainDlg.h"
#include "ui/meeting/MeetingFileDialogs.h"
#include "ui/meeting/TFinalTieBreakDlg.h"

TMeetingScr* pMeetingScreen = nullptr;

namespace {

constexpr const char* cSource = "Frames\\MeetingFrame";
constexpr int cClassRows = Meeting::cMaxNoOfClasses;
// The only grid column with a list instead of typed text; the grid set-up, the key filter and the
// commit each treat it apart.
constexpr int cStartTypeColumn = 5;
const QColor cPaleGreen(234, 255, 244);

std::string MeetingWord() { return GetRegionString(eRegionString_Meeting); }

QString Term(int term) { return QText(GetRegionString(term)); }

QString Compact(int32_t seconds)
{
    char text[32];
    FormatDuration(text, sizeof text, seconds, 0, true);
    return text;
}

// The meeting itself is in that file, nothing left unsaved; a template written there is not it.
bool MeetingSavedIn(const std::string& path)
{
    // An empty path, from a cancelled chooser or a failed write, counts as not saved.
    return !path.empty() && path == gMeeting.GetFileName() && !gMeeting.IsModified();
}

// A number typed into a rounds, count or gap field, refused before it could be narrowed. The refusal
// is thrown as its own type so that its text survives.
template <class Refusal>
uint8_t TypedByte(long long number, int max, const Refusal& refusal)
{
    // Without this test 300 would be narrowed to 44 and stored as if it had been typed.
    if (number < 0 || number > max)
        throw refusal;
    return static_cast<uint8_t>(number);
}

}

// The order matters: MakeDetails puts the finished tool bar into the layout, MakeGrids adds to
// that layout, and ConnectHandlers needs the controls of all three. The global pointer is set
// last, when the screen is complete.
TMeetingScr::TMeetingScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("MeetingScr");
    MakeToolBar();
    MakeDetails();
    MakeGrids();
    ConnectHandlers();
    DisableControls();
    Meeting::SetSaveStateCallback(&TMeetingScr::OnSaveStateChanged);
    Meeting::SetAskSaveCallback(&TMeetingScr::OnAskSave);
    // The tool bar works only while the screen is shown: OnScreenShown enables it and
    // OnScreenHidden disables it.
    ToolBar1->setEnabled(false);
    pMeetingScreen = this;
}

TMeetingScr::~TMeetingScr()
{
    // The grids' focus goes as the base class deletes them, when this screen is no longer one.
    disconnect(qApp, &QApplication::focusChanged, this, &TMeetingScr::GridFocusChanged);
    // Pointer and callbacks are given up only if they still belong to this screen. The callbacks
    // go too, so the meeting no longer calls into a screen that is gone.
    if (pMeetingScreen == this) {
        pMeetingScreen = nullptr;
        Meeting::SetSaveStateCallback(nullptr);
        Meeting::SetAskSaveCallback(nullptr);
    }
}

void TMeetingScr::MakeToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    // The hints that name the meeting follow the region (UpdateRegionTexts).
    SaveAllBtn = MakeButton(ToolBar1, "SaveAllBtn", "&Save All", "Saves all unsaved data");
    SaveAllBtn->setEnabled(false);
    NewMeetingBtn = MakeButton(ToolBar1, "NewMeetingBtn", "&New", "");
    LoadMeetingBtn = MakeButton(ToolBar1, "LoadMeetingBtn", "&Load", "");
    SaveMeetingBtn = MakeListButton(ToolBar1, "SaveMeetingBtn", "Save", "");
    QMenu* savePopup = SaveMeetingBtn->menu();
    savePopup->setObjectName("SavePopupMenu");
    SavePopupItem = savePopup->addAction("Save");
    SavePopupItem->setEnabled(false);
    QAction* saveAs = savePopup->addAction("Save &As");
    saveAs->setToolTip("Saves the Meeting to a different file");
    TemplateBtn = MakeButton(ToolBar1, "TemplateBtn", "&Template", "");
    // A click opens the menu at once; the button has no command of its own.
    TemplateBtn->setPopupMode(QToolButton::InstantPopup);
    auto* templatePopup = new QMenu(TemplateBtn);
    templatePopup->setObjectName("TemplatePopupMenu");
    QAction* fromTemplate = templatePopup->addAction("New from &Template");
    QAction* saveTemplate = templatePopup->addAction("Save as Template");
    TemplateBtn->setMenu(templatePopup);

    // The redraw after saving brings the file labels up to date, for a file that has just got its
    // first name.
    ConnectCommand(SaveAllBtn, [this] {
        SaveAll();
        UpdateAll();
    });
    ConnectCommand(NewMeetingBtn, [this] { NewMeeting(); });
    ConnectCommand(LoadMeetingBtn, [this] { LoadMeeting(); });
    // The list button reports its click through a handler of its own, so the command is wrapped in
    // RunCommand here.
    SaveMeetingBtn->SetClickHandler([this] { RunCommand([this] { SaveMeeting(); }); });
    ConnectCommand(SavePopupItem, [this] { SaveMeeting(); });
    ConnectCommand(saveAs, [this] { SaveMeetingAs(); });
    ConnectCommand(fromTemplate, [this] { NewFromTemplate(); });
    ConnectCommand(saveTemplate, [this] { SaveAsTemplate(); });

    AddShortcut("New1", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewMeeting(); }, NewMeetingBtn);
    AddShortcut("NewfromTemplate1", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { NewFromTemplate(); }, TemplateBtn);
    AddShortcut("Load1", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { LoadMeeting(); }, LoadMeetingBtn);
    AddShortcut(
        "SaveAll1", QKeySequence(Qt::CTRL | Qt::Key_S),
        [this] {
            SaveAll();
            UpdateAll();
        },
        SaveAllBtn);
    // It has no key of its own; it is kept in a member so that ShowSaveState can switch it with
    // the other save controls.
    SaveMenuItem = AddShortcut("Save1", QKeySequence(), [this] { SaveMeeting(); });
}

void TMeetingScr::MakeDetails()
{
    DatePicker = MakeDateField(this);
    DatePicker->setObjectName("DatePicker");
    DescriptionEdit = new QLineEdit(this);
    DescriptionEdit->setObjectName("DescriptionEdit");
    DescriptionEdit->setMaxLength(64);
    SetEnterRunsExit(DescriptionEdit);
    ArchiveFileEdit = MakeFileLabel(this, "ArchiveFileEdit");
    SelectArchiveBtn = new QPushButton("Change Archive...", this);
    SelectArchiveBtn->setObjectName("SelectArchiveBtn");
    SelectArchiveBtn->setToolTip("Selects an Archive to use for this Meeting");
    ChampFileEdit = MakeFileLabel(this, "ChampFileEdit");
    SelectChampBtn = new QPushButton("Change Champ...", this);
    SelectChampBtn->setObjectName("SelectChampBtn");
    SelectChampBtn->setToolTip("Selects a Championship to use for this Meeting");
    TrackCombo = MakeComboBox(this, "TrackCombo");
    TrackCombo->setMaxVisibleItems(10);

    QualifyingGroup = new QGroupBox("Qualifying", this);
    QualifyingGroup->setObjectName("QualifyingGroup");
    QualRoundsEdit = MakeNumberEdit(QualifyingGroup, "QualRoundsEdit", 2);
    QualResultsBox = MakeComboBox(QualifyingGroup, "QualResultsBox");
    QualCountRoundsEdit = MakeNumberEdit(QualifyingGroup, "QualCountRoundsEdit", 2);
    QualResultsLabel = new QLabel("Qualifying Type:", QualifyingGroup);
    QualCountLabel = new QLabel("Rounds To Count:", QualifyingGroup);
    auto* qualifying = new QGridLayout(QualifyingGroup);
    qualifying->addWidget(new QLabel("Number Of Rounds:", QualifyingGroup), 0, 0);
    qualifying->addWidget(QualRoundsEdit, 0, 1);
    // Each list stands under its label, so that the three groups fit beside each other with their
    // longest items showing.
    qualifying->addWidget(QualResultsLabel, 1, 0);
    qualifying->addWidget(QualResultsBox, 2, 0, 1, 2);
    qualifying->addWidget(QualCountLabel, 3, 0);
    qualifying->addWidget(QualCountRoundsEdit, 3, 1);

    // Made without a title, because its word depends on the region and comes from
    // UpdateRegionTexts.
    FinalsGroup = new QGroupBox(this);
    FinalsGroup->setObjectName("FinalsGroup");
    FinalRoundsEdit = MakeNumberEdit(FinalsGroup, "FinalRoundsEdit", 2);
    FinalCountRoundsEdit = MakeNumberEdit(FinalsGroup, "FinalCountRoundsEdit", 2);
    FinalTieBreakBox = MakeComboBox(FinalsGroup, "FinalTieBreakBox");
    // The first four tie-breaks are listed in order, so an index from 0 to 3 is the stored value.
    // "Other..." follows at index 4, kept in otherTieBreakIndex, and opens the dialog for the
    // rest.
    for (uint8_t tieBreak = 0; tieBreak < 4; ++tieBreak)
        FinalTieBreakBox->addItem(QText(Meeting::GetTieBreakName(tieBreak)));
    FinalTieBreakBox->addItem("Other...");
    otherTieBreakIndex = FinalTieBreakBox->count() - 1;
    FinalCountLabel = new QLabel("Rounds To Count:", FinalsGroup);
    FinalTieBreakLabel = new QLabel("Tie Break:", FinalsGroup);
    auto* finals = new QGridLayout(FinalsGroup);
    finals->addWidget(new QLabel("Number Of Rounds:", FinalsGroup), 0, 0);
    finals->addWidget(FinalRoundsEdit, 0, 1);
    finals->addWidget(FinalCountLabel, 1, 0);
    finals->addWidget(FinalCountRoundsEdit, 1, 1);
    finals->addWidget(FinalTieBreakLabel, 2, 0);
    finals->addWidget(FinalTieBreakBox, 3, 0, 1, 2);

    auto* misc = new QGroupBox("Misc", this);
    misc->setObjectName("MiscGroup");
    InterRoundGapEdit = MakeNumberEdit(misc, "InterRoundGapEdit", 0);
    RulesTypeCombo = MakeComboBox(misc, "RulesTypeCombo");
    auto* miscLayout = new QGridLayout(misc);
    miscLayout->addWidget(new QLabel("Inter-Round Gap:", misc), 0, 0);
    miscLayout->addWidget(InterRoundGapEdit, 0, 1);
    miscLayout->addWidget(new QLabel("Minutes", misc), 0, 2);
    miscLayout->addWidget(new QLabel("Rules:", misc), 1, 0);
    miscLayout->addWidget(RulesTypeCombo, 2, 0, 1, 3);

    auto* details = new QGridLayout;
    details->addWidget(new QLabel("Date:", this), 0, 0);
    details->addWidget(DatePicker, 0, 1);
    details->addWidget(new QLabel("Description:", this), 1, 0);
    details->addWidget(DescriptionEdit, 1, 1, 1, 2);
    details->addWidget(new QLabel("Archive:", this), 2, 0);
    details->addWidget(ArchiveFileEdit, 2, 1);
    details->addWidget(SelectArchiveBtn, 2, 2);
    details->addWidget(new QLabel("Championship:", this), 3, 0);
    details->addWidget(ChampFileEdit, 3, 1);
    details->addWidget(SelectChampBtn, 3, 2);
    details->addWidget(new QLabel("Track:", this), 4, 0);
    details->addWidget(TrackCombo, 4, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(QualifyingGroup);
    groups->addWidget(FinalsGroup);
    groups->addWidget(misc);
    // MakeGrids casts the screen's layout to QVBoxLayout, so this type must stay.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(details);
    layout->addLayout(groups);
}

void TMeetingScr::MakeGrids()
{
    ClassesGrid = new TVantrelStringGrid(this, "ClassesGrid", 0, 1);
    // Each column only as wide as its heading and its longest texts, so that the final lengths fit
    // beside the grid: the class names, a race length, the race gap, minimum lap and last lap as compact
    // durations.
    ClassesGrid->SetColumns({{"Class Name", 0, ClassNamesToFit()},
                             {"Heat Len", 0, cLongestRaceLengths},
                             {"Race Gap", 0, {"1h59m59s"}},
                             {"Min Lap", 0, {"59s"}},
                             {"Last Lap", 0, {"1m59s"}},
                             {"Heat Start Type", 0}});
    // Row 0 holds the headings, so class 0 stands in row 1. The methods below convert with
    // classIndex + 1 and row - 1.
    ClassesGrid->SetRowCount(cClassRows + 1);
    ClassesGrid->SetColCellType(cStartTypeColumn, EGridCellType_Combo);
    // Types 0 and 1 take two neighbouring region strings, starting at
    // eRegionString_StaggeredStart; type 2 is "Rolling". The type number is attached as item data,
    // which UpdateClassTimings selects by and CommitClassCell stores.
    for (int type = 0; type < 3; ++type) {
        const QString item = type < 2 ? Term(eRegionString_StaggeredStart + type) : "Rolling";
        ClassesGrid->AddColComboItem(cStartTypeColumn, item, type);
        ClassesGrid->FitColWidth(cStartTypeColumn, ClassesGrid->ColWidth(cStartTypeColumn), {item});
    }
    AdvancedGrid = new TVantrelStringGrid(this, "AdvancedGrid", 0, 1);
    AdvancedGrid->SetColCount(4);
    AdvancedGrid->SetRowCount(cClassRows + 1);
    AdvancedGrid->setStyleSheet("QTableWidget { background-color: rgb(234, 255, 244); }");
    for (TVantrelStringGrid* grid : {ClassesGrid, AdvancedGrid}) {
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(RowHeight(grid, 16));
        grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Both objects are watched for different events: the grid receives key presses, and its
        // viewport tells of each new cell editor.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        for (int row = 1; row <= cClassRows; ++row)
            for (int col = 0; col < grid->ColCount(); ++col)
                grid->SetCell(col, row, QString());
    }
    ClassesGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ClassesGrid->setTabKeyNavigation(true);
    AdvancedGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // In a window narrower than its largest the final lengths lack the room beside the class grid:
    // they then scroll sideways.
    AdvancedGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AdvancedGridLabel = new QLabel(this);
    AdvancedGridLabel->setObjectName("AdvancedGridLabel");

    auto* grids = new QGridLayout;
    grids->addWidget(new QLabel("Class Details:", this), 0, 0);
    grids->addWidget(AdvancedGridLabel, 0, 1);
    // Each grid stands under its label; the room the final lengths do not need stays at the right.
    grids->addWidget(ClassesGrid, 1, 0, Qt::AlignLeft);
    grids->addWidget(AdvancedGrid, 1, 1, Qt::AlignLeft);
    grids->setColumnStretch(1, 1);
    static_cast<QVBoxLayout*>(layout())->addLayout(grids, 1);
    ClassesGrid->setFixedWidth(GridWidth(ClassesGrid));
    // The minimum height follows the number of rows but stops at 160, so the grids can shrink and
    // scroll in a low window.
    const int height = 16 * (cClassRows + 1) + 8;
    ClassesGrid->setMinimumHeight(std::min(height, 160));
    AdvancedGrid->setMinimumHeight(std::min(height, 160));
    // The class rows stay side by side.
    connect(ClassesGrid->verticalScrollBar(), &QScrollBar::valueChanged, AdvancedGrid->verticalScrollBar(),
            &QScrollBar::setValue);
    // The two connections do not call each other for ever, since a scroll bar emits valueChanged
    // only when its value really changes.
    connect(AdvancedGrid->verticalScrollBar(), &QScrollBar::valueChanged, ClassesGrid->verticalScrollBar(),
            &QScrollBar::setValue);
}

// Change signals also come when the program fills a control. The handlers below therefore leave
// when `filling` is set, or a mere redraw would write to the meeting and mark it as edited.
void TMeetingScr::ConnectHandlers()
{
    connect(qApp, &QApplication::focusChanged, this, &TMeetingScr::GridFocusChanged);
    connect(DatePicker, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!filling)
            Store(DatePicker, [&] { gMeeting.SetDate(MeetingDateText(date).c_str()); }, [this] { UpdateDate(); });
    });
    SetExitHandler(DescriptionEdit, [this](QWidget*) { DescriptionExit(); });
    for (QLineEdit* edit : {QualRoundsEdit, QualCountRoundsEdit, FinalRoundsEdit, FinalCountRoundsEdit, InterRoundGapEdit})
        SetExitHandler(edit, [this, edit](QWidget*) { NumberExit(edit); });
    connect(QualResultsBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index below 0 means that nothing is selected, as when the list is emptied, and is not
        // a value to store.
        if (filling || index < 0)
            return;
        Store(QualResultsBox, [&] { gMeeting.SetQualifyingType(static_cast<uint8_t>(index)); },
              [this] { UpdateQualifyingControls(); });
        // The type decides whether Rounds To Count can be used, so the group is redrawn after an
        // accepted change too.
        UpdateQualifyingControls();
    });
    connect(FinalTieBreakBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling || index < 0)
            return;
        if (index == otherTieBreakIndex) {
            // The dialog stores its own result. UpdateFinalsControls below then sets the box from
            // the meeting, so after Cancel it goes back from "Other..." to what is stored.
            FinalTieBreakDlg->exec();
        } else {
            // A listed choice also clears the second tie-break; a leftover value there would make
            // SelectFinalTieBreak show "Other..." instead of the choice just made.
            Store(FinalTieBreakBox, [&] {
                gMeeting.SetFinalTieBreak1(static_cast<uint8_t>(index));
                gMeeting.SetFinalTieBreak2(0);
            }, [] {});
        }
        UpdateFinalsControls();
    });
    connect(TrackCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The track number comes from the item's data, not its index, because FillTracks leaves
        // out unnamed tracks: with only tracks 0 and 2 named, index 1 is track 2.
        if (!filling && index >= 0)
            Store(TrackCombo, [this] { gMeeting.SetTrackNumber(TrackCombo->currentData().toInt()); },
                  [this] { FillTracks(); });
    });
    connect(RulesTypeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling || index < 0)
            return;
        Store(RulesTypeCombo, [this] { gMeeting.SetRulesType(static_cast<uint8_t>(RulesTypeCombo->currentData().toInt())); },
              [this] { FillRulesTypes(); });
        UpdateFinalsControls();
    });
    ConnectCommand(SelectArchiveBtn, [this] {
        LoadArchiveFromDialog(this);
        UpdateArchiveDetails();
    });
    ConnectCommand(SelectChampBtn, [this] {
        LoadChampionshipFromDialog(this);
        UpdateArchiveDetails();
        UpdateChampionshipDetails();
    });
    // The signal comes for user and program changes alike. The item's position is turned into the
    // grid's own row number, headings included, before it is committed.
    connect(ClassesGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling)
            CommitClassCell(ClassesGrid->GridRow(ClassesGrid->indexFromItem(item)), item->column());
    });
    connect(AdvancedGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling)
            CommitFinalLengthCell(AdvancedGrid->GridRow(AdvancedGrid->indexFromItem(item)), item->column());
    });
}

void TMeetingScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    ToolBar1->setEnabled(true);
    // The region texts come first: they refill the qualifying list, in which UpdateAll then
    // selects the meeting's type.
    UpdateRegionTexts();
    UpdateAll();
    ClassesGrid->scrollToTop();
    AdvancedGrid->scrollToTop();
}

void TMeetingScr::OnScreenHidden() { ToolBar1->setEnabled(false); }

// Sets the words that depend on the region. It ends with `filling` false instead of restoring the
// former value, so it must not be called from within another method's filling.
void TMeetingScr::UpdateRegionTexts()
{
    const QString word = QText(MeetingWord());
    NewMeetingBtn->setToolTip("Creates a new " + word);
    LoadMeetingBtn->setToolTip("Loads an existing " + word + " from a file");
    SaveMeetingBtn->setToolTip("Saves the current " + word);
    TemplateBtn->setToolTip("Creates a new " + word + " using an existing Template");
    // Emptying and refilling the list changes its index, which would otherwise be stored as a new
    // qualifying type.
    filling = true;
    const int type = QualResultsBox->currentIndex();
    QualResultsBox->clear();
    QualResultsBox->addItems({Term(eRegionString_FastestTimeQualifying), Term(eRegionString_PointsQualifying), "Fastest Lap"});
    // The selection is carried over the refill. On the first call the list was empty and its index
    // -1, which becomes 0.
    QualResultsBox->setCurrentIndex(std::max(type, 0));
    filling = false;
    FinalsGroup->setTitle(Term(eRegionString_Finals));
    AdvancedGridLabel->setText(Term(eRegionString_Final) + " Lengths:");
    // The fourth column holds one length for the D final and those after it, so the four headings
    // match the four stored lengths.
    const char* letters[] = {"A ", "B ", "C ", "D-Z "};
    for (int col = 0; col < 4; ++col) {
        AdvancedGrid->SetCell(col, 0, letters[col] + Term(eRegionString_Final));
        AdvancedGrid->FitColWidth(col, 0, cLongestRaceLengths);
    }
    AdvancedGrid->setMaximumWidth(ScrolledGridWidth(AdvancedGrid));
}

// Brings the whole screen in line with the meeting. A hidden screen is skipped, since
// OnScreenShown calls this when it appears.
void TMeetingScr::UpdateAll()
{
    if (!isVisible())
        return;
    CheckOnVisualThread(cSource);
    // General enabling comes first; UpdateQualifyingControls and UpdateFinalsControls then settle
    // the fields that depend on the round counts.
    gMeeting.IsLoaded() ? EnableControls() : DisableControls();
    SetMainCaption(window(), gMeeting.GetDescription());
    filling = true;
    UpdateDate();
    DescriptionEdit->setText(QText(gMeeting.GetDescription()));
    QualRoundsEdit->setText(QString::number(gMeeting.GetQualifyingRounds()));
    FinalRoundsEdit->setText(QString::number(gMeeting.GetFinalRounds()));
    InterRoundGapEdit->setText(QString::number(gMeeting.GetInterRoundGap()));
    // Cleared before the calls below, which set the flag for themselves where they need it and
    // restore what they found.
    filling = false;
    UpdateArchiveDetails();
    UpdateChampionshipDetails();
    UpdateQualifyingControls();
    UpdateFinalsControls();
    UpdateClassTimings();
    FillTracks();
    FillRulesTypes();
    ShowSaveState(!gMeeting.IsModified());
}

// An empty or unreadable date shows as today, but because `filling` is set today's date is not
// stored in the meeting. The former flag is restored, as the call may come from within UpdateAll's
// own filling.
void TMeetingScr::UpdateDate()
{
    const bool wasFilling = filling;
    filling = true;
    std::string text = gMeeting.GetDate();
    std::replace(text.begin(), text.end(), '-', '/');
    const QDate stored = text.empty() ? QDate() : ReadMeetingDate(text);
    DatePicker->setDate(stored.isValid() ? stored : QDate::currentDate());
    filling = wasFilling;
}

void TMeetingScr::UpdateArchiveDetails()
{
    // Three cases: a file shows as its name without extension, a loaded archive that has no file
    // name as unsaved, and anything else as an empty field.
    if (gMeeting.HasArchiveFile())
        ArchiveFileEdit->setText(QText(StripExtension(gMeeting.GetArchiveFileName())));
    else if (gMeeting.IsLoaded() && gArchive.IsLoaded() && !gArchive.HasFileName())
        ArchiveFileEdit->setText("[New Archive - Unsaved]");
    else
        ArchiveFileEdit->clear();
    const bool wasFilling = filling;
    filling = true;
    // The class names belong to the archive, not to the meeting, so a newly chosen archive changes
    // the first column of the grid.
    for (int row = 1; row <= cClassRows; ++row)
        ClassesGrid->SetCell(0, row, QText(gArchive.GetClassName(static_cast<uint8_t>(row - 1))));
    filling = wasFilling;
    FitClassNames();
}

// The grid has a fixed width and no horizontal scroll bar, so its width must follow the name
// column or the last columns would be cut off.
void TMeetingScr::FitClassNames()
{
    ClassesGrid->FitColWidth(0, 0, ClassNamesToFit());
    ClassesGrid->setFixedWidth(GridWidth(ClassesGrid));
}

// Follows the same three cases as the archive's field.
void TMeetingScr::UpdateChampionshipDetails()
{
    if (gMeeting.HasChampionshipFile())
        ChampFileEdit->setText(QText(StripExtension(gMeeting.GetChampionshipFileName())));
    else if (gMeeting.IsLoaded() && gChampionship.IsLoaded() && !gChampionship.HasFileName())
        ChampFileEdit->setText("[New Championship - Unsaved]");
    else
        ChampFileEdit->clear();
}

// With no qualifying rounds, both the type and the count are greyed. With three rounds the type
// can be chosen, and the count opens only for points qualifying.
void TMeetingScr::UpdateQualifyingControls()
{
    const bool rounds = gMeeting.GetQualifyingRounds() > 0;
    const bool counting = rounds && gMeeting.GetQualifyingType() == QualifyingType_Points;
    QualResultsLabel->setEnabled(rounds);
    rounds ? EnableControl(QualResultsBox) : DisableControl(QualResultsBox);
    QualCountLabel->setEnabled(counting);
    counting ? EnableControl(QualCountRoundsEdit) : DisableControl(QualCountRoundsEdit);
    const bool wasFilling = filling;
    filling = true;
    QualCountRoundsEdit->setText(QString::number(gMeeting.GetQualifyingRoundsToCount()));
    QualResultsBox->setCurrentIndex(gMeeting.GetQualifyingType());
    filling = wasFilling;
}

// The count and the tie-break need at least two final rounds in a loaded meeting. With fewer they
// are greyed and the tie-break box is left blank, at index -1.
void TMeetingScr::UpdateFinalsControls()
{
    const bool wasFilling = filling;
    filling = true;
    FinalCountRoundsEdit->setText(QString::number(gMeeting.GetFinalRoundsToCount()));
    const bool legs = gMeeting.GetFinalRounds() >= 2 && gMeeting.IsLoaded();
    for (QLabel* label : {FinalCountLabel, FinalTieBreakLabel})
        label->setEnabled(legs);
    for (QWidget* control : std::initializer_list<QWidget*>{FinalCountRoundsEdit, FinalTieBreakBox})
        legs ? EnableControl(control) : DisableControl(control);
    if (legs)
        SelectFinalTieBreak();
    else
        FinalTieBreakBox->setCurrentIndex(-1);
    filling = wasFilling;
}

void TMeetingScr::SelectFinalTieBreak()
{
    const uint8_t first = gMeeting.GetFinalTieBreak1();
    // The box can show a single listed tie-break only. A first of 2 with a second of 0 selects
    // index 2; a first of 2 with a second of 1, or a first of 5, selects "Other...".
    const bool listed = first < otherTieBreakIndex && gMeeting.GetFinalTieBreak2() == 0;
    FinalTieBreakBox->setCurrentIndex(listed ? first : otherTieBreakIndex);
}

// Writes cells without setting `filling`, so the caller must have set it; otherwise each cell
// written would be committed as an edit.
void TMeetingScr::UpdateRaceLengths(int classIndex)
{
    const ClassTiming& timing = gMeeting.GetClassTiming(static_cast<uint8_t>(classIndex));
    const int row = classIndex + 1;
    ClassesGrid->SetCell(1, row, QText(timing.GetHeatLength().GetText()));
    const RaceDuration* finals[] = {&timing.GetFinalALength(), &timing.GetFinalBLength(), &timing.GetFinalCLength(),
                                    &timing.GetFinalDLength()};
    // The order A, B, C, D is the column order, and the setters in CommitFinalLengthCell must keep
    // to it.
    for (int col = 0; col < 4; ++col)
        AdvancedGrid->SetCell(col, row, QText(finals[col]->GetText()));
}

// Rewrites the timings of each class from the meeting. This also replaces what was typed by the
// stored value in its usual form, and a refused entry by the old value.
void TMeetingScr::UpdateClassTimings()
{
    const bool wasFilling = filling;
    filling = true;
    for (int classIndex = 0; classIndex < cClassRows; ++classIndex) {
        const ClassTiming& timing = gMeeting.GetClassTiming(static_cast<uint8_t>(classIndex));
        const int row = classIndex + 1;
        UpdateRaceLengths(classIndex);
        ClassesGrid->SetCell(2, row, Compact(timing.GetRaceGap()));
        ClassesGrid->SetCell(3, row, Compact(timing.GetMinLap()));
        ClassesGrid->SetCell(4, row, Compact(timing.GetLastLap()));
        ClassesGrid->SelectComboItemWithItemData(cStartTypeColumn, row, timing.GetHeatStartType());
    }
    filling = wasFilling;
}

void TMeetingScr::FillTracks()
{
    const bool wasFilling = filling;
    filling = true;
    TrackCombo->clear();
    for (int track = 0; track < Meeting::cMaxNoOfTracks; ++track) {
        const Track stored = gSettings.GetTrack(track);
        if (stored.name[0] != 0)
            TrackCombo->addItem(QText(stored.name), track);
    }
    // When the meeting's track has no name in the settings, findData gives -1 and the box shows
    // nothing; the stored number stays as it is.
    TrackCombo->setCurrentIndex(TrackCombo->findData(gMeeting.GetTrackNumber()));
    filling = wasFilling;
}

// The shared function of the same name does the filling; the leading "::" picks it instead of this
// method, which would call itself. This method adds the `filling` guard.
void TMeetingScr::FillRulesTypes()
{
    const bool wasFilling = filling;
    filling = true;
    ::FillRulesTypes(RulesTypeCombo, gMeeting.GetRulesType());
    filling = wasFilling;
}

// Handles the controls that depend only on a meeting being loaded. The qualifying type, both
// counts and the tie-break also depend on the rounds and are left to the two methods for those
// groups.
void TMeetingScr::SetControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{DatePicker, DescriptionEdit, QualRoundsEdit, FinalRoundsEdit,
                                                            InterRoundGapEdit, TrackCombo, RulesTypeCombo})
        enabled ? EnableControl(control) : DisableControl(control);
    for (QWidget* control : std::initializer_list<QWidget*>{ClassesGrid, AdvancedGrid, ArchiveFileEdit, ChampFileEdit,
                                                            SelectArchiveBtn, SelectChampBtn, SaveMeetingBtn})
        control->setEnabled(enabled);
}

void TMeetingScr::EnableControls()
{
    SetControlsEnabled(true);
    // A redraw through UpdateAll thus also moves the focus to the description when a meeting is
    // loaded.
    if (isVisible())
        DescriptionEdit->setFocus();
}

// The four controls that SetControlsEnabled leaves out are greyed here as well, since without a
// meeting no round count can open them.
void TMeetingScr::DisableControls()
{
    SetControlsEnabled(false);
    for (QWidget* control : std::initializer_list<QWidget*>{QualResultsBox, QualCountRoundsEdit, FinalCountRoundsEdit,
                                                            FinalTieBreakBox})
        DisableControl(control);
}

// Runs one change to the model and shows its refusal. Both functions have run by the time it
// returns, so callers may capture their locals by reference. Exceptions other than
// VantrelException pass through.
void TMeetingScr::Store(QWidget* control, const std::function<void()>& store, const std::function<void()>& restore)
{
    try {
        store();
    } catch (const VantrelException& e) {
        e.Show();
        // Tested after the message, which may have been open for a while: a control that is hidden
        // or greyed by now must not get the focus back.
        if (isVisible() && control->isVisible() && control->isEnabled()) {
            restore();
            control->setFocus();
        }
    }
}

void TMeetingScr::DescriptionExit()
{
    CheckOnVisualThread(cSource);
    const std::string text = CapitaliseWords(ModelText(DescriptionEdit->text()));
    // The capitalised text goes into the field before it is stored. Nothing is restored after a
    // refusal, so the words stay there to be corrected.
    DescriptionEdit->setText(QText(text));
    Store(DescriptionEdit, [&] { gMeeting.SetDescription(text.c_str()); }, [] {});
    // The caption is read back from the meeting, so after a refusal it keeps the stored
    // description.
    SetMainCaption(window(), gMeeting.GetDescription());
}

void TMeetingScr::NumberExit(QLineEdit* edit)
{
    CheckOnVisualThread(cSource);
    // A field left while the program fills the controls, or without a meeting, has nothing to
    // store.
    if (filling || !gMeeting.IsLoaded())
        return;
    const std::optional<long long> typed = WholeNumber(edit->text());
    // Shows all the round fields again, not just the one left, because a new number of rounds also
    // decides which other fields are open.
    const auto showStored = [this] {
        filling = true;
        QualRoundsEdit->setText(QString::number(gMeeting.GetQualifyingRounds()));
        FinalRoundsEdit->setText(QString::number(gMeeting.GetFinalRounds()));
        InterRoundGapEdit->setText(QString::number(gMeeting.GetInterRoundGap()));
        filling = false;
        UpdateQualifyingControls();
        UpdateFinalsControls();
    };
    Store(edit, [&] {
        const bool rounds = edit == QualRoundsEdit || edit == FinalRoundsEdit;
        // An emptied rounds field changes nothing; an emptied count or gap is 0.
        if (!typed && rounds)
            return;
        const long long number = typed.value_or(0);
        // The refusal's text takes a 32-bit number, so a very long entry is limited for display;
        // TypedByte still tests the full number.
        const int32_t shown = Clamped32(number);
        if (edit == QualRoundsEdit)
            gMeeting.SetQualifyingRounds(TypedByte(number, 255, TooManyRoundsException(Meeting::cMaxNoOfMeetingRounds)));
        else if (edit == FinalRoundsEdit)
            gMeeting.SetFinalRounds(TypedByte(number, 255, TooManyRoundsException(Meeting::cMaxNoOfMeetingRounds)));
        else if (edit == QualCountRoundsEdit)
            gMeeting.SetQualifyingRoundsToCount(TypedByte(number, 255, InvalidValueException("number of rounds", shown)));
        else if (edit == FinalCountRoundsEdit)
            gMeeting.SetFinalRoundsToCount(TypedByte(number, 255, InvalidValueException("number of rounds", shown)));
        else
            gMeeting.SetInterRoundGap(
                TypedByte(number, Meeting::cMaxInterRoundGap, InvalidValueException("Inter-Round Gap", shown)));
    }, showStored);
    // Needed after success as well: it puts the stored number in place of an emptied or oddly
    // typed entry.
    showStored();
}

// Stores one cell of the class grid, with the column choosing the value. Whatever happens, the
// timing cells are then written again from the meeting, so the grid shows what is stored.
void TMeetingScr::CommitClassCell(int row, int col)
{
    // A box shown here takes the focus, and the grid's editor commits again then: one box.
    if (committing)
        return;
    // The heading row gives -1 and is left out, as is a row beyond the last class.
    const int classIndex = row - 1;
    if (classIndex < 0 || classIndex >= cClassRows)
        return;
    committing = true;
    const QString text = ClassesGrid->Cell(col, row);
    const std::string typed = ModelText(text);
    Store(ClassesGrid, [&] {
        ClassTiming& timing = gMeeting.GetClassTiming(static_cast<uint8_t>(classIndex));
        switch (col) {
        case 0: {
            const std::string name = CapitaliseWords(typed);
            // The capitalised name is written back to the cell being committed, and the flag keeps
            // that from counting as another edit.
            filling = true;
            ClassesGrid->SetCell(0, row, QText(name));
            filling = false;
            // Column 0 goes to the archive; the other columns go to the meeting's timing of the
            // class.
            gArchive.GetClass(static_cast<uint8_t>(classIndex)).Set(name.c_str());
            FitClassNames();
            break;
        }
        case 1:
            timing.SetHeatLength(RaceDuration::FromText(typed.c_str()));
            break;
        case 2: {
            const int32_t seconds = ParseDuration(typed.c_str(), 45, 0);
            // Tested before the setter is called, as the gap must fit 16 bits: 65535 seconds, a
            // little over 18 hours, is the most.
            if (seconds > UINT16_MAX)
                throw InvalidTimeException(seconds);
            timing.SetRaceGap(seconds);
            break;
        }
        case 3:
        case 4: {
            const int32_t seconds = ParseDuration(typed.c_str(), 0, 0);
            // Both lap times must fit one byte: 255 seconds, or 4m15s, is accepted and 256 is
            // refused.
            if (seconds > UINT8_MAX)
                throw InvalidTimeException(seconds);
            col == 3 ? timing.SetMinLap(seconds) : timing.SetLastLap(seconds);
            break;
        }
        case cStartTypeColumn:
            // Takes the item's data, the start type number, and not the text, which differs by
            // region.
            timing.SetHeatStartType(static_cast<uint8_t>(ClassesGrid->GetComboSelectedItemData(col, row)));
            break;
        }
    }, [] {});
    UpdateClassTimings();
    committing = false;
}

void TMeetingScr::CommitFinalLengthCell(int row, int col)
{
    // The same guard as in CommitClassCell: a message shown by Store moves the focus, and the
    // editor would commit a second time.
    if (committing)
        return;
    const int classIndex = row - 1;
    if (classIndex < 0 || classIndex >= cClassRows)
        return;
    committing = true;
    const std::string typed = ModelText(AdvancedGrid->Cell(col, row));
    Store(AdvancedGrid, [&] {
        ClassTiming& timing = gMeeting.GetClassTiming(static_cast<uint8_t>(classIndex));
        const RaceDuration length = RaceDuration::FromText(typed.c_str());
        // The column picks the setter, 0 for the A final up to 3 for the last column, and so must
        // stay below 4.
        void (ClassTiming::*setters[])(const RaceDuration&) = {&ClassTiming::SetFinalALength, &ClassTiming::SetFinalBLength,
                                                               &ClassTiming::SetFinalCLength, &ClassTiming::SetFinalDLength};
        (timing.*setters[col])(length);
    }, [] {});
    // UpdateRaceLengths expects the flag to be set. Only the edited class is redrawn, with the
    // stored length in place of the typed text.
    filling = true;
    UpdateRaceLengths(classIndex);
    filling = false;
    committing = false;
}

// Walks through the classes across both grids: from class row 3 to final lengths row 3, then to
// class row 4. After the last row it starts again at row 1.
void TMeetingScr::CtrlTab(TVantrelStringGrid* from)
{
    // Read before the edit is committed and the focus moves. The heading row, or no current row,
    // counts as row 1.
    const int row = std::max(from->CurrentRow(), 1);
    // An open editor is committed before the focus leaves, so the typed text is stored from the
    // grid it was typed in.
    CommitEdit();
    if (from == ClassesGrid) {
        AdvancedGrid->setFocus();
        AdvancedGrid->SetCurrentCell(0, row);
    } else {
        ClassesGrid->setFocus();
        ClassesGrid->SetCurrentCell(0, row >= cClassRows ? 1 : row + 1);
    }
}

// Decides which keys a cell takes. The caller passes only a grid or one of its cell editors, so
// GridOf finds a grid here.
void TMeetingScr::GridKeyFilter(QObject* watched, QEvent* event, bool& swallow)
{
    auto* key = static_cast<QKeyEvent*>(event);
    TVantrelStringGrid* grid = GridOf(watched);
    if (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier)) {
        CtrlTab(grid);
        swallow = true;
        return;
    }
    const QString text = key->text();
    // Arrows, Return and other keys without a printable character keep their usual work in the
    // grid.
    if (text.isEmpty() || !text[0].isPrint())
        return;
    const int col = grid->CurrentCol();
    // Class names may hold any character.
    if (grid == ClassesGrid && col == 0)
        return;
    // The start type is chosen from its list, so typed characters are dropped.
    if (grid == ClassesGrid && col == cStartTypeColumn) {
        swallow = true;
        return;
    }
    // The remaining columns hold durations and race lengths: numeric keys and the letters h, m, s
    // and l pass in either case, and others are swallowed.
    swallow = !IsNumericKey(*key) && !QString("hmslHMSL").contains(text[0]);
}

// Finds the grid that an object is or lies in. Cell editors are children of the viewport and so
// count as inside; null and widgets elsewhere give null.
TVantrelStringGrid* TMeetingScr::GridOf(QObject* object) const
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    for (TVantrelStringGrid* grid : {ClassesGrid, AdvancedGrid})
        if (widget == grid || grid->isAncestorOf(widget))
            return grid;
    return nullptr;
}

// The hint stands while a grid or its own cell editor has the focus.
void TMeetingScr::GridFocusChanged(QWidget* old, QWidget* now)
{
    TVantrelStringGrid* from = GridOf(old);
    TVantrelStringGrid* to = GridOf(now);
    // Moving between a grid and its own editor, or between two widgets outside the grids, gives
    // the same answer twice and leaves the hint alone.
    if (from == to || !MainDlg)
        return;
    if (to == ClassesGrid)
        MainDlg->SetScreenStatusText(
            ("Press Ctrl+Tab to move to " + std::string(GetRegionString(eRegionString_Final)) + " Lengths").c_str());
    else if (to == AdvancedGrid)
        MainDlg->SetScreenStatusText("Press Ctrl+Tab to move to Class Details");
    else
        MainDlg->SetScreenStatusText("");
}

bool TMeetingScr::eventFilter(QObject* watched, QEvent* event)
{
    const bool inGrid = watched == ClassesGrid || watched == AdvancedGrid;
    const bool inViewport = watched == ClassesGrid->viewport() || watched == AdvancedGrid->viewport();
    if (inViewport && event->type() == QEvent::ChildPolished) {
        // Each cell editor takes the grid's key rules too: only once it is polished is it built as
        // a line edit (when added, it is still being constructed).
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            editor->installEventFilter(this);
    }
    // Other line edits that reach this filter are told apart by their parents: only those inside a
    // grid's viewport are cell editors.
    const bool inEditor = qobject_cast<QLineEdit*>(watched) &&
                          (ClassesGrid->viewport()->isAncestorOf(static_cast<QWidget*>(watched)) ||
                           AdvancedGrid->viewport()->isAncestorOf(static_cast<QWidget*>(watched)));
    if ((inGrid || inEditor) && event->type() == QEvent::KeyPress) {
        bool swallow = false;
        GridKeyFilter(watched, event, swallow);
        // A swallowed key ends here and reaches neither the editor nor the grid.
        if (swallow)
            return true;
    }
    return TVantrelBaseScr::eventFilter(watched, event);
}

// Returns the chosen path, or an empty one when nothing was chosen. The driver lists are offered
// for loading only, after the two kinds that can also be saved.
std::string TMeetingScr::ChooseMeetingFile(bool save, bool isTemplate)
{
    const std::string word = MeetingWord();
    const std::string title = (save ? "Save " : "Load ") + word;
    std::string filter = "Vantrel " + word + " (*.kmt)|*.kmt|Vantrel " + word + " Template (*.ktp)|*.ktp";
    if (!save)
        filter += "|CSV Driver List (*.csv)|*.csv|BRCA Driver List (*.brca)|*.brca";
    const std::string folder = gSettings.GetDataDirectory();
    FileChooserRequest request =
        save ? SaveFileRequest(title, filter, "kmt", folder) : OpenFileRequest(title, filter, "kmt", folder);
    // Counted from 1 in the order of the filter text: 1 is the meeting, 2 the template.
    request.filterIndex = isTemplate ? 2 : 1;
    // A template does not start from the meeting's own file, so that file's name is not offered
    // for it.
    if (!isTemplate && gMeeting.HasFileName())
        request.startFile = gMeeting.GetFileName();
    return ChooseFile(request, this);
}

void TMeetingScr::NewMeeting()
{
    CheckOnVisualThread(cSource);
    // When TellFirst returns true the command stops before the meeting is touched; loading and
    // templates ask the same.
    if (PendingRaceOutcome::TellFirst())
        return;
    try {
        gMeeting.New(false);
        // Reached only when New did not throw, so the texts of a meeting that is kept also stay.
        MeetingProgression::WithdrawPersonalBestsTexts();
    } catch (const VantrelException& e) {
        e.Show();
    }
    // Runs after a failure too, so the screen shows whichever meeting is now in place.
    UpdateAll();
}

void TMeetingScr::NewFromTemplate()
{
    if (PendingRaceOutcome::TellFirst())
        return;
    const std::string path = ChooseMeetingFile(false, true);
    // A template takes the same path as a meeting file; LoadFile goes by the file name's extension
    // and not by the command.
    if (!path.empty())
        LoadFile(path);
}

void TMeetingScr::LoadMeeting()
{
    if (PendingRaceOutcome::TellFirst())
        return;
    const std::string path = ChooseMeetingFile(false, false);
    if (!path.empty())
        LoadFile(path);
}

void TMeetingScr::LoadFile(const std::string& path)
{
    CheckOnVisualThread(cSource);
    // Lower case, so that a name ending in ".CSV" also counts as a driver list.
    const QString extension = QString::fromStdString(FileExtension(path.c_str())).toLower();
    const bool driverList = extension == "csv" || extension == "brca";
    try {
        MeetingFile::Load(gMeeting, path.c_str(), driverList ? 0 : 255);
        // A driver list books into the open meeting; a meeting or template takes its place.
        if (!driverList)
            MeetingProgression::WithdrawPersonalBestsTexts();
        UpdateAll();
    } catch (const VantrelException& e) {
        // Redrawn before the message opens, so that behind it the screen already shows the state
        // the failed load left.
        UpdateAll();
        e.Show();
    }
}

// Returns true only when the meeting itself is in its file. OnAskSave relies on this to decide
// whether the caller may go on.
bool TMeetingScr::SaveMeeting()
{
    CheckOnVisualThread(cSource);
    try {
        MeetingFile::Save(gMeeting);
        return true;
    } catch (const VantrelException& e) {
        // A missing file name is not an error here but leads to the file chooser below; other
        // failures are shown and end the save.
        if (e.GetType() != MessageCode_NoFileName) {
            e.Show();
            return false;
        }
    }
    // The meeting has no file yet. A template named in its place is written as named, but it holds
    // none of the day's drivers or results: the close, New or Load that asked must not drop them.
    const std::string path = WriteChosenFile(false);
    if (MeetingSavedIn(path))
        return true;
    // An empty path means that the chooser was cancelled or the error already shown, so there is
    // nothing more to tell.
    if (!path.empty())
        ShowMessage("The template is saved, but not the " + MeetingWord() +
                        ": a template keeps no drivers, races or results.",
                    "Information", MessageButtons_Ok, MessageIcon_Information);
    return false;
}

bool TMeetingScr::SaveMeetingAs() { return MeetingSavedIn(WriteChosenFile(false)); }

void TMeetingScr::SaveAsTemplate() { WriteChosenFile(true); }

// An empty result covers three cases: no meeting loaded, the chooser cancelled, or a failed write
// whose error has been shown. isTemplate only presets the chooser; what is written goes by the
// path the user picks.
std::string TMeetingScr::WriteChosenFile(bool isTemplate)
{
    CheckOnVisualThread(cSource);
    if (!gMeeting.IsLoaded())
        return "";
    const std::string path = ChooseMeetingFile(true, isTemplate);
    if (path.empty())
        return "";
    try {
        MeetingFile::SaveAs(gMeeting, path.c_str());
    } catch (const VantrelException& e) {
        e.Show();
        return "";
    }
    return path;
}

// Keeps three controls in step with the meeting: the menu entry, the popup's entry and the Save
// button. Save All depends on the archive and championship too and is left to
// UpdateSaveAllButtons.
void TMeetingScr::ShowSaveState(bool saved)
{
    SaveMenuItem->setEnabled(!saved);
    SavePopupItem->setEnabled(!saved);
    saved ? SaveMeetingBtn->Grey() : SaveMeetingBtn->Ungrey();
}

void TMeetingScr::OnSaveStateChanged(bool saved)
{
    // A heat's results that its end could not save are in the file now, or gone with the meeting.
    if (saved)
        StatusMessageSink::ShowNotice("");
    // The change may be reported from another thread, so the controls are set in a posted call.
    // The pointer is tested again there, as the screen may be gone by then.
    if (pMeetingScreen)
        VisualThread::Post([saved] {
            if (pMeetingScreen)
                pMeetingScreen->ShowSaveState(saved);
        });
    if (MainDlg)
        MainDlg->UpdateSaveAllButtons();
}

// The return tells the meeting that it may go on; an exception stops it. Answering No lets the
// changes go, and without a meeting screen no question is asked.
void TMeetingScr::OnAskSave()
{
    if (!pMeetingScreen)
        return;
    CheckOnVisualThread(cSource);
    const std::string text = "Save the current " + MeetingWord() + "?";
    if (ShowMessage(text, "Confirm", MessageButtons_YesNo, MessageIcon_Question) != cMessageYes)
        return;
    // The changes are not dropped while they are not saved.
    if (!pMeetingScreen->SaveMeeting())
        throw SaveNotDone();
}
