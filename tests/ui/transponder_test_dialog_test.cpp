/*
 * Tests the dialog in which transponders are swiped to see their signal strength and battery
 * state. Passings take two ways in: from a simulated decoder through the controller, to be run on
 * the test's thread by VisualThread::RunPending, or straight through AddHit. A passing lands in
 * the row of its transponder's last digit, in a further column if another transponder already has
 * that cell. The tests also check that Start takes the controller, and that Stop, closing or a
 * failed Start leaves it free.
 */
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "hardware/AMBrcInterface.h"
#include "hardware/TimingHardwareController.h"
#include "model/settings/Settings.h"
#include "platform/SoundPlayer.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/threads/VisualThread.h"
#include "support/AmbRcSimulator.h"
#include "support/ScreenFixture.h"
#include "support/StateWait.h"
#include "timing/devices/AudioOut.h"
#include "timing/support/DecoderWaits.h"
#include "ui/transponders/TTestAMBDlg.h"
#include "ui/transponders/TTransponderFrame.h"

namespace {

// The sound files hold their own names, so a recording player tells which one played.
RecordingPlayer& Beeps()
{
    static RecordingPlayer player;  // kept for the run: the announcements' thread may still play into it
    return player;
}

// Writes one file per sound slot and loads them through the recording player. The folder must end
// in a slash, because the file name is simply appended to it. Clear comes last since the player is
// shared for the whole run and may still hold sounds from before.
void LoadNamedSounds(const std::string& folder)
{
    mkdir(folder.c_str(), 0755);
    for (int slot = 1; slot <= AudioOut::cSoundCount; ++slot) {
        const std::string name = AudioOut::SoundFileName(slot);
        FILE* file = std::fopen((folder + name).c_str(), "wb");
        std::fputs(name.c_str(), file);
        std::fclose(file);
    }
    gAudioOut.SetPlayer(Beeps());
    gAudioOut.LoadSounds();
    Beeps().Clear();
}

// Builds a passing as the dialog receives it, without a decoder. Strength and battery are raw
// values; scaling and wording are left to the receiving side.
TimerHit Hit(uint32_t transponder, uint8_t strength, uint8_t battery)
{
    TimerHit hit(cHitKindPassing);
    hit.transponder = transponder;
    hit.status = {strength, battery};
    return hit;
}

// The dialog over its own controller, an AMBrc decoder simulated on COM1.
class TestDialog : public ScreenTest {
protected:
    // The dialog member already exists when these settings are made, so Start has to read the
    // decoder type and port at the time of the click.
    TestDialog()
    {
        gSettings = Settings();
        gSettings.SetLapCounterType(LapCounterType_AMBrc);
        gSettings.SetLapCounterPort(1);
        dialog.show();
    }
    ~TestDialog() override
    {
        // Members are destroyed after this body, so the dialog is hidden while its controller and
        // the decoder still exist.
        dialog.hide();
        gSettings = Settings();
    }

    static QString Text(TTransponderFrame* cell, const char* label) { return Find<QLabel>(cell, label)->text(); }
    static int Bar(TTransponderFrame* cell) { return Find<QProgressBar>(cell, "TrStrengthBar")->value(); }
    QPushButton* Button(const char* name) { return Find<QPushButton>(&dialog, name); }
    QString Status() { return Find<QLabel>(&dialog, "StatusLabel")->text(); }

    // Runs the posted hits until the cell shows the transponder with that bar.
    bool WaitForCell(int column, int row, uint32_t transponder, int bar)
    {
        return QTest::qWaitFor([&] {
            VisualThread::RunPending();
            if (column >= dialog.ColumnCount())
                return false;
            TTransponderFrame* cell = dialog.Cell(column, row);
            return cell->IsInUse() && cell->GetTransponder() == transponder && Bar(cell) == bar;
        }, cStateWait.count());
    }

    // The order matters: the dialog holds a pointer to the controller, and members are destroyed
    // in reverse, so the dialog goes first, then the controller, then the decoder.
    AmbRcSimulator decoder;
    TimingHardwareController controller{AnsweringDecoderWaits()};
    TTestAMBDlg dialog{nullptr, &controller};
};

}  // namespace

TEST_F(TestDialog, ABurstOfPassingsReachesItsCellsWholeAndInOrderWithABeepEach)
{
    LoadNamedSounds(home.File("Sounds/"));
    EXPECT_EQ(Status(), "Click 'Start' To Begin");
    EXPECT_FALSE(Button("StopBtn")->isEnabled());
    Button("StartBtn")->click();
    // The box text is added only if there is a box, as a failed start need not have shown one.
    ASSERT_TRUE(dialog.IsStarted()) << (Boxes().empty() ? "" : Boxes().front().text);
    EXPECT_EQ(Status(), "Swipe Transponders Now");
    EXPECT_FALSE(Button("StartBtn")->isEnabled());
    EXPECT_TRUE(Button("StopBtn")->isEnabled());

    // 30 transponders, three to a row, then the first once more: each cell must show its own
    // transponder's strength and battery, and the first its last passing.
    std::string burst;
    for (int i = 0; i < 30; ++i)
        burst += AmbRcSimulator::PassingRecord(20, 3000000 + i, "1.00", 5 * i, i % 2);
    burst += AmbRcSimulator::PassingRecord(20, 3000000, "2.00", 150, 1);
    decoder.SendBytes(burst);
    // The repeated passing of 3000000 is the last record sent, so once it shows, the 30 before it
    // must have been handled if order is kept.
    ASSERT_TRUE(WaitForCell(0, 9, 3000000, 100));
    for (int i = 1; i < 30; ++i) {
        // For i = 13 the transponder is 3000013: its last digit 3 gives row 2, and as the second
        // transponder with that digit it sits in column 1. A last digit of 0 goes to row 9.
        const uint32_t transponder = 3000000 + i;
        TTransponderFrame* cell = dialog.Cell(i / 10, Hit(transponder, 0, 0).GetDigitSlot());
        EXPECT_EQ(cell->GetTransponder(), transponder);
        EXPECT_EQ(Bar(cell), AMBrcInterface::ScaleSignalStrength(5 * i)) << transponder;
        EXPECT_EQ(Text(cell, "BatteryValue"), i % 2 ? "Low" : "Okay") << transponder;
    }
    EXPECT_EQ(Text(dialog.Cell(0, 9), "BatteryValue"), "Low");
    EXPECT_EQ(dialog.ColumnCount(), 3);
    // The beeps are played on another thread and may lag behind the cells, so they are waited for.
    // 30 transponders and one repeat make 31, and the exact count after the wait catches a
    // surplus.
    EXPECT_TRUE(QTest::qWaitFor([] { return Beeps().GetSounds().size() >= 31; }, cStateWait.count()));
    EXPECT_EQ(Beeps().GetSounds().size(), 31u);
    EXPECT_EQ(Beeps().GetSounds().front().wave, AudioOut::SoundFileName(1));

    Button("StopBtn")->click();
    EXPECT_EQ(Status(), "\nDone\n");
    EXPECT_TRUE(controller.IsFree());
    EXPECT_TRUE(Button("StartBtn")->isEnabled());
    EXPECT_FALSE(Button("StopBtn")->isEnabled());
    EXPECT_TRUE(Boxes().empty());
}

// Feeds hits straight to the dialog, without Start or a decoder. The cases run in order on one
// dialog and each builds on the cells left by those before it, so they cannot be reordered freely.
TEST_F(TestDialog, EachTransponderKeepsTheCellOfItsLastDigitAndShowsItsBattery)
{
    struct Case {
        uint32_t transponder;
        uint8_t strength;
        uint8_t battery;
        int column, row, bar;
        const char* batteryText;
        QColor colour;  // invalid: greyed
    };
    const QColor green(0x00, 0x80, 0x00), red(0xFF, 0x00, 0x00);
    const std::vector<Case> cases = {
        {21, 40, 0, 0, 0, 40, "Okay", green},
        {31, 100, 1, 1, 0, 100, "Low", red},  // row 0 taken by 21: a second column
        {31, 7, 255, 1, 0, 7, "???", {}},     // the same cell, updated
        {100, 150, 0, 0, 9, 100, "Okay", green},  // the bar is full at 100
        {21, 0, 1, 0, 0, 0, "Low", red},
    };
    // A free cell shows the number of its row counted from 1, so row 9 shows 10.
    EXPECT_EQ(Text(dialog.Cell(0, 9), "TrNoValue"), "10");
    EXPECT_FALSE(Find<QLabel>(dialog.Cell(0, 9), "TrNoValue")->isEnabled()) << "a free cell is greyed";
    for (const Case& c : cases) {
        dialog.AddHit(Hit(c.transponder, c.strength, c.battery));
        TTransponderFrame* cell = dialog.Cell(c.column, c.row);
        auto* battery = Find<QLabel>(cell, "BatteryValue");
        EXPECT_EQ(cell->GetTransponder(), c.transponder);
        EXPECT_EQ(Text(cell, "TrNoValue"), QString::number(c.transponder));
        EXPECT_EQ(Bar(cell), c.bar) << c.transponder;
        EXPECT_EQ(battery->text(), c.batteryText);
        EXPECT_EQ(battery->isEnabled(), c.colour.isValid()) << c.batteryText;
        EXPECT_EQ(Find<QLabel>(cell, "BatteryLabel")->isEnabled(), c.colour.isValid());
        if (c.colour.isValid()) {
            EXPECT_EQ(battery->palette().color(QPalette::WindowText), c.colour) << c.batteryText;
        }
    }
    EXPECT_EQ(dialog.ColumnCount(), 2);
    // Column 1 starts 118 to the right of column 0 (120 against 2), and rows are 44 apart: 2 + 9 *
    // 44 = 398.
    EXPECT_EQ(dialog.Cell(1, 0)->pos(), QPoint(120, 2));
    EXPECT_EQ(dialog.Cell(0, 9)->pos(), QPoint(2, 398));
    // The second column was opened for transponder 31 alone, yet its other cells exist and are
    // free.
    EXPECT_FALSE(dialog.Cell(1, 9)->IsInUse());

    Button("ClearBtn")->click();
    EXPECT_EQ(dialog.ColumnCount(), 1);
    EXPECT_FALSE(dialog.Cell(0, 0)->IsInUse());
    EXPECT_EQ(Text(dialog.Cell(0, 0), "TrNoValue"), "1");
}

TEST_F(TestDialog, StartWhileTheDecoderIsHeldOrMissingShowsWhyAndStaysStopped)
{
    // Holding the controller as another client makes the first Start fail as in use. It is then
    // released and the decoder type set to none, so the second Start fails for the missing
    // configuration. The order of the two boxes below depends on this.
    controller.Connect(TimingHardwareControllerClient_LapCounter, [](auto...) {});
    Button("StartBtn")->click();
    controller.Disconnect(TimingHardwareControllerClient_LapCounter);
    gSettings.SetLapCounterType(LapCounterType_None);
    Button("StartBtn")->click();

    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, MessageText(MessageCode_HardwareInUse));
    EXPECT_EQ(Boxes()[0].caption, "Error");
    EXPECT_EQ(Boxes()[1].text, MessageText(MessageCode_HardwareNotConfigured));
    EXPECT_FALSE(dialog.IsStarted());
    EXPECT_TRUE(Button("StartBtn")->isEnabled());
    EXPECT_FALSE(Button("StopBtn")->isEnabled());
    EXPECT_EQ(Status(), "Click 'Start' To Begin");
    EXPECT_TRUE(controller.IsFree());
}

TEST_F(TestDialog, ClosingWhileStartedGivesTheDecoderBackAndAShowStartsClear)
{
    Button("StartBtn")->click();
    ASSERT_TRUE(dialog.IsStarted());
    decoder.SendPassing(3000005, "1.00", 150, 0);
    // Digit 5 belongs to row 4. Waiting for the cell makes sure there is something to clear when
    // the dialog is shown again.
    ASSERT_TRUE(WaitForCell(0, 4, 3000005, 100));
    dialog.close();
    EXPECT_TRUE(controller.IsFree());
    EXPECT_FALSE(dialog.IsStarted());
    EXPECT_TRUE(Boxes().empty());

    dialog.show();
    // Runs whatever was still posted from before the close, so a late passing that filled the
    // cleared cell again would be noticed.
    VisualThread::RunPending();
    EXPECT_FALSE(dialog.Cell(0, 4)->IsInUse());
    EXPECT_EQ(Status(), "Click 'Start' To Begin");
    EXPECT_TRUE(Button("StartBtn")->isEnabled());
}
