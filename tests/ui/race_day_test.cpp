#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"
#include "platform/qt/FileChooser.h"
#include "runtime/PerformanceInfo.h"
#include "runtime/SystemInfo.h"
#include "support/AmbRcSimulator.h"
#include "support/CarLaps.h"
#include "support/HandClock.h"
#include "support/MainWindowRun.h"
#include "support/PdfOutput.h"
#include "support/ScreenFixture.h"
#include "timing/race/LapCounter.h"
#include "timing/race/RaceTimer.h"
#include "ui/championship/TChampPointsScr.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/meeting/TMeetingScr.h"
#include "ui/drivers/TDriversScr.h"

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The club's six members as the archive screen takes them: name, class row, transponder, crystal.
struct NewMember {
    const char* name;
    int classIndex;
    const char* transponder;
    const char* crystal;
};
const std::vector<NewMember> cClub = {
    {"Alan Smith", 0, "3000001", "665"}, {"Bob Jones", 0, "3000002", "675"},  {"Carl Smithers", 0, "3000003", "665"},
    {"Dave Brown", 0, "3000004", "675"}, {"Eric Green", 1, "3000005", "685"}, {"Fred Black", 1, "3000006", "695"},
};

// A whole race day through the program's screens, as the program builds them: the decoder an AMBrc
// simulated on COM1, the race clock moved by hand, files through the scripted chooser.
class RaceDay : public ScreenTest {
protected:
    RaceDay()
    {
        PerformanceInfo::SetSource(OsVersion_Linux);
        gSettings.SetLapCounterType(LapCounterType_None);  // the decoder is picked on the settings screen
        gSettings.Save();  // a settings file, so start-up asks for no region
        run = std::make_unique<MainWindowRun>();
        gLapCounter.SetHardwareController(&run->controller);
        run->window->resize(1024, 768);
    }
    ~RaceDay() override
    {
        try {
            gRaceTimer.Stop(true);
            MainWindowRun::Settle();
            gRaceTimer.Stop(false);
        } catch (const VantrelException&) {
        }
        MainWindowRun::Settle();
        run.reset();
        gLapCounter.SetHardwareController(nullptr);
    }

    void Show(TVantrelBaseScr* screen)
    {
        run->window->ShowScreenWithButton(screen);
        ASSERT_TRUE(screen->isVisible());
    }
    static void Click(QWidget* screen, const char* button) { Find<QAbstractButton>(screen, button)->click(); }
    // A list choice as the operator makes it.
    static void Choose(QWidget* screen, const char* list, int index)
    {
        auto* box = Find<QComboBox>(screen, list);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Types into a field and leaves it with Enter.
    static void Type(QWidget* screen, const char* field, const QString& text)
    {
        auto* edit = Find<QLineEdit>(screen, field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Types into the editor of a grid's cell (rows of the table, below any fixed row) and leaves it with Tab.
    static void TypeCell(QWidget* screen, const char* gridName, int row, int col, const QString& text)
    {
        QLineEdit* editor = TypeIntoCell(Find<TVantrelStringGrid>(screen, gridName), row, col, text);
        ASSERT_NE(editor, nullptr) << gridName;
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    // The member's transponder crossing the loop at the race second, once the lap counter has it.
    void Pass(uint16_t member, uint32_t second)
    {
        const int before = CarLaps(member);
        decoder.SendPassing(gArchive.GetMember(member).GetTransponder(), (std::to_string(second) + ".00").c_str(), 150, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return CarLaps(member) != before; }, 3000)) << member << " at " << second;
    }
    // When a car crosses the loop in a heat, in race seconds: from 1 s (the first car) or 2 s in, every
    // 10 s or 12 s, a second slower in each later heat, until its first crossing after the minute.
    static std::vector<uint32_t> Crossings(uint8_t race, uint32_t car)
    {
        std::vector<uint32_t> seconds;
        for (uint32_t t = 1 + car; seconds.empty() || seconds.back() <= 60; t += 10 + 2 * car + race)
            seconds.push_back(t);
        return seconds;
    }
    // Counts the heat down, races it and ends it.
    void RunHeat(uint8_t race)
    {
        std::vector<Driver*> drivers;
        gMeeting.GetRaceDrivers(drivers, race);
        ASSERT_EQ(drivers.size(), 2u);
        while (gRaceTimer.GetState() != RaceTimerState_RaceInProgress)
            ASSERT_TRUE(hand->NextTick()) << "countdown of race " << int(race);
        const std::vector<uint32_t> crossings[] = {Crossings(race, 0), Crossings(race, 1)};
        const uint32_t last = std::max(crossings[0].back(), crossings[1].back());
        for (uint32_t second = 0; second <= last; ++second) {
            for (uint32_t car = 0; car < 2; ++car)
                if (std::find(crossings[car].begin(), crossings[car].end(), second) != crossings[car].end())
                    Pass(drivers[car]->GetMemberNumber(), second);
            if (second < last) {
                ASSERT_TRUE(hand->NextTick()) << "race " << int(race) << " at " << second;
            }
        }
        // The end of the heat is handed to the user-interface thread.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const RaceTimerState state = gRaceTimer.GetState();
                return state != RaceTimerState_RaceInProgress && state != RaceTimerState_RaceFinishing;
            },
            3000));
        MainWindowRun::Settle();
        for (uint32_t car = 0; car < 2; ++car) {
            const RaceResult& result = drivers[car]->GetRoundResult(0);
            EXPECT_EQ(result.GetLaps(), crossings[car].size() - 1) << int(race) << " " << car;
            EXPECT_EQ(result.GetTime(), (crossings[car].back() - crossings[car].front()) * 100) << int(race);
        }
    }

    std::string NoBoxes() const { return BoxTexts().empty() ? std::string() : BoxTexts().front(); }

    AmbRcSimulator decoder;
    std::unique_ptr<HandClock> hand = std::make_unique<HandClock>(gRaceTimer.GetClock());
    std::unique_ptr<MainWindowRun> run;
    ScriptedChooser chooser;
};

TEST_F(RaceDay, FromANewArchiveToPrintedResultsAndChampionshipPoints)
{
    // The archive: two classes and six members with their transponders and crystals.
    Show(ArchiveScr);
    Click(ArchiveScr, "NewArchiveBtn");
    MainWindowRun::Settle();
    ASSERT_TRUE(gArchive.IsLoaded());
    TypeCell(ArchiveScr, "ClassesGrid", 0, 0, "Touring");
    TypeCell(ArchiveScr, "ClassesGrid", 1, 0, "Buggy");
    EXPECT_STREQ(gArchive.GetClass(1).GetText(), "Buggy");
    for (const NewMember& member : cClub) {
        Click(ArchiveScr, "NewMemberBtn");
        auto* name = Find<QLineEdit>(ArchiveScr, "NameEdit");
        name->setFocus();
        QTest::keyClicks(name, member.name);
        Find<QComboBox>(ArchiveScr, "ClassBox")->setCurrentIndex(member.classIndex);
        Type(ArchiveScr, "TrEdit", member.transponder);
        Type(ArchiveScr, "CrystalEdit", member.crystal);
        Click(ArchiveScr, "AddMemberBtn");
    }
    ASSERT_EQ(gArchive.GetMemberCount(), 6) << NoBoxes();
    EXPECT_STREQ(gArchive.GetMember(6).GetName(), "Fred Black");
    EXPECT_EQ(gArchive.GetMember(6).GetClass(), 1);
    EXPECT_EQ(gArchive.GetMember(6).GetTransponder(), 3000006u);
    EXPECT_EQ(gArchive.GetMember(6).GetCrystals(), (std::vector<uint8_t>{3}));
    const std::string archivePath = home.File("club.kar");
    chooser.answers = {archivePath};
    Click(ArchiveScr, "SaveArchiveBtn");
    ASSERT_FALSE(gArchive.IsModified()) << NoBoxes();
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();

    // The meeting on that archive: one qualifying round, no finals, one-minute heats 45 s apart, 5 s
    // the shortest lap, 30 s to finish the last.
    Show(MeetingScr);
    Click(MeetingScr, "NewMeetingBtn");
    MainWindowRun::Settle();
    ASSERT_TRUE(gMeeting.IsLoaded());
    chooser.answers = {archivePath};
    Click(MeetingScr, "SelectArchiveBtn");
    ASSERT_EQ(gArchive.GetMemberCount(), 6) << NoBoxes();
    Type(MeetingScr, "DescriptionEdit", "club day");
    Type(MeetingScr, "QualRoundsEdit", "1");
    Type(MeetingScr, "FinalRoundsEdit", "0");
    for (int row : {0, 1}) {
        TypeCell(MeetingScr, "ClassesGrid", row, 1, "1m");
        TypeCell(MeetingScr, "ClassesGrid", row, 2, "45s");
        TypeCell(MeetingScr, "ClassesGrid", row, 3, "5");
        TypeCell(MeetingScr, "ClassesGrid", row, 4, "30");
    }
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    ASSERT_EQ(gMeeting.GetQualifyingRounds(), 1);
    ASSERT_EQ(gMeeting.GetFinalRounds(), 0);
    ASSERT_EQ(gMeeting.GetClassTiming(1).GetHeatLength().GetSeconds(), 60u);
    ASSERT_EQ(gMeeting.GetClassTiming(1).GetRaceGap(), 45);
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();

    // Every member booked, the Touring four in heats of two with no crystal shared in a heat.
    Show(DriversScr);
    for (const NewMember& member : cClub) {
        Type(DriversScr, "SearchEdit", member.name);
        Click(DriversScr, "BookInBtn");
    }
    ASSERT_EQ(gMeeting.GetNoOfDrivers(), 6) << NoBoxes();
    WhenModal([&](QWidget* sortDialog) {
        QLineEdit* editor = OpenCellEditor(Find<QTableWidget>(sortDialog, "ClassesGrid"), 0, 4);
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, "2");
        QTest::keyClick(editor, Qt::Key_Return);
        Click(sortDialog, "OKBtn");
    });
    Click(DriversScr, "SortRacesBtn");
    ASSERT_EQ(gMeeting.GetNoOfRaces(), 3) << NoBoxes();
    for (uint8_t race = 0; race < 3; ++race) {
        std::vector<Driver*> inRace;
        gMeeting.GetRaceDrivers(inRace, race);
        ASSERT_EQ(inRace.size(), 2u) << int(race);
        EXPECT_NE(inRace[0]->GetCrystal(), inRace[1]->GetCrystal()) << int(race);
    }

    // The decoder: an AMBrc on COM1.
    Show(SettingsScr);
    Choose(SettingsScr, "LapCounterTypeBox", LapCounterType_AMBrc);
    Choose(SettingsScr, "PortBox", 1);
    ASSERT_EQ(gSettings.GetLapCounterType(), LapCounterType_AMBrc);
    ASSERT_EQ(gSettings.GetLapCounterPort(), 1);
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();

    // The three heats from the race screen: Go, then each counted down, timed and stored in turn.
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    for (uint8_t race = 0; race < 3; ++race)
        RunHeat(race);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The Meeting is now over.\nSave all files before you close Vantrel."}));
    presenter.Clear();

    // The season's championship: five rounds, 10 points for the first of each class; the meeting's
    // points added as round 1 rank the Touring drivers as their qualifying results do.
    Show(ChampScr);
    Click(ChampScr, "CreateChampBtn");
    MainWindowRun::Settle();
    Type(ChampScr, "RoundsEdit", "5");
    for (int row : {0, 1})
        TypeCell(ChampScr, "TablesGrid", row, 1, "10");
    ASSERT_EQ(gChampionship.GetNoOfRounds(), 5) << NoBoxes();
    ASSERT_EQ(gChampionship.GetClassTable(1).GetNoOfPoints(), 10) << NoBoxes();
    WhenModal([](QWidget* dialog) {
        Find<QLineEdit>(dialog, "RoundNoEdit")->setText("1");
        Click(dialog, "OKBtn");
    });
    Click(ChampScr, "AddPointsBtn");
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    Click(ChampScr, "PointsBtn");
    std::vector<Driver*> touring;
    for (uint8_t race = 0; race < 3; ++race) {
        std::vector<Driver*> inRace;
        gMeeting.GetRaceDrivers(inRace, race);
        for (Driver* driver : inRace)
            if (gArchive.GetMember(driver->GetMemberNumber()).GetClass() == 0)
                touring.push_back(driver);
    }
    std::sort(touring.begin(), touring.end(), [](const Driver* a, const Driver* b) {
        return a->GetRoundResult(0).Compare(&b->GetRoundResult(0), BasicResult::cModeLapsAndTime) == BasicResult::cBetter;
    });
    auto* points = Find<TVantrelStringGrid>(ChampScr, "PointsGrid");
    ASSERT_EQ(points->RowCount(), 5);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(points->Cell(1, row).toStdString(), gArchive.GetMember(touring[row - 1]->GetMemberNumber()).GetName())
            << row;
        EXPECT_EQ(points->Cell(TChampPointsScr::cRoundColumn, row), QString::number(11 - row)) << row;
    }
    std::vector<Driver*> firstHeat;
    gMeeting.GetRaceDrivers(firstHeat, 0);
    const std::string winner = gArchive.GetMember(firstHeat[0]->GetMemberNumber()).GetName();
    const std::string second = gArchive.GetMember(firstHeat[1]->GetMemberNumber()).GetName();

    // The winner's laps and time on the Drivers screen's times page.
    Show(DriversScr);
    Type(DriversScr, "SearchEdit", QString::fromStdString(winner));
    auto* times = Find<TVantrelStringGrid>(DriversScr, "TimesGrid");
    EXPECT_EQ(times->Cell(0, 1), "Round 1");
    EXPECT_EQ(times->Cell(1, 1), "6");
    EXPECT_EQ(times->Cell(2, 1), "60.00");

    // The first heat's result printed on a printer writing a PDF, and saved as a web page and CSV.
    Show(ResultsScr);
    auto* report = Find<QComboBox>(ResultsScr, "ResultTypeBox");
    report->setCurrentIndex(report->findText("Heat Result"));
    Find<QLineEdit>(ResultsScr, "RaceEdit")->setText("1");
    Find<QLineEdit>(ResultsScr, "RoundEdit")->setText("1");
    PdfOutput pdf(home.File("heat.pdf"));
    gSettings.SetPrinterName("Test PDF");
    gResultsOutput.GetPrinter().SetJobSource(&pdf.Source());
    Click(ResultsScr, "PrintBtn");
    gResultsOutput.GetPrinter().SetJobSource(nullptr);
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    const std::string printed = pdf.Text();
    ASSERT_NE(printed.find(winner), std::string::npos) << printed;
    EXPECT_LT(printed.find(winner), printed.find(second));
    for (const auto& [button, file] : {std::pair{"HTMLBtn", "heat.html"}, std::pair{"CSVButton", "heat.csv"}}) {
        chooser.answers = {home.File(file)};
        Click(ResultsScr, button);
        const std::string written = FileText(home.File(file));
        ASSERT_NE(written.find(winner), std::string::npos) << file;
        EXPECT_LT(written.find(winner), written.find(second)) << file;
    }
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
}

}  // namespace
