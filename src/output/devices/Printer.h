#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "output/devices/DCOutput.h"
#include "platform/qt/PrintJob.h"
#include "runtime/trace/EventLog.h"

// Each report as one print job on the printer named in the settings, with the copies of its
// target (as many as the printer makes), every step logged for the diagnostic dump.
class Printer : public DCOutput, public PageControl {
public:
    Printer();
    ~Printer() override;

    // The printers jobs go to (the system's by default); tests print into PDF files.
    void SetJobSource(PrintJobSource* source);

    void SetJobName(const std::string& name) override { jobName = name; }
    // No printer chosen raises NoPrinterChosenException; a printer the print system no longer has raises
    // PrinterNotInstalledException, which names it.
    bool StartJob(const ReportHeadings& headings, const std::vector<const char*>* tableTitles,
                  const char* fileName, uint8_t copies, bool footer) override;
    // Says in the status bar where the job went, the file it is kept in or the printer: the line
    // of an earlier job would otherwise still stand there.
    bool EndJob() override;
    // A report that failed on its way ends its document without saying that it printed.
    void AbortJob() override { EndDocument(); }
    bool NewPage() override;
    bool TurnToLandscape() override;

    void Dump(FILE* file) const { log.Dump(file); }

private:
    bool EndDocument();

    StringEventLog log{"Printer"};
    std::unique_ptr<PrintJobSource> systemPrinters;
    PrintJobSource* jobSource;
    std::unique_ptr<PrintJob> job;
    std::string jobName;
    std::string jobPrinter;
};
