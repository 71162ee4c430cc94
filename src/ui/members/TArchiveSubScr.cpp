/*
 * Shows one archive member for editing and, in meeting mode, the same person's meeting entry. The
 * pair archiveNumber and newMember says which state holds: 0 means searching, a number with
 * newMember set means an entry that lives in the controls until AddMember, and a number without it
 * means a stored member. Handlers ask StoredMember() before writing, so edits to a stored member
 * reach gArchive as a field is left or a choice is made, while those to a new one wait. The
 * filling flag keeps the boxes' change handlers quiet while code, not the user, sets them. Changes
 * to the meeting entry go to gMeeting, and the owner hears of selections and edits through
 * callbacks.
 */
#include "ui/members/TArchiveSubScr.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "runtime/helpers/TextFunctions.h"
#include "ui/kit/ClassNameList.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/FieldControls.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VisualCheck.h"
#include "ui/members/TMemberSelectDlg.h"
#include "ui/transponders/TTransponderSelectDlg.h"

namespace {

constexpr const char* cSource = "Frames\\ArchiveSubFrame";
// Doubles as a marker: while the search field still holds exactly this text, a click selects all
// of it and NewMember does not take it for a name.
const QString cPrompt = "Enter name or number";
// The sizes in the font of 96 dpi: the heading 8 pixels from the top, the search field 4 below it and
// the columns 26 below that; a label 16 pixels high, its control 22 high below it, 14 to the next
// label; Paid and Exclude 20 high, 22 apart, 10 above the next label; columns of 150 and 110 pixels,
// 10 apart; the crystal list of four columns and four rows of 16.
constexpr int cTop = 8;
constexpr int cSearchGap = 4;
constexpr int cColumnsGap = 26;
constexpr int cLabelHeight = 16;
constexpr int cControlHeight = 22;
constexpr int cFieldGap = 14;
constexpr int cCheckHeight = 20;
constexpr int cCheckPitch = 22;
constexpr int cCheckGap = 10;
constexpr int cLeftX = 8;
constexpr int cLeftWidth = 150;
constexpr int cRightWidth = 110;
constexpr int cColumnGap = 10;
constexpr int cSelectWidth = 60;
constexpr int cCrystalColumns = 4;
constexpr int cCrystalRows = 4;
constexpr int cCrystalRowHeight = 16;

// Starts from the design width and grows only when a caption needs more, so a larger font widens
// the column instead of cutting the text.
int WidestLabel(std::initializer_list<const QWidget*> labels, int least)
{
    for (const QWidget* label : labels)
        least = std::max(least, label->minimumSizeHint().width());
    return least;
}

QLabel* MakeLabel(QWidget* parent, const char* text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A maxLength of 0 leaves Qt's own limit in place, which is how the crystal entry field is made.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// The right-to-left direction puts the box after its caption, so the captions read like the labels
// of the other fields.
QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    check->setToolTip(hint);
    check->setLayoutDirection(Qt::RightToLeft);
    return check;
}

// A box with nothing selected reads as cNone, the same value its empty item carries.
uint8_t SelectedData(const QComboBox* box)
{
    return box->currentIndex() < 0 ? ArchiveMember::cNone : static_cast<uint8_t>(box->currentData().toInt());
}

// When no item carries the value, findData gives -1 and the box is left with no selection instead
// of keeping the previous one.
void SelectData(QComboBox* box, int data) { box->setCurrentIndex(box->findData(data)); }

// Names 0..count-1 that are not empty, with their index as item data, sorted by text after an
// empty item standing for none.
template <class Name>
void FillSortedNames(QComboBox* box, int count, Name& (Archive::*name)(uint8_t))
{
    box->clear();
    box->addItem("", ArchiveMember::cNone);
    std::vector<std::pair<QString, int>> names;
    for (int i = 0; i < count; ++i) {
        // The index travels as a byte both here and in SelectedData, so count must stay within
        // what uint8_t can hold.
        const char* text = (gArchive.*name)(static_cast<uint8_t>(i)).GetText();
        if (text[0] != 0)
            names.emplace_back(QText(text), i);
    }
    // Pairs compare by text first and index second, so equal names keep a fixed order, the lower
    // index first.
    std::sort(names.begin(), names.end());
    for (const auto& [text, index] : names)
        box->addItem(text, index);
    box->setCurrentIndex(0);
}

// Lets callers treat a driver who is not in the meeting as nothing to do, while other errors are
// still shown.
bool IsDriverNotBooked(const VantrelException& e) { return e.GetType() == MessageCode_DriverNotBooked; }

}

// The order matters: the handlers and the metrics use the controls, so both groups of controls are
// made first, and EnterSearchMode comes last because it clears and disables them all.
TArchiveSubScr::TArchiveSubScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("ArchiveSubScreen");
    MakeFields();
    MakeCrystalFields();
    ConnectFieldHandlers();
    setMinimumWidth(FieldMetrics().Right() + 8);
    EnterSearchMode();
}

void TArchiveSubScr::MakeFields()
{
    MainLabel = MakeLabel(this, "Driver Details:");
    MainLabel->setObjectName("MainLabel");
    SearchEdit = MakeEdit(this, "SearchEdit", 20);
    SearchEdit->setToolTip("Type a driver's name or archive number and press Enter to display their details");
    SearchEdit->installEventFilter(this);

    auto* panel = new QFrame(this);
    panel->setObjectName("ArcNoPanel");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ArcNoPanel = panel;
    ArchiveNoEdit = new QLabel(ArcNoPanel);
    ArchiveNoEdit->setObjectName("ArchiveNoEdit");
    // A Field ties a label to its control, so that LayOutFields and EnableFields place, show and
    // enable the two together.
    archiveField = {MakeLabel(this, "Archive:"), ArcNoPanel};

    NameEdit = MakeEdit(this, "NameEdit", 20);
    nameField = {MakeLabel(this, "Name:"), NameEdit};
    ClassBox = MakeComboBox(this, "ClassBox");
    classField = {MakeLabel(this, "Class:"), ClassBox};
    AbilityEdit = MakeEdit(this, "AbilityEdit", 3);
    abilityField = {MakeLabel(this, "Ability:"), AbilityEdit};
    CarMakeBox = MakeComboBox(this, "CarMakeBox");
    carField = {MakeLabel(this, "Car:"), CarMakeBox};
    FormulaBox = MakeComboBox(this, "FormulaBox");
    // These choices are fixed, so they are filled once here, with data 0 to 3 behind F1 to F4. The
    // class, make and member type boxes are refilled by FillNameLists each time a member is
    // opened.
    FormulaBox->addItem(" ", ArchiveMember::cNone);
    for (int formula = 0; formula < 4; ++formula)
        FormulaBox->addItem("F" + QString::number(formula + 1), formula);
    formulaField = {MakeLabel(this, "Formula:"), FormulaBox};
    MemberTypeBox = MakeComboBox(this, "MemberTypeBox");
    typeField = {MakeLabel(this, "Member Type:"), MemberTypeBox};
    BRCAEdit = MakeEdit(this, "BRCAEdit", 5);
    // Left empty here because the caption depends on the region; OnScreenShown sets it.
    GovBodyLabel = MakeLabel(this, "");
    GovBodyLabel->setObjectName("GovBodyLabel");
    bodyField = {GovBodyLabel, BRCAEdit};
    // Seven characters suit a typed number. ShowMeetingTransponder lifts the limit and
    // ShowOwnTransponder brings it back.
    TrEdit = MakeEdit(this, "TrEdit", 7);
    transponderField = {MakeLabel(this, "Transponder:"), TrEdit};
    SelectTrBtn = new QPushButton("Select...", this);
    SelectTrBtn->setObjectName("SelectTrBtn");
    // Clicking the button leaves the keyboard focus where it is.
    SelectTrBtn->setFocusPolicy(Qt::NoFocus);
    SelectTrBtn->setToolTip("Displays a list of unregistered transponders for this driver's race");
    PaidCheck = MakeCheck(this, "PaidCheck", "Paid:", "Has the driver paid their entrance fee?");
    ExcludeFromFinalsSortCheck =
        MakeCheck(this, "ExcludeFromFinalsSortCheck", "Exclude:", "Exclude the driver from the finals?");
    for (QLineEdit* numeric : {AbilityEdit, BRCAEdit, TrEdit})
        SetNumericKeys(numeric);
}

void TArchiveSubScr::MakeCrystalFields()
{
    CrystalEdit = MakeEdit(this, "CrystalEdit", 0);
    crystalEntryField = {MakeLabel(this, "Add Crystal:"), CrystalEdit};
    CurrentCrystalBox = MakeComboBox(this, "CurrentCrystalBox");
    currentCrystalField = {MakeLabel(this, "Current Crystal:"), CurrentCrystalBox};
    CrystalList = new QListWidget(this);
    CrystalList->setObjectName("CrystalList");
    // Tab passes the list by, but a click gives it the focus, which it needs for the Delete key to
    // reach eventFilter.
    CrystalList->setFocusPolicy(Qt::ClickFocus);
    // Items run down a column and then wrap into the next one, and Adjust arranges them again when
    // the list changes size.
    CrystalList->setFlow(QListView::TopToBottom);
    CrystalList->setWrapping(true);
    CrystalList->setResizeMode(QListView::Adjust);
    CrystalList->installEventFilter(this);
}

void TArchiveSubScr::ConnectFieldHandlers()
{
    connect(SearchEdit, &QLineEdit::returnPressed, this, &TArchiveSubScr::Search);
    connect(CrystalEdit, &QLineEdit::returnPressed, this, &TArchiveSubScr::CrystalEntered);
    SetExitHandler(NameEdit, [this](QWidget*) { NameExit(); });
    SetExitHandler(AbilityEdit, [this](QWidget*) { AbilityExit(); });
    SetExitHandler(BRCAEdit, [this](QWidget*) { BodyNumberExit(); });
    SetExitHandler(TrEdit, [this](QWidget*) { TransponderExit(); });
    connect(SelectTrBtn, &QPushButton::clicked, this, &TArchiveSubScr::SelectTrBtnClick);
    for (QLineEdit* field : {NameEdit, AbilityEdit, BRCAEdit, TrEdit})
        SetEnterRunsExit(field);

    // Builds the change handler of one box, with the ArchiveMember setter to call. Passing false
    // for noneAllowed only stops a box without any selection from being stored; the empty first
    // item is still a choice and stores cNone.
    const auto onChoice = [this](QComboBox* box, void (ArchiveMember::*set)(uint8_t), bool noneAllowed) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, set, noneAllowed] {
            // Looked up at the time of the change, since the handler is connected once and
            // outlives the member on show.
            ArchiveMember* member = StoredMember();
            if (filling || !member || (!noneAllowed && box->currentIndex() < 0))
                return;
            try {
                (member->*set)(SelectedData(box));
                DataChanged();
            } catch (const VantrelException& e) {
                e.Show();
            }
        });
    };
    onChoice(ClassBox, &ArchiveMember::SetClass, true);
    onChoice(FormulaBox, &ArchiveMember::SetFormula, true);
    onChoice(CarMakeBox, &ArchiveMember::SetCarMake, false);
    onChoice(MemberTypeBox, &ArchiveMember::SetMemberType, false);

    // Paid and Exclude belong to the meeting entry, not to the archive member, so they are written
    // only in meeting mode and do nothing for a driver who is not booked.
    SetExitHandler(PaidCheck, [this](QWidget*) {
        if (meetingMode && StoredMember())
            WithBookedDriver([this] { gMeeting.GetDriver(archiveNumber).SetPaid(PaidCheck->isChecked()); });
    });
    SetExitHandler(ExcludeFromFinalsSortCheck, [this](QWidget*) {
        if (meetingMode && StoredMember())
            WithBookedDriver([this] {
                gMeeting.GetDriver(archiveNumber).SetExcludeFromFinalsSort(ExcludeFromFinalsSortCheck->isChecked());
            });
    });
    connect(CurrentCrystalBox, &QComboBox::currentIndexChanged, this, [this] {
        // ListCrystals and SelectCurrentCrystal change this box with filling set; without this
        // test, merely showing a driver would write a crystal back to the meeting.
        if (filling || !meetingMode || !StoredMember())
            return;
        WithBookedDriver([this] {
            gMeeting.SetDriverCrystal(archiveNumber, GetCurrentCrystal());
            DataChanged();
        });
        // A refused choice is undone at once: the box shows the crystal in force.
        ShowDriversCrystal();
    });
    SetExitHandler(CurrentCrystalBox, [this](QWidget*) { ShowDriversCrystal(); });
}

// Reads the crystal back from the meeting, which decides what is in force. If that crystal is not
// among the items, the box ends up with no selection.
void TArchiveSubScr::ShowDriversCrystal()
{
    if (meetingMode && archiveNumber != 0 && gMeeting.IsDriverBooked(archiveNumber))
        SelectCurrentCrystal(gMeeting.GetDriver(archiveNumber).GetCrystal());
}

// Any of the three may be left empty, as each is tested before it is called.
void TArchiveSubScr::SetCallbacks(MemberSelected selected, Notification dataChanged, Notification newMemberRequested)
{
    onMemberSelected = std::move(selected);
    onDataChanged = std::move(dataChanged);
    onNewMemberRequested = std::move(newMemberRequested);
}

// Only sets the flag. The fields that depend on it appear or vanish at the next LayOutFields,
// which OnScreenShown runs, so set the mode before the screen is shown.
void TArchiveSubScr::SetMeetingMode(bool on) { meetingMode = on; }

void TArchiveSubScr::SetHeading(const QString& text) { MainLabel->setText(text); }

// The region caption and the display settings are read on each showing, so a change made elsewhere
// takes effect the next time the screen appears.
void TArchiveSubScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    GovBodyLabel->setText(QText(GetRegionString(eRegionString_BodyName)) + ":");
    LayOutFields();
}

TArchiveSubScr::Metrics TArchiveSubScr::FieldMetrics() const
{
    Metrics m{};
    // The design sizes are lower bounds; a style or font that needs more raises them for all rows
    // alike, which keeps the two columns level.
    m.label = std::max(cLabelHeight, MainLabel->minimumSizeHint().height());
    m.control = std::max({cControlHeight, NameEdit->minimumSizeHint().height(), ClassBox->minimumSizeHint().height(),
                          SelectTrBtn->minimumSizeHint().height()});
    m.check = std::max({cCheckHeight, PaidCheck->minimumSizeHint().height(),
                        ExcludeFromFinalsSortCheck->minimumSizeHint().height()});
    // At the design sizes this is 16 + 22 + 14 = 52 pixels from one label to the next.
    m.pitch = m.label + m.control + cFieldGap;
    // Labels of hidden fields count too, so the column widths do not shift when a display setting
    // is switched.
    m.leftWidth = WidestLabel({nameField.label, classField.label, typeField.label, carField.label,
                               transponderField.label, crystalEntryField.label},
                              cLeftWidth);
    // With the left column at its least width this gives 8 + 150 + 10 = 168.
    m.rightX = cLeftX + m.leftWidth + cColumnGap;
    m.rightWidth = WidestLabel({archiveField.label, abilityField.label, formulaField.label, bodyField.label,
                                currentCrystalField.label, PaidCheck, ExcludeFromFinalsSortCheck},
                               cRightWidth);
    return m;
}

// Stacks the fields in two columns that fill independently, then puts the crystal fields under the
// longer one. The positions follow from the settings and the meeting mode, so this has to run
// again after either changes.
void TArchiveSubScr::LayOutFields()
{
    const Metrics m = FieldMetrics();
    const auto place = [&m](const Field& field, int x, int y, int width, bool shown) {
        field.label->setVisible(shown);
        field.control->setVisible(shown);
        field.label->setGeometry(x, y, width, m.label);
        field.control->setGeometry(x, y + m.label, width, m.control);
    };
    setMinimumWidth(m.Right() + 8);
    MainLabel->setGeometry(cLeftX, cTop, 200, m.label);
    SearchEdit->setGeometry(cLeftX, cTop + m.label + cSearchGap, m.Right() - cLeftX, m.control);
    // The number label is a child of the sunken panel, so this position is relative to the panel
    // and not to the screen.
    ArchiveNoEdit->setGeometry(4, 2, m.rightWidth - 8, m.label);
    // At the design sizes the search field stands at 8 + 16 + 4 = 28, and the columns start at 28
    // + 22 + 26 = 76.
    const int columnsTop = SearchEdit->y() + m.control + cColumnsGap;
    int left = columnsTop;
    std::vector<QWidget*> tabOrder{SearchEdit};
    // A hidden field is still given a place but does not move the column on, so the next shown
    // field takes the same spot and no gap remains.
    const auto addLeft = [&](const Field& field, bool shown) {
        place(field, cLeftX, left, m.leftWidth, shown);
        left += shown ? m.pitch : 0;
    };
    int right = columnsTop;
    const auto addRight = [&](const Field& field, bool shown) {
        place(field, m.rightX, right, m.rightWidth, shown);
        right += shown ? m.pitch : 0;
    };
    addLeft(nameField, true);
    addLeft(classField, true);
    addLeft(typeField, gSettings.GetDisplayMemberType());
    addLeft(carField, gSettings.GetDisplayCarMake());
    const bool transponder = gSettings.UsesPersonalTransponders();
    addLeft(transponderField, transponder);
    const int selectWidth =
        std::max(cSelectWidth, TextWidth(SelectTrBtn, SelectTrBtn->text()) +
                                   2 * SelectTrBtn->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, SelectTrBtn));
    // Has to follow addLeft, which gives the field the full column width. With a column of 150 and
    // a button of 60 the field shrinks to 86, and the button starts at 98, 4 pixels after the
    // field ends.
    TrEdit->resize(m.leftWidth - selectWidth - 4, TrEdit->height());
    SelectTrBtn->setGeometry(cLeftX + m.leftWidth - selectWidth, TrEdit->y(), selectWidth, m.control);
    // Only a meeting entry has a race whose unknown transponders can be picked from.
    SelectTrBtn->setVisible(transponder && meetingMode);

    addRight(archiveField, true);
    addRight(abilityField, true);
    addRight(formulaField, gSettings.GetDisplayFormula());
    addRight(bodyField, gSettings.GetDisplayBRCANo());
    const bool paid = meetingMode && gSettings.GetDisplayPaid();
    const bool exclude = meetingMode && gSettings.GetDisplayExcludeFromFinalsSort();
    PaidCheck->setVisible(paid);
    ExcludeFromFinalsSortCheck->setVisible(exclude);
    const int checkPitch = std::max(cCheckPitch, m.check);
    PaidCheck->setGeometry(m.rightX, right, m.rightWidth, m.check);
    // Keeps its second slot even when Paid is hidden, which is why either check alone reserves the
    // height of both.
    ExcludeFromFinalsSortCheck->setGeometry(m.rightX, right + checkPitch, m.rightWidth, m.check);
    // At the design sizes both terms come to 52, the second as 22 + 20 + 10. With larger checks
    // the second term wins and keeps the gap to the next label.
    right += paid || exclude ? std::max(m.pitch, checkPitch + m.check + cCheckGap) : 0;

    // The lower end of the two columns keeps the crystal row clear of both, whichever has more
    // fields on show.
    const int crystals = std::max(left, right);
    place(crystalEntryField, cLeftX, crystals, m.leftWidth, true);
    place(currentCrystalField, m.rightX, crystals, m.rightWidth, meetingMode);
    const int row = RowHeight(CrystalList, cCrystalRowHeight);
    CrystalList->setGridSize(QSize((m.Right() - cLeftX) / cCrystalColumns, row));
    // Four rows of 16 plus 4 pixels for the frame make the list 68 high when the row height is at
    // its least.
    CrystalList->setGeometry(cLeftX, crystals + m.label + m.control + 2, m.Right() - cLeftX, cCrystalRows * row + 4);
    setMinimumHeight(CrystalList->geometry().bottom() + 4);
    resize(width(), CrystalList->geometry().bottom());

    // Row by row, left before right, as the fields stand.
    for (QWidget* field : std::initializer_list<QWidget*>{NameEdit, ClassBox, AbilityEdit, MemberTypeBox, FormulaBox,
                                                          CarMakeBox, BRCAEdit, TrEdit, PaidCheck,
                                                          ExcludeFromFinalsSortCheck, CrystalEdit, CurrentCrystalBox})
        tabOrder.push_back(field);
    // setTabOrder links just two widgets, so the chain is built pair by pair from the search field
    // on.
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// May run while archiveNumber still names the member last shown, as in ShowMember. Without filling
// set, emptying the class or formula box would store cNone in that member. The flag is dropped at
// the end in any case, so a caller that is filling must set it again.
void TArchiveSubScr::ClearFields()
{
    filling = true;
    for (QLineEdit* edit : {NameEdit, AbilityEdit, BRCAEdit, TrEdit, CrystalEdit})
        edit->clear();
    ArchiveNoEdit->clear();
    for (QComboBox* box : {ClassBox, CarMakeBox, FormulaBox, MemberTypeBox})
        box->setCurrentIndex(-1);
    CrystalList->clear();
    CurrentCrystalBox->clear();
    PaidCheck->setChecked(false);
    ExcludeFromFinalsSortCheck->setChecked(false);
    filling = false;
}

void TArchiveSubScr::EnableFields(bool enabled)
{
    for (const Field& field : {nameField, classField, abilityField, carField, formulaField, typeField, bodyField,
                               transponderField, archiveField, crystalEntryField, currentCrystalField}) {
        field.label->setEnabled(enabled);
        enabled ? EnableControl(field.control) : DisableControl(field.control);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{SelectTrBtn, PaidCheck, ExcludeFromFinalsSortCheck,
                                                            CrystalList})
        control->setEnabled(enabled);
}

// Drops the current member without saving or deleting anything and leaves the search field as the
// one usable control.
void TArchiveSubScr::EnterSearchMode()
{
    CheckOnVisualThread(cSource);
    // Asked before the fields are disabled: a disabled field hands its focus on out of the frame.
    QWidget* focused = QApplication::focusWidget();
    const bool focusHere = focused && (focused == this || isAncestorOf(focused));
    ClearFields();
    // Reset before the fields are disabled, so that an exit handler run by the loss of focus finds
    // no stored member to write to.
    archiveNumber = 0;
    newMember = false;
    EnableFields(false);
    EnableControl(SearchEdit);
    SearchEdit->setText(cPrompt);
    SearchEdit->selectAll();
    // The focus is taken only if it was already inside this screen, so a reset from elsewhere does
    // not pull the user out of another field.
    if (isVisible() && focusHere)
        SearchEdit->setFocus();
}

// Sets the state and makes the fields usable but does not fill in the member's values; ShowMember
// and NewMember do that afterwards.
void TArchiveSubScr::EnterEditMode(bool isNew, uint16_t number)
{
    newMember = isNew;
    archiveNumber = number;
    EnableFields(true);
    // The focus moves on before the search field is disabled, for the same reason that
    // EnterSearchMode asks for it first.
    if (SearchEdit->hasFocus())
        NameEdit->setFocus();
    DisableControl(SearchEdit);
    SearchEdit->setText(cPrompt);
    FillNameLists();
}

// Refilled on each entry, so names changed in the archive since the last one are picked up. The
// formula box keeps its items and just returns to its empty one.
void TArchiveSubScr::FillNameLists()
{
    filling = true;
    FillArchiveClassNames(ClassBox);
    FillSortedNames(CarMakeBox, Archive::cMaxNoOfCarMakes, &Archive::GetCarMake);
    FillSortedNames(MemberTypeBox, Archive::cMaxNoOfMemberTypes, &Archive::GetMemberType);
    FormulaBox->setCurrentIndex(0);
    filling = false;
}

// Returns true only when the member is on show. Zero is the request to go back to searching and is
// not treated as an error.
bool TArchiveSubScr::ShowMember(uint16_t member)
{
    CheckOnVisualThread(cSource);
    ClearFields();
    if (member == 0) {
        EnterSearchMode();
        return false;
    }
    try {
        // Fetched before EnterEditMode, so an unknown number throws while the screen still has its
        // old state.
        const ArchiveMember& shown = gArchive.GetMember(member);
        EnterEditMode(false, member);
        // Must come after EnterEditMode, because FillNameLists ends by dropping the flag and the
        // selections below would then be stored as user choices.
        filling = true;
        ArchiveNoEdit->setText(QString::number(member));
        NameEdit->setText(QText(shown.GetName()));
        AbilityEdit->setText(QString::number(shown.GetAbility()));
        BRCAEdit->setText(QString::number(shown.GetAssociationNumber()));
        ShowOwnTransponder(shown.GetTransponder());
        SelectData(ClassBox, shown.GetClass());
        SelectData(FormulaBox, shown.GetFormula());
        SelectData(CarMakeBox, shown.GetCarMake());
        SelectData(MemberTypeBox, shown.GetMemberType());
        // Also fills the current crystal box, so it has to come before ShowBookedDriver, which can
        // only select a crystal already listed there.
        ListCrystals({shown.GetCrystals().begin(), shown.GetCrystals().end()});
        filling = false;
    } catch (const VantrelException& e) {
        filling = false;
        if (e.GetType() == MessageCode_UnknownMember)
            EnterSearchMode();
        e.Show();
        return false;
    }
    ShowBookedDriver(member);
    return true;
}

// Lays the meeting's values over the archive's. A transponder of 0 in the meeting entry means none
// of its own, so the member's number stays in the field and can still be edited.
void TArchiveSubScr::ShowBookedDriver(uint16_t member)
{
    if (!gMeeting.IsDriverBooked(member))
        return;
    filling = true;
    try {
        const Driver& driver = gMeeting.GetDriver(member);
        SelectCurrentCrystal(driver.GetCrystal());
        PaidCheck->setChecked(driver.GetPaid());
        ExcludeFromFinalsSortCheck->setChecked(driver.GetExcludeFromFinalsSort());
        if (driver.GetTransponder() != 0)
            ShowMeetingTransponder(driver.GetTransponder());
    } catch (const VantrelException& e) {
        if (!IsDriverNotBooked(e))
            e.Show();
    }
    filling = false;
}

// A member that cannot be found becomes an offer to create one; any other error is just shown.
void TArchiveSubScr::Search()
{
    CheckOnVisualThread(cSource);
    const QString text = SearchEdit->text();
    try {
        SearchFor(text);
    } catch (const UnknownMemberException& missing) {
        OfferNewMember(missing);
    } catch (const VantrelException& e) {
        e.Show();
    }
}

// Tries the text as an archive number, then as B or R with an association number, then as a name.
// So "123" is looked up by number, "B123" by association number 123, and "Bob" by name, since no
// digit follows its first letter. Errors thrown by the lookups pass to Search.
void TArchiveSubScr::SearchFor(const QString& text)
{
    long long number = WholeNumber(text).value_or(0);
    if (number != 0) {
        // Archive numbers are 1..4095: any other number names nobody, and no member can take it.
        if (number < 1 || number >= Archive::cIndexSize) {
            UnknownMemberException(ModelText(text).c_str()).Show();
            return;
        }
        // Called for its exception alone: an unknown number in range throws here, and Search then
        // offers to create that member.
        gArchive.GetMember(static_cast<uint16_t>(number));
    }
    const bool bodyNumber =
        number == 0 && text.size() > 1 && QString("BbRr").contains(text[0]) && text[1].isDigit();
    if (bodyNumber) {
        const long long body = WholeNumber(text.mid(1)).value_or(0);
        if (body > INT16_MAX) {
            UnknownMemberException(ModelText(text).c_str()).Show();
            return;
        }
        if (body != 0) {
            std::vector<uint16_t> numbers;
            gArchive.FindMembersByAssociationNumber(static_cast<int32_t>(body), numbers);
            // A single match is taken at once; any other count goes to the dialog. A result of 0
            // falls through to the name search below, while -1 skips it and ends the search
            // without a selection.
            number = numbers.size() == 1 ? numbers[0] : MemberSelectDlg->SelectMember(numbers);
        }
    }
    if (number == 0) {
        std::vector<uint16_t> numbers;
        gArchive.FindMembersByName(ModelText(text).c_str(), numbers);
        // Negative answers are raised to 0 here, so a dialog left without a choice selects nobody.
        number = numbers.size() == 1 ? numbers[0] : std::max(0, MemberSelectDlg->SelectMember(numbers));
    }
    if (number != 0 && number != -1 && onMemberSelected)
        onMemberSelected(static_cast<uint16_t>(number));
}

// Carries what was searched for into the new entry. The request goes out first, since NewMember
// clears the fields and chooses a number, which would undo anything filled in earlier.
void TArchiveSubScr::OfferNewMember(const UnknownMemberException& missing)
{
    if (missing.AskCreateMember() != cMessageYes || !onNewMemberRequested)
        return;
    onNewMemberRequested();
    if (missing.GetArchiveNumber() != cNumberNotGiven) {
        // NewMember puts the searched text in the name field. Here that text was a number, so it
        // is taken out again and used as the archive number in place of the next free one.
        NameEdit->clear();
        archiveNumber = missing.GetArchiveNumber();
        ArchiveNoEdit->setText(QString::number(archiveNumber));
    } else if (missing.GetBodyNumber() != cNumberNotGiven) {
        NameEdit->clear();
        BRCAEdit->setText(QString::number(missing.GetBodyNumber()));
    } else {
        NameEdit->setText(QText(missing.GetName()));
    }
}

// Reserves nothing in the archive: the number is only proposed, and the member exists there once
// AddMember has succeeded.
void TArchiveSubScr::NewMember()
{
    CheckOnVisualThread(cSource);
    // Read first, because EnterEditMode puts the prompt back into the search field.
    const QString searched = SearchEdit->text();
    ClearFields();
    const uint16_t number = gArchive.GetNextFreeNumber();
    EnterEditMode(true, number);
    ArchiveNoEdit->setText(QString::number(number));
    if (searched != cPrompt)
        NameEdit->setText(searched);
    if (isVisible())
        NameEdit->setFocus();
}

// Builds the member from the controls and stores it. Errors are not shown here but passed to the
// caller, and newMember then stays set, so the entry can be corrected and added again.
void TArchiveSubScr::AddMember()
{
    CheckOnVisualThread(cSource);
    // Adding can happen while the name still has the focus, so its capitalisation is applied here.
    // For a new member this changes the field and stores nothing.
    NameExit();
    const ArchiveMember member(archiveNumber, ModelText(NameEdit->text()).c_str(), SelectedData(ClassBox),
                               SelectedData(FormulaBox), Clamped32(WholeNumber(AbilityEdit->text()).value_or(0)),
                               ListedCrystals(), SelectedData(CarMakeBox), SelectedData(MemberTypeBox),
                               static_cast<uint32_t>(std::clamp<long long>(WholeNumber(TrEdit->text()).value_or(0), 0,
                                                                           UINT32_MAX)),
                               Clamped32(WholeNumber(BRCAEdit->text()).value_or(0)));
    try {
        gArchive.AddMember(member, false);
    } catch (const DuplicateMemberException& duplicate) {
        // A refused duplicate is thrown on, so the caller can tell that nothing was added; a
        // confirmed one is added again with the second argument set to true.
        if (duplicate.Show() != cMessageYes)
            throw;
        gArchive.AddMember(member, true);
    }
    // From here on StoredMember finds the member, and further edits go straight to the archive.
    newMember = false;
}

// A new entry is not in the archive yet, so there is nothing to delete. The fields stay as they
// are; the caller decides what to show next.
void TArchiveSubScr::DeleteMember()
{
    CheckOnVisualThread(cSource);
    if (archiveNumber != 0 && !newMember)
        gArchive.DeleteMember(archiveNumber);
}

bool TArchiveSubScr::GetPaid() const { return PaidCheck->isChecked(); }

uint8_t TArchiveSubScr::GetCurrentCrystal() const
{
    return CurrentCrystalBox->currentIndex() < 0 ? cNoCrystal
                                                 : static_cast<uint8_t>(CurrentCrystalBox->currentData().toInt());
}

// The parentheses set by ShowMeetingTransponder are what tells a meeting transponder from the
// member's own. "(1234567)" gives 1234567, while a plain "1234567" gives 0, meaning none.
uint32_t TArchiveSubScr::GetMeetingTransponder() const
{
    const QString text = TrEdit->text();
    if (!text.contains('(') || !text.contains(')'))
        return 0;
    const long long number = WholeNumber(text.mid(1, text.size() - 2)).value_or(0);
    return number > 0 && number <= UINT32_MAX ? static_cast<uint32_t>(number) : 0;
}

// The gate for writes to the archive. It gives null while searching, for a new entry, and for a
// member deleted in the meantime. The pointer refers to the archive's own object, so fetch it for
// each edit instead of keeping it.
ArchiveMember* TArchiveSubScr::StoredMember()
{
    if (archiveNumber == 0 || newMember || !gArchive.MemberExists(archiveNumber))
        return nullptr;
    return &gArchive.GetMember(archiveNumber);
}

void TArchiveSubScr::DataChanged()
{
    if (onDataChanged)
        onDataChanged();
}

// An exception ends the operation at the call that threw, so a DataChanged placed after that call
// is not sent for a refused change.
void TArchiveSubScr::WithBookedDriver(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const VantrelException& e) {
        if (!IsDriverNotBooked(e))
            e.Show();
    }
}

void TArchiveSubScr::NameExit()
{
    const QString capitalised = QText(CapitaliseWords(ModelText(NameEdit->text())));
    // Set only when different, since setText moves the cursor to the end of the field.
    if (capitalised != NameEdit->text())
        NameEdit->setText(capitalised);
    // A new member gets the capitalised text in the field but nothing is stored until AddMember
    // reads it.
    ArchiveMember* member = StoredMember();
    if (!member)
        return;
    try {
        member->SetName(ModelText(capitalised).c_str());
        DataChanged();
    } catch (const VantrelException& e) {
        e.Show();
    }
}

void TArchiveSubScr::AbilityExit()
{
    NumberExit(AbilityEdit, [](ArchiveMember& member, long long typed) { member.SetAbility(Clamped32(typed)); },
               [](const ArchiveMember& member) -> long long { return member.GetAbility(); });
}

void TArchiveSubScr::BodyNumberExit()
{
    NumberExit(BRCAEdit, [](ArchiveMember& member, long long typed) { member.SetAssociationNumber(Clamped32(typed)); },
               [](const ArchiveMember& member) -> long long { return member.GetAssociationNumber(); });
}

void TArchiveSubScr::TransponderExit()
{
    // A disabled field holds the meeting's transponder in parentheses. Storing that would
    // overwrite the member's own number.
    if (!TrEdit->isEnabled())
        return;
    NumberExit(TrEdit,
               [](ArchiveMember& member, long long typed) {
                   member.SetTransponder(static_cast<uint32_t>(std::clamp<long long>(typed, 0, UINT32_MAX)));
               },
               [](const ArchiveMember& member) -> long long { return member.GetTransponder(); });
}

// After a refusal the field shows the number in force, which is never refused, so the next way out
// goes: a transponder typed for a driver of the heat being timed costs one box, not the screen.
void TArchiveSubScr::NumberExit(QLineEdit* field, void (*store)(ArchiveMember&, long long typed),
                                long long (*stored)(const ArchiveMember&))
{
    ArchiveMember* member = StoredMember();
    if (!member)
        return;
    // An empty or unreadable text counts as 0.
    const long long typed = WholeNumber(field->text()).value_or(0);
    // Leaving a field unchanged stores nothing and sends no notice, and so cannot be refused
    // either.
    if (typed == stored(*member))
        return;
    try {
        store(*member, typed);
        DataChanged();
    } catch (const VantrelException& e) {
        e.Show();
        field->setText(QString::number(stored(*member)));
        field->setFocus();
    }
}

void TArchiveSubScr::ShowOwnTransponder(uint32_t transponder)
{
    TrEdit->setMaxLength(7);
    TrEdit->setText(QString::number(transponder));
    EnableControl(TrEdit);
}

void TArchiveSubScr::ShowMeetingTransponder(uint32_t transponder)
{
    // Shown, not typed: the parentheses take the field past its typing length.
    TrEdit->setMaxLength(32767);
    // Under the limit of 7 a text such as "(1234567)", nine characters long, would lose its end,
    // and GetMeetingTransponder would find no closing parenthesis.
    TrEdit->setText("(" + QString::number(transponder) + ")");
    DisableControl(TrEdit);
}

// Lets the user hand unknown results to the driver, and give a transponder either to the member
// for good or to the meeting entry as a loan. The dialog gets the present loan in choice and
// returns its decisions in the same object; cancelling changes nothing.
void TArchiveSubScr::SelectTrBtnClick()
{
    CheckOnVisualThread(cSource);
    if (archiveNumber == 0 || !TransponderSelectDlg)
        return;
    const bool booked = gMeeting.IsDriverBooked(archiveNumber);
    std::vector<UnknownResult*> unknownResults;
    TTransponderSelectDlg::Choice choice;
    if (booked) {
        const Driver& driver = gMeeting.GetDriver(archiveNumber);
        // Without a race there are no unknown results to offer, and the dialog gets an empty list.
        if (driver.GetRace() != Driver::cNone)
            gMeeting.GetUnknownResults(driver.GetRace(), unknownResults);
        choice.loanTransponder = driver.GetTransponder();
    }
    // Kept because the dialog overwrites choice; a loan that was set before and is 0 afterwards
    // has been withdrawn.
    const uint32_t loanBefore = choice.loanTransponder;
    const uint32_t ownTransponder = gArchive.MemberExists(archiveNumber) ? gArchive.GetMember(archiveNumber).GetTransponder() : 0;
    if (!TransponderSelectDlg->SelectTransponder(unknownResults, choice))
        return;
    // Independent of the choice below: results can be assigned together with a new transponder or
    // a loan.
    if (choice.resultsTransponder != 0) {
        try {
            gMeeting.AssignUnknownResults(archiveNumber, choice.resultsTransponder);
            DataChanged();
        } catch (const VantrelException& e) {
            e.Show();
        }
    }
    if (choice.assignTransponder != 0) {
        // The order is needed: this enables the field and puts the number in it, and
        // TransponderExit ignores a disabled field and stores what the field holds.
        ShowOwnTransponder(choice.assignTransponder);
        TransponderExit();
    } else if (choice.loanTransponder != 0) {
        ShowMeetingTransponder(choice.loanTransponder);
        WithBookedDriver([&] { gMeeting.GetDriver(archiveNumber).SetTransponder(choice.loanTransponder); });
    } else if (loanBefore != 0) {
        // The loan is over, so the member's own number returns to the field and 0 goes into the
        // meeting entry.
        ShowOwnTransponder(ownTransponder);
        WithBookedDriver([&] { gMeeting.GetDriver(archiveNumber).SetTransponder(0); });
    }
}

void TArchiveSubScr::CrystalEntered()
{
    const QString text = CrystalEdit->text();
    if (text.isEmpty())
        return;
    // Any text containing "no", in either case, clears the whole list, so "None" and "NO" both do.
    if (text.toLower().contains("no")) {
        ClearCrystals();
        return;
    }
    try {
        const uint8_t crystal = gCrystalDatabase.FindCrystal(ModelText(text).c_str());
        // Cleared only once the crystal is found; after a failed lookup the text stays to be
        // corrected.
        CrystalEdit->clear();
        ToggleCrystal(crystal);
    } catch (const VantrelException& e) {
        e.Show();
    }
}

// The list itself holds a new member's crystals, each number kept as item data behind its label,
// and AddMember reads them from here.
std::vector<uint8_t> TArchiveSubScr::ListedCrystals() const
{
    std::vector<uint8_t> crystals;
    for (int row = 0; row < CrystalList->count(); ++row)
        crystals.push_back(static_cast<uint8_t>(CrystalList->item(row)->data(Qt::UserRole).toInt()));
    return crystals;
}

// Rebuilds the list and the current crystal box together from the same numbers in rising order,
// then selects the former crystal again. If that one is gone, the box has no selection.
void TArchiveSubScr::ListCrystals(const std::vector<uint8_t>& crystals)
{
    // Restored rather than set to false at the end, because ShowMember calls this in the middle of
    // its own filling and still needs the flag afterwards.
    const bool wasFilling = filling;
    filling = true;
    const uint8_t current = GetCurrentCrystal();
    CrystalList->clear();
    CurrentCrystalBox->clear();
    std::vector<uint8_t> sorted = crystals;
    std::sort(sorted.begin(), sorted.end());
    for (uint8_t crystal : sorted) {
        const QString label = QText(gCrystalDatabase.GetCrystalLabel(crystal));
        // Giving the list as parent adds the item to it and makes the list its owner.
        auto* item = new QListWidgetItem(label, CrystalList);
        item->setData(Qt::UserRole, crystal);
        CurrentCrystalBox->addItem(label, crystal);
    }
    SelectCurrentCrystal(current);
    filling = wasFilling;
}

// Selects without running the change handler, so showing a crystal does not count as choosing it.
void TArchiveSubScr::SelectCurrentCrystal(uint8_t crystal)
{
    const bool wasFilling = filling;
    filling = true;
    SelectData(CurrentCrystalBox, crystal);
    filling = wasFilling;
}

// Adds the crystal if it is not listed and removes it if it is: with 3 and 7 listed, 7 leaves 3,
// and 5 gives 3, 5, 7. For a new member only the list changes; for a stored one the archive is
// toggled as well.
void TArchiveSubScr::ToggleCrystal(uint8_t crystal)
{
    std::vector<uint8_t> crystals = ListedCrystals();
    const auto listed = std::find(crystals.begin(), crystals.end(), crystal);
    if (listed == crystals.end())
        crystals.push_back(crystal);
    else
        crystals.erase(listed);
    ListCrystals(crystals);
    ArchiveMember* member = StoredMember();
    if (!member)
        return;
    try {
        member->ToggleCrystal(crystal);
    } catch (const VantrelException& e) {
        e.Show();
        return;
    }
    // A different set of crystals may change which one the driver uses, so the meeting works it
    // out again and the box follows its answer.
    if (meetingMode)
        WithBookedDriver([this] { SelectCurrentCrystal(gMeeting.RefreshDriverCrystal(archiveNumber)); });
    DataChanged();
}

// For a stored member the archive comes first, and if it refuses, the list stays as it was. For a
// new member only the controls are emptied.
void TArchiveSubScr::ClearCrystals()
{
    if (ArchiveMember* member = StoredMember()) {
        try {
            member->ClearCrystals();
        } catch (const VantrelException& e) {
            e.Show();
            return;
        }
        WithBookedDriver([this] { gMeeting.GetDriver(archiveNumber).SetCrystal(cNoCrystal); });
        DataChanged();
    }
    CrystalList->clear();
    CurrentCrystalBox->clear();
    CrystalEdit->clear();
}

bool TArchiveSubScr::eventFilter(QObject* watched, QEvent* event)
{
    // Done on release, because the press itself places the cursor and would undo the selection.
    // The first key typed then replaces the prompt.
    if (watched == SearchEdit && event->type() == QEvent::MouseButtonRelease && SearchEdit->text() == cPrompt)
        SearchEdit->selectAll();
    if (watched == CrystalList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && CrystalList->currentRow() >= 0) {
        // Remembered because ToggleCrystal rebuilds the list and the current row is lost.
        const int row = CrystalList->currentRow();
        ToggleCrystal(static_cast<uint8_t>(CrystalList->item(row)->data(Qt::UserRole).toInt()));
        // Keeps a neighbour selected, so Delete can be pressed repeatedly. Removing row 2 of three
        // leaves two rows and selects row 1; an emptied list gives -1, which means no row.
        CrystalList->setCurrentRow(std::min(row, CrystalList->count() - 1));
        return true;
    }
    return TVantrelBaseScr::eventFilter(watched, event);
}
