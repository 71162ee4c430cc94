/*
 * Gathers the drivers for each report and hands them, with titles and a round, to the report
 * composer. The methods that build lists first check the meeting's state and their arguments,
 * throwing on a refusal, then fill DriverList objects in the order the report needs and return the
 * composer's flag. Races, rounds and legs count from 0 in arguments and from 1 in messages and
 * page names; for the composer, legs are numbered on from the qualifying rounds. The automatic
 * methods give a copy of the target its page name and copy count, then call the same public
 * methods.
 */
#include "output/reports/MeetingReports.h"

#include <cstdio>
#include <functional>
#include <string>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/seeding/DriverOrder.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "output/graph/Graph.h"
#include "output/reports/ResultsOutput.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/FileFunctions.h"

// Only binds references to the two other globals, so it does not matter which of the three is
// constructed first; they must all be constructed by the time a report runs.
MeetingReports gMeetingReports(gMeeting, gResultsOutput);

namespace {

constexpr uint8_t cAllRaces = 255;
constexpr int8_t cFinalsNotRun = 32;

// The format must take exactly as many int arguments as are given; a result over 63 characters is
// cut, not overrun.
std::string Numbered(const char* format, int a) {
    char name[64];
    std::snprintf(name, sizeof name, format, a);
    return name;
}

std::string Numbered(const char* format, int a, int b) {
    char name[64];
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}

// An automatic report, made only when it has copies to make, its page under its fixed name; false
// when it failed.
bool AutomaticReport(const OutputTarget& target, uint8_t copies, const std::string& name,
                     const std::function<bool(const OutputTarget&)>& make) {
    // Zero copies count as success, so a report that is switched off does not turn the caller's
    // combined flag false. The target is copied below because one target serves several pages,
    // each with its own name and count.
    if (copies == 0)
        return true;
    OutputTarget page = target;
    page.copies = copies;
    page.SetFileName(name.c_str());
    return make(page);
}

// Both numbers count from 1 here: leg 1 and race 3 give "Leg_01_" and "_03.htm" around the
// region's word for a final.
std::string LegPageName(int leg, int race) {
    char name[96];
    std::snprintf(name, sizeof name, "Leg_%02i_%s_%02i.htm", leg, GetRegionString(eRegionString_Final), race);
    return name;
}

std::string OverallFinalPageName(int race) {
    char name[96];
    std::snprintf(name, sizeof name, "Overall_%s_%02i.htm", GetRegionString(eRegionString_Final), race);
    return name;
}

uint8_t GraphKindOr0(bool graph, uint8_t kind) {
    return graph ? kind : static_cast<uint8_t>(GraphKind_None);
}

}  // namespace

void MeetingReports::RequireMeeting() const {
    if (!meeting.IsLoaded())
        throw NoMeetingException();
}

void MeetingReports::RequireRaces() const {
    if (meeting.GetNoOfRaces() == 0)
        throw InvalidRaceException(meeting.GetNoOfRaces());
}

void MeetingReports::RequireQualifyingHeats() const {
    if (meeting.GetPhase() != MeetingPhase_Qualifying)
        // The refusal says where the automatic output after each heat put its sheet, as it is set.
        throw HeatsReplacedByFinalsException(gSettings.GetPrintHeatsCopies() > 0,
                                             gSettings.GetEnableAutoWebOutput());
}

// The race counts from 0 and the message shows it plus one. With no races at all every value is
// refused, so callers that use this need no RequireRaces.
void MeetingReports::CheckRace(uint8_t race, const char* what) const {
    if (race >= meeting.GetNoOfRaces())
        throw InvalidValueException(what, race + 1);
}

// Applies no class filter; the class standings call Meeting::ListDrivers themselves for that. For
// the two finals orders the callers pass a leg counted from 0 as the round, not a meeting round.
DriverList MeetingReports::RaceList(uint8_t order, uint8_t race, uint8_t round, const char* title) {
    DriverList list(title);
    meeting.ListDrivers(order, list.GetDrivers(), race, round, Meeting::cNone);
    return list;
}

std::vector<DriverList> MeetingReports::EveryRace(uint8_t order, uint8_t round) {
    std::vector<DriverList> lists;
    for (uint8_t race = 0; race < meeting.GetNoOfRaces(); race++) {
        std::string title, subtitle;
        meeting.GetRaceTitle(race, round, title, subtitle);
        // A subtitle is folded into the list's title, "A" and "B" giving "A (B)"; the report of a
        // single race shows the two as separate headings.
        if (!subtitle.empty())
            title += " (" + subtitle + ")";
        lists.push_back(RaceList(order, race, round, title.c_str()));
    }
    return lists;
}

bool MeetingReports::PrintRaceList(const OutputTarget& target) {
    RequireMeeting();
    RequireRaces();
    std::vector<DriverList> lists;
    for (uint8_t race = 0; race < meeting.GetNoOfRaces(); race++)
        lists.push_back(RaceList(DriverOrder_CarNumber, race, Meeting::cNone,
                                 meeting.GetRaceListTitle(race, meeting.GetPhase()).c_str()));
    return output.OutputRaceListing(target, lists, meeting.GetPhase());
}

bool MeetingReports::PrintDriverList(const OutputTarget& target, const PrintFieldSet& fields) {
    RequireMeeting();
    return output.OutputDriverList(target, RaceList(DriverOrder_Name, cAllRaces, Meeting::cNone, ""), fields);
}

bool MeetingReports::PrintEnvelopeLabels(const OutputTarget& target) {
    RequireMeeting();
    RequireRaces();
    DriverList list = RaceList(DriverOrder_NameList, cAllRaces, Meeting::cNone, "");
    // Starts at page 0 and gives 255 as the last page, which the composer turns into the number of
    // pages the drivers need.
    return output.OutputLabels(target, list.GetDrivers(), 0, 255);
}

bool MeetingReports::OutputHeatResult(const OutputTarget& target, uint8_t race, uint8_t round, bool lapTimes,
                                      bool graph) {
    RequireMeeting();
    RequireQualifyingHeats();
    if (round >= meeting.GetQualifyingRounds())
        throw InvalidValueException("qualifying round", round + 1);
    CheckRace(race, "race number");
    std::string title, subtitle;
    meeting.GetRaceTitle(race, round, title, subtitle);
    DriverList list = RaceList(DriverOrder_HeatResult, race, round, title.c_str());
    // The improvement flag is off for round 0, which has no earlier round. The unknown
    // transponders are output only after the heat itself succeeded, as && stops at a false flag.
    bool done = output.OutputRaceResult(target, list, race, round, GraphKindOr0(graph, gSettings.GetQualGraphType()),
                                        lapTimes, round > 0);
    return done && OutputUnknownResults(target, race, round, lapTimes);
}

bool MeetingReports::OutputFinalResult(const OutputTarget& target, uint8_t race, uint8_t leg, bool lapTimes,
                                       bool graph) {
    RequireMeeting();
    if (leg >= meeting.GetFinalRounds())
        throw InvalidValueException("leg", leg + 1);
    CheckRace(race, "race number");
    // Legs follow the qualifying rounds in the meeting's numbering: with 3 qualifying rounds, leg
    // 0 is meeting round 3. Titles, laps and unknown results use that number, while the driver
    // list takes the leg itself.
    auto round = static_cast<uint8_t>(meeting.GetQualifyingRounds() + leg);
    std::string title, subtitle;
    meeting.GetRaceTitle(race, round, title, subtitle);
    DriverList list = RaceList(DriverOrder_FinalLegResult, race, leg, title.c_str());
    bool done = output.OutputRaceResult(target, list, race, round,
                                        GraphKindOr0(graph, gSettings.GetFinalsGraphType()), lapTimes, false);
    return done && OutputUnknownResults(target, race, round, lapTimes);
}

bool MeetingReports::OutputUnknownResults(const OutputTarget& target, uint8_t race, uint8_t meetingRound,
                                          bool lapTimes) {
    RequireMeeting();
    std::vector<UnknownResult*> all, results;
    // The meeting is asked by race only, so the results of other rounds are sifted out here.
    meeting.GetUnknownResults(race, all);
    for (UnknownResult* result : all)
        if (result->GetRound() == meetingRound)
            results.push_back(result);
    if (results.empty())
        return true;
    // A copy, so that the caller's target keeps its file name. On the printer the name is not
    // changed and the unknown results simply become a second job.
    OutputTarget unknown = target;
    // A file of its own beside the race's, which it would otherwise overwrite.
    if (target.kind == OutputKind_Html || target.kind == OutputKind_Csv) {
        const char* extension = FileExtension(target.fileName);
        std::string name = StripExtension(target.fileName) + "_Unknown." + (extension ? extension : "");
        unknown.SetFileName(name.c_str());
    }
    return output.OutputUnknownTransponders(unknown, race, meetingRound, results, lapTimes);
}

bool MeetingReports::OutputQualifyingOverall(const OutputTarget& target, uint8_t round) {
    RequireMeeting();
    if (round >= meeting.GetQualifyingRounds())
        throw InvalidValueException("qualifying round", round + 1);
    std::vector<DriverList> classes;
    for (uint8_t archiveClass = 0; archiveClass < Archive::cMaxNoOfClasses; archiveClass++) {
        if (meeting.CountDriversInClass(archiveClass) == 0)
            continue;
        DriverList list(gArchive.GetClassName(archiveClass));
        meeting.ListDrivers(DriverOrder_QualifyingWithResults, list.GetDrivers(), cAllRaces, round, archiveClass);
        classes.push_back(list);
    }
    // One of the two tie-breaks being on laps and time is enough for the composer to add its
    // tie-break column, field 21.
    bool lapsTime = Meeting::IsLapsTimeTieBreak(meeting.GetQualifyingTieBreak1()) ||
                    Meeting::IsLapsTimeTieBreak(meeting.GetQualifyingTieBreak2());
    return output.OutputQualifyingOverall(target, classes, round, lapsTime);
}

bool MeetingReports::OutputStartOrder(const OutputTarget& target, uint8_t round) {
    RequireMeeting();
    RequireQualifyingHeats();
    // The order for a round comes from the round before it, so round 0 has none. Round 1 lists the
    // heats by round 0 and is headed "Round 2".
    if (round == 0 || round >= meeting.GetQualifyingRounds())
        throw InvalidValueException("round for printing a start order", round + 1);
    std::vector<DriverList> heats;
    for (uint8_t race = 0; race < meeting.GetNoOfRaces(); race++)
        heats.push_back(RaceList(DriverOrder_StartOrder, race, static_cast<uint8_t>(round - 1),
                                 Numbered("Heat %i", race + 1).c_str()));
    return output.OutputStartOrder(target, heats, round);
}

bool MeetingReports::FinalsTieBreakIsLapsTime() const {
    return Meeting::IsLapsTimeTieBreak(meeting.GetFinalTieBreak1()) ||
           Meeting::IsLapsTimeTieBreak(meeting.GetFinalTieBreak2());
}

DriverList MeetingReports::MultiLegList(uint8_t race, uint8_t leg) {
    return RaceList(DriverOrder_FinalsOverall, race, leg, meeting.GetRaceClassText(race).c_str());
}

bool MeetingReports::OutputMultiLegFinal(const OutputTarget& target, uint8_t race, uint8_t leg) {
    RequireMeeting();
    if (meeting.GetPhase() != MeetingPhase_Finals)
        throw VantrelException(cFinalsNotRun);
    CheckRace(race, "race number");
    if (leg >= meeting.GetFinalRounds())
        throw InvalidValueException("round number", leg + 1);
    return output.OutputFinalOverall(target, MultiLegList(race, leg),
                                     static_cast<uint8_t>(meeting.GetQualifyingRounds() + leg),
                                     FinalsTieBreakIsLapsTime());
}

bool MeetingReports::OutputAllMultiLegFinals(const OutputTarget& target, uint8_t leg) {
    RequireMeeting();
    if (meeting.GetPhase() != MeetingPhase_Finals)
        throw VantrelException(cFinalsNotRun);
    if (leg >= meeting.GetFinalRounds())
        throw InvalidValueException("round number", leg + 1);
    std::vector<DriverList> finals;
    for (uint8_t race = 0; race < meeting.GetNoOfRaces(); race++)
        finals.push_back(MultiLegList(race, leg));
    return output.OutputAllFinalsOverall(target, finals, static_cast<uint8_t>(meeting.GetQualifyingRounds() + leg),
                                         FinalsTieBreakIsLapsTime());
}

bool MeetingReports::OutputAllHeatResults(const OutputTarget& target, bool lapTimes, bool graph) {
    RequireMeeting();
    RequireQualifyingHeats();
    // Must come before the subtraction below: 0 - 1 in a uint8_t would make the last round 255.
    if (meeting.GetQualifyingRounds() == 0)
        throw InvalidRoundException(0);
    RequireRaces();
    std::vector<DriverList> races;
    // Rounds outside, races inside: the composer receives one flat list and walks it in this same
    // order. With 3 races, index 4 is round 1, race 1.
    for (uint8_t round = 0; round < meeting.GetQualifyingRounds(); round++)
        for (DriverList& list : EveryRace(DriverOrder_HeatResult, round))
            races.push_back(list);
    return output.OutputAllRaceResults(target, 0, static_cast<uint8_t>(meeting.GetQualifyingRounds() - 1), races,
                                       lapTimes, GraphKindOr0(graph, gSettings.GetQualGraphType()));
}

bool MeetingReports::OutputAllFinalResults(const OutputTarget& target, bool lapTimes, bool graph) {
    RequireMeeting();
    if (meeting.GetFinalRounds() == 0)
        throw InvalidRoundException(0);
    RequireRaces();
    // The meeting round of leg 0. With 3 qualifying rounds and 2 legs, the range handed over is 3
    // to 4; the lists again go leg by leg, then race by race.
    uint8_t first = meeting.GetQualifyingRounds();
    std::vector<DriverList> races;
    for (uint8_t leg = 0; leg < meeting.GetFinalRounds(); leg++) {
        for (uint8_t race = 0; race < meeting.GetNoOfRaces(); race++) {
            std::string title, subtitle;
            meeting.GetRaceTitle(race, static_cast<uint8_t>(first + leg), title, subtitle);
            races.push_back(RaceList(DriverOrder_FinalLegResult, race, leg, title.c_str()));
        }
    }
    return output.OutputAllRaceResults(target, first, static_cast<uint8_t>(first + meeting.GetFinalRounds() - 1),
                                       races, lapTimes, GraphKindOr0(graph, gSettings.GetFinalsGraphType()));
}

bool MeetingReports::OutputDriverResults(const OutputTarget& target) {
    RequireMeeting();
    RequireRaces();
    DriverList all = RaceList(DriverOrder_Unordered, cAllRaces, Meeting::cNone, "");
    // Without qualifying rounds the range stays 0 to 0 instead of wrapping to 255.
    uint8_t last = meeting.GetQualifyingRounds() == 0 ? 0 : static_cast<uint8_t>(meeting.GetQualifyingRounds() - 1);
    return output.OutputDriverResults(target, 0, last, all);
}

// Picks the reports by phase: in qualifying the heat's result and, if roundEnded is set, what
// OutputEndedRound makes; otherwise the result of a final's leg. In the finals round is the leg,
// and roundEnded and the last two copy counts are not used. A refused report throws through here,
// while a failed one gives false.
bool MeetingReports::OutputFinishedRace(const OutputTarget& target, uint8_t race, uint8_t round, bool roundEnded,
                                        uint8_t heatCopies, uint8_t finalCopies, uint8_t startOrderCopies,
                                        uint8_t overallCopies) {
    RequireMeeting();
    const bool lapTimes = gSettings.GetPrintLapTimes();
    if (meeting.GetPhase() == MeetingPhase_Qualifying) {
        const bool heat = AutomaticReport(target, heatCopies, Numbered("Round_%02i_Heat_%02i.htm", round + 1, race + 1),
                                          [&](const OutputTarget& page) {
                                              return OutputHeatResult(page, race, round, lapTimes, true);
                                          });
        // The ended round stands before && heat so that it is output even if the heat's own report
        // failed; the flag is true only when both succeeded.
        return (!roundEnded || OutputEndedRound(target, round, startOrderCopies, overallCopies)) && heat;
    }
    return AutomaticReport(target, finalCopies, LegPageName(round + 1, race + 1), [&](const OutputTarget& page) {
        return OutputFinalResult(page, race, round, lapTimes, true);
    });
}

bool MeetingReports::OutputEndedRound(const OutputTarget& target, uint8_t round, uint8_t startOrderCopies,
                                      uint8_t overallCopies) {
    RequireMeeting();
    if (meeting.GetPhase() != MeetingPhase_Qualifying)
        return true;
    const bool overall =
        AutomaticReport(target, overallCopies, Numbered("Overall_Qualifying_Round_%02i.htm", round + 1),
                        [&](const OutputTarget& page) { return OutputQualifyingOverall(page, round); });
    // The last qualifying round has no next one, which counts as success. With 3 rounds, the end
    // of round 0 makes "Start_Order_Round_02.htm" through OutputStartOrder with round 1; the end
    // of round 2 makes none.
    const bool startOrder =
        round + 1 >= meeting.GetQualifyingRounds() ||
        AutomaticReport(target, startOrderCopies, Numbered("Start_Order_Round_%02i.htm", round + 2),
                        [&](const OutputTarget& page) { return OutputStartOrder(page, uint8_t(round + 1)); });
    return overall && startOrder;
}

bool MeetingReports::OutputOverallFinals(const OutputTarget& target, uint32_t finals, uint8_t finalCopies) {
    // Without final rounds this wraps to 255, which OutputMultiLegFinal refuses.
    const auto lastLeg = static_cast<uint8_t>(meeting.GetFinalRounds() - 1);
    bool done = true;
    // Tests the bit of every possible race, whatever number the meeting has now: finals = 5 gives
    // races 0 and 2, on pages numbered 01 and 03.
    for (uint8_t race = 0; race < Meeting::cMaxNoOfRaces; ++race) {
        if ((finals & (1u << race)) == 0)
            continue;
        const auto overall = [&](const OutputTarget& page) { return OutputMultiLegFinal(page, race, lastLeg); };
        // The report stands before && done, so one failed final does not keep the later ones from
        // being output, yet the result stays false.
        done = AutomaticReport(target, finalCopies, OverallFinalPageName(race + 1), overall) && done;
    }
    return done;
}

// Static, so it reads gMeeting and not the instance's reference. The bound is the fixed maximum,
// not the number of races the meeting has now.
void MeetingReports::BuildRaceGraph(LapChartSink& graph, uint8_t race, uint8_t meetingRound) {
    if (race >= Meeting::cMaxNoOfRaces)
        throw InvalidValueException("race", race + 1);
    gMeeting.GetRace(race).BuildGraph(graph, meetingRound);
}
