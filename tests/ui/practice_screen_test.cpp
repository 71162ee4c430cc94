#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <vector>

#include "hardware/TimingHardwareController.h"
#include "model/archive/Archive.h"
#include "model/settings/Settings.h"
#include "platform/qt/VisualThreadHandOff.h"
#include "support/AmbRcSimulator.h"
#include "support/ScreenFixture.h"
#include "support/StateWait.h"
#include "timing/practice/PracticeTimer.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/practice/TPracticeScr.h"
#include "ui/print/TPracticeResultsPrintDlg.h"

namespace {

constexpr int cDriver = 1, cLaps = 2, cFastest = 5;
const QColor cGreen(0, 0x80, 0);

constexpr uint32_t Tr(int member) { return 2100000 + member; }

// The club with transponders Tr(member number), and a seventh member named as the first, timed
// from an AMBrc decoder simulated on COM1 through the program's controller. The screen stands in a
// window of its own, its posts drained as the main window has them drained: a main window of a
// test brings a controller of its own, which would take the serial port's bytes.
class PracticeScreen : public ScreenTest {
protected:
    // As the program does at start-up: loads and archive edits reach the practice timer.
    static void SetUpTestSuite() { PracticeTimer::FollowModelChanges(); }

    PracticeScreen()
    {
        MakeClub();
        gArchive.AddMember(ArchiveMember(7, "Alan Smith", 0, 255, 50, {5}, 255, 255, 0, 0), true);
        for (uint16_t member = 1; member <= 7; ++member)
            gArchive.GetMember(member).SetTransponder(Tr(member));
        gSettings.SetLapCounterType(LapCounterType_AMBrc);
        // Selected again, so that the controller opens this test's COM1.
        GetTimingHardwareController().SetLapCounterPort(1);
        gPracticeTimer.SetMinLap(5);
        VisualThreadHandOff::Bind();
        window.resize(680, 500);
        screen = new TPracticeScr(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        TVantrelBaseScr::ShowScreen(screen);
        cars = Find<TVantrelStringGrid>(screen, "CarsGrid");
        laps = Find<TVantrelStringGrid>(screen, "DriverLapsGrid");
        combo = Find<QComboBox>(screen, "DriverLapsCombo");
    }
    ~PracticeScreen() override
    {
        if (!GetTimingHardwareController().IsFree())
            gPracticeTimer.Stop();
        gPracticeTimer.Clear();
        VisualThreadHandOff::Unbind();
        delete screen;
    }

    void Go() { Find<QToolButton>(screen, "StartBtn")->click(); }

    // A passing at seconds ("12.34"), waited for until the screen shows it: one more driver in the
    // list, or one more lap in the grid.
    void Pass(uint32_t transponder, const char* seconds)
    {
        const bool first = !lapsOf.count(transponder);
        int& count = lapsOf[transponder];
        count += first ? 0 : 1;
        decoder.SendPassing(transponder, seconds, 80, 0);
        const bool shown = QTest::qWaitFor([&] { return combo->count() == int(lapsOf.size()) && ShownLaps() == TotalLaps(); },
                                           cStateWait.count());
        EXPECT_TRUE(shown) << transponder << " at " << seconds << (Boxes().empty() ? "" : Boxes().back().text) << combo->count() << " " << ShownLaps();
    }
    int TotalLaps() const
    {
        int total = 0;
        for (const auto& [transponder, count] : lapsOf)
            total += count;
        return total;
    }
    int ShownLaps() const
    {
        int total = 0;
        for (int row = 1; row < cars->RowCount(); ++row)
            total += cars->Cell(cLaps, row).toInt();
        return total;
    }
    void Choose(uint32_t transponder) { combo->setCurrentIndex(combo->findData(transponder)); }
    std::vector<QString> ComboTexts() const
    {
        std::vector<QString> texts;
        for (int entry = 0; entry < combo->count(); ++entry)
            texts.push_back(combo->itemText(entry));
        return texts;
    }
    std::vector<QString> Column(TVantrelStringGrid* grid, int col, int rows) const
    {
        std::vector<QString> texts;
        for (int row = 1; row <= rows; ++row)
            texts.push_back(grid->Cell(col, row));
        return texts;
    }

    AmbRcSimulator decoder;
    QWidget window;
    TPracticeScr* screen = nullptr;
    TVantrelStringGrid* cars = nullptr;
    TVantrelStringGrid* laps = nullptr;
    QComboBox* combo = nullptr;
    std::map<uint32_t, int> lapsOf;
};

TEST_F(PracticeScreen, RanksTheDriversAndKeepsTheChosenOneByTransponder)
{
    ASSERT_TRUE(screen);
    Go();
    Pass(Tr(4), "1.00");
    Pass(Tr(4), "31.00");
    Pass(Tr(1), "2.00");
    Pass(Tr(1), "27.00");
    EXPECT_EQ(Column(cars, 0, 3), (std::vector<QString>{"1", "2", "3"}));
    EXPECT_EQ(Column(cars, cDriver, 2), (std::vector<QString>{"Alan Smith", "Dave Brown"}));
    EXPECT_EQ(Column(cars, cFastest, 2), (std::vector<QString>{"25.00", "30.00"}));
    EXPECT_EQ(cars->CurrentRow(), 1) << "the last passer's row is highlighted";

    Choose(Tr(4));
    EXPECT_EQ(laps->Cell(1, 1), "30.00");
    // Bob sorts in before Dave, the second Alan Smith after the first; Dave stays chosen.
    Pass(Tr(2), "3.00");
    Pass(Tr(7), "4.00");
    EXPECT_EQ(ComboTexts(), (std::vector<QString>{"Alan Smith", "Alan Smith (2100007)", "Bob Jones", "Dave Brown"}));
    EXPECT_EQ(combo->currentData().toUInt(), Tr(4));
    EXPECT_EQ(laps->Cell(1, 1), "30.00");

    // Renamed, Dave's entry moves to the top and stays chosen.
    gArchive.GetMember(4).SetName("Aaron Brown");
    Pass(Tr(4), "61.50");
    EXPECT_EQ(ComboTexts(), (std::vector<QString>{"Aaron Brown", "Alan Smith", "Alan Smith (2100007)", "Bob Jones"}));
    EXPECT_EQ(combo->currentText(), "Aaron Brown");
    EXPECT_EQ(Column(laps, 1, 2), (std::vector<QString>{"30.00", "30.50"}));
}

TEST_F(PracticeScreen, LapsFillGroupsOfTheShownRowsWithTheFastestGreen)
{
    ASSERT_TRUE(screen);
    const int shown = laps->viewport()->height() / 16;
    ASSERT_GE(shown, 4);
    Go();
    // shown + 2 laps of 25 s, laps 2 and 4 the tied fastest of 20 s.
    int hundredths = 100;
    for (int lap = 0; lap <= shown + 2; ++lap) {
        hundredths += lap == 0 ? 0 : lap == 2 || lap == 4 ? 2000 : 2500;
        Pass(Tr(3), QString::number(hundredths / 100.0, 'f', 2).toLatin1().constData());
        if (lap == 0)
            Choose(Tr(3));
    }
    EXPECT_EQ(laps->RowCount(), shown + 1);
    EXPECT_EQ(laps->Cell(0, shown), QString::number(shown));
    EXPECT_EQ(Column(laps, 3, 3), (std::vector<QString>{QString::number(shown + 1), QString::number(shown + 2), ""}));
    EXPECT_EQ(Column(laps, 4, 2), (std::vector<QString>{"25.00", "25.00"}));
    for (int row = 1; row <= 5; ++row)
        for (int col : {0, 1})
            EXPECT_EQ(laps->GetFontColor(col, row) == cGreen, row == 2 || row == 4) << "lap " << row << " col " << col;

    // Five full groups no longer fit the rows shown: each group takes a fifth of the laps.
    for (int lap = shown + 3; lap <= 5 * (shown + 2); ++lap) {
        hundredths += 2500;
        Pass(Tr(3), QString::number(hundredths / 100.0, 'f', 2).toLatin1().constData());
    }
    EXPECT_EQ(laps->RowCount(), shown + 3);
    EXPECT_EQ(laps->Cell(12, shown + 2), QString::number(5 * (shown + 2)));
    EXPECT_EQ(laps->Cell(3, 1), QString::number(shown + 3));
}

TEST_F(PracticeScreen, LimitBoxesReadBareNumbersPerBoxAndRestoreARefusal)
{
    ASSERT_TRUE(screen);
    struct Case {
        const char* box;
        const char* typed;
        int32_t stored;  // the limit in force afterwards
        const char* shown;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"BestRunBox", "5", 300, "5m", false},        {"BestRunBox", "300", 300, "5m", false},
        {"BestRunBox", "2", 7200, "2h", false},       {"BestRunBox", "240", 240, "4m", false},
        {"MinRunGapEdit", "45", 45, "45s", false},    {"MinRunGapEdit", "29", 1740, "29m", false},
        {"MinRunGapEdit", "0", 1740, "29m", true},    {"MinRunGapEdit", "1h30m", 5400, "1h30m", false},
        {"MinLapBox", "12", 12, "12s", false},        {"MinLapBox", "0", 12, "12s", true},
        {"MinLapBox", "61", 12, "12s", true},         {"MinLapBox", "-3", 12, "12s", true},
    };
    const auto inForce = [](const std::string& box) -> int32_t {
        return box == "BestRunBox" ? int32_t(gPracticeTimer.GetBestRun())
               : box == "MinRunGapEdit" ? gPracticeTimer.GetMinRunGap()
                                        : gPracticeTimer.GetMinLap();
    };
    for (const Case& c : cases) {
        presenter.Clear();
        auto* box = Find<QLineEdit>(screen, c.box);
        box->setFocus();
        box->setText(c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(inForce(c.box), c.stored) << c.box << " " << c.typed;
        EXPECT_EQ(box->text(), c.shown) << c.box << " " << c.typed;
        EXPECT_EQ(Boxes().size(), c.refused ? 1u : 0u) << c.box << " " << c.typed;
        if (c.refused) {
            EXPECT_TRUE(box->hasFocus()) << c.box << " " << c.typed;
        }
    }
}

TEST_F(PracticeScreen, GoWhileTheDecoderIsHeldIsRefusedThenStopAndClearWork)
{
    ASSERT_TRUE(screen);
    auto* go = Find<QToolButton>(screen, "StartBtn");
    auto* stop = Find<QToolButton>(screen, "StopBtn");
    // As a race countdown holds it.
    GetTimingHardwareController().Reserve(TimingHardwareControllerClient_LapCounter);
    Go();
    GetTimingHardwareController().Unreserve(TimingHardwareControllerClient_LapCounter);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Error");
    EXPECT_TRUE(go->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    Go();
    EXPECT_FALSE(go->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    Pass(Tr(5), "1.00");
    Pass(Tr(5), "21.00");
    Choose(Tr(5));

    // Clear by its shortcut, from a box of the screen: No keeps the results.
    auto* box = Find<QLineEdit>(screen, "MinLapBox");
    box->setFocus();
    presenter.QueueAnswers({cMessageNo, cMessageYes});
    QTest::keyClick(box, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(cars->Cell(cDriver, 1), "Eric Green");
    QTest::keyClick(box, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Boxes().back().text, "Are you sure you want to delete all practice results?");
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo->count() == 0; }, cStateWait.count()));
    EXPECT_EQ(Column(cars, cDriver, 1), std::vector<QString>{""});
    EXPECT_EQ(Column(cars, 0, 1), std::vector<QString>{"1"});
    EXPECT_EQ(laps->Cell(1, 1), "");

    // Print by its shortcut opens the practice print dialog.
    new TPracticeResultsPrintDlg(&window);
    QWidget* opened = nullptr;
    WhenModal([&](QWidget* dialog) {
        opened = dialog;
        static_cast<QDialog*>(dialog)->reject();
    });
    QTest::keyClick(box, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(opened, PracticeResultsPrintDlg);

    stop->click();
    EXPECT_TRUE(go->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(GetTimingHardwareController().IsFree());
}

}  // namespace
