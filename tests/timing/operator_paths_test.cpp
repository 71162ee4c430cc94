#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/records/RandomNumber.h"
#include "model/seeding/DriverOrder.h"
#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/VantrelException.h"
#include "support/EnvironmentOverride.h"
#include "support/HomeSettings.h"
#include "support/RaceMeeting.h"
#include "support/TraceHome.h"
#include "timing/race/MeetingProgression.h"

// Random sequences of what the operator does between heats, played through the meeting, the
// progression and the store of a heat's results as the race timer drives them, each checked after
// every step against the test's own record of what happened: who raced in the round, which heats
// ended with their results stored there, the results each driver holds, and the finals' overall
// results written as web pages.
namespace {

const auto* const traceHome = ::testing::AddGlobalTestEnvironment(new TraceHome);

constexpr uint16_t cFirstLateMember = 61;  // the fixture's archive holds members 1 to 60
constexpr uint32_t cFirstUnknownTransponder = 9100001;  // nobody's; the heats' cars may carry three of them
constexpr int cMostQualifyingRoundsTyped = 5;
constexpr int cMostFinalRoundsTyped = 4;
constexpr size_t cMaxSteps = 120;
constexpr int cDefaultSequences = 200;
constexpr int cReportsShown = 3;
// Not a check: a step the program refused with an exception ends its sequence.
constexpr int cStepRaised = 6;

int Pick(std::mt19937& rng, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

bool Chance(std::mt19937& rng, int percent) {
    return Pick(rng, 100) < percent;
}

std::string ErrorText(const VantrelException& error) { return error.GetOneLineText(); }

std::string MemberList(const std::vector<uint16_t>& members) {
    std::string text;
    for (uint16_t member : members)
        text += (text.empty() ? "#" : ", #") + std::to_string(member);
    return text;
}

std::vector<uint16_t> Members(uint8_t race) {
    std::vector<Driver*> drivers;
    gMeeting.GetRaceDrivers(drivers, race);
    std::vector<uint16_t> members;
    for (const Driver* driver : drivers)
        members.push_back(driver->GetMemberNumber());
    return members;
}

uint8_t FreeSlot(uint8_t race) {
    uint8_t slot = 0;
    while (gMeeting.GetRaceMember(race, slot) != 0)
        ++slot;
    return slot;
}

// Laps of 15 to 15.6 s each, varied by the car (its member or transponder).
RaceResult LapsMade(uint16_t laps, uint32_t car) {
    RaceResult result;
    for (uint16_t lap = 0; lap < laps; ++lap)
        result.AddLapTime(1500 + 10 * ((car + lap) % 7));
    result.SetLaps(laps);
    result.SetTime(std::accumulate(result.GetLapTimes().begin(), result.GetLapTimes().end(), 0u));
    result.SetBestLap(laps == 0 ? 0 : 1500);
    return result;
}

// The time typed with laps in the results modify dialog: 15.5 s a lap.
uint32_t TypedTime(uint16_t laps) {
    return 1550u * laps;
}

bool PhaseOver() {
    return gMeeting.GetCurrentRound() >= gMeeting.GetRoundsInPhase();
}

// ---- the operator's steps

struct Layout {
    uint8_t heats;
    uint8_t cars;
    uint8_t qualifyingRounds;
    uint8_t finalRounds;

    std::string Text() const {
        return std::to_string(heats) + " heats of " + std::to_string(cars) + ", " + std::to_string(qualifyingRounds) +
               " qualifying rounds, " + std::to_string(finalRounds) + " final legs";
    }
};

Layout LayoutOf(std::mt19937& rng) {
    return {uint8_t(2 + Pick(rng, 4)), uint8_t(2 + Pick(rng, 3)), uint8_t(1 + Pick(rng, 3)), uint8_t(1 + Pick(rng, 2))};
}

enum class Act {
    Run, Stop, Select, Move, Clear, Unbook, Book, BookByMove, Sort, Reorder, Reload, SortFinals,
    // The last heat still to run emptied, each of its drivers moved into a heat that ran, his place
    // cleared or he unbooked: the round gives way past its end.
    EmptyByMoves, EmptyByClears, EmptyByUnbooks,
    Give, QualifyingRounds, FinalRounds, Type
};

bool MovesAHeat(const std::vector<uint8_t>& order) {
    for (size_t position = 0; position < order.size(); ++position)
        if (order[position] != position)
            return true;
    return false;
}

struct Car {
    uint8_t slot;
    uint16_t laps;
};

// A car of a transponder that nobody booked carries.
struct UnknownCar {
    uint32_t transponder;
    uint16_t laps;
};

// One step; heats and cars are counted from 1 in its text, as the operator sees them.
struct Step {
    Act act = Act::Run;
    uint8_t race = 0;
    uint8_t slot = 0;
    uint16_t member = 0;
    std::vector<Car> cars;       // Run, Stop: each car of the heat and the laps it made
    std::vector<UnknownCar> unknownCars;  // Run, Stop
    uint32_t transponder = 0;    // Give: the unknown transponder whose results go to the member
    uint8_t rounds = 0;          // QualifyingRounds, FinalRounds: the number typed
    uint8_t meetingRound = 0;    // Type: the round chosen, and the laps typed (the time after them)
    uint16_t laps = 0;
    uint8_t sortType = 0;        // Sort, SortFinals
    uint8_t raceSize = 0;
    std::vector<uint8_t> order;  // Reorder, as the dialog gives it
    uint32_t draw = 0;           // the random numbers start from it (a random sort's draw)

    std::string Text() const {
        const std::string heat = "heat " + std::to_string(race + 1);
        const std::string place = heat + ", car " + std::to_string(slot + 1);
        switch (act) {
        case Act::Run:
        case Act::Stop:
            return heat + (act == Act::Stop ? " stopped" : " run") + LaplessText() + UnknownCarsText();
        case Act::Select:
            return "race select " + heat;
        case Act::Move:
            return "move #" + std::to_string(member) + " to " + place;
        case Act::Clear:
            return "clear " + place;
        case Act::Unbook:
            return "unbook #" + std::to_string(member);
        case Act::Book:
        case Act::BookByMove:
            return "book new member #" + std::to_string(member) + " into " + place +
                   (act == Act::Book ? "" : " on the race table");
        case Act::Sort:
        case Act::SortFinals:
            return std::string(act == Act::Sort ? "re-sort" : "sort the finals") + " on " + SortText() + ", " +
                   std::to_string(raceSize) + " a heat";
        case Act::Reorder:
            return "reorder" + OrderText();
        case Act::Reload:
            return "save and reload";
        case Act::EmptyByMoves:
            return heat + ", the last to run, emptied into heats that ran";
        case Act::EmptyByClears:
            return heat + ", the last to run, emptied by clearing its places";
        case Act::EmptyByUnbooks:
            return heat + ", the last to run, emptied by unbooking its drivers";
        case Act::Give:
            return "give unknown transponder " + std::to_string(transponder) + " to #" + std::to_string(member);
        case Act::QualifyingRounds:
            return "qualifying rounds typed as " + std::to_string(rounds);
        case Act::FinalRounds:
            return "final rounds typed as " + std::to_string(rounds);
        case Act::Type:
            return "results modify: " + std::to_string(laps) + " laps in " + std::to_string(TypedTime(laps)) +
                   " typed for #" + std::to_string(member) + " in meeting round " + std::to_string(meetingRound + 1);
        }
        return "";
    }

private:
    std::string LaplessText() const {
        std::string lapless;
        for (const Car& car : cars)
            if (car.laps == 0)
                lapless += (lapless.empty() ? "" : ",") + std::to_string(car.slot + 1);
        if (lapless.empty())
            return ", every car made laps";
        if (std::all_of(cars.begin(), cars.end(), [](const Car& car) { return car.laps == 0; }))
            return ", no car made a lap";
        return ", cars " + lapless + " no lap";
    }

    std::string UnknownCarsText() const {
        std::string text;
        for (const UnknownCar& car : unknownCars)
            text += ", unknown transponder " + std::to_string(car.transponder) + " " + std::to_string(car.laps) + " laps";
        return text;
    }

    std::string SortText() const {
        return sortType == DriverOrder_Ability                 ? "ability"
               : sortType == DriverOrder_QualifyingWithResults ? "qualifying results"
                                                               : "random";
    }

    std::string OrderText() const {
        std::string text;
        for (uint8_t race : order)
            text += " " + std::to_string(race + 1);
        return text + (MovesAHeat(order) ? "" : " (unchanged)");
    }
};

// ---- one play of a sequence, checked after every step

class Path {
public:
    Path(const Layout& layout, bool reloadEach) : meeting(RaceLayoutOf(layout)), reloadEach(reloadEach) {
        gSettings.SetPrintHeatsCopies(0);
        gSettings.SetPrintOverallCopies(0);
        gSettings.SetPrintFinalsCopies(0);
        gSettings.SetPrintStartOrderCopies(0);
        gSettings.SetWebOutputDirectory(web.c_str());
        gSettings.SetEnableAutoWebOutput(true);
        std::filesystem::create_directories(web);
        for (uint16_t member = 1; member < cFirstLateMember; ++member)
            gArchive.GetMember(member).SetAbility((member * 37) % 100);
        // Named by the meeting, so that a reload finds the late bookings' members.
        gArchive.SaveAs(meeting.home.File("Club.kar").c_str());
        gMeeting.SetArchiveFileName(gArchive.GetFileName());
        gMeeting.GetRaceSortInfo().SetRaceSize(0, layout.cars);
        MeetingFile::SaveAs(gMeeting, meeting.FileName().c_str());
        for (uint8_t race = 0; race < layout.heats; ++race)
            for (uint16_t member : Members(race))
                held[member];
        phase = gMeeting.GetPhase();
        round = gMeeting.GetCurrentRound();
        gMeeting.SetReachedCallback([this](const Meeting::Reached& reached) {
            if (reached.round)
                toldRounds.push_back(*reached.round);
            EndRound([&reached] { MeetingProgression::ChangeReached(reached); });
        });
    }
    ~Path() { gMeeting.SetReachedCallback(nullptr); }
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    // The step, a reload after it when asked, then every check; false once a check broke or the
    // meeting is over.
    bool Play(const Step& step) {
        steps.push_back(step);
        SeedRandomNumbers(step.draw);
        const uint8_t phaseBefore = gMeeting.GetPhase();
        const uint8_t roundBefore = gMeeting.GetCurrentRound();
        const bool overBefore = PhaseOver();
        toldRounds.clear();
        phaseEndsTold = 0;
        try {
            Do(step);
            FollowOverallResults(step);
            CheckRoundEndTold(step, phaseBefore, roundBefore, overBefore);
            if (reloadEach && !broken && !over) {
                const size_t told = toldRounds.size();
                const int phaseEnds = phaseEndsTold;
                Reload();
                if (toldRounds.size() != told || phaseEndsTold != phaseEnds)
                    Break(7, "the reload after the step told a round's or a phase's end");
            }
        } catch (const VantrelException& e) {
            Break(cStepRaised, "the step raised \"" + ErrorText(e) + "\"");
        }
        if (!broken)
            Check(step);
        if (!broken)
            CheckOverallResults(overBefore);
        choices.push_back(Choice());
        return !broken && !over;
    }

    // What the operator does next, as the meeting stands.
    Step Next(std::mt19937& rng) const {
        Step step = NextAct(rng);
        step.draw = static_cast<uint32_t>(rng());
        return step;
    }

    const std::vector<Step>& Steps() const { return steps; }
    const std::vector<std::string>& Choices() const { return choices; }
    int BrokenCheck() const { return broken; }
    const std::string& Failure() const { return failure; }

private:
    struct Held {
        uint16_t laps = 0;
        uint32_t time = 0;
    };

    Step NextAct(std::mt19937& rng) const {
        Step step;
        if (finalsDue)
            return SortStep(rng, Act::SortFinals, FinalsOrder());
        const int roll = Pick(rng, 100);
        if (Chance(rng, 40) && EmptyLastStep(rng, step))
            return step;
        if (roll < 10 && SelectStep(rng, step))
            return step;
        if (roll < 20 && MoveStep(rng, step))
            return step;
        if (roll < 25 && SeatedDrivers().size() > 3)
            return ClearStep(rng);
        if (roll < 29 && SeatedDrivers().size() > 3)
            return UnbookStep(rng);
        if (roll < 37 && BookStep(rng, step))
            return step;
        if (roll < 43)
            return SortStep(rng, Act::Sort, Chance(rng, 50)                  ? uint8_t(DriverOrder_Random)
                                            : phase == MeetingPhase_Finals ? FinalsOrder()
                                                                           : uint8_t(DriverOrder_Ability));
        if (roll < 52)
            return ReorderStep(rng);
        if (roll < 57) {
            step.act = Act::Reload;
            return step;
        }
        if (roll < 63 && GiveStep(rng, step))
            return step;
        if (roll < 67)
            return RoundsStep(rng);
        if (roll < 70 && TypeStep(rng, step))
            return step;
        return RunStep(rng);
    }

    static RaceLayout RaceLayoutOf(const Layout& layout) {
        RaceLayout race;
        race.races = layout.heats;
        race.cars = layout.cars;
        race.qualifyingRounds = layout.qualifyingRounds;
        race.finalRounds = layout.finalRounds;
        return race;
    }

    // ---- what the test knows of the meeting

    bool HasRaced(uint16_t member) const { return raced.count(member) != 0; }

    // Has drivers, its end did not store results in this round, and one of them is still to race.
    bool ToRun(uint8_t race) const {
        const std::vector<uint16_t> members = Members(race);
        return !marked[race] && std::any_of(members.begin(), members.end(), [&](uint16_t m) { return !HasRaced(m); });
    }

    // On the qualifying results, which leave out the drivers without one; with nobody left the
    // operator sorts the finals at random.
    static uint8_t FinalsOrder() {
        for (uint16_t i = 0; i < gMeeting.GetNoOfDrivers(); ++i)
            for (uint8_t r = 0; r < gMeeting.GetQualifyingRounds(); ++r)
                if (!gMeeting.GetDriverByIndex(i).GetRoundResult(r).IsEmpty())
                    return DriverOrder_QualifyingWithResults;
        return DriverOrder_Random;
    }

    std::vector<uint16_t> SeatedDrivers() const {
        std::vector<uint16_t> seated;
        for (uint8_t race = 0; race < gMeeting.GetNoOfRaces(); ++race)
            for (uint16_t member : Members(race))
                seated.push_back(member);
        return seated;
    }

    // The heats a driver may be moved or booked into: those still to run, and the emptied ones.
    std::vector<uint8_t> OpenHeats() const {
        std::vector<uint8_t> open;
        for (uint8_t race = 0; race < gMeeting.GetNoOfRaces(); ++race)
            if (Members(race).empty() || ToRun(race))
                open.push_back(race);
        return open;
    }

    // ---- the steps the operator may take

    Step RunStep(std::mt19937& rng) const {
        Step step;
        step.act = Chance(rng, 15) ? Act::Stop : Act::Run;
        step.race = gMeeting.GetCurrentRace();
        const int outcome = Pick(rng, 100);
        const int laplessPercent = step.act == Act::Stop ? 30 : outcome < 45 ? 0 : outcome < 85 ? 40 : 100;
        for (uint8_t slot = 0; slot < Race::cMaxNoOfCars; ++slot)
            if (gMeeting.GetRaceMember(step.race, slot) != 0)
                step.cars.push_back({slot, uint16_t(Chance(rng, laplessPercent) ? 0 : 1 + Pick(rng, 20))});
        if (Chance(rng, 25))
            step.unknownCars.push_back({cFirstUnknownTransponder + uint32_t(Pick(rng, 3)),
                                        uint16_t(Chance(rng, 50) ? 0 : 1 + Pick(rng, 20))});
        return step;
    }

    // As the transponder select gives a driver the results of an unknown transponder of his race.
    bool GiveStep(std::mt19937& rng, Step& step) const {
        if (unknowns.empty())
            return false;
        auto chosen = unknowns.begin();
        std::advance(chosen, Pick(rng, int(unknowns.size())));
        const std::vector<uint16_t> members = Members(chosen->first.race);
        if (members.empty())
            return false;
        step.act = Act::Give;
        step.transponder = chosen->first.transponder;
        step.member = members[size_t(Pick(rng, int(members.size())))];
        return true;
    }

    // The Meeting screen's qualifying rounds or final rounds, raised or lowered.
    static Step RoundsStep(std::mt19937& rng) {
        Step step;
        step.act = Chance(rng, 50) ? Act::QualifyingRounds : Act::FinalRounds;
        const int most = step.act == Act::QualifyingRounds ? cMostQualifyingRoundsTyped : cMostFinalRoundsTyped;
        step.rounds = uint8_t(Pick(rng, most + 1));
        return step;
    }

    // The results modify dialog: laps and a time typed for a booked driver in a round still to come.
    bool TypeStep(std::mt19937& rng, Step& step) const {
        const int next = gMeeting.GetCurrentMeetingRound() + 1;
        const int later = gMeeting.GetQualifyingRounds() + gMeeting.GetFinalRounds() - next;
        if (later <= 0 || gMeeting.GetNoOfDrivers() == 0)
            return false;
        step.act = Act::Type;
        step.member = gMeeting.GetDriverByIndex(uint16_t(Pick(rng, gMeeting.GetNoOfDrivers()))).GetMemberNumber();
        step.meetingRound = uint8_t(next + Pick(rng, later));
        step.laps = uint16_t(1 + Pick(rng, 20));
        return true;
    }

    // Offered once the next race is the round's only heat still to run and a heat of the round has run
    // (which keeps a race in the table).
    bool EmptyLastStep(std::mt19937& rng, Step& step) const {
        if (PhaseOver() || selection.stands)
            return false;
        const uint8_t race = gMeeting.GetCurrentRace();
        for (uint8_t other = 0; other < gMeeting.GetNoOfRaces(); ++other)
            if (other != race && ToRun(other))
                return false;
        if (race >= gMeeting.GetNoOfRaces() || !ToRun(race) || HeatThatRan(race) == Meeting::cNone)
            return false;
        const int way = Pick(rng, 3);
        step.act = way == 0 ? Act::EmptyByMoves : way == 1 ? Act::EmptyByClears : Act::EmptyByUnbooks;
        step.race = race;
        return true;
    }

    // A heat other than `race` whose end stored results in the round, none when no heat has run.
    uint8_t HeatThatRan(uint8_t race) const {
        for (uint8_t other = 0; other < gMeeting.GetNoOfRaces(); ++other)
            if (other != race && marked[other] && !Members(other).empty())
                return other;
        return Meeting::cNone;
    }

    bool SelectStep(std::mt19937& rng, Step& step) const {
        if (gMeeting.GetNoOfRaces() == 0 || PhaseOver())
            return false;
        step.act = Act::Select;
        step.race = uint8_t(Pick(rng, gMeeting.GetNoOfRaces()));
        return true;
    }

    bool MoveStep(std::mt19937& rng, Step& step) const {
        const std::vector<uint8_t> open = OpenHeats();
        if (open.empty() || gMeeting.GetNoOfDrivers() == 0)
            return false;
        step.act = Act::Move;
        step.member = gMeeting.GetDriverByIndex(uint16_t(Pick(rng, gMeeting.GetNoOfDrivers()))).GetMemberNumber();
        step.race = open[size_t(Pick(rng, int(open.size())))];
        step.slot = FreeSlot(step.race);
        return gMeeting.GetDriver(step.member).GetRace() != step.race;
    }

    Step ClearStep(std::mt19937& rng) const {
        const std::vector<uint16_t> seated = SeatedDrivers();
        const Driver& driver = gMeeting.GetDriver(seated[size_t(Pick(rng, int(seated.size())))]);
        Step step;
        step.act = Act::Clear;
        step.race = driver.GetRace();
        step.slot = driver.GetCarNo();
        return step;
    }

    Step UnbookStep(std::mt19937& rng) const {
        const std::vector<uint16_t> seated = SeatedDrivers();
        Step step;
        step.act = Act::Unbook;
        step.member = seated[size_t(Pick(rng, int(seated.size())))];
        return step;
    }

    bool BookStep(std::mt19937& rng, Step& step) const {
        const std::vector<uint8_t> open = OpenHeats();
        if (open.empty())
            return false;
        step.act = Chance(rng, 50) ? Act::Book : Act::BookByMove;
        step.member = nextLateMember;
        step.race = open[size_t(Pick(rng, int(open.size())))];
        step.slot = FreeSlot(step.race);
        // Now and then into a taken car, whose driver is left without a place.
        const std::vector<uint16_t> members = Members(step.race);
        if (!members.empty() && Chance(rng, 30))
            step.slot = gMeeting.GetDriver(members[size_t(Pick(rng, int(members.size())))]).GetCarNo();
        return true;
    }

    Step SortStep(std::mt19937& rng, Act act, uint8_t sortType) const {
        Step step;
        step.act = act;
        step.sortType = sortType;
        step.raceSize = uint8_t(2 + Pick(rng, 3));
        return step;
    }

    // The races still to run take new places among themselves, or all keep theirs.
    Step ReorderStep(std::mt19937& rng) const {
        Step step;
        step.act = Act::Reorder;
        std::vector<uint8_t> movable;
        for (uint8_t race = 0; race < gMeeting.GetNoOfRaces(); ++race) {
            step.order.push_back(race);
            // The dialog greys the heats the program counts as run.
            if (!gMeeting.HasRaceRunInRound(race))
                movable.push_back(race);
        }
        if (Chance(rng, 30))
            return step;
        std::vector<uint8_t> shuffled = movable;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        for (size_t i = 0; i < movable.size(); ++i)
            step.order[movable[i]] = shuffled[i];
        return step;
    }

    // ---- playing a step

    void Do(const Step& step) {
        switch (step.act) {
        case Act::Run:
        case Act::Stop:
            RunHeat(step);
            break;
        case Act::Select:
            Select(step.race);
            break;
        case Act::Move:
        case Act::BookByMove:
            Move(step);
            break;
        case Act::Clear:
            gMeeting.ClearRaceSlot(step.race, step.slot);
            break;
        case Act::Unbook:
            Unbook(step.member);
            break;
        case Act::EmptyByMoves:
        case Act::EmptyByClears:
        case Act::EmptyByUnbooks:
            EmptyHeat(step);
            break;
        case Act::Book:
            AddMember(step.member);
            gMeeting.AddDriver(Driver(step.member, false, step.race, step.slot, 255, 0));
            held[step.member];
            break;
        case Act::Sort:
        case Act::SortFinals:
            Sort(step);
            break;
        case Act::Reorder:
            Reorder(step.order);
            break;
        case Act::Reload:
            Reload();
            break;
        case Act::Give:
            Give(step);
            break;
        case Act::QualifyingRounds:
        case Act::FinalRounds:
            TypeRounds(step.act, step.rounds);
            break;
        case Act::Type:
            TypeResult(step);
            break;
        }
        ForgetEmptiedHeats();
    }

    void Unbook(uint16_t member) {
        gMeeting.RemoveDriver(member);
        held.erase(member);
        raced.erase(member);
        for (auto& [meetingRound, members] : racedByRound)
            members.erase(member);
    }

    // Driver by driver, until the round gives way: those left then sit in a heat of the next round.
    void EmptyHeat(const Step& step) {
        for (uint16_t member : Members(step.race)) {
            if (gMeeting.GetCurrentRound() != round)
                break;
            if (step.act == Act::EmptyByUnbooks) {
                Unbook(member);
            } else if (step.act == Act::EmptyByClears) {
                gMeeting.ClearRaceSlot(step.race, gMeeting.GetDriver(member).GetCarNo());
            } else {
                const uint8_t ran = HeatThatRan(step.race);
                CarPosition previous;
                gMeeting.MoveDriverToRace(ran, FreeSlot(ran), member, previous, true);
            }
        }
    }

    // The progression's end of a round, by a heat or by a change that gave way: at a phase's end its box.
    void EndRound(const std::function<void()>& chain) {
        try {
            chain();
            return;
        } catch (const VantrelQuestion& question) {
            finalsDue = question.GetType() == MessageCode_SortFinalsQuestion;
            over = !finalsDue;
        } catch (const MeetingOverException&) {
            over = true;
        }
        ++phaseEndsTold;
    }

    // As the race timer loads a race for its countdown and start, the race left unlocked.
    static std::string CannotLoad() {
        if (gMeeting.GetCurrentRace() < gMeeting.GetNoOfRaces() && gMeeting.GetCurrentRaceCarCount() == 0)
            return "it has no cars";
        try {
            gMeeting.CheckCurrentRaceAndRound();
            gMeeting.GetCurrentRaceGap();
            gMeeting.CheckCurrentRaceTimes();
            gMeeting.GetCurrentMinLap();
            gMeeting.GetCurrentStartType();
            if (!gMeeting.GetCurrentRaceLength().IsSet())
                return "its race length is not set";
            uint8_t order[Race::cMaxNoOfCars];
            uint8_t positions[Race::cMaxNoOfCars];
            gMeeting.GetStartOrder(order, positions);
        } catch (const VantrelException& e) {
            return ErrorText(e);
        }
        if (gMeeting.GetRaceClassGroup(gMeeting.GetCurrentRace()) >= Meeting::cMaxNoOfClassGroups)
            return "it has no class group";
        return "";
    }

    // As the race timer runs the current heat: started, each car's result stored, the move on saved
    // with them, the race ended, then the rest of the progression for the heat that finished.
    void RunHeat(const Step& step) {
        const uint8_t race = gMeeting.GetCurrentRace();
        const uint8_t round = gMeeting.GetCurrentRound();
        if (const std::string why = CannotLoad(); !why.empty())
            return Break(5, "heat " + std::to_string(race + 1) + " cannot be loaded for a start: " + why);
        gMeeting.StartRace();
        StoreResults(race, step.cars, step.unknownCars);
        marked[race] = true;
        bool saved = true;
        try {
            MeetingProgression::MoveOnAndSave();
        } catch (const VantrelException&) {
            saved = false;
        }
        gMeeting.EndRace();
        selection.stands = false;
        // The heat's end tells the round's end when it left the round.
        if (gMeeting.GetCurrentRound() != round)
            toldRounds.push_back(round);
        EndRound([&] { MeetingProgression::RaceCompleted(race, round, saved); });
    }

    // Every car's laps; its driver raced, and holds them when it made any.
    void StoreResults(uint8_t race, const std::vector<Car>& cars, const std::vector<UnknownCar>& unknownCars) {
        const uint8_t meetingRound = gMeeting.GetCurrentMeetingRound();
        gMeeting.SetNotificationsOn(false);
        for (const Car& car : cars) {
            const uint16_t member = uint16_t(gMeeting.GetRaceMember(race, car.slot));
            if (member == 0)
                continue;
            const RaceResult result = LapsMade(car.laps, member);
            gMeeting.StoreRaceResult(member, RaceMeeting::TransponderOf(member), race, result);
            raced.insert(member);
            racedByRound[meetingRound].insert(member);
            if (car.laps != 0)
                held[member][meetingRound] = {result.GetLaps(), result.GetTime()};
        }
        for (const UnknownCar& car : unknownCars)
            StoreUnknownResult(race, car);
        endedRounds.insert(meetingRound);
        gMeeting.SetNotificationsOn(true);
    }

    // Listed though it made no lap; one that made laps replaces what its transponder holds there.
    void StoreUnknownResult(uint8_t race, const UnknownCar& car) {
        const uint8_t meetingRound = gMeeting.GetCurrentMeetingRound();
        const RaceResult result = LapsMade(car.laps, car.transponder);
        gMeeting.StoreRaceResult(0, car.transponder, race, result);
        Held& stored = unknowns[{car.transponder, race, meetingRound}];
        if (car.laps != 0)
            stored = {result.GetLaps(), result.GetTime()};
    }

    // Each result of the transponder in the driver's race goes to him, one that made no lap leaving his
    // own; given in the round under way, one with laps has him raced there.
    void Give(const Step& step) {
        const uint8_t race = gMeeting.GetDriver(step.member).GetRace();
        const uint8_t meetingRound = gMeeting.GetCurrentMeetingRound();
        gMeeting.AssignUnknownResults(step.member, step.transponder);
        for (auto it = unknowns.begin(); it != unknowns.end();) {
            if (it->first.transponder != step.transponder || it->first.race != race) {
                ++it;
                continue;
            }
            if (it->second.laps != 0) {
                held[step.member][it->first.round] = it->second;
                if (it->first.round == meetingRound)
                    raced.insert(step.member);
            }
            it = unknowns.erase(it);
        }
    }

    // As the dialog stores each field typed, into the driver's result of the round chosen.
    void TypeResult(const Step& step) {
        RaceResult& result = gMeeting.GetDriver(step.member).GetRoundResult(step.meetingRound);
        result.SetLaps(step.laps);
        result.SetTime(TypedTime(step.laps));
        held[step.member][step.meetingRound] = {step.laps, TypedTime(step.laps)};
    }

    // Fewer rounds taken: nothing is left of the rounds cut off, where the first final legs will be.
    void ForgetRoundsCutOff(uint8_t rounds, uint8_t before) {
        for (uint8_t r = rounds; r < before; ++r) {
            for (auto& [member, results] : held)
                results[r] = {};
            racedByRound.erase(r);
            endedRounds.erase(r);
        }
        std::erase_if(unknowns, [&](const auto& unknown) {
            return unknown.first.round >= rounds && unknown.first.round < before;
        });
    }

    // 8: more rounds are taken; fewer are refused, naming the last, when a driver still booked sat in a
    // heat of a round cut off whose end stored results, and are refused only for a round where a heat ended;
    // after the finals sort no qualifying rounds are taken. Fewer taken leave nothing held in the rounds cut
    // off. The final rounds alike, their legs following the qualifying rounds.
    void TypeRounds(Act act, uint8_t rounds) {
        const bool legs = act == Act::FinalRounds;
        const uint8_t first = legs ? gMeeting.GetQualifyingRounds() : 0;  // the meeting round of the first
        const uint8_t before = legs ? gMeeting.GetFinalRounds() : gMeeting.GetQualifyingRounds();
        std::string refusal;
        try {
            legs ? gMeeting.SetFinalRounds(rounds) : gMeeting.SetQualifyingRounds(rounds);
        } catch (const VantrelException& e) {
            refusal = ErrorText(e);
        }
        if (refusal.empty())
            ForgetRoundsCutOff(uint8_t(first + rounds), uint8_t(first + before));
        // Fewer rounds that leave none to run end the phase, whether it was told (a round of it ran) or
        // not: the operator sorts the finals, or the meeting has nothing left to run.
        if (refusal.empty() && PhaseOver() && !over) {
            if (gMeeting.GetPhase() == MeetingPhase_Qualifying && gMeeting.GetFinalRounds() > 0)
                finalsDue = true;
            else
                over = true;
        }
        const std::string typed = std::string(legs ? "final" : "qualifying") + " rounds typed as " +
                                  std::to_string(rounds) + " of " + std::to_string(before);
        if (!legs && gMeeting.GetPhase() == MeetingPhase_Finals) {
            if (refusal.empty() && rounds != before)
                Break(8, typed + " taken after the finals sort");
            return;
        }
        if (rounds >= before) {
            if (!refusal.empty())
                Break(8, typed + " refused: \"" + refusal + "\"");
            return;
        }
        const auto begun = [legs](uint8_t count) {
            return legs ? ErrorText(LegBegunException(count)) : ErrorText(RoundBegunException(count));
        };
        uint8_t lastRaced = 0;  // the last round cut off that a driver still booked raced in, from 1
        for (uint8_t r = rounds; r < before; ++r)
            if (!racedByRound[uint8_t(first + r)].empty())
                lastRaced = r + 1;
        if (refusal.empty()) {
            if (lastRaced != 0)
                Break(8, typed + " taken, though #" + std::to_string(*racedByRound[uint8_t(first + lastRaced - 1)].begin()) +
                             " raced in round " + std::to_string(lastRaced));
            return;
        }
        for (uint8_t named = before; named > std::max(rounds, lastRaced); --named)
            if (refusal == begun(named) && endedRounds.count(uint8_t(first + named - 1)) != 0)
                return;
        if (refusal != begun(lastRaced))
            Break(8, typed + " refused: \"" + refusal + "\"");
    }

    // What the race select does through the race timer; a refused choice leaves the race as it was.
    void Select(uint8_t race) {
        try {
            gMeeting.CheckRaceAndRound(race, gMeeting.GetCurrentRound());
            gMeeting.CheckRaceTimes(race);
        } catch (const VantrelException&) {
            return;
        }
        gMeeting.SetCurrentRaceAndRound(race, gMeeting.GetCurrentRound());
        selection = {true, race, ToRun(race)};
    }

    void AddMember(uint16_t member) {
        nextLateMember = std::max<uint16_t>(nextLateMember, member + 1);
        gArchive.AddMember(ArchiveMember(member, ("Late " + std::to_string(member)).c_str(), 0, 0, (member * 53) % 100,
                                         {}, 0, 0, RaceMeeting::TransponderOf(member), 0),
                           true);
    }

    void Move(const Step& step) {
        if (step.act == Act::BookByMove)
            AddMember(step.member);
        CarPosition previous;
        gMeeting.MoveDriverToRace(step.race, step.slot, step.member, previous, true);
        held[step.member];
    }

    // As the sort dialog leaves its choices, then the drivers screen's Sort.
    void Sort(const Step& step) {
        RaceSortInfo& info = gMeeting.GetRaceSortInfo();
        info.SetRaceSize(0, step.raceSize);
        info.SetSortType(step.sortType);
        info.SetSortMode(step.act == Act::SortFinals ? uint8_t(MeetingPhase_Finals) : gMeeting.GetPhase());
        info.SetConsistentRaceSizes((step.draw & 1) != 0);
        info.SetTwoCrystalSpacing(false);
        info.SetAvoidConsecutiveClashes(false);
        finalsDue = false;
        gMeeting.SortRaces();
        marked.fill(false);
        selection.stands = false;
    }

    // Each heat takes its marks along, found by its drivers.
    void Reorder(const std::vector<uint8_t>& order) {
        std::vector<std::vector<uint16_t>> before;
        for (uint8_t race = 0; race < Meeting::cMaxNoOfRaces; ++race)
            before.push_back(Members(race));
        uint8_t given[Meeting::cMaxNoOfRaces];
        std::fill(std::begin(given), std::end(given), Meeting::cNone);
        std::copy(order.begin(), order.end(), given);
        gMeeting.ReorderRaces(given);
        std::array<bool, Meeting::cMaxNoOfRaces> moved{};
        for (uint8_t race = 0; race < Meeting::cMaxNoOfRaces; ++race) {
            const auto old = std::find(before.begin(), before.end(), Members(race));
            moved[race] = !Members(race).empty() && old != before.end() && marked[size_t(old - before.begin())];
        }
        marked = moved;
        if (MovesAHeat(order))
            selection.stands = false;
    }

    // As Save All and then Load: the archive first, then the meeting, read back from their files. A
    // finals file keeps nothing past its legs, as a lowering of them keeps nothing of the legs cut off:
    // results typed in before the qualifying rounds were lowered may lie there.
    void Reload() {
        gArchive.Save();
        const std::string file = gMeeting.GetFileName();
        MeetingFile::SaveAs(gMeeting, file.c_str());
        MeetingFile::Load(gMeeting, file.c_str(), 0);
        if (gMeeting.GetPhase() == MeetingPhase_Finals)
            ForgetRoundsCutOff(uint8_t(gMeeting.GetQualifyingRounds() + gMeeting.GetFinalRounds()),
                               Meeting::cMaxNoOfMeetingRounds);
    }

    void ForgetEmptiedHeats() {
        for (uint8_t race = 0; race < Meeting::cMaxNoOfRaces; ++race)
            if (Members(race).empty())
                marked[race] = false;
        if (selection.stands &&
            (Members(selection.race).empty() || (selection.wasToRun && !ToRun(selection.race))))
            selection.stands = false;
    }

    // By the legs in force, the finals whose overall page a step wrote while they were in force, since the
    // finals were sorted; an emptied final's goes. Every page written is taken away once read.
    void FollowOverallResults(const Step& step) {
        if (step.act == Act::Sort || step.act == Act::SortFinals)
            overallMade.clear();
        for (const auto& page : std::filesystem::directory_iterator(web))
            if (const std::string name = page.path().filename().string(); name.starts_with("Overall_Final_"))
                overallMade[gMeeting.GetFinalRounds()].insert(uint8_t(std::stoi(name.substr(14, 2)) - 1));
        std::filesystem::remove_all(web);
        std::filesystem::create_directories(web);
        for (uint8_t race = 0; race < Meeting::cMaxNoOfRaces; ++race)
            if (Members(race).empty())
                for (auto& [legs, made] : overallMade)
                    made.erase(race);
    }

    // ---- the checks

    void Break(int check, const std::string& why) {
        if (broken)
            return;
        broken = check;
        failure = (check == cStepRaised ? "" : "check " + std::to_string(check) + ": ") + why;
    }

    void Check(const Step& step) {
        CheckResults();
        CheckPlaces();
        FollowRound(step);
        if (over || PhaseOver())
            return;
        CheckDriversToRace();
        if (!selection.stands)
            CheckNextRace();
    }

    // In a new round nobody has raced and no heat has run; the round it follows has run every heat,
    // unless the finals sort began a phase.
    void FollowRound(const Step& step) {
        if (gMeeting.GetPhase() != phase || gMeeting.GetCurrentRound() != round) {
            if (step.act != Act::SortFinals)
                CheckRoundEnded();
            phase = gMeeting.GetPhase();
            round = gMeeting.GetCurrentRound();
            raced.clear();
            // A result typed in for the round has him raced there.
            for (const auto& [member, results] : held)
                if (!PhaseOver() && results[gMeeting.GetCurrentMeetingRound()].laps != 0)
                    raced.insert(member);
            marked.fill(false);
            selection.stands = false;
        }
    }

    // 7: a step that ends a round tells it once, by the heat's end or the change that gave way, with the
    // phase's box when the round closed its phase; rounds cut to the round now next end its phase, told
    // once with no round, unless the phase has no round; any other step tells nothing. The finals sort
    // begins a phase, and ends its first leg when every driver of the finals holds a result typed in for it.
    void CheckRoundEndTold(const Step& step, uint8_t phaseBefore, uint8_t roundBefore, bool overBefore) {
        const bool sortsFinals = step.act == Act::SortFinals;
        const uint8_t from = sortsFinals ? 0 : roundBefore;
        const bool ended = (sortsFinals || gMeeting.GetPhase() == phaseBefore) && gMeeting.GetCurrentRound() != from;
        const std::vector<uint8_t> expected = ended ? std::vector<uint8_t>{from} : std::vector<uint8_t>{};
        std::string toldText;
        for (uint8_t told : toldRounds)
            toldText += " " + std::to_string(told + 1);
        const std::string what = ended ? "round " + std::to_string(from + 1) + " ended" : "no round ended";
        if (toldRounds != expected)
            return Break(7, what + ", and the end of rounds" + (toldText.empty() ? " none" : toldText) + " was told");
        const bool roundsStep = step.act == Act::QualifyingRounds || step.act == Act::FinalRounds;
        const int roundsInForce = gMeeting.GetQualifyingRounds() +
                                  (gMeeting.GetPhase() == MeetingPhase_Finals ? gMeeting.GetFinalRounds() : 0);
        const bool cutToTheEnd = roundsStep && !overBefore && PhaseOver() && roundsInForce > 0;
        const int phaseEnds = (ended && PhaseOver()) || cutToTheEnd ? 1 : 0;
        if (phaseEndsTold != phaseEnds)
            Break(7, "the phase's end was told " + std::to_string(phaseEndsTold) + " times, where it " +
                         (phaseEnds ? "ended" : "did not end"));
    }

    // 10: the step that ends the last of several legs in force leaves no final of it without its overall
    // result, made while those legs were in force since the finals were sorted.
    void CheckOverallResults(bool overBefore) {
        if (overBefore || !PhaseOver() || gMeeting.GetPhase() != MeetingPhase_Finals || gMeeting.GetFinalRounds() < 2)
            return;
        for (uint8_t race = 0; race < gMeeting.GetNoOfRaces(); ++race)
            if (!Members(race).empty() && overallMade[gMeeting.GetFinalRounds()].count(race) == 0)
                return Break(10, "the last leg ended without the overall result of final " + std::to_string(race + 1) +
                                     " (" + MemberList(Members(race)) + ")");
    }

    // 1: a result a driver held stays until laps he made in a heat he sat in replace it.
    void CheckResults() {
        const uint8_t rounds = gMeeting.GetQualifyingRounds() + gMeeting.GetFinalRounds();
        for (const auto& [member, results] : held) {
            if (!gMeeting.IsDriverBooked(member))
                return Break(1, "#" + std::to_string(member) + " is no longer booked");
            for (uint8_t r = 0; r < rounds; ++r) {
                const RaceResult& result = gMeeting.GetDriver(member).GetRoundResult(r);
                if (result.GetLaps() != results[r].laps || result.GetTime() != results[r].time)
                    return Break(1, "#" + std::to_string(member) + " holds " + std::to_string(result.GetLaps()) +
                                        " laps in " + std::to_string(result.GetTime()) + " in meeting round " +
                                        std::to_string(r + 1) + ", where he made " + std::to_string(results[r].laps) +
                                        " laps in " + std::to_string(results[r].time));
            }
        }
    }

    // 9: the race table and every driver agree: a driver with a place sits in it, and each car of the
    // table is the place of the booked driver it holds.
    void CheckPlaces() {
        const auto place = [](uint8_t race, uint8_t slot) {
            return race == Meeting::cNone ? std::string("no place")
                                          : "heat " + std::to_string(race + 1) + ", car " + std::to_string(slot + 1);
        };
        for (uint16_t i = 0; i < gMeeting.GetNoOfDrivers(); ++i) {
            const Driver& driver = gMeeting.GetDriverByIndex(i);
            const uint8_t race = driver.GetRace();
            const uint8_t slot = driver.GetCarNo();
            if (race == Meeting::cNone && slot == Meeting::cNone)
                continue;
            const int16_t there = race < Meeting::cMaxNoOfRaces && slot < Race::cMaxNoOfCars
                                      ? gMeeting.GetRaceMember(race, slot)
                                      : int16_t(-1);
            if (there != driver.GetMemberNumber())
                return Break(9, "#" + std::to_string(driver.GetMemberNumber()) + " names " + place(race, slot) +
                                    ", which holds " + (there > 0 ? "#" + std::to_string(there) : "no driver"));
        }
        for (uint8_t race = 0; race < Meeting::cMaxNoOfRaces; ++race)
            for (uint8_t slot = 0; slot < Race::cMaxNoOfCars; ++slot) {
                const int16_t member = gMeeting.GetRaceMember(race, slot);
                if (member == 0)
                    continue;
                if (!gMeeting.IsDriverBooked(uint16_t(member)))
                    return Break(9, place(race, slot) + " holds #" + std::to_string(member) + ", who is not booked");
                const Driver& driver = gMeeting.GetDriver(uint16_t(member));
                if (driver.GetRace() != race || driver.GetCarNo() != slot)
                    return Break(9, place(race, slot) + " holds #" + std::to_string(member) + ", who names " +
                                        place(driver.GetRace(), driver.GetCarNo()));
            }
    }

    // 3: a round ends only once every heat of it with drivers has run.
    void CheckRoundEnded() {
        for (uint8_t race = 0; race < gMeeting.GetNoOfRaces(); ++race)
            if (ToRun(race))
                return Break(3, "the round ended with heat " + std::to_string(race + 1) + " (" +
                                    MemberList(Members(race)) + ") still to run");
    }

    // 3: the program knows who raced in the round, and a driver still to race in it sits in a heat the
    // program has still to run.
    void CheckDriversToRace() {
        for (uint16_t i = 0; i < gMeeting.GetNoOfDrivers(); ++i) {
            const Driver& driver = gMeeting.GetDriverByIndex(i);
            if (gMeeting.HasDriverRacedInRound(driver, gMeeting.GetCurrentMeetingRound()) !=
                HasRaced(driver.GetMemberNumber()))
                return Break(3, "#" + std::to_string(driver.GetMemberNumber()) +
                                    (HasRaced(driver.GetMemberNumber()) ? " raced" : " has not raced") +
                                    " in the round, where the program has it otherwise");
        }
        for (uint8_t race = 0; race < gMeeting.GetNoOfRaces(); ++race)
            for (uint16_t member : Members(race))
                if (!HasRaced(member) && !gMeeting.IsRaceToRun(race))
                    return Break(3, "#" + std::to_string(member) + " has not raced in the round, but his heat " +
                                        std::to_string(race + 1) + " counts as run");
    }

    // 2 and 5: the race the program chose is a heat to run, and loads for a start.
    void CheckNextRace() {
        const uint8_t race = gMeeting.GetCurrentRace();
        const std::string heat = "the next race, heat " + std::to_string(race + 1) + ",";
        if (race >= gMeeting.GetNoOfRaces() || Members(race).empty())
            return Break(2, heat + " is empty");
        if (marked[race])
            return Break(2, heat + " has run in the round");
        if (!ToRun(race))
            return Break(2, heat + " holds only drivers who raced in the round (" + MemberList(Members(race)) + ")");
        if (const std::string why = CannotLoad(); !why.empty())
            Break(5, heat + " cannot be loaded for a start: " + why);
    }

    // The program's choice after the step, as the operator sees it.
    std::string Choice() const {
        if (over)
            return "meeting over";
        const std::string round = (gMeeting.GetPhase() == MeetingPhase_Finals ? "final leg " : "round ") +
                                  std::to_string(gMeeting.GetCurrentRound() + 1);
        if (PhaseOver())
            return round + ": past the phase";
        const uint8_t race = gMeeting.GetCurrentRace();
        return round + ", heat " + std::to_string(race + 1) + " (" + MemberList(Members(race)) + ")";
    }

    RaceMeeting meeting;
    HomeSettings settings;
    const std::string web = meeting.home.File("web/");
    const bool reloadEach;
    uint16_t nextLateMember = cFirstLateMember;

    std::map<uint16_t, std::array<Held, Meeting::cMaxNoOfMeetingRounds>> held;
    std::set<uint16_t> raced;                         // in the round under way
    std::map<uint8_t, std::set<uint16_t>> racedByRound;  // meeting round: who sat in a heat whose end stored results
    std::set<uint8_t> endedRounds;                      // meeting rounds in which a heat's end stored results
    struct UnknownKey {
        uint32_t transponder;
        uint8_t race;
        uint8_t round;
        bool operator<(const UnknownKey& other) const {
            return std::tie(transponder, race, round) < std::tie(other.transponder, other.race, other.round);
        }
    };
    std::map<UnknownKey, Held> unknowns;  // the unknown transponders' results listed, as the program keys them
    std::array<bool, Meeting::cMaxNoOfRaces> marked{};  // heats whose end stored results in it
    std::map<uint8_t, std::set<uint8_t>> overallMade;  // the finals whose overall result was made (FollowOverallResults)
    uint8_t phase = MeetingPhase_Qualifying;
    uint8_t round = 0;
    // The race select's choice stands until the program makes its own.
    struct {
        bool stands = false;
        uint8_t race = 0;
        bool wasToRun = false;
    } selection;
    bool finalsDue = false;
    bool over = false;
    // What the step told: the rounds whose end it told, the boxes of a phase's end raised.
    std::vector<uint8_t> toldRounds;
    int phaseEndsTold = 0;

    std::vector<Step> steps;
    std::vector<std::string> choices;
    int broken = 0;
    std::string failure;
};

// ---- sequences

struct Outcome {
    int check = 0;  // the first check broken, 0 none
    std::string report;
};

std::string Report(uint32_t seed, const Layout& layout, const char* mode, const std::vector<Step>& steps,
                   const std::string& failure) {
    std::string text = "seed " + std::to_string(seed) + " (" + layout.Text() + ")" + mode + ":\n";
    for (size_t i = 0; i < steps.size(); ++i)
        text += "  " + std::to_string(i + 1) + ". " + steps[i].Text() + "\n";
    return text + failure + "\n";
}

// The sequence of the seed as it comes, then played again with a save and a reload after every step.
Outcome PlaySequence(uint32_t seed) {
    std::mt19937 rng(seed);
    const Layout layout = LayoutOf(rng);
    std::vector<Step> steps;
    std::vector<std::string> choices;
    {
        Path path(layout, false);
        while (path.Steps().size() < cMaxSteps && path.Play(path.Next(rng))) {
        }
        if (path.BrokenCheck() != 0)
            return {path.BrokenCheck(), Report(seed, layout, "", path.Steps(), path.Failure())};
        steps = path.Steps();
        choices = path.Choices();
    }
    Path reloaded(layout, true);
    for (size_t i = 0; i < steps.size(); ++i) {
        const bool goesOn = reloaded.Play(steps[i]);
        if (reloaded.BrokenCheck() != 0)
            return {reloaded.BrokenCheck(), Report(seed, layout, ", a save and reload after every step",
                                                   reloaded.Steps(), reloaded.Failure())};
        if (reloaded.Choices()[i] != choices[i])
            return {4, Report(seed, layout, ", then with a save and reload after every step", reloaded.Steps(),
                              "check 4: next " + choices[i] + ", with the reloads: " + reloaded.Choices()[i])};
        if (!goesOn)
            break;
    }
    return {};
}

// Every heat's end syncs the meeting file to disk: in memory, where the system keeps a folder there,
// the sequences take seconds in place of minutes on a busy disk.
const char* MemoryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : folder;
}

int EnvironmentNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

}  // namespace

// Heats run with every car making laps, some or none, and cars of unknown transponders; the race
// select; moves, cleared cells, unbookings and late bookings; unknown transponders' results given to
// drivers; results typed in for rounds to come; re-sorts, reorders, reloads, the qualifying and final
// rounds raised and lowered, and the finals. VANTREL_PATHS_SEQUENCES asks for more sequences than the
// default, VANTREL_PATHS_SEED for that one alone.
TEST(OperatorPaths, EveryPathRunsEachHeatToRunOnceAndKeepsTheResultsHeld) {
    const EnvironmentOverride temporaryFolder("TMPDIR", MemoryFolder());
    const int single = EnvironmentNumber("VANTREL_PATHS_SEED", 0);
    const int count = single != 0 ? 1 : EnvironmentNumber("VANTREL_PATHS_SEQUENCES", cDefaultSequences);
    std::map<int, std::vector<uint32_t>> failedSeeds;
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t seed = single != 0 ? uint32_t(single) : uint32_t(i + 1);
        const Outcome outcome = PlaySequence(seed);
        if (outcome.check == 0)
            continue;
        failedSeeds[outcome.check].push_back(seed);
        if (shown++ < cReportsShown)
            ADD_FAILURE() << outcome.report;
    }
    std::string tally;
    for (const auto& [check, seeds] : failedSeeds)
        tally += (check == cStepRaised ? std::string("a step raised") : "check " + std::to_string(check)) +
                 " first in " + std::to_string(seeds.size()) + " sequences, first seed " +
                 std::to_string(seeds.front()) + "\n";
    EXPECT_TRUE(failedSeeds.empty()) << tally;
}
