#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/championship/Championship.h"
#include "support/MainWindowRun.h"
#include "support/SavedDefaultSettings.h"
#include "support/ScreenFixture.h"
#include "ui/archive/TArchiveScr.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"

namespace {

// Each modal dialog that opens while it lives, by name, closed as soon as it shows.
class OpenedDialogs {
public:
    OpenedDialogs()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->isVisible()) {
                names.push_back(dialog->objectName().toStdString());
                dialog->close();
            }
        });
        timer.start(5);
    }

    std::vector<std::string> names;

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

}  // namespace
