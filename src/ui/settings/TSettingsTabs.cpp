// The settings screen's seven tabs, control by control; what the controls do is in TSettingsScr.cpp.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/settings/Settings.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/FieldControls.h"
#include "ui/kit/FieldKeys.h"
#include "ui/kit/TextFit.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/settings/SettingsFields.h"
#include "ui/settings/TSettingsScr.h"

namespace {

// Makes a titled box with an empty grid layout already in it. The layout installs itself on the
// box and is owned by it, and Grid relies on finding it there.
QGroupBox* MakeGroup(QWidget* parent, const char* caption, const char* name)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    new QGridLayout(group);
    return group;
}

// The cast is unchecked, so pass only widgets whose layout is a QGridLayout, as those from
// MakeGroup and AddPage are.
QGridLayout* Grid(QWidget* widget) { return static_cast<QGridLayout*>(widget->layout()); }

// Adds a tab whose page has an empty grid layout, ready for Grid and Pack. Pages appear in the
// order of these calls.
QWidget* AddPage(QTabWidget* tabs, const char* name, const char* caption)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(name);
    new QGridLayout(page);
    tabs->addTab(page, caption);
    return page;
}

// Pushes a page's groups to its top left corner.
void Pack(QWidget* page, int rows, int columns)
{
    // rows and columns are the first unused indexes, not the last used ones. A page with groups in
    // rows 0 and 1 passes 2, so the empty row 2 takes the spare height and the groups keep theirs.
    Grid(page)->setRowStretch(rows, 1);
    Grid(page)->setColumnStretch(columns, 1);
}

}  // namespace

// Makes an edit that stores its number when it is left, and registers it so that LoadLabelPreset
// can refill it. shown and store are kept for the life of the screen, so they must not refer to
// locals of the caller.
QLineEdit* TSettingsScr::AddNumberField(QWidget* parent, const char* name, std::function<QString()> shown,
                                        std::function<void(const QString&)> store)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(48);
    SetEnterRunsExit(edit);
    numberFields.push_back({edit, std::move(shown), std::move(store)});
    // Captures the position in numberFields and not a reference to the entry, because later
    // additions can move the vector's storage. Positions stay right as long as entries are only
    // appended.
    SetExitHandler(edit, [this, at = numberFields.size() - 1](QWidget*) { NumberFieldExit(numberFields[at]); });
    return edit;
}

// Makes a check box tied to one flag of the record: a click stores it through set, and LoadAll
// reads it back through get. The slot is connected here, ahead of those in ConnectHandlers, which
// count on the flag being stored already.
QCheckBox* TSettingsScr::AddSettingCheck(QWidget* parent, const char* name, const char* caption,
                                         bool (Settings::*get)() const, void (Settings::*set)(bool))
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    // clicked is sent for the user and for click(), but not for setChecked(), so filling the box
    // from the record does not write to it.
    connect(check, &QCheckBox::clicked, this, [set](bool on) { (gSettings.*set)(on); });
    settingChecks.emplace_back(check, get);
    return check;
}

void TSettingsScr::MakeLapCountingTab(QTabWidget* tabs)
{
    QWidget* page = AddPage(tabs, "LapCountingTab", "Lap Counting");
    QGroupBox* amb = MakeGroup(page, "AMB", "AMBGroup");
    // The index is stored as the decoder type, so None must stay first and the order must match
    // the type constants. Picking AMBrc3 stores 3.
    LapCounterTypeBox = MakeComboBox(amb, "LapCounterTypeBox", {"None", "AMB System 20", "AMBrc", "AMBrc3"});
    PortLabel = new QLabel("Port:", amb);
    // Here too the index is what gets stored, and cTcpIpPort relies on TCP-IP being entry 5. The
    // serial ports start at 1, unlike in the heat board and lights lists, where COM1 is 0.
    PortBox = MakeComboBox(amb, "PortBox", {"USB", "COM1", "COM2", "COM3", "COM4", "TCP-IP"});
    IpAddressLabel = new QLabel("IP Address:", amb);
    LapCounterIpAddressEdit = new QLineEdit(amb);
    LapCounterIpAddressEdit->setObjectName("LapCounterIpAddressEdit");
    LapCounterIpAddressEdit->setMaxLength(15);
    TestAMBBtn = MakePushButton(amb, "TestAMBBtn", "Test Transponders", "Allows transponders to be tested");
    LearnTranspondersBtn = MakePushButton(amb, "LearnTranspondersBtn", "Learn Transponders",
                                      "Allows 'handout' transponders to be learnt");
    TransponderMappingsBtn = MakePushButton(
        amb, "TransponderMappingsBtn", "Handout / Loan Transponders",
        "Allows transponders to be mapped to different cars (e.g. to use a 10 transponder for car 2)");
    Grid(amb)->addWidget(new QLabel("AMB Type:", amb), 0, 0);
    Grid(amb)->addWidget(LapCounterTypeBox, 0, 1);
    Grid(amb)->addWidget(PortLabel, 1, 0);
    Grid(amb)->addWidget(PortBox, 1, 1);
    Grid(amb)->addWidget(IpAddressLabel, 2, 0);
    Grid(amb)->addWidget(LapCounterIpAddressEdit, 2, 1);
    Grid(amb)->addWidget(TestAMBBtn, 0, 2);
    Grid(amb)->addWidget(LearnTranspondersBtn, 1, 2);
    Grid(amb)->addWidget(TransponderMappingsBtn, 2, 2);

    QGroupBox* general = MakeGroup(page, "General", "LapCountingGeneralGroup");
    AllowMultipleTranspondersPerCarCheck =
        AddSettingCheck(general, "AllowMultipleTranspondersPerCarCheck", "Allow multiple transponders per car",
                        &Settings::GetAllowMultipleTranspondersPerCar, &Settings::SetAllowMultipleTranspondersPerCar);
    // Kept as a member because LoadLapCounting greys the note together with the check it explains.
    MultipleTranspondersNote = new QLabel("(for Team Endurance racing)", general);
    MultipleTranspondersNote->setObjectName("MultipleTranspondersNote");
    EnableLoopInMidGridCheck =
        AddSettingCheck(general, "EnableLoopInMidGridCheck", "Enable 'Loop in Middle of Grid' detection",
                        &Settings::GetEnableLoopInMidGrid, &Settings::SetEnableLoopInMidGrid);
    Grid(general)->addWidget(AllowMultipleTranspondersPerCarCheck, 0, 0);
    Grid(general)->addWidget(MultipleTranspondersNote, 1, 0);
    Grid(general)->addWidget(EnableLoopInMidGridCheck, 2, 0);

    Grid(page)->addWidget(amb, 0, 0);
    Grid(page)->addWidget(general, 1, 0);
    Pack(page, 2, 1);
}

void TSettingsScr::MakePrintingTab(QTabWidget* tabs)
{
    QWidget* page = AddPage(tabs, "PrintingTab", "Printing");
    QGroupBox* fields = MakeGroup(page, "Print Fields", "PrintFieldsGroup");
    // The order here is the order on the page. Five of the checks are also kept as members, since
    // ConnectHandlers pairs them with the member fields on the General tab.
    QCheckBox* checks[] = {
        AddSettingCheck(fields, "PrintArcNoCheck", "Archive Numbers", &Settings::GetPrintArcNo, &Settings::SetPrintArcNo),
        AddSettingCheck(fields, "PrintXtalsCheck", "Crystals", &Settings::GetPrintCrystals, &Settings::SetPrintCrystals),
        PrintFormulasCheck = AddSettingCheck(fields, "PrintFormulasCheck", "Formulas", &Settings::GetPrintFormulas,
                                             &Settings::SetPrintFormulas),
        PrintCarMakesCheck = AddSettingCheck(fields, "PrintCarMakesCheck", "Car Makes", &Settings::GetPrintCarMakes,
                                             &Settings::SetPrintCarMakes),
        PrintMemTypesCheck = AddSettingCheck(fields, "PrintMemTypesCheck", "Member Types",
                                             &Settings::GetPrintMemberTypes, &Settings::SetPrintMemberTypes),
        PrintBRCAsCheck =
            AddSettingCheck(fields, "PrintBRCAsCheck", "", &Settings::GetPrintBRCANos, &Settings::SetPrintBRCANos),
        PrintPaidCheck = AddSettingCheck(fields, "PrintPaidCheck", "Paid", &Settings::GetPrintPaid, &Settings::SetPrintPaid),
        AddSettingCheck(fields, "PrintLaptimesCheck", "Lap Times", &Settings::GetPrintLapTimes,
                        &Settings::SetPrintLapTimes),
    };
    // Fills two columns of four from top to bottom: index 5, the BRCA check, goes to row 1 of
    // column 1, beside Crystals. The count of 8 must follow the array.
    for (int at = 0; at < 8; ++at)
        Grid(fields)->addWidget(checks[at], at % 4, at / 4);

    QGroupBox* printouts = MakeGroup(page, "Automatic Printouts", "AutomaticPrintoutsGroup");
    // Gets its text from SetRegionalCaptions, as the word for finals depends on the region.
    AutoPrintFinalResultsLabel = new QLabel(printouts);
    AutoPrintFinalResultsLabel->setObjectName("AutoPrintFinalResultsLabel");
    // A braced list is evaluated from left to right, so the edits are created in row order. That
    // is also the order in which Qt moves the focus between them by default.
    const std::pair<QWidget*, QLineEdit*> copies[] = {
        {new QLabel("Heat Results:", printouts),
         AddNumberField(printouts, "PrintHeatsBox", ShownCopies(&Settings::GetPrintHeatsCopies),
                        StoreCopies(&Settings::SetPrintHeatsCopies))},
        {AutoPrintFinalResultsLabel,
         AddNumberField(printouts, "PrintFinalsBox", ShownCopies(&Settings::GetPrintFinalsCopies),
                        StoreCopies(&Settings::SetPrintFinalsCopies))},
        {new QLabel("Overall Results:", printouts),
         AddNumberField(printouts, "PrintOverallBox", ShownCopies(&Settings::GetPrintOverallCopies),
                        StoreCopies(&Settings::SetPrintOverallCopies))},
        {new QLabel("Start Order:", printouts),
         AddNumberField(printouts, "PrintStartOrderBox", ShownCopies(&Settings::GetPrintStartOrderCopies),
                        StoreCopies(&Settings::SetPrintStartOrderCopies))},
    };
    // The bound must be raised with the array above, or a new pair would be created without a
    // place in the layout.
    for (int row = 0; row < 4; ++row) {
        Grid(printouts)->addWidget(copies[row].first, row, 0);
        Grid(printouts)->addWidget(copies[row].second, row, 1);
    }

    QGroupBox* labels = MakeGroup(page, "Envelope Labels", "EnvelopeLabelsGroup");
    // Created empty; LoadAll fills it with the preset names from the record.
    LabelPresetSelect = MakeComboBox(labels, "LabelPresetSelect");
    Grid(labels)->addWidget(new QLabel("Preset:", labels), 0, 0);
    // Spans the three columns to the right of its label, so that it lines up with the pairs of
    // label and edit below it.
    Grid(labels)->addWidget(LabelPresetSelect, 0, 1, 1, 3);
    // Indexed by LabelField, so the entries must stand in the order of that enumeration. A swapped
    // pair would put one size under the caption of another.
    const struct {
        const char* name;
        const char* caption;
    } sizes[LabelField_Count] = {
        {"LabelWidthBox", "Label Width:"},     {"LabelHeightBox", "Label Height:"},
        {"LabelLeftMarginBox", "Left Margin:"}, {"LabelTopMarginBox", "Top Margin:"},
        {"LabelColGapBox", "Gap Between Columns:"}, {"LabelRowGapBox", "Gap Between Rows:"},
        {"LabelColumnsBox", "Columns:"},       {"LabelRowsBox", "Rows:"},
    };
    for (int at = 0; at < LabelField_Count; ++at) {
        // Two fields share each row, below the preset in row 0. Index 5, the row gap, gets row 3
        // with its label in column 2 and its edit in column 3.
        const int row = 1 + at / 2;
        const int col = at % 2 * 2;
        const auto field = static_cast<LabelField>(at);
        Grid(labels)->addWidget(new QLabel(sizes[at].caption, labels), row, col);
        Grid(labels)->addWidget(AddNumberField(labels, sizes[at].name, ShownLabelField(field), StoreLabelField(field)),
                                row, col + 1);
    }
    // The eight fields fill rows 1 to 4, so the note takes row 5. A ninth field would be given row
    // 5 as well, and the note would then have to move down.
    Grid(labels)->addWidget(new QLabel("- All sizes are in millimetres (mm) -", labels), 5, 0, 1, 4, Qt::AlignHCenter);

    QGroupBox* printer = MakeGroup(page, "Printer", "PrinterGroup");
    PrinterNameBox = MakeComboBox(printer, "PrinterNameBox");
    // The list has no entries when it is built, so its width cannot be taken from its contents
    // yet.
    PrinterNameBox->setMinimumWidth(180);
    Grid(printer)->addWidget(PrinterNameBox, 0, 0);

    QGroupBox* graphs = MakeGroup(page, "Race Graphs", "RaceGraphsGroup");
    const auto graphList = [graphs](const char* name) {
        // One list of entries serves both graphs. The index is stored as the graph type, so a new
        // kind of graph belongs at the end.
        return MakeComboBox(graphs, name, {"None", "By position", "By fastest on each lap"});
    };
    QualGraphBox = graphList("QualGraphBox");
    FinalsGraphBox = graphList("FinalsGraphBox");
    RaceGraphsFinalsLabel = new QLabel(graphs);
    RaceGraphsFinalsLabel->setObjectName("RaceGraphsFinalsLabel");
    Grid(graphs)->addWidget(new QLabel("Qualifying:", graphs), 0, 0);
    Grid(graphs)->addWidget(QualGraphBox, 0, 1);
    Grid(graphs)->addWidget(RaceGraphsFinalsLabel, 1, 0);
    Grid(graphs)->addWidget(FinalsGraphBox, 1, 1);

    QGroupBox* other = MakeGroup(page, "Other", "OtherGroup");
    Grid(other)->addWidget(new QLabel("Laptimes to Print:", other), 0, 0);
    // Registered like the other number edits, so no member is needed to reach it later; the same
    // goes for the margins below.
    Grid(other)->addWidget(AddNumberField(other, "PrintNoLapTimesBox", ShownLapTimes(), StoreLapTimes()), 0, 1);

    QGroupBox* margins = MakeGroup(page, "Margins (mm)", "MarginsGroup");
    Grid(margins)->addWidget(new QLabel("Top:", margins), 0, 0);
    Grid(margins)->addWidget(AddNumberField(margins, "PrinterTopMarginEdit", ShownMargin(&Settings::GetPrinterTopMargin),
                                            StoreMargin(&Settings::SetPrinterTopMargin)),
                             0, 1);
    Grid(margins)->addWidget(new QLabel("Left:", margins), 0, 2);
    Grid(margins)->addWidget(AddNumberField(margins, "PrinterLeftMarginEdit",
                                            ShownMargin(&Settings::GetPrinterLeftMargin),
                                            StoreMargin(&Settings::SetPrinterLeftMargin)),
                             0, 3);

    // The groups are stacked in two independent columns, so a tall group on one side does not
    // stretch the rows on the other. The stretch at the foot of each column keeps its groups at
    // their natural height.
    auto* left = new QVBoxLayout;
    left->addWidget(fields);
    left->addWidget(labels);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    for (QGroupBox* group : {printouts, printer, graphs, other, margins})
        right->addWidget(group);
    right->addStretch(1);
    // The two columns have no parent until now; adding them hands their ownership to the page's
    // grid. The groups in them are already children of the page.
    Grid(page)->addLayout(left, 0, 0);
    Grid(page)->addLayout(right, 0, 1);
    Pack(page, 1, 2);
}

void TSettingsScr::MakeWebTab(QTabWidget* tabs)
{
    QWidget* page = AddPage(tabs, "WebTab", "Web");
    QGroupBox* web = MakeGroup(page, "Automatic Web Output", "AutomaticWebOutputGroup");
    // A label and not an edit: the directory is changed only through the button, which opens the
    // folder chooser.
    WebOutputDirEdit = MakeFileLabel(web, "WebOutputDirEdit");
    WebOutputDirEdit->setMinimumWidth(360);
    ChangeWebOutputDirBtn = MakePushButton(web, "ChangeWebOutputDirBtn", "Change...");
    // Besides the store made here, ConnectHandlers adds a second slot to this check that enables
    // or greys the directory and its button.
    EnableAutoWebOutput = AddSettingCheck(web, "EnableAutoWebOutput", "Enable", &Settings::GetEnableAutoWebOutput,
                                          &Settings::SetEnableAutoWebOutput);
    Grid(web)->addWidget(EnableAutoWebOutput, 0, 0);
    Grid(web)->addWidget(WebOutputDirEdit, 1, 0);
    Grid(web)->addWidget(ChangeWebOutputDirBtn, 1, 1);
    Grid(page)->addWidget(web, 0, 0);
    Pack(page, 1, 1);
}

void TSettingsScr::MakeAudioTab(QTabWidget* tabs)
{
    QWidget* page = AddPage(tabs, "AudioTab", "Audio");
    QGroupBox* voices = MakeGroup(page, "Voices", "VoicesGroup");
    // The buttons are children of the same group, which makes Qt treat them as exclusive. They do
    // not go through AddSettingCheck, because the three of them stand for combinations of two
    // flags.
    const auto radio = [voices](const char* name, const char* caption) {
        auto* button = new QRadioButton(caption, voices);
        button->setObjectName(name);
        // The number of items already in the layout is the next free row, so the three buttons
        // land in rows 0, 1 and 2. Adding something else to this group first would shift them.
        Grid(voices)->addWidget(button, Grid(voices)->count(), 0);
        return button;
    };
    AllVoicesOnBtn = radio("AllVoicesOnBtn", "All Voices");
    StartFinishVoicesOnlyBtn = radio("StartFinishVoicesOnlyBtn", "Start/Finish Voices Only");
    NoVoicesBtn = radio("NoVoicesBtn", "No Voices");

    QGroupBox* beeps = MakeGroup(page, "Beeps", "BeepsGroup");
    Grid(beeps)->addWidget(AddSettingCheck(beeps, "PredictiveBeepsBox", "Use Predictive Beeps",
                                           &Settings::GetPredictiveBeeps, &Settings::SetPredictiveBeeps),
                           0, 0);

    QGroupBox* general = MakeGroup(page, "General", "AudioGeneralGroup");
    StaggeredStartGapBox = AddNumberField(general, "StaggeredStartGapBox", ShownStaggerGap(), StoreStaggerGap());
    // Six characters leave room for a gap such as "10.00s", with the unit included.
    StaggeredStartGapBox->setMaxLength(6);
    // Stands only until the first load, when LoadLabelPreset puts the stored gap in its place.
    StaggeredStartGapBox->setText("1.00s");
    // Sends the edit's key presses through eventFilter, which lets the point and the s of the unit
    // through and drops other text.
    StaggeredStartGapBox->installEventFilter(this);
    Grid(general)->addWidget(new QLabel("Staggered Start Gap:", general), 0, 0);
    Grid(general)->addWidget(StaggeredStartGapBox, 0, 1);

    QGroupBox* warnings = MakeGroup(page, "Warn About Next Race", "WarnAboutNextRaceGroup");
    // None of these is kept as a member: the connection and the entry in settingChecks made by
    // AddSettingCheck are enough to store and load them.
    QCheckBox* checks[] = {
        AddSettingCheck(warnings, "RaceWarning10MinsCheck", "10 Minutes Before", &Settings::GetRaceWarning10Mins,
                        &Settings::SetRaceWarning10Mins),
        AddSettingCheck(warnings, "RaceWarning05MinsCheck", "5 Minutes Before", &Settings::GetRaceWarning05Mins,
                        &Settings::SetRaceWarning05Mins),
        AddSettingCheck(warnings, "RaceWarning02MinsCheck", "2 Minutes Before", &Settings::GetRaceWarning02Mins,
                        &Settings::SetRaceWarning02Mins),
        AddSettingCheck(warnings, "RaceWarning01MinsCheck", "1 Minute Before", &Settings::GetRaceWarning01Mins,
                        &Settings::SetRaceWarning01Mins),
    };
    for (int row = 0; row < 4; ++row)
        Grid(warnings)->addWidget(checks[row], row, 0);

    Grid(page)->addWidget(voices, 0, 0);
    Grid(page)->addWidget(beeps, 1, 0);
    Grid(page)->addWidget(general, 2, 0);
    // Stands beside all three groups of the left column. The top alignment keeps it at its own
    // height and not at theirs together.
    Grid(page)->addWidget(warnings, 0, 1, 3, 1, Qt::AlignTop);
    Pack(page, 3, 2);
}

void TSettingsScr::MakeDisplaysTab(QTabWidget* tabs)
{
    QWidget* page = AddPage(tabs, "DisplaysTab", "Displays");
    QGroupBox* displays = MakeGroup(page, "Spectator Displays", "SpectatorDisplaysGroup");
    // Left empty, because the displays can differ from one showing to the next; LoadDisplays fills
    // it each time, with the entry for no display first.
    RaceDisplayBox = MakeComboBox(displays, "RaceDisplayBox");
    RaceDisplayBox->setMinimumWidth(260);
    TestDisplaysBtn = MakePushButton(displays, "TestDisplaysBtn", "Test Displays");
    Grid(displays)->addWidget(new QLabel("Display:", displays), 0, 0);
    Grid(displays)->addWidget(RaceDisplayBox, 0, 1);
    Grid(displays)->addWidget(TestDisplaysBtn, 1, 1, Qt::AlignLeft);
    Grid(page)->addWidget(displays, 0, 0);
    Pack(page, 1, 1);
}

void TSettingsScr::MakeGeneralTab(QTabWidget* tabs)
{
    QWidget* page = AddPage(tabs, "GeneralTab", "General");
    QGroupBox* members = MakeGroup(page, "Member Fields To Use", "MemberFieldsGroup");
    DisplayCarMakeCheck = AddSettingCheck(members, "DisplayCarMakeCheck", "Car Make", &Settings::GetDisplayCarMake,
                                          &Settings::SetDisplayCarMake);
    DisplayMemberTypeCheck = AddSettingCheck(members, "DisplayMemberTypeCheck", "Member Type",
                                             &Settings::GetDisplayMemberType, &Settings::SetDisplayMemberType);
    // Built without a caption, like its partner on the Printing tab; SetRegionalCaptions names it
    // after the body of the region.
    DisplayBRCANoCheck =
        AddSettingCheck(members, "DisplayBRCANoCheck", "", &Settings::GetDisplayBRCANo, &Settings::SetDisplayBRCANo);
    DisplayFormulaCheck = AddSettingCheck(members, "DisplayFormulaCheck", "Formula", &Settings::GetDisplayFormula,
                                          &Settings::SetDisplayFormula);
    DisplayPaidCheck =
        AddSettingCheck(members, "DisplayPaidCheck", "Paid", &Settings::GetDisplayPaid, &Settings::SetDisplayPaid);
    // Stays local because it has no print field to switch, so it is not among the pairs in
    // ConnectHandlers.
    QCheckBox* exclude =
        AddSettingCheck(members, "DisplayExcludeFromFinalsSortCheck", "Exclude from Finals",
                        &Settings::GetDisplayExcludeFromFinalsSort, &Settings::SetDisplayExcludeFromFinalsSort);
    int row = 0;
    // The order of this list alone decides the order on the page, as row counts up with each
    // check.
    for (QCheckBox* check : {DisplayCarMakeCheck, DisplayMemberTypeCheck, DisplayBRCANoCheck, DisplayFormulaCheck,
                             DisplayPaidCheck, exclude})
        Grid(members)->addWidget(check, row++, 0);

    QGroupBox* board = MakeGroup(page, "Heat Board", "HeatBoardGroup");
    // The index is stored as the board type. LoadHeatBoard greys the port for the type of none, so
    // that entry has to stay at its place in the list.
    HeatBoardTypeBox = MakeComboBox(board, "HeatBoardTypeBox", {"None", "Serial Port", "Advanced Serial"});
    HeatBoardPortLabel = new QLabel("Port:", board);
    // COM1 is port 0 here and in the lights list but port 1 in the decoder's list, so port numbers
    // cannot be carried over between them.
    HeatBoardPortBox = MakeComboBox(board, "HeatBoardPortBox", {"COM1", "COM2", "COM3", "COM4"});
    Grid(board)->addWidget(new QLabel("Type:", board), 0, 0);
    Grid(board)->addWidget(HeatBoardTypeBox, 0, 1);
    Grid(board)->addWidget(HeatBoardPortLabel, 1, 0);
    Grid(board)->addWidget(HeatBoardPortBox, 1, 1);

    QGroupBox* lights = MakeGroup(page, "Start Lights", "StartLightsGroup");
    // Index 0 means no lights; LoadLights compares the stored type with 0 to decide whether the
    // port can be used.
    LightsTypeBox = MakeComboBox(lights, "LightsTypeBox", {"None", "Standard"});
    LightsPortLabel = new QLabel("Port:", lights);
    LightsPortBox = MakeComboBox(lights, "LightsPortBox", {"COM1", "COM2", "COM3", "COM4"});
    Grid(lights)->addWidget(new QLabel("Type:", lights), 0, 0);
    Grid(lights)->addWidget(LightsTypeBox, 0, 1);
    Grid(lights)->addWidget(LightsPortLabel, 1, 0);
    Grid(lights)->addWidget(LightsPortBox, 1, 1);

    QGroupBox* region = MakeGroup(page, "Region", "RegionGroup");
    // The index is the region number passed both to the record and to the crystal database, so the
    // entries must keep this order.
    RegionBox = MakeComboBox(region, "RegionBox", {"United Kingdom", "USA & Canada", "Africa"});
    Grid(region)->addWidget(RegionBox, 0, 0);
    QGroupBox* rules = MakeGroup(page, "Default Rules", "DefaultRulesGroup");
    // Filled by LoadRegion. Each entry brings its own rules type as item data, so the order of
    // this list is free, unlike that of the lists with fixed entries.
    RulesTypeCombo = MakeComboBox(rules, "RulesTypeCombo");
    Grid(rules)->addWidget(RulesTypeCombo, 0, 0);

    QGroupBox* crystals = MakeGroup(page, "Blocked Crystals", "BlockedCrystalsGroup");
    BlockedCrystalEdit = new QLineEdit(crystals);
    BlockedCrystalEdit->setObjectName("BlockedCrystalEdit");
    BlockedCrystalEdit->setMaximumWidth(100);
    // Needed for Enter, which eventFilter turns into a call of BlockedCrystalEntered. Without it,
    // typed text would stay in the edit and block nothing.
    BlockedCrystalEdit->installEventFilter(this);
    BlockedCrystalList = new QListWidget(crystals);
    BlockedCrystalList->setObjectName("BlockedCrystalList");
    // Sorted by label, whatever order the record gives the crystals in.
    BlockedCrystalList->setSortingEnabled(true);
    // Flow, wrapping and resize mode work together: items run down a column, go on at the top of
    // the next, and are laid out again when the list changes size.
    BlockedCrystalList->setFlow(QListView::TopToBottom);
    BlockedCrystalList->setWrapping(true);
    BlockedCrystalList->setResizeMode(QListView::Adjust);
    BlockedCrystalList->setGridSize(QSize(110, 18));
    // Room for four columns of the grid width set above plus 8 pixels, 448 in all. The 110 appears
    // in both lines and must be changed in both.
    BlockedCrystalList->setMinimumWidth(4 * 110 + 8);
    Grid(crystals)->addWidget(new QLabel("Add Crystal:", crystals), 0, 0);
    Grid(crystals)->addWidget(BlockedCrystalEdit, 0, 1, Qt::AlignLeft);
    Grid(crystals)->addWidget(BlockedCrystalList, 1, 0, 1, 3);
    // The empty third column takes the spare width, which keeps the label and the edit together at
    // the left while the list below spans all three.
    Grid(crystals)->setColumnStretch(2, 1);

    // Stacks the two device groups in a single cell of the page, so that together they stand
    // beside the taller group of member fields. Region and rules are stacked the same way.
    auto* devices = new QVBoxLayout;
    devices->addWidget(board);
    devices->addWidget(lights);
    auto* choices = new QVBoxLayout;
    choices->addWidget(region);
    choices->addWidget(rules);
    Grid(page)->addWidget(members, 0, 0);
    Grid(page)->addLayout(devices, 0, 1);
    Grid(page)->addLayout(choices, 0, 2);
    // Runs under all three columns of the row above, which is why Pack is given column 3 as the
    // first unused one.
    Grid(page)->addWidget(crystals, 1, 0, 1, 3);
    Pack(page, 2, 3);
}

void TSettingsScr::MakeTracksTab(QTabWidget* tabs)
{
    QWidget* page = AddPage(tabs, "TracksTab", "Tracks");
    TracksGrid = new TVantrelStringGrid(page, "TracksGrid", 0, 1);
    TracksGrid->SetColCount(2);
    // One row more than there are tracks, because row 0 holds the headings. Track 0 is in row 1,
    // as LoadTracks and TracksGridExit both assume.
    TracksGrid->SetRowCount(Settings::cMaxNoOfTracks + 1);
    TracksGrid->SetCell(0, 0, "Track Name");
    TracksGrid->SetCell(1, 0, "Count Finals for PBs");
    TracksGrid->SetColWidth(0, 150);
    TracksGrid->SetColWidth(1, 130);
    TracksGrid->verticalHeader()->hide();
    TracksGrid->verticalHeader()->setDefaultSectionSize(RowHeight(TracksGrid, 18));
    // Opens the cell editor on any of Qt's triggers, such as a click or a key, so a name can be
    // typed without a double click.
    TracksGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TracksGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Gives the body blank cells until LoadTracks fills them. These blanks never reach the record,
    // as TracksGridExit stores nothing before that first load.
    for (int row = 1; row <= Settings::cMaxNoOfTracks; ++row)
        for (int col = 0; col < 2; ++col)
            TracksGrid->SetCell(col, row, QString());
    // Repeats the two column widths set above, so they must change together. With a frame 1 pixel
    // wide this gives 280 + 2 + 20, or 302.
    TracksGrid->setFixedWidth(150 + 130 + 2 * TracksGrid->frameWidth() + 20);
    // Leaving the grid stores the whole table, so single cells need no handler of their own.
    SetExitHandler(TracksGrid, [this](QWidget*) { TracksGridExit(); });
    Grid(page)->addWidget(TracksGrid, 0, 0);
    // Stretches only the empty column and does not use Pack, so the grid stays at the left but
    // takes the full height of the page.
    Grid(page)->setColumnStretch(1, 1);
}
