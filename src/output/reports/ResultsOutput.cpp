/*
 * Composes the meeting's reports as headings and tables and sends them to a printer, HTML or CSV
 * device. Each Output method fills the headings, then gives RunReport a callback that writes the
 * tables; RunReport takes the mutex, has SelectOutput set the shared device pointer, starts the
 * job, runs the callback and ends or aborts the job. The Write methods rely on that pointer, so
 * they belong inside such a callback. Driver tables are described by a ResultsTableSpec and
 * written by WriteDriverTable. Rounds are meeting rounds from 0, with the legs of the finals after
 * the qualifying rounds.
 */
#include "output/reports/ResultsOutput.h"

#include "model/archive/Archive.h"
#include "model/meeting/DriverList.h"
#include "model/meeting/Meeting.h"
#include "model/settings/RegionStrings.h"
#include "model/settings/Settings.h"
#include "output/graph/Graph.h"
#include "output/reports/CellTexts.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/locks/Mutex.h"
#include "runtime/trace/DumpSections.h"

ResultsOutput gResultsOutput;

namespace {

// The composer's "Could not print the listing." for a kind no device serves.
constexpr int8_t cCouldNotPrint = 49;

}  // namespace

ResultsOutput::ResultsOutput() : mutex(NewMutex("ResultsOutputMutex")) {}

ResultsOutput::~ResultsOutput() = default;

void ResultsOutput::RegisterDumpSection() {
    // Captures this, so the object has to outlive the registration.
    SetDumpSection(DumpSection_Printer, [this](FILE* file) { Dump(file); });
}

// Sets the member device that the table writers use, so call it only with the mutex held. A
// replacement registered for the kind comes before the built-in device.
BasicOutput& ResultsOutput::SelectOutput(uint8_t kind) {
    switch (kind) {
    case OutputKind_Printer:
        // Read from the settings for each job, so a changed margin counts from the next one. The
        // built-in printer gets the margins even while a replacement takes its place.
        printer.SetMargins(gSettings.GetPrinterTopMargin(), gSettings.GetPrinterLeftMargin());
        device = replaced[kind] ? replaced[kind] : &printer;
        break;
    case OutputKind_Html:
        device = replaced[kind] ? replaced[kind] : &html;
        break;
    case OutputKind_Csv:
        device = replaced[kind] ? replaced[kind] : &csv;
        break;
    default:
        throw VantrelException(cCouldNotPrint);
    }
    return *device;
}

// A null replacement brings the built-in device back. The pointer is borrowed and must stay valid
// while it is set; a kind past the table is ignored.
void ResultsOutput::ReplaceDevice(uint8_t kind, BasicOutput* replacement) {
    if (kind < sizeof replaced / sizeof replaced[0])
        replaced[kind] = replacement;
}

// One report: the device, its job started with the headings, the tables, the job's end. The lock
// is held throughout, as reports also run on the thread that ended a race.
bool ResultsOutput::RunReport(const OutputTarget& target, const ReportHeadings& headings,
                              const std::vector<const char*>* titles, bool footer,
                              const std::function<void()>& tables, const char* jobName) {
    // Taken before SelectOutput, since the device pointer and the built-in devices are shared by
    // all reports.
    MutexGuard guard(mutex);
    BasicOutput& selected = SelectOutput(target.kind);
    selected.SetJobName(jobName);
    // A job that did not start gets neither EndJob nor AbortJob, and its tables are not written.
    if (!selected.StartJob(headings, titles, target.fileName, target.copies, footer))
        return false;
    // Catches every exception type so that the job is aborted and not left open, then passes the
    // exception on unchanged; the guard releases the mutex on the way out.
    try {
        tables();
    } catch (...) {
        selected.AbortJob();
        throw;
    }
    return selected.EndJob();
}

namespace {

// Gives pointers, not copies, so callers keep both the lists and this vector until RunReport has
// returned.
std::vector<const char*> Titles(const std::vector<DriverList>& lists) {
    std::vector<const char*> titles;
    GetDriverListTitles(lists, titles);
    return titles;
}

}  // namespace

// Writes the parts of one race in order: the results table, then the lap table and the chart if
// asked for. The report of a single race and the one of all races both come through here, which
// keeps their layout the same.
void ResultsOutput::WriteRaceResult(const DriverList& drivers, uint8_t race, uint8_t round, uint8_t chartKind,
                                    bool lapTimes, bool improvement) {
    ResultsTableSpec tableSpec;
    tableSpec.caption = drivers.GetTitle();
    tableSpec.firstRound = tableSpec.lastRound = round;
    tableSpec.ruled = lapTimes;
    const Settings& s = gSettings;
    // A 0 takes the place of a column that is not wanted. Field 14 comes with the improvement
    // flag, and field 27 only when the drivers are of more than one class.
    AddPrintFields(tableSpec.columns, {3, 1, 2, 12, 11, 8, s.GetArcNoPrintField(), s.GetFormulaPrintField(),
                                  s.GetCarMakePrintField(), s.GetBRCANoPrintField(), s.GetMemberTypePrintField(),
                                  improvement ? 14 : 0, drivers.HasSingleClass() ? 0 : 27});
    WriteDriverTable(drivers.GetDrivers(), tableSpec, cRowPerDriver);
    if (lapTimes)
        WriteLapTable(race, round);
    if (chartKind != GraphKind_None)
        WriteRaceChart(race, round, chartKind);
}

bool ResultsOutput::OutputRaceResult(const OutputTarget& target, const DriverList& drivers, uint8_t race,
                                     uint8_t round, uint8_t chartKind, bool lapTimes, bool improvement) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    gMeeting.GetRaceTitle(race, round, headings[1], headings[2]);
    return RunReport(target, headings, nullptr, true,
                     [&] { WriteRaceResult(drivers, race, round, chartKind, lapTimes, improvement); });
}

bool ResultsOutput::OutputUnknownTransponders(const OutputTarget& target, uint8_t race, uint8_t round,
                                              const std::vector<UnknownResult*>& results, bool ruled) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    gMeeting.GetRaceTitle(race, round, headings[1], headings[2]);
    return RunReport(target, headings, nullptr, true, [&] {
        // Written cell by cell, because these results come as UnknownResult records and
        // WriteDriverTable takes drivers.
        ResultsTableSpec tableSpec;
        tableSpec.ruled = ruled;
        AddPrintFields(tableSpec.columns, {32, gSettings.GetArcNoPrintField(), 3, 8, 12, 11});
        device->StartTable(static_cast<uint16_t>(results.size()), "Unregistered Transponders:");
        device->StartHeaderRow();
        // A fixed order of its own, not the default one.
        for (uint8_t id : {32, 24, 3, 8, 12, 11})
            if (tableSpec.columns.IsSet(id))
                Cell(id, device->GetPrintFieldHeading(id), true);
        device->EndHeaderRow(ruled);
        for (const UnknownResult* result : results) {
            device->StartRow();
            // 0 means that no archive member has the transponder. Number and name then print as
            // empty cells, which keeps the columns after them in line with the headings.
            uint16_t member = gArchive.FindMemberByTransponder(result->GetTransponder());
            const ArchiveMember* owner = member != 0 ? &gArchive.GetMember(member) : nullptr;
            // Same order and same test as in the heading row; if the two differed, cells would
            // land under the wrong headings.
            for (uint8_t id : {32, 24, 3, 8, 12, 11}) {
                if (!tableSpec.columns.IsSet(id))
                    continue;
                switch (id) {
                case 32: Cell(id, std::to_string(result->GetTransponder())); break;
                case 24: Cell(id, owner ? std::to_string(owner->GetNumber()) : ""); break;
                case 3: Cell(id, owner ? owner->GetName() : ""); break;
                case 8: Cell(id, result->GetResultText()); break;
                case 12: Cell(id, result->GetAverageLapText()); break;
                case 11: Cell(id, HundredthsText(result->GetBestLap())); break;
                }
            }
            device->EndRow(ruled);
        }
        device->EndTable();
    });
}

bool ResultsOutput::OutputQualifyingOverall(const OutputTarget& target, const std::vector<DriverList>& classes,
                                            uint8_t round, bool tieBreak) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    headings[1] = gMeeting.GetQualifyingResultsTitle(round);
    headings[2] = gMeeting.GetQualifyingTypeText();
    std::vector<const char*> titles = Titles(classes);
    return RunReport(target, headings, &titles, true, [&] {
        const Settings& s = gSettings;
        for (const DriverList& list : classes) {
            ResultsTableSpec tableSpec;
            tableSpec.caption = list.GetTitle();
            // The range runs from the first round up to the one given: round 2 covers rounds 0 to
            // 2.
            tableSpec.firstRound = 0;
            tableSpec.lastRound = round;
            AddPrintFields(tableSpec.columns, {3, 1, s.GetArcNoPrintField(), s.GetCarMakePrintField(),
                                          s.GetFormulaPrintField(), s.GetBRCANoPrintField(),
                                          s.GetMemberTypePrintField(), tieBreak ? 21 : 0});
            // Adds the type's own fields to those set above; a type not named here adds none.
            switch (gMeeting.GetQualifyingType()) {
            case QualifyingType_FastestTime: AddPrintFields(tableSpec.columns, {12, 11, 19}); break;
            case QualifyingType_Points: AddPrintFields(tableSpec.columns, {16, 15}); break;
            case QualifyingType_FastestLap: AddPrintFields(tableSpec.columns, {11}); break;
            }
            WriteDriverTable(list.GetDrivers(), tableSpec, cRowPerDriver);
        }
    });
}

bool ResultsOutput::OutputDriverResults(const OutputTarget& target, uint8_t firstRound, uint8_t lastRound,
                                        const DriverList& drivers) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    headings[1] = "Driver Results";
    return RunReport(target, headings, nullptr, true, [&] {
        ResultsTableSpec tableSpec;
        tableSpec.firstRound = firstRound;
        tableSpec.lastRound = lastRound;
        AddPrintFields(tableSpec.columns, {24, 3, 28, 34, 36, 31, 40, 32, 30, 33, 19});
        WriteDriverTable(drivers.GetDrivers(), tableSpec, cRowPerDriver);
    });
}

bool ResultsOutput::OutputStartOrder(const OutputTarget& target, const std::vector<DriverList>& heats,
                                     uint8_t round) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    // The round is the one about to be run, counted from 0, so 1 is headed "Round 2". The heading
    // between the meeting's title and this one is left unset.
    headings[2] = "Start Order - Round " + std::to_string(round + 1);
    return RunReport(target, headings, nullptr, true, [&] {
        for (const DriverList& heat : heats) {
            device->StartTable(1, heat.GetTitle());
            device->AddText("", TextStyle_Small, false, TextAlignment_Left, TextAlignment_Top, false);
            device->StartRow();
            // The whole heat is one row of car numbers in list order; a driver without a car
            // number is left out and gets no empty cell.
            for (const Driver* driver : heat.GetDrivers())
                if (driver->GetCarNo() != Driver::cNone)
                    Cell(2, driver->GetCarNoText());
            device->EndRow(false);
            device->EndTable();
        }
    });
}

void ResultsOutput::WriteFinalOverall(const DriverList& drivers, uint8_t lastRound, bool tieBreak) {
    const Settings& s = gSettings;
    ResultsTableSpec tableSpec;
    tableSpec.caption = drivers.GetTitle();
    // Qualifying rounds stay out of the range: with 3 of them and the second leg as the last, it
    // covers rounds 3 to 4.
    tableSpec.firstRound = gMeeting.GetQualifyingRounds();
    tableSpec.lastRound = lastRound;
    AddPrintFields(tableSpec.columns, {3, 1, 2, 16, 15, s.GetArcNoPrintField(), s.GetFormulaPrintField(),
                                  s.GetCarMakePrintField(), s.GetBRCANoPrintField(), s.GetMemberTypePrintField(),
                                  tieBreak ? 21 : 0, drivers.HasSingleClass() ? 0 : 27});
    WriteDriverTable(drivers.GetDrivers(), tableSpec, cRowPerDriver);
}

bool ResultsOutput::OutputFinalOverall(const OutputTarget& target, const DriverList& drivers, uint8_t lastRound,
                                       bool tieBreak) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    headings[1] = drivers.GetTitle();
    gMeeting.GetFinalsCountingText(headings[2], headings[3]);
    return RunReport(target, headings, nullptr, true, [&] {
        // The list's title heads the page; the table itself has no caption.
        DriverList untitled;
        untitled.GetDrivers() = drivers.GetDrivers();
        WriteFinalOverall(untitled, lastRound, tieBreak);
    });
}

bool ResultsOutput::OutputAllFinalsOverall(const OutputTarget& target, const std::vector<DriverList>& finals,
                                           uint8_t lastRound, bool tieBreak) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    headings[1] = gMeeting.GetOverallFinalsTitle();
    gMeeting.GetFinalsCountingText(headings[2], headings[3]);
    std::vector<const char*> titles = Titles(finals);
    return RunReport(target, headings, &titles, true, [&] {
        // Here each table keeps its final's title as caption, unlike the report of one final,
        // where the title is a page heading.
        for (const DriverList& list : finals)
            WriteFinalOverall(list, lastRound, tieBreak);
    });
}

bool ResultsOutput::OutputRaceListing(const OutputTarget& target, const std::vector<DriverList>& races,
                                      uint8_t phase) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    // The phase chooses only the heading; the caller has already put the heats or the finals into
    // the lists.
    headings[1] = phase == MeetingPhase_Qualifying
                      ? std::string("Heat Listing")
                      : std::string(GetRegionString(eRegionString_Final)) + " Listing";
    std::vector<const char*> titles = Titles(races);
    return RunReport(target, headings, &titles, true, [&] {
        const Settings& s = gSettings;
        for (const DriverList& list : races) {
            ResultsTableSpec tableSpec;
            tableSpec.caption = list.GetTitle();
            // The class column is decided list by list, so within one report a race of mixed
            // classes shows field 27 while a race of one class does not.
            AddPrintFields(tableSpec.columns, {3, 2, 26, s.GetArcNoPrintField(), s.GetCrystalPrintField(),
                                          s.GetFormulaPrintField(), s.GetCarMakePrintField(),
                                          s.GetTransponderPrintField(), s.GetBRCANoPrintField(),
                                          s.GetMemberTypePrintField(), list.HasSingleClass() ? 0 : 27});
            WriteDriverTable(list.GetDrivers(), tableSpec, cRowPerCarNumber);
        }
    });
}

bool ResultsOutput::OutputDriverList(const OutputTarget& target, const DriverList& drivers,
                                     const PrintFieldSet& extra) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    return RunReport(target, headings, nullptr, true, [&] {
        const Settings& s = gSettings;
        ResultsTableSpec tableSpec;
        AddPrintFields(tableSpec.columns, {3, 27, s.GetArcNoPrintField(), s.GetFormulaPrintField(),
                                      s.GetCarMakePrintField(), s.GetTransponderPrintField(),
                                      s.GetBRCANoPrintField(), s.GetMemberTypePrintField(), s.GetPaidPrintField()});
        // Adds the caller's fields to those from the settings; a field in both still appears once,
        // since this is a set.
        tableSpec.columns |= extra;
        WriteDriverTable(drivers.GetDrivers(), tableSpec, cRowPerDriver);
    });
}

bool ResultsOutput::OutputAllRaceResults(const OutputTarget& target, uint8_t firstRound, uint8_t lastRound,
                                         const std::vector<DriverList>& races, bool lapTimes, uint8_t chartKind) {
    ReportHeadings headings;
    headings[0] = gMeeting.GetTitle();
    headings[1] = "Race Results";
    std::vector<const char*> titles = Titles(races);
    return RunReport(target, headings, &titles, true, [&] {
        // This index runs on across the rounds, so the lists must hold every race of the first
        // round, then every race of the second, as MeetingReports builds them. The size is tested
        // too, so too few lists end the output early without reading past the end.
        size_t next = 0;
        uint8_t raceCount = gMeeting.GetNoOfRaces();
        // An int counter, since a uint8_t could never pass a lastRound of 255 and the loop would
        // not end.
        for (int round = firstRound; round <= lastRound; round++)
            for (uint8_t race = 0; race < raceCount && next < races.size(); race++) {
                // The improvement column is off here for every round, unlike in the report of a
                // single heat.
                WriteRaceResult(races[next++], race, static_cast<uint8_t>(round), chartKind, lapTimes, false);
                if (lapTimes && race + 1 < raceCount)
                    device->NewPage();
            }
    });
}
