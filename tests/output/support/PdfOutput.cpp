#include "support/PdfOutput.h"

#include <QGuiApplication>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"

namespace {

std::string CommandOutput(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    std::array<char, 4096> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        text.append(chunk.data(), n);
    pclose(pipe);
    return text;
}

}  // namespace

void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "output_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)application;
}

PdfOutput::PdfOutput(const std::string& path, int maxCopies) : path(path), source(path, maxCopies) {
    EnsureGuiApplication();
    gSettings.SetPrinterName("Test PDF");
    gResultsOutput.GetPrinter().SetJobSource(&source);
}

PdfOutput::~PdfOutput() {
    // VANTREL_KEEP_PDFS names a folder that keeps every printout, to look at them.
    if (const char* keep = std::getenv("VANTREL_KEEP_PDFS"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / std::filesystem::path(path).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    gResultsOutput.GetPrinter().SetJobSource(nullptr);
    gSettings.SetPrinterName("");
}

std::string PdfFileText(const std::string& path) {
    return CommandOutput("pdftotext -layout '" + path + "' -");
}

std::string PdfOutput::Text() const {
    return PdfFileText(path);
}

int PdfOutput::Pages() const {
    std::string info = CommandOutput("pdfinfo '" + path + "'");
    size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

std::string PdfOutput::PagePng(int page) const {
    std::string stem = path + ".page" + std::to_string(page);
    CommandOutput("pdftoppm -png -r 80 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                  path + "' '" + stem + "'");
    return stem + ".png";
}
