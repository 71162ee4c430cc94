#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtPrintJob.h"

// Every word of a PDF with its box in points from the page's top left (pdftotext -bbox).
struct PdfWords {
    struct Page {
        double width, height;
    };
    struct Word {
        int page;  // from 0
        double xMin, yMin, xMax, yMax;
        std::string text;  // UTF-8
    };
    std::vector<Page> pages;
    std::vector<Word> words;
};

// The composer's printer prints into a PDF file of the test's home, named in the settings as the
// printer "Test PDF"; the texts come back through pdftotext, a page as PNG through pdftoppm.
class PdfOutput {
public:
    explicit PdfOutput(const std::string& path, int maxCopies = 1);
    ~PdfOutput();
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    PdfPrintJobSource& Source() { return source; }
    // The text of every page, laid out as printed (pdftotext -layout); pages end in a form feed.
    std::string Text() const;
    int Pages() const;
    std::vector<std::string> PageOrientations() const;
    PdfWords Words() const;
    // Page n (from 1) as a PNG beside the PDF; gives its path.
    std::string PagePng(int page) const;

private:
    std::string path;
    PdfPrintJobSource source;
};

// The text of a PDF file as PdfOutput::Text gives it, its words as PdfOutput::Words.
std::string PdfFileText(const std::string& path);
PdfWords PdfFileWords(const std::string& path);
// Each page as pdfinfo gives it: "portrait" or "landscape" by its size in points, "turned" when
// the page is rotated for display.
std::vector<std::string> PdfPageOrientations(const std::string& path);

// Qt's fonts need an application; made once for the test program.
void EnsureGuiApplication();
