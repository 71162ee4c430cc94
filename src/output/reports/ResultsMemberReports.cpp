/*
 * Composes the archive member tables and the sheets of envelope labels. Members are wrapped in
 * temporary Driver records, so that the shared driver-table writer can print them. Labels bypass
 * that writer: each page is divided into the rows and columns of the current label preset, and the
 * texts go cell by cell to the device that RunReport selected.
 */
#include <memory>
#include <string>

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "model/meeting/Meeting.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"
#include "runtime/errors/Exceptions.h"

namespace {

constexpr uint8_t cThroughLastPage = 255;

// Each member as a driver record carrying only its archive number, so that the member tables go
// through the one driver-table writer.
std::vector<std::unique_ptr<Driver>> MemberDrivers(const std::vector<ArchiveMember*>& members) {
    std::vector<std::unique_ptr<Driver>> drivers;
    for (const ArchiveMember* member : members)
        drivers.push_back(std::make_unique<Driver>(member->GetNumber(), false, Driver::cNone, Driver::cNone,
                                                   Driver::cNone, 0));
    Driver::ResumeNotifications();
    return drivers;
}

// Borrowed pointers: the owning vector must outlive every use of them.
std::vector<Driver*> Pointers(const std::vector<std::unique_ptr<Driver>>& owned) {
    std::vector<Driver*> drivers;
    for (const auto& driver : owned)
        drivers.push_back(driver.get());
    return drivers;
}

}  // namespace

bool ResultsOutput::OutputArchiveMembers(const OutputTarget& target, const std::vector<ArchiveMember*>& members) {
    ReportHeadings headings;
    headings[0] = "Archive Members";
    // Owned here, outside the callback; RunReport runs the callback before it returns, so the
    // records outlive it.
    auto drivers = MemberDrivers(members);
    return RunReport(target, headings, nullptr, true, [&] {
        const Settings& s = gSettings;
        ResultsTableSpec tableSpec;
        AddPrintFields(tableSpec.columns, {24, 3, 27, 39, s.GetFormulaPrintField(), s.GetCarMakePrintField(),
                                      s.GetTransponderPrintField(), s.GetBRCANoPrintField(),
                                      s.GetMemberTypePrintField()});
        WriteDriverTable(Pointers(drivers), tableSpec, cRowPerDriver);
    });
}

bool ResultsOutput::OutputMemberList(const OutputTarget& target, const std::vector<ArchiveMember*>& members) {
    auto drivers = MemberDrivers(members);
    return RunReport(target, ReportHeadings{}, nullptr, true, [&] {
        ResultsTableSpec tableSpec;
        // A fixed set of fields, independent of the print settings, and no page headings above it.
        AddPrintFields(tableSpec.columns, {24, 3, 28, 34, 36, 31, 40, 32, 30, 33});
        WriteDriverTable(Pointers(drivers), tableSpec, cRowPerDriver);
    });
}

bool ResultsOutput::OutputLabels(const OutputTarget& target, const std::vector<Driver*>& drivers, uint8_t firstPage,
                                 uint8_t lastPage) {
    const LabelPreset& preset = gSettings.GetCurrentLabelPreset();
    size_t perPage = static_cast<size_t>(preset.GetRows()) * preset.GetColumns();
    size_t endPage = lastPage;
    // The page count is rounded up: 7 rows by 3 columns hold 21 labels, so 50 drivers need (50 +
    // 20) / 21 = 3 pages, and no drivers need none. The perPage test keeps the division off zero.
    // Any other last page is an exclusive end.
    if (lastPage == cThroughLastPage && perPage != 0)
        endPage = (drivers.size() + perPage - 1) / perPage;
    return RunReport(target, ReportHeadings{}, nullptr, false, [&] {
        device->StartLabels();
        // A later first page skips whole sheets of drivers: with 21 labels a page, page 1 starts
        // at driver index 21.
        size_t next = firstPage * perPage;
        for (size_t page = firstPage; page < endPage; page++) {
            if (page != 0)
                device->NewPage();
            // Filled row by row; when the drivers run out, the rest of the sheet is not selected.
            for (int row = 0; row < preset.GetRows(); row++)
                for (int column = 0; column < preset.GetColumns() && next < drivers.size(); column++) {
                    device->SelectLabel(column, row);
                    // The index moves on even if WriteLabel prints nothing, so a driver without an
                    // archive record leaves an empty label.
                    WriteLabel(*drivers[next++]);
                }
        }
        device->EndLabels();
    }, "Envelope Labels");
}

void ResultsOutput::WriteLabel(const Driver& driver) {
    if (!gArchive.MemberExists(driver.GetMemberNumber()))
        return;
    try {
        const ArchiveMember& member = gArchive.GetMember(driver.GetMemberNumber());
        // The texts are worked out before this is entered, so a lookup that throws leaves no
        // half-open line, but it ends the label, footer included. An empty right caption drops
        // both right-hand cells.
        auto line = [&](const char* leftCaption, const std::string& left, const char* rightCaption,
                        const std::string& right) {
            device->StartLabelLine();
            Cell(41, leftCaption, true);
            Cell(42, left);
            if (*rightCaption) {
                Cell(43, rightCaption, true);
                Cell(44, right);
            }
            device->EndLabelLine();
        };
        std::string className = member.GetClass() == ArchiveMember::cNone ? "" : gArchive.GetClassName(member.GetClass());
        line("Name:", member.GetName(), "Race:", driver.GetRaceText());
        line("Class:", className, "Car:", driver.GetCarNoText());
        line("Crystal:", gCrystalDatabase.GetCrystalLabel(driver.GetCrystal()), "Arc:", std::to_string(member.GetNumber()));
        const Settings& s = gSettings;
        std::string transponder = std::to_string(member.GetTransponder());
        const char* trCaption = s.GetPrintTransponders() ? "Tr No:" : "";
        // The formula goes before the fee when both settings are on; with neither, the empty
        // caption leaves the right half out.
        const char* rightCaption = s.GetPrintFormulas() ? "Form:" : s.GetPrintPaid() ? "Fee:" : "";
        std::string right = s.GetPrintFormulas() ? member.GetFormulaText() : s.GetPrintPaid() ? driver.GetPaidText() : "";
        line(trCaption, s.GetPrintTransponders() ? transponder : "", rightCaption, right);
        device->AddLabelFooter(gMeeting.GetTitle().c_str());
    } catch (const VantrelException&) {
        // The label stays blank where it failed; the sheet goes on.
    }
}
