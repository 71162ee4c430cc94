/*
 * Moves values between the settings record and the controls of a tabbed page, and passes device
 * choices to the objects that drive the decoder, heat board, start lights and race display.
 * Showing the screen refills the controls through LoadAll. A user's change goes the other way
 * through a setter, often inside Store so that a refusal is reported, and for many controls a Load
 * method then reads the stored state back. The handlers use signals that Qt sends for user actions
 * and not for setCurrentIndex, setText or setChecked, so loading stores nothing. The tabs must
 * exist before ConnectHandlers runs.
 */
#include "ui/settings/TSettingsScr.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "display/RaceDisplayController.h"
#include "hardware/TimingHardwareController.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/MessageBox.h"
#include "timing/devices/HeatBoard.h"
#include "timing/devices/LightsControl.h"
#include "ui/kit/ControlFunctions.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/kit/VisualCheck.h"
#include "ui/main/MainDlg.h"
#include "ui/transponders/THandoutTransponderMapDlg.h"
#include "ui/transponders/TLearnTranspondersDlg.h"
#include "ui/transponders/TTestAMBDlg.h"
#include "ui/transponders/TTransponderToCarMapDlg.h"

namespace {

constexpr const char* cSource = "Frames\\SettingsFrame";
// The place of TCP-IP in the PortBox list counted from 0: USB is 0, COM1 to COM4 are 1 to 4. The
// stored port is the list index, so this must change if that list is reordered.
constexpr uint8_t cTcpIpPort = 5;
// The most characters TracksGridExit copies into a track's name; longer text is cut.
constexpr int cTrackNameLength = 49;

QString Term(int term) { return QText(GetRegionString(term)); }

// Shows the stored choice of a list; none when it is past the list (a port of none).
void ShowChoice(QComboBox* box, int stored) { box->setCurrentIndex(stored < box->count() ? stored : -1); }

// The dialog is made with the main window's others: none before that.
void OpenModally(QDialog* dialog)
{
    if (dialog)
        dialog->exec();
}

// A device's port label and list, usable only while a type is chosen.
void EnablePort(QLabel* label, QComboBox* ports, bool enabled)
{
    label->setEnabled(enabled);
    enabled ? EnableControl(ports) : DisableControl(ports);
}

}  // namespace

// Builds the pages in the order their tabs appear. The settings are not loaded here; that waits
// for OnScreenShown. The controller is held by reference and must outlive the screen.
TSettingsScr::TSettingsScr(QWidget* owner, TimingHardwareController& controller)
    : TVantrelBaseScr(owner), controller(controller)
{
    setObjectName("SettingsScr");
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    MakeLapCountingTab(PageControl);
    MakePrintingTab(PageControl);
    MakeWebTab(PageControl);
    MakeAudioTab(PageControl);
    MakeDisplaysTab(PageControl);
    MakeGeneralTab(PageControl);
    MakeTracksTab(PageControl);
    PageControl->setCurrentIndex(0);
    CommitBeforePageChange(PageControl);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl);
    ConnectHandlers();
}

// Connects the controls that need more than the plain store set up by AddSettingCheck and
// AddNumberField. Qt runs slots in the order they were connected, so for a setting check the new
// value is already stored when a handler added here runs.
void TSettingsScr::ConnectHandlers()
{
    // The two halves of each pair sit on different tabs, so the pairs can be made only after both
    // tabs are built. LoadMemberFields walks the same list to set the starting state.
    fieldPrints = {{DisplayCarMakeCheck, PrintCarMakesCheck},
                   {DisplayMemberTypeCheck, PrintMemTypesCheck},
                   {DisplayBRCANoCheck, PrintBRCAsCheck},
                   {DisplayFormulaCheck, PrintFormulasCheck},
                   {DisplayPaidCheck, PrintPaidCheck}};
    for (auto [memberField, printField] : fieldPrints)
        connect(memberField, &QCheckBox::clicked, this, [printField](bool on) {
            // A member field that is not used is never printed.
            if (!on && printField->isChecked())
                printField->click();
            // Must come after the click above: a disabled button ignores click(). And it is
            // click(), unlike setChecked(), that sends the clicked signal which stores the print
            // setting as off.
            printField->setEnabled(on);
        });

    // The activated signal is sent for a choice by the user, also when the entry already shown is
    // picked again.
    connect(LapCounterTypeBox, &QComboBox::activated, this, &TSettingsScr::LapCounterTypeBoxChange);
    connect(PortBox, &QComboBox::activated, this, &TSettingsScr::PortBoxChange);
    // No load follows the store here, because setText would move the cursor to the end while the
    // user is still typing.
    connect(LapCounterIpAddressEdit, &QLineEdit::textEdited, this,
            [](const QString& text) { gSettings.SetLapCounterIpAddress(ModelText(text).c_str()); });
    // The dialog pointer is read when the button is pressed, not when it is connected, so a dialog
    // made after this screen still opens.
    ConnectCommand(TestAMBBtn, [] { OpenModally(TestAMBDlg); });
    ConnectCommand(LearnTranspondersBtn, [] { OpenModally(LearnTranspondersDlg); });
    ConnectCommand(TransponderMappingsBtn, [this] { TransponderMappingsBtnClick(); });
    connect(LabelPresetSelect, &QComboBox::activated, this, [this](int index) {
        gSettings.SetLabelPresetIndex(static_cast<uint8_t>(index));
        // Needs the new index in the record first, as it selects the list entry from there before
        // refreshing the number edits.
        LoadLabelPreset();
    });
    connect(PrinterNameBox, &QComboBox::activated, this, [this](int index) {
        Store(PrinterNameBox, [&] { gSettings.SetPrinterName(ModelText(PrinterNameBox->itemText(index)).c_str()); });
    });
    connect(QualGraphBox, &QComboBox::activated, this,
            [](int index) { gSettings.SetQualGraphType(static_cast<uint8_t>(index)); });
    connect(FinalsGraphBox, &QComboBox::activated, this,
            [](int index) { gSettings.SetFinalsGraphType(static_cast<uint8_t>(index)); });
    // The slot from AddSettingCheck has stored the flag by now, so LoadWeb reads the new state and
    // enables or greys the directory controls to match.
    connect(EnableAutoWebOutput, &QCheckBox::clicked, this, [this] { LoadWeb(); });
    ConnectCommand(ChangeWebOutputDirBtn, [this] { ChangeWebOutputDirBtnClick(); });
    // Three buttons share two flags: all voices is true and true, start and finish only is true
    // and false, none is false and false. LoadAudio makes the same mapping backwards.
    const auto voices = [](bool startFinish, bool all) {
        gSettings.SetStartFinishVoicesOn(startFinish);
        gSettings.SetAllVoicesOn(all);
    };
    connect(AllVoicesOnBtn, &QRadioButton::clicked, this, [voices] { voices(true, true); });
    connect(StartFinishVoicesOnlyBtn, &QRadioButton::clicked, this, [voices] { voices(true, false); });
    connect(NoVoicesBtn, &QRadioButton::clicked, this, [voices] { voices(false, false); });
    connect(RaceDisplayBox, &QComboBox::activated, this, &TSettingsScr::RaceDisplayBoxChange);
    ConnectCommand(TestDisplaysBtn, [this] { TestDisplaysBtnClick(); });
    // Connects one device list: the index is stored through set, then load shows what the record
    // holds and, after a change of type, whether the port can be used. As set is a plain function
    // pointer, the lambdas passed in cannot capture and reach their device through a global.
    const auto device = [this](QComboBox* box, void (*set)(uint8_t), void (TSettingsScr::*load)()) {
        connect(box, &QComboBox::activated, this, [this, box, set, load](int index) {
            Store(box, [&] { set(static_cast<uint8_t>(index)); });
            (this->*load)();
        });
    };
    device(HeatBoardTypeBox, [](uint8_t type) { gHeatBoard.SetType(type); }, &TSettingsScr::LoadHeatBoard);
    device(HeatBoardPortBox, [](uint8_t port) { gHeatBoard.SetPort(port); }, &TSettingsScr::LoadHeatBoard);
    device(LightsTypeBox, [](uint8_t type) { gLightsControl.SetType(type); }, &TSettingsScr::LoadLights);
    device(LightsPortBox, [](uint8_t port) { gLightsControl.SetPort(port); }, &TSettingsScr::LoadLights);
    connect(RegionBox, &QComboBox::activated, this, &TSettingsScr::RegionBoxChange);
    connect(RulesTypeCombo, &QComboBox::activated, this, [this](int index) {
        // The type comes from the entry's item data and not from its index, because FillRulesTypes
        // decides which entries the list has.
        gSettings.SetDefaultRulesType(static_cast<uint8_t>(RulesTypeCombo->itemData(index).toInt()));
    });
}

void TSettingsScr::OnScreenShown()
{
    SetRegionalCaptions();
    LoadAll();
}

// Hiding a screen that was never loaded stores nothing, because TracksGridExit checks tracksShown.
void TSettingsScr::OnScreenHidden() { TracksGridExit(); }

void TSettingsScr::CommitEdit()
{
    TVantrelBaseScr::CommitEdit();
    TracksGridExit();
}

// Gives the two BRCA checks and the two finals labels their text. The tabs create them empty
// because the wording depends on the region, so this has to run again after the region changes.
void TSettingsScr::SetRegionalCaptions()
{
    PrintBRCAsCheck->setText(Term(eRegionString_BodyName) + " Numbers");
    DisplayBRCANoCheck->setText(Term(eRegionString_BodyName) + " Number");
    AutoPrintFinalResultsLabel->setText(Term(eRegionString_Final) + " Results:");
    RaceGraphsFinalsLabel->setText(Term(eRegionString_Finals));
}

void TSettingsScr::LoadAll()
{
    if (!CheckOnVisualThread(cSource))
        return;
    LoadLapCounting();
    LoadPrinters();
    LoadAudio();
    LoadDisplays();
    LoadWeb();
    LoadBlockedCrystals();
    LabelPresetSelect->clear();
    for (int index = 0; index < Settings::cLabelPresetCount; ++index)
        LabelPresetSelect->addItem(QText(gSettings.GetLabelPreset(index).GetName()).trimmed());
    // The preset list has to be filled before this call, which selects an entry in it.
    LoadLabelPreset();
    // Covers the checks made by AddSettingCheck on all tabs, each read through the getter kept
    // beside it.
    for (auto [check, get] : settingChecks)
        check->setChecked((gSettings.*get)());
    // Has to follow the loop above, since it reads the member checks themselves and not the
    // record.
    LoadMemberFields();
    ShowChoice(QualGraphBox, gSettings.GetQualGraphType());
    ShowChoice(FinalsGraphBox, gSettings.GetFinalsGraphType());
    LoadHeatBoard();
    LoadLights();
    LoadRegion();
    LoadTracks();
}

void TSettingsScr::LoadLapCounting()
{
    if (!CheckOnVisualThread(cSource))
        return;
    const uint8_t type = gSettings.GetLapCounterType();
    const uint8_t port = gSettings.GetLapCounterPort();
    ShowChoice(LapCounterTypeBox, type);
    // Three separate rules decide what can be used: having a decoder type at all, using personal
    // transponders, and having the TCP-IP port. With type None the port list is greyed, though a
    // stored port still shows in it.
    SetControlsEnabled({PortLabel, PortBox, TestAMBBtn, TransponderMappingsBtn, EnableLoopInMidGridCheck},
               type != LapCounterType_None);
    SetControlsEnabled({LearnTranspondersBtn, AllowMultipleTranspondersPerCarCheck, MultipleTranspondersNote},
               gSettings.UsesPersonalTransponders());
    SetControlsEnabled({IpAddressLabel, LapCounterIpAddressEdit}, port == cTcpIpPort);
    ShowChoice(PortBox, port);
    LapCounterIpAddressEdit->setText(QText(gSettings.GetLapCounterIpAddress()));
    AllowMultipleTranspondersPerCarCheck->setChecked(gSettings.GetAllowMultipleTranspondersPerCar());
    EnableLoopInMidGridCheck->setChecked(gSettings.GetEnableLoopInMidGrid());
}

void TSettingsScr::LoadPrinters()
{
    if (!CheckOnVisualThread(cSource))
        return;
    // The list shows the stored name, also one no longer installed, and nothing when none is stored.
    const std::vector<std::string> installed = InstalledPrinters();
    // With no printer installed the list starts with cPdfFilePrinter alone. With A and B installed
    // and C stored, it becomes A, B, C with C selected.
    std::vector<std::string> names = installed.empty() ? std::vector<std::string>{cPdfFilePrinter} : installed;
    const std::string stored = gSettings.GetPrinterName();
    if (!stored.empty() && std::find(names.begin(), names.end(), stored) == names.end())
        names.push_back(stored);
    PrinterNameBox->clear();
    for (const std::string& name : names)
        PrinterNameBox->addItem(QText(name));
    PrinterNameBox->setPlaceholderText(installed.empty() ? "No printer installed" : "No printer chosen");
    // findText gives -1 for a name that is not listed, which clears the selection and lets the
    // placeholder text show.
    PrinterNameBox->setCurrentIndex(PrinterNameBox->findText(QText(stored)));
}

void TSettingsScr::LoadAudio()
{
    if (!CheckOnVisualThread(cSource))
        return;
    const bool startFinish = gSettings.GetStartFinishVoicesOn();
    // The start and finish flag is tested first: when it is off, No Voices shows whatever the
    // other flag says. Checking one button clears the other two, as they share a parent.
    QRadioButton* voices = !startFinish ? NoVoicesBtn : gSettings.GetAllVoicesOn() ? AllVoicesOnBtn
                                                                                    : StartFinishVoicesOnlyBtn;
    voices->setChecked(true);
}

void TSettingsScr::LoadDisplays()
{
    if (!CheckOnVisualThread(cSource))
        return;
    RaceDisplayBox->clear();
    RaceDisplayBox->addItem("<none>");
    RaceDisplayBox->setCurrentIndex(0);
    displayDevices = DisplayDevices();
    // Keeps the list and the vector the same length, so with the cap of 10 the box has at most 11
    // entries including the first.
    if (displayDevices.size() > cMaxDisplayDevices)
        displayDevices.resize(cMaxDisplayDevices);
    // The entry for no display takes index 0, so device 0 is entry 1, and RaceDisplayBoxChange
    // subtracts 1 again. If the stored name matches no device, the selection stays on entry 0.
    for (const DisplayDevice& device : displayDevices) {
        RaceDisplayBox->addItem(QText(device.description));
        if (device.name == gSettings.GetRaceDisplayName())
            RaceDisplayBox->setCurrentIndex(RaceDisplayBox->count() - 1);
    }
}

void TSettingsScr::LoadWeb()
{
    if (!CheckOnVisualThread(cSource))
        return;
    const bool enabled = gSettings.GetEnableAutoWebOutput();
    EnableAutoWebOutput->setChecked(enabled);
    WebOutputDirEdit->setText(QText(gSettings.GetWebOutputDirectory()));
    SetControlsEnabled({WebOutputDirEdit, ChangeWebOutputDirBtn}, enabled);
}

void TSettingsScr::LoadBlockedCrystals()
{
    if (!CheckOnVisualThread(cSource))
        return;
    BlockedCrystalList->clear();
    std::vector<uint8_t> blocked;
    gSettings.GetBlockedCrystals(blocked);
    for (uint8_t crystal : blocked) {
        auto* item = new QListWidgetItem(QText(gCrystalDatabase.GetCrystalLabel(crystal)), BlockedCrystalList);
        // The list sorts its items by label, so a row number does not tell which crystal it holds;
        // the item carries the crystal itself.
        item->setData(Qt::UserRole, crystal);
    }
}

// Refreshes the number edits of the whole screen, not only the label sizes. LoadAll depends on
// this for the copies, margins, lap times and stagger gap too.
void TSettingsScr::LoadLabelPreset()
{
    if (!CheckOnVisualThread(cSource))
        return;
    LabelPresetSelect->setCurrentIndex(gSettings.GetLabelPresetIndex());
    // Every number edit shows what is stored: none holds typed text, as the preset list was chosen.
    for (const NumberField& field : numberFields)
        field.edit->setText(field.shown());
}

void TSettingsScr::LoadMemberFields()
{
    for (auto [memberField, printField] : fieldPrints)
        printField->setEnabled(memberField->isChecked());
}

void TSettingsScr::LoadHeatBoard()
{
    if (!CheckOnVisualThread(cSource))
        return;
    ShowChoice(HeatBoardTypeBox, gSettings.GetHeatBoardType());
    ShowChoice(HeatBoardPortBox, gSettings.GetHeatBoardPort());
    EnablePort(HeatBoardPortLabel, HeatBoardPortBox, gSettings.GetHeatBoardType() != HeatBoardType_None);
}

void TSettingsScr::LoadLights()
{
    if (!CheckOnVisualThread(cSource))
        return;
    ShowChoice(LightsTypeBox, gSettings.GetLightsType());
    ShowChoice(LightsPortBox, gSettings.GetLightsPort());
    EnablePort(LightsPortLabel, LightsPortBox, gSettings.GetLightsType() != 0);
}

void TSettingsScr::LoadRegion()
{
    if (!CheckOnVisualThread(cSource))
        return;
    ShowChoice(RegionBox, gSettings.GetRegion());
    FillRulesTypes(RulesTypeCombo, gSettings.GetDefaultRulesType());
}

void TSettingsScr::LoadTracks()
{
    // From here on the grid holds real values, which is what allows TracksGridExit to write them
    // back.
    tracksShown = true;
    for (int row = 1; row <= Settings::cMaxNoOfTracks; ++row) {
        // Row 0 of the grid is the heading, so row 1 shows track 0.
        const Track track = gSettings.GetTrack(row - 1);
        TracksGrid->SetCell(0, row, QText(track.name));
        TracksGrid->SetCell(1, row, track.countFinalsForPBs ? "Yes" : "No");
    }
}

// The setter runs before this returns, so callers can capture their locals by reference. Only a
// VantrelException is handled here; other exceptions pass on to the caller.
void TSettingsScr::Store(QWidget* control, const std::function<void()>& store)
{
    try {
        store();
    } catch (const VantrelException& error) {
        error.Show();
        if (isVisible() && control->isVisible() && control->isEnabled())
            control->setFocus();
    }
}

void TSettingsScr::NumberFieldExit(const NumberField& field)
{
    CheckOnVisualThread(cSource);
    // The field shows what is in force: a taken number as stored, a refused one replaced by the stored
    // value, which the field, given the focus again, offers for another try.
    Store(field.edit, [&] { field.store(field.edit->text()); });
    field.edit->setText(field.shown());
}

void TSettingsScr::LapCounterTypeBoxChange(int index)
{
    // The port must be chosen again for the new type.
    Store(LapCounterTypeBox, [&] {
        // If either call raises, the rest of the lambda is skipped. The load afterwards then shows
        // whatever the record really holds, not the entry the user picked.
        controller.SetLapCounterPort(Settings::cNoPort);
        controller.SetLapCounterType(static_cast<uint8_t>(index));
    });
    LoadLapCounting();
}

void TSettingsScr::PortBoxChange(int index)
{
    Store(PortBox, [&] { controller.SetLapCounterPort(static_cast<uint8_t>(index)); });
    LoadLapCounting();
}

void TSettingsScr::TransponderMappingsBtnClick()
{
    // A System 20's own transponders are mapped to cars; the other decoders lend hand-out transponders.
    if (gSettings.GetLapCounterType() == LapCounterType_AMB20)
        OpenModally(TransponderToCarMapDlg);
    else
        OpenModally(HandoutTransponderMapDlg);
}

void TSettingsScr::RaceDisplayBoxChange(int index)
{
    Store(RaceDisplayBox, [&] {
        // Entry 0 closes the display; entry 3, for example, selects displayDevices[2]. The upper
        // bound keeps the index inside the vector.
        if (index >= 1 && index <= static_cast<int>(displayDevices.size()))
            gRaceDisplayController.SelectDisplay(displayDevices[index - 1].name.c_str());
        else
            gRaceDisplayController.CloseDisplay();
    });
    // Lists the devices afresh and selects the stored one, so a refused choice does not stay on
    // show.
    LoadDisplays();
}

void TSettingsScr::TestDisplaysBtnClick()
{
    try {
        gRaceDisplayController.ShowTestScreen();
    } catch (const VantrelException& error) {
        error.Show();
        // Leaves before the message below, which would otherwise claim a test screen after a
        // failure.
        return;
    }
    ShowMessage("All displays should now be showing a test screen", "Information", MessageButtons_Ok,
                MessageIcon_Information);
}

void TSettingsScr::ChangeWebOutputDirBtnClick()
{
    FileChooserRequest request;
    request.kind = FileChooserKind_Folder;
    request.startFolder = gSettings.GetWebOutputDirectory();
    const std::string folder = ChooseFile(request, this);
    // No folder was chosen, so the stored directory stays as it is.
    if (folder.empty())
        return;
    Store(ChangeWebOutputDirBtn, [&] { gSettings.SetWebOutputDirectory(folder.c_str()); });
    LoadWeb();
}

void TSettingsScr::RegionBoxChange(int index)
{
    gSettings.SetRegion(index);
    // The crystal database is switched along with the setting, so that its lookups follow the same
    // region.
    gCrystalDatabase.SelectRegion(index);
    if (MainDlg)
        MainDlg->UpdateRegionTexts();
}

void TSettingsScr::BlockedCrystalEntered()
{
    const std::string typed = ModelText(BlockedCrystalEdit->text());
    if (typed.empty())
        return;
    // Text containing "no" in upper or lower case, such as "None", empties the blocked list and is
    // not looked up as a crystal.
    if (BlockedCrystalEdit->text().toLower().contains("no")) {
        gSettings.ClearBlockedCrystals();
        BlockedCrystalEdit->clear();
        LoadBlockedCrystals();
        return;
    }
    try {
        // A failed lookup or toggle leaves the typed text in place, so that the user can correct
        // it; the edit is cleared only on success.
        gSettings.ToggleBlockedCrystal(gCrystalDatabase.FindCrystal(typed.c_str()));
    } catch (const VantrelException& error) {
        error.Show();
        return;
    }
    BlockedCrystalEdit->clear();
    LoadBlockedCrystals();
}

void TSettingsScr::TracksGridExit()
{
    // A grid never filled from the settings holds nothing to keep.
    if (!tracksShown)
        return;
    // Writes back every row, changed or not. It runs when the grid is left, when the screen is
    // hidden and from CommitEdit.
    for (int row = 1; row <= Settings::cMaxNoOfTracks; ++row) {
        Track track;
        const std::string name = ModelText(TracksGrid->Cell(0, row)).substr(0, cTrackNameLength);
        std::copy(name.begin(), name.end(), track.name);
        const QString finals = TracksGrid->Cell(1, row);
        // Only these two spellings count as yes. An empty cell or other text is stored as no, and
        // shows as "No" at the next load.
        track.countFinalsForPBs = finals == "Yes" || finals == "yes";
        gSettings.SetTrack(row - 1, track);
    }
}

// Sees the keys of the two edits that the tabs install it on. Returning true swallows the key, so
// it never reaches the edit.
bool TSettingsScr::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TVantrelBaseScr::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == BlockedCrystalEdit && enter) {
        BlockedCrystalEntered();
        return true;
    }
    // Lets a gap such as "1.50s" be typed: digits pass as numeric keys, the point and the small s
    // are let through by name, and other text is dropped.
    if (watched == StaggeredStartGapBox && !IsNumericKey(*key))
        return key->text() != "." && key->text() != "s";
    return TVantrelBaseScr::eventFilter(watched, event);
}
