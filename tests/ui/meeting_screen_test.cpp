/*
 * Tests the meeting screen in a plain window of its own: fields and grid cells, key handling,
 * dates, imports, loading and saving, and the tie-break box. The fixture fills the club, shows the
 * screen and scripts the file chooser, while message boxes are recorded by the presenter. Tests
 * set gMeeting directly and call UpdateAll to bring the widgets level with it, or work the widgets
 * and read gMeeting back. Tables of cases mostly run on one screen without a reset, so a case can
 * start from the value its predecessor stored and their order matters.
 */
#include <filesystem>
#include <fstream>
#include <thread>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/Settings.h"
#include "platform/qt/FileChooser.h"
#include "runtime/threads/VisualThread.h"
#include "support/KindFiles.h"
#include "support/ScreenFixture.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/meeting/TFinalTieBreakDlg.h"
#include "ui/meeting/TMeetingScr.h"

namespace {

// Shared set-up for the tests below. The screen is a child of window, which deletes it, so the raw
// pointer must not be deleted here.
class MeetingScreen : public ScreenTest {
protected:
    MeetingScreen()
    {
        MakeClub();
        window.resize(800, 560);
        screen = new TMeetingScr(&window);
        screen->resize(800, 560);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, and the tests depend on fields gaining and losing
        // focus, so set-up waits for activation before showing the screen.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        TVantrelBaseScr::ShowScreen(screen);
        // Records each request and returns the first answer without removing it, so one answer
        // serves repeated requests until a test replaces it. With no answers it returns an empty
        // path, which stands for a cancelled chooser.
        SetFileChooserScript([this](const FileChooserRequest& request) {
            asked.push_back(request);
            return answers.empty() ? std::string() : answers.front();
        });
    }
    // The script captures this fixture, so it has to be removed before the fixture's members are
    // destroyed.
    ~MeetingScreen() override { SetFileChooserScript(nullptr); }

    TVantrelStringGrid* Grid(const char* name) { return Find<TVantrelStringGrid>(screen, name); }

    QWidget window;
    TFinalTieBreakDlg tieBreak{nullptr};
    TMeetingScr* screen = nullptr;
    std::vector<FileChooserRequest> asked;
    std::vector<std::string> answers;
};

TEST_F(MeetingScreen, FieldsStoreWhenLeftAndARefusalPutsTheStoredValueBack)
{
    // Three final rounds set the limits for the table: 4 + 3 = 7 rounds are within 15, while 13 +
    // 3 = 16 are refused. They also cap the rounds to count, so 5 is refused and 3 stays.
    gMeeting.SetFinalRounds(3);
    screen->UpdateAll();
    struct Case {
        const char* field;
        const char* typed;
        const char* how;  // Enter, Tab or a command
        int stored;
        const char* shown;
        const char* box;  // the refusal's text, or none
    };
    // A name not tested for falls through to the inter-round gap, so a case for a new field needs
    // its own branch here.
    const auto stored = [](const std::string& field) -> int {
        if (field == "QualRoundsEdit")
            return gMeeting.GetQualifyingRounds();
        if (field == "FinalRoundsEdit")
            return gMeeting.GetFinalRounds();
        if (field == "FinalCountRoundsEdit")
            return gMeeting.GetFinalRoundsToCount();
        return gMeeting.GetInterRoundGap();
    };
    const char* tooMany = "Cannot have more than 15 rounds in total.";
    // After the first case stores 4, the next three must all leave 4 in place. An emptied field
    // goes back without a box, whereas 13 and 300 each bring the refusal.
    for (const Case& c : std::vector<Case>{{"QualRoundsEdit", "4", "Enter", 4, "4", nullptr},
                                           {"QualRoundsEdit", "13", "Tab", 4, "4", tooMany},
                                           {"QualRoundsEdit", "", "Tab", 4, "4", nullptr},
                                           {"QualRoundsEdit", "300", "Enter", 4, "4", tooMany},
                                           {"InterRoundGapEdit", "300", "Enter", 0, "0",
                                            "300 is not a valid Inter-Round Gap."},
                                           {"InterRoundGapEdit", "45", "command", 45, "45", nullptr},
                                           {"FinalCountRoundsEdit", "5", "Tab", 3, "3",
                                            "5 is not a valid number of rounds."},
                                           {"FinalCountRoundsEdit", "2", "command", 2, "2", nullptr}}) {
        // Drops the boxes of the previous case, so the exact comparison below counts just this
        // one's.
        presenter.Clear();
        auto* edit = Find<QLineEdit>(screen, c.field);
        edit->setFocus();
        edit->setText(c.typed);
        LeaveField(edit, c.how, [&] { screen->CommitEdit(); });
        screen->CommitEdit();  // once more, as the next command would: no second box
        EXPECT_EQ(stored(c.field), c.stored) << c.field << " " << c.typed;
        EXPECT_EQ(edit->text(), c.shown) << c.field << " " << c.typed;
        EXPECT_EQ(BoxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{})
            << c.field << " " << c.typed;
    }
}

// Round 3 of 3 under way, a heat of it run: typing 2 is refused naming the round, and the field shows
// the 3 in force and keeps the focus; more rounds are taken as before.
TEST_F(MeetingScreen, FewerQualifyingRoundsThanARoundBegunAreRefusedNamingIt)
{
    gMeeting.SetQualifyingRounds(3);
    gMeeting.SetFinalRounds(1);
    gMeeting.AddDriver(Driver(1, false, 0, 0, 0, 0));
    gMeeting.AddDriver(Driver(2, false, 1, 0, 2, 0));
    // The round counts from 0, so 2 is the third round, which the refusal calls round 3.
    gMeeting.SetCurrentRaceAndRound(0, 2);
    gMeeting.SetCurrentRaceRun();
    screen->UpdateAll();
    auto* edit = Find<QLineEdit>(screen, "QualRoundsEdit");
    struct Case {
        const char* typed;
        int stored;
        const char* box;
    };
    // 2 is below the round begun and is refused, while 5 is taken. Going back from 5 to 3 is then
    // allowed, which shows that the limit is the round begun and not the number stored.
    for (const Case& c : std::vector<Case>{
             {"2", 3, "A heat of qualifying round 3 has run, so there cannot be fewer than 3 qualifying rounds.\n"
                      "To end qualifying now, sort the Finals."},
             {"5", 5, nullptr},
             {"3", 3, nullptr}}) {
        presenter.Clear();
        edit->setFocus();
        edit->setText(c.typed);
        LeaveField(edit, "Enter", [&] { screen->CommitEdit(); });
        EXPECT_EQ(gMeeting.GetQualifyingRounds(), c.stored) << c.typed;
        EXPECT_EQ(edit->text(), QString::number(c.stored)) << c.typed;
        EXPECT_EQ(BoxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.typed;
        if (c.box) {
            EXPECT_TRUE(edit->hasFocus()) << c.typed;
        }
    }
}

TEST_F(MeetingScreen, ClassCellsReadDurationsAndRefuseWhatTheFieldCannotHold)
{
    struct Case {
        int col;
        const char* typed;
        bool byEnter;
        int stored;
        const char* shown;
        size_t boxes;
    };
    // Reads the first class, which is row 1 of the grid. Any column other than 1 and 2 is taken as
    // the minimum lap.
    const auto stored = [](int col) -> int {
        const ClassTiming& timing = gMeeting.GetClassTiming(0);
        return col == 1 ? int(timing.GetHeatLength().GetSeconds()) : col == 2 ? timing.GetRaceGap()
                                                                    : timing.GetMinLap();
    };
    TVantrelStringGrid* grid = Grid("ClassesGrid");
    // How a bare number is read depends on the column and its size. Column 1 takes 5 as minutes,
    // giving 300 seconds. Column 2 takes 2 and 30 as minutes (120 and 1800 seconds) but 90 as
    // seconds, and column 3 takes 20 as seconds. Refused entries such as 30s leave the value of
    // the case before, here 1800.
    for (const Case& c : std::vector<Case>{{1, "5", true, 300, "5m", 0},
                                           {2, "90", true, 90, "1m30s", 0},
                                           {2, "2", false, 120, "2m", 0},
                                           {2, "30", true, 1800, "30m", 0},
                                           {2, "30s", true, 1800, "30m", 1},
                                           {2, "99999", false, 1800, "30m", 1},
                                           {3, "20", true, 20, "20s", 0},
                                           {3, "5m", true, 20, "20s", 1}}) {
        presenter.Clear();
        // TypeIntoCell counts the classes from 0, whereas Cell below counts from 1, so both mean
        // the first class.
        LeaveField(TypeIntoCell(grid, 0, c.col, c.typed), c.byEnter ? "Enter" : "command",
                   [&] { screen->CommitEdit(); });
        // A second commit must change nothing. If it reported a refusal again, the box count below
        // would be 2 instead of 1.
        screen->CommitEdit();
        EXPECT_EQ(stored(c.col), c.stored) << c.typed;
        EXPECT_EQ(grid->Cell(c.col, 1), c.shown) << c.typed;
        EXPECT_EQ(Boxes().size(), c.boxes) << c.typed;
    }
    // The heat length went into the final lengths that were not set apart.
    EXPECT_EQ(Grid("AdvancedGrid")->Cell(0, 1), "5m");
}

TEST_F(MeetingScreen, ACellEditorTakesOnlyTheKeysItsColumnAccepts)
{
    struct Case {
        const char* grid;
        int col;
        const char* typed;
        const char* kept;
    };
    // Unaccepted keys are dropped one by one and the rest stay in order: 1x0m loses its x and
    // becomes 10m. Unit letters pass in upper case too, as in 45S, while spaces and punctuation do
    // not.
    for (const Case& c : std::vector<Case>{{"ClassesGrid", 1, "1x0m", "10m"},
                                           {"ClassesGrid", 2, "4,5S!", "45S"},
                                           {"ClassesGrid", 3, "q2w0", "20"},
                                           {"ClassesGrid", 4, "3 0", "30"},
                                           {"AdvancedGrid", 0, "8z", "8"}}) {
        QLineEdit* editor = TypeIntoCell(Grid(c.grid), 0, c.col, c.typed);
        ASSERT_NE(editor, nullptr) << c.grid << " " << c.col;
        EXPECT_EQ(editor->text().toStdString(), c.kept) << c.grid << " " << c.col << " " << c.typed;
        // Escape abandons the edit, so the text typed here is not stored before the next case
        // opens its editor.
        QTest::keyClick(editor, Qt::Key_Escape);
    }
}

TEST_F(MeetingScreen, CtrlTabGoesToTheFinalLengthsAndFromTheirLastRowBackToTheFirstClass)
{
    TVantrelStringGrid* classes = Grid("ClassesGrid");
    TVantrelStringGrid* finals = Grid("AdvancedGrid");
    classes->setFocus();
    // Column first, then row: the row, 3, is what the move to the other grid must keep.
    classes->SetCurrentCell(2, 3);
    QTest::keyClick(classes, Qt::Key_Tab, Qt::ControlModifier);
    // Focus may sit on the grid itself or on a cell editor inside it, and either counts as having
    // arrived.
    EXPECT_TRUE(finals->hasFocus() || finals->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(finals->CurrentRow(), 3);
    // Row 12 is the last of the final lengths. From there the move wraps to row 1, column 0 of the
    // classes instead of keeping the row.
    finals->SetCurrentCell(1, 12);
    QTest::keyClick(finals, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(classes->hasFocus() || classes->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(classes->CurrentRow(), 1);
    EXPECT_EQ(classes->CurrentCol(), 0);
}

TEST_F(MeetingScreen, DatesShowUnderAnyLocaleAndAPickedDateIsStoredInTheMeetingsForm)
{
    // Under this locale 05/03/2026 would read as May 3, so finding March 5 shows that the stored
    // day-month order is used whatever the locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* picker = Find<QDateEdit>(screen, "DatePicker");
    for (const char* stored : {"05/03/2026", "05-03-2026"}) {
        gMeeting.SetDate(stored);
        screen->UpdateAll();
        EXPECT_EQ(picker->date(), QDate(2026, 3, 5)) << stored;
    }
    // A text that is no date makes the picker show today, but refreshing the screen must not write
    // that date back over the stored text.
    gMeeting.SetDate("soon");
    screen->UpdateAll();
    EXPECT_EQ(picker->date(), QDate::currentDate());
    EXPECT_STREQ(gMeeting.GetDate(), "soon");
    // Setting the picker's date stands for the user's pick. It is stored with slashes, day first,
    // although the last readable date set above used dashes.
    picker->setDate(QDate(2026, 12, 24));
    EXPECT_STREQ(gMeeting.GetDate(), "24/12/2026");
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    QLocale::setDefault(QLocale::c());
}

TEST_F(MeetingScreen, DriverListsImportWhateverTheExtensionsCaseAndSaveAsNeedsAMeetingName)
{
    const std::string list = home.File("LIST.CSV");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // screen reads it.
    std::ofstream(list) << "\"Name\",\"Class Number\"\n\"Eve Ash\",\"1\"\n";
    screen->LoadFile(list);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 1);
    EXPECT_TRUE(Boxes().empty());

    // A .txt name is refused after the chooser has returned it: the save reports false with one
    // error box, and the meeting still counts as modified from the import.
    answers = {home.File("x.txt")};
    EXPECT_FALSE(screen->SaveMeetingAs());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Error");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Save Meeting");
    EXPECT_EQ(asked[0].defaultSuffix, "kmt");
    EXPECT_TRUE(asked[0].overwritePrompt);
    EXPECT_TRUE(gMeeting.IsModified());
}

TEST_F(MeetingScreen, ADriverListWithoutQuotesIsRefusedSayingHowItsValuesAreWritten)
{
    Book({1, 2});
    gMeeting.SetDescription("Club Day");
    screen->UpdateAll();
    // Counted before the import, so the comparison below shows that neither Ann Lee nor Bo Hart
    // was added to the archive by the refused list.
    const int members = gArchive.GetMemberCount();
    const std::string list = home.File("entries.csv");
    std::ofstream(list) << "Name,Class Number,PT No\nAnn Lee,2,3000001\nBo Hart,1,3000002\n";
    answers = {list};
    Find<QToolButton>(screen, "LoadMeetingBtn")->click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Error");
    EXPECT_EQ(Boxes()[0].text, "'entries.csv' was not imported: its first line has no title that Vantrel knows.\n"
                               "Write each title and value in quotes, as in: \"Name\",\"Class Number\"");
    EXPECT_EQ(gArchive.GetMemberCount(), members);
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 2);
    EXPECT_EQ(Find<QLineEdit>(screen, "DescriptionEdit")->text().toStdString(), "Club Day");
}

// Save As and Save as Template in the real chooser, a name typed without an extension: the file is of
// the kind of the filter shown, and only a meeting file takes the meeting's name and saved state.
TEST_F(MeetingScreen, ANameTypedWithoutAnExtensionIsSavedAsTheKindOfTheFilterShown)
{
    // Takes away the fixture's script so that the real chooser opens. AnswerChooser then picks the
    // filter and types the name.
    SetFileChooserScript(nullptr);
    Book({1, 2, 4});
    const std::string data = gSettings.GetDataDirectory();
    std::filesystem::create_directories(data);
    // Gives the meeting a file of its own, cup.kmt, which the two template saves below must leave
    // as its name.
    MeetingFile::SaveAs(gMeeting, (data + "cup.kmt").c_str());
    struct Case {
        const char* button;
        const char* command;
        int picked;  // the filter picked in the chooser, 0 for the one it opens on
        const char* typed;
        const char* kind;      // of the file typed, with the extension of that filter
        const char* meetingFile;  // the meeting's file afterwards
        bool modified;
    };
    // Filter 1 is the meeting kind and 2 the template kind, whichever command opened the chooser.
    // So Save As can write a template and Save as Template a meeting, and that last case alone
    // renames the meeting to Third and clears its modified state.
    for (const Case& c : std::vector<Case>{{"TemplateBtn", "Save as Template", 0, "ClubDay", "template", "cup", true},
                                           {"SaveMeetingBtn", "Save &As", 2, "Second", "template", "cup", true},
                                           {"TemplateBtn", "Save as Template", 1, "Third", "meeting", "Third", false}}) {
        gMeeting.SetDescription(c.typed);
        // Set up before the command is triggered, because the chooser holds up that call until it
        // is answered.
        AnswerChooser(c.picked, c.typed);
        MenuAction(Find<QToolButton>(screen, c.button), c.command)->trigger();
        // Wrapping the literal in a string compares the text. Two plain char pointers would be
        // compared by address.
        const std::string written = data + c.typed + (c.kind == std::string("template") ? ".ktp" : ".kmt");
        EXPECT_EQ(KindOfMeetingFile(written), c.kind) << c.typed;
        // The bare name must not exist as a file, which shows that the extension was added before
        // writing and not by a second file.
        EXPECT_FALSE(std::filesystem::exists(data + c.typed)) << c.typed;
        EXPECT_EQ(gMeeting.GetFileName(), data + c.meetingFile + ".kmt") << c.typed;
        EXPECT_EQ(gMeeting.IsModified(), c.modified) << c.typed;
    }
    EXPECT_FALSE(std::filesystem::exists(data + "ClubDay.kmt"));
    EXPECT_FALSE(std::filesystem::exists(data + "Second.kmt"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MeetingScreen, AFileOfAnotherKindIsRefusedAndTheModifiedMeetingStaysWithoutAQuestion)
{
    Book({1, 2, 4});
    auto* description = Find<QLineEdit>(screen, "DescriptionEdit");
    description->setFocus();
    description->setText("club cup");
    QTest::keyClick(description, Qt::Key_Return);
    const std::vector<KindFile> files = FilesOfEveryKind(home.Path());
    struct Load {
        std::function<void()> command;
        const char* extension;
        const char* ownKind;
    };
    // Each command is paired with the extension it loads and the one kind of file it accepts.
    const Load loads[] = {
        {[this] { Find<QToolButton>(screen, "LoadMeetingBtn")->click(); }, ".kmt", "meeting"},
        {[this] { MenuAction(Find<QToolButton>(screen, "TemplateBtn"), "New from &Template")->trigger(); }, ".ktp",
         "template"},
    };
    for (const Load& load : loads) {
        for (const KindFile& file : files) {
            // A command's own kind would load properly and replace the meeting, so it is left out.
            if (file.kind == std::string(load.ownKind))
                continue;
            // The copy carries the extension the command expects, so the refusal must come from
            // the file's contents and not from its name.
            const std::string renamed = CopyAs(file.path, load.extension);
            answers = {renamed};
            presenter.Clear();
            load.command();
            const std::string what = std::string(file.kind) + " as " + load.extension;
            const std::string refusal = "Could not load '" + renamed + "'.\nFile is damaged or missing.";
            // Comparing the whole list also proves that no question about saving came first,
            // although the meeting is modified: the file is refused before the user is asked
            // anything.
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{refusal})
                << what;
            EXPECT_TRUE(gMeeting.IsModified()) << what;
            EXPECT_EQ(gMeeting.GetNoOfDrivers(), 3) << what;
            EXPECT_STREQ(gMeeting.GetDescription(), "Club Cup") << what;
            EXPECT_EQ(description->text(), "Club Cup") << what;
            EXPECT_EQ(gArchive.GetMemberCount(), 6) << what;
        }
    }
}

TEST_F(MeetingScreen, ASaveFirstYesWhoseSaveDidNotHappenKeepsTheMeeting)
{
    auto* description = Find<QLineEdit>(screen, "DescriptionEdit");
    description->setFocus();
    description->setText("club cup");
    QTest::keyClick(description, Qt::Key_Return);
    // The answer has to be queued before the click, which raises the question. No path is scripted
    // yet, so the chooser returns an empty one, nothing is saved, and the new meeting is given up.
    presenter.QueueAnswers({cMessageYes});
    Find<QToolButton>(screen, "NewMeetingBtn")->click();  // Save As is cancelled in the chooser
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"Save the current Meeting?"}));
    EXPECT_STREQ(gMeeting.GetDescription(), "Club Cup");
    EXPECT_TRUE(gMeeting.IsModified());
    EXPECT_TRUE(gArchive.IsLoaded());

    // With a path to return, the same Yes now leads to a finished save. The description is then
    // cleared for the new meeting and cup.kmt exists.
    answers = {home.File("cup.kmt")};
    presenter.QueueAnswers({cMessageYes});
    Find<QToolButton>(screen, "NewMeetingBtn")->click();
    EXPECT_STREQ(gMeeting.GetDescription(), "");
    EXPECT_TRUE(std::ifstream(home.File("cup.kmt")).good());
}

TEST_F(MeetingScreen, TheSaveStateCallbackFromAnotherThreadOnlyPosts)
{
    auto* save = Find<TToolListButton>(screen, "SaveMeetingBtn");
    screen->UpdateAll();
    ASSERT_FALSE(save->IsGreyed());
    std::thread worker([] { TMeetingScr::OnSaveStateChanged(true); });
    // Once joined, the callback has certainly finished. A button that is still not greyed
    // therefore means the change was posted, not that the thread was slow.
    worker.join();
    EXPECT_FALSE(save->IsGreyed());
    // Runs the posted work on this thread, and the button turns grey only now.
    VisualThread::RunPending();
    EXPECT_TRUE(save->IsGreyed());
}

TEST_F(MeetingScreen, TheTieBreakBoxFollowsTheFinalRounds)
{
    auto* box = Find<QComboBox>(screen, "FinalTieBreakBox");
    gMeeting.SetFinalRounds(1);
    screen->UpdateAll();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->currentIndex(), -1);
    gMeeting.SetFinalRounds(3);
    // With a second tie-break also set, no single entry fits and the box shows Other... instead.
    // Once the second is 0 again, the box shows the first one by its index, 2.
    gMeeting.SetFinalTieBreak1(2);
    gMeeting.SetFinalTieBreak2(3);
    screen->UpdateAll();
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->currentText(), "Other...");
    gMeeting.SetFinalTieBreak2(0);
    screen->UpdateAll();
    EXPECT_EQ(box->currentIndex(), 2);
    // Must be in place before the index changes, since choosing entry 4 opens the dialog that this
    // closes.
    WhenModal([](QWidget* dialog) { dialog->close(); });
    box->setCurrentIndex(4);  // Other... cancelled: the stored choice stays
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(gMeeting.GetStoredFinalTieBreak1(), 2);
}

}
