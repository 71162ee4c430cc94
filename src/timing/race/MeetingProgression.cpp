#include "timing/race/MeetingProgression.h"

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "output/fields/OutputTarget.h"
#include "output/reports/MeetingReports.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"
#include "timing/race/PendingRaceOutcome.h"

namespace {

constexpr const char* cStoreFailure = "Personal bests not saved";

// The status text of the last race's end that told of the meeting's personal bests (told), and what of
// it still holds once that part no longer does: the failures of the race's printouts and pages told
// with it. On the user-interface thread, as the race's end.
struct PersonalBestsText {
    std::string told;
    std::string shown;
    std::string left;
};
PersonalBestsText personalBestsText;

// What failed at a race's end, each "what failed: why", as one status text with a capital first and
// each part after it in small letters.
std::string StatusText(const std::vector<std::string>& failures) {
    std::string text;
    for (std::string failure : failures) {
        if (!failure.empty()) {
            const auto letter = static_cast<unsigned char>(failure[0]);
            failure[0] = static_cast<char>(text.empty() ? std::toupper(letter) : std::tolower(letter));
        }
        text += (text.empty() ? "" : "; ") + failure;
    }
    return text;
}

// The printouts' and pages' failures first, whole before the status bar's cut at 79 characters: they
// are what the operator must act on, heat after heat. The personal bests' text takes the room left;
// the trace has it whole.
void ShowFailures(const std::string& personalBests, const std::vector<std::string>& outputFailures) {
    std::vector<std::string> failures = outputFailures;
    if (!personalBests.empty())
        failures.push_back(personalBests);
    const std::string text = StatusText(failures);
    personalBestsText = personalBests.empty() ? PersonalBestsText{}
                                              : PersonalBestsText{personalBests, text, StatusText(outputFailures)};
    if (!text.empty())
        StatusMessageSink::Show(text.c_str());
}

}  // namespace

void MeetingProgression::MoveOnAndSave() {
    MoveToNextRace();
    MeetingFile::Save(gMeeting);
}

void MeetingProgression::RaceCompleted(uint8_t race, uint8_t round, bool resultsSaved) {
    // The move on has left the round once every race of it ran: its standings then hold them all.
    const bool roundEnded = gMeeting.GetCurrentRound() != round;
    const uint32_t overallFinals = gMeeting.TakeOverallFinalsDue(race);
    const std::vector<std::string> outputFailures =
        MakeAutomaticOutput("race " + std::to_string(race + 1) + ", round " + std::to_string(round + 1),
                            [&](const OutputTarget& target, const AutomaticCopies& copies) {
                                const bool finished = gMeetingReports.OutputFinishedRace(
                                    target, race, round, roundEnded, copies.heats, copies.finals, copies.startOrders,
                                    copies.overall);
                                return gMeetingReports.OutputOverallFinals(target, overallFinals, copies.finals) &&
                                       finished;
                            });
    if (!resultsSaved)
        ReportUnsavedResults(race, round);
    EndPhaseIfOver(outputFailures, gMeeting.IsPhaseOver());
}

void MeetingProgression::ChangeReached(const Meeting::Reached& reached) {
    const std::string of =
        reached.round ? "round " + std::to_string(*reached.round + 1) : std::string("the finals' overall results");
    const auto output = [&](const OutputTarget& target, const AutomaticCopies& copies) {
        const bool round = !reached.round || gMeetingReports.OutputEndedRound(target, *reached.round,
                                                                              copies.startOrders, copies.overall);
        return gMeetingReports.OutputOverallFinals(target, reached.overallFinals, copies.finals) && round;
    };
    EndPhaseIfOver(MakeAutomaticOutput(of, output), reached.phaseEnded);
}

std::function<void()> MeetingProgression::TellChangeReached(const Meeting::Reached& reached) {
    try {
        ChangeReached(reached);
    } catch (const VantrelException&) {
        return PendingRaceOutcome::Hold(std::current_exception());
    }
    return {};
}

void MeetingProgression::EndPhaseIfOver(const std::vector<std::string>& outputFailures, bool phaseOver) {
    const bool finalsToSort = gMeeting.GetPhase() == MeetingPhase_Qualifying && gMeeting.GetFinalRounds() > 0;
    const std::string personalBests = phaseOver && !finalsToSort ? StorePersonalBests() : "";
    // After the notice of unsaved results, which empties the status text: they stand over it until the
    // next race's selection empties them in turn.
    ShowFailures(personalBests, outputFailures);
    if (!phaseOver)
        return;
    if (finalsToSort)
        throw VantrelQuestion(MessageCode_SortFinalsQuestion, gMeeting.GetSortFinalsCallback());
    if (gChampionship.IsLoaded())
        throw VantrelQuestion(MessageCode_UpdatePointsQuestion, gMeeting.GetUpdatePointsCallback());
    throw MeetingOverException();
}

// The meeting moves on whatever becomes of the printouts and pages; what failed is written to the
// trace and given back for the status bar. An exception ends that target's output alone: a printer
// that is gone still leaves the web pages.
std::vector<std::string> MeetingProgression::MakeAutomaticOutput(const std::string& of, const AutomaticOutput& output) {
    std::vector<std::string> failures;
    const auto make = [&](const char* what, const OutputTarget& target, const AutomaticCopies& copies) {
        std::string reason = MessageText(MessageCode_PrintFailed);
        try {
            if (output(target, copies))
                return;
        } catch (const VantrelException& e) {
            reason = e.GetOneLineText();
        }
        DebugTrace("Automatic %s of %s failed: %s", what, of.c_str(), reason.c_str());
        failures.push_back(std::string("automatic ") + what + " failed: " + reason);
    };
    make("printout", OutputTarget(OutputKind_Printer),
         {gSettings.GetPrintHeatsCopies(), gSettings.GetPrintFinalsCopies(), gSettings.GetPrintStartOrderCopies(),
          gSettings.GetPrintOverallCopies()});
    if (gSettings.GetEnableAutoWebOutput())
        make("web output", OutputTarget(OutputKind_Html), {1, 1, 1, 1});
    return failures;
}

// After the race's printouts, so that none of their texts takes its place, and as a notice that the
// next countdown's clearing leaves: the operator must not go on believing the results are in the file.
void MeetingProgression::ReportUnsavedResults(uint8_t race, uint8_t round) {
    std::string text = "Couldn't save the results!";
    if (!gMeeting.HasFileName())
        text += std::string(" The ") + GetRegionString(eRegionString_Meeting) + " has no file: please save it.";
    DebugTrace("Results of race %i, round %i not saved: %s", race + 1, round + 1, text.c_str());
    StatusMessageSink::ShowNotice(text.c_str());
}

// Races that have run in this round, wherever they stand, are passed over; the round ends once
// every race of it has run.
void MeetingProgression::MoveToNextRace() {
    gMeeting.SetCurrentRaceRun();
    gMeeting.MoveToNextRaceToRun();
}

// The meeting ends all the same; the operator can add its results again on the personal-best screen.
std::string MeetingProgression::StorePersonalBests() {
    try {
        Track track = gSettings.GetTrack(gMeeting.GetTrackNumber());
        const std::vector<uint16_t> passedOver =
            gPersonalBestManager.AddMeetingResults(gArchive, gMeeting, track.countFinalsForPBs != 0);
        gPersonalBestManager.Save(gSettings.GetPersonalBestsFileName().c_str());
        if (passedOver.empty())
            return "";
        const std::string text = CPersonalBestManager::PassedOverText(passedOver);
        DebugTrace("%s", text.c_str());
        return text;
    } catch (const VantrelException& e) {
        CheckAssertion(false, "false", __FILE__, __LINE__, "Exception while adding or saving Personal Bests");
        const std::string reason = e.GetOneLineText();
        DebugTrace("Personal bests of the meeting not saved: %s", reason.c_str());
        return std::string(cStoreFailure) + ": " + reason;
    }
}

void MeetingProgression::WithdrawStoreFailure() {
    if (personalBestsText.told.starts_with(cStoreFailure))
        WithdrawPersonalBestsTexts();
}

void MeetingProgression::WithdrawPersonalBestsTexts() {
    StatusMessageSink::Withdraw(personalBestsText.shown.c_str(), personalBestsText.left.c_str());
    personalBestsText = {};
}
