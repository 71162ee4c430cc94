/*
 * Checks the Qt side of file choosing and date entry: filter conversion, the start folder, names
 * typed without an extension, the script hook and date reading. The dialog checks share one path:
 * build a FileChooserRequest, register what will answer the dialog, then call ChooseFile, which
 * returns once the dialog is closed. The answer must be registered before that call. Files go into
 * the fixture's home folder, while the chooser script and Qt's default locale outlast a test body
 * and are therefore put back at its end.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QTest>

#include "support/ScreenFixture.h"
#include "platform/qt/DateField.h"
#include "platform/qt/FileChooser.h"
#include "support/StateWait.h"

namespace {

using PlatformQt = ScreenTest;

// The input alternates label and patterns, split by "|"; Qt wants "label (patterns)" entries
// joined by ";;". A label that already names its patterns is not given them twice, while
// "Archive|*.kar" gains them and becomes "Archive (*.kar)". Semicolons between patterns become
// single spaces, whether or not a space followed them.
TEST_F(PlatformQt, FiltersTakeQtsFormWithEachPatternNamedOnce)
{
    struct Case {
        const char* filter;
        const char* qt;
    };
    for (const Case& c : std::vector<Case>{
             {"Vantrel Meeting (*.kmt)|*.kmt|Vantrel Meeting Template (*.ktp)|*.ktp",
              "Vantrel Meeting (*.kmt);;Vantrel Meeting Template (*.ktp)"},
             {"Archive|*.kar", "Archive (*.kar)"},
             {"Web Page (*.htm; *.html)|*.htm;*.html", "Web Page (*.htm *.html)"},
             {"Pages|*.htm; *.html", "Pages (*.htm *.html)"},
             {"", ""}}) {
        EXPECT_EQ(QtFileFilter(c.filter), c.qt) << c.filter;
    }
}

// The files the chooser's dialog lists once it has read its folder, as the operator sees them.
std::vector<std::string> ListedFiles(const FileChooserRequest& request, const std::vector<std::string>& expected)
{
    std::vector<std::string> listed;
    // Registered first because ChooseFile below blocks in the dialog's own event loop, and this
    // runs from inside it.
    WhenModal([&](QWidget* dialog) {
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // The folder is read on a thread of the model's own.
        const auto deadline = std::chrono::steady_clock::now() + cStateWait;
        // The body runs at least once and ends as soon as the listing matches. On a timeout the
        // last listing is returned, so the caller's comparison shows what was there instead.
        do {
            // Waiting this way keeps events running, which the model needs to take over the rows
            // its thread has read.
            QTest::qWait(10);
            // Each round starts afresh, otherwise rows from earlier rounds would pile up and never
            // match.
            listed.clear();
            const QModelIndex folder = model->index(QString::fromStdString(request.startFolder));
            for (int row = 0; row < model->rowCount(folder); ++row)
                listed.push_back(model->fileName(model->index(row, 0, folder)).toStdString());
            // The match is exact and in order, so expected lists must be written in sorted order.
            std::sort(listed.begin(), listed.end());
        } while (listed != expected && std::chrono::steady_clock::now() < deadline);
        static_cast<QDialog*>(dialog)->reject();
    });
    // A rejected dialog yields an empty path.
    EXPECT_EQ(ChooseFile(request, nullptr), "");
    return listed;
}

// Every filter the screens give the chooser, each choice of it over a folder with one file of each kind.
TEST_F(PlatformQt, EachFilterOfTheScreensListsTheFilesOfItsPatterns)
{
    const std::string folder = home.File("files");
    std::filesystem::create_directory(folder);
    // "a.txt" fits none of the filters below, so it turns up only if a filter is not applied. Each
    // stream is a temporary that closes within its own statement, so the files are complete before
    // a dialog opens.
    for (const char* name : {"a.kmt", "a.ktp", "a.csv", "a.brca", "a.kar", "a.kch", "a.htm", "a.html", "a.txt"})
        std::ofstream(folder + "/" + name) << "x";
    const std::string meeting = "Vantrel Meeting (*.kmt)|*.kmt|Vantrel Meeting Template (*.ktp)|*.ktp"
                                "|CSV Driver List (*.csv)|*.csv|BRCA Driver List (*.brca)|*.brca";
    struct Case {
        std::string filter;
        // Counts from 1: choice 2 of the meeting filter is "*.ktp" and lists "a.ktp".
        int choice;
        std::vector<std::string> listed;
    };
    for (const Case& c : std::vector<Case>{{meeting, 1, {"a.kmt"}},
                                           {meeting, 2, {"a.ktp"}},
                                           {meeting, 3, {"a.csv"}},
                                           {meeting, 4, {"a.brca"}},
                                           {"Vantrel Archive (*.kar)|*.kar", 1, {"a.kar"}},
                                           {"CSV File (*.csv)|*.csv", 1, {"a.csv"}},
                                           {"Vantrel Championship (*.kch)|*.kch", 1, {"a.kch"}},
                                           {"Web Page (*.htm; *.html)|*.htm;*.html", 1, {"a.htm", "a.html"}},
                                           {"CSV (*.csv)|*.csv|BRCA (*.brca)|*.brca", 1, {"a.csv"}},
                                           {"CSV (*.csv)|*.csv|BRCA (*.brca)|*.brca", 2, {"a.brca"}}}) {
        FileChooserRequest request = OpenFileRequest("Load", c.filter, "", folder);
        request.filterIndex = c.choice;
        EXPECT_EQ(ListedFiles(request, c.listed), c.listed) << c.filter << " choice " << c.choice;
    }
}

// A name typed into the real dialog without an extension takes that of the filter shown, the one it
// opens on or the one the operator picks from its list; a typed extension stays as typed.
TEST_F(PlatformQt, ATypedNameWithoutAnExtensionTakesThatOfTheFilterShown)
{
    const std::string folder = home.File("files");
    std::filesystem::create_directory(folder);
    // Both extensions exist for "Old", so opening "Old" under filter 2 can give "Old.ktp" only by
    // following the filter shown.
    for (const char* name : {"Old.kmt", "Old.ktp"})
        std::ofstream(folder + "/" + name) << "x";
    const std::string meeting = "Vantrel Meeting (*.kmt)|*.kmt|Vantrel Meeting Template (*.ktp)|*.ktp"
                                "|CSV Driver List (*.csv)|*.csv|BRCA Driver List (*.brca)|*.brca";
    const std::string results = "CSV (*.csv)|*.csv|BRCA (*.brca)|*.brca";
    struct Case {
        bool save;
        std::string filter;
        // The request's default suffix, which yields to the filter shown: with "kmt" here and
        // filter 2 showing, "ClubDay" becomes "ClubDay.ktp". A filter with several patterns gives
        // its first, so "cup" becomes "cup.htm".
        const char* suffix;
        int shown;   // the filter it opens on
        int picked;  // the filter then picked from the list, or 0
        const char* typed;
        const char* chosen;
    };
    for (const Case& c : std::vector<Case>{{true, meeting, "kmt", 1, 0, "ClubDay", "ClubDay.kmt"},
                                           {true, meeting, "kmt", 2, 0, "ClubDay", "ClubDay.ktp"},
                                           {true, meeting, "kmt", 1, 2, "ClubDay", "ClubDay.ktp"},
                                           {true, meeting, "kmt", 2, 1, "ClubDay", "ClubDay.kmt"},
                                           {true, meeting, "kmt", 2, 0, "ClubDay.kmt", "ClubDay.kmt"},
                                           {false, meeting, "kmt", 2, 0, "Old", "Old.ktp"},
                                           {true, results, "csv", 1, 0, "heat", "heat.csv"},
                                           {true, results, "csv", 2, 0, "heat", "heat.brca"},
                                           {true, "Web Page (*.htm; *.html)|*.htm;*.html", "htm", 1, 0, "cup",
                                            "cup.htm"}}) {
        FileChooserRequest request = c.save ? SaveFileRequest("Save", c.filter, c.suffix, folder)
                                            : OpenFileRequest("Load", c.filter, c.suffix, folder);
        request.filterIndex = c.shown;
        AnswerChooser(c.picked, c.typed);
        EXPECT_EQ(ChooseFile(request, nullptr), folder + "/" + c.chosen) << c.filter << " " << c.shown << " " << c.picked;
    }
}

// The home holds "Race Data" with the file "club.kar" and nothing else.
TEST_F(PlatformQt, AChooserStartsInTheNearestFolderThatExistsElseTheHomeFolder)
{
    // Drops the trailing slash, since the folders compared below come without one.
    const std::string top = home.Path().substr(0, home.Path().size() - 1);
    const std::string data = home.File("Race Data");
    std::filesystem::create_directory(data);
    std::ofstream(data + "/club.kar") << "x";
    struct Case {
        std::string path;
        std::string folder;
    };
    // Missing parts are dropped from the end until a folder exists, so "Web/2026/Heats/" under the
    // data folder falls back to the data folder. An absolute path climbs as far as "/", even
    // though the home has a "Race Data". A drive letter is dropped and the rest, like any relative
    // path, is looked up under the home: "C:\Race Data\Web" gives the home's "Race Data".
    for (const Case& c : std::vector<Case>{{"", top},
                                           {data, data},
                                           {data + "/", data},
                                           {data + "/Web", data},
                                           {data + "/Web/2026/Heats/", data},
                                           {data + "/club.kar", data},
                                           {data + "/Web/cup.htm", data},
                                           {home.File("gone/club.kar"), top},
                                           {"/no such folder/Race Data", "/"},
                                           {"C:\\Race Data\\Web", data},
                                           {"c:\\Race Data", data},
                                           {"C:\\", top},
                                           {"C:", top},
                                           {"Race Data\\Web", data},
                                           {"Race Data/Web", data},
                                           {"no such folder", top}}) {
        EXPECT_EQ(ChooserStartFolder(c.path), c.folder) << c.path;
    }

    // The dialog itself, asked for a missing folder, a file in a missing folder and a Windows folder.
    const auto startedIn = [](const FileChooserRequest& request) {
        std::string folder;
        std::string selected;
        WhenModal([&](QWidget* dialog) {
            folder = static_cast<QFileDialog*>(dialog)->directory().absolutePath().toStdString();
            const QStringList files = static_cast<QFileDialog*>(dialog)->selectedFiles();
            // Only the name is kept; the folder is compared separately.
            selected = files.isEmpty() ? "" : QFileInfo(files.first()).fileName().toStdString();
            static_cast<QDialog*>(dialog)->reject();
        });
        EXPECT_EQ(ChooseFile(request, nullptr), "");
        return std::make_pair(folder, selected);
    };
    FileChooserRequest save = SaveFileRequest("Save As Web", "Web Page (*.htm; *.html)|*.htm;*.html", "htm",
                                              data + "/Web");
    EXPECT_EQ(startedIn(save).first, data);
    // The start folder is still set to the missing "Web", yet the start file's own path decides:
    // "gone" is missing too, so the dialog opens in the home and keeps the name "cup.htm".
    save.startFile = home.File("gone/cup.htm");
    EXPECT_EQ(startedIn(save), std::make_pair(top, std::string("cup.htm")));
    FileChooserRequest folder;
    folder.kind = FileChooserKind_Folder;
    folder.startFolder = "C:\\Race Data\\Web";
    EXPECT_EQ(startedIn(folder).first, data);
}

TEST_F(PlatformQt, AScriptAnswersInPlaceOfTheDialog)
{
    FileChooserRequest asked;
    SetFileChooserScript([&](const FileChooserRequest& request) {
        asked = request;
        return std::string("/data/cup.kmt");
    });
    FileChooserRequest request;
    request.kind = FileChooserKind_Save;
    request.title = "Save Meeting";
    request.defaultSuffix = "kmt";
    EXPECT_EQ(ChooseFile(request, nullptr), "/data/cup.kmt");
    EXPECT_EQ(asked.title, "Save Meeting");
    EXPECT_EQ(asked.kind, FileChooserKind_Save);
    // The script holds a reference to the local request above, so it must be removed before this
    // test returns.
    SetFileChooserScript(nullptr);
}

TEST_F(PlatformQt, DatesReadInTheStoredFormThenWithDashesThenTheLocalesShortForm)
{
    // US dates put the month first, which tells the forms apart: "05/03/2026" must still read as 5
    // March. "3/25/26" has no month 25, so it falls through to the locale's form, with the year
    // taken as 2026. "31/31/2026" fits no form and gives an invalid date, as does empty text.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* text;
        QDate date;
    };
    for (const Case& c : std::vector<Case>{{"05/03/2026", QDate(2026, 3, 5)},
                                           {"05-03-2026", QDate(2026, 3, 5)},
                                           {"3/25/26", QDate(2026, 3, 25)},
                                           {"31/31/2026", QDate()},
                                           {"", QDate()}}) {
        EXPECT_EQ(ReadMeetingDate(c.text), c.date) << c.text;
    }
    // The default locale is process-wide, so the US one must not stay in force for later tests.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(MeetingDateText(QDate(2026, 12, 18)), "18/12/2026");
    QDateEdit* field = MakeDateField(nullptr);
    EXPECT_TRUE(field->calendarPopup());
    // Made without a parent, the field has no Qt owner to delete it.
    delete field;
}

}
