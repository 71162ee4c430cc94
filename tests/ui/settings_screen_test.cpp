/*
 * Drives the settings screen through its own widgets and checks what reaches gSettings, the timing
 * controller, the heat board and the settings file, and what the operator is shown when an entry
 * is refused. SettingsScreen puts a single screen in a plain window on a simulated desktop of two
 * monitors, and resets the global settings before and after each test. SettingsInTheWindow runs
 * the whole main window for what depends on changing screens, closing the program or opening
 * dialogs. Pseudo terminals stand in for serial ports, and scripts for printers, displays and the
 * file chooser; message boxes are collected and compared instead of waiting for an answer.
 */
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QTest>

#include "display/RaceDisplayController.h"
#include "hardware/TimingHardwareController.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "platform/qt/DisplayScreens.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/SystemDevices.h"
#include "support/MainWindowRun.h"
#include "support/PseudoTerminal.h"
#include "support/SavedDefaultSettings.h"
#include "support/ScreenFixture.h"
#include "support/TempHome.h"
#include "timing/devices/HeatBoard.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/settings/TSettingsScr.h"

namespace {

class SettingsScreen : public ScreenTest {
protected:
    // Two monitors for the spectator display to choose from.
    static void SetUpTestSuite()
    {
        // The offscreen platform reads its monitors from this file when the application object
        // starts, so the path goes into the environment before a fixture of this suite is
        // constructed.
        screensHome = new TempHome;
        std::ofstream(screensHome->File("screens.json")) << R"({"screens": [
            {"name": "Operator", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
            {"name": "Rostrum", "x": 1024, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "dpr": 1}]})";
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screensHome->File("screens.json")).c_str());
    }
    static void TearDownTestSuite()
    {
        // Later suites in the same process get the plain offscreen desktop again, and no path to a
        // file that is about to be deleted.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        delete screensHome;
    }
    static inline TempHome* screensHome = nullptr;

    // The settings go back to their defaults before the screen is built from them. The window has
    // to be active before the tests begin, because QApplication::focusWidget and the handling of a
    // field that is left both depend on an active window.
    SettingsScreen()
    {
        gSettings = Settings();
        window.resize(800, 560);
        screen = new TSettingsScr(&window, controller);
        screen->resize(800, 560);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        TVantrelBaseScr::ShowScreen(screen);
    }
    ~SettingsScreen() override
    {
        // The heat board, the scripts and the settings are global and outlive the fixture, so
        // whatever a test left in them would otherwise show up in the next one.
        gHeatBoard.SetType(HeatBoardType_None);
        SetPrinterListScript(nullptr);
        SetDisplayListScript(nullptr);
        SetFileChooserScript(nullptr);
        gSettings = Settings();
    }

    template <class T>
    T* Control(const char* name) { return Find<T>(screen, name); }

    // A list choice as the operator makes it.
    void Choose(const char* list, int index)
    {
        // Changing the index from code does not emit activated, which Qt keeps for a choice made
        // by the user, so the signal is sent by hand after the index is set.
        auto* box = Control<QComboBox>(list);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Brings the tab holding the control to the front.
    void ShowTabOf(QWidget* control)
    {
        // A widget on a hidden page cannot take the focus, so tests call this before setFocus or a
        // click. A control sits on one page at most, so the loop can run on after a match.
        auto* tabs = Control<QTabWidget>("PageControl");
        for (int at = 0; at < tabs->count(); ++at)
            if (tabs->widget(at)->isAncestorOf(control))
                tabs->setCurrentIndex(at);
    }

    // Shows the screen again, as the main window does when it comes back to it.
    void Reshow()
    {
        // Showing the screen loads the widgets from gSettings again. Tests use this after changing
        // a setting directly, and to see whether a value was really stored or only displayed.
        TVantrelBaseScr::HideScreen(screen);
        TVantrelBaseScr::ShowScreen(screen);
    }

    // Declared before the window and so destroyed after it: the screen, which holds the
    // controller, goes with its parent window while the controller still exists.
    TimingHardwareController controller;
    QWidget window;
    TSettingsScr* screen = nullptr;
};

// Looks the selected preset up at each call, so the readers in the table below follow the preset
// in force and not one remembered from the start.
LabelPreset& Preset() { return gSettings.GetLabelPreset(gSettings.GetLabelPresetIndex()); }

TEST_F(SettingsScreen, NumberFieldsStoreWhenLeftTestedWholeAndARefusalShowsTheValueInForce)
{
    // The readers widen settings of different types to long long so that one comparison fits them
    // all. A field name missing here makes stored.at throw.
    const std::map<std::string, std::function<long long()>> stored = {
        {"PrintHeatsBox", [] { return gSettings.GetPrintHeatsCopies(); }},
        {"PrintFinalsBox", [] { return gSettings.GetPrintFinalsCopies(); }},
        {"PrintNoLapTimesBox", [] { return gSettings.GetPrintNoLapTimes(); }},
        {"PrinterTopMarginEdit", [] { return gSettings.GetPrinterTopMargin(); }},
        {"LabelWidthBox", [] { return Preset().GetWidth(); }},
        {"LabelHeightBox", [] { return Preset().GetHeight(); }},
        {"LabelLeftMarginBox", [] { return Preset().GetLeftMargin(); }},
        {"LabelRowGapBox", [] { return Preset().GetRowGap(); }},
        {"LabelColumnsBox", [] { return Preset().GetColumns(); }},
        {"LabelRowsBox", [] { return Preset().GetRows(); }},
        {"StaggeredStartGapBox", [] { return gSettings.GetStaggeredStartGap(); }},
    };
    // Label sizes are stored in tenths and the stagger gap in hundredths: 76 becomes 760 and is
    // shown as 76.0, while 1.5 becomes 150 and is shown as 1.50s. Digits beyond that are cut, not
    // rounded, so 12.55 gives 125.
    struct Case {
        const char* field;
        const char* typed;
        const char* how;  // Enter, Tab or a command's commit step
        long long stored;
        const char* shown;  // "" for the text shown before, the value in force
        size_t boxes;
    };
    // The rows run in order on one screen, so a refused row expects the value an earlier row
    // stored; expected values read from the settings are taken here, before the first row runs.
    // The oversized numbers would look plausible if cut: 260 leaves 4 in 8 bits, 65540 leaves 4 in
    // 16 bits and 4294967306 leaves 10 in 32 bits. An empty copies field counts as 0, and a text
    // that is no number is dropped without a box.
    const Case cases[] = {
        {"PrintHeatsBox", "3", "Enter", 3, "3", 0},
        {"PrintHeatsBox", "260", "Tab", 3, "", 1},  // not cut to 4
        {"PrintHeatsBox", "-1", "Enter", 3, "", 1},
        {"PrintFinalsBox", "", "commit", 0, "0", 0},
        {"PrintFinalsBox", "25", "commit", 25, "25", 0},
        {"PrintNoLapTimesBox", "65540", "Enter", gSettings.GetPrintNoLapTimes(), "", 1},
        {"PrintNoLapTimesBox", "65535", "Tab", 65535, "65535", 0},
        {"PrinterTopMarginEdit", "4294967306", "Enter", 0, "", 1},
        {"PrinterTopMarginEdit", "12", "Enter", 12, "12", 0},
        {"LabelWidthBox", "75.9", "Enter", Preset().GetWidth(), "", 1},
        {"LabelWidthBox", "76", "Tab", 760, "76.0", 0},
        {"LabelHeightBox", "99.1", "Enter", 991, "99.1", 0},
        {"LabelHeightBox", "6553.6", "Enter", 991, "", 1},  // 65536 tenths
        {"LabelLeftMarginBox", "12.55", "commit", 125, "12.5", 0},
        {"LabelLeftMarginBox", "99999999999", "Enter", 125, "", 1},
        {"LabelRowGapBox", "6600", "Enter", Preset().GetRowGap(), "", 1},
        {"LabelColumnsBox", "x", "Enter", Preset().GetColumns(), "", 0},  // ignored
        {"LabelColumnsBox", "5", "Enter", Preset().GetColumns(), "", 1},
        {"LabelColumnsBox", "260", "Enter", Preset().GetColumns(), "", 1},  // not cut to 4
        {"LabelColumnsBox", "3", "Tab", 3, "3", 0},
        {"LabelRowsBox", "20", "Enter", 20, "20", 0},
        {"LabelRowsBox", "0", "Enter", 20, "", 1},
        {"StaggeredStartGapBox", "0.5s", "Enter", 100, "", 1},
        {"StaggeredStartGapBox", "1.5", "Tab", 150, "1.50s", 0},
    };
    for (const Case& c : cases) {
        presenter.Clear();
        auto* edit = Control<QLineEdit>(c.field);
        ShowTabOf(edit);
        // Taken before the typing, since a refusal has to bring exactly this text back.
        const QString before = edit->text();
        edit->setFocus();
        edit->setText(c.typed);
        LeaveField(edit, c.how, [&] { screen->CommitEdit(); });
        if (std::string(c.how) == "Tab" && !c.boxes) {
            EXPECT_NE(QApplication::focusWidget(), edit) << "Tab leaves the field: " << c.field;
        }
        EXPECT_EQ(stored.at(c.field)(), c.stored) << c.field << " " << c.typed;
        // An empty expected text has a zero as its first character, which selects the text from
        // before the typing.
        EXPECT_EQ(edit->text(), *c.shown ? QString(c.shown) : before) << c.field << " " << c.typed;
        EXPECT_EQ(Boxes().size(), c.boxes) << c.field << " " << c.typed;
        if (c.boxes) {
            EXPECT_EQ(QApplication::focusWidget(), edit) << "the refused field takes the focus again: " << c.field;
        }
        // The next command commits the field again, quietly: it holds the value in force.
        screen->CommitEdit();
        EXPECT_EQ(Boxes().size(), c.boxes) << c.field << " " << c.typed;
        EXPECT_EQ(stored.at(c.field)(), c.stored) << c.field << " " << c.typed;
    }
}


TEST_F(SettingsScreen, EveryWayToAnotherTabWaitsForARefusedNumberToBeMended)
{
    auto* tabs = Control<QTabWidget>("PageControl");
    QTabBar* bar = tabs->tabBar();
    auto* width = Control<QLineEdit>("LabelWidthBox");
    ShowTabOf(width);
    // The index of the page that holds the label fields; the tab after it is the one the ways
    // below try to reach.
    const int printing = tabs->currentIndex();
    const auto click = [&](int tab) { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center()); };
    const auto wheel = [&] {
        const QPoint at = bar->tabRect(printing).center();
        // An angle of -120 is one notch downwards, which QTabBar takes as a step to the next tab.
        // It is sent to the bar itself, so the focus stays in the width field.
        QWheelEvent turn(at, bar->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &turn);
    };
    // A click and a wheel turn arrive at the tab bar, while the key presses arrive at the field
    // that has the focus, so a check placed in only one of these paths would let another way
    // through.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"a click on the Web tab", [&] { click(printing + 1); }},
        {"a wheel turn over the tabs", wheel},
        {"Ctrl+Tab", [&] { QTest::keyClick(width, Qt::Key_Tab, Qt::ControlModifier); }},
        {"Ctrl+Shift+Tab", [&] { QTest::keyClick(width, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
    };
    for (const auto& [way, leave] : ways) {
        presenter.Clear();
        // Each round types the refused width anew, because the refusal before it put 99.1 back
        // into the field.
        width->setFocus();
        width->setText("75.9");
        leave();
        // The limit lies between 75.9, refused, and 76, taken at the end of this test. The message
        // gives the whole part only, hence 75 for a typed 75.9. A list of one also shows that the
        // refusal is reported once.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"75 is not a valid label width."}) << way;
        EXPECT_EQ(tabs->currentIndex(), printing) << way;
        EXPECT_EQ(QApplication::focusWidget(), width) << way;
        EXPECT_EQ(width->text(), "99.1") << way << ": the width in force";
    }

    // A click on the tab shown changes no page and commits nothing; a width taken lets the page go.
    presenter.Clear();
    width->setText("75.9");
    click(printing);
    EXPECT_TRUE(Boxes().empty());
    width->setText("76");
    click(printing + 1);
    EXPECT_EQ(tabs->currentIndex(), printing + 1);
    EXPECT_EQ(Preset().GetWidth(), 760);
    EXPECT_TRUE(Boxes().empty());
}

// Fifteen fields hold a refused text at the same time. When a refusal pulls the focus back, the
// field that had just received it is left in turn, and checking that one too would report a second
// error or send the focus back and forth. Each neighbouring pair is tried with a click and with
// Tab.
TEST_F(SettingsScreen, EveryNumberFieldHoldingARefusedTextIsRefusedOnceEachTimeItIsLeft)
{
    // The printing tab's number fields in their tab order, each with a text its setter refuses.
    const std::pair<const char*, const char*> refused[] = {
        {"PrintHeatsBox", "260"},          {"PrintFinalsBox", "260"},       {"PrintOverallBox", "260"},
        {"PrintStartOrderBox", "260"},     {"LabelWidthBox", "75.9"},       {"LabelHeightBox", "19.9"},
        {"LabelLeftMarginBox", "6553.6"},  {"LabelTopMarginBox", "6553.6"}, {"LabelColGapBox", "6600"},
        {"LabelRowGapBox", "6600"},        {"LabelColumnsBox", "5"},        {"LabelRowsBox", "0"},
        {"PrintNoLapTimesBox", "65540"},   {"PrinterTopMarginEdit", "4294967306"},
        {"PrinterLeftMarginEdit", "4294967306"},
    };
    std::vector<QLineEdit*> edits;
    std::vector<QString> stored;
    for (auto [name, text] : refused) {
        edits.push_back(Control<QLineEdit>(name));
        // Read before the refused text goes in, as this is how the value in force is displayed.
        // Setting a text from code does not finish an edit, so nothing is checked yet.
        stored.push_back(edits.back()->text());
        edits.back()->setText(text);
    }
    ShowTabOf(edits.front());
    edits.front()->setFocus();
    // The last field serves only as the one moved to, so its own refusal is not tried here.
    for (size_t at = 0; at + 1 < edits.size(); ++at) {
        QLineEdit* left = edits[at];
        QLineEdit* next = edits[at + 1];
        presenter.Clear();
        QTest::mouseClick(next, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), left) << refused[at].first << " refused by a click";
        EXPECT_EQ(left->text(), stored[at]) << refused[at].first << ": the value in force";
        // The refused click put the stored value back, so the bad text is entered again for the
        // second way out.
        left->setText(refused[at].second);
        QTest::keyClick(left, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), left) << refused[at].first << " refused by Tab";
        // One box for the click and one for Tab; a refusal reported again as the focus returns
        // would make more.
        ASSERT_EQ(BoxTexts().size(), 2u) << refused[at].first;
        EXPECT_EQ(BoxTexts()[0], BoxTexts()[1]) << refused[at].first;
        EXPECT_EQ(next->text(), refused[at + 1].second) << refused[at + 1].first << " not checked meanwhile";

        // Showing the value in force, it lets the focus go to the next refused text.
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), next) << refused[at].first;
        EXPECT_EQ(BoxTexts().size(), 2u) << refused[at].first;
    }
    // The last field still shows its refused text. Loading the screen from the settings again
    // replaces it and would reveal a refused value that had been stored on the way.
    Reshow();
    for (size_t at = 0; at < edits.size(); ++at)
        EXPECT_EQ(edits[at]->text(), stored[at]) << refused[at].first << ": nothing refused was stored";
}

TEST_F(SettingsScreen, ATypeChangeClearsThePortAndTcpIpEnablesTheAddress)
{
    auto* ports = Control<QComboBox>("PortBox");
    auto* address = Control<QLineEdit>("LapCounterIpAddressEdit");
    Choose("LapCounterTypeBox", LapCounterType_AMBrc3);
    EXPECT_EQ(gSettings.GetLapCounterType(), LapCounterType_AMBrc3);
    EXPECT_EQ(gSettings.GetLapCounterPort(), Settings::cNoPort);
    EXPECT_EQ(ports->currentIndex(), -1) << "the port is chosen again after a type change";
    EXPECT_FALSE(address->isEnabled());

    // In this list the position equals the stored port number: 1 is COM1 and 5 is TCP/IP, the
    // choice that makes the address usable.
    Choose("PortBox", 5);
    EXPECT_EQ(gSettings.GetLapCounterPort(), 5);
    EXPECT_TRUE(address->isEnabled());
    address->setFocus();
    address->clear();
    // Typed key by key and compared without Enter or a change of focus, so the address has to be
    // stored as it is edited, unlike the number fields, which wait until they are left.
    QTest::keyClicks(address, "10.0.0.7");
    EXPECT_STREQ(gSettings.GetLapCounterIpAddress(), "10.0.0.7");

    Choose("LapCounterTypeBox", LapCounterType_AMBrc);
    EXPECT_EQ(gSettings.GetLapCounterPort(), Settings::cNoPort);
    EXPECT_EQ(ports->currentIndex(), -1);
    EXPECT_FALSE(address->isEnabled());
    // The pseudo terminal gives COM1 a device that can really be opened, so choosing the port
    // succeeds with no decoder attached.
    PseudoTerminal decoder;
    ComPortOverride com1(1, decoder.DevicePath());
    Choose("PortBox", 1);
    EXPECT_EQ(gSettings.GetLapCounterPort(), 1);
    EXPECT_EQ(ports->currentText(), "COM1");
    EXPECT_TRUE(Boxes().empty());

    // Refused by the controller: the lists show what the settings now hold.
    Choose("PortBox", 5);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"TCP/IP can only be used with an AMBrc3 system.\n"
                                                   "The decoder type has been set to None."});
    EXPECT_EQ(Control<QComboBox>("LapCounterTypeBox")->currentIndex(), gSettings.GetLapCounterType());
    EXPECT_EQ(ports->currentIndex(), -1);
    EXPECT_FALSE(address->isEnabled());

    presenter.Clear();
    // Another client now holds the controller, so the type change is turned down and the list has
    // to go back to the stored type. The reservation is released at the end, as the screen works
    // with this same controller.
    controller.Reserve(TimingHardwareControllerClient_Practice);
    Choose("LapCounterTypeBox", LapCounterType_AMBrc3);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Timing hardware is already in use."});
    EXPECT_EQ(Control<QComboBox>("LapCounterTypeBox")->currentIndex(), gSettings.GetLapCounterType());
    controller.Unreserve(TimingHardwareControllerClient_Practice);
}

TEST_F(SettingsScreen, ADecoderPortThatCannotBeOpenedSaysThatTheTypeIsNoneNow)
{
    // Port 2 is mapped to a path that does not exist, so opening it fails whatever ports the
    // computer has. The failure takes the type away as well as the port, and without a type the
    // port list is disabled.
    ComPortOverride com2(2, home.File("no-such-port"));
    Choose("LapCounterTypeBox", LapCounterType_AMBrc);
    Choose("PortBox", 2);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Serial port 2 not found, or already in use.\n"
                                                   "The decoder type has been set to None."});
    EXPECT_EQ(gSettings.GetLapCounterType(), LapCounterType_None);
    EXPECT_EQ(Control<QComboBox>("LapCounterTypeBox")->currentText(), "None");
    EXPECT_EQ(Control<QComboBox>("PortBox")->currentIndex(), -1);
    EXPECT_FALSE(Control<QComboBox>("PortBox")->isEnabled());
}

TEST_F(SettingsScreen, TheDecoderTypeEnablesWhatItCanUse)
{
    struct Case {
        uint8_t type;
        bool anyDecoder;
        bool personalTransponders;
    };
    // The type is written straight into the settings and the screen shown again, so no port is
    // chosen or opened. Type 0 enables neither group, type 1 only what any decoder can use, and
    // types 2 and 3 also the controls for personal transponders.
    for (Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}, Case{3, true, true}}) {
        gSettings.SetLapCounterType(c.type);
        Reshow();
        for (const char* name : {"PortBox", "TestAMBBtn", "TransponderMappingsBtn", "EnableLoopInMidGridCheck"})
            EXPECT_EQ(Control<QWidget>(name)->isEnabled(), c.anyDecoder) << name << " type " << int(c.type);
        for (const char* name : {"LearnTranspondersBtn", "AllowMultipleTranspondersPerCarCheck"})
            EXPECT_EQ(Control<QWidget>(name)->isEnabled(), c.personalTransponders) << name << " type " << int(c.type);
    }
}

TEST_F(SettingsScreen, TheHeatBoardChosenOnAPseudoTerminalGetsTheRace)
{
    PseudoTerminal terminal;
    ComPortOverride com2(2, terminal.DevicePath());
    ComPortOverride com4(4, home.File("no-such-port"));
    auto* ports = Control<QComboBox>("HeatBoardPortBox");
    EXPECT_FALSE(ports->isEnabled()) << "no type, no port";

    Choose("HeatBoardTypeBox", HeatBoardType_SerialPort);
    EXPECT_TRUE(ports->isEnabled());
    // This list and its setting count from 0, unlike the decoder's port list: 1 is COM2, which the
    // pseudo terminal stands for, and 3 further down is COM4.
    Choose("HeatBoardPortBox", 1);
    EXPECT_EQ(gSettings.GetHeatBoardType(), HeatBoardType_SerialPort);
    EXPECT_EQ(gSettings.GetHeatBoardPort(), 1);
    // Races count from 0 here, so 9 is the tenth. It goes out as one byte with the tens in the
    // upper four bits and the ones in the lower: 1 and 0 give 0x10, where plain binary would give
    // 0x0A.
    gHeatBoard.SetRace(9, 0);
    const std::vector<uint8_t> sent = terminal.Read(1, 1000);
    EXPECT_EQ(sent, std::vector<uint8_t>{0x10}) << "race 10 in BCD";
    EXPECT_TRUE(Boxes().empty());

    // A port that fails does not bring back the COM2 that worked: the type falls to None, and the
    // port list is emptied of its choice and disabled.
    Choose("HeatBoardPortBox", 3);
    EXPECT_EQ(Boxes().size(), 1u) << "COM4 cannot be opened";
    EXPECT_EQ(Control<QComboBox>("HeatBoardTypeBox")->currentIndex(), HeatBoardType_None);
    EXPECT_EQ(ports->currentIndex(), -1);
    EXPECT_FALSE(ports->isEnabled());
}

TEST_F(SettingsScreen, StartLightsPortIsUsableOnlyWithAType)
{
    auto* ports = Control<QComboBox>("LightsPortBox");
    EXPECT_FALSE(ports->isEnabled());
    // Only the type is chosen, never a port, so the list's state follows from the type alone and
    // no message is due in either direction.
    Choose("LightsTypeBox", 1);
    EXPECT_EQ(gSettings.GetLightsType(), 1);
    EXPECT_TRUE(ports->isEnabled());
    Choose("LightsTypeBox", 0);
    EXPECT_EQ(gSettings.GetLightsType(), 0);
    EXPECT_FALSE(ports->isEnabled());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SettingsScreen, TheStaggerGapTakesOnlyDigitsAPointAndS)
{
    auto* gap = Control<QLineEdit>("StaggeredStartGapBox");
    ShowTabOf(gap);
    gap->setFocus();
    gap->clear();
    // The a, the comma and the x are dropped as they are typed, which leaves 2.5s. The comma is
    // not turned into a decimal point. Stored in hundredths, the gap is then 250.
    QTest::keyClicks(gap, "2a,.5xs");
    EXPECT_EQ(gap->text(), "2.5s");
    QTest::keyClick(gap, Qt::Key_Return);
    EXPECT_EQ(gSettings.GetStaggeredStartGap(), 250);
}

TEST_F(SettingsScreen, AMemberFieldNotUsedIsNeverPrinted)
{
    auto* carMake = Control<QCheckBox>("DisplayCarMakeCheck");
    auto* printCarMakes = Control<QCheckBox>("PrintCarMakesCheck");
    gSettings.SetDisplayCarMake(true);
    gSettings.SetPrintCarMakes(true);
    gSettings.SetDisplayPaid(false);
    Reshow();
    EXPECT_FALSE(Control<QCheckBox>("PrintPaidCheck")->isEnabled());
    ASSERT_TRUE(printCarMakes->isEnabled() && printCarMakes->isChecked());

    // Switching the member field off clears the print setting itself, not just the look of its
    // box. Switching it on again therefore only makes the box usable, and the operator has to tick
    // it anew.
    carMake->click();
    EXPECT_FALSE(gSettings.GetDisplayCarMake());
    EXPECT_FALSE(gSettings.GetPrintCarMakes());
    EXPECT_FALSE(printCarMakes->isChecked());
    EXPECT_FALSE(printCarMakes->isEnabled());

    carMake->click();
    EXPECT_TRUE(printCarMakes->isEnabled());
    EXPECT_FALSE(gSettings.GetPrintCarMakes()) << "checking the member field prints nothing by itself";
}

TEST_F(SettingsScreen, BlockedCrystalsToggleAndNoneUnblocksEvery)
{
    auto* edit = Control<QLineEdit>("BlockedCrystalEdit");
    auto* list = Control<QListWidget>("BlockedCrystalList");
    ShowTabOf(edit);
    // Enter submits the text. An entry that is understood empties the field for the next one,
    // while an unknown crystal stays there to be corrected.
    const auto enter = [&](const char* typed) {
        edit->setFocus();
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    const uint8_t c665 = gCrystalDatabase.FindCrystal("665");
    const uint8_t c685 = gCrystalDatabase.FindCrystal("685");
    enter("665");
    enter("685");
    EXPECT_TRUE(gSettings.IsCrystalBlocked(c665) && gSettings.IsCrystalBlocked(c685));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QString::fromStdString(gCrystalDatabase.GetCrystalLabel(c665)));
    EXPECT_EQ(edit->text(), "");

    enter("665");
    EXPECT_FALSE(gSettings.IsCrystalBlocked(c665)) << "entered again, unblocked";
    EXPECT_EQ(list->count(), 1);

    // The word begins with the letters n and o, which count before any crystal is looked up. NONE
    // below shows that capitals do as well, and 12345, without those letters, is looked up, not
    // found and reported.
    enter("nonsense9");
    EXPECT_EQ(list->count(), 0) << "a text holding no unblocks every crystal";
    EXPECT_FALSE(gSettings.IsCrystalBlocked(c685));
    // Blocked once more, so that NONE has something to clear.
    enter("665");
    enter("NONE");
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(Boxes().empty());

    enter("12345");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(edit->text(), "12345") << "an unknown crystal stays as typed";
}

TEST_F(SettingsScreen, DisplaysListsAtMostTenAndAChoiceReachesTheController)
{
    DisplayScreens::Follow();
    auto* box = Control<QComboBox>("RaceDisplayBox");
    ASSERT_EQ(box->count(), 3) << "<none> and the desktop's two monitors";
    EXPECT_EQ(box->itemText(0), "<none>");
    Choose("RaceDisplayBox", 2);
    EXPECT_STREQ(gSettings.GetRaceDisplayName(), "Rostrum");
    EXPECT_EQ(box->currentIndex(), 2);
    Control<QPushButton>("TestDisplaysBtn")->click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "All displays should now be showing a test screen");
    EXPECT_EQ(Boxes()[0].caption, "Information");
    Choose("RaceDisplayBox", 0);
    EXPECT_STREQ(gSettings.GetRaceDisplayName(), "");
    EXPECT_EQ(box->currentIndex(), 0);

    SetDisplayListScript([] {
        std::vector<DisplayDevice> devices{{"Rostrum", "Rostrum monitor"}};
        for (int at = 1; at < 12; ++at)
            devices.push_back({"GONE" + std::to_string(at), "Monitor " + std::to_string(at)});
        return devices;
    });
    gSettings.SetRaceDisplayName("GONE3");
    Reshow();
    ASSERT_EQ(box->count(), 11);
    EXPECT_EQ(box->currentText(), "Monitor 3");
    presenter.Clear();
    // Position 2 is GONE1, which cannot be opened. The choice is not stored, so the list returns
    // to GONE3 at position 4.
    Choose("RaceDisplayBox", 2);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Could not open the spectator display."});
    EXPECT_EQ(box->currentIndex(), 4) << "the list shows what is stored";
    // The display controller is global and the fixture does not reset it, so the test closes the
    // display itself.
    gRaceDisplayController.CloseDisplay();
}

TEST_F(SettingsScreen, ThePrinterListShowsWhatIsStoredAndOffersAPdfFileWhereNoPrinterIsInstalled)
{
    struct Case {
        std::vector<std::string> installed;
        const char* stored;
        QStringList items;
        int current;
        const char* placeholder;
    };
    // With nothing stored no entry is selected and the placeholder text shows. A stored printer
    // that is no longer installed is added after the installed ones and stays selected. With no
    // printer installed, PDF file is the only entry, and it too is selected only once it is
    // stored.
    for (const Case& c : std::vector<Case>{
             {{"Office", "Track Side"}, "", {"Office", "Track Side"}, -1, "No printer chosen"},
             {{"Office"}, "Removed Laser", {"Office", "Removed Laser"}, 1, "No printer chosen"},
             {{}, "", {"PDF file"}, -1, "No printer installed"},
             {{}, "PDF file", {"PDF file"}, 0, "No printer installed"},
         }) {
        SetPrinterListScript([&] { return c.installed; });
        gSettings.SetPrinterName(c.stored);
        Reshow();
        auto* box = Control<QComboBox>("PrinterNameBox");
        QStringList items;
        for (int at = 0; at < box->count(); ++at)
            items << box->itemText(at);
        EXPECT_EQ(items, c.items) << c.stored;
        EXPECT_EQ(box->currentIndex(), c.current) << c.stored;
        EXPECT_EQ(box->placeholderText(), c.placeholder) << c.stored;
        // Showing the list must not write to the settings: neither a missing printer nor an empty
        // name is replaced by an entry of the list.
        EXPECT_STREQ(gSettings.GetPrinterName(), c.stored);
    }
    Choose("PrinterNameBox", 0);
    EXPECT_STREQ(gSettings.GetPrinterName(), "PDF file");
}

TEST_F(SettingsScreen, PrintersWebFolderAndRegion)
{
    SetPrinterListScript([] { return std::vector<std::string>{"Office", "Track Side"}; });
    gSettings.SetPrinterName("Track Side");
    Reshow();
    EXPECT_EQ(Control<QComboBox>("PrinterNameBox")->currentText(), "Track Side");
    Choose("PrinterNameBox", 0);
    EXPECT_STREQ(gSettings.GetPrinterName(), "Office");

    auto* change = Control<QPushButton>("ChangeWebOutputDirBtn");
    auto* enable = Control<QCheckBox>("EnableAutoWebOutput");
    ShowTabOf(change);
    // Unticked first whatever the default is, so that the click further down is the one that
    // switches the output on.
    if (enable->isChecked())
        enable->click();
    EXPECT_FALSE(change->isEnabled() || Control<QLabel>("WebOutputDirEdit")->isEnabled());
    enable->click();
    EXPECT_TRUE(gSettings.GetEnableAutoWebOutput());
    ASSERT_TRUE(change->isEnabled());
    // One answer for each click on the change button, in order: a folder, an empty text for a
    // cancelled choice, and a path of 1100 characters that is too long to store. The script
    // removes an answer each time it is asked, so there must be no more clicks than answers.
    std::vector<std::string> answers{home.File("web"), "", std::string(1100, 'w')};
    std::vector<FileChooserRequest> asked;
    SetFileChooserScript([&](const FileChooserRequest& request) {
        asked.push_back(request);
        std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    const std::string before = gSettings.GetWebOutputDirectory();
    change->click();
    EXPECT_EQ(asked.back().kind, FileChooserKind_Folder);
    EXPECT_EQ(asked.back().startFolder, before);
    EXPECT_EQ(gSettings.GetWebOutputDirectory(), home.File("web"));
    EXPECT_EQ(Control<QLabel>("WebOutputDirEdit")->text().toStdString(), home.File("web"));
    change->click();
    EXPECT_EQ(gSettings.GetWebOutputDirectory(), home.File("web")) << "cancelled";
    change->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please choose a smaller file name."});
    EXPECT_EQ(gSettings.GetWebOutputDirectory(), home.File("web"));

    auto* rules = Control<QComboBox>("RulesTypeCombo");
    ASSERT_EQ(rules->count(), 4);
    for (int at = 1; at < 4; ++at)
        EXPECT_LT(rules->itemText(at - 1), rules->itemText(at)) << "sorted";
    // The list is sorted by text, so a position in it is not the rules type. The entry is found by
    // its name, and the setting is then compared with the enum value.
    const int roar = rules->findText("ROAR");
    Choose("RulesTypeCombo", roar);
    EXPECT_EQ(gSettings.GetDefaultRulesType(), RulesType_ROAR);
    // Tables are compared by address: choosing a region has to switch the database to another
    // table object, not merely store the region.
    const CrystalTable* ukTable = &gCrystalDatabase.GetCurrentTable();
    Choose("RegionBox", eRegion_UsaCanada);
    EXPECT_EQ(gSettings.GetRegion(), eRegion_UsaCanada);
    EXPECT_NE(&gCrystalDatabase.GetCurrentTable(), ukTable) << "the region's crystal table";
    Reshow();
    EXPECT_EQ(Control<QCheckBox>("PrintBRCAsCheck")->text(), QString(GetRegionString(eRegionString_BodyName)) + " Numbers");
    // The fixture resets gSettings but not the crystal database, so the region is put back here
    // for the tests that follow.
    gCrystalDatabase.SelectRegion(0);
}

TEST_F(SettingsScreen, VoicesAreTwoSwitchesShownAsOneChoice)
{
    struct Case {
        const char* button;
        bool startFinish;
        bool all;
    };
    for (Case c : {Case{"NoVoicesBtn", false, false}, Case{"AllVoicesOnBtn", true, true},
                   Case{"StartFinishVoicesOnlyBtn", true, false}}) {
        Control<QRadioButton>(c.button)->click();
        EXPECT_EQ(gSettings.GetStartFinishVoicesOn(), c.startFinish) << c.button;
        EXPECT_EQ(gSettings.GetAllVoicesOn(), c.all) << c.button;
        Reshow();
        EXPECT_TRUE(Control<QRadioButton>(c.button)->isChecked()) << c.button;
    }
    // The fourth combination has no button, so it can only be set directly. The screen has to show
    // it as no voices, although the switch for all of them is on.
    gSettings.SetStartFinishVoicesOn(false);
    gSettings.SetAllVoicesOn(true);
    Reshow();
    EXPECT_TRUE(Control<QRadioButton>("NoVoicesBtn")->isChecked()) << "all voices need the start and finish ones";
}

// The main window's own settings screen, as the program makes it.
class SettingsInTheWindow : public ScreenTest {
protected:
    SavedDefaultSettings settings;
};

TEST_F(SettingsInTheWindow, ATrackEditedThenTheWindowClosedReachesTheSettingsFile)
{
    MainWindowRun run;
    Track kept;
    std::strcpy(kept.name, "Kept");
    gSettings.SetTrack(5, kept);
    // The screen has not been shown yet, so its grid holds no tracks. Storing the grid's rows at
    // this point would wipe out the name Kept.
    SettingsScr->CommitEdit();
    EXPECT_STREQ(gSettings.GetTrack(5).name, "Kept") << "a grid never shown stores nothing";
    run.window->ShowScreenWithButton(SettingsScr);
    auto* grid = Find<TVantrelStringGrid>(SettingsScr, "TracksGrid");
    // The page with the grid has to be in front before the grid can take the focus and open a cell
    // editor.
    Find<QTabWidget>(SettingsScr, "PageControl")->setCurrentIndex(6);
    grid->setFocus();
    QLineEdit* editor = OpenCellEditor(grid, 0, 0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Hill Top");
    // The cell editor is still open and no Enter was pressed, so leaving the screen is what has to
    // finish the edit.
    run.window->ShowScreenWithButton(MeetingScr);
    EXPECT_STREQ(gSettings.GetTrack(0).name, "Hill Top") << "stored when the screen is left";

    run.window->ShowScreenWithButton(SettingsScr);
    // SetCell takes column and row, and its rows run one ahead of the tracks: row 2 is track 1,
    // row 3 is track 2 and row 4 is track 3. OpenCellEditor takes the track number itself, so 4
    // below is track 4.
    grid->SetCell(1, 2, "YES");
    grid->SetCell(1, 3, "yes");
    grid->SetCell(0, 4, QString(60, 'n'));
    grid->setFocus();
    editor = OpenCellEditor(grid, 4, 0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Valley");
    EXPECT_TRUE(run.window->close());

    // A second object loaded from the file, because gSettings would hold the tracks in memory even
    // if closing had saved nothing.
    Settings written;
    written.Load();
    EXPECT_STREQ(written.GetTrack(0).name, "Hill Top");
    EXPECT_STREQ(written.GetTrack(4).name, "Valley") << "an edit still open when the window closed";
    EXPECT_EQ(written.GetTrack(1).countFinalsForPBs, 0) << "YES is not yes";
    EXPECT_EQ(written.GetTrack(2).countFinalsForPBs, 1);
    // The name of 60 letters was cut to 49 on its way to the file, not refused.
    EXPECT_EQ(std::string(written.GetTrack(3).name), std::string(49, 'n'));
}

TEST_F(SettingsInTheWindow, TheTransponderButtonsOpenTheDecodersDialogs)
{
    MainWindowRun run;
    run.window->ShowScreenWithButton(SettingsScr);
    struct Case {
        uint8_t type;
        const char* button;
        const char* dialog;
    };
    // The mappings button is tried with two types because the dialog it opens depends on the
    // decoder.
    for (Case c : {Case{LapCounterType_AMB20, "TransponderMappingsBtn", "TransponderToCarMapDlg"},
                   Case{LapCounterType_AMBrc, "TransponderMappingsBtn", "HandoutTransponderMapDlg"},
                   Case{LapCounterType_AMBrc, "LearnTranspondersBtn", "LearnTranspondersDlg"},
                   Case{LapCounterType_AMBrc, "TestAMBBtn", "TestAMBDlg"}}) {
        gSettings.SetLapCounterType(c.type);
        // Going to the meeting screen and back loads the settings screen anew, so its buttons are
        // enabled for the type just set; a click on a disabled button would open nothing.
        run.window->ShowScreenWithButton(MeetingScr);
        run.window->ShowScreenWithButton(SettingsScr);
        std::string opened;
        // Arranged before the click, because a modal dialog keeps click from returning until it is
        // closed. If no dialog appears, the name stays empty and the comparison fails.
        WhenModal([&](QWidget* dialog) {
            opened = dialog->objectName().toStdString();
            dialog->close();
        });
        Find<QPushButton>(SettingsScr, c.button)->click();
        EXPECT_EQ(opened, c.dialog) << c.button << " type " << int(c.type);
    }
    gSettings.SetLapCounterType(LapCounterType_None);
}

}  // namespace
