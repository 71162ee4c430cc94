#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPainter>
#include <QPrinter>

#include "platform/qt/PrintJob.h"
#include "platform/qt/QtDrawingSurface.h"

// A print job on a QPrinter, set up by its source (a CUPS printer or a PDF file). The document
// begins with its first drawing, so a report turned before it draws is landscape from its top.
class QtPrintJob : public PrintJob {
public:
    explicit QtPrintJob(std::unique_ptr<QPrinter> printer);
    ~QtPrintJob() override;

    DrawingSurface& GetSurface() override { return surface; }
    bool NewPage() override;
    bool TurnToLandscape() override;
    bool End() override;
    std::string GetFilePath() const override { return printer->outputFileName().toStdString(); }

private:
    QRect Printable() const;

    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    QtDrawingSurface surface;
};

// The system's printers (CUPS), found by name through QPrinterInfo, and the "PDF file" printer, which
// writes each job into the folder as a new PDF named after its document (numbered when the name is
// taken), one copy each.
class SystemPrintJobSource : public PrintJobSource {
public:
    // pdfFolder gives the folder at the start of each job.
    explicit SystemPrintJobSource(std::function<std::string()> pdfFolder) : pdfFolder(std::move(pdfFolder)) {}
    bool HasPrinter(const std::string& name) override;
    int GetMaxCopies(const std::string& name) override;
    std::unique_ptr<PrintJob> Start(const std::string& printer, const std::string& document, int copies) override;

private:
    std::unique_ptr<PrintJob> StartPdfFile(const std::string& document);

    std::function<std::string()> pdfFolder;
};

// Every printer name prints into one PDF file (A4, 300 dots per inch); tests read it back.
class PdfPrintJobSource : public PrintJobSource {
public:
    explicit PdfPrintJobSource(std::string path, int maxCopies = 1) : path(std::move(path)), maxCopies(maxCopies) {}
    bool HasPrinter(const std::string&) override { return true; }
    int GetMaxCopies(const std::string&) override { return maxCopies; }
    std::unique_ptr<PrintJob> Start(const std::string& printer, const std::string& document, int copies) override;
    int GetLastCopies() const { return lastCopies; }

private:
    std::string path;
    int maxCopies;
    int lastCopies = 0;
};
