#include "platform/qt/QtPrintJob.h"

#include <algorithm>
#include <string_view>

#include <QPageLayout>
#include <QPrinterInfo>

#include "platform/FileSystem.h"
#include "platform/PrintQueue.h"
#include "platform/qt/SystemDevices.h"

#include "runtime/helpers/Windows1252.h"

namespace {

// CUPS takes up to this many copies of a job when the printer makes copies itself.
constexpr int cCupsMaxCopies = 9999;
// Room for " (9999).pdf" within a file name's 255 bytes.
constexpr size_t cMaxPdfStemBytes = 200;

QPrinterInfo CupsPrinter(const std::string& name) {
    return QPrinterInfo::printerInfo(QString::fromStdString(Windows1252ToUtf8(name)));
}

// A PDF on A4 at 300 dots per inch with 5 mm margins.
std::unique_ptr<QPrinter> PdfPrinter(const std::string& path, const std::string& document) {
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setResolution(300);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    printer->setDocName(QString::fromStdString(Windows1252ToUtf8(document)));
    return printer;
}

// A character that a FAT or Windows drive refuses in a file name (a club copies the printouts to a
// USB stick); the slash and the control characters would also lead out of the folder or break the name.
bool RefusedInFileName(char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
}

// The document's name as a file name in the folder: each refused character becomes '-', which reads
// well in the meeting's date ("18-12-2026"); a leading dot, which would hide the file, becomes '_';
// a name too long is cut at a whole character; no name at all is "Printout".
std::string PdfFileStem(const std::string& document) {
    std::string stem = Windows1252ToUtf8(document);
    std::replace_if(stem.begin(), stem.end(), RefusedInFileName, '-');
    if (stem.size() > cMaxPdfStemBytes) {
        size_t cut = cMaxPdfStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.resize(cut);
    }
    if (stem.empty())
        stem = "Printout";
    else if (stem[0] == '.')
        stem[0] = '_';
    return stem;
}

}  // namespace

QtPrintJob::QtPrintJob(std::unique_ptr<QPrinter> device)
    : printer(std::move(device)), surface(*printer, painter, Printable()) {}

QtPrintJob::~QtPrintJob() {
    if (painter.isActive())
        painter.end();
}

QRect QtPrintJob::Printable() const {
    return printer->pageLayout().paintRectPixels(printer->resolution());
}

bool QtPrintJob::NewPage() {
    // A page left blank from the start is still a page of the document.
    if (!surface.Begin() || !printer->newPage())
        return false;
    surface.SetPrintable(Printable());
    return true;
}

bool QtPrintJob::TurnToLandscape() {
    // Qt takes a new layout for the page it starts next; before the painter begins, that is the first.
    printer->setPageOrientation(QPageLayout::Landscape);
    if (painter.isActive())
        return false;
    surface.SetPrintable(Printable());
    return true;
}

bool QtPrintJob::End() {
    return surface.Begin() && painter.end();
}

bool SystemPrintJobSource::HasPrinter(const std::string& name) {
    return name == cPdfFilePrinter || !CupsPrinter(name).isNull();
}

int SystemPrintJobSource::GetMaxCopies(const std::string& name) {
    if (name == cPdfFilePrinter)
        return 1;
    QPrinter printer(CupsPrinter(name));
    return printer.supportsMultipleCopies() ? cCupsMaxCopies : 1;
}

std::unique_ptr<PrintJob> SystemPrintJobSource::Start(const std::string& name, const std::string& document, int copies) {
    if (name == cPdfFilePrinter)
        return StartPdfFile(document);
    // Qt hands the finished document to the queue without looking back: a refusal is caught here.
    if (!PrintQueueAcceptsJobs(Windows1252ToUtf8(name)))
        return nullptr;
    auto printer = std::make_unique<QPrinter>(CupsPrinter(name), QPrinter::HighResolution);
    printer->setDocName(QString::fromStdString(Windows1252ToUtf8(document)));
    printer->setCopyCount(copies);
    return std::make_unique<QtPrintJob>(std::move(printer));
}

std::unique_ptr<PrintJob> SystemPrintJobSource::StartPdfFile(const std::string& document) {
    const std::string path = CreateNumberedFile(pdfFolder(), PdfFileStem(document), ".pdf");
    if (path.empty())
        return nullptr;
    return std::make_unique<QtPrintJob>(PdfPrinter(path, document));
}

std::unique_ptr<PrintJob> PdfPrintJobSource::Start(const std::string&, const std::string& document, int copies) {
    lastCopies = copies;
    return std::make_unique<QtPrintJob>(PdfPrinter(path, document));
}
