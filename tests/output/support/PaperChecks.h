#pragma once

#include <map>
#include <string>

#include "support/PdfOutput.h"

// Each word of a report's CSV file and how often it stands there, its lap-time tables left out
// (paper shows as many cars and laps as fit across the page).
std::map<std::string, int> CsvWords(const std::string& path);

// Fails the test for each word printed past its page's edge.
void ExpectEveryWordOnItsPage(const PdfWords& printed, const std::string& report);

// Every word lies on its page; each word of the CSV file (every heading and every cell) is
// printed at least as often; the footer ends the last page.
void ExpectEverythingOnPaper(const PdfWords& printed, const std::map<std::string, int>& expected,
                             const std::string& report);
