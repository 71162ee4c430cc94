/*
 * Points the composer's printer at a PDF file for as long as a PdfOutput lives, and reads the
 * result back by running pdftotext, pdfinfo and pdftoppm. The readers take the file as it is at
 * the call, so they belong after the report. Printer name and job source are global, so a second
 * live object would replace those of the first.
 */
#include "support/PdfOutput.h"

#include <QGuiApplication>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "model/settings/Settings.h"
#include "output/reports/ResultsOutput.h"

namespace {

// Gives what the command wrote to its standard output. The exit status is dropped, so a command
// that fails without output looks like an empty result, as does a failed popen.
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
    // QGuiApplication refers to argc and argv for as long as it lives, so they are static like the
    // pointer to it.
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
    // The printer was given a pointer to source, which is destroyed after this body, so it is
    // taken back here.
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
    // Skips the 6 characters of "Pages:", and stoi passes over the blanks before the number.
    // Without such a line, as for an unreadable file, the count is 0.
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

namespace {

// pdftotext writes its numbers in the "C" locale, whatever the program's is.
double Number(const std::ssub_match& text) {
    double value = 0;
    std::from_chars(&*text.first, &*text.first + text.length(), value);
    return value;
}

std::string Unescaped(std::string text) {
    // &amp; comes last: a printed &lt; arrives as &amp;lt; and must end as &lt;, not as a bare
    // less-than sign.
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::string(entity).size(), character);
    return text;
}

}  // namespace

PdfWords PdfOutput::Words() const { return PdfFileWords(path); }

PdfWords PdfFileWords(const std::string& path) {
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">(.*)</word>)re");
    PdfWords found;
    std::istringstream lines(CommandOutput("pdftotext -bbox '" + path + "' -"));
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        // A word belongs to the last page seen, so those of the first page get 0; a word before
        // any page is dropped.
        if (std::regex_search(line, match, page))
            found.pages.push_back({Number(match[1]), Number(match[2])});
        else if (std::regex_search(line, match, word) && !found.pages.empty())
            found.words.push_back({static_cast<int>(found.pages.size()) - 1, Number(match[1]), Number(match[2]),
                                   Number(match[3]), Number(match[4]), Unescaped(match[5])});
    }
    return found;
}

std::string PdfOutput::PagePng(int page) const {
    std::string stem = path + ".page" + std::to_string(page);
    // -singlefile keeps pdftoppm from adding a page number of its own, so page 2 of heat.pdf is
    // written to heat.pdf.page2.png.
    CommandOutput("pdftoppm -png -r 80 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                  path + "' '" + stem + "'");
    return stem + ".png";
}
