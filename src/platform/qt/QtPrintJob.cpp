#include "platform/qt/QtPrintJob.h"

#include <QPageLayout>
#include <QPrinterInfo>

#include "runtime/Windows1252.h"

namespace {

// CUPS takes up to this many copies of a job when the printer makes copies itself.
constexpr int cCupsMaxCopies = 9999;

}  // namespace

std::unique_ptr<QtPrintJob> QtPrintJob::Begin(std::unique_ptr<QPrinter> printer) {
    std::unique_ptr<QtPrintJob> job(new QtPrintJob(std::move(printer)));
    if (!job->painter.isActive())
        return nullptr;
    return job;
}

QtPrintJob::QtPrintJob(std::unique_ptr<QPrinter> device) : printer(std::move(device)) {
    if (!painter.begin(printer.get()))
        return;
    int resolution = printer->resolution();
    QRect printable = printer->pageLayout().paintRectPixels(resolution);
    surface = std::make_unique<QtDrawingSurface>(painter, printable.width(), printable.height(), printable.topLeft());
}

QtPrintJob::~QtPrintJob() {
    if (painter.isActive())
        painter.end();
}

bool QtPrintJob::NewPage() {
    return printer->newPage();
}

bool QtPrintJob::End() {
    return painter.end();
}

bool CupsPrintJobSource::HasPrinter(const std::string& name) {
    return !QPrinterInfo::printerInfo(QString::fromStdString(Windows1252ToUtf8(name))).isNull();
}

int CupsPrintJobSource::GetMaxCopies(const std::string& name) {
    QPrinter printer(QPrinterInfo::printerInfo(QString::fromStdString(Windows1252ToUtf8(name))));
    return printer.supportsMultipleCopies() ? cCupsMaxCopies : 1;
}

std::unique_ptr<PrintJob> CupsPrintJobSource::Start(const std::string& name, const std::string& document, int copies) {
    auto printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(QString::fromStdString(Windows1252ToUtf8(name))),
                                              QPrinter::HighResolution);
    printer->setDocName(QString::fromStdString(Windows1252ToUtf8(document)));
    printer->setCopyCount(copies);
    return QtPrintJob::Begin(std::move(printer));
}

std::unique_ptr<PrintJob> PdfPrintJobSource::Start(const std::string&, const std::string& document, int copies) {
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setResolution(300);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    printer->setDocName(QString::fromStdString(Windows1252ToUtf8(document)));
    lastCopies = copies;
    return QtPrintJob::Begin(std::move(printer));
}
