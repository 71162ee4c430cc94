/*
 * Corrects a driver's stored laps, finishing time and best lap for one round, by typing or by the
 * correction buttons. ShowForDriver sets the driver and the first round, then runs the dialog
 * until it closes. Leaving a field, pressing a correction button, changing the round or driver and
 * closing all go through Change, which alters the result at once and shows the stored values anew.
 * Typed text belongs to the current driver and round, so it has to be committed before either of
 * them changes.
 */
#include "ui/results/TResultsModifyDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/archive/Archive.h"
#include "model/meeting/BasicResult.h"
#include "model/meeting/Driver.h"
#include "model/meeting/Meeting.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/helpers/NumberFunctions.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/VisualCheck.h"
#include "ui/members/TMemberFindDlg.h"
#include "ui/results/ResultEdits.h"

TResultsModifyDlg* ResultsModifyDlg = nullptr;

namespace {

constexpr const char* cSource = "Forms\\ResultsModifyForm";

QLineEdit* MakeField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFixedWidth(80);
    return field;
}

}

TResultsModifyDlg::TResultsModifyDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ResultsModifyDlg");
    setWindowTitle("Modify Results");
    DriverNameEdit = new QLabel(this);
    DriverNameEdit->setObjectName("DriverNameEdit");
    DriverNameEdit->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    DriverNameEdit->setMinimumWidth(160);
    SelectDriverBtn = new QPushButton("Change Driver...", this);
    SelectDriverBtn->setObjectName("SelectDriverBtn");
    SelectDriverBtn->setToolTip("Selects an Archive to use for this Meeting");
    RaceSelectBox = new QComboBox(this);
    RaceSelectBox->setObjectName("RaceSelectBox");
    LapsEditBox = MakeField(this, "LapsEditBox");
    TimeEditBox = MakeField(this, "TimeEditBox");
    FastestLapEditBox = MakeField(this, "FastestLapEditBox");
    SetNumericKeys(LapsEditBox);
    SetTimeKeys(TimeEditBox);
    SetTimeKeys(FastestLapEditBox);
    MakeButtons();

    auto* fields = new QGridLayout;
    const auto addRow = [fields](int row, const char* caption, QWidget* control) {
        fields->addWidget(new QLabel(caption), row, 0);
        fields->addWidget(control, row, 1);
    };
    addRow(0, "Driver:", DriverNameEdit);
    fields->addWidget(SelectDriverBtn, 0, 2);
    addRow(1, "Race:", RaceSelectBox);
    addRow(2, "Laps:", LapsEditBox);
    addRow(3, "Time:", TimeEditBox);
    addRow(4, "Best Lap:", FastestLapEditBox);
    fields->setColumnStretch(1, 1);
    auto* corrections = new QHBoxLayout;
    for (QPushButton* button : {TenSecPenaltyBtn, DeductOneLapBtn, AddOneLapBtn, DockFastestLapBtn})
        corrections->addWidget(button);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(OkBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(corrections);
    layout->addLayout(closing);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(RaceSelectBox, &QComboBox::currentIndexChanged, this, &TResultsModifyDlg::RaceSelectBoxChange);
    SetExitHandler(LapsEditBox, [this](QWidget*) {
        // The text is read inside the function passed on, so an exception from TypedLaps is thrown
        // within Change's try block.
        Change([this](RaceResult& result) { result.SetLaps(TypedLaps(LapsEditBox->text())); }, LapsEditBox);
    });
    SetExitHandler(TimeEditBox, [this](QWidget*) {
        Change([this](RaceResult& result) { result.SetFinishingTime(ModelText(TimeEditBox->text()).c_str()); },
               TimeEditBox);
    });
    SetExitHandler(FastestLapEditBox, [this](QWidget*) {
        Change([this](RaceResult& result) {
            result.SetBestLap(static_cast<uint32_t>(ParseFixed(ModelText(FastestLapEditBox->text()).c_str(), 2)));
        }, FastestLapEditBox);
    });
    ResultsModifyDlg = this;
}

TResultsModifyDlg::~TResultsModifyDlg()
{
    // The handlers capture this dialog, so they are removed before its fields are destroyed.
    RemoveExitHandlers(this);
    if (ResultsModifyDlg == this)
        ResultsModifyDlg = nullptr;
}

void TResultsModifyDlg::MakeButtons()
{
    const auto make = [this](const char* name, const char* caption, std::function<void(RaceResult&)> change) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        // Keeps Enter with the OK button, even while a correction button has the focus.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, change] {
            // The typed value is stored first, because Change rewrites all three fields: with 12
            // typed over 10, "Add 1 Lap" gives 13 and not 11.
            CommitField();
            Change(change);
        });
        return button;
    };
    // Times are held in hundredths of a second, so 1000 is 10.00 seconds.
    TenSecPenaltyBtn = make("TenSecPenaltyBtn", "10s Penalty", [](RaceResult& result) { result.AddTime(1000); });
    DeductOneLapBtn = make("DeductOneLapBtn", "Deduct 1 Lap", [](RaceResult& result) { result.RemoveLaps(1); });
    AddOneLapBtn = make("AddOneLapBtn", "Add 1 Lap", [](RaceResult& result) { result.AddLaps(1); });
    DockFastestLapBtn = make("DockFastestLapBtn", "Dock Best Lap", [](RaceResult& result) { result.RemoveFastestLap(); });
    SelectDriverBtn->setAutoDefault(false);
    connect(SelectDriverBtn, &QPushButton::clicked, this, &TResultsModifyDlg::SelectDriverBtnClick);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TResultsModifyDlg::OkBtnClick);
}

void TResultsModifyDlg::ShowForDriver(Driver& shown)
{
    CheckOnVisualThread(cSource);
    try {
        driver = &shown;
        round = 0;
        // Clearing and filling the box reports index changes. The flag makes RaceSelectBoxChange
        // ignore them, as the fields may still hold the previous driver's values, which would be
        // committed to the new one.
        filling = true;
        RaceSelectBox->clear();
        RaceSelectBox->addItems(RoundNames());
        RaceSelectBox->setCurrentIndex(0);
        filling = false;
        ShowName(shown);
        ShowValues();
    } catch (const VantrelException& e) {
        filling = false;
        driver = nullptr;
        e.Show();
        return;
    }
    LapsEditBox->setFocus();
    exec();
    // An exit handler that runs after this finds no driver, and Change returns without doing
    // anything.
    driver = nullptr;
}

// Qt sends Escape and the window's close button here, so they store the field in focus just as OK
// does.
void TResultsModifyDlg::reject() { OkBtnClick(); }

void TResultsModifyDlg::OkBtnClick()
{
    CommitField();
    OkBtn->setFocus();
    accept();
}

// Runs the focused field's exit handler by hand, for actions that may not move the focus. If the
// focus leaves later, the handler runs again but finds the stored text and changes nothing.
void TResultsModifyDlg::CommitField()
{
    QWidget* focused = focusWidget();
    if (focused == LapsEditBox || focused == TimeEditBox || focused == FastestLapEditBox)
        CallOnExit(focused);
}

void TResultsModifyDlg::SelectDriverBtnClick()
{
    CheckOnVisualThread(cSource);
    CommitField();
    MemberFindDlg->exec();
    const int member = MemberFindDlg->GetMemberNumber();
    // No member was chosen, so the present driver and round stay.
    if (member == -1)
        return;
    try {
        Driver& chosen = gMeeting.GetDriver(static_cast<uint16_t>(member));
        // Both the driver and the name are looked up before the pointer changes. If either lookup
        // throws, the dialog goes on with the previous driver, whose name and values are still
        // shown.
        ShowName(chosen);
        driver = &chosen;
        // Set here because the filling flag makes RaceSelectBoxChange ignore the box.
        round = 0;
        filling = true;
        RaceSelectBox->setCurrentIndex(0);
        filling = false;
        ShowValues();
    } catch (const VantrelException& e) {
        e.Show();
    }
}

void TResultsModifyDlg::RaceSelectBoxChange(int index)
{
    if (filling || index < 0)
        return;
    // Must come before the new round is set: laps typed for round 1 would otherwise be written
    // into the round just chosen.
    CommitField();
    round = static_cast<uint8_t>(index);
    try {
        ShowValues();
    } catch (const VantrelException& e) {
        e.Show();
    }
}

void TResultsModifyDlg::ShowName(const Driver& shown)
{
    DriverNameEdit->setText(QText(gArchive.GetMember(shown.GetMemberNumber()).GetName()));
}

void TResultsModifyDlg::ShowValues()
{
    for (QLineEdit* field : {LapsEditBox, TimeEditBox, FastestLapEditBox})
        field->setText(StoredText(field));
}

// Needs a driver. Besides filling the fields it is the measure of an edit, since Change compares a
// field's text with it.
QString TResultsModifyDlg::StoredText(const QLineEdit* field) const
{
    const RaceResult& result = driver->GetRoundResult(round);
    if (field == LapsEditBox)
        return QString::number(result.GetLaps());
    return TimeText(field == TimeEditBox ? result.GetTime() : result.GetBestLap());
}

void TResultsModifyDlg::Change(const std::function<void(RaceResult&)>& change, QLineEdit* field)
{
    CheckOnVisualThread(cSource);
    // A field left as shown changes nothing, and is not refused while the heat runs.
    if (!driver || (field && field->text() == StoredText(field)))
        return;
    try {
        change(EditableResult(*driver, round));
        ShowValues();
    } catch (const VantrelException& e) {
        // The fields are put back before the box appears. The box takes the focus, and an exit
        // handler run by that finds the stored text and does not repeat the error.
        ShowValues();
        e.Show();
        if (field && isVisible())
            field->setFocus();
    }
}
