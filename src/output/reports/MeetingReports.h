#pragma once

#include <cstdint>
#include <vector>

#include "model/meeting/DriverList.h"
#include "model/records/Bitmap.h"
#include "output/fields/OutputTarget.h"

class LapChartSink;
class Meeting;
class ResultsOutput;

// The meeting's reports: which drivers go into each, in which order and under which titles, and
// the automatic printouts and web pages after each race. Each needs an open meeting
// (NoMeetingException) and gives the composer's success flag; those made heat by heat of the
// qualifying rounds (heat results, start orders) only while the races hold the heats, before the
// finals are sorted (HeatsReplacedByFinalsException). One instance, gMeetingReports.
class MeetingReports {
public:
    MeetingReports(Meeting& meeting, ResultsOutput& output) : meeting(meeting), output(output) {}

    bool PrintRaceList(const OutputTarget& target);
    bool PrintDriverList(const OutputTarget& target, const PrintFieldSet& fields);
    bool PrintEnvelopeLabels(const OutputTarget& target);
    // A heat's result in a qualifying round, then its unknown transponders.
    bool OutputHeatResult(const OutputTarget& target, uint8_t race, uint8_t round, bool lapTimes, bool graph);
    // A final's result in a leg, then its unknown transponders.
    bool OutputFinalResult(const OutputTarget& target, uint8_t race, uint8_t leg, bool lapTimes, bool graph);
    // Nothing (and success) without unknown results; an HTML or CSV file gets "_Unknown" in its name.
    bool OutputUnknownResults(const OutputTarget& target, uint8_t race, uint8_t meetingRound, bool lapTimes);
    bool OutputQualifyingOverall(const OutputTarget& target, uint8_t round);
    bool OutputStartOrder(const OutputTarget& target, uint8_t round);
    bool OutputMultiLegFinal(const OutputTarget& target, uint8_t race, uint8_t leg);
    bool OutputAllMultiLegFinals(const OutputTarget& target, uint8_t leg);
    bool OutputAllHeatResults(const OutputTarget& target, bool lapTimes, bool graph);
    bool OutputAllFinalResults(const OutputTarget& target, bool lapTimes, bool graph);
    bool OutputDriverResults(const OutputTarget& target);
    // The automatic output after a race of the current phase (the meeting has already moved on): for
    // the printer with the copy counts, for a web page with 1 each; a qualifying round's standings
    // when the race ended its round. Gives the last report's success.
    bool OutputFinishedRace(const OutputTarget& target, uint8_t race, uint8_t round, bool roundEnded,
                            uint8_t heatCopies, uint8_t finalCopies, uint8_t startOrderCopies, uint8_t overallCopies);
    // The automatic output of a round of the current phase that ended (the meeting has moved on): a
    // qualifying round's standings and the next round's start order; nothing of a leg.
    bool OutputEndedRound(const OutputTarget& target, uint8_t round, uint8_t startOrderCopies, uint8_t overallCopies);
    // The automatic overall result over the legs in force of each final given (bit r for race r), as
    // each falls due (Meeting::TakeOverallFinalsDue), with the finals' copies.
    bool OutputOverallFinals(const OutputTarget& target, uint32_t finals, uint8_t finalCopies);

    // InvalidValueException ("race", race + 1) above race 19.
    static void BuildRaceGraph(LapChartSink& graph, uint8_t race, uint8_t meetingRound);

private:
    void RequireMeeting() const;
    void RequireRaces() const;
    // A qualifying report made heat by heat needs the heats in the races: once the finals are
    // sorted into them the drivers' races are the finals', and it is refused.
    void RequireQualifyingHeats() const;
    void CheckRace(uint8_t race, const char* what) const;
    // The race's drivers in that order.
    DriverList RaceList(uint8_t order, uint8_t race, uint8_t round, const char* title);
    std::vector<DriverList> EveryRace(uint8_t order, uint8_t round);
    DriverList MultiLegList(uint8_t race, uint8_t leg);
    bool FinalsTieBreakIsLapsTime() const;

    Meeting& meeting;
    ResultsOutput& output;
};

extern MeetingReports gMeetingReports;
