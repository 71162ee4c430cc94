/*
 * Prints the championship points tables and the personal-best tables. Each public method fills the
 * headings and hands RunReport a lambda, and the lambda writes one table per entry to the shared
 * device member, so the Write methods must run inside such a job. A table is described by a set of
 * field ids. Header and rows both walk the device's own field order and skip ids outside the set,
 * which is what keeps the cells under their headings.
 */
#include <string>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/personalbests/PersonalBestManager.h"
#include "model/settings/Settings.h"
#include "output/reports/CellTexts.h"
#include "output/reports/ResultsOutput.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

// This mode selects field 18 instead of 16 and makes GetRoundPoints receive true. Both choices
// must follow the same mode, or the headings would describe other points than the cells show.
constexpr uint8_t cBestRoundsMode = 1;
// Longer descriptions are cut to this many characters by substr, and shorter ones pass unchanged.
constexpr size_t cDescriptionLength = 99;

}  // namespace

bool ResultsOutput::OutputChampionshipTables(const OutputTarget& target,
                                             const std::vector<PrintableChampTable>& tables, uint8_t roundsToCount,
                                             uint8_t noOfRounds, uint8_t columnMode, uint8_t tieBreak) {
    ReportHeadings headings;
    headings[1] = gChampionship.GetDescription().substr(0, cDescriptionLength);
    headings[2] = gChampionship.GetRulesText();
    // These are plain pointers taken from the entries, so the tables vector must stay unchanged
    // until RunReport returns.
    std::vector<const char*> titles;
    for (const PrintableChampTable& entry : tables)
        titles.push_back(entry.heading);
    // The lambda captures by reference, including the parameters, so it may only be run before
    // this method returns.
    return RunReport(target, headings, &titles, true, [&] {
        for (const PrintableChampTable& entry : tables)
            WriteChampionshipTable(entry, roundsToCount, noOfRounds, columnMode, tieBreak);
    });
}

void ResultsOutput::WriteChampionshipTable(const PrintableChampTable& entry, uint8_t roundsToCount,
                                           uint8_t noOfRounds, uint8_t columnMode, uint8_t tieBreak) {
    // An entry without points data writes nothing, not even its caption or header row.
    if (!entry.table)
        return;
    const Settings& s = gSettings;
    ResultsTableSpec tableSpec;
    tableSpec.caption = entry.heading;
    // Field 31 is the percentage in this table. If the entry is tied to a formula, 0 stands in for
    // the formula field, and id 0 gets no cell in either the header or the rows.
    AddPrintFields(tableSpec.columns, {3, 1, 31, 15, s.GetArcNoPrintField(), s.GetCarMakePrintField(),
                                  s.GetBRCANoPrintField(), s.GetMemberTypePrintField(),
                                  entry.formula ? 0 : s.GetFormulaPrintField()});
    // Rounds are zero-based, so six rounds give 0 to 5. With no rounds the subtraction would wrap
    // to 255, so the round column is left out instead.
    if (noOfRounds > 0) {
        tableSpec.columns.Set(columnMode == cBestRoundsMode ? 18 : 16);
        tableSpec.firstRound = 0;
        tableSpec.lastRound = static_cast<uint8_t>(noOfRounds - 1);
    }
    std::vector<DriversPoints*> ranked;
    // The sorted order is final: places and printed rows below both follow it.
    entry.table->SortMembers(ranked, roundsToCount, tieBreak);
    device->StartTable(static_cast<uint16_t>(ranked.size()), tableSpec.caption.c_str());
    WriteHeaderRow(tableSpec);
    // One tie group per ranked row, in the same order, because places[i] is read next to
    // ranked[i].
    std::vector<uint32_t> groups;
    for (const DriversPoints* row : ranked)
        groups.push_back(row->GetTieGroup());
    std::vector<RankedPlace> places = RankPlaces(groups);
    // Places are worked out over all ranked rows before this filter, so a row with member number 0
    // is not printed but still takes part in the numbering.
    for (size_t i = 0; i < ranked.size(); i++)
        if (ranked[i]->GetMemberNumber() != 0)
            WriteChampionshipRow(*ranked[i], places[i].position, places[i].tied, entry, tableSpec, roundsToCount,
                                 columnMode);
    device->EndTable();
}

void ResultsOutput::WriteChampionshipRow(const DriversPoints& row, int position, bool tied,
                                         const PrintableChampTable& entry, const ResultsTableSpec& tableSpec,
                                         uint8_t roundsToCount, uint8_t columnMode) {
    // Tells the handler whether a row is open. The member and percentage lookups come before
    // StartRow, so a failure there leaves no row at all, while a later one closes the partly
    // filled row and lets the table go on.
    bool started = false;
    try {
        const ArchiveMember& member = gArchive.GetMember(row.GetMemberNumber());
        uint8_t percentage = gChampionship.GetPercentage(*entry.table, row.GetMemberNumber());
        device->StartRow();
        started = true;
        for (int at = 0; at < ePrintFieldCount; at++) {
            auto id = static_cast<uint8_t>(device->GetPrintFieldAt(at));
            if (id == 0 || !tableSpec.columns.IsSet(id))
                continue;
            bool printed = true;
            // Fields 15, 16, 18 and 31 must be tested before the shared cell writers.
            // WriteMemberCell also accepts 31, but would print the member's ability instead of the
            // percentage.
            if (id == 15)
                Cell(id, std::to_string(row.GetBestTotal(roundsToCount)));
            else if (id == 16 || id == 18)
                for (int round = tableSpec.firstRound; round <= tableSpec.lastRound; round++)
                    Cell(id, std::to_string(row.GetRoundPoints(static_cast<uint8_t>(round),
                                                               columnMode == cBestRoundsMode)));
            else if (id == 31)
                Cell(id, std::to_string(percentage) + "%");
            else
                printed = WriteMemberCell(id, member) || WritePositionCell(id, position, tied);
            // Fails when a column was put into the set but no branch or shared writer knows its
            // id, in which case the row has no cell for it.
            CheckAssertion(printed, "fieldPrinted", __FILE__, __LINE__,
                           ("Failed to print field " + std::to_string(id)).c_str());
        }
        device->EndRow(false);
    } catch (const VantrelException&) {
        if (started)
            device->EndRow(false);
    }
}

bool ResultsOutput::OutputPersonalBests(const OutputTarget& target, const std::vector<CPersonalBestResultList>& lists) {
    ReportHeadings headings;
    headings[1] = "Personal Best Times";
    return RunReport(target, headings, nullptr, true, [&] {
        for (const CPersonalBestResultList& list : lists)
            WritePersonalBestTable(list);
    });
}

void ResultsOutput::WritePersonalBestTable(const CPersonalBestResultList& list) {
    ResultsTableSpec tableSpec;
    tableSpec.caption = std::string(gSettings.GetTrack(list.track).name) + " - " + list.className;
    AddPrintFields(tableSpec.columns, {1, 3, 19, 11, 45});
    device->StartTable(static_cast<uint16_t>(list.results.size()), tableSpec.caption.c_str());
    WriteHeaderRow(tableSpec);
    for (size_t i = 0; i < list.results.size(); i++) {
        // The entries are pointers and are used unchecked, so the list must hold no null.
        const CPersonalBestResult& result = *list.results[i];
        device->StartRow();
        for (int at = 0; at < ePrintFieldCount; at++) {
            auto id = static_cast<uint8_t>(device->GetPrintFieldAt(at));
            if (id == 0 || !tableSpec.columns.IsSet(id))
                continue;
            // The meeting is looked up only for the date column. A result whose meeting is not
            // found gets an empty date cell.
            const CPersonalBestMeeting* meeting = id == 45 ? gPersonalBestManager.FindMeeting(result.GetMeetingId()) : nullptr;
            switch (id) {
            // The place is simply the index plus one, so the list must arrive in ranked order, and
            // equal results get different numbers.
            case 1: Cell(id, std::to_string(i + 1)); break;
            case 3: Cell(id, result.GetDriverName()); break;
            case 11: Cell(id, HundredthsText(static_cast<int32_t>(result.GetBestLap()))); break;
            case 19: Cell(id, result.GetResultText()); break;
            case 45: Cell(id, meeting ? meeting->GetDate() : ""); break;
            // Not reached with the five fields set above. A field added there needs its own case
            // here; the empty cell keeps the following columns aligned.
            default: CheckAssertion(false, "false", __FILE__, __LINE__); Cell(id, "");
            }
        }
        device->EndRow(false);
    }
    device->EndTable();
}
