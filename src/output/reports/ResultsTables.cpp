/*
 * Holds the table, row and cell writers that the reports share, along with the lap table and the
 * race chart. A ResultsTableSpec says which fields appear and the device says in what order;
 * header and row loops walk that same order, so their cells line up. For a driver row one result
 * is chosen up front, then each field is offered to the driver, member and position writers in
 * turn until one accepts it. All output goes to the device member, which must be selected before
 * any of this runs.
 */
#include <string>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "output/graph/Graph.h"
#include "output/reports/CellTexts.h"
#include "output/reports/MeetingReports.h"
#include "output/reports/ResultsOutput.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"

// The result a driver's row shows, chosen by the first result column of the table.
struct ResultsOutput::ChosenResult {
    // Both pointers borrow results that this struct does not own, so it should live no longer than
    // the row being written. Null means there is no result to show and gives empty cells.
    const BasicResult* result = nullptr;
    const RaceResult* raceResult = nullptr;  // when the result has lap times
    uint32_t bestLap = 0;
};

namespace {

// The separator goes before each part but the first, so "5" and "7" with a comma give "5,7", and
// an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); i++)
        text += (i ? separator : "") + parts[i];
    return text;
}

// Declared here because WriteDriverCell uses it ahead of its body at the end of the file.
std::string AverageLapText(const BasicResult* result, const RaceResult* raceResult);

// These columns depend on the table's round range. Fields 16 and 18 take one cell per round, while
// 17 packs all rounds into a single cell.
bool IsRoundColumn(uint8_t id) {
    return id == 16 || id == 17 || id == 18;
}

}  // namespace

bool ResultsOutput::Cell(uint8_t id, const std::string& text, bool bold) {
    return device->AddCell(id, text.c_str(), bold);
}

void ResultsOutput::WriteHeadingCells(const ResultsTableSpec& tableSpec) {
    for (int position = 0; position < ePrintFieldCount; position++) {
        auto id = static_cast<uint8_t>(device->GetPrintFieldAt(position));
        if (id == 0 || !tableSpec.columns.IsSet(id))
            continue;
        const char* heading = device->GetPrintFieldHeading(id);
        if (!IsRoundColumn(id)) {
            Cell(id, heading, true);
            continue;
        }
        device->SetWrapColumn();
        std::vector<std::string> rounds;
        // Headings count from 1 at firstRound, so bounds 2 to 4 are numbered 1, 2 and 3. A table
        // with a round column must set both bounds: left at cNoRound, the loop would still run
        // once.
        for (int round = tableSpec.firstRound; round <= tableSpec.lastRound; round++)
            rounds.push_back(RoundHeading(heading, round - tableSpec.firstRound + 1));
        if (id == 17)
            Cell(id, Joined(rounds, ","), true);
        else
            for (const std::string& text : rounds)
                Cell(id, text, true);
    }
}

void ResultsOutput::WriteHeaderRow(const ResultsTableSpec& tableSpec) {
    device->StartHeaderRow();
    WriteHeadingCells(tableSpec);
    device->EndHeaderRow(tableSpec.ruled);
}

void ResultsOutput::WriteDriverTable(const std::vector<Driver*>& drivers, const ResultsTableSpec& tableSpec,
                                     uint8_t rowMode) {
    bool perCar = rowMode == cRowPerCarNumber;
    uint16_t rows = static_cast<uint16_t>(drivers.size());
    // StartTable takes the row count up front, so the filler rows are counted before anything is
    // written. Zero-based cars 0, 3 and 4 add 0, 2 and 0 rows, making 5. Duplicate or lower
    // numbers and drivers without a car add none, matching the writing loop below.
    if (perCar) {
        int previous = -1;
        for (const Driver* driver : drivers)
            if (driver->GetCarNo() != Driver::cNone && driver->GetCarNo() > previous) {
                rows += static_cast<uint16_t>(driver->GetCarNo() - previous - 1);
                previous = driver->GetCarNo();
            }
    }
    device->StartTable(rows, tableSpec.caption.c_str());
    WriteHeaderRow(tableSpec);
    // Places come from the draw numbers of the last round. Without a last round every driver gets
    // the same value, 0.
    std::vector<uint32_t> draws;
    for (const Driver* driver : drivers)
        draws.push_back(tableSpec.lastRound == ResultsTableSpec::cNoRound ? 0 : driver->GetDrawNo(tableSpec.lastRound));
    std::vector<RankedPlace> places = RankPlaces(draws);
    int previousCar = -1;
    for (size_t i = 0; i < drivers.size(); i++) {
        const Driver& driver = *drivers[i];
        if (perCar && driver.GetCarNo() != Driver::cNone) {
            // Fills the gap before this driver with rows holding only a car number. After car 0, a
            // driver with car 3 gets fillers for 1 and 2, printed as "2" and "3".
            for (int car = previousCar + 1; car < driver.GetCarNo(); car++) {
                device->StartRow();
                Cell(2, std::to_string(car + 1));
                device->EndRow(tableSpec.ruled);
            }
            // Taking the maximum keeps a duplicate or lower number from moving back and printing
            // the same fillers again.
            previousCar = std::max<int>(previousCar, driver.GetCarNo());
        }
        WriteDriverRow(driver, places[i].position, places[i].tied, tableSpec);
    }
    device->EndTable();
}

// The first matching field decides, in the order 8, 19, 21, 11, and all result cells of the row
// then show that one choice. A table with both 8 and 19 therefore prints the round's own result in
// both. Fields 8, 19 and 11 need lastRound to be set.
ResultsOutput::ChosenResult ResultsOutput::ChooseResult(const Driver& driver, const ResultsTableSpec& tableSpec) const {
    ChosenResult chosen;
    const PrintFieldSet& columns = tableSpec.columns;
    if (columns.IsSet(8)) {
        chosen.raceResult = &driver.GetRoundResult(tableSpec.lastRound);
        chosen.result = chosen.raceResult;
        chosen.bestLap = chosen.raceResult->GetBestLap();
    } else if (columns.IsSet(19)) {
        // The search starts at round 0 whatever the table's firstRound is.
        chosen.raceResult = &driver.GetBestResult(BasicResult::cModeLapsAndTime, 0, tableSpec.lastRound);
        chosen.result = chosen.raceResult;
        chosen.bestLap = chosen.raceResult->GetBestLap();
    } else if (columns.IsSet(21)) {
        // An empty tie-break result leaves the pointer null, so the cell is blank. In this branch
        // raceResult stays null and bestLap stays 0.
        if (!driver.GetTieBreakResult().IsEmpty())
            chosen.result = &driver.GetTieBreakResult();
    } else if (columns.IsSet(11)) {
        // Only the fastest lap is needed here; with no result chosen, an average-lap cell in the
        // same row stays empty.
        chosen.bestLap = driver.GetFastestLap(0, tableSpec.lastRound);
    }
    return chosen;
}

void ResultsOutput::WriteDriverRow(const Driver& driver, int position, bool tied, const ResultsTableSpec& tableSpec) {
    // A driver whose member is no longer in the archive gets no row, since the name and other
    // member fields could not be filled.
    if (!gArchive.MemberExists(driver.GetMemberNumber()))
        return;
    // Set only after StartRow, so the handler never ends a row that was not begun. A failure while
    // cells are written closes the short row, and the table carries on with the next driver.
    bool started = false;
    try {
        const ArchiveMember& member = gArchive.GetMember(driver.GetMemberNumber());
        ChosenResult chosen = ChooseResult(driver, tableSpec);
        device->StartRow();
        started = true;
        for (int at = 0; at < ePrintFieldCount; at++) {
            auto id = static_cast<uint8_t>(device->GetPrintFieldAt(at));
            if (id == 0 || !tableSpec.columns.IsSet(id))
                continue;
            // The first writer to return true wins and the rest are not called. The driver must
            // come before the member because both know field 32, and the meeting's transponder
            // takes precedence.
            bool printed = WriteDriverCell(id, driver, chosen) || WriteMemberCell(id, member) ||
                           WritePositionCell(id, position, tied);
            CheckAssertion(printed, "fieldPrinted", __FILE__, __LINE__,
                           ("Failed to print field " + std::to_string(id)).c_str());
        }
        device->EndRow(tableSpec.ruled);
    } catch (const VantrelException&) {
        if (started)
            device->EndRow(tableSpec.ruled);
    }
}

// The return value says whether this writer handles the field, not whether the device took the
// cell: the comma expression drops Cell's result and yields true. False passes the field to the
// next writer.
bool ResultsOutput::WriteDriverCell(uint8_t id, const Driver& driver, const ChosenResult& chosen) {
    switch (id) {
    case 2: return Cell(id, driver.GetCarNoText()), true;
    case 8:
    case 19:
    case 21: return Cell(id, chosen.result ? chosen.result->GetResultText() : ""), true;
    case 11: return Cell(id, HundredthsText(static_cast<int32_t>(chosen.bestLap))), true;
    case 12: return Cell(id, AverageLapText(chosen.result, chosen.raceResult)), true;
    case 14: return Cell(id, driver.GetImproved() ? "YES" : ""), true;
    case 15: return Cell(id, std::to_string(driver.GetCountedPoints())), true;
    // Field 16 writes as many cells as the driver's list has entries, so the list must match the
    // table's round range to stay under the headings. Field 18 has no case in any of the three
    // writers, so a driver table must not use it.
    case 16:
    case 17: {
        std::vector<uint16_t> points;
        driver.GetRoundPointsList(points);
        std::vector<std::string> texts;
        for (uint16_t p : points)
            texts.push_back(std::to_string(p));
        if (id == 17)
            Cell(id, Joined(texts, ","));
        else
            for (const std::string& text : texts)
                Cell(id, text);
        return true;
    }
    case 25: return Cell(id, gCrystalDatabase.GetCrystalLabel(driver.GetCrystal())), true;
    case 26: return Cell(id, driver.IsCrystalChanged() ? "CHANGE" : ""), true;
    case 32:
        // Without a meeting transponder the member's own is shown.
        if (driver.GetTransponder() == 0)
            return false;
        // Parentheses tell a transponder set for the meeting from the member's own, which
        // WriteMemberCell prints bare.
        return Cell(id, "(" + std::to_string(driver.GetTransponder()) + ")"), true;
    case 37: return Cell(id, driver.GetRaceText()), true;
    case 38: return Cell(id, driver.GetPaidText()), true;
    default: return false;
    }
}

bool ResultsOutput::WriteMemberCell(uint8_t id, const ArchiveMember& member) {
    // Turns a zero-based index into a printed number, with 0 for none: index 0 gives "1" and index
    // 4 gives "5".
    auto indexText = [](uint8_t index) { return std::to_string(index == ArchiveMember::cNone ? 0 : index + 1); };
    switch (id) {
    case 3: return Cell(id, member.GetName()), true;
    case 24: return Cell(id, std::to_string(member.GetNumber())), true;
    case 27:
        return Cell(id, member.GetClass() == ArchiveMember::cNone ? "" : gArchive.GetClassName(member.GetClass())),
               true;
    case 28: return Cell(id, indexText(member.GetClass())), true;
    case 29: return Cell(id, member.GetFormulaText()), true;
    case 30: return Cell(id, indexText(member.GetFormula())), true;
    // In driver tables field 31 is the ability; championship rows handle the same id themselves
    // and show a percentage.
    case 31: return Cell(id, std::to_string(member.GetAbility())), true;
    case 32: return Cell(id, std::to_string(member.GetTransponder())), true;
    case 33:
        return Cell(id, member.GetCarMake() == ArchiveMember::cNone ? "" : gArchive.GetCarMake(member.GetCarMake()).GetText()),
               true;
    case 34: return Cell(id, std::to_string(member.GetAssociationNumber())), true;
    case 35:
        return Cell(id, member.GetMemberType() == ArchiveMember::cNone
                            ? ""
                            : gArchive.GetMemberType(member.GetMemberType()).GetText()),
               true;
    case 36: return Cell(id, indexText(member.GetMemberType())), true;
    case 39: return Cell(id, member.GetCrystalsText(80, true, ", ")), true;
    case 40: return Cell(id, member.GetCrystalsText(80, false, ",")), true;
    default: return false;
    }
}

bool ResultsOutput::WritePositionCell(uint8_t id, int position, bool tied) {
    if (id != 1)
        return false;
    // The position is zero-based and ties get a leading sign, so position 2 prints as "3", or "=3"
    // when tied.
    return Cell(id, (tied ? "=" : "") + std::to_string(position + 1)), true;
}

void ResultsOutput::WriteLapTable(uint8_t raceIndex, uint8_t round) {
    device->StartLapTable();
    int columns = device->GetColumnsThatFit(9);
    if (columns == 0)
        return;
    const Race& race = gMeeting.GetRace(raceIndex);
    uint8_t highest = race.GetHighestUsedSlot();
    // The race gives the highest used slot as an index, so one is added to get a count; without a
    // used slot there are no car columns.
    int slots = highest == Race::cNone ? 0 : highest + 1;
    // One column is kept for the lap number: with room for 9 columns and 12 slots, the first 8
    // cars are shown.
    int shown = std::min(slots, columns - 1);
    device->StartHeaderRow();
    Cell(9, "Lap", true);
    for (int slot = 0; slot < shown; slot++)
        Cell(9, "Car " + std::to_string(slot + 1), true);
    device->EndHeaderRow(true);
    // The setting is an upper limit. The table also ends after the first row in which no shown car
    // has a time, and that row is still written.
    for (int lap = 0; lap < gSettings.GetPrintNoLapTimes(); lap++) {
        device->StartRow();
        Cell(9, std::to_string(lap + 1));
        bool anyTime = false;
        for (int slot = 0; slot < shown; slot++) {
            int16_t member = gMeeting.GetRaceMember(raceIndex, static_cast<uint8_t>(slot));
            bool booked = member > 0 && gMeeting.IsDriverBooked(static_cast<uint16_t>(member));
            // A slot without a member is normal and gets a blank cell. A member who is not booked
            // fails the check and is also left blank, as GetBookedDriver is called only for booked
            // members. The blank keeps later cars in their columns.
            if (member <= 0 || !CheckAssertion(booked, "pDriver != NULL", __FILE__, __LINE__)) {
                Cell(9, "");
                continue;
            }
            const RaceResult& result = gMeeting.GetBookedDriver(static_cast<uint16_t>(member)).GetRoundResult(round);
            // The lap index is zero-based, so a car with 5 laps has times for indexes 0 to 4 and
            // blanks after that.
            bool hasLap = result.GetLapCount() > lap;
            Cell(9, hasLap ? HundredthsText(static_cast<int32_t>(result.GetLapTime(static_cast<uint16_t>(lap)))) : "");
            anyTime = anyTime || hasLap;
        }
        device->EndRow(false);
        if (!anyTime)
            break;
    }
    device->EndLapTable();
}

void ResultsOutput::WriteRaceChart(uint8_t race, uint8_t round, uint8_t chartKind) {
    Graph graph(chartKind);
    MeetingReports::BuildRaceGraph(graph, race, round);
    // Leaving before StartGraph means a race without data draws no empty frame.
    if (!graph.HasData())
        return;
    GraphFrame frame{static_cast<int32_t>(graph.GetXMin()), static_cast<int32_t>(graph.GetXMax()),
                     static_cast<int32_t>(graph.GetYMin()), static_cast<int32_t>(graph.GetYMax()),
                     graph.GetLineCount(), true, graph.GetYLabelStyle(), graph.GetXTitle(), graph.GetYTitle()};
    // When the device declines the graph, neither lines nor EndGraph may follow.
    if (!device->StartGraph(frame))
        return;
    for (int i = 0; i < graph.GetLineCount(); i++)
        device->DrawGraphLine(graph.GetLine(i));
    device->EndGraph();
}

namespace {

// A race result supplies its own average. Other results are divided here with the fraction
// dropped, so 30050 over 12 laps gives 2504 hundredths. No result gives an empty text, while zero
// laps or zero time gives "0.00", which also avoids dividing by zero.
std::string AverageLapText(const BasicResult* result, const RaceResult* raceResult) {
    if (raceResult)
        return raceResult->GetAverageLapText();
    if (!result)
        return "";
    if (result->GetLaps() == 0 || result->GetTime() == 0)
        return "0.00";
    return HundredthsText(static_cast<int32_t>(result->GetTime() / result->GetLaps()));
}

}  // namespace
