#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "platform/qt/QtMessagePresenter.h"
#include "runtime/system/PerformanceInfo.h"
#include "runtime/system/SystemInfo.h"
#include "support/AmbRcSimulator.h"
#include "support/HandClock.h"
#include "support/MainWindowRun.h"
#include "support/RaceMeeting.h"
#include "support/RaceWindowRun.h"
#include "support/SavedDefaultSettings.h"
#include "support/ScreenFixture.h"
#include "timing/race/RaceTimer.h"
#include "ui/archive/TArchiveScr.h"
#include "ui/main/MainDlg.h"

// Field texts in the failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Each modal dialog that opens while it lives, by name, and each message box's text, closed as soon
// as it shows (a box with OK alone answers OK).
class OpenedDialogs {
public:
    OpenedDialogs()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->isVisible()) {
                names.push_back(dialog->objectName().toStdString());
                if (auto* box = qobject_cast<QMessageBox*>(dialog))
                    boxTexts.push_back(box->text().toStdString());
                dialog->close();
            }
        });
        timer.start(5);
    }

    std::vector<std::string> names;
    std::vector<std::string> boxTexts;

private:
    QTimer timer;
};

// The window active again, as it is for the operator once a box of the program has closed.
void Activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

// Replaces the field's text by typing, as the operator does: a line edit, or a grid's cell (row 0 and
// column 1 unless told), in the window made active again.
void TypeInto(QWidget* window, QWidget* field, const char* text, int row = 0, int column = 1)
{
    Activate(window);
    if (auto* grid = qobject_cast<QTableWidget*>(field)) {
        TypeIntoCell(grid, row, column, text);
        return;
    }
    field->setFocus();
    static_cast<QLineEdit*>(field)->selectAll();
    QTest::keyClicks(field, text);
}

// The program's screens over the club's archive, an open meeting and a new championship of 0 rounds.
class RefusedField : public ScreenTest {
protected:
    RefusedField()
    {
        MakeClub();
        gChampionship.New();
        run = std::make_unique<MainWindowRun>();
        run->window->resize(1024, 768);
    }

    void Type(QWidget* field, const char* text) { TypeInto(run->window, field, text); }

    SavedDefaultSettings settings;
    ScriptedChooser chooser;
    std::unique_ptr<MainWindowRun> run;
};

// A command given while the field being edited holds a value that its commit refuses: the refusal
// shows once and the command does nothing, its dialog and file chooser unopened. Typed again
// correctly, the field commits and the same command runs.
TEST_F(RefusedField, ACommandWhoseFieldIsRefusedDoesNotRun)
{
    struct Case {
        TVantrelBaseScr** screen;
        const char* field;
        const char* refused;
        const char* refusal;
        const char* valid;
        // "Ctrl+<key>", or the name of a button to click
        const char* command;
    };
    const std::vector<Case> cases = {
        {&ChampScr, "RoundsEdit", "60", "60 is not a valid number of rounds.", "8", "Ctrl+A"},
        {&ChampScr, "RoundsEdit", "60", "60 is not a valid number of rounds.", "8", "AddPointsBtn"},
        {&ChampScr, "TablesGrid", "251", "251 is not a valid number of points.", "25", "Ctrl+L"},
        {&MeetingScr, "QualRoundsEdit", "20", "Cannot have more than 15 rounds in total.", "3", "Ctrl+L"},
        {&MeetingScr, "InterRoundGapEdit", "300", "300 is not a valid Inter-Round Gap.", "5", "LoadMeetingBtn"},
        {&ArchiveScr, "AbilityEdit", "300", "300 is not a valid ability.", "60", "Ctrl+L"},
        {&ArchiveScr, "AbilityEdit", "300", "300 is not a valid ability.", "60", "LoadArchiveBtn"},
        {&PracticeScr, "MinLapBox", "0", "0s is not a valid time.", "9", "Ctrl+P"},
    };
    for (const Case& c : cases) {
        TVantrelBaseScr* screen = *c.screen;
        const std::string label = screen->objectName().toStdString() + " " + c.field + " " + c.command;
        run->window->ShowScreenWithButton(screen);
        if (screen == ArchiveScr)
            static_cast<TArchiveScr*>(screen)->ShowMember(2);
        QWidget* field = Find<QWidget>(screen, c.field);
        const auto command = [&] {
            const std::string name = c.command;
            if (name.starts_with("Ctrl+"))
                QTest::keyClick(QApplication::focusWidget(), name.back(), Qt::ControlModifier);
            else
                QTest::mouseClick(Find<QAbstractButton>(screen, c.command), Qt::LeftButton);
        };
        presenter.Clear();
        chooser.asked.clear();
        {
            OpenedDialogs opened;
            Type(field, c.refused);
            command();
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.refusal}) << label;
            EXPECT_TRUE(chooser.asked.empty()) << label << ": " << chooser.asked.front().title;
            EXPECT_EQ(opened.names, std::vector<std::string>{}) << label;
        }
        presenter.Clear();
        OpenedDialogs opened;
        Type(field, c.valid);
        command();
        EXPECT_TRUE(!chooser.asked.empty() || !opened.names.empty() || !Boxes().empty()) << label << ": nothing ran";
        for (const std::string& text : BoxTexts())
            EXPECT_NE(text, c.refusal) << label;
    }
}

// The settings screen's label width, 99.1 in force, typed 75.9 again before each way of leaving it: each
// shows the refusal once in the program's own box, answered OK, and the field keeps the focus, its tab and
// its screen, showing the width in force. Typed 76, the field lets the tab and then the screen go.
TEST_F(RefusedField, ARefusedFieldKeepsItsTabAndItsScreenOnEveryAttempt)
{
    QtMessagePresenter boxes;
    SetMessagePresenter(&boxes);
    OpenedDialogs answered;
    run->window->ShowScreenWithButton(SettingsScr);
    auto* tabs = Find<QTabWidget>(SettingsScr, "PageControl");
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QWidget* printing = tabs->currentWidget();
    auto* width = Find<QLineEdit>(SettingsScr, "LabelWidthBox");
    EXPECT_EQ(width->text(), "99.1");
    auto* meetingButton = Find<QWidget>(run->window, "MeetingScreenBtn");
    struct Attempt {
        const char* name;
        std::function<void()> leave;
    };
    const std::vector<Attempt> attempts = {
        {"Tab", [&] { QTest::keyClick(width, Qt::Key_Tab); }},
        {"Enter", [&] { QTest::keyClick(width, Qt::Key_Return); }},
        {"a click on the Web tab", [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center()); }},
        {"Ctrl+Tab", [&] { QTest::keyClick(width, Qt::Key_Tab, Qt::ControlModifier); }},
        {"the Meeting screen's button", [&] { QTest::mouseClick(meetingButton, Qt::LeftButton); }},
        {"Alt+M", [&] { QTest::keyClick(width, Qt::Key_M, Qt::AltModifier); }},
    };
    for (const Attempt& attempt : attempts) {
        answered.boxTexts.clear();
        Type(width, "75.9");
        attempt.leave();
        EXPECT_EQ(answered.boxTexts, std::vector<std::string>{"75 is not a valid label width."}) << attempt.name;
        EXPECT_EQ(tabs->currentWidget(), printing) << attempt.name;
        EXPECT_TRUE(SettingsScr->isVisible()) << attempt.name;
        EXPECT_TRUE(Find<QAbstractButton>(run->window, "SettingsScreenBtn")->isChecked()) << attempt.name;
        // The window's own focus: the box that closed leaves the window to be activated again.
        EXPECT_EQ(run->window->focusWidget(), width) << attempt.name;
        EXPECT_EQ(width->text(), "99.1") << attempt.name << ": the width in force";
        EXPECT_EQ(gSettings.GetLabelPreset(gSettings.GetLabelPresetIndex()).GetWidth(), 991) << attempt.name;
    }

    answered.boxTexts.clear();
    Type(width, "76");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(tabs->currentIndex(), 2);
    QTest::mouseClick(meetingButton, Qt::LeftButton);
    EXPECT_TRUE(MeetingScr->isVisible());
    EXPECT_EQ(answered.boxTexts, std::vector<std::string>{});
    EXPECT_EQ(gSettings.GetLabelPreset(gSettings.GetLabelPresetIndex()).GetWidth(), 760);
    SetMessagePresenter(&presenter);
}

// The program's screens over a meeting whose first heat (members 1 and 2) counts down on the race
// screen: the race timer on a hand-moved clock, an AMBrc decoder simulated on COM1. The boxes are
// the program's own, each answered as it shows.
class RefusedFieldInAHeat : public ScreenTest {
protected:
    RefusedFieldInAHeat()
    {
        PerformanceInfo::SetSource(OsVersion_Linux);
        gSettings.SetLapCounterType(LapCounterType_AMBrc);
        gSettings.SetLapCounterPort(1);
        gSettings.Save();
        run = std::make_unique<RaceWindowRun>();
        run->window->resize(1024, 768);
        gChampionship.New();
        // The meeting came before the window: its screen buttons follow it now.
        run->window->UpdateSaveAllButtons();
        MainWindowRun::Settle();
        SetMessagePresenter(&boxes);
        run->window->ShowScreenWithButton(RaceScr);
        Find<QAbstractButton>(RaceScr, "StartBtn")->click();
        EXPECT_TRUE(hand->WaitTicks());  // the clock's first tick, at once
    }
    ~RefusedFieldInAHeat() override { SetMessagePresenter(&presenter); }

    static bool CountingDown()
    {
        const RaceTimerState state = gRaceTimer.GetState();
        return state == RaceTimerState_CountdownUncon || state == RaceTimerState_CountdownCon;
    }
    bool RaceScreenShown() const
    {
        return run->window->GetCurrentScreen() == RaceScr && RaceScr->isVisible()
               && Find<QAbstractButton>(run->window, "RaceScreenBtn")->isChecked();
    }
    void ClickRaceButton() const
    {
        Activate(run->window);
        QTest::mouseClick(Find<QWidget>(run->window, "RaceScreenBtn"), Qt::LeftButton);
    }
    void AltR() const
    {
        Activate(run->window);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    }
    // The member shown in the drivers screen's member frame, found by his number.
    void ShowOnDriversScreen(uint16_t member) const
    {
        run->window->ShowScreenWithButton(DriversScr);
        auto* search = Find<QLineEdit>(DriversScr, "SearchEdit");
        search->setFocus();
        search->selectAll();
        QTest::keyClicks(search, QString::number(member));
        QTest::keyClick(search, Qt::Key_Return);
    }

    AmbRcSimulator decoder;
    RaceMeeting meeting{RaceLayout{.races = 2, .cars = 2}};
    std::unique_ptr<HandClock> hand = std::make_unique<HandClock>(gRaceTimer.GetClock());
    std::unique_ptr<RaceWindowRun> run;
    QtMessagePresenter boxes;
};

const std::string cStopFirst = "Please stop the race, countdown or practice first.";

// A new transponder typed for a driver of the heat counting down, on the archive screen and in the
// drivers screen's member frame, then the Race button clicked or Alt+R pressed: one box, the field
// shows the number in force again, and the same way out then leads to the race screen. The driver
// keeps his transponder and the heat counts on.
TEST_F(RefusedFieldInAHeat, ARefusedTransponderShowsTheNumberInForceAndTheRaceScreenIsOneBoxAway)
{
    ASSERT_TRUE(CountingDown());
    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const std::vector<Way> ways = {{"the Race button", [&] { ClickRaceButton(); }}, {"Alt+R", [&] { AltR(); }}};
    for (TVantrelBaseScr** screen : {&ArchiveScr, &DriversScr}) {
        for (const Way& way : ways) {
            const std::string label = (*screen)->objectName().toStdString() + ", " + way.name;
            if (*screen == ArchiveScr) {
                run->window->ShowScreenWithButton(ArchiveScr);
                static_cast<TArchiveScr*>(ArchiveScr)->ShowMember(1);
            } else {
                ShowOnDriversScreen(1);
            }
            auto* transponder = Find<QLineEdit>(*screen, "TrEdit");
            ASSERT_EQ(transponder->text(), "3000001") << label;
            OpenedDialogs answered;
            TypeInto(run->window, transponder, "3000099");
            way.go();
            EXPECT_EQ(answered.boxTexts, std::vector<std::string>{cStopFirst}) << label;
            EXPECT_EQ(run->window->GetCurrentScreen(), *screen) << label;
            EXPECT_EQ(transponder->text(), "3000001") << label << ": the number in force";
            EXPECT_EQ(run->window->focusWidget(), transponder) << label;

            way.go();
            EXPECT_TRUE(RaceScreenShown()) << label;
            EXPECT_EQ(answered.boxTexts.size(), 1u) << label;
            EXPECT_EQ(gArchive.GetMember(1).GetTransponder(), 3000001u) << label;
            EXPECT_TRUE(CountingDown()) << label;
        }
    }
}

// From every screen with a field refused while the heat counts down, one box, then the Race button
// leads to the race screen: the field shows the value in force (a new championship's 0 rounds left as
// they stand refuse nothing), and nothing refused is stored.
TEST_F(RefusedFieldInAHeat, FromEveryScreenTheRaceScreenIsAtMostOneBoxAway)
{
    struct Case {
        TVantrelBaseScr** screen;
        const char* field;
        const char* typed;  // nullptr: the field left as it shows
        const char* refusal;  // nullptr: none
        const char* shown;  // the value in force after the box; nullptr: the text shown before
        std::function<void()> prepare;
        int column = 1;  // of a grid's cell, in row 0
    };
    auto* settingsTabs = Find<QTabWidget>(SettingsScr, "PageControl");
    const std::vector<Case> cases = {
        {&MeetingScr, "QualRoundsEdit", "20", "Cannot have more than 15 rounds in total.", "1", {}},
        {&MeetingScr, "ClassesGrid", "2m", cStopFirst.c_str(), "5m", {}},
        {&DriversScr, "TrEdit", "3000099", cStopFirst.c_str(), "3000002", [&] { ShowOnDriversScreen(2); }},
        {&DriversScr, "RaceGrid", "3", cStopFirst.c_str(), "1",
         [&] { Find<QAbstractButton>(DriversScr, "RaceTableBtn")->click(); }, 0},
        {&ArchiveScr, "TrEdit", "3000099", cStopFirst.c_str(), "3000002",
         [] { static_cast<TArchiveScr*>(ArchiveScr)->ShowMember(2); }},
        {&ArchiveScr, "AbilityEdit", "300", "300 is not a valid ability.", "50",
         [] { static_cast<TArchiveScr*>(ArchiveScr)->ShowMember(2); }},
        {&ChampScr, "RoundsEdit", "60", "60 is not a valid number of rounds.", "0", {}},
        {&ChampScr, "RoundsEdit", nullptr, nullptr, "0", {}},
        {&ChampScr, "CountRoundsEdit", nullptr, nullptr, "0", {}},
        {&ChampScr, "TablesGrid", "251", "251 is not a valid number of points.", "0", {}},
        {&PracticeScr, "MinLapBox", "0", "0s is not a valid time.", nullptr, {}},
        {&SettingsScr, "LabelWidthBox", "75.9", "75 is not a valid label width.", "99.1",
         [&] { settingsTabs->setCurrentIndex(1); }},
    };
    for (const Case& c : cases) {
        const std::string label =
            (*c.screen)->objectName().toStdString() + " " + c.field + " " + (c.typed ? c.typed : "as shown");
        run->window->ShowScreenWithButton(*c.screen);
        if (c.prepare)
            c.prepare();
        auto* field = Find<QWidget>(*c.screen, c.field);
        auto* grid = qobject_cast<QTableWidget*>(field);
        const auto text = [&] {
            return grid ? grid->item(0, c.column)->text() : static_cast<QLineEdit*>(field)->text();
        };
        const QString before = text();
        OpenedDialogs answered;
        if (c.typed) {
            TypeInto(run->window, field, c.typed, 0, c.column);
        } else {
            Activate(run->window);
            field->setFocus();
            EXPECT_EQ(QApplication::focusWidget(), field) << label;
        }
        ClickRaceButton();
        if (c.refusal) {
            EXPECT_EQ(answered.boxTexts, std::vector<std::string>{c.refusal}) << label;
            EXPECT_EQ(run->window->GetCurrentScreen(), *c.screen) << label;
            EXPECT_EQ(text(), c.shown ? QString(c.shown) : before) << label << ": the value in force";
            ClickRaceButton();
        }
        EXPECT_TRUE(RaceScreenShown()) << label;
        EXPECT_EQ(answered.boxTexts.size(), c.refusal ? 1u : 0u) << label;
        EXPECT_TRUE(CountingDown()) << label;
    }
    EXPECT_EQ(gArchive.GetMember(2).GetTransponder(), 3000002u);
    EXPECT_EQ(gArchive.GetMember(2).GetAbility(), 50);
    EXPECT_EQ(gMeeting.GetQualifyingRounds(), 1);
    EXPECT_EQ(gMeeting.GetClassTiming(0).GetHeatLength().GetSeconds(), 300u);
    EXPECT_EQ(gMeeting.GetRaceMember(0, 0), 1);
    EXPECT_EQ(gChampionship.GetNoOfRounds(), 0);
}

}  // namespace
