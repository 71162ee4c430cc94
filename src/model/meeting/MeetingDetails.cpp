#include <cstring>
#include <string>

#include "model/meeting/Meeting.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/locks/Mutex.h"

namespace {

constexpr uint8_t cRulesTypeWithLegTieBreaks = 2;
constexpr size_t cMaxFileNameLength = Meeting::cFileNameSize - 1;
constexpr const char* cRoundsBelowCurrent = "number of rounds,\nbecause this is less than the current round number";

// Copies the text, cut to the field; true when the field changed.
bool StoreText(char* field, size_t size, const char* text) {
    std::string cut(text, strnlen(text, size - 1));
    if (cut == field)
        return false;
    SafeStrCopy(field, cut.c_str(), size);
    return true;
}

bool StorePath(char* field, const char* path) {
    if (!path)
        return false;
    if (strlen(path) > cMaxFileNameLength)
        throw VantrelException(MessageCode_FileNameTooLong);
    return StoreText(field, Meeting::cFileNameSize, path);
}

void CheckTieBreak(uint8_t tieBreak) {
    if (tieBreak >= DriverTieBreak_Count)
        throw InvalidValueException("tie break", tieBreak);
}

}  // namespace

void Meeting::SetDate(const char* text) {
    if (text && StoreText(date, cDateSize, text))
        SetModified();
}

void Meeting::SetDescription(const char* text) {
    if (text && StoreText(description, cDescriptionSize, text))
        SetModified();
}

void Meeting::SetArchiveFileName(const char* path) {
    if (StorePath(archiveFileName, path))
        SetModified();
}

void Meeting::SetChampionshipFileName(const char* path) {
    if (StorePath(championshipFileName, path))
        SetModified();
}

// The archive tells every change of its path. With no meeting open the path is kept for the next
// new meeting, without making that empty meeting count as open and modified.
void Meeting::OnArchiveFileName(const char* path) {
    if (gMeeting.IsLoaded())
        gMeeting.SetArchiveFileName(path);
    else
        StorePath(gMeeting.archiveFileName, path);
}

std::string Meeting::GetFileName() const {
    MutexGuard guard(pFileMutex);
    return fileName;
}

void Meeting::SetFileName(const char* path) {
    MutexGuard guard(pFileMutex);
    StorePath(fileName, path);
}

bool Meeting::StoreDetail(uint8_t& field, uint8_t value) {
    if (field == value)
        return false;
    field = value;
    SetModified();
    return true;
}

void Meeting::SetTrackNumber(int track) {
    if (track < 0 || track >= cMaxNoOfTracks)
        throw InvalidValueException("Track Number", track);
    StoreDetail(trackNumber, static_cast<uint8_t>(track));
}

void Meeting::SetInterRoundGap(uint8_t minutes) {
    if (minutes > cMaxInterRoundGap)
        throw InvalidValueException("Inter-Round Gap", minutes);
    StoreDetail(interRoundGap, minutes);
}

// Multi-leg finals under these rules are decided on points, then on the best round.
void Meeting::SetFinalsTieBreaksForRules() {
    if (rulesType == cRulesTypeWithLegTieBreaks && finalRounds > 1) {
        SetFinalTieBreak1(DriverTieBreak_BestPoints);
        SetFinalTieBreak2(DriverTieBreak_BestRound);
    }
}

void Meeting::SetRulesType(uint8_t type) {
    if (StoreDetail(rulesType, type))
        SetFinalsTieBreaksForRules();
}

void Meeting::SetQualifyingType(uint8_t type) {
    if (type > QualifyingType_FastestLap)
        throw InvalidValueException("qualifying type", type);
    StoreDetail(qualifyingType, type);
}

void Meeting::SetFinalTieBreak1(uint8_t tieBreak) {
    CheckTieBreak(tieBreak);
    StoreDetail(finalTieBreak1, tieBreak);
}

void Meeting::SetFinalTieBreak2(uint8_t tieBreak) {
    CheckTieBreak(tieBreak);
    StoreDetail(finalTieBreak2, tieBreak);
}

void Meeting::CheckRoundsTotal(uint8_t qualifying, uint8_t final) {
    if (qualifying + final > cMaxNoOfMeetingRounds)
        throw TooManyRoundsException(cMaxNoOfMeetingRounds);
}

uint8_t Meeting::LastRoundBegun(uint8_t first, uint8_t end) const {
    for (uint8_t round = end; round > first; --round)
        if (racesRun.HasRoundBegun(round - 1))
            return round;
    return 0;
}

// The file's tie-break fields, read later, take the place of the rules type's where it holds them.
void Meeting::LoadRounds(uint8_t qualifying, uint8_t final) {
    CheckRoundsTotal(qualifying, final);
    StoreRounds(qualifying, final);
    SetFinalsTieBreaksForRules();
}

void Meeting::StoreRounds(uint8_t qualifying, uint8_t final) {
    if (StoreDetail(qualifyingRounds, qualifying))
        qualifyingRoundsToCount = qualifying;
    if (StoreDetail(finalRounds, final))
        finalRoundsToCount = final;
}

void Meeting::SetQualifyingRounds(uint8_t rounds) {
    if (rounds == qualifyingRounds)
        return;
    CheckRoundsTotal(rounds, finalRounds);
    if (phase == MeetingPhase_Finals)
        throw VantrelException(MessageCode_FinalsSorted);
    if (IsRaceRunning() && currentRound >= rounds)
        throw InvalidValueException(cRoundsBelowCurrent, rounds);
    // The heats of a round cut off would stand as the first final leg's, its drivers as raced there.
    if (const uint8_t begun = LastRoundBegun(rounds, qualifyingRounds))
        throw RoundBegunException(begun);
    const NextRaceState before = NoteNextRace();
    // So would the results typed in for it, and the unknown transponders' of it.
    DropRoundResults(rounds, qualifyingRounds);
    StoreRounds(rounds, finalRounds);
    AfterChange(before);
}

void Meeting::SetFinalRounds(uint8_t rounds) {
    if (rounds == finalRounds)
        return;
    CheckRoundsTotal(qualifyingRounds, rounds);
    if (IsRaceRunning() && phase == MeetingPhase_Finals && currentRound >= rounds)
        throw InvalidValueException(cRoundsBelowCurrent, rounds);
    // A leg cut off would keep its finals' results past the meeting's rounds, to stand as the leg's
    // again once the legs were raised; so would results typed in for it.
    if (const uint8_t begun = LastRoundBegun(qualifyingRounds + rounds, qualifyingRounds + finalRounds))
        throw LegBegunException(begun - qualifyingRounds);
    const NextRaceState before = NoteNextRace();
    DropRoundResults(qualifyingRounds + rounds, qualifyingRounds + finalRounds);
    StoreRounds(qualifyingRounds, rounds);
    SetFinalsTieBreaksForRules();
    AfterChange(before);
}

void Meeting::SetQualifyingRoundsToCount(uint8_t rounds) {
    if (rounds > qualifyingRounds)
        throw InvalidValueException("number of rounds", rounds);
    StoreDetail(qualifyingRoundsToCount, rounds);
}

void Meeting::SetFinalRoundsToCount(uint8_t rounds) {
    if (rounds > finalRounds)
        throw InvalidValueException("number of rounds", rounds);
    StoreDetail(finalRoundsToCount, rounds);
}
