/*
 * Runs a report as one print job. StartJob checks the printer, gets a PrintJob from the job source
 * and hands its surface to DCOutput. While there is no job, NewPage and TurnToLandscape give
 * false. EndJob and AbortJob both finish through EndDocument, which releases the job, and only
 * EndJob writes to the status bar.
 */
#include "output/devices/Printer.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "model/settings/Settings.h"
#include "platform/FileSystem.h"
#include "platform/qt/QtPrintJob.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/StatusMessageSink.h"
#include "runtime/helpers/Windows1252.h"

namespace {

// The report's own name or else its title names the job; a report without either goes by all its
// heading lines (the start order by the meeting's title and its round, a driver's practice by the
// driver).
std::string ReportName(const std::string& jobName, const ReportHeadings& headings) {
    if (!jobName.empty())
        return jobName;
    if (!headings[1].empty())
        return headings[1];
    // Empty lines leave no separator behind: "Club", "", "Round 2" gives "Club - Round 2".
    std::string name;
    for (const std::string& line : headings)
        if (!line.empty())
            name += (name.empty() ? "" : " - ") + line;
    return name;
}

}  // namespace

// The PageControl part is constructed after DCOutput, so the base constructor may keep this
// reference but must not call through it.
Printer::Printer()
    : DCOutput(static_cast<PageControl&>(*this)),
      systemPrinters(std::make_unique<SystemPrintJobSource>([] { return std::string(gSettings.GetDataDirectory()); })) {
    jobSource = systemPrinters.get();
}

Printer::~Printer() = default;

void Printer::SetJobSource(PrintJobSource* source) {
    // Null goes back to the system's printers. A source passed in is not owned and must live as
    // long as it is used here.
    jobSource = source ? source : systemPrinters.get();
}

bool Printer::StartJob(const ReportHeadings& headings, const std::vector<const char*>* tableTitles,
                       const char* fileName, uint8_t copies, bool footer) {
    log.Log("StartJob. NoCopies %i. JobName '%s'", copies, headings[1].c_str());
    // Zero copies end here, before the printer is looked at, so a missing printer raises nothing
    // in that case.
    if (copies == 0)
        return false;
    std::string name = gSettings.GetPrinterName();
    if (name.empty()) {
        log.Log("StartJob. Can't print; invalid printer name");
        throw NoPrinterChosenException();
    }
    if (!jobSource->HasPrinter(name)) {
        log.Log("StartJob. OpenPrinter failed");
        throw PrinterNotInstalledException(name.c_str());
    }
    int maxCopies = jobSource->GetMaxCopies(name);
    // Asking for 5 copies where the printer makes at most 3 gives 3; a limit of 1 or less gives a
    // single copy.
    int printed = maxCopies > 1 ? std::min<int>(copies, maxCopies) : 1;
    job = jobSource->Start(name, ReportName(jobName, headings), printed);
    if (!job) {
        log.Log("StartJob. SetPrinter failed");
        return false;
    }
    jobPrinter = name;
    SetSurface(&job->GetSurface());
    bool started = DCOutput::StartJob(headings, tableTitles, fileName, copies, footer);
    // The job stays set after a failure here, so EndJob or AbortJob is still needed to end the
    // document.
    if (!started)
        log.Log("StartJob. DCOutput::StartJob failed");
    log.Log("StartJob. Returning %i", started ? 1 : 0);
    return started;
}

bool Printer::EndJob() {
    // Read now, because EndDocument destroys the job that knows the path.
    const std::filesystem::path kept = job ? job->GetFilePath() : std::string();
    if (!EndDocument())
        return false;
    const std::string text = kept.empty() ? "Printed on " + jobPrinter + "."
                                          : Utf8ToWindows1252("Printed to " + kept.filename().string() + " in " +
                                                              ShownPath(kept.parent_path().string()));
    StatusMessageSink::Show(text.c_str());
    return true;
}

bool Printer::EndDocument() {
    log.Log("EndJob.");
    // A failure of the base is only logged; the result depends on the job alone.
    if (!DCOutput::EndJob())
        log.Log("EndJob. DCOutput::EndJob failed");
    bool ended = job != nullptr;
    if (job) {
        // The document is ended whatever became of its last page.
        if (!job->End()) {
            log.Log("EndJob. EndDoc failed");
            ended = false;
        }
        // The surface came from the job, so the base must let go of it before the job is
        // destroyed.
        SetSurface(nullptr);
        job.reset();
    }
    log.Log("EndJob. Returning %i", ended ? 1 : 0);
    return ended;
}

bool Printer::NewPage() {
    log.Log("NewPage");
    bool started = job && job->NewPage();
    if (job && !started)
        log.Log("NewPage. EndPage failed");
    if (started)
        ResetPage();
    log.Log("NewPage. Returning %i", started ? 1 : 0);
    return started;
}

bool Printer::TurnToLandscape() {
    bool turned = job && job->TurnToLandscape();
    log.Log("TurnToLandscape. Page turned %i", turned ? 1 : 0);
    return turned;
}
