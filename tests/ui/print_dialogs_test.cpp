/*
 * Plays the operator at the print dialogs and checks what comes of each choice. A test hands
 * WhenModal the clicks to make and only then runs the call that opens the dialog, because a modal
 * call does not return until the dialog is closed. Printouts are read back as the text of a PDF
 * file, errors as the recorded message boxes, and a dialog's answers from its own getters. Most
 * tests walk a table of cases over the same dialog object, so the order of the rows can matter.
 */
#include <filesystem>
#include <optional>
#include <regex>

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "output/fields/OutputTarget.h"
#include "support/PdfOutput.h"
#include "support/ScreenFixture.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/kit/ToolListButton.h"
#include "ui/members/TMemberFindDlg.h"
#include "ui/members/TMemberSelectDlg.h"
#include "ui/print/TArchivePrintDlg.h"
#include "ui/print/TDriverPrintFieldSelectDlg.h"
#include "ui/print/TPracticeResultsPrintDlg.h"
#include "ui/print/TPrintChampTablesDlg.h"

namespace {

class PrintDialogs : public ScreenTest {
protected:
    // Runs before each test body; the names and member numbers the tests expect rest on this club.
    PrintDialogs() { MakeClub(); }

    // A fresh PDF printer for each printout; empty text when nothing was printed.
    std::string PrintedBy(const std::function<void()>& action)
    {
        // The counter goes up before it is used, giving printout1.pdf, printout2.pdf and so on.
        // With a new name for each call, the exists check below cannot be met by an earlier
        // printout.
        const std::string path = home.File("printout" + std::to_string(++printouts) + ".pdf");
        PdfOutput pdf(path);
        action();
        // Read as soon as the action returns, so the action must have finished printing by then.
        return std::filesystem::exists(path) ? pdf.Text() : "";
    }

    // Checks the button (none keeps the dialog's own choice), then clicks OK or Cancel.
    static std::function<void(QWidget*)> Answer(const char* check, const char* button)
    {
        // The pointers are captured by value because the lambda outlives this call; callers pass
        // string literals, which stay valid until the dialog opens.
        return [check, button](QWidget* dialog) {
            if (check)
                Find<QAbstractButton>(dialog, check)->click();
            Find<QPushButton>(dialog, button)->click();
        };
    }

    static void SeedHeats()
    {
        // The callers book six members first, so there are drivers to put into races. A failed
        // assertion here ends only this helper, not the test that called it.
        gMeeting.SortRaces();
        ASSERT_GT(gMeeting.GetNoOfRaces(), 0);
    }

    int printouts = 0;
};

TEST_F(PrintDialogs, ArchiveListPrintsInTheChosenOrderAndNothingOnCancel)
{
    TArchivePrintDlg dialog(nullptr);
    struct Case {
        const char* check;
        const char* button;
        const char* first;  // of Alan Smith (number 1) and Fred Black (first by surname)
    };
    // The row without a button stands first, so it meets the dialog's own starting choice before
    // another row has clicked anything.
    for (const Case& c : std::vector<Case>{{nullptr, "OKBtn", "Alan"},
                                           {"AlphabeticallyBtn", "OKBtn", "Fred"},
                                           {"ByNumberBtn", "CancelBtn", nullptr},
                                           {"AlphabeticallyBtn", "CancelBtn", nullptr}}) {
        const std::string text = PrintedBy([&] {
            WhenModal(Answer(c.check, c.button));
            dialog.PrintMemberList(OutputTarget(OutputKind_Printer, nullptr, 1));
        });
        if (!c.first) {
            EXPECT_EQ(text, "") << c.check;
            continue;
        }
        EXPECT_NE(text.find("Archive Members"), std::string::npos);
        const size_t alan = text.find("Alan"), fred = text.find("Fred");
        // Both names must be found before their positions are compared: npos is the largest
        // size_t, so std::min would quietly pick the other name.
        ASSERT_NE(alan, std::string::npos);
        ASSERT_NE(fred, std::string::npos);
        // Whichever name comes first in the text is cut out and compared; both have four letters.
        // With Fred at 40 and Alan at 90, substr(40, 4) gives "Fred".
        EXPECT_EQ(text.substr(std::min(alan, fred), 4), c.first) << (c.check ? c.check : "default");
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PrintDialogs, ArchiveListErrorIsShown)
{
    TArchivePrintDlg dialog(nullptr);
    gMeeting.Reset(false);
    // Undoes the fixture's club, so that the print command is given with no archive loaded.
    gArchive.Reset(false);
    WhenModal(Answer(nullptr, "OKBtn"));
    dialog.PrintMemberList(OutputTarget(OutputKind_Printer, nullptr, 1));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please load an archive first."});
}

TEST_F(PrintDialogs, DriverFieldsOfRacesAndCrystalsOnlyWhileTheMeetingHasRaces)
{
    TDriverPrintFieldSelectDlg dialog(nullptr);
    Book({1, 2, 3, 4, 5, 6});
    struct Case {
        bool races;
        bool raceCar;  // as left by the operator; each dialog starts as the last one closed
        bool fullList;
        std::vector<uint8_t> fields;
    };
    // Rows without races come first, since the loop never takes races away again. Field 39 follows
    // fullList in every row; 2 and 37 need both races and raceCar; 25 comes with races alone, as
    // the crystal box stays checked. The first row shows that a checked but disabled box adds no
    // field.
    for (const Case& c : std::vector<Case>{{false, true, false, {}},
                                           {false, true, true, {39}},
                                           {true, true, false, {2, 25, 37}},
                                           {true, false, true, {25, 39}},
                                           {true, true, true, {2, 25, 37, 39}}}) {
        // Sorts once, at the third row; later rows find the races already there.
        if (c.races && gMeeting.GetNoOfRaces() == 0)
            SeedHeats();
        bool raceCarEnabled = false, crystalEnabled = false;
        WhenModal([&](QWidget* shown) {
            auto* raceCar = Find<QCheckBox>(shown, "RaceCarCheckBox");
            auto* crystal = Find<QCheckBox>(shown, "CurrentCrystalCheckBox");
            raceCarEnabled = raceCar->isEnabled();
            crystalEnabled = crystal->isEnabled();
            // Checked, whether enabled or not.
            EXPECT_TRUE(crystal->isChecked());
            // Set in every row, because the dialog keeps what the previous row left. setChecked
            // also works on a disabled box, which the rows without races rely on.
            raceCar->setChecked(c.raceCar);
            Find<QCheckBox>(shown, "FullCrystalListCheckBox")->setChecked(c.fullList);
            Find<QPushButton>(shown, "OkBtn")->click();
        });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(raceCarEnabled, c.races);
        EXPECT_EQ(crystalEnabled, c.races);
        std::vector<uint8_t> fields;
        const PrintFieldSet set = dialog.GetFieldSet();
        // Ids are gathered in ascending order, so the expected lists must be sorted too. An id of
        // 64 or more would not be seen.
        for (uint8_t id = 0; id < 64; ++id)
            if (set.IsSet(id))
                fields.push_back(id);
        EXPECT_EQ(fields, c.fields) << c.races << c.raceCar << c.fullList;
    }
}

TEST_F(PrintDialogs, DriversScreenPrintsTheAlphabeticalListWithTheChosenFields)
{
    TDriverPrintFieldSelectDlg dialog(nullptr);
    TMemberSelectDlg select(nullptr);
    QWidget window;
    auto* screen = new TDriversScr(&window);
    window.show();
    TVantrelBaseScr::ShowScreen(screen);
    Book({1, 2, 3, 4, 5, 6});
    SeedHeats();
    QAction* print = MenuAction(Find<TToolListButton>(screen, "PrintBtn"), "Print Alphabetical Driver List");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->toolTip(), "Prints an alphabetical list of drivers");

    struct Case {
        const char* button;
        bool printed;
    };
    for (const Case& c : std::vector<Case>{{"CancelBtn", false}, {"OkBtn", true}}) {
        const std::string text = PrintedBy([&] {
            WhenModal([&](QWidget* shown) {
                // Unchecked here so that the printed list can be checked for having no Crystal
                // column.
                Find<QCheckBox>(shown, "CurrentCrystalCheckBox")->setChecked(false);
                Find<QPushButton>(shown, c.button)->click();
            });
            print->trigger();
        });
        if (!c.printed) {
            EXPECT_EQ(text, "");
            continue;
        }
        // Columns are as wide as their texts: the headings stand side by side on one line.
        EXPECT_TRUE(std::regex_search(text, std::regex("Race +Car"))) << text;
        EXPECT_EQ(text.find("Crystal"), std::string::npos) << text;
        // Alphabetical: Fred Black before Bob Jones before Alan Smith.
        EXPECT_LT(text.find("Black"), text.find("Jones"));
        EXPECT_LT(text.find("Jones"), text.find("Smith"));
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PrintDialogs, DriversScreenPrintsTheRaceListAndTheEnvelopeLabels)
{
    QWidget window;
    auto* screen = new TDriversScr(&window);
    window.show();
    TVantrelBaseScr::ShowScreen(screen);
    Book({1, 2, 3, 4, 5, 6});
    SeedHeats();
    auto* print = Find<TToolListButton>(screen, "PrintBtn");
    // Neither this printout nor the labels has a dialog to answer, so no WhenModal is set up.
    const std::string raceList = PrintedBy([&] { print->click(); });
    QAction* labels = MenuAction(print, "Print Envelope Labels");
    ASSERT_NE(labels, nullptr);
    const std::string envelopes = PrintedBy([&] { labels->trigger(); });
    for (const std::string* text : {&raceList, &envelopes})
        for (const char* name : {"Alan Smith", "Fred Black"})
            EXPECT_NE(text->find(name), std::string::npos) << name << " in\n" << *text;
    EXPECT_NE(raceList.find("Race 1"), std::string::npos) << raceList;
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only if there is a box.
    EXPECT_TRUE(Boxes().empty()) << BoxTexts().front();
}

TEST_F(PrintDialogs, PracticeSummaryOrOneDriverWhoseErrorKeepsTheDialogOpen)
{
    TPracticeResultsPrintDlg dialog(nullptr);
    TMemberSelectDlg select(nullptr);
    TMemberFindDlg find(nullptr);
    struct Case {
        const char* radio;
        const char* member;  // typed into the find dialog; none cancels it
        const char* printed;
        bool staysOpen;
    };
    // The summary prints and closes; the details with the find dialog cancelled close without
    // printing; the details for member 2 print nothing, show one box and leave the dialog open.
    for (const Case& c : std::vector<Case>{{"ResultsSummaryRadio", nullptr, "Practice Results", false},
                                           {"DetailedResultsRadio", nullptr, "", false},
                                           {"DetailedResultsRadio", "2", "", true}}) {
        // Boxes are counted for each row, so those of the row before must go.
        presenter.Clear();
        bool stayedOpen = false;
        const std::string text = PrintedBy([&] {
            WhenModal([&](QWidget* shown) {
                // The answer to the find dialog is set up before the clicks below, as that second
                // dialog opens on top of this one. The summary needs none.
                if (std::string(c.radio) == "DetailedResultsRadio")
                    WhenModal([&](QWidget* findDialog) {
                        if (c.member) {
                            Find<QLineEdit>(findDialog, "SearchEdit")->setText(c.member);
                            Find<QPushButton>(findDialog, "OKBtn")->click();
                        } else {
                            Find<QPushButton>(findDialog, "CancelBtn")->click();
                        }
                    });
                Find<QRadioButton>(shown, c.radio)->click();
                Find<QPushButton>(shown, "OkBtn")->click();
                // Taken right after the OK click: a dialog that accepted it is already hidden. One
                // still open must be cancelled, or exec() would not return.
                stayedOpen = shown->isVisible();
                if (stayedOpen)
                    Find<QPushButton>(shown, "CancelBtn")->click();
            });
            dialog.exec();
        });
        EXPECT_EQ(stayedOpen, c.staysOpen) << c.radio;
        // Compares emptiness separately, because find("") gives 0 for any text and the next check
        // would then pass whatever was printed.
        EXPECT_EQ(text.empty(), std::string(c.printed).empty()) << c.radio;
        EXPECT_NE(text.find(c.printed), std::string::npos) << c.radio;
        EXPECT_EQ(Boxes().size(), c.staysOpen ? 1u : 0u) << c.radio;
    }
}

TEST_F(PrintDialogs, ChampionshipTablesAnswerWhichKindsToPrint)
{
    TPrintChampTablesDlg dialog(nullptr);
    struct Case {
        const char* radio;
        bool overall;
        bool formula;
    };
    // The first row reads the untouched default. The last clicks its button after All Tables was
    // chosen, so it shows that the formula tables are switched off again.
    for (const Case& c : std::vector<Case>{{nullptr, true, false},
                                           {"FormulaTablesBtn", false, true},
                                           {"AllTablesBtn", true, true},
                                           {"OverallTablesBtn", true, false}}) {
        WhenModal(Answer(c.radio, "OKBtn"));
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.PrintOverallTables(), c.overall) << (c.radio ? c.radio : "default");
        EXPECT_EQ(dialog.PrintFormulaTables(), c.formula) << (c.radio ? c.radio : "default");
    }
    WhenModal(Answer(nullptr, "CancelBtn"));
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

}
