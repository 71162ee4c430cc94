#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "support/MainWindowRun.h"
#include "support/ScreenFixture.h"
#include "ui/kit/VantrelBaseScr.h"
#include "ui/main/MainDlg.h"
#include "ui/race/TRaceSelectDlg.h"

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// Alt with a letter that no enabled command takes, as the keyboard gives it, Ctrl too.
const std::vector<Key> cAltLetters = {
    {"Alt+S", Qt::Key_S, Qt::AltModifier, "s"},
    {"Alt+Shift+S", Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier, "S"},
    {"Alt+5", Qt::Key_5, Qt::AltModifier, "5"},
    {"Ctrl+Alt+5", Qt::Key_5, Qt::ControlModifier | Qt::AltModifier, "5"},
    {"Ctrl+Alt+Q", Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@"},
};

void Press(QWidget* field, const Key& key) { QTest::sendKeyEvent(QTest::Click, field, key.key, key.text, key.modifiers); }

// The program's window over the club's archive and an open meeting "Day B", with nothing to save.
class AltKeys : public ScreenTest {
protected:
    AltKeys()
    {
        MakeClub();
        Book({1, 2, 4});
        gMeeting.SortRaces();
        gMeeting.SetDescription("Day B");
        gMeeting.SetSaved();
        gArchive.MarkSaved();
        run = MainWindowRun::OverTheMeeting();
    }

    std::unique_ptr<MainWindowRun> run;
};

// On the Meeting screen, Save All greyed: an Alt letter leaves the description as it was, stored and
// unmodified once the field is left; a character composed with AltGr is typed as any other.
TEST_F(AltKeys, AnAltLetterTypesNothingIntoTheMeetingsDescriptionAndAltGrStillTypes)
{
    run->window->ShowScreenWithButton(MeetingScr);
    ASSERT_FALSE(Find<QToolButton>(MeetingScr, "SaveAllBtn")->isEnabled());
    auto* description = Find<QLineEdit>(MeetingScr, "DescriptionEdit");
    struct Case {
        Key key;
        QString typed;
    };
    std::vector<Case> cases;
    for (const Key& key : cAltLetters)
        cases.push_back({key, ""});
    // AltGr as X11 gives it: its own level, the group switch, never Ctrl+Alt.
    cases.push_back({{"AltGr+E", static_cast<Qt::Key>(0x20ac), Qt::GroupSwitchModifier, "€"}, "€"});
    cases.push_back({{"AltGr+Q", Qt::Key_At, Qt::GroupSwitchModifier, "@"}, "@"});
    for (const Case& c : cases) {
        QApplication::setActiveWindow(run->window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(run->window));
        description->setFocus();
        description->end(false);
        Press(description, c.key);
        QTest::keyClick(description, Qt::Key_Tab);
        EXPECT_EQ(description->text(), "Day B" + c.typed) << c.key.name;
        EXPECT_EQ(gMeeting.IsModified(), !c.typed.isEmpty()) << c.key.name;
        EXPECT_EQ(run->window->GetCurrentScreen(), MeetingScr) << c.key.name;
        gMeeting.SetDescription("Day B");
        gMeeting.SetSaved();
        description->setText("Day B");
    }
}

// In the race select, opened from the race screen: the race field keeps the number typed, also through
// Alt+D and Alt+R, the main window's keys, which do nothing while the dialog is open, and Alt+N.
TEST_F(AltKeys, AnAltLetterTypesNothingIntoTheRaceSelectsField)
{
    run->window->ShowScreenWithButton(RaceScr);
    QString shown;
    WhenModal([&](QWidget* dialog) {
        auto* race = Find<QLineEdit>(dialog, "RaceNoEdit");
        race->setFocus();
        race->setText("2");
        std::vector<Key> keys = cAltLetters;
        for (Qt::Key letter : {Qt::Key_D, Qt::Key_N, Qt::Key_R})
            keys.push_back({"Alt+letter", letter, Qt::AltModifier, QString(QChar(letter)).toLower()});
        for (const Key& key : keys)
            Press(race, key);
        shown = race->text();
        static_cast<QDialog*>(dialog)->reject();
    });
    RaceSelectDlg->exec();
    EXPECT_EQ(shown, "2");
}

// An open drop-down menu takes Alt with an item's letter as it takes the letter alone. The operator
// holds Alt from the Template button's Alt+T on, so that the next T comes with Alt to the menu's
// window, where the window system sends it: it picks "New from &Template", whose file chooser opens.
TEST_F(AltKeys, AnOpenMenuTakesAltWithAnItemsLetterAsTheLetter)
{
    run->window->ShowScreenWithButton(MeetingScr);
    QMenu* menu = Find<QToolButton>(MeetingScr, "TemplateBtn")->menu();
    for (const Key& key : {Key{"Alt+T", Qt::Key_T, Qt::AltModifier, "t"}, Key{"T", Qt::Key_T, {}, "t"}}) {
        ScriptedChooser chooser;
        menu->popup(MeetingScr->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << key.name;
        // The letter's own press and release: a press of Alt alone would close the menu.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            qt_handleKeyEvent(menu->windowHandle(), type, key.key, key.modifiers, key.text);
        EXPECT_FALSE(menu->isVisible()) << key.name;
        EXPECT_EQ(chooser.asked.size(), 1u) << key.name;
        menu->hide();
    }
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
