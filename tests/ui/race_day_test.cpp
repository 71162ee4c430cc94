#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "display/DisplayManager.h"
#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/SystemDevices.h"
#include "runtime/system/PerformanceInfo.h"
#include "runtime/system/SystemInfo.h"
#include "support/AmbRcSimulator.h"
#include "support/CarLaps.h"
#include "support/Gate.h"
#include "support/HandClock.h"
#include "support/MainWindowRun.h"
#include "support/PaperChecks.h"
#include "support/PdfOutput.h"
#include "support/PrintServerOverride.h"
#include "support/PrivateCupsSuite.h"
#include "support/RaceWindowRun.h"
#include "support/ScreenFixture.h"
#include "support/StateWait.h"
#include "timing/support/DecoderWaits.h"
#include "timing/race/RaceTimer.h"
#include "ui/championship/TChampPointsScr.h"
#include "ui/drivers/TDriversScr.h"
#include "ui/kit/VantrelStringGrid.h"
#include "ui/main/StatusPanel.h"
#include "ui/meeting/TMeetingScr.h"
#include "ui/race/TLamp.h"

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
        run = std::make_unique<RaceWindowRun>(AnsweringDecoderWaits());
        run->window->resize(1024, 768);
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return CarLaps(member) != before; }, cStateWait.count())) << member << " at " << second;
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
    // Counts the heat down, races it and ends it: two cars, or as many as asked, once every car has
    // finished, or by the operator's Stop at that race second (the test answers its question). Each
    // car's crossings, as they were sent, go into crossings; the cars of the members sitting out send
    // none.
    void EndHeat(uint8_t race, uint32_t cars, std::optional<uint32_t> stopAt,
                 std::vector<std::vector<uint32_t>>& crossings, const std::vector<uint16_t>& sittingOut = {})
    {
        std::vector<Driver*> drivers;
        gMeeting.GetRaceDrivers(drivers, race);
        ASSERT_EQ(drivers.size(), cars);
        while (gRaceTimer.GetState() != RaceTimerState_RaceInProgress)
            if (!hand->NextTick()) {
                // A countdown whose clock stopped has shown why in a box.
                MainWindowRun::Settle();
                FAIL() << "countdown of race " << int(race) << ": " << NoBoxes();
            }
        uint32_t last = 0;
        for (uint32_t car = 0; car < cars; ++car) {
            crossings.push_back(SitsOut(drivers[car], sittingOut) ? std::vector<uint32_t>{} : Crossings(race, car));
            if (!crossings.back().empty())
                last = std::max(last, crossings.back().back());
        }
        if (stopAt) {
            last = *stopAt;
            for (std::vector<uint32_t>& car : crossings)
                std::erase_if(car, [last](uint32_t second) { return second > last; });
        }
        for (uint32_t second = 0; second <= last; ++second) {
            for (uint32_t car = 0; car < cars; ++car)
                if (std::find(crossings[car].begin(), crossings[car].end(), second) != crossings[car].end())
                    Pass(drivers[car]->GetMemberNumber(), second);
            if (second < last) {
                ASSERT_TRUE(hand->NextTick()) << "race " << int(race) << " at " << second;
            }
        }
        if (stopAt)
            Click(RaceScr, "StopBtn");
        // The end of the heat is handed to the user-interface thread.
        ASSERT_TRUE(QTest::qWaitFor([] { return !IsRacing(); }, cStateWait.count()));
    }
    static bool SitsOut(const Driver* driver, const std::vector<uint16_t>& sittingOut)
    {
        return std::find(sittingOut.begin(), sittingOut.end(), driver->GetMemberNumber()) != sittingOut.end();
    }
    static bool IsRacing()
    {
        const RaceTimerState state = gRaceTimer.GetState();
        return state == RaceTimerState_RaceInProgress || state == RaceTimerState_RaceFinishing;
    }
    // The heat ended as EndHeat ends it, what its end posted drawn, and every car's result stored;
    // the members sitting out keep the results they held.
    void RunHeat(uint8_t race, uint32_t cars = 2, std::optional<uint32_t> stopAt = std::nullopt,
                 const std::vector<uint16_t>& sittingOut = {})
    {
        const std::vector<Driver*> drivers = DriversOf(race);
        const uint8_t round = gMeeting.GetCurrentMeetingRound();
        const auto held = Results(drivers, round);
        std::vector<std::vector<uint32_t>> crossings;
        ASSERT_NO_FATAL_FAILURE(EndHeat(race, cars, stopAt, crossings, sittingOut));
        // What the end posted, drawn; a box of the end of a phase comes behind the drawing.
        ASSERT_TRUE(gDisplayManager.WaitForQueue(cStateWait));
        MainWindowRun::Settle();
        // A heat's staggered start times each car from its first crossing, a final's grid start from the signal.
        const bool final = gMeeting.GetPhase() == MeetingPhase_Finals;
        for (uint32_t car = 0; car < cars; ++car) {
            const RaceResult& result = drivers[car]->GetRoundResult(round);
            if (crossings[car].empty()) {
                EXPECT_EQ((std::pair<uint16_t, uint32_t>(result.GetLaps(), result.GetTime())), held[car]) << int(race) << " " << car;
                continue;
            }
            EXPECT_EQ(result.GetLaps(), crossings[car].size() - 1) << int(race) << " " << car;
            EXPECT_EQ(result.GetTime(), (crossings[car].back() - (final ? 0 : crossings[car].front())) * 100)
                << int(race);
        }
    }

    // The archive: two classes and six members with their transponders and crystals, saved.
    void MakeArchive()
    {
        Show(ArchiveScr);
        Click(ArchiveScr, "NewArchiveBtn");
        MainWindowRun::Settle();
        ASSERT_TRUE(gArchive.IsLoaded());
        TypeCell(ArchiveScr, "ClassesGrid", 0, 0, "Touring");
        TypeCell(ArchiveScr, "ClassesGrid", 1, 0, "Buggy");
        EXPECT_STREQ(gArchive.GetClass(1).GetText(), "Buggy");
        for (const NewMember& member : cClub)
            AddMember(member);
        ASSERT_EQ(gArchive.GetMemberCount(), 6) << NoBoxes();
        EXPECT_STREQ(gArchive.GetMember(6).GetName(), "Fred Black");
        EXPECT_EQ(gArchive.GetMember(6).GetClass(), 1);
        EXPECT_EQ(gArchive.GetMember(6).GetTransponder(), 3000006u);
        EXPECT_EQ(gArchive.GetMember(6).GetCrystals(), (std::vector<uint8_t>{3}));
        chooser.answers = {archivePath};
        Click(ArchiveScr, "SaveArchiveBtn");
        ASSERT_FALSE(gArchive.IsModified()) << NoBoxes();
        ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    }
    // A member added on the archive screen.
    void AddMember(const NewMember& member)
    {
        Show(ArchiveScr);
        Click(ArchiveScr, "NewMemberBtn");
        auto* name = Find<QLineEdit>(ArchiveScr, "NameEdit");
        name->setFocus();
        QTest::keyClicks(name, member.name);
        Find<QComboBox>(ArchiveScr, "ClassBox")->setCurrentIndex(member.classIndex);
        Type(ArchiveScr, "TrEdit", member.transponder);
        Type(ArchiveScr, "CrystalEdit", member.crystal);
        Click(ArchiveScr, "AddMemberBtn");
    }
    // The meeting on that archive, saved unless asked not to: no finals unless asked for, one-minute
    // heats 45 s apart, 5 s the shortest lap, 30 s to finish the last.
    void MakeMeeting(int qualifyingRounds, bool saved = true, int finalRounds = 0)
    {
        Show(MeetingScr);
        Click(MeetingScr, "NewMeetingBtn");
        MainWindowRun::Settle();
        ASSERT_TRUE(gMeeting.IsLoaded());
        chooser.answers = {archivePath};
        Click(MeetingScr, "SelectArchiveBtn");
        ASSERT_EQ(gArchive.GetMemberCount(), 6) << NoBoxes();
        Type(MeetingScr, "DescriptionEdit", "club day");
        Type(MeetingScr, "QualRoundsEdit", QString::number(qualifyingRounds));
        Type(MeetingScr, "FinalRoundsEdit", QString::number(finalRounds));
        for (int row : {0, 1}) {
            TypeCell(MeetingScr, "ClassesGrid", row, 1, "1m");
            TypeCell(MeetingScr, "ClassesGrid", row, 2, "45s");
            TypeCell(MeetingScr, "ClassesGrid", row, 3, "5");
            TypeCell(MeetingScr, "ClassesGrid", row, 4, "30");
        }
        ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
        ASSERT_EQ(gMeeting.GetQualifyingRounds(), qualifyingRounds);
        ASSERT_EQ(gMeeting.GetFinalRounds(), finalRounds);
        ASSERT_EQ(gMeeting.GetClassTiming(1).GetHeatLength().GetSeconds(), 60u);
        ASSERT_EQ(gMeeting.GetClassTiming(1).GetRaceGap(), 45);
        if (!saved)
            return;
        chooser.answers = {home.File("club.kmt")};
        Click(MeetingScr, "SaveMeetingBtn");
        ASSERT_FALSE(gMeeting.IsModified()) << NoBoxes();
        ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    }
    // Every member booked and the heats sorted.
    void BookAndSort()
    {
        for (const NewMember& member : cClub)
            Book(member.name);
        ASSERT_EQ(gMeeting.GetNoOfDrivers(), 6) << NoBoxes();
        ASSERT_NO_FATAL_FAILURE(SortHeats());
    }
    // The member of that name found and booked from the drivers screen's list page.
    void Book(const char* name)
    {
        Show(DriversScr);
        Click(DriversScr, "ListButton");
        Type(DriversScr, "SearchEdit", name);
        Click(DriversScr, "BookInBtn");
    }
    void Unbook(const char* name)
    {
        Show(DriversScr);
        Click(DriversScr, "ListButton");
        Type(DriversScr, "SearchEdit", name);
        Click(DriversScr, "UnbookBtn");
    }
    // Sort Races on the drivers screen, the classes of the sort dialog's first rows in heats of the sizes given;
    // `beforeOk` runs last in the dialog.
    void SortRaces(const std::vector<const char*>& heatSizes, const std::function<void()>& beforeOk = {})
    {
        Show(DriversScr);
        WhenModal([&](QWidget* sortDialog) {
            for (int row = 0; row < static_cast<int>(heatSizes.size()); ++row) {
                QLineEdit* editor = OpenCellEditor(Find<QTableWidget>(sortDialog, "ClassesGrid"), row, 4);
                ASSERT_NE(editor, nullptr);
                editor->setFocus();
                editor->selectAll();
                QTest::keyClicks(editor, heatSizes[row]);
                QTest::keyClick(editor, Qt::Key_Return);
            }
            if (beforeOk)
                beforeOk();
            Click(sortDialog, "OKBtn");
        });
        Click(DriversScr, "SortRacesBtn");
    }
    // The Touring four in heats of two, the Buggy two in one, with no crystal shared in a heat.
    void SortHeats()
    {
        SortRaces({"2"});
        ASSERT_EQ(gMeeting.GetNoOfRaces(), 3) << NoBoxes();
        for (uint8_t race = 0; race < 3; ++race) {
            std::vector<Driver*> inRace;
            gMeeting.GetRaceDrivers(inRace, race);
            ASSERT_EQ(inRace.size(), 2u) << int(race);
            EXPECT_NE(inRace[0]->GetCrystal(), inRace[1]->GetCrystal()) << int(race);
        }
    }
    // The season's championship: five rounds, 10 points for the first of each class.
    void MakeChampionship()
    {
        Show(ChampScr);
        Click(ChampScr, "CreateChampBtn");
        MainWindowRun::Settle();
        Type(ChampScr, "RoundsEdit", "5");
        for (int row : {0, 1})
            TypeCell(ChampScr, "TablesGrid", row, 1, "10");
        ASSERT_EQ(gChampionship.GetNoOfRounds(), 5) << NoBoxes();
        ASSERT_EQ(gChampionship.GetClassTable(1).GetNoOfPoints(), 10) << NoBoxes();
    }
    // The decoder: an AMBrc on COM1.
    void ChooseDecoder()
    {
        Show(SettingsScr);
        Choose(SettingsScr, "LapCounterTypeBox", LapCounterType_AMBrc);
        Choose(SettingsScr, "PortBox", 1);
        ASSERT_EQ(gSettings.GetLapCounterType(), LapCounterType_AMBrc);
        ASSERT_EQ(gSettings.GetLapCounterPort(), 1);
        ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    }
    // Go on the race screen, then every heat of every round counted down, timed and stored in turn,
    // until the meeting is over.
    void RunMeeting()
    {
        Show(RaceScr);
        Click(RaceScr, "StartBtn");
        for (int round = 0; round < gMeeting.GetQualifyingRounds(); ++round)
            for (uint8_t race = 0; race < 3; ++race)
                ASSERT_NO_FATAL_FAILURE(RunHeat(race)) << "round " << round;
        EXPECT_EQ(BoxTexts(),
                  (std::vector<std::string>{"The Meeting is now over.\nSave all files before you close Vantrel."}));
        presenter.Clear();
    }

    // A club day of one round ready to time: the archive, the meeting (with its final legs), everyone
    // booked, the heats sorted and the decoder chosen; the season's championship when asked for.
    void MakeOneRoundDay(int finalRounds = 0, bool championship = false)
    {
        ASSERT_NO_FATAL_FAILURE(MakeArchive());
        ASSERT_NO_FATAL_FAILURE(MakeMeeting(1, true, finalRounds));
        ASSERT_NO_FATAL_FAILURE(BookAndSort());
        ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
        if (championship) {
            ASSERT_NO_FATAL_FAILURE(MakeChampionship());
        }
    }
    // The countdown of the next heat stopped on the race screen.
    void StopCountdown()
    {
        Click(RaceScr, "StopBtn");
        ASSERT_EQ(gRaceTimer.GetState(), RaceTimerState_Paused) << NoBoxes();
    }
    // Started from the race screen, the heats run in turn (each race with its number of cars), the last
    // ending the meeting; every driver then holds a result of the round.
    void RunToTheEnd(const std::vector<std::pair<uint8_t, uint32_t>>& heats)
    {
        Show(RaceScr);
        Click(RaceScr, "StartBtn");
        for (const auto& [race, cars] : heats)
            ASSERT_NO_FATAL_FAILURE(RunHeat(race, cars));
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The Meeting is now over.\nSave all files before you close Vantrel."}));
        for (uint16_t driver = 0; driver < gMeeting.GetNoOfDrivers(); ++driver)
            EXPECT_GT(gMeeting.GetDriverByIndex(driver).GetRoundResult(0).GetLaps(), 0) << driver;
    }
    // What the operator saw of Reorder Races and left in it.
    struct Reordered {
        int selectedOnShowing = -1;
        std::vector<int> greyed;  // the rows of races fixed in their places
        std::vector<int> listed;  // the races in the list's order, as the operator left it
        bool operator==(const Reordered&) const = default;
        friend void PrintTo(const Reordered& seen, std::ostream* out)
        {
            *out << "selected " << seen.selectedOnShowing << ", greyed " << testing::PrintToString(seen.greyed)
                 << ", listed " << testing::PrintToString(seen.listed);
        }
    };
    struct Move {
        int row;  // selected first
        int delta;  // -1 the up button, 1 the down button
    };
    // Reorder Races from the drivers screen, the moves made in turn, then OK.
    Reordered ReorderRaces(const std::vector<Move>& moves)
    {
        Show(DriversScr);
        Reordered seen;
        WhenModal([&](QWidget* dialog) {
            auto* list = Find<QListWidget>(dialog, "RaceOrderList");
            seen.selectedOnShowing = list->currentRow();
            for (int row = 0; row < list->count(); ++row)
                if (!(list->item(row)->flags() & Qt::ItemIsEnabled))
                    seen.greyed.push_back(row);
            for (const Move& move : moves) {
                list->setCurrentRow(move.row);
                Click(dialog, move.delta < 0 ? "MoveRaceUpBtn" : "MoveRaceDownBtn");
            }
            for (int row = 0; row < list->count(); ++row)
                seen.listed.push_back(list->item(row)->data(Qt::UserRole).toInt());
            Click(dialog, "OKBtn");
        });
        MenuAction(Find<QToolButton>(DriversScr, "SortRacesBtn"), "Reorder Races")->trigger();
        return seen;
    }
    // Each driver's laps and time in the round.
    static std::vector<std::pair<uint16_t, uint32_t>> Results(const std::vector<Driver*>& drivers, uint8_t round)
    {
        std::vector<std::pair<uint16_t, uint32_t>> results;
        for (Driver* driver : drivers)
            results.emplace_back(driver->GetRoundResult(round).GetLaps(), driver->GetRoundResult(round).GetTime());
        return results;
    }
    static std::vector<Driver*> DriversOf(uint8_t race)
    {
        std::vector<Driver*> drivers;
        gMeeting.GetRaceDrivers(drivers, race);
        return drivers;
    }
    static std::vector<uint16_t> MembersOf(uint8_t race)
    {
        std::vector<uint16_t> numbers;
        for (Driver* driver : DriversOf(race))
            numbers.push_back(driver->GetMemberNumber());
        return numbers;
    }

    // Touring in heats of two and Buggy in heats of one: Carl and Dave, Alan and Bob, Fred, Eric.
    void MakeFourHeatDay(int qualifyingRounds)
    {
        ASSERT_NO_FATAL_FAILURE(MakeArchive());
        ASSERT_NO_FATAL_FAILURE(MakeMeeting(qualifyingRounds));
        for (const NewMember& member : cClub)
            Book(member.name);
        SortRaces({"2", "1"});
        ASSERT_EQ(gMeeting.GetNoOfRaces(), 4) << NoBoxes();
        ASSERT_EQ((std::vector<std::vector<uint16_t>>{MembersOf(0), MembersOf(1), MembersOf(2), MembersOf(3)}),
                  (std::vector<std::vector<uint16_t>>{{3, 4}, {1, 2}, {6}, {5}}));
        ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    }
    // The race select dialog of the race screen, heat and round counted from 1, the countdown stopped.
    void SelectRace(int heat, int round)
    {
        Show(RaceScr);
        WhenModal([&](QWidget* select) {
            Find<QLineEdit>(select, "RaceNoEdit")->setText(QString::number(heat));
            Find<QLineEdit>(select, "RoundNoEdit")->setText(QString::number(round));
            Click(select, "OkBtn");
        });
        Find<QAction>(RaceScr, "RaceRoundMenuItem")->trigger();
        ASSERT_EQ(gMeeting.GetCurrentRace(), heat - 1) << NoBoxes();
        ASSERT_EQ(gMeeting.GetCurrentRound(), round - 1) << NoBoxes();
    }
    // The race select of a heat already run: No keeps the dialog and the next race, Yes chooses it.
    void SelectAgain(int heat)
    {
        Show(RaceScr);
        const uint8_t next = gMeeting.GetCurrentRace();
        WhenModal([&](QWidget* select) {
            Find<QLineEdit>(select, "RaceNoEdit")->setText(QString::number(heat));
            presenter.QueueAnswers({cMessageNo});
            Click(select, "OkBtn");
            EXPECT_TRUE(select->isVisible());
            EXPECT_EQ(gMeeting.GetCurrentRace(), next);
            presenter.QueueAnswers({cMessageYes});
            Click(select, "OkBtn");
        });
        Find<QAction>(RaceScr, "RaceRoundMenuItem")->trigger();
        const std::string asked = "Race " + std::to_string(heat) +
                                  " has already been run in this round.\nRun it again? A lap made in it replaces its "
                                  "driver's result; a car that makes none keeps it.";
        ASSERT_EQ(BoxTexts(), (std::vector<std::string>{asked, asked}));
        EXPECT_EQ(Boxes()[0].caption, "Confirm");
        EXPECT_EQ(Boxes()[0].buttons, MessageButtons_YesNo);
        EXPECT_EQ(Boxes()[0].icon, MessageIcon_Question);
        EXPECT_EQ(gMeeting.GetCurrentRace(), heat - 1);
        presenter.Clear();
    }
    // The member's number typed into the race table page's cell of that heat and car, from 1.
    void MoveOnRaceTable(uint16_t member, int heat, int car)
    {
        Show(DriversScr);
        Click(DriversScr, "RaceTableBtn");
        QLineEdit* editor =
            TypeIntoCell(Find<QTableWidget>(DriversScr, "RaceGrid"), car - 1, heat - 1, QString::number(member));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(gMeeting.GetDriver(member).GetRace(), heat - 1) << NoBoxes();
    }
    // Go, then every heat the program offers next, in turn, until a box ends the phase or `heats` have
    // run; gives the members of each heat as it ran.
    std::vector<std::vector<uint16_t>> RunOfferedHeats(size_t heats = 20)
    {
        Show(RaceScr);
        Click(RaceScr, "StartBtn");
        std::vector<std::vector<uint16_t>> ran;
        while (BoxTexts().empty() && ran.size() < heats) {
            const uint8_t race = gMeeting.GetCurrentRace();
            ran.push_back(MembersOf(race));
            RunHeat(race, static_cast<uint32_t>(ran.back().size()));
            if (testing::Test::HasFatalFailure())
                break;
        }
        return ran;
    }

    std::string NoBoxes() const { return BoxTexts().empty() ? std::string() : BoxTexts().front(); }
    // The drivers of the race screen's cars grid, as drawn.
    static std::vector<std::string> CarsShown()
    {
        auto* cars = Find<TVantrelStringGrid>(RaceScr, "CarsGrid");
        std::vector<std::string> names;
        for (int row = 1; row < cars->RowCount() && !cars->Cell(2, row).isEmpty(); ++row)
            names.push_back(cars->Cell(2, row).toStdString());
        return names;
    }

    AmbRcSimulator decoder;
    std::unique_ptr<HandClock> hand = std::make_unique<HandClock>(gRaceTimer.GetClock());
    std::unique_ptr<RaceWindowRun> run;
    ScriptedChooser chooser;
    const std::string archivePath = home.File("club.kar");
};

TEST_F(RaceDay, FromANewArchiveToPrintedResultsAndChampionshipPoints)
{
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(1));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    ASSERT_NO_FATAL_FAILURE(RunMeeting());

    // The season's championship: five rounds, 10 points for the first of each class; the meeting's
    // points added as round 1 rank the Touring drivers as their qualifying results do.
    ASSERT_NO_FATAL_FAILURE(MakeChampionship());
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

// A meeting made with New and never saved has no file, so no heat's end can save its results: the status
// bar says so after the heat's printout and through the next countdown, until the meeting is saved.
TEST_F(RaceDay, AMeetingWithoutAFileSaysItsResultsAreNotSavedUntilItIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(2, false));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    gSettings.SetPrinterName(cPdfFilePrinter);
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    ASSERT_NO_FATAL_FAILURE(RunHeat(0));
    ASSERT_TRUE(std::filesystem::exists(std::string(gSettings.GetDataDirectory()) + "Heat 1 - Round 1.pdf"));
    const std::string notice = "Couldn't save the results! The Meeting has no file: please save it.";
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), notice);

    // Thirty seconds before the next heat its race is selected and the status texts emptied.
    const auto raceNo = [] { return Find<QLabel>(RaceScr, "RaceNoLabel")->text(); };
    while (gRaceTimer.GetState() != RaceTimerState_CountdownCon)
        ASSERT_TRUE(hand->NextTick());
    ASSERT_TRUE(QTest::qWaitFor([&] { return raceNo() == "2 of 3"; }, cStateWait.count())) << raceNo().toStdString();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), notice);

    chooser.answers = {home.File("club.kmt")};
    Click(RaceScr, "SaveAllBtn");
    ASSERT_FALSE(gMeeting.IsModified()) << NoBoxes();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), "");
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
}

// No printer chosen, and a meeting never saved: after the heat the status bar says that its printout
// failed for want of a printer and where one is chosen, whole at the window's own size, and from the
// next race's selection that its results are not saved.
TEST_F(RaceDay, APrintoutFailureInAMeetingWithoutAFileIsShownBeforeTheUnsavedResults)
{
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(2, false));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    ASSERT_NO_FATAL_FAILURE(RunHeat(0));
    const std::string failed = "Automatic printout failed: No printer chosen (Settings screen, \"Printing\" tab).";
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), failed);
    MainWindowRun::Settle();
    ASSERT_EQ(run->window->size(), QSize(800, 600));
    EXPECT_EQ(Find<StatusPanel>(run->window, "StatusPanel")->ShownText().toStdString(), failed);

    const auto raceNo = [] { return Find<QLabel>(RaceScr, "RaceNoLabel")->text(); };
    while (gRaceTimer.GetState() != RaceTimerState_CountdownCon)
        ASSERT_TRUE(hand->NextTick());
    ASSERT_TRUE(QTest::qWaitFor([&] { return raceNo() == "2 of 3"; }, cStateWait.count())) << raceNo().toStdString();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(),
              "Couldn't save the results! The Meeting has no file: please save it.");
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
}

// A folder stands where the personal bests' file goes: the end of the meeting says in the status bar
// that they are not saved, and PBs > Add Results saves them once the way is clear, and with them
// takes that text away.
TEST_F(RaceDay, PersonalBestsNotSavedAtTheMeetingsEndAreToldInTheStatusBar)
{
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(1));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    gSettings.SetPrinterName(cPdfFilePrinter);
    const std::string store = gSettings.GetPersonalBestsFileName();
    std::filesystem::create_directories(store);
    ASSERT_NO_FATAL_FAILURE(RunMeeting());
    const std::string said = "Personal bests not saved: Could not save to '" + store +
                             "'. File may be read-only or on a write-protected disk.";
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), said.substr(0, TMainDlg::cStatusTextSize - 1));

    std::filesystem::remove(store);
    Show(PersonalBestScr);
    Click(PersonalBestScr, "AddResultsBtn");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Results added from current meeting"});
    CPersonalBestManager stored;
    stored.Load(store.c_str());
    EXPECT_EQ(stored.GetResults().size(), cClub.size());
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), "");
}

// The club's template, the entries from a driver list, the heats sorted in the same run: the race screen
// shows the first heat, as after a load.
TEST_F(RaceDay, AfterASortTheRaceScreenShowsTheFirstHeat)
{
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(1));
    const std::string clubTemplate = home.File("club.ktp");
    chooser.answers = {clubTemplate};
    MenuAction(Find<QToolButton>(MeetingScr, "TemplateBtn"), "Save as Template")->trigger();
    chooser.answers = {clubTemplate};
    MenuAction(Find<QToolButton>(MeetingScr, "TemplateBtn"), "New from &Template")->trigger();
    ASSERT_TRUE(gMeeting.IsLoaded()) << NoBoxes();
    ASSERT_EQ(gMeeting.GetNoOfDrivers(), 0);
    const std::string entries = home.File("entries.csv");
    std::string list = "\"Name\",\"Class Number\",\"Entry Desc\"\n";
    for (const NewMember& member : cClub)
        list += std::string("\"") + member.name + "\",\"" + std::to_string(member.classIndex + 1) + "\",\"entry\"\n";
    std::ofstream(entries, std::ios::binary) << list;
    chooser.answers = {entries};
    Click(MeetingScr, "LoadMeetingBtn");
    ASSERT_EQ(gMeeting.GetNoOfDrivers(), 6) << NoBoxes();
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    ASSERT_NO_FATAL_FAILURE(SortHeats());

    Show(RaceScr);
    const auto label = [](const char* name) { return Find<QLabel>(RaceScr, name)->text().toStdString(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("RaceNoLabel") == "1 of 3"; }, cStateWait.count())) << label("RaceNoLabel");
    std::vector<Driver*> firstHeat;
    gMeeting.GetRaceDrivers(firstHeat, 0);
    ASSERT_EQ(firstHeat.size(), 2u);
    const uint8_t heatClass = gArchive.GetMember(firstHeat[0]->GetMemberNumber()).GetClass();
    EXPECT_EQ(label("ClassLabel"), gArchive.GetClassName(heatClass));
    EXPECT_EQ(label("RoundNoLabel"), "1 of 1");
    EXPECT_EQ(label("LengthLabel"), "1m");
    EXPECT_EQ(label("StartOrderLabel"), "1 - 2");
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();

    // The second heat runs first: the race screen shows its drivers, not those it showed before.
    std::vector<Driver*> secondHeat;
    gMeeting.GetRaceDrivers(secondHeat, 1);
    const QString secondHeatFirstName = gArchive.GetMember(secondHeat[0]->GetMemberNumber()).GetName();
    Show(DriversScr);
    WhenModal([&](QWidget* reorderDialog) {
        Find<QListWidget>(reorderDialog, "RaceOrderList")->setCurrentRow(1);
        Click(reorderDialog, "MoveRaceUpBtn");
        Click(reorderDialog, "OKBtn");
    });
    MenuAction(Find<QToolButton>(DriversScr, "SortRacesBtn"), "Reorder Races")->trigger();
    Show(RaceScr);
    auto* cars = Find<TVantrelStringGrid>(RaceScr, "CarsGrid");
    EXPECT_TRUE(QTest::qWaitFor([&] { return cars->Cell(2, 1) == secondHeatFirstName; }, cStateWait.count())) << cars->Cell(2, 1).toStdString();
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
}

// The first heat has run and the next countdown is stopped: Reorder Races moves only the heats still to
// run. The last heat runs next, then the second; the first never runs again and keeps its results.
TEST_F(RaceDay, ReorderRacesInARoundThatHasBegunRunsEveryHeatOnce)
{
    ASSERT_NO_FATAL_FAILURE(MakeOneRoundDay());
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    ASSERT_NO_FATAL_FAILURE(RunHeat(0));
    const std::vector<Driver*> firstHeat = DriversOf(0), lastHeat = DriversOf(2);
    const auto firstResults = Results(firstHeat, 0);
    ASSERT_NO_FATAL_FAILURE(StopCountdown());

    // The operator puts the last heat up to run next, and then tries to put it before the heat already run.
    EXPECT_EQ(ReorderRaces({{2, -1}, {1, -1}}), (Reordered{1, {0}, {0, 2, 1}}));
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    EXPECT_EQ(gMeeting.GetCurrentRace(), 1);
    for (Driver* driver : lastHeat)
        EXPECT_EQ(driver->GetRace(), 1);

    ASSERT_NO_FATAL_FAILURE(RunToTheEnd({{1, 2}, {2, 2}}));
    for (Driver* driver : firstHeat)
        EXPECT_EQ(driver->GetRace(), 0);
    EXPECT_EQ(Results(firstHeat, 0), firstResults);
}

// A late entry mid-round: the first heat (Carl and Dave) has run when Gary is booked and the heats are
// sorted again, Touring in heats of two. Gary's heat of one comes first and is the next race; the second
// holds Carl and Dave, who have both raced. Only that heat is fixed: the operator brings the Buggy heat
// up to run first, past it, and every heat not yet run then runs once, Gary's among them.
TEST_F(RaceDay, ALateEntryBookedMidRoundIsBroughtIntoTheRoundByReorderRaces)
{
    ASSERT_NO_FATAL_FAILURE(MakeOneRoundDay());
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    ASSERT_NO_FATAL_FAILURE(RunHeat(0));
    const std::vector<Driver*> firstHeat = DriversOf(0);
    const auto firstResults = Results(firstHeat, 0);
    ASSERT_NO_FATAL_FAILURE(StopCountdown());

    AddMember({"Gary White", 0, "3000007", "685"});
    ASSERT_EQ(gArchive.GetMemberCount(), 7) << NoBoxes();
    Book("Gary White");
    ASSERT_TRUE(gMeeting.IsDriverBooked(7)) << NoBoxes();
    Show(DriversScr);
    presenter.QueueAnswers({cMessageNo});  // "No = Re-sort Heats."
    WhenModal([&](QWidget* sortDialog) { Click(sortDialog, "OKBtn"); });
    Click(DriversScr, "SortRacesBtn");
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].substr(0, 27), "Qualifying is not complete.");
    presenter.Clear();
    ASSERT_EQ(gMeeting.GetNoOfRaces(), 4);
    ASSERT_EQ(MembersOf(0), (std::vector<uint16_t>{7}));
    ASSERT_EQ(MembersOf(1), (std::vector<uint16_t>{3, 4}));
    ASSERT_EQ(MembersOf(2), (std::vector<uint16_t>{1, 2}));
    ASSERT_EQ(MembersOf(3), (std::vector<uint16_t>{5, 6}));
    ASSERT_EQ(gMeeting.GetCurrentRace(), 0);

    EXPECT_EQ(ReorderRaces({{3, -1}, {2, -1}}), (Reordered{0, {1}, {3, 1, 0, 2}}));
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    EXPECT_EQ(gMeeting.GetCurrentRace(), 0);

    ASSERT_NO_FATAL_FAILURE(RunToTheEnd({{0, 2}, {2, 1}, {3, 2}}));
    EXPECT_EQ(MembersOf(1), (std::vector<uint16_t>{3, 4}));
    EXPECT_EQ(Results(firstHeat, 0), firstResults);
}

// The race select dialog puts the second heat (Alan and Bob) to run first. It runs, the meeting file is
// loaded again, and Reorder Races fixes only that heat: the last heat is brought up past it to run
// first, and the first heat runs after it; the meeting ends only after both.
TEST_F(RaceDay, AfterTheRaceSelectAndAReloadReorderRacesRunsEveryHeatNotYetRunOnce)
{
    ASSERT_NO_FATAL_FAILURE(MakeOneRoundDay());
    Show(RaceScr);
    WhenModal([&](QWidget* select) {
        Find<QLineEdit>(select, "RaceNoEdit")->setText("2");
        Click(select, "OkBtn");
    });
    Find<QAction>(RaceScr, "RaceRoundMenuItem")->trigger();
    ASSERT_EQ(gMeeting.GetCurrentRace(), 1) << NoBoxes();
    Click(RaceScr, "StartBtn");
    ASSERT_NO_FATAL_FAILURE(RunHeat(1));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    ASSERT_FALSE(gMeeting.IsModified());

    Show(MeetingScr);
    chooser.answers = {home.File("club.kmt")};
    Click(MeetingScr, "LoadMeetingBtn");
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    ASSERT_EQ(gMeeting.GetCurrentRace(), 2);
    const std::vector<Driver*> selectedHeat = DriversOf(1), lastHeat = DriversOf(2);
    const auto selectedResults = Results(selectedHeat, 0);

    EXPECT_EQ(ReorderRaces({{2, -1}}), (Reordered{0, {1}, {2, 1, 0}}));
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    EXPECT_EQ(gMeeting.GetCurrentRace(), 0);
    for (Driver* driver : lastHeat)
        EXPECT_EQ(driver->GetRace(), 0);

    ASSERT_NO_FATAL_FAILURE(RunToTheEnd({{0, 2}, {2, 2}}));
    EXPECT_EQ(Results(selectedHeat, 0), selectedResults);
}

using Heats = std::vector<std::vector<uint16_t>>;
const std::string cMeetingOver = "The Meeting is now over.\nSave all files before you close Vantrel.";

// Carl of the first heat, run, is moved on the race table page into Fred's heat, the third: the second
// heat runs, then the third with Carl in it, then the fourth, and the meeting ends after it.
TEST_F(RaceDay, AHeatADriverWasMovedIntoAfterHisOwnRanStillRunsInItsTurn)
{
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(1));
    EXPECT_EQ(RunOfferedHeats(1), (Heats{{3, 4}}));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    ASSERT_NO_FATAL_FAILURE(MoveOnRaceTable(3, 3, 2));
    EXPECT_EQ(RunOfferedHeats(), (Heats{{1, 2}, {6, 3}, {5}}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cMeetingOver});
}

// Two late entries, Gary and Hugh, booked after two heats have run; "No = Re-sort Heats" sorts the heats
// again, on ability (all equal: in booking order) or at random. Every driver who has not raced in the
// round (Eric, Fred, Gary and Hugh) then races once; no heat of drivers who have all raced runs again,
// and the meeting ends after the last heat to run.
class RaceDayLateEntries : public RaceDay, public testing::WithParamInterface<const char*> {
};

TEST_P(RaceDayLateEntries, SortedIntoARoundBegunEachRaceInItOnce)
{
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(1));
    EXPECT_EQ(RunOfferedHeats(2), (Heats{{3, 4}, {1, 2}}));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    AddMember({"Gary White", 0, "3000007", "685"});
    AddMember({"Hugh Grey", 0, "3000008", "695"});
    Book("Gary White");
    Book("Hugh Grey");
    ASSERT_EQ(gMeeting.GetNoOfDrivers(), 8) << NoBoxes();
    Show(DriversScr);
    presenter.QueueAnswers({cMessageNo});  // "No = Re-sort Heats."
    WhenModal([&](QWidget* sortDialog) {
        Find<QRadioButton>(sortDialog, GetParam())->click();
        Click(sortDialog, "OKBtn");
    });
    Click(DriversScr, "SortRacesBtn");
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts()[0].substr(0, 27), "Qualifying is not complete.");
    presenter.Clear();

    const Heats ran = RunOfferedHeats();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cMeetingOver});
    std::map<uint16_t, int> races;
    for (const std::vector<uint16_t>& heat : ran) {
        EXPECT_TRUE(std::any_of(heat.begin(), heat.end(), [](uint16_t member) { return member > 4; }))
            << "a heat of drivers who had all raced: " << testing::PrintToString(heat);
        for (uint16_t member : heat)
            ++races[member];
    }
    for (uint16_t member = 5; member <= 8; ++member)
        EXPECT_EQ(races[member], 1) << member;
}

INSTANTIATE_TEST_SUITE_P(SortedOn, RaceDayLateEntries, testing::Values("AbilityCheck", "RandomSortCheck"));

// After the first heat, the race select puts Fred's heat (the third) up to run; then Reorder Races
// moves the second heat below it, past the greyed third: Eric's heat runs next, then the second, and
// neither heat already run runs again.
TEST_F(RaceDay, AHeatChosenAheadAndAReorderRunEveryOtherHeatOnce)
{
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(1));
    EXPECT_EQ(RunOfferedHeats(1), (Heats{{3, 4}}));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    ASSERT_NO_FATAL_FAILURE(SelectRace(3, 1));
    EXPECT_EQ(RunOfferedHeats(1), (Heats{{6}}));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    EXPECT_EQ(ReorderRaces({{1, 1}}), (Reordered{1, {0, 2}, {0, 3, 2, 1}}));
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    EXPECT_EQ(RunOfferedHeats(), (Heats{{5}, {1, 2}}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cMeetingOver});
}

// The race select runs a round's last heat first (Eric's class must leave early): the round's first
// heat is next, with no box, and the round goes on heat by heat; the next round begins with its first
// heat. In the meeting's last round the same, and the meeting ends after its last heat to run.
TEST_F(RaceDay, ARoundsLastHeatRunFirstLeavesTheRestOfTheRoundToRun)
{
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(2));
    for (int round : {1, 2}) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(SelectRace(4, round));
        EXPECT_EQ(RunOfferedHeats(4), (Heats{{5}, {3, 4}, {1, 2}, {6}}));
        if (round == 1) {
            EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
            EXPECT_EQ(gMeeting.GetCurrentRace(), 0);
            EXPECT_EQ(gMeeting.GetCurrentRound(), 1);
            ASSERT_NO_FATAL_FAILURE(StopCountdown());
        }
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cMeetingOver});
}

// Heats 3 and 4 of round 1, then heat 1 of round 2, then heats 1 and 2 of round 1, each by the race
// select: round 2 then begins with its second heat, and its first never runs again.
TEST_F(RaceDay, HeatsChosenAcrossTwoRoundsEachRunOnce)
{
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(2));
    ASSERT_NO_FATAL_FAILURE(SelectRace(3, 1));
    EXPECT_EQ(RunOfferedHeats(2), (Heats{{6}, {5}}));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    ASSERT_NO_FATAL_FAILURE(SelectRace(1, 2));
    EXPECT_EQ(RunOfferedHeats(1), (Heats{{3, 4}}));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    ASSERT_NO_FATAL_FAILURE(SelectRace(1, 1));
    EXPECT_EQ(RunOfferedHeats(2), (Heats{{3, 4}, {1, 2}}));
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
    EXPECT_EQ(gMeeting.GetCurrentRace(), 1);
    EXPECT_EQ(gMeeting.GetCurrentRound(), 1);
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    EXPECT_EQ(RunOfferedHeats(), (Heats{{1, 2}, {6}, {5}}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cMeetingOver});
}

// What the race screen shows as each box opens: every car's row by driver, the Stop button, the
// lamps and the clock.
struct RaceScreenShown {
    struct Car {
        std::string car;
        std::string laps;
        std::string time;
    };
    std::map<std::string, Car> cars;
    bool stopEnabled = false;
    QColor lamp;
    std::string clock;
};

class RaceScreenAtEachBox : public RecordingMessagePresenter {
public:
    int Present(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon,
                int defaultAnswer) override
    {
        shown.push_back(Shown());
        return RecordingMessagePresenter::Present(text, caption, buttons, icon, defaultAnswer);
    }

    std::vector<RaceScreenShown> shown;

private:
    static RaceScreenShown Shown()
    {
        RaceScreenShown now;
        auto* grid = RaceScr->findChild<TVantrelStringGrid*>("CarsGrid");
        for (int row = 1; row < grid->RowCount(); ++row)
            if (!grid->Cell(2, row).isEmpty())
                now.cars[grid->Cell(2, row).toStdString()] = {grid->Cell(1, row).toStdString(),
                                                              grid->Cell(3, row).toStdString(),
                                                              grid->Cell(4, row).toStdString()};
        now.stopEnabled = RaceScr->findChild<QToolButton*>("StopBtn")->isEnabled();
        now.lamp = RaceScr->findChild<TLamp*>("Light0")->GetColour();
        now.clock = RaceScr->findChild<QLabel*>("TimeLabelBig")->text().toStdString();
        return now;
    }
};

// The boxes at the end of each phase of a meeting of one qualifying round, in turn; the last heat of
// each phase ends once its cars have finished, or by the operator's Stop at that race second.
struct PhaseEnds {
    const char* name;
    int finalRounds;
    bool championship;
    std::vector<std::string> boxes;
    std::optional<uint32_t> stopAt;
};

class RaceDayPhaseEnds : public RaceDay, public testing::WithParamInterface<PhaseEnds> {
protected:
    RaceDayPhaseEnds()
    {
        SetMessagePresenter(&atEachBox);
        // The finals' grid starts wait out their random delay on the hand clock.
        gRaceTimer.SetSleep([this](int milliseconds) { hand->Move(milliseconds); });
    }
    ~RaceDayPhaseEnds() override
    {
        gRaceTimer.SetSleep([](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); });
        SetMessagePresenter(&presenter);
    }

    // The heat's drivers as they were stored: finished ("F" beside the car), laps and time of the
    // round; the race timer stopped.
    static void ExpectShownAsStored(const RaceScreenShown& shown, uint8_t race, uint8_t meetingRound)
    {
        std::vector<Driver*> drivers;
        gMeeting.GetRaceDrivers(drivers, race);
        ASSERT_EQ(shown.cars.size(), drivers.size());
        for (const Driver* driver : drivers) {
            const std::string name = gArchive.GetMember(driver->GetMemberNumber()).GetName();
            const auto row = shown.cars.find(name);
            ASSERT_NE(row, shown.cars.end()) << name;
            const RaceResult& result = driver->GetRoundResult(meetingRound);
            char time[16];
            snprintf(time, sizeof time, "%u.%02u", result.GetTime() / 100, result.GetTime() % 100);
            EXPECT_EQ(row->second.car, std::to_string(driver->GetCarNo() + 1) + "F") << name;
            EXPECT_EQ(row->second.laps, std::to_string(result.GetLaps())) << name;
            EXPECT_EQ(row->second.time, time) << name;
        }
        EXPECT_FALSE(shown.stopEnabled);
        EXPECT_EQ(shown.lamp, QColor(0xFF, 0x31, 0x31));
        EXPECT_EQ(shown.clock, "00:00");
    }

    RaceScreenAtEachBox atEachBox;
};

// The last heat of qualifying, the last final and the last heat of a meeting without finals, ended by
// its cars or by Stop: each box opens over that heat as it ended and was stored, with its last laps
// and its finish marks.
TEST_P(RaceDayPhaseEnds, EachBoxOpensOverTheLastHeatAsItWasStored)
{
    const PhaseEnds& ends = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeOneRoundDay(ends.finalRounds, ends.championship));
    for (size_t phase = 0; phase < ends.boxes.size(); ++phase) {
        if (phase > 0) {
            ASSERT_NO_FATAL_FAILURE(SortHeats());  // the finals, as a Yes to the first box sorts them
        }
        Show(RaceScr);
        Click(RaceScr, "StartBtn");
        ASSERT_NO_FATAL_FAILURE(RunHeat(0));
        ASSERT_NO_FATAL_FAILURE(RunHeat(1));
        const uint8_t meetingRound = gMeeting.GetCurrentMeetingRound();
        const size_t boxesBefore = atEachBox.GetBoxes().size();
        if (ends.stopAt)
            atEachBox.QueueAnswers({cMessageYes});  // to "Are you sure you want to stop the race?"
        ASSERT_NO_FATAL_FAILURE(RunHeat(2, 2, ends.stopAt));
        ASSERT_EQ(atEachBox.GetBoxes().size(), boxesBefore + (ends.stopAt ? 2 : 1)) << "phase " << phase;
        EXPECT_EQ(atEachBox.GetBoxes().back().text, ends.boxes[phase]);
        ExpectShownAsStored(atEachBox.shown.back(), 2, meetingRound);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , RaceDayPhaseEnds,
    testing::Values(PhaseEnds{"QualifyingThenFinals", 1, true,
                              {"All Heats have now been run.\nDo you wish to sort the Finals?",
                               "All races have now been run.\nDo you wish to update the championship points?"},
                              {}},
                    PhaseEnds{"HeatsOnly", 0, false, {"The Meeting is now over.\nSave all files before you close Vantrel."}, {}},
                    PhaseEnds{"HeatsOnlyStopped", 0, true,
                              {"All races have now been run.\nDo you wish to update the championship points?"}, 31}),
    [](const testing::TestParamInfo<PhaseEnds>& info) { return std::string(info.param.name); });

// Holds the display manager's thread until released, as a spectator display or a heat board that
// answers late does: what is posted meanwhile waits behind it. Released when it goes.
class HeldDisplay {
public:
    HeldDisplay() { gDisplayManager.Post(std::make_unique<Gate>(open.get_future().share())); }
    ~HeldDisplay() { Release(); }
    HeldDisplay(const HeldDisplay&) = delete;
    HeldDisplay& operator=(const HeldDisplay&) = delete;

    void Release()
    {
        if (!std::exchange(released, true))
            open.set_value();
    }

private:
    std::promise<void> open;
    bool released = false;
};

// Which meeting is open: its file and its drivers.
std::string OpenMeeting()
{
    return std::filesystem::path(gMeeting.GetFileName()).filename().string() + " with " +
           std::to_string(gMeeting.GetNoOfDrivers()) + " drivers";
}

// Each box as it opened, with the meeting open then.
class MeetingAtEachBox : public RecordingMessagePresenter {
public:
    int Present(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon,
                int defaultAnswer) override
    {
        shown.push_back(text + " over " + OpenMeeting());
        return RecordingMessagePresenter::Present(text, caption, buttons, icon, defaultAnswer);
    }

    std::vector<std::string> shown;
};

// While it lives, each dialog that opens is noted with the meeting open then, and cancelled.
class DialogsOpened {
public:
    DialogsOpened()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
                opened.push_back(dialog->objectName().toStdString() + " over " + OpenMeeting());
                dialog->reject();
            }
        });
        timer.start(5);
    }

    std::vector<std::string> opened;

private:
    QTimer timer;
};

// The commands that replace the meeting or start a race.
enum class GapCommand { New, NewFromTemplate, Load, Close, Go, ThirtySeconds, TenSeconds, RaceSelect };

// The last heat of a meeting of one qualifying round ends while the display answers late, so its box
// waits behind the display's queue, and the operator gives a command meanwhile.
struct CommandInTheGap {
    const char* name;
    GapCommand command;
    int finalRounds;
    bool championship;
    std::optional<uint32_t> stopAt;  // the operator's Stop at that race second, else the cars finish
    std::string box;
    int answer;
    std::vector<std::string> dialogsOfTheAnswer;  // what the answer opened
};

class RaceDayCommandInTheGap : public RaceDay, public testing::WithParamInterface<CommandInTheGap> {
protected:
    RaceDayCommandInTheGap() { SetMessagePresenter(&atEachBox); }
    ~RaceDayCommandInTheGap() override { SetMessagePresenter(&presenter); }

    void Give(GapCommand command)
    {
        switch (command) {
        case GapCommand::New:
            Show(MeetingScr);
            Click(MeetingScr, "NewMeetingBtn");
            break;
        case GapCommand::NewFromTemplate:
            Show(MeetingScr);
            chooser.answers = {clubTemplate};
            MenuAction(Find<QToolButton>(MeetingScr, "TemplateBtn"), "New from &Template")->trigger();
            break;
        case GapCommand::Load:
            Show(MeetingScr);
            chooser.answers = {otherMeeting};
            Click(MeetingScr, "LoadMeetingBtn");
            break;
        case GapCommand::Close:
            run->window->close();
            break;
        case GapCommand::Go:
            Click(RaceScr, "StartBtn");
            break;
        case GapCommand::ThirtySeconds:
            Click(RaceScr, "StartOrderBtn");
            break;
        case GapCommand::TenSeconds:
            Click(RaceScr, "StartBeepsBtn");
            break;
        case GapCommand::RaceSelect:
            Find<QAction>(RaceScr, "RaceRoundMenuItem")->trigger();
            break;
        }
        MainWindowRun::Settle();
    }

    MeetingAtEachBox atEachBox;
    const std::string clubTemplate = home.File("club.ktp");
    const std::string otherMeeting = home.File("other.kmt");
};

// The box of the race's end opens at the command, over the meeting whose race ended, in the
// command's place: the meeting stays, no race starts, no file or dialog of the command opens, and a
// Yes acts on that meeting. Once the display has caught up, that box is still the only one.
TEST_P(RaceDayCommandInTheGap, TheBoxOfTheRaceEndIsToldForItsMeetingInTheCommandsPlace)
{
    const CommandInTheGap& gap = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(1, true, gap.finalRounds));
    std::filesystem::copy_file(home.File("club.kmt"), otherMeeting);
    chooser.answers = {clubTemplate};
    MenuAction(Find<QToolButton>(MeetingScr, "TemplateBtn"), "Save as Template")->trigger();
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    if (gap.championship) {
        ASSERT_NO_FATAL_FAILURE(MakeChampionship());
    }
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    ASSERT_NO_FATAL_FAILURE(RunHeat(0));
    ASSERT_NO_FATAL_FAILURE(RunHeat(1));

    HeldDisplay display;
    if (gap.stopAt)
        atEachBox.QueueAnswers({cMessageYes});  // to "Are you sure you want to stop the race?"
    std::vector<std::vector<uint32_t>> crossings;
    ASSERT_NO_FATAL_FAILURE(EndHeat(2, 2, gap.stopAt, crossings));
    MainWindowRun::Settle();
    ASSERT_EQ(atEachBox.shown.size(), gap.stopAt ? 1u : 0u) << "the box waits behind the display";
    ASSERT_EQ(gRaceTimer.GetState(), RaceTimerState_Initial);
    const std::string ended = OpenMeeting();
    ASSERT_EQ(ended, "club.kmt with 6 drivers");
    atEachBox.shown.clear();
    if (gap.answer != cMessageOk)
        atEachBox.QueueAnswers({gap.answer});
    const size_t filesAsked = chooser.asked.size();

    std::vector<std::string> answerOpened;
    for (const std::string& dialog : gap.dialogsOfTheAnswer)
        answerOpened.push_back(dialog + " over " + ended);

    DialogsOpened dialogs;
    Give(gap.command);
    EXPECT_EQ(atEachBox.shown, std::vector<std::string>{gap.box + " over " + ended});
    EXPECT_EQ(dialogs.opened, answerOpened);
    EXPECT_EQ(chooser.asked.size(), filesAsked) << "no file chosen";
    EXPECT_EQ(OpenMeeting(), ended);
    EXPECT_TRUE(run->window->isVisible());
    EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_Initial);

    display.Release();
    ASSERT_TRUE(gDisplayManager.WaitForQueue(cStateWait));
    MainWindowRun::Settle();
    EXPECT_EQ(atEachBox.shown, std::vector<std::string>{gap.box + " over " + ended}) << "one box";
    EXPECT_EQ(dialogs.opened, answerOpened);
    EXPECT_EQ(OpenMeeting(), ended);
}

const std::string cSortTheFinals = "All Heats have now been run.\nDo you wish to sort the Finals?";
const std::string cUpdateThePoints = "All races have now been run.\nDo you wish to update the championship points?";

INSTANTIATE_TEST_SUITE_P(
    , RaceDayCommandInTheGap,
    testing::Values(
        CommandInTheGap{"New", GapCommand::New, 0, false, {}, cMeetingOver, cMessageOk, {}},
        CommandInTheGap{"NewAfterStop", GapCommand::New, 0, true, 31, cUpdateThePoints, cMessageYes, {"ChampSelectDlg"}},
        CommandInTheGap{"NewFromTemplate", GapCommand::NewFromTemplate, 1, false, {}, cSortTheFinals, cMessageYes,
                        {"RaceSortDlg"}},
        CommandInTheGap{"Load", GapCommand::Load, 0, true, {}, cUpdateThePoints, cMessageYes, {"ChampSelectDlg"}},
        CommandInTheGap{"Close", GapCommand::Close, 0, false, {}, cMeetingOver, cMessageOk, {}},
        CommandInTheGap{"Go", GapCommand::Go, 0, false, {}, cMeetingOver, cMessageOk, {}},
        CommandInTheGap{"GoAfterStop", GapCommand::Go, 1, false, 31, cSortTheFinals, cMessageNo, {}},
        CommandInTheGap{"ThirtySeconds", GapCommand::ThirtySeconds, 1, false, {}, cSortTheFinals, cMessageNo, {}},
        CommandInTheGap{"TenSeconds", GapCommand::TenSeconds, 0, true, {}, cUpdateThePoints, cMessageNo, {}},
        CommandInTheGap{"RaceSelect", GapCommand::RaceSelect, 0, false, {}, cMeetingOver, cMessageOk, {}}),
    [](const testing::TestParamInfo<CommandInTheGap>& info) { return std::string(info.param.name); });

// Runs what is to happen while the next box is open, then answers it as queued.
class WhileTheBoxIsOpen : public RecordingMessagePresenter {
public:
    int Present(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon,
                int defaultAnswer) override
    {
        if (const std::function<void()> happen = std::exchange(meanwhile, {}))
            happen();
        return RecordingMessagePresenter::Present(text, caption, buttons, icon, defaultAnswer);
    }

    std::function<void()> meanwhile;
};

class RaceDayWhileABoxIsOpen : public RaceDay {
protected:
    RaceDayWhileABoxIsOpen() { SetMessagePresenter(&boxes); }
    ~RaceDayWhileABoxIsOpen() override { SetMessagePresenter(&presenter); }

    WhileTheBoxIsOpen boxes;
};

// Stop asked in the first heat, and the question left open while the heat runs out by itself and the
// next one's countdown begins: the Yes then stops nothing, and that countdown runs on.
TEST_F(RaceDayWhileABoxIsOpen, AStopAnsweredOnceTheHeatHasEndedLeavesTheNextCountdownRunning)
{
    ASSERT_NO_FATAL_FAILURE(MakeOneRoundDay());
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    while (gRaceTimer.GetState() != RaceTimerState_RaceInProgress)
        ASSERT_TRUE(hand->NextTick());
    const std::vector<Driver*> drivers = DriversOf(0);
    for (uint32_t car = 0; car < drivers.size(); ++car)
        ASSERT_NO_FATAL_FAILURE(Pass(drivers[car]->GetMemberNumber(), 1 + car));
    boxes.meanwhile = [&] {
        // Neither car crosses again: the race time runs out, then the last lap's allowance.
        while (IsRacing() && !gRaceTimer.IsRaceEnding())
            ASSERT_TRUE(hand->NextTick());
        ASSERT_TRUE(QTest::qWaitFor([] { return gRaceTimer.GetState() == RaceTimerState_CountdownUncon; }, cStateWait.count()));
    };
    boxes.QueueAnswers({cMessageYes});
    Click(RaceScr, "StopBtn");
    ASSERT_EQ(boxes.GetBoxes().size(), 1u);
    EXPECT_EQ(boxes.GetBoxes()[0].text, "Are you sure you want to stop the race?");
    EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_CountdownUncon);
    EXPECT_EQ(gMeeting.GetCurrentRace(), 1);
    EXPECT_TRUE(hand->NextTick()) << "the countdown's clock runs";
}

// The last heat ends while the display answers late; the first New gives way to the meeting's end
// box, the second makes a new meeting. The last heat's selection and cars, still queued behind the
// display, are of the meeting that went: the race screen shows no race, no car and no error.
TEST_F(RaceDay, ARaceSelectionQueuedForAMeetingThatWentIsNotShownOverTheNewOne)
{
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(1));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    ASSERT_NO_FATAL_FAILURE(RunHeat(0));
    ASSERT_NO_FATAL_FAILURE(RunHeat(1));
    HeldDisplay display;
    std::vector<std::vector<uint32_t>> crossings;
    ASSERT_NO_FATAL_FAILURE(EndHeat(2, 2, {}, crossings));
    MainWindowRun::Settle();
    Show(MeetingScr);
    for (int news = 0; news < 2; ++news) {
        Click(MeetingScr, "NewMeetingBtn");
        MainWindowRun::Settle();
    }
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{cMeetingOver});
    ASSERT_EQ(OpenMeeting(), " with 0 drivers");

    display.Release();
    ASSERT_TRUE(gDisplayManager.WaitForQueue(cStateWait));
    MainWindowRun::Settle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cMeetingOver});
    Show(RaceScr);
    EXPECT_EQ(Find<QLabel>(RaceScr, "ClassLabel")->text(), "None");
    EXPECT_EQ(Find<QLabel>(RaceScr, "RaceNoLabel")->text(), "0 of 0");
    EXPECT_EQ(Find<TVantrelStringGrid>(RaceScr, "CarsGrid")->Cell(2, 1), "");
}

// How a heat comes to hold a driver who has raced in the round beside one who has not.
enum class HeldBy { LateEntry, RaceTableMove, RaceSelectAgain };

struct HeldResultHeat {
    const char* name;
    HeldBy by;
    uint8_t heat;
    std::vector<uint16_t> members;  // of that heat
    uint16_t holder;  // raced, and sits the heat out
    const char* told;  // the status text naming the heat's drivers who hold a result of the round
    std::vector<uint8_t> before;  // the heats that run first, after Go
    friend void PrintTo(const HeldResultHeat& held, std::ostream* out) { *out << held.name; }
};

class RaceDayHeldResult : public RaceDay, public testing::WithParamInterface<HeldResultHeat> {
protected:
    // Gary booked late and the heats sorted again, Touring in heats of three.
    void EnterLate()
    {
        AddMember({"Gary White", 0, "3000007", "685"});
        Book("Gary White");
        presenter.QueueAnswers({cMessageNo, cMessageNo});  // "No = Re-sort Heats", no Frequency Finder
        SortRaces({"3"});
        presenter.Clear();
    }
};

// Carl and Dave have raced the first heat. A heat that holds one of them beside a driver who has not
// raced comes next: the status bar names him through its countdown, with no box. He sits it out and
// keeps his result; the other makes laps and gets his.
TEST_P(RaceDayHeldResult, TheDriverWhoRacedSitsTheHeatOutAndKeepsHisResult)
{
    const HeldResultHeat& held = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(1));
    ASSERT_EQ(RunOfferedHeats(1), (Heats{{3, 4}}));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    switch (held.by) {
    case HeldBy::LateEntry:
        ASSERT_NO_FATAL_FAILURE(EnterLate());
        break;
    case HeldBy::RaceTableMove:
        ASSERT_NO_FATAL_FAILURE(MoveOnRaceTable(3, 3, 2));
        break;
    case HeldBy::RaceSelectAgain:
        ASSERT_NO_FATAL_FAILURE(SelectAgain(1));
        break;
    }
    ASSERT_EQ(MembersOf(held.heat), held.members);
    const std::string told = held.told;
    const auto status = [] { return MainDlg->GetStatusPanelText(1).toStdString(); };

    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    for (uint8_t heat : held.before)
        ASSERT_NO_FATAL_FAILURE(RunHeat(heat, static_cast<uint32_t>(MembersOf(heat).size())));
    ASSERT_EQ(gMeeting.GetCurrentRace(), held.heat);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == told; }, cStateWait.count())) << status();
    // Thirty seconds before the start the race is selected, and the text is told again.
    while (gRaceTimer.GetState() != RaceTimerState_CountdownCon)
        ASSERT_TRUE(hand->NextTick());
    ASSERT_TRUE(gDisplayManager.WaitForQueue(cStateWait));
    MainWindowRun::Settle();
    EXPECT_EQ(status(), told);
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
    // The heat starts: the text goes.
    while (gRaceTimer.GetState() != RaceTimerState_RaceInProgress)
        ASSERT_TRUE(hand->NextTick());
    ASSERT_TRUE(QTest::qWaitFor([&] { return status().empty(); }, cStateWait.count())) << status();

    ASSERT_NO_FATAL_FAILURE(RunHeat(held.heat, static_cast<uint32_t>(held.members.size()), {}, {held.holder}));
    EXPECT_NE(status(), told) << "another race is next";
}

INSTANTIATE_TEST_SUITE_P(
    , RaceDayHeldResult,
    testing::Values(HeldResultHeat{"LateEntry", HeldBy::LateEntry, 0, {4, 7}, 4,
                                   "Dave Brown holds a result: a lap replaces it", {}},
                    HeldResultHeat{"RaceTableMove", HeldBy::RaceTableMove, 2, {6, 3}, 3,
                                   "Carl Smithers holds a result: a lap replaces it", {1}},
                    HeldResultHeat{"RaceSelectAgain", HeldBy::RaceSelectAgain, 0, {3, 4}, 3,
                                   "Carl Smithers and Dave Brown hold a result: a lap replaces it", {}}),
    [](const testing::TestParamInfo<HeldResultHeat>& info) { return std::string(info.param.name); });

// With the countdown of the third heat (Fred's) stopped, Carl, who raced in the first, is moved into
// it on the race table, then taken out again, then unbooked and booked into it: the race screen shows
// the heat's drivers and the status bar who of them holds a result at each change, before any Go.
TEST_F(RaceDay, AChangeOfTheNextHeatOnTheRaceTableIsShownOnTheRaceScreenAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(1));
    ASSERT_EQ(RunOfferedHeats(2), (Heats{{3, 4}, {1, 2}}));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    const auto status = [] { return MainDlg->GetStatusPanelText(1).toStdString(); };
    struct Change {
        const char* typed;  // into the heat's second car
        std::vector<std::string> drivers;
        std::string told;
    };
    for (const Change& change : std::vector<Change>{
             {"3", {"Fred Black", "Carl Smithers"}, "Carl Smithers holds a result: a lap replaces it"},
             {"0", {"Fred Black"}, ""}}) {
        Show(DriversScr);
        Click(DriversScr, "RaceTableBtn");
        QLineEdit* editor = TypeIntoCell(Find<QTableWidget>(DriversScr, "RaceGrid"), 1, 2, change.typed);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(gMeeting.GetCurrentRace(), 2) << NoBoxes();
        ASSERT_TRUE(gDisplayManager.WaitForQueue(cStateWait));
        MainWindowRun::Settle();
        EXPECT_EQ(CarsShown(), change.drivers) << change.typed;
        EXPECT_EQ(status(), change.told) << change.typed;
        EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_Paused) << change.typed;
    }

    // Booked again, straight into that car from the race table page, Carl is a new entry there.
    Unbook("Carl");
    Click(DriversScr, "RaceTableBtn");
    Find<QTableWidget>(DriversScr, "RaceGrid")->setCurrentCell(1, 2);
    Type(DriversScr, "SearchEdit", "Carl");
    Click(DriversScr, "BookInBtn");
    ASSERT_EQ(gMeeting.GetRaceMember(2, 1), 3) << NoBoxes();
    ASSERT_TRUE(gDisplayManager.WaitForQueue(cStateWait));
    MainWindowRun::Settle();
    EXPECT_EQ(CarsShown(), (std::vector<std::string>{"Fred Black", "Carl Smithers"}));
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
}

// The first heat (Carl and Dave) has run and the countdown of the second (Alan and Bob) is stopped. Gary,
// a new member, is booked from the race table page into Bob's car: he takes it, Bob stays booked without a
// place, and the race screen shows Alan and Gary at once, with no box. Save All and a load of the meeting
// bring back the same; the round then runs Alan and Gary's heat and the two after it, and the next round
// begins with every result of the first held.
TEST_F(RaceDay, ALateEntryBookedIntoATakenCarTakesItAndLeavesTheDriverThereWithoutAPlace)
{
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(2));
    ASSERT_EQ(RunOfferedHeats(1), (Heats{{3, 4}}));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    const auto firstHeat = Results(DriversOf(0), 0);

    Show(DriversScr);
    Click(DriversScr, "RaceTableBtn");
    auto* grid = Find<QTableWidget>(DriversScr, "RaceGrid");
    grid->setCurrentCell(1, 1);
    Click(DriversScr, "NewMemberBtn");
    auto* name = Find<QLineEdit>(DriversScr, "NameEdit");
    name->setFocus();
    QTest::keyClicks(name, "Gary White");
    Find<QComboBox>(DriversScr, "ClassBox")->setCurrentIndex(0);
    Type(DriversScr, "TrEdit", "3000007");
    Click(DriversScr, "BookInBtn");
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    EXPECT_EQ(grid->item(1, 1)->text(), "7");
    const auto placed = [this] {
        ASSERT_EQ(MembersOf(1), (std::vector<uint16_t>{1, 7}));
        ASSERT_TRUE(gMeeting.IsDriverBooked(2));
        EXPECT_EQ(gMeeting.GetDriver(2).GetRace(), 255);
        EXPECT_EQ(gMeeting.GetDriver(2).GetCarNo(), 255);
        EXPECT_EQ(gMeeting.GetCurrentRace(), 1);
        ASSERT_TRUE(gDisplayManager.WaitForQueue(cStateWait));
        MainWindowRun::Settle();
        EXPECT_EQ(CarsShown(), (std::vector<std::string>{"Alan Smith", "Gary White"}));
    };
    ASSERT_NO_FATAL_FAILURE(placed());

    Click(DriversScr, "SaveAllBtn");
    ASSERT_FALSE(gMeeting.IsModified()) << NoBoxes();
    Show(MeetingScr);
    chooser.answers = {home.File("club.kmt")};
    Click(MeetingScr, "LoadMeetingBtn");
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    ASSERT_NO_FATAL_FAILURE(placed()) << "after the load";

    ASSERT_EQ(RunOfferedHeats(3), (Heats{{1, 7}, {6}, {5}}));
    EXPECT_EQ(gMeeting.GetCurrentRound(), 1);
    EXPECT_EQ(Results(DriversOf(0), 0), firstHeat);
    for (uint16_t member : {1, 7, 6, 5})
        EXPECT_GT(gMeeting.GetDriver(member).GetRoundResult(0).GetLaps(), 0) << member;
    EXPECT_EQ(gMeeting.GetDriver(2).GetRoundResult(0).GetLaps(), 0);
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
}

// Carl and Dave's heat runs, and Gary, a member not booked, waits. Typed into a car of the running heat,
// Gary is refused; so is Carl typed into Alan's car, and Gary's Book In with a car of the running heat
// selected on the race table page: each shows the box, puts the cell back, and leaves the meeting, the
// table, the Drivers list and the entries as they were. Booked into another heat's car, Gary takes it.
TEST_F(RaceDay, ARefusalWhileAHeatRunsChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(1));
    AddMember({"Gary White", 0, "3000007", "685"});
    ASSERT_EQ(gArchive.GetMemberCount(), 7) << NoBoxes();
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    while (gRaceTimer.GetState() != RaceTimerState_RaceInProgress)
        ASSERT_TRUE(hand->NextTick()) << NoBoxes();
    ASSERT_EQ(gMeeting.GetRunningRace(), 0);

    Show(DriversScr);
    Click(DriversScr, "RaceTableBtn");
    auto* grid = Find<QTableWidget>(DriversScr, "RaceGrid");
    auto* totals = Find<TVantrelStringGrid>(DriversScr, "TotalsGrid");
    // The drivers with their places, the race table as the page shows it and as the meeting holds it, and the entries.
    const auto seen = [&] {
        std::string state;
        for (uint16_t i = 0; i < gMeeting.GetNoOfDrivers(); ++i) {
            const Driver& driver = gMeeting.GetDriverByIndex(i);
            state += std::to_string(driver.GetMemberNumber()) + "@" + std::to_string(driver.GetRace()) + "/" +
                     std::to_string(driver.GetCarNo()) + " ";
        }
        state += "| " + std::to_string(gMeeting.GetNoOfRaces()) + " races:";
        for (int heat = 0; heat < 4; ++heat)
            for (int car = 0; car < 3; ++car)
                state += " " + (grid->item(car, heat) ? grid->item(car, heat)->text().toStdString() : "") + "=" +
                         std::to_string(gMeeting.GetRaceMember(heat, car));
        for (int row = 1; row < totals->RowCount(); ++row)
            state += " | " + totals->Cell(0, row).toStdString() + " " + totals->Cell(1, row).toStdString();
        return state;
    };
    const std::string before = seen();
    const std::string stopFirst = "Please stop the race, countdown or practice first.";
    struct Refusal {
        const char* what;
        std::function<void()> made;
    };
    const auto typed = [&](int heat, int car, const char* number) {
        return [=] {
            QLineEdit* editor = TypeIntoCell(grid, car - 1, heat - 1, number);
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_Return);
        };
    };
    const auto bookedInto = [&](int heat, int car) {
        return [=] {
            grid->setCurrentCell(car - 1, heat - 1);
            Type(DriversScr, "SearchEdit", "Gary");
            Click(DriversScr, "BookInBtn");
        };
    };
    for (const Refusal& refusal : std::vector<Refusal>{
             {"Gary typed into the running heat's empty car", typed(1, 3, "7")},
             {"Gary typed into Carl's car", typed(1, 1, "7")},
             {"Carl typed into Alan's car", typed(2, 1, "3")},
             {"Gary's Book In into the running heat's empty car", bookedInto(1, 3)},
         }) {
        presenter.Clear();
        refusal.made();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{stopFirst}) << refusal.what;
        EXPECT_EQ(seen(), before) << refusal.what;
        EXPECT_FALSE(gMeeting.IsDriverBooked(7)) << refusal.what;
        EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_RaceInProgress) << refusal.what;
    }
    Click(DriversScr, "ListButton");
    EXPECT_EQ(Find<QTableWidget>(DriversScr, "DriverList")->rowCount(), 7) << "six drivers and the blank row";

    presenter.Clear();
    Click(DriversScr, "RaceTableBtn");
    bookedInto(2, 3)();
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
    ASSERT_TRUE(gMeeting.IsDriverBooked(7));
    EXPECT_EQ(gMeeting.GetRaceMember(1, 2), 7);
    EXPECT_EQ(totals->Cell(1, 1).toStdString(), "5");
}

// After the first round, and the first heat of the second: the race select asks before a heat runs
// again in a round it ran in, an earlier round as the current one; No keeps the dialog open and the
// next race as it was. A heat not yet run in the round chosen is chosen without a word.
TEST_F(RaceDay, TheRaceSelectAsksBeforeAHeatRunsAgainInAnyRoundItRanIn)
{
    ASSERT_NO_FATAL_FAILURE(MakeFourHeatDay(2));
    ASSERT_EQ(RunOfferedHeats(5).size(), 5u);
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    ASSERT_EQ(gMeeting.GetCurrentRound(), 1);
    ASSERT_EQ(gMeeting.GetCurrentRace(), 1);
    const std::string again = ".\nRun it again? A lap made in it replaces its driver's result; a car that makes none keeps it.";
    struct Choice {
        int heat;
        int round;
        std::string asked;  // empty: chosen without a question
    };
    for (const Choice& choice : std::vector<Choice>{{1, 1, "Race 1 has already been run in round 1" + again},
                                                    {4, 1, "Race 4 has already been run in round 1" + again},
                                                    {1, 2, "Race 1 has already been run in this round" + again},
                                                    {2, 2, ""}}) {
        const std::string what = std::to_string(choice.heat) + " of round " + std::to_string(choice.round);
        bool open = false;
        WhenModal([&](QWidget* select) {
            Find<QLineEdit>(select, "RaceNoEdit")->setText(QString::number(choice.heat));
            Find<QLineEdit>(select, "RoundNoEdit")->setText(QString::number(choice.round));
            presenter.QueueAnswers({cMessageNo});
            Click(select, "OkBtn");
            open = select->isVisible();
            if (open)
                Click(select, "CancelBtn");
        });
        Show(RaceScr);
        Find<QAction>(RaceScr, "RaceRoundMenuItem")->trigger();
        EXPECT_EQ(BoxTexts(), choice.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{choice.asked})
            << what;
        EXPECT_EQ(open, !choice.asked.empty()) << what;
        EXPECT_EQ(gMeeting.GetCurrentRound(), 1) << what;
        EXPECT_EQ(gMeeting.GetCurrentRace(), 1) << what;
        presenter.Clear();
    }
}

// A PC with no printer: the print system has no queue, and the operator picks the PDF file printer.
TEST_F(RaceDay, WithNoPrinterEveryPrintoutIsAPdfFileInTheDataFolderAndAFailureIsShownWhereAsked)
{
    const PrintServerOverride noServer(home.File("no-print-server.sock"));
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(2));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());

    // Nothing chosen to print on yet: the race list says so where it was asked for.
    Show(DriversScr);
    presenter.Clear();
    Click(DriversScr, "PrintBtn");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No printer chosen (Settings screen, \"Printing\" tab)."}));
    presenter.Clear();

    // The settings screen offers the PDF file printer; the next round's start order is printed too.
    Show(SettingsScr);
    auto* printers = Find<QComboBox>(SettingsScr, "PrinterNameBox");
    ASSERT_EQ(printers->count(), 1);
    Choose(SettingsScr, "PrinterNameBox", printers->findText(cPdfFilePrinter));
    ASSERT_STREQ(gSettings.GetPrinterName(), cPdfFilePrinter);
    Type(SettingsScr, "PrintStartOrderBox", "1");
    ASSERT_EQ(gSettings.GetPrintStartOrderCopies(), 1);
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    Show(DriversScr);
    Click(DriversScr, "PrintBtn");
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();

    // No failure to show: the status bar tells where the last heat's last printout went (in its
    // 79 characters).
    std::string folder = gSettings.GetDataDirectory();
    folder.pop_back();  // its final '/'
    const auto said = [&](const std::string& file) {
        return ("Printed to " + file + " in ~/Race Data").substr(0, TMainDlg::cStatusTextSize - 1);
    };
    ASSERT_NO_FATAL_FAILURE(RunMeeting());
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), said("Qualifying Results - Round 2.pdf"));
    Show(ResultsScr);
    auto* report = Find<QComboBox>(ResultsScr, "ResultTypeBox");
    report->setCurrentIndex(report->findText("Driver Results"));
    Click(ResultsScr, "PrintBtn");
    EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
    MainWindowRun::Settle();
    EXPECT_EQ(MainDlg->GetStatusPanelText(1).toStdString(), said("Driver Results.pdf"));

    // Each printout in a file of its own, named after its report and holding it: the race list, the
    // six heats' results, the overall results after each round, the start order of round 2, and the
    // driver results asked for at the end.
    std::map<std::string, std::string> printed;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".pdf")
            printed[entry.path().filename().string()] = PdfFileText(entry.path().string());
    // The start order goes by the meeting's title, its colon and its date's slashes made safe for a
    // USB stick's drive.
    std::string startOrder = gMeeting.GetTitle() + " - Start Order - Round 2.pdf";
    std::replace_if(startOrder.begin(), startOrder.end(), [](char c) { return c == '/' || c == ':'; }, '-');
    struct Printout {
        std::string file;
        std::string holds;
        bool everyone;  // names every member
    };
    std::vector<Printout> expected{{"Heat Listing.pdf", "Heat Listing", true},
                                   {"Qualifying Results - Round 1.pdf", "Qualifying Results - Round 1", true},
                                   {"Qualifying Results - Round 2.pdf", "Qualifying Results - Round 2", true},
                                   {startOrder, "Start Order - Round 2", false},  // car numbers only
                                   {"Driver Results.pdf", "Driver Results", true}};
    for (const char* round : {"1", "2"})
        for (const char* heat : {"1", "2", "3"}) {
            const std::string title = std::string("Heat ") + heat + " - Round " + round;
            expected.push_back({title + ".pdf", title, false});
        }
    std::string missing;
    for (const Printout& printout : expected) {
        const auto file = printed.find(printout.file);
        if (file == printed.end()) {
            missing += " '" + printout.file + "'";
            continue;
        }
        const std::string& text = file->second;
        EXPECT_NE(text.find(printout.holds), std::string::npos) << printout.file << ":\n" << text;
        EXPECT_NE(text.find("Produced by Vantrel"), std::string::npos) << printout.file << ":\n" << text;
        for (const NewMember& member : cClub)
            EXPECT_TRUE(!printout.everyone || text.find(member.name) != std::string::npos)
                << member.name << " not in " << printout.file << ":\n" << text;
        printed.erase(file);
    }
    EXPECT_EQ(missing, "") << "not printed";
    for (const auto& [file, text] : printed)
        ADD_FAILURE() << "printed too: " << file;
}

// A club PC with a CUPS queue: every report from the screens, every optional column on, comes out of
// the queue with each word on its page and the footer on its last.
class RaceDayOnACupsQueue : public PrivateCupsSuite<RaceDay> {
protected:
    // Runs the print command and gives the words of the job the queue wrote.
    PdfWords Printed(const std::function<void()>& print)
    {
        std::filesystem::remove(cups->OutputOf(cQueue));
        print();
        EXPECT_TRUE(BoxTexts().empty()) << NoBoxes();
        EXPECT_TRUE(cups->WaitForOutput(cQueue, 30)) << cups->Log();
        return PdfFileWords(cups->OutputOf(cQueue));
    }

    static constexpr const char* cQueue = "Race_Control";
};

TEST_F(RaceDayOnACupsQueue, EveryReportPrintsEveryColumnAndItsFooterOnThePage)
{
    ASSERT_TRUE(cups->AddQueue(cQueue));
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(1));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    // No printer chosen while the heats ran: their automatic printouts said so in the status bar.
    ASSERT_NO_FATAL_FAILURE(RunMeeting());
    EXPECT_EQ(MainDlg->GetStatusPanelText(1),
              "Automatic printout failed: No printer chosen (Settings screen, \"Printing\" tab).");

    Show(SettingsScr);
    auto* printers = Find<QComboBox>(SettingsScr, "PrinterNameBox");
    Choose(SettingsScr, "PrinterNameBox", printers->findText(cQueue));
    ASSERT_STREQ(gSettings.GetPrinterName(), cQueue);
    for (const char* column : {"PrintArcNoCheck", "PrintXtalsCheck", "PrintFormulasCheck", "PrintCarMakesCheck",
                               "PrintMemTypesCheck", "PrintBRCAsCheck", "PrintPaidCheck", "PrintLaptimesCheck"})
        if (auto* check = Find<QCheckBox>(SettingsScr, column); !check->isChecked())
            check->click();
    EXPECT_TRUE(gSettings.GetPrintArcNo() && gSettings.GetPrintCrystals() && gSettings.GetPrintLapTimes());

    Show(DriversScr);
    ExpectEverythingOnPaper(Printed([] { Click(DriversScr, "PrintBtn"); }), {}, "Race list");
    auto* print = Find<QToolButton>(DriversScr, "PrintBtn");
    const PdfWords driverList = Printed([print] {
        WhenModal([](QWidget* fields) {
            Find<QCheckBox>(fields, "FullCrystalListCheckBox")->setChecked(true);
            Click(fields, "OkBtn");
        });
        MenuAction(print, "Print Alphabetical Driver List")->trigger();
    });
    ExpectEverythingOnPaper(driverList, {{"Smithers", 1}, {"695", 1}}, "Driver list");
    // Labels have no footer.
    ExpectEveryWordOnItsPage(Printed([print] { MenuAction(print, "Print Envelope Labels")->trigger(); }), "Labels");
    Show(ResultsScr);
    auto* report = Find<QComboBox>(ResultsScr, "ResultTypeBox");
    for (const char* name : {"Heat Result", "Qualifying (Overall)", "Driver Results"}) {
        report->setCurrentIndex(report->findText(name));
        if (auto* race = ResultsScr->findChild<QLineEdit*>("RaceEdit"); race->isEnabled())
            race->setText("1");
        if (auto* round = ResultsScr->findChild<QLineEdit*>("RoundEdit"); round->isEnabled())
            round->setText("1");
        const std::string csv = home.File(std::string(name) + ".csv");
        chooser.answers = {csv};
        Click(ResultsScr, "CSVButton");
        ExpectEverythingOnPaper(Printed([] { Click(ResultsScr, "PrintBtn"); }), CsvWords(csv), name);
    }
}

// The last heat of the meeting's last round, or of its last qualifying round, is not run: its two
// drivers go home and are unbooked on the Drivers screen. Once the second unbooking is done the phase
// ends as after its last heat, told once: at the meeting's end the bests of the four who raced are
// stored and the points question asked; in qualifying the finals sort is offered. The end is final:
// a driver booked again into the emptied heat and unbooked tells nothing more.
struct PhaseEndedByUnbooking {
    const char* name;
    int finalRounds;
    bool championship;
    std::string box;
    size_t bests;
};

class RaceDayPhaseEndedByUnbooking : public RaceDay, public testing::WithParamInterface<PhaseEndedByUnbooking> {
};

TEST_P(RaceDayPhaseEndedByUnbooking, TheLastHeatsDriversUnbookedEndThePhaseToldOnce)
{
    const PhaseEndedByUnbooking& ends = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeOneRoundDay(ends.finalRounds, ends.championship));
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    ASSERT_NO_FATAL_FAILURE(RunHeat(0));
    ASSERT_NO_FATAL_FAILURE(RunHeat(1));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    const std::vector<uint16_t> last = MembersOf(2);
    std::vector<std::string> names;
    for (uint16_t member : last)
        names.push_back(gArchive.GetMember(member).GetName());
    ASSERT_EQ(names.size(), 2u);
    Unbook(names[0].c_str());
    MainWindowRun::Settle();
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    Unbook(names[1].c_str());
    MainWindowRun::Settle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{ends.box});
    EXPECT_FALSE(gMeeting.IsDriverBooked(last[1]));
    CPersonalBestManager stored;
    if (std::filesystem::exists(gSettings.GetPersonalBestsFileName()))
        stored.Load(gSettings.GetPersonalBestsFileName().c_str());
    EXPECT_EQ(stored.GetResults().size(), ends.bests);

    Book(names[0].c_str());
    Unbook(names[0].c_str());
    MainWindowRun::Settle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{ends.box});
}

INSTANTIATE_TEST_SUITE_P(, RaceDayPhaseEndedByUnbooking,
                         testing::Values(PhaseEndedByUnbooking{"MeetingsLastRound", 0, true, cUpdateThePoints, 4},
                                         PhaseEndedByUnbooking{"LastQualifyingRound", 1, false, cSortTheFinals, 0}),
                         [](const testing::TestParamInfo<PhaseEndedByUnbooking>& info) {
                             return std::string(info.param.name);
                         });

// Each box as the program's own: a modal loop runs while it is open (it closes at once, answered as the
// recording presenter answers), and it is recorded by its first line with the dialog it opened over.
class ModalBoxes : public MessagePresenter {
public:
    explicit ModalBoxes(RecordingMessagePresenter& answers) : answers(answers) {}
    int Present(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon,
                int defaultAnswer) override
    {
        QWidget* open = QApplication::activeModalWidget();
        shown.emplace_back(text.substr(0, text.find('\n')), open ? open->objectName().toStdString() : "");
        QDialog box;
        box.setObjectName("MessageBox");
        QTimer::singleShot(0, &box, &QDialog::accept);
        box.exec();
        return answers.Present(text, caption, buttons, icon, defaultAnswer);
    }

    std::vector<std::pair<std::string, std::string>> shown;  // first line, the dialog under it

private:
    RecordingMessagePresenter& answers;
};

// In the last qualifying round, the first two heats run, the first chosen again and the Buggy heat's two
// drivers unbooked, the heats are sorted again, Touring in one heat of four: nobody is left to race, and
// the finals sort is offered once, after the sort's dialog, its progress and its box of the drivers left
// without a crystal (two share 665, two 675) have gone, over none of them.
class RaceDaySortEndingTheRound : public RaceDay {
protected:
    ~RaceDaySortEndingTheRound() override { SetMessagePresenter(&presenter); }

    ModalBoxes boxes{presenter};
};

TEST_F(RaceDaySortEndingTheRound, TheFinalsSortIsOfferedOnceTheSortIsDone)
{
    ASSERT_NO_FATAL_FAILURE(MakeOneRoundDay(1));
    Show(RaceScr);
    Click(RaceScr, "StartBtn");
    ASSERT_NO_FATAL_FAILURE(RunHeat(0));
    ASSERT_NO_FATAL_FAILURE(RunHeat(1));
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    ASSERT_NO_FATAL_FAILURE(SelectAgain(1));
    for (uint16_t member : MembersOf(2))
        Unbook(gArchive.GetMember(member).GetName());
    MainWindowRun::Settle();
    ASSERT_EQ(gMeeting.GetNoOfDrivers(), 4) << NoBoxes();
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();

    presenter.QueueAnswers({cMessageNo, cMessageNo});  // "No = Re-sort Heats", no Frequency Finder
    SortRaces({"4"}, [&] { SetMessagePresenter(&boxes); });
    ASSERT_EQ(gMeeting.GetNoOfRaces(), 1) << NoBoxes();
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() >= 2; }, cStateWait.count()));
    MainWindowRun::Settle();
    EXPECT_EQ(boxes.shown, (std::vector<std::pair<std::string, std::string>>{
                               {"No crystal could be given to:", ""}, {"All Heats have now been run.", ""}}));
    const std::vector<std::string> told = BoxTexts();
    EXPECT_EQ(std::count(told.begin(), told.end(), cSortTheFinals), 1);
}

// The meeting's rounds lowered on the Meeting screen, in qualifying or in the finals, to the round or
// leg now next with none of its heats run, or the final rounds set to none once qualifying is over (its
// box answered No): the phase ends as at its last heat, told once, and the same number typed again tells
// nothing more. The race screen then shows the race that is next: none, once a countdown was stopped.
struct RoundsCut {
    const char* name;
    int qualifyingRounds;
    int finalRounds;
    bool championship;
    size_t heatsFirst;  // run from Go before the cut, the finals sorted once qualifying's box was answered
    const char* field;
    const char* typed;
    std::string box;
    size_t bests;
    const char* roundShown;
};

// A day that runs finals: their grid starts wait out their random delay on the hand clock.
class RaceDayWithFinals : public RaceDay {
protected:
    RaceDayWithFinals() { gRaceTimer.SetSleep([this](int milliseconds) { hand->Move(milliseconds); }); }
    ~RaceDayWithFinals() override
    {
        gRaceTimer.SetSleep([](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); });
    }
};

class RaceDayRoundsCut : public RaceDayWithFinals, public testing::WithParamInterface<RoundsCut> {
};

TEST_P(RaceDayRoundsCut, ToTheRoundNowNextEndThePhaseToldOnce)
{
    const RoundsCut& cut = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(cut.qualifyingRounds, true, cut.finalRounds));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    if (cut.championship) {
        ASSERT_NO_FATAL_FAILURE(MakeChampionship());
    }
    size_t ran = RunOfferedHeats(cut.heatsFirst).size();
    if (!BoxTexts().empty()) {
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{cSortTheFinals});
        presenter.Clear();
        if (ran < cut.heatsFirst) {
            ASSERT_NO_FATAL_FAILURE(SortHeats());
            presenter.Clear();  // the drivers left without a crystal, the Frequency Finder not opened
            ran += RunOfferedHeats(cut.heatsFirst - ran).size();
        }
    }
    ASSERT_EQ(ran, cut.heatsFirst);
    if (gRaceTimer.GetState() != RaceTimerState_Initial) {
        ASSERT_NO_FATAL_FAILURE(StopCountdown());
    }
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();

    Show(MeetingScr);
    Type(MeetingScr, cut.field, cut.typed);
    MainWindowRun::Settle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cut.box});
    CPersonalBestManager stored;
    if (std::filesystem::exists(gSettings.GetPersonalBestsFileName()))
        stored.Load(gSettings.GetPersonalBestsFileName().c_str());
    EXPECT_EQ(stored.GetResults().size(), cut.bests);
    Type(MeetingScr, cut.field, cut.typed);
    MainWindowRun::Settle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cut.box});

    Show(RaceScr);
    MainWindowRun::Settle();
    EXPECT_EQ(Find<QLabel>(RaceScr, "RoundNoLabel")->text().toStdString(), cut.roundShown);
}

INSTANTIATE_TEST_SUITE_P(
    , RaceDayRoundsCut,
    testing::Values(RoundsCut{"QualifyingWithFinals", 3, 1, false, 3, "QualRoundsEdit", "1", cSortTheFinals, 0, "0 of 0"},
                    RoundsCut{"QualifyingWithoutFinals", 3, 0, true, 6, "QualRoundsEdit", "2", cUpdateThePoints, 6,
                              "0 of 0"},
                    RoundsCut{"Finals", 1, 3, false, 6, "FinalRoundsEdit", "1", cMeetingOver, 6, "0 of 0"},
                    RoundsCut{"NoFinalsOnceQualifyingIsOver", 1, 2, false, 3, "FinalRoundsEdit", "0", cMeetingOver, 6,
                              "1 of 1"}),
    [](const testing::TestParamInfo<RoundsCut>& info) { return std::string(info.param.name); });

// The last qualifying round next, its heat 1 emptied by moves so that heat 2 is next, and the rounds cut
// to the two run: qualifying is over, and the Yes to the finals sort sorts them without asking whether
// to skip the heats left.
TEST_F(RaceDay, QualifyingEndedByACutWithHeatOneEmptiedSortsTheFinalsWithoutAsking)
{
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(3, true, 1));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    ASSERT_EQ(RunOfferedHeats(6).size(), 6u);
    ASSERT_NO_FATAL_FAILURE(StopCountdown());
    const std::vector<uint16_t> first = MembersOf(0);
    ASSERT_NO_FATAL_FAILURE(MoveOnRaceTable(first[0], 2, 3));
    ASSERT_NO_FATAL_FAILURE(MoveOnRaceTable(first[1], 2, 4));
    ASSERT_EQ(gMeeting.GetCurrentRound(), 2);
    ASSERT_EQ(gMeeting.GetCurrentRace(), 1);
    presenter.Clear();  // heat 2's crystals taken, the Frequency Finder not opened

    presenter.QueueAnswers({cMessageYes});  // the finals sort; no Frequency Finder after it
    std::string sortShown;
    WhenModal([&](QWidget* sortDialog) {
        sortShown = sortDialog->windowTitle().toStdString();
        Click(sortDialog, "OKBtn");
    });
    Show(MeetingScr);
    Type(MeetingScr, "QualRoundsEdit", "2");
    MainWindowRun::Settle();
    const std::vector<std::string> told = BoxTexts();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0], cSortTheFinals);
    EXPECT_EQ(std::count(told.begin(), told.end(), cSortTheFinals), 1);
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [](const std::string& text) { return text.starts_with("Qualifying is not complete."); }),
              0)
        << told.back();
    EXPECT_EQ(sortShown, "Sort Finals");
    EXPECT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
    EXPECT_EQ(gMeeting.GetNoOfRaces(), 3);  // the Touring four in finals of two, the Buggy two in one
}

// Three finals of four or three legs, with a day's printouts as PDF files and its web pages: rain cuts the
// final rounds on the Meeting screen, the next countdown stopped or still running, to the leg under way
// after two of its finals ran, or to the leg now next. Each final's overall result over its legs is then printed and
// written once its last leg in force has run it: at once for the finals run, at its own end for the one
// still to run; none is made twice, and none of an older meeting's pages is left in the web folder.
struct OverallAfterACut {
    const char* name;
    int finalRounds;
    size_t finalsFirst;  // run before the cut, from the first leg on
    bool countingDown;   // the next final's countdown left running through the cut
    // The pages of the finals whose overall result the cut makes, and its printouts; then the last final's.
    std::vector<std::string> pagesAtTheCut, printedAtTheCut, pagesAtTheEnd, printedAtTheEnd;
};

class RaceDayOverallAfterACut : public RaceDayWithFinals, public testing::WithParamInterface<OverallAfterACut> {
protected:
    // The finals' overall pages written since the last call, by their finals' numbers, each taken away
    // once read; an older meeting's page left as it was is not counted.
    std::vector<std::string> NewOverallPages()
    {
        std::vector<std::string> finals;
        for (const auto& entry : std::filesystem::directory_iterator(web)) {
            const std::string name = entry.path().filename().string();
            const std::string page = FileText(entry.path().string());
            if (!name.starts_with("Overall_Final_") || page == cOlderPage)
                continue;
            EXPECT_NE(page.find("Best 2 Rounds To Count"), std::string::npos) << name;
            finals.push_back(name.substr(14, 2));
            std::filesystem::remove(entry.path());
        }
        std::sort(finals.begin(), finals.end());
        return finals;
    }
    // The printouts made since the last call, by file name; each final's overall result ("<class> - A
    // Final.pdf") over the two legs in force.
    std::vector<std::string> NewPrintouts()
    {
        std::vector<std::string> printed;
        for (const auto& entry : std::filesystem::directory_iterator(gSettings.GetDataDirectory())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".pdf" || !seen.insert(name).second)
                continue;
            printed.push_back(name);
            const std::string text = PdfFileText(entry.path().string());
            if (name.ends_with(" Final.pdf")) {
                EXPECT_TRUE(text.find("R2") != std::string::npos && text.find("R3") == std::string::npos)
                    << name << ":\n" << text;
            }
        }
        std::sort(printed.begin(), printed.end());
        return printed;
    }
    static constexpr const char* cOlderPage = "an older meeting's overall result";
    const std::string web = home.File("web/");
    std::set<std::string> seen;
};

TEST_P(RaceDayOverallAfterACut, EachFinalsOverallResultIsPrintedAndWrittenOnce)
{
    const OverallAfterACut& cut = GetParam();
    std::filesystem::create_directories(web);
    for (const char* older : {"Overall_Final_01.htm", "Overall_Final_02.htm"})
        std::ofstream(web + older) << cOlderPage;
    gSettings.SetWebOutputDirectory(web.c_str());
    gSettings.SetEnableAutoWebOutput(true);
    gSettings.SetPrinterName(cPdfFilePrinter);
    gSettings.SetPrintFinalsCopies(1);
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(1, true, cut.finalRounds));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    RunOfferedHeats(3);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{cSortTheFinals});
    presenter.Clear();
    ASSERT_NO_FATAL_FAILURE(SortHeats());
    presenter.Clear();
    ASSERT_EQ(gMeeting.GetPhase(), MeetingPhase_Finals);
    ASSERT_EQ(RunOfferedHeats(cut.finalsFirst).size(), cut.finalsFirst);
    if (!cut.countingDown) {
        ASSERT_NO_FATAL_FAILURE(StopCountdown());
    }
    ASSERT_EQ(gMeeting.IsRaceRunning(), cut.countingDown);  // a countdown locks its race
    ASSERT_TRUE(BoxTexts().empty()) << NoBoxes();
    EXPECT_EQ(NewOverallPages(), std::vector<std::string>{});
    NewPrintouts();

    Show(MeetingScr);
    Type(MeetingScr, "FinalRoundsEdit", "2");
    MainWindowRun::Settle();
    EXPECT_EQ(NewOverallPages(), cut.pagesAtTheCut);
    EXPECT_EQ(NewPrintouts(), cut.printedAtTheCut);
    if (cut.countingDown) {
        Show(RaceScr);
        ASSERT_NO_FATAL_FAILURE(RunHeat(gMeeting.GetCurrentRace()));
    } else if (BoxTexts().empty()) {
        RunOfferedHeats();
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cMeetingOver});
    EXPECT_EQ(NewOverallPages(), cut.pagesAtTheEnd);
    EXPECT_EQ(NewPrintouts(), cut.printedAtTheEnd);
    for (const auto& entry : std::filesystem::directory_iterator(web))
        EXPECT_FALSE(entry.path().filename().string().starts_with("Overall_Final_")) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    , RaceDayOverallAfterACut,
    testing::Values(OverallAfterACut{"ToTheLegUnderWay",
                                     4,
                                     5,
                                     false,
                                     {"01", "02"},
                                     {"Touring - A Final.pdf", "Touring - B Final.pdf"},
                                     {"03"},
                                     {"Buggy - A Final Leg 2.pdf", "Buggy - A Final.pdf"}},
                    OverallAfterACut{"ToTheLegUnderWayWhileItsLastFinalCountsDown",
                                     4,
                                     5,
                                     true,
                                     {"01", "02"},
                                     {"Touring - A Final.pdf", "Touring - B Final.pdf"},
                                     {"03"},
                                     {"Buggy - A Final Leg 2.pdf", "Buggy - A Final.pdf"}},
                    OverallAfterACut{"ToTheLegNowNext",
                                     3,
                                     6,
                                     false,
                                     {"01", "02", "03"},
                                     {"Buggy - A Final.pdf", "Touring - A Final.pdf", "Touring - B Final.pdf"},
                                     {},
                                     {}}),
    [](const testing::TestParamInfo<OverallAfterACut>& info) { return std::string(info.param.name); });

// After round 1 the next countdown runs with the race screen still showing round 1's last heat: the
// qualifying rounds raised, lowered above the round now next, then raised again with the countdown
// stopped, are each shown in the Round box at once, over that same heat, and the countdown goes on
// where it was; a lowering to the round under way is refused while the countdown runs.
TEST_F(RaceDay, TheRoundBoxShowsTheRoundsInForceWhateverRaceItShows)
{
    ASSERT_NO_FATAL_FAILURE(MakeArchive());
    ASSERT_NO_FATAL_FAILURE(MakeMeeting(3, true, 1));
    ASSERT_NO_FATAL_FAILURE(BookAndSort());
    ASSERT_NO_FATAL_FAILURE(ChooseDecoder());
    ASSERT_EQ(RunOfferedHeats(3).size(), 3u);
    const auto countingDown = [] {
        const RaceTimerState state = gRaceTimer.GetState();
        return state == RaceTimerState_CountdownUncon || state == RaceTimerState_CountdownCon;
    };
    ASSERT_TRUE(countingDown());
    const auto label = [](const char* name) { return Find<QLabel>(RaceScr, name)->text().toStdString(); };
    ASSERT_EQ(label("RoundNoLabel"), "1 of 3");
    struct Case {
        const char* typed;
        bool stopFirst;
        const char* round;
        const char* box;
    };
    const std::string refused = "1 is not a valid number of rounds,\nbecause this is less than the current round number.";
    for (const Case& c : std::vector<Case>{
             {"4", false, "1 of 4", nullptr},
             {"2", false, "1 of 2", nullptr},
             {"1", false, "1 of 2", refused.c_str()},
             {"3", true, "1 of 3", nullptr}}) {
        if (c.stopFirst) {
            ASSERT_NO_FATAL_FAILURE(StopCountdown());
        }
        Show(MeetingScr);
        Type(MeetingScr, "QualRoundsEdit", c.typed);
        MainWindowRun::Settle();
        EXPECT_EQ(BoxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.typed;
        presenter.Clear();
        Show(RaceScr);
        EXPECT_EQ(label("RoundNoLabel"), c.round) << c.typed;
        EXPECT_EQ(label("RaceNoLabel"), "3 of 3") << c.typed;
        if (c.stopFirst)
            EXPECT_EQ(gRaceTimer.GetState(), RaceTimerState_Paused) << c.typed;
        else
            EXPECT_TRUE(countingDown()) << c.typed;
    }
}

}  // namespace
