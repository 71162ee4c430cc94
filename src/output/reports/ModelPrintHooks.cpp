/*
 * Bridges the archive and championship models to the report composer, so that the models are
 * handed neither target nor device. Each function passes its model a callback that runs a composer
 * method and stores the flag in a local, then returns that local. The flag starts false, so a
 * callback that is never called counts as failure.
 */
#include "output/reports/ModelPrintHooks.h"

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "output/reports/ResultsOutput.h"

namespace {

// Captures both by reference, so the callback must be used up before its caller returns.
Archive::MemberListOutput MembersTo(const OutputTarget& target, bool& done) {
    return [&target, &done](const std::vector<ArchiveMember*>& members) {
        done = gResultsOutput.OutputArchiveMembers(target, members);
    };
}

}  // namespace

bool PrintArchiveByNumber(const OutputTarget& target) {
    bool done = false;
    gArchive.PrintByNumber(MembersTo(target, done));
    return done;
}

bool PrintArchiveByName(const OutputTarget& target) {
    bool done = false;
    gArchive.PrintByName(MembersTo(target, done));
    return done;
}

bool SaveArchiveAsCsv(const OutputTarget& target) {
    bool done = false;
    gArchive.SaveAsCsv([&](const std::vector<ArchiveMember*>& members) {
        done = gResultsOutput.OutputMemberList(target, members);
    });
    return done;
}

bool OutputChampionshipTables(const OutputTarget& target, bool classes, bool formulas, uint8_t columnMode) {
    bool done = false;
    gChampionship.OutputTables(
        [&](const std::vector<PrintableChampTable>& tables, uint8_t roundsToCount, uint8_t noOfRounds, uint8_t mode,
            uint8_t tieBreak) {
            done = gResultsOutput.OutputChampionshipTables(target, tables, roundsToCount, noOfRounds, mode, tieBreak);
        },
        classes, formulas, columnMode);
    return done;
}
