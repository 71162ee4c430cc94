#pragma once

#include <memory>
#include <string>

#include "platform/qt/DrawingSurface.h"

// One document on its way to a printer, its first page started.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual DrawingSurface& GetSurface() = 0;
    // Ends the page and starts the next.
    virtual bool NewPage() = 0;
    // Lays the pages out landscape from the next one on; true when the page under way turned as
    // well, which it does while nothing is drawn in the document yet.
    virtual bool TurnToLandscape() = 0;
    // Ends the last page and the document; the document is ended even when the page is not.
    virtual bool End() = 0;
    // The file the document is kept in (UTF-8); empty when a printer prints it.
    virtual std::string GetFilePath() const = 0;
};

// The printers a job can go to.
class PrintJobSource {
public:
    virtual ~PrintJobSource() = default;
    virtual bool HasPrinter(const std::string& name) = 0;
    // The most copies the printer makes of one job; 1 when it cannot make more.
    virtual int GetMaxCopies(const std::string& name) = 0;
    // Null when the document cannot be started.
    virtual std::unique_ptr<PrintJob> Start(const std::string& printer, const std::string& document, int copies) = 0;
};
