/*
 * Drives the archive screen through its widgets and checks the global archive, what the screen
 * shows and the message boxes raised. The fixture fills the archive before it builds the screen,
 * so a test starts with six members, numbered 1 to 6, and a modified archive that has no file.
 * File choosers are scripted: an answer set before a click is the file chosen, and with none set
 * the chooser counts as cancelled. A change of the archive's state reaches the Save button through
 * a posted call, so tests run the pending calls before they read whether it is greyed. The last
 * two tests run the whole main window and reach the screen through it.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "platform/qt/FileChooser.h"
#include "runtime/threads/VisualThread.h"
#include "support/KindFiles.h"
#include "support/MainWindowRun.h"
#include "support/PdfOutput.h"
#include "support/ScreenFixture.h"
#include "ui/archive/TArchiveScr.h"
#include "ui/kit/ToolListButton.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/MainDlg.h"
#include "ui/members/TArchiveSubScr.h"
#include "ui/members/TMemberSelectDlg.h"
#include "ui/print/TArchivePrintDlg.h"

namespace {

// Holds the screen inside a real window, because the focus and shortcut checks need an active one.
// The screen is built with the window as its owner, so the fixture has no delete of its own. The
// chooser is a member so that its script and its record of requests last for the whole test.
class ArchiveScreen : public ScreenTest {
protected:
    ArchiveScreen()
    {
        MakeClub();
        gMeeting.Reset(false);
        window.resize(800, 560);
        screen = new TArchiveScr(&window);
        screen->resize(800, 560);
        window.show();
        window.activateWindow();
        // Qt gives the keyboard focus only to widgets of the active window, and tests below read
        // QApplication::focusWidget(), so the activation is waited for. It is an EXPECT because
        // the fatal ASSERT macros return from the function and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        TVantrelBaseScr::ShowScreen(screen);
    }
    void Click(const char* button) { Find<QToolButton>(screen, button)->click(); }
    TToolListButton* SaveButton() { return Find<TToolListButton>(screen, "SaveArchiveBtn"); }
    TVantrelStringGrid* List() { return Find<TVantrelStringGrid>(screen, "DriverList"); }
    // The lookup is by object name as a plain QWidget and the cast is unchecked, so the name must
    // stay that of the TArchiveSubScr.
    TArchiveSubScr* MemberFrame() { return static_cast<TArchiveSubScr*>(Find<QWidget>(screen, "ArchiveSubScreen")); }

    // The names listed, blank row left out.
    std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        // Stops one row short of the end: with six members the grid has seven rows and row runs
        // from 0 to 5. A grid of only the blank row gives an empty vector.
        for (int row = 0; row + 1 < List()->rowCount(); ++row)
            names.push_back(List()->item(row, 0)->text().toStdString());
        return names;
    }

    // Rows count from 0 with no headings row, so row 1 is the second member listed. The focus goes
    // to the list first, since one test then presses Delete there.
    void SelectRow(int row)
    {
        List()->setFocus();
        List()->setCurrentCell(row, 0);
    }

    // The archive as saved and loaded back, then shown.
    void SaveClubAs(const std::string& path)
    {
        // The save goes straight to the archive, not through the screen, so the screen has to be
        // refreshed by hand. Afterwards the archive has a file name and is no longer modified,
        // which the callers use as their starting point.
        gArchive.SaveAs(path.c_str());
        screen->Refresh();
    }

    QWidget window;
    TMemberSelectDlg select{nullptr};
    TArchivePrintDlg print{nullptr};
    TArchiveScr* screen = nullptr;
    ScriptedChooser chooser;
};

// The same save is tried three times: from the button and from SaveAll with no answer scripted,
// which ends as a cancel, and then with a file name. Only the third may clear the modified state.
TEST_F(ArchiveScreen, SaveWithNoFileGoesToSaveAsWhoseCancelLeavesItModified)
{
    EXPECT_FALSE(SaveButton()->IsGreyed());  // a new archive is modified
    SaveButton()->click();
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Save Archive");
    EXPECT_EQ(chooser.asked[0].defaultSuffix, "kar");
    EXPECT_TRUE(chooser.asked[0].overwritePrompt);
    EXPECT_EQ(chooser.asked[0].startFolder, gSettings.GetDataDirectory());
    // A greying of the button would arrive as a posted call, so the queue is run first. Otherwise
    // the button could look right only because the change was still waiting.
    VisualThread::RunPending();
    EXPECT_TRUE(gArchive.IsModified());
    EXPECT_FALSE(SaveButton()->IsGreyed());
    EXPECT_TRUE(Boxes().empty());

    SaveAll();  // the same way
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[1].title, "Save Archive");
    EXPECT_TRUE(gArchive.IsModified());

    // From here the chooser has a file to give, so the same click now saves.
    chooser.answers = {home.File("club.kar")};
    SaveButton()->click();
    VisualThread::RunPending();
    EXPECT_FALSE(gArchive.IsModified());
    EXPECT_TRUE(SaveButton()->IsGreyed());
    EXPECT_TRUE(std::filesystem::exists(home.File("club.kar")));
    EXPECT_EQ(chooser.asked.back().startFile, "");  // the chooser was preset before the save named the file
}

TEST_F(ArchiveScreen, ASaveFirstYesWhoseSaveDidNotHappenEndsTheNewArchive)
{
    // Yes, then Save As cancelled: nothing is lost and the New ends.
    presenter.QueueAnswers({cMessageYes});
    Click("NewArchiveBtn");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"Save the current Archive?"}));
    // The cancelled Save As must stop the New before it empties anything: the six members, the
    // modified state and the list are as before.
    EXPECT_EQ(gArchive.GetMemberCount(), 6);
    EXPECT_TRUE(gArchive.IsModified());
    EXPECT_EQ(ListedNames().size(), 6u);

    // No: a new archive with the default names; the old changes are dropped unsaved.
    presenter.Clear();
    // The presenter was cleared above, so the one text expected below belongs to this second click
    // and not to the first.
    presenter.QueueAnswers({cMessageNo});
    Click("NewArchiveBtn");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"Save the current Archive?"}));
    EXPECT_EQ(gArchive.GetMemberCount(), 0);
    EXPECT_TRUE(gArchive.IsLoaded());
    // A new archive has no members but is not blank: its first car make already has a name.
    EXPECT_STRNE(gArchive.GetCarMake(0).GetText(), "");
    EXPECT_TRUE(ListedNames().empty());
    // Still the one request of the cancelled Save As. Answering No must not open a chooser.
    EXPECT_TRUE(chooser.asked.size() == 1u);
}

TEST_F(ArchiveScreen, MergeAsksWithTheLoadDialogAndLeavesTheArchiveModified)
{
    SaveClubAs(home.File("club.kar"));
    gArchive.New();
    // Number 10 lies outside the club's 1 to 6, so no number is in both files and the merge gives
    // 1 + 6 = 7 members.
    gArchive.AddMember(ArchiveMember(10, "Gary White", 0, 255, 50, {5}, 255, 255, 0, 0), true);
    gArchive.SaveAs(home.File("small.kar").c_str());
    screen->Refresh();
    ASSERT_FALSE(gArchive.IsModified());

    chooser.answers = {home.File("club.kar")};
    Click("MergeArchiveBtn");
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Load Archive");
    EXPECT_TRUE(chooser.asked[0].mustExist);
    // The chooser starts at the file of the archive now open, not at the one to be merged.
    EXPECT_EQ(chooser.asked[0].startFile, home.File("small.kar"));
    EXPECT_EQ(gArchive.GetMemberCount(), 7);
    EXPECT_TRUE(gArchive.IsModified());
    // The merge brings in members but leaves the archive its own file name, so it is small.kar
    // that now has changes to save.
    EXPECT_STREQ(gArchive.GetFileName(), home.File("small.kar").c_str());
    EXPECT_EQ(ListedNames().size(), 7u);
    VisualThread::RunPending();
    EXPECT_FALSE(SaveButton()->IsGreyed());
}

TEST_F(ArchiveScreen, DeleteAsksNothingAndShowsTheNextRowsMemberButNotForANewMember)
{
    // The list is in order of number here, so row 1 holds member 2. After the delete the same row
    // holds member 3, which is the member the frame must move on to.
    SelectRow(1);  // Bob Jones, by number
    ASSERT_EQ(MemberFrame()->GetArchiveNumber(), 2);
    Click("DeleteMemberBtn");
    EXPECT_FALSE(gArchive.MemberExists(2));
    EXPECT_EQ(ListedNames().size(), 5u);
    EXPECT_EQ(MemberFrame()->GetArchiveNumber(), 3);  // Carl Smithers moved into the row
    EXPECT_TRUE(Boxes().empty());

    // The Delete key in the list; the last row leaves the frame empty.
    SelectRow(4);
    // Members 1, 3, 4, 5 and 6 are left, so row 4 is the last member row and holds number 6. No
    // member follows it, and the frame goes to number 0, which stands for no member shown.
    ASSERT_EQ(MemberFrame()->GetArchiveNumber(), 6);
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_FALSE(gArchive.MemberExists(6));
    EXPECT_EQ(MemberFrame()->GetArchiveNumber(), 0);
    EXPECT_FALSE(Find<QToolButton>(screen, "DeleteMemberBtn")->isEnabled());

    // A new member prepared: Ctrl+T deletes nothing and the list stays as it is.
    Click("NewMemberBtn");
    ASSERT_TRUE(MemberFrame()->IsNewMember());
    // A prepared member has its number before it is added. It is noted here to show that Ctrl+T
    // neither drops the preparation nor starts another.
    const uint16_t prepared = MemberFrame()->GetArchiveNumber();
    const std::vector<std::string> before = ListedNames();
    QTest::keyClick(Find<QLineEdit>(screen, "NameEdit"), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(ListedNames(), before);
    // Six less the two deleted above. The prepared member does not count until it is added.
    EXPECT_EQ(gArchive.GetMemberCount(), 4);
    EXPECT_EQ(MemberFrame()->GetArchiveNumber(), prepared);
    EXPECT_TRUE(Boxes().empty());
}

// By the Add button, or by Ctrl+A while the name is typed (the screen's command, not the field's select all).
TEST_F(ArchiveScreen, ANewMemberIsAddedToTheListAndTheFrameCleared)
{
    auto* name = Find<QLineEdit>(screen, "NameEdit");
    // The cases build on each other: the club uses numbers 1 to 6, so the first add must get 7 and
    // the second 8. Changing their order or leaving one out changes the numbers expected.
    struct Case {
        const char* how;
        std::function<void()> add;
        uint16_t number;
        const char* typed;
    };
    for (const Case& c : std::vector<Case>{
             {"Add button", [&] { Click("AddMemberBtn"); }, 7, "Gary White"},
             {"Ctrl+A", [&] { QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier); }, 8, "Hugh Grey"}}) {
        // Needed on each pass, because an add clears the frame and disables the Add button again.
        Click("NewMemberBtn");
        EXPECT_TRUE(Find<QToolButton>(screen, "AddMemberBtn")->isEnabled());
        EXPECT_FALSE(Find<QToolButton>(screen, "DeleteMemberBtn")->isEnabled());
        name->setFocus();
        QTest::keyClicks(name, c.typed);
        c.add();  // the name is committed before the add
        ASSERT_TRUE(gArchive.MemberExists(c.number)) << c.how;
        EXPECT_STREQ(gArchive.GetMember(c.number).GetName(), c.typed);
        EXPECT_EQ(ListedNames().back(), c.typed);
        EXPECT_EQ(MemberFrame()->GetArchiveNumber(), 0) << c.how;
        // After an add the focus must be in the search field, not in the name field that was typed
        // into.
        EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(screen, "SearchEdit")) << "the next member is typed at once";
        EXPECT_FALSE(Find<QToolButton>(screen, "AddMemberBtn")->isEnabled());
        EXPECT_FALSE(Find<QToolButton>(screen, "DeleteMemberBtn")->isEnabled());
    }
}

TEST_F(ArchiveScreen, AFoundMemberSelectsItsRowEscapeClearsAndHeadingsSortTheArchive)
{
    auto* search = Find<QLineEdit>(screen, "SearchEdit");
    search->setFocus();
    // Typed in small letters, it must still find Eric Green: number 5, in row 4 counted from 0.
    search->setText("green");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(MemberFrame()->GetArchiveNumber(), 5);
    EXPECT_EQ(List()->currentRow(), 4);
    EXPECT_TRUE(Find<QToolButton>(screen, "DeleteMemberBtn")->isEnabled());
    QTest::keyClick(Find<QLineEdit>(screen, "NameEdit"), Qt::Key_Escape);
    EXPECT_EQ(MemberFrame()->GetArchiveNumber(), 0);
    EXPECT_FALSE(Find<QToolButton>(screen, "DeleteMemberBtn")->isEnabled());

    // Clicks a column's heading and returns the names in their new order. The click goes to the
    // header's viewport, the widget that takes the mouse, five pixels inside the section so that
    // it misses the border where a press could resize the column. Each call is a real click, so a
    // second call for the same column reverses the order.
    const auto sortBy = [&](int column) {
        QTest::mouseClick(List()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(List()->horizontalHeader()->sectionViewportPosition(column) + 5, 5));
        return ListedNames();
    };
    using Names = std::vector<std::string>;
    // Names sort by surname: Black, Brown, Green, Jones, Smith, Smithers. By first name Alan would
    // lead.
    EXPECT_EQ(sortBy(0), Names({"Fred Black", "Dave Brown", "Eric Green", "Bob Jones", "Alan Smith", "Carl Smithers"}));
    EXPECT_EQ(sortBy(1), Names({"Bob Jones", "Alan Smith", "Carl Smithers", "Fred Black", "Dave Brown", "Eric Green"}))
        << "the classes in their table's order, then by name";
    // The first click on this column puts member 1 at the top, and the click in the next line puts
    // member 6 there.
    EXPECT_EQ(sortBy(2).front(), "Alan Smith");
    EXPECT_EQ(sortBy(2).front(), "Fred Black") << "a second click reverses";
    EXPECT_TRUE(Boxes().empty());
}

// Ctrl+A and Ctrl+T, pressed where the focus is, act as Add and Delete do: nothing while the button
// is greyed (Add for a member shown, Delete for a new member), the command once it is not.
TEST_F(ArchiveScreen, AGreyedCommandsKeyDoesNothing)
{
    auto* search = Find<QLineEdit>(screen, "SearchEdit");
    search->setFocus();
    search->setText("green");
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_FALSE(Find<QToolButton>(screen, "AddMemberBtn")->isEnabled());
    // The key is sent to whatever has the focus now, since the search may have moved it. That is
    // also where a user's key press would arrive.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(gArchive.GetMemberCount(), 6);
    EXPECT_EQ(MemberFrame()->GetArchiveNumber(), 5);

    // Ctrl+N prepares a new member, which swaps the two buttons: Add comes into use and Delete is
    // greyed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(MemberFrame()->IsNewMember());
    ASSERT_FALSE(Find<QToolButton>(screen, "DeleteMemberBtn")->isEnabled());
    Find<QLineEdit>(screen, "NameEdit")->setText("Gary Gray");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(MemberFrame()->IsNewMember());
    // The key that did nothing above now adds, since its button is in use: 6 + 1 = 7 members.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(gArchive.GetMemberCount(), 7);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front().text);
}

TEST_F(ArchiveScreen, WithNoArchiveOnlyNewAndLoadWorkAndCtrlNDoesNothing)
{
    // The archive is emptied without the screen's part in it, so Refresh is needed before the
    // buttons are read.
    gArchive.Reset(false);
    screen->Refresh();
    // Looked up as QWidget because the names belong to different button classes and only the
    // enabled state is wanted.
    for (const char* name : {"NewMemberBtn", "MergeArchiveBtn", "SaveArchiveBtn", "PrintMemberListBtn"})
        EXPECT_FALSE(Find<QWidget>(screen, name)->isEnabled()) << name;
    for (const char* name : {"NewArchiveBtn", "LoadArchiveBtn"})
        EXPECT_TRUE(Find<QWidget>(screen, name)->isEnabled()) << name;
    EXPECT_FALSE(List()->isEnabled());
    EXPECT_FALSE(Find<QWidget>(screen, "CarNamesGrid")->isEnabled());
    QTest::keyClick(screen, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(MemberFrame()->IsNewMember());
    EXPECT_FALSE(Find<QToolButton>(screen, "AddMemberBtn")->isEnabled());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ArchiveScreen, AFileOfAnotherKindIsRefusedAndTheArchiveStaysShown)
{
    SaveClubAs(home.File("club.kar"));
    const std::vector<std::string> names = ListedNames();
    // What the screen looks like when the error box comes up.
    struct WatchingPresenter : RecordingMessagePresenter {
        int Present(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon,
                    int defaultAnswer) override
        {
            // The watch runs before the box is recorded, so it sees the screen at the moment the
            // message comes up. Looking after the click could not tell whether the list had been
            // empty behind the box.
            watch();
            return RecordingMessagePresenter::Present(text, caption, buttons, icon, defaultAnswer);
        }
        std::function<void()> watch;
    } watching;
    bool shownWhenBoxed = false;
    watching.watch = [&] {
        shownWhenBoxed = Find<QWidget>(screen, "NewMemberBtn")->isEnabled() && ListedNames() == names;
    };
    // The recorder is local to this test, so the fixture's presenter is put back at the end,
    // before this one goes out of scope.
    SetMessagePresenter(&watching);
    std::vector<KindFile> files = FilesOfEveryKind(home.Path());
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before CopyAs reads it.
    std::ofstream(home.File("text.txt")) << "not an archive";
    files.push_back({"text", home.File("text.txt")});
    for (const KindFile& file : files) {
        if (file.kind == std::string("archive"))
            continue;
        // With the archive's own suffix the name says nothing of the kind, so a refusal has to
        // come from the file's contents.
        const std::string renamed = CopyAs(file.path, ".kar");
        chooser.answers = {renamed};
        watching.Clear();
        // Reset for each file, or a true left by the one before would pass for this one.
        shownWhenBoxed = false;
        Click("LoadArchiveBtn");
        ASSERT_EQ(watching.GetBoxes().size(), 1u) << file.kind;
        EXPECT_EQ(watching.GetBoxes()[0].caption, "Error");
        EXPECT_EQ(watching.GetBoxes()[0].text, "Could not load '" + renamed + "'.\nFile is damaged or missing.");
        EXPECT_TRUE(shownWhenBoxed) << file.kind;
        EXPECT_EQ(gArchive.GetFileName(), home.File("club.kar")) << file.kind;
        EXPECT_FALSE(gArchive.IsModified()) << file.kind;
        EXPECT_EQ(ListedNames(), names) << file.kind;
    }
    SetMessagePresenter(&presenter);
    EXPECT_EQ(chooser.asked.back().title, "Load Archive");
}

TEST_F(ArchiveScreen, NameCellsStoreEachKeystrokeCutToTheirSize)
{
    struct Case {
        const char* grid;
        int row;
        const char* typed;
        Qt::Key leftBy;  // 0: the screen hidden with the editor open
        const char* stored;
    };
    // Reads the stored name for a row of the named grid. A grid name other than the first two
    // falls through to the member types, so a case for a fourth grid needs its own branch.
    const auto stored = [](const std::string& grid, uint8_t i) -> std::string {
        if (grid == "ClassesGrid")
            return gArchive.GetClass(i).GetText();
        if (grid == "CarNamesGrid")
            return gArchive.GetCarMake(i).GetText();
        return gArchive.GetMemberType(i).GetText();
    };
    // The lengths show the cut: "Fifteen Letter!" has 15 characters and a car name keeps 12, the
    // 25 characters typed for a class keep 20, and "Veteran" fits whole. The last case stores an
    // empty name.
    for (const Case& c : std::vector<Case>{
             {"CarNamesGrid", 19, "Fifteen Letter!", Qt::Key_Return, "Fifteen Lett"},
             {"MemberTypesGrid", 2, "Veteran", Qt::Key_Tab, "Veteran"},
             {"ClassesGrid", 11, "Twenty-five characters...", Qt::Key(0), "Twenty-five characte"},
             {"ClassesGrid", 0, "", Qt::Key_Return, ""}}) {
        // Marked saved on each pass, so that the modified state checked below comes from this
        // case's typing.
        gArchive.MarkSaved();
        auto* grid = Find<TVantrelStringGrid>(screen, c.grid);
        grid->setFocus();
        QLineEdit* editor = OpenCellEditor(grid, c.row, 0);
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        // The old text is selected so that typing replaces it. With nothing to type, the Delete
        // key empties the cell instead.
        editor->selectAll();
        if (*c.typed)
            QTest::keyClicks(editor, c.typed);
        else
            QTest::keyClick(editor, Qt::Key_Delete);
        // Stored as typed, before the cell is left; the editor keeps the whole text.
        EXPECT_EQ(stored(c.grid, static_cast<uint8_t>(c.row)), c.stored) << c.grid;
        EXPECT_EQ(editor->text(), c.typed) << c.grid;
        EXPECT_TRUE(gArchive.IsModified()) << c.grid;
        if (c.leftBy)
            QTest::keyClick(editor, c.leftBy);
        // For the case with key 0 the editor is still open at this point, so hiding the screen is
        // what closes it.
        TVantrelBaseScr::HideScreen(screen);
        TVantrelBaseScr::ShowScreen(screen);
        // Cell takes the column first and the row second, the reverse of OpenCellEditor above.
        EXPECT_EQ(grid->Cell(0, c.row), c.stored) << c.grid;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ArchiveScreen, PrintAndCsvGoThroughTheOutputLayer)
{
    PdfOutput pdf(home.File("members.pdf"));
    // Set up before the click, because the click opens a modal dialog and does not return until it
    // is closed.
    WhenModal([](QWidget* dialog) {
        Find<QAbstractButton>(dialog, "AlphabeticallyBtn")->click();
        Find<QPushButton>(dialog, "OKBtn")->click();
    });
    Find<TToolListButton>(screen, "PrintMemberListBtn")->click();
    const std::string text = pdf.Text();
    EXPECT_NE(text.find("Archive Members"), std::string::npos);
    // Black is member 6 and Smith member 1, so this order can only come from the alphabetical
    // choice, not from the numbers.
    EXPECT_LT(text.find("Black"), text.find("Smith"));

    chooser.answers = {home.File("members.csv")};
    QAction* csv = MenuAction(SaveButton(), "Save As CSV");
    ASSERT_NE(csv, nullptr);
    csv->trigger();
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Save Archive as CSV");
    EXPECT_EQ(chooser.asked[0].defaultSuffix, "csv");
    std::ifstream file(home.File("members.csv"));
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_NE(written.str().find("Fred Black"), std::string::npos) << written.str();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ArchiveScreen, TheStateCallbackFromAnotherThreadOnlyPosts)
{
    // Starts from a greyed Save button: the archive counts as saved and the posted call that greys
    // the button has run.
    gArchive.MarkSaved();
    VisualThread::RunPending();
    ASSERT_TRUE(SaveButton()->IsGreyed());
    // The join means the callback has finished before the next line. The button is still greyed
    // then, which shows that the other thread left the widget alone, and it changes only when this
    // thread runs the pending calls.
    std::thread([] { TArchiveScr::OnArchiveStateChanged(false); }).join();
    EXPECT_TRUE(SaveButton()->IsGreyed());
    VisualThread::RunPending();
    EXPECT_FALSE(SaveButton()->IsGreyed());
}

using ArchiveInTheWindow = ScreenTest;

TEST_F(ArchiveInTheWindow, AnArchiveOfClassesAndMembersMadeFromTheScreenIsSaved)
{
    gSettings.Save();  // a settings file, so start-up asks for no region
    // The script answers each request with the same file and stays installed until it is replaced,
    // so the test removes it at its end. It refers to this test's own folder.
    SetFileChooserScript([&](const FileChooserRequest&) { return home.File("club.kar"); });
    MainWindowRun run;
    run.window->ShowScreenWithButton(ArchiveScr);
    ASSERT_TRUE(ArchiveScr->isVisible());
    Find<QToolButton>(ArchiveScr, "NewArchiveBtn")->click();
    ASSERT_TRUE(gArchive.IsLoaded());

    auto* classes = Find<TVantrelStringGrid>(ArchiveScr, "ClassesGrid");
    classes->setFocus();
    // Row 1 of the classes grid is class 1, the number that the loaded member must have below.
    QLineEdit* cell = OpenCellEditor(classes, 1, 0);
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    QTest::keyClicks(cell, "Buggy");
    QTest::keyClick(cell, Qt::Key_Return);

    Find<QToolButton>(ArchiveScr, "NewMemberBtn")->click();
    auto* name = Find<QLineEdit>(ArchiveScr, "NameEdit");
    name->setFocus();
    QTest::keyClicks(name, "Alan Smith");
    auto* classBox = Find<QComboBox>(ArchiveScr, "ClassBox");
    // findText gives -1 when the text is missing, which would select nothing. The step therefore
    // also needs the class just typed to be in the box already.
    classBox->setCurrentIndex(classBox->findText("Buggy"));
    auto* crystal = Find<QLineEdit>(ArchiveScr, "CrystalEdit");
    crystal->setFocus();
    QTest::keyClicks(crystal, "665");
    QTest::keyClick(crystal, Qt::Key_Return);
    Find<QToolButton>(ArchiveScr, "AddMemberBtn")->click();
    MainWindowRun::Settle();  // the Save button follows the archive's state through the posted call
    Find<TToolListButton>(ArchiveScr, "SaveArchiveBtn")->click();
    // The streamed text is worked out only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    ASSERT_FALSE(gArchive.IsModified());

    // The archive in memory is dropped before the load, so that what is checked below can only
    // have come from the file.
    gArchive.Reset(false);
    gArchive.Load(home.File("club.kar").c_str(), false);
    ASSERT_TRUE(gArchive.MemberExists(1));
    const ArchiveMember& member = gArchive.GetMember(1);
    EXPECT_STREQ(member.GetName(), "Alan Smith");
    EXPECT_EQ(member.GetClass(), 1);
    EXPECT_STREQ(gArchive.GetClassName(1), "Buggy");
    EXPECT_TRUE(member.HasCrystal(0));
    SetFileChooserScript(nullptr);
}

// Alan Smith, booked in race 1 and holding points in the Touring table, is deleted as the archive
// screen deletes: at once. The member made next must not take his number, his car and his points.
TEST_F(ArchiveInTheWindow, ANewMemberAfterDeletingABookedOneTakesNeitherHisRaceNorHisPoints)
{
    gSettings.Save();  // a settings file, so start-up asks for no region
    MainWindowRun run;
    MakeClub();
    Book({1, 2});
    CarPosition previous;
    // Puts members 1 and 2 into the same race, in places 0 and 1, which appear as rows 1 and 2 of
    // the race table below.
    gMeeting.MoveDriverToRace(0, 0, 1, previous, true);
    gMeeting.MoveDriverToRace(0, 1, 2, previous, true);
    gChampionship.New();
    gChampionship.SetNoOfRounds(10);
    gChampionship.SetClassTablePoints(0, 20);
    gChampionship.GetClassTable(0).AddMember(1);
    gChampionship.GetClassTable(0).SetMemberRoundPoints(1, 0, 20);

    run.window->ShowScreenWithButton(ArchiveScr);
    auto* search = Find<QLineEdit>(ArchiveScr, "SearchEdit");
    search->setFocus();
    // The search field takes an archive number as well as a name; this finds member 1.
    search->setText("1");
    QTest::keyClick(search, Qt::Key_Return);
    Find<QToolButton>(ArchiveScr, "DeleteMemberBtn")->click();
    ASSERT_FALSE(gArchive.MemberExists(1));
    Find<QToolButton>(ArchiveScr, "NewMemberBtn")->click();
    auto* name = Find<QLineEdit>(ArchiveScr, "NameEdit");
    name->setFocus();
    QTest::keyClicks(name, "Gary White");
    Find<QToolButton>(ArchiveScr, "AddMemberBtn")->click();
    // Number 1 is free again, but the new member gets 7, the one after the highest. With 1 he
    // would stand in the race and the points table in place of the deleted member.
    EXPECT_TRUE(gArchive.MemberExists(7));
    EXPECT_TRUE(BoxTexts().empty());

    run.window->ShowScreenWithButton(DriversScr);
    Find<QToolButton>(DriversScr, "RaceTableBtn")->click();
    auto* raceInfo = Find<TVantrelStringGrid>(DriversScr, "InfoGrid");
    EXPECT_EQ(raceInfo->Cell(0, 1).toStdString(), "???Deleted Member???");
    EXPECT_EQ(raceInfo->Cell(0, 2).toStdString(), "Bob Jones");
    presenter.Clear();  // the member frame's word on the first cell's member, who is not in the archive

    run.window->ShowScreenWithButton(ChampScr);
    Find<QToolButton>(ChampScr, "PointsBtn")->click();
    auto* points = Find<TVantrelStringGrid>(ChampScr, "PointsGrid");
    // The headings and one member: the deleted member keeps his row, and the new one has not been
    // given any.
    ASSERT_EQ(points->RowCount(), 2);
    EXPECT_EQ(points->Cell(1, 1).toStdString(), "???Deleted Member???");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

}
