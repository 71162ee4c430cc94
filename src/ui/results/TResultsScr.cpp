/*
 * Turns the choices made on the results screen into one call on gMeetingReports. A change of
 * report type resets the radio buttons, the race and round fields and the check boxes to suit that
 * report, and Produce reads them back only when an output is asked for. Printing goes straight to
 * Output, while the web and CSV buttons first get a file name through SaveAs. Output runs Produce
 * inside ShowingOutputErrors, so a refused race or round number is raised there too. The filling
 * flag keeps a rebuild of the report list from counting as a new choice.
 */
#include "ui/results/TResultsScr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/meeting/Meeting.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "output/fields/OutputTarget.h"
#include "output/reports/MeetingReports.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/ToolBarButtons.h"
#include "ui/kit/VisualCheck.h"

namespace {

constexpr const char* cSource = "Frames\\ResultsFrame";
constexpr const char* cSeparator = "------------------------------";

// The typed race or round, counted from 1, as an index. An empty field counts as 0; it and a number
// past what a one-byte index holds are refused here with the number typed, which the reports would
// name as 256 or narrowed.
uint8_t TypedIndex(const QLineEdit* field, const char* what)
{
    const long long number = WholeNumber(field->text()).value_or(0);
    // The test is made on the wide number, before the cast: 300 would otherwise become 299 - 256 =
    // 43 and pick race 44 without a word.
    if (number < 1 || number > 256)
        throw InvalidValueException(what, Clamped32(number));
    // 1 gives 0 and 256 gives 255, the largest value of the type, so nothing is lost here.
    return static_cast<uint8_t>(number - 1);
}

}

// Leaves the report list empty and the toolbar disabled; both wait for OnScreenShown.
TResultsScr::TResultsScr(QWidget* owner) : TVantrelBaseScr(owner)
{
    setObjectName("ResultsScr");
    MakeToolBar();
    Label1 = new QLabel("Results:", this);
    Label1->setObjectName("Label1");
    ResultTypeBox = new QComboBox(this);
    ResultTypeBox->setObjectName("ResultTypeBox");
    ResultTypeBox->setMinimumWidth(200);
    AllRacesBtn = new QRadioButton("All Races", this);
    AllRacesBtn->setObjectName("AllRacesBtn");
    SpecificRaceBtn = new QRadioButton("Specific Race:", this);
    SpecificRaceBtn->setObjectName("SpecificRaceBtn");
    RaceLabel = new QLabel("Race:", this);
    RaceLabel->setObjectName("RaceLabel");
    RaceEdit = new QLineEdit(this);
    RaceEdit->setObjectName("RaceEdit");
    RoundLabel = new QLabel("Round:", this);
    RoundLabel->setObjectName("RoundLabel");
    RoundEdit = new QLineEdit(this);
    RoundEdit->setObjectName("RoundEdit");
    for (QLineEdit* field : {RaceEdit, RoundEdit}) {
        field->setFixedWidth(50);
        SetNumericKeys(field);
    }
    LapTimesCheck = new QCheckBox("Print Lap Times", this);
    LapTimesCheck->setObjectName("LapTimesCheck");
    GraphsCheck = new QCheckBox("Print Graphs", this);
    GraphsCheck->setObjectName("GraphsCheck");

    auto* choice = new QGridLayout;
    choice->addWidget(Label1, 0, 0);
    choice->addWidget(ResultTypeBox, 0, 1, 1, 4);
    choice->addWidget(AllRacesBtn, 1, 1, 1, 4);
    choice->addWidget(SpecificRaceBtn, 2, 1, 1, 4);
    choice->addWidget(RaceLabel, 3, 1, Qt::AlignRight);
    choice->addWidget(RaceEdit, 3, 2);
    choice->addWidget(RoundLabel, 3, 3, Qt::AlignRight);
    choice->addWidget(RoundEdit, 3, 4);
    choice->addWidget(LapTimesCheck, 4, 1, 1, 4);
    choice->addWidget(GraphsCheck, 5, 1, 1, 4);
    choice->setColumnStretch(5, 1);
    choice->setContentsMargins(12, 12, 12, 12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(choice);
    layout->addStretch(1);

    // Qt sends this signal for changes made by code as well, such as clearing and refilling the
    // list. Without the flag, each showing of the screen would overwrite the race and round typed
    // earlier.
    connect(ResultTypeBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling)
            ResultTypeBoxChange();
    });
    // The clicked signal comes from the user and not from setChecked, so ResultTypeBoxChange can
    // set these buttons without running the click handlers.
    connect(AllRacesBtn, &QRadioButton::clicked, this, [this] { AllRacesBtnClick(); });
    connect(SpecificRaceBtn, &QRadioButton::clicked, this, [this] { SpecificRaceBtnClick(); });
    AddShortcut("Print1", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintBtnClick(); }, PrintBtn);
    AddShortcut("SaveAsWeb1", QKeySequence(Qt::CTRL | Qt::Key_W), [this] { HTMLBtnClick(); }, HTMLBtn);
    ToolBar1->setEnabled(false);
}

// Has to run before the rest of the constructor uses ToolBar1, PrintBtn and HTMLBtn for the layout
// and the shortcuts.
void TResultsScr::MakeToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    PrintBtn = MakeButton(ToolBar1, "PrintBtn", "&Print", "Prints the selected results");
    ConnectCommand(PrintBtn, [this] { PrintBtnClick(); });
    HTMLBtn = MakeButton(ToolBar1, "HTMLBtn", "Save As &Web", "Saves the selected results as HTML");
    ConnectCommand(HTMLBtn, [this] { HTMLBtnClick(); });
    CSVButton = MakeButton(ToolBar1, "CSVButton", "Save As CSV", "Saves the selected results as a CSV file");
    ConnectCommand(CSVButton, [this] { CSVButtonClick(); });
    for (QToolButton* button : {PrintBtn, HTMLBtn, CSVButton})
        button->setFixedWidth(99);
}

// Refills the list at each showing, but sets up a default report only at the first. Later showings
// keep the selected report and what was typed for it.
void TResultsScr::OnScreenShown()
{
    CheckOnVisualThread(cSource);
    FillReportList();
    ToolBar1->setEnabled(true);
    if (!initialised) {
        ResultTypeBox->setCurrentIndex(0);
        // The set-up does not depend on the change signal of the line above; running it a second
        // time gives the same state.
        ResultTypeBoxChange();
        initialised = true;
    }
    if (isVisible() && ResultTypeBox->isEnabled())
        ResultTypeBox->setFocus();
}

void TResultsScr::OnScreenHidden() { ToolBar1->setEnabled(false); }

// Rebuilds the list with the region's current words for the finals. The entries keep their number
// and order, so the old index still names the same report afterwards. At the first filling that
// index is -1, which leaves nothing selected until OnScreenShown picks entry 0.
void TResultsScr::FillReportList()
{
    const int selected = ResultTypeBox->currentIndex();
    filling = true;
    const QString final = QText(GetRegionString(eRegionString_Final));
    const QString finals = QText(GetRegionString(eRegionString_Finals));
    ResultTypeBox->clear();
    // Each entry carries its report code as item data, so the code does not depend on the entry's
    // text or position.
    ResultTypeBox->addItem("Heat Result", ReportCode_Heat);
    ResultTypeBox->addItem("Qualifying (Overall)", ReportCode_QualifyingOverall);
    ResultTypeBox->addItem("Start Order Listing", ReportCode_StartOrder);
    ResultTypeBox->addItem(cSeparator, ReportCode_Separator);
    ResultTypeBox->addItem(final + " Result", ReportCode_Final);
    ResultTypeBox->addItem(finals + " (Multi-Leg)", ReportCode_MultiLegFinal);
    ResultTypeBox->addItem(cSeparator, ReportCode_Separator);
    ResultTypeBox->addItem("Driver Results", ReportCode_DriverResults);
    ResultTypeBox->setCurrentIndex(selected);
    filling = false;
}

int TResultsScr::SelectedCode() const
{
    // With nothing selected, currentData() would convert to 0, which is the code for a heat; the
    // index is tested first so that no selection counts as a separator.
    return ResultTypeBox->currentIndex() < 0 ? ReportCode_Separator : ResultTypeBox->currentData().toInt();
}

// Puts the controls into the starting state for the selected report and replaces what was typed. A
// separator line changes nothing, so the controls keep the state of the report chosen before it.
void TResultsScr::ResultTypeBoxChange()
{
    CheckOnVisualThread(cSource);
    // The meeting counts rounds and races from 0 and the fields from 1; TypedIndex takes the 1 off
    // again.
    const QString round = QString::number(gMeeting.GetCurrentRound() + 1);
    const QString race = QString::number(gMeeting.GetCurrentRace() + 1);
    switch (SelectedCode()) {
    case ReportCode_Heat:
    case ReportCode_Final:
    case ReportCode_MultiLegFinal: {
        // The multi-leg reports take no lap time or graph arguments in Produce, so both boxes are
        // cleared and disabled for them.
        const bool charts = SelectedCode() != ReportCode_MultiLegFinal;
        SetControlsEnabled({AllRacesBtn, SpecificRaceBtn, RaceEdit, RaceLabel, RoundEdit, RoundLabel}, true);
        SpecificRaceBtn->setChecked(true);
        RoundEdit->setText(round);
        RaceEdit->setText(race);
        SetControlsEnabled({LapTimesCheck, GraphsCheck}, charts);
        LapTimesCheck->setChecked(charts);
        GraphsCheck->setChecked(charts);
        break;
    }
    case ReportCode_QualifyingOverall:
    case ReportCode_StartOrder:
        AllRacesBtn->setChecked(true);
        SetControlsEnabled({AllRacesBtn, SpecificRaceBtn, RaceEdit, RaceLabel, LapTimesCheck, GraphsCheck}, false);
        SetControlsEnabled({RoundEdit, RoundLabel}, true);
        // This is a count, so it needs no + 1: with 4 qualifying rounds the field shows 4, the
        // last one, and TypedIndex turns it into index 3.
        RoundEdit->setText(QString::number(gMeeting.GetQualifyingRounds()));
        LapTimesCheck->setChecked(false);
        GraphsCheck->setChecked(false);
        break;
    case ReportCode_DriverResults:
        // Neither button is left checked.
        AllRacesBtn->setAutoExclusive(false);
        SpecificRaceBtn->setAutoExclusive(false);
        // Qt does not let the checked button of an auto-exclusive set be unchecked, so these two
        // calls work only while that property is off.
        AllRacesBtn->setChecked(false);
        SpecificRaceBtn->setChecked(false);
        // Switched back on, so that checking one button unchecks the other again for the next
        // report.
        AllRacesBtn->setAutoExclusive(true);
        SpecificRaceBtn->setAutoExclusive(true);
        SetControlsEnabled({AllRacesBtn, SpecificRaceBtn, RaceEdit, RaceLabel, RoundEdit, RoundLabel, LapTimesCheck,
                           GraphsCheck}, false);
        RaceEdit->clear();
        RoundEdit->clear();
        LapTimesCheck->setChecked(false);
        GraphsCheck->setChecked(false);
        break;
    default:
        break;
    }
}

// All heats or all finals cover the rounds too, so the round is emptied and disabled along with
// the race. The multi-leg report still needs a leg, which Produce reads even for all races, so
// there the field is filled with the current round.
void TResultsScr::AllRacesBtnClick()
{
    RaceEdit->clear();
    SetControlsEnabled({RaceEdit, RaceLabel}, false);
    // The boxes start cleared for the long report but are not disabled here, so for heats and
    // finals they can be ticked again.
    LapTimesCheck->setChecked(false);
    GraphsCheck->setChecked(false);
    const bool round = SelectedCode() == ReportCode_MultiLegFinal;
    SetControlsEnabled({RoundEdit, RoundLabel}, round);
    RoundEdit->setText(round ? QString::number(gMeeting.GetCurrentRound() + 1) : QString());
}

// Returns both fields to the meeting's current race and round, whatever was typed before.
void TResultsScr::SpecificRaceBtnClick()
{
    SetControlsEnabled({RaceEdit, RaceLabel, RoundEdit, RoundLabel}, true);
    RaceEdit->setText(QString::number(gMeeting.GetCurrentRace() + 1));
    RoundEdit->setText(QString::number(gMeeting.GetCurrentRound() + 1));
    LapTimesCheck->setChecked(true);
    GraphsCheck->setChecked(true);
}

void TResultsScr::PrintBtnClick() { Output(OutputTarget(OutputKind_Printer, nullptr, 1)); }

void TResultsScr::HTMLBtnClick()
{
    SaveAs(OutputKind_Html, "Save As Web", "Web Page (*.htm; *.html)|*.htm;*.html", "htm");
}

void TResultsScr::CSVButtonClick() { SaveAs(OutputKind_Csv, "Save As CSV", "CSV (*.csv)|*.csv|BRCA (*.brca)|*.brca", "csv"); }

void TResultsScr::SaveAs(uint8_t kind, const char* title, const char* filter, const char* suffix)
{
    // A separator line names no report: no file is asked for.
    if (SelectedCode() == ReportCode_Separator)
        return;
    // This string owns the text that c_str() hands to the target, and it lives until Output has
    // returned.
    const std::string file = ChooseFile(SaveFileRequest(title, filter, suffix, gSettings.GetWebOutputDirectory()), this);
    if (!file.empty())
        Output(OutputTarget(kind, file.c_str(), 1));
}

void TResultsScr::Output(const OutputTarget& target)
{
    CheckOnVisualThread(cSource);
    // Tested here as well, because printing does not pass through SaveAs.
    if (SelectedCode() == ReportCode_Separator)
        return;
    ShowingOutputErrors([&] { return Produce(target); });
}

uint8_t TResultsScr::Race() const { return TypedIndex(RaceEdit, "race number"); }

// The caller names the number, since the same field holds a qualifying round for one report and a
// leg for another; a refusal uses that name.
uint8_t TResultsScr::Round(const char* what) const { return TypedIndex(RoundEdit, what); }

// Reads the fields only in the branch that needs them. With all races chosen for a heat or final,
// neither Race() nor Round() runs, so the emptied fields are not refused.
bool TResultsScr::Produce(const OutputTarget& target)
{
    const bool all = AllRacesBtn->isChecked();
    const bool lapTimes = LapTimesCheck->isChecked();
    const bool graphs = GraphsCheck->isChecked();
    MeetingReports& reports = gMeetingReports;
    switch (SelectedCode()) {
    case ReportCode_Heat:
        return all ? reports.OutputAllHeatResults(target, lapTimes, graphs)
                   : reports.OutputHeatResult(target, Race(), Round("qualifying round"), lapTimes, graphs);
    case ReportCode_Final:
        return all ? reports.OutputAllFinalResults(target, lapTimes, graphs)
                   : reports.OutputFinalResult(target, Race(), Round("leg"), lapTimes, graphs);
    case ReportCode_MultiLegFinal:
        // The leg is needed on both sides; only the race depends on the radio buttons.
        return all ? reports.OutputAllMultiLegFinals(target, Round("leg"))
                   : reports.OutputMultiLegFinal(target, Race(), Round("leg"));
    case ReportCode_QualifyingOverall:
        return reports.OutputQualifyingOverall(target, Round("qualifying round"));
    case ReportCode_DriverResults:
        return reports.OutputDriverResults(target);
    case ReportCode_StartOrder:
        return reports.OutputStartOrder(target, Round("round for printing a start order"));
    // Nothing was asked for, so nothing is reported as failed.
    default:
        return true;
    }
}
