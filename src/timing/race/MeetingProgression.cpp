#include "timing/race/MeetingProgression.h"

#include <string>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "output/fields/OutputTarget.h"
#include "output/reports/MeetingReports.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/trace/CheckAssertion.h"
#include "runtime/trace/DebugTrace.h"

void MeetingProgression::MoveOnAndSave() {
    MoveToNextRace();
    MeetingFile::Save(gMeeting);
}

void MeetingProgression::RaceCompleted(uint8_t race, uint8_t round) {
    MakeAutomaticOutput(race, round);
    if (gMeeting.GetCurrentRound() < gMeeting.GetRoundsInPhase())
        return;
    if (gMeeting.GetPhase() == MeetingPhase_Qualifying && gMeeting.GetFinalRounds() > 0)
        throw VantrelQuestion(MessageCode_SortFinalsQuestion, gMeeting.GetSortFinalsCallback());
    StorePersonalBests();
    if (gChampionship.IsLoaded())
        throw VantrelQuestion(MessageCode_UpdatePointsQuestion, gMeeting.GetUpdatePointsCallback());
    throw MeetingOverException();
}

// The meeting moves on whatever becomes of the race's printouts and pages; what failed is written
// to the trace and shown once in the status bar. An exception ends the race's output.
void MeetingProgression::MakeAutomaticOutput(uint8_t race, uint8_t round) {
    std::string failures;
    const auto failed = [&](const char* what, const char* reason) {
        DebugTrace("Automatic %s of race %i, round %i failed: %s", what, race + 1, round + 1, reason);
        failures += std::string(failures.empty() ? "Automatic " : "; automatic ") + what + " failed: " + reason;
    };
    const char* stage = "printout";
    try {
        if (!gMeetingReports.OutputFinishedRace(OutputTarget(OutputKind_Printer), race, round,
                                                gSettings.GetPrintHeatsCopies(), gSettings.GetPrintFinalsCopies(),
                                                gSettings.GetPrintStartOrderCopies(), gSettings.GetPrintOverallCopies()))
            failed(stage, MessageText(MessageCode_PrintFailed));
        stage = "web output";
        if (gSettings.GetEnableAutoWebOutput() &&
            !gMeetingReports.OutputFinishedRace(OutputTarget(OutputKind_Html), race, round, 1, 1, 1, 1))
            failed(stage, MessageText(MessageCode_PrintFailed));
    } catch (const VantrelException& e) {
        char reason[VantrelException::cTextSize];
        e.GetText(reason);
        failed(stage, reason);
    }
    if (!failures.empty())
        StatusMessageSink::Show(failures.c_str());
}

void MeetingProgression::MoveToNextRace() {
    uint8_t race = gMeeting.GetCurrentRace();
    if (race + 1 >= gMeeting.GetNoOfRaces())
        gMeeting.NextRound();
    else
        gMeeting.SetCurrentRace(race + 1);
}

void MeetingProgression::StorePersonalBests() {
    try {
        Track track = gSettings.GetTrack(gMeeting.GetTrackNumber());
        gPersonalBestManager.AddMeetingResults(gArchive, gMeeting, track.countFinalsForPBs != 0);
        gPersonalBestManager.Save(gSettings.GetPersonalBestsFileName().c_str());
    } catch (const VantrelException&) {
        CheckAssertion(false, "false", __FILE__, __LINE__, "Exception while adding or saving Personal Bests");
    }
}
