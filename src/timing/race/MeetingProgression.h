#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/meeting/Meeting.h"

class OutputTarget;

// The end of a heat: once a race's results are stored, the meeting moves to the next race or round
// and is saved with them; then the race's automatic printouts and web pages are made, and at the end
// of a phase the operator is offered the finals sort, or the meeting's personal bests are stored and
// the championship update offered (or the meeting is over). A round that the operator's change to
// the races ended without a heat ends the same way, without the heat's own output; a phase that a
// change of the rounds ended, without a round's. Each final's overall result over the legs is made as
// it falls due (Meeting::TakeOverallFinalsDue), at its own end or with the change that brought it.
class MeetingProgression {
public:
    // The move to the next race or round, saved in one file with the results just stored: a stop
    // before the printouts then finds the next race to run, never the one that has its results.
    // The save's error passes on; the meeting has moved on all the same.
    static void MoveOnAndSave();
    // After that save, for the race that finished (its race and round as they were while it ran);
    // resultsSaved tells whether its results reached the file. Returns while the phase goes on; else
    // raises VantrelQuestion 41 or 42, or MeetingOverException.
    // On the user-interface thread: it changes the meeting, the archive's and the store's data.
    static void RaceCompleted(uint8_t race, uint8_t round, bool resultsSaved);
    // What the operator's change reached: the output of the round it ended (the meeting has moved on
    // past it) and of the finals' overall results due, then, when it ended the phase, as at the end of its
    // last heat. A phase that a change of the rounds ended has no round: the standings of its last round
    // in force were made when that round ended.
    static void ChangeReached(const Meeting::Reached& reached);
    // For the meeting's callback (Meeting::SetReachedCallback), registered by the main window:
    // ChangeReached at once, and what it raises held (PendingRaceOutcome). Gives the call that tells it,
    // for the main window to make once the operator's command that made the change is done; empty
    // while the phase goes on.
    static std::function<void()> TellChangeReached(const Meeting::Reached& reached);
    // The status bar's text of the meeting's personal bests goes once it no longer holds: that they
    // were not saved, once the store is saved; that or who was passed over, once another meeting is
    // opened or the meeting's results are added again. The printouts' failures told with it stay, and
    // so do a text shown since and every other text of the personal bests (the store's at start-up).
    static void WithdrawStoreFailure();
    static void WithdrawPersonalBestsTexts();

private:
    struct AutomaticCopies {
        uint8_t heats, finals, startOrders, overall;
    };
    using AutomaticOutput = std::function<bool(const OutputTarget&, const AutomaticCopies&)>;

    // What failed goes to the trace and comes back as "what failed: why" for the status bar.
    // Each failure of the output to the printer and to the web pages, made for `of` (for the trace).
    static std::vector<std::string> MakeAutomaticOutput(const std::string& of, const AutomaticOutput& output);
    // Shows the output's failures; at a phase's end stores the personal bests first, then raises as
    // RaceCompleted.
    static void EndPhaseIfOver(const std::vector<std::string>& outputFailures, bool phaseOver);
    // The store's failure, or who was passed over; empty when every driver's results were saved.
    static std::string StorePersonalBests();
    static void ReportUnsavedResults(uint8_t race, uint8_t round);
    static void MoveToNextRace();
};
