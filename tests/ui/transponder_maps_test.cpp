/*
 * Tests the dialogs that tie transponders to cars, by filling gSettings, showing a dialog, editing
 * cells or clicking buttons, and reading gSettings back. Cars are stored from 0 but shown from 1,
 * with cNoCar as an empty cell, so expected values differ by one between grid and settings. The
 * learning tests also send passings from a simulated decoder through a controller and a TrMonitor,
 * and wait for the dialog's labels to follow. Error boxes are collected by the presenter and
 * compared as texts.
 */
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "hardware/TimingHardwareController.h"
#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/threads/VisualThread.h"
#include "support/AmbRcSimulator.h"
#include "support/ScreenFixture.h"
#include "support/StateWait.h"
#include "timing/practice/TrMonitor.h"
#include "timing/support/DecoderWaits.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/members/TArchiveSubScr.h"
#include "ui/transponders/THandoutTransponderMapDlg.h"
#include "ui/transponders/TLearnTranspondersDlg.h"
#include "ui/transponders/TTransponderSelectDlg.h"
#include "ui/transponders/TTransponderToCarMapDlg.h"

// Kept outside the unnamed namespace because std::vector's comparison finds it by
// argument-dependent lookup, which does not look into unnamed namespaces.
static bool operator==(const TrMap& a, const TrMap& b) { return a.transponder == b.transponder && a.car == b.car; }

namespace {

// Reads the list from gSettings at every call, so a comparison sees what was stored, not what a
// grid still holds.
std::vector<TrMap> Handouts()
{
    std::vector<TrMap> list;
    gSettings.GetHandoutTransponders(list);
    return list;
}

// Entry i holds car i, which the grid shows as i + 1. It is also the state a handout save resets
// the map to, so tests change an entry first to make that reset visible.
Settings::TransponderToCarMap Identity()
{
    Settings::TransponderToCarMap map;
    for (int i = 0; i < Settings::cTransponderMapSize; ++i)
        map[i] = static_cast<uint8_t>(i);
    return map;
}

class TransponderMaps : public ScreenTest {
protected:
    // gSettings is global: resetting it before and after keeps one test's maps and lap counter out
    // of the next.
    TransponderMaps() { gSettings = Settings(); }
    ~TransponderMaps() override { gSettings = Settings(); }

    QPushButton* Button(QWidget* dialog, const char* name) { return Find<QPushButton>(dialog, name); }
};

}  // namespace

TEST_F(TransponderMaps, TheSystem20MapShowsAndStoresCarNumbersWithEmptyAsNoCar)
{
    Settings::TransponderToCarMap map = Identity();
    map[6] = 11;
    map[2] = Settings::cNoCar;
    gSettings.SetTransponderToCarMap(map);
    TTransponderToCarMapDlg dialog(nullptr);
    dialog.show();
    auto* grid = Find<QTableWidget>(&dialog, "TransponderMapGrid");
    ASSERT_EQ(grid->rowCount(), 100);
    EXPECT_EQ(grid->item(99, 0)->text(), "100");
    EXPECT_EQ(grid->item(6, 1)->text(), "12");
    EXPECT_EQ(grid->item(2, 1)->text(), "");
    EXPECT_EQ(grid->item(0, 1)->text(), "1");

    // Emptying row 6 must store cNoCar, and typing 100 in row 0 must store 99, the highest car
    // index.
    grid->item(6, 1)->setText("");
    grid->item(0, 1)->setText("100");
    Button(&dialog, "OkBtn")->click();
    EXPECT_FALSE(dialog.isVisible());
    map[6] = Settings::cNoCar;
    map[0] = 99;
    EXPECT_EQ(gSettings.GetTransponderToCarMap(), map);
    // Showing the same dialog object again reloads the grid from the settings, so the cell that
    // was just saved as no car is empty.
    dialog.show();
    EXPECT_EQ(grid->item(6, 1)->text(), "");

    // Row 9 is edited but cancelled, so the map must still equal the one saved by OK.
    grid->item(9, 1)->setText("55");
    Button(&dialog, "CancelBtn")->click();
    EXPECT_EQ(gSettings.GetTransponderToCarMap(), map);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TransponderMaps, NumbersOutOfRangeAreRefusedWithTheCellSelectedAndNothingStored)
{
    // One bad entry: which dialog gets it, the cell, the typed text and the one message expected.
    // In the handout grid column 0 is the transponder and column 1 the car.
    struct Case {
        bool handout;
        int row;  // data row, counted from 0
        int column;
        const char* text;
        const char* message;
    };
    // The large values catch a check made after narrowing: 65537 has 1 in its low 16 bits and
    // would pass as car 1, and 4294967296 is 2^32, which is 0 in 32 bits.
    const std::vector<Case> cases = {
        {false, 4, 1, "0", "0 is not a valid car number."},
        {false, 7, 1, "101", "101 is not a valid car number."},
        {false, 99, 1, "257", "257 is not a valid car number."},  // would wrap onto car 1
        {true, 1, 1, "101", "101 is not a valid car number."},
        {true, 1, 1, "65537", "65537 is not a valid car number."},
        {true, 2, 0, "0", "0 is not a valid transponder number."},  // would read as a free entry
        {true, 2, 0, "4294967296", "4294967296 is not a valid transponder number."},
    };
    const std::vector<TrMap> stored = {{5001, 0}, {5002, 1}, {5003, Settings::cNoCar}};
    Settings::TransponderToCarMap map = Identity();
    // Differs from Identity so that a refused handout save which had already reset this map would
    // be noticed.
    map[10] = 40;
    TTransponderToCarMapDlg mapping(nullptr);
    THandoutTransponderMapDlg handout(nullptr);
    for (const Case& c : cases) {
        // Settings go in before show(), which loads them into the grid. That also drops the bad
        // cell of the previous case, since both dialogs live through the whole loop.
        gSettings.SetHandoutTransponders(stored);
        gSettings.SetTransponderToCarMap(map);
        presenter.Clear();
        QDialog* dialog = c.handout ? static_cast<QDialog*>(&handout) : &mapping;
        dialog->show();
        auto* grid = Find<QTableWidget>(dialog, "TransponderMapGrid");
        grid->item(c.row, c.column)->setText(c.text);
        Button(dialog, "OkBtn")->click();
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(Boxes()[0].caption, "Error");
        EXPECT_TRUE(dialog->isVisible()) << c.text;
        EXPECT_EQ(grid->currentRow(), c.row) << c.text;
        EXPECT_EQ(grid->currentColumn(), c.column) << c.text;
        EXPECT_EQ(Handouts(), stored) << c.text;
        EXPECT_EQ(gSettings.GetTransponderToCarMap(), map) << c.text;
        dialog->hide();
    }
}

TEST_F(TransponderMaps, HandoutsShowByCarAndSaveAsTypedWithTheSystem20MapReset)
{
    gSettings.SetHandoutTransponders({{6000, Settings::cNoCar}, {5000, 11}, {4000, 2}});
    Settings::TransponderToCarMap map = Identity();
    map[3] = 50;
    gSettings.SetTransponderToCarMap(map);
    THandoutTransponderMapDlg dialog(nullptr);
    dialog.show();
    auto* grid = Find<TVantrelStringGrid>(&dialog, "TransponderMapGrid");
    auto column = [grid](int col) {
        std::vector<QString> texts;
        // Cell counts rows from 1 for data, and RowCount is one more than the number of data rows.
        // The QTableWidget items used in the tests above count the same rows from 0.
        for (int row = 1; row < grid->RowCount(); ++row)
            texts.push_back(grid->Cell(col, row));
        return texts;
    };
    // Stored as 6000, 5000, 4000, the rows come out by car: index 2 shows as 3, index 11 as 12,
    // and the one without a car is last.
    EXPECT_EQ(column(0), (std::vector<QString>{"4000", "5000", "6000"}));
    EXPECT_EQ(column(1), (std::vector<QString>{"3", "12", ""}));

    Button(&dialog, "AddRowBtn")->click();
    Button(&dialog, "AddRowBtn")->click();
    // Three rows were loaded, so the two added ones are 4 and 5. 4294967295 is the largest 32-bit
    // number and must be accepted.
    grid->SetCell(0, 4, "4294967295");
    grid->SetCell(0, 5, "7000");
    grid->SetCell(1, 5, "100");
    grid->SetCell(1, 2, "");  // 5000 becomes a loan transponder
    // Column first, then row: this selects 4000 in the first data row. Deleting it moves the
    // others up by one.
    grid->SetCurrentCell(0, 1);
    Button(&dialog, "DeleteRowBtn")->click();  // 4000 goes
    EXPECT_EQ(column(0), (std::vector<QString>{"5000", "6000", "4294967295", "7000"}));
    Button(&dialog, "OkBtn")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(Boxes().empty());
    // The saved order is that of the grid, not by car: 7000 with car index 99 stays behind the
    // entries without a car.
    const std::vector<TrMap> saved = {
        {5000, Settings::cNoCar}, {6000, Settings::cNoCar}, {4294967295u, Settings::cNoCar}, {7000, 99}};
    EXPECT_EQ(Handouts(), saved);
    EXPECT_EQ(gSettings.GetTransponderToCarMap(), Identity());

    // The only row is emptied, not removed; saving it empties the list.
    gSettings.SetHandoutTransponders({{8000, 0}});
    dialog.show();
    grid->SetCurrentCell(1, 1);
    Button(&dialog, "DeleteRowBtn")->click();
    // A count of 2 is one data row, so the grid never drops below one row to type into.
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(column(0), std::vector<QString>{""});
    Button(&dialog, "OkBtn")->click();
    EXPECT_TRUE(Handouts().empty());
}

TEST_F(TransponderMaps, MoreThanAHundredHandoutsAreRefusedBeforeTheSettingsAreTouched)
{
    const std::vector<TrMap> stored = {{5001, 0}};
    Settings::TransponderToCarMap map = Identity();
    map[0] = 7;
    gSettings.SetHandoutTransponders(stored);
    gSettings.SetTransponderToCarMap(map);
    THandoutTransponderMapDlg dialog(nullptr);
    dialog.show();
    auto* grid = Find<TVantrelStringGrid>(&dialog, "TransponderMapGrid");
    // One row is loaded from the settings, so 100 more make 101, one above the limit.
    for (int i = 0; i < 100; ++i)
        Button(&dialog, "AddRowBtn")->click();
    for (int row = 1; row <= 101; ++row)
        grid->SetCell(0, row, QString::number(6000 + row));
    Button(&dialog, "OkBtn")->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{MessageText(MessageCode_TransponderStoreFull)});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Handouts(), stored);
    EXPECT_EQ(gSettings.GetTransponderToCarMap(), map);

    // With the last row blank 100 entries remain, which is exactly the limit and must be stored.
    grid->SetCell(0, 101, "");  // an empty row is no entry
    Button(&dialog, "OkBtn")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Handouts().size(), 100u);
}

namespace {

// The learn dialog over a learner and controller of its own, an AMBrc decoder simulated on COM1.
class LearnDialog : public TransponderMaps {
protected:
    LearnDialog()
    {
        // The body runs after the members are built, which is early enough because Learn reads the
        // lap counter type when clicked: a later test changes it after this and gets another
        // result.
        gSettings.SetLapCounterType(LapCounterType_AMBrc);
        gSettings.SetLapCounterPort(1);
    }

    QString Label(const char* name) { return Find<QLabel>(&dialog, name)->text(); }
    // Sends the passing and runs the posted refreshes until the new count shows.
    void Pass(uint32_t transponder, const char* newCount)
    {
        // The awaited count must differ from the one showing now, or the wait ends before the
        // passing has arrived. RunPending is called on every try because the label changes only
        // once the posted refresh has run.
        decoder.SendPassing(transponder, "1.00", 150, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            VisualThread::RunPending();
            return Label("NewTrLabel") == newCount;
        }, cStateWait.count())) << transponder;
    }

    AmbRcSimulator decoder;
    // Takes the address of controller before that member is constructed, so the TrMonitor
    // constructor may keep the pointer but must not call through it.
    TrMonitor monitor{&controller};
    // Goes first: its end waits for a delivery still running into the learner.
    TimingHardwareController controller{AnsweringDecoderWaits()};
    // Declared last and so destroyed first, while the monitor it points to still exists.
    TLearnTranspondersDlg dialog{nullptr, &monitor};
};

}  // namespace

TEST_F(LearnDialog, LearntTranspondersCountUpAndAreStoredAsTheChosenCarsAtStop)
{
    gSettings.SetHandoutTransponders({{5001, 0}, {5002, 1}});
    dialog.show();
    EXPECT_EQ(Label("NewTrLabel"), "0");
    EXPECT_EQ(Label("TotalTrLabel"), "2");
    EXPECT_EQ(Label("StatusLabel"), "- Click 'Learn' To Begin -");
    // Picks the block of ten cars that learnt transponders are given; index 4 is cars 41-50,
    // stored as 40 to 49.
    Find<QComboBox>(&dialog, "CarNumbersBox")->setCurrentIndex(4);
    EXPECT_EQ(Find<QComboBox>(&dialog, "CarNumbersBox")->currentText(), "Cars 41-50");
    Button(&dialog, "LearnBtn")->click();
    ASSERT_TRUE(dialog.IsLearning()) << (Boxes().empty() ? "" : Boxes().front().text);
    EXPECT_EQ(Label("StatusLabel"), "- Swipe Transponders Now -");
    EXPECT_FALSE(Button(&dialog, "LearnBtn")->isEnabled());
    Pass(2345673, "1");
    Pass(2345670, "2");
    EXPECT_EQ(Label("TotalTrLabel"), "4");
    Button(&dialog, "StopBtn")->click();
    EXPECT_EQ(Label("StatusLabel"), "- Done -");
    EXPECT_TRUE(controller.IsFree());
    EXPECT_TRUE(Button(&dialog, "LearnBtn")->isEnabled());
    // The last digit gives the place in the block, with 0 as the tenth: 2345673 becomes 40 + 3 - 1
    // = 42 and 2345670 becomes 40 + 10 - 1 = 49.
    const std::vector<TrMap> learnt = {{5001, 0}, {5002, 1}, {2345673, 42}, {2345670, 49}};
    EXPECT_EQ(Handouts(), learnt);

    // Learnt since the last store: Clear New drops it; Clear All drops every one.
    Button(&dialog, "LearnBtn")->click();
    // The new count starts again from 0 with the second Learn, so this passing shows 1 although
    // two were learnt before.
    Pass(2345671, "1");
    Button(&dialog, "ClearNewBtn")->click();
    EXPECT_EQ(Label("NewTrLabel"), "0");
    EXPECT_EQ(Label("TotalTrLabel"), "4");
    Button(&dialog, "ClearAllBtn")->click();
    EXPECT_EQ(Label("TotalTrLabel"), "0");
    // Clear All reaches the settings at once, while learning still runs and without Stop.
    EXPECT_TRUE(Handouts().empty());
    // Closing in the middle of learning must end it and give the controller back, as Stop does.
    dialog.close();
    EXPECT_TRUE(controller.IsFree());
    EXPECT_FALSE(dialog.IsLearning());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LearnDialog, ATransponderLostToAFullListIsReportedAtStopAndAtClose)
{
    std::vector<TrMap> full;
    // 100 entries fill the list, so any newly learnt transponder has no place left.
    for (uint32_t i = 0; i < 100; ++i)
        full.push_back({5000 + i, static_cast<uint8_t>(i)});
    gSettings.SetHandoutTransponders(full);
    dialog.show();
    // Learning is ended once by Stop and once by closing, and both ways must report the loss with
    // exactly one box and leave the list unchanged.
    for (bool byClose : {false, true}) {
        presenter.Clear();
        if (byClose)
            dialog.show();
        Button(&dialog, "LearnBtn")->click();
        ASSERT_TRUE(dialog.IsLearning());
        // A lost transponder is not counted: the count is marked to see the learner's refresh.
        Find<QLabel>(&dialog, "NewTrLabel")->setText("-");
        Pass(byClose ? 2345679 : 2345678, "0");
        if (byClose)
            dialog.close();
        else
            Button(&dialog, "StopBtn")->click();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{MessageText(MessageCode_TransponderStoreFull)}) << byClose;
        EXPECT_FALSE(dialog.IsLearning());
        EXPECT_TRUE(controller.IsFree());
        EXPECT_EQ(Handouts(), full);
    }
}

TEST_F(LearnDialog, LearnWithoutADecoderShowsWhyAndStaysIdle)
{
    // Overrides the AMBrc type set by the fixture, so Learn finds no hardware configured and must
    // not enter the learning state.
    gSettings.SetLapCounterType(LapCounterType_None);
    dialog.show();
    Button(&dialog, "LearnBtn")->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{MessageText(MessageCode_HardwareNotConfigured)});
    EXPECT_FALSE(dialog.IsLearning());
    EXPECT_TRUE(Button(&dialog, "LearnBtn")->isEnabled());
    EXPECT_FALSE(Button(&dialog, "StopBtn")->isEnabled());
    dialog.close();
    EXPECT_EQ(Boxes().size(), 1u) << "closing an idle dialog reports nothing";
}
