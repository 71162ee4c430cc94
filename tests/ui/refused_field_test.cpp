#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/championship/Championship.h"
#include "model/settings/Settings.h"
#include "platform/qt/QtMessagePresenter.h"
#include "support/MainWindowRun.h"
#include "support/SavedDefaultSettings.h"
#include "support/ScreenFixture.h"
#include "ui/archive/TArchiveScr.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"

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

// The program's screens over the club's archive, an open meeting and a new championship, whose 0
// rounds are refused as they stand.
class RefusedField : public ScreenTest {
protected:
    RefusedField()
    {
        MakeClub();
        gChampionship.New();
        run = std::make_unique<MainWindowRun>();
        run->window->resize(1024, 768);
    }

    // Replaces the field's text by typing, as the operator does: a line edit, or the second cell of a
    // grid's first row. The window is made active again first, as a dialog that closed may leave it not.
    void Type(QWidget* field, const char* text)
    {
        QApplication::setActiveWindow(run->window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(run->window));
        if (auto* grid = dynamic_cast<TVantrelStringGrid*>(field)) {
            TypeIntoCell(grid, 0, 1, text);
            return;
        }
        field->setFocus();
        static_cast<QLineEdit*>(field)->selectAll();
        QTest::keyClicks(field, text);
    }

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
        {&ChampScr, "RoundsEdit", "0", "0 is not a valid number of rounds.", "8", "Ctrl+A"},
        {&ChampScr, "RoundsEdit", "0", "0 is not a valid number of rounds.", "8", "AddPointsBtn"},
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

}  // namespace
