/*
 * Compares a printout with the CSV file of the same report. CsvWords counts the words in the
 * file's cells, and ExpectEverythingOnPaper holds those counts against the printed words after
 * ExpectEveryWordOnItsPage has tested their boxes. The file is turned from Windows-1252 into UTF-8
 * first, because the printed words are UTF-8.
 */
#include "support/PaperChecks.h"

#include <gtest/gtest.h>

#include <sstream>

#include "runtime/helpers/Windows1252.h"
#include "support/SmallMeeting.h"

std::map<std::string, int> CsvWords(const std::string& path) {
    std::map<std::string, int> words;
    std::istringstream lines(Windows1252ToUtf8(ReadFileBytes(path)));
    bool headerNext = true, lapTable = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            headerNext = true;
            continue;
        }
        // The first line of the file, or after an empty line, decides for its whole table whether
        // the rows are skipped.
        if (headerNext)
            lapTable = line.rfind("\"Lap\",", 0) == 0;
        headerNext = false;
        if (lapTable)
            continue;
        // Each cell must end in a quote and a comma: in "Sam Hill", the quotes stand at 0 and 9,
        // the 8 characters between them give two words, and the search goes on at 11.
        for (size_t at = 0; (at = line.find('"', at)) != std::string::npos;) {
            size_t end = line.find("\",", at + 1);
            std::istringstream cell(line.substr(at + 1, end - at - 1));
            for (std::string word; cell >> word;)
                words[word]++;
            at = end + 2;
        }
    }
    return words;
}

void ExpectEveryWordOnItsPage(const PdfWords& printed, const std::string& report) {
    ASSERT_FALSE(printed.pages.empty()) << report;
    std::string outside;
    for (const PdfWords::Word& word : printed.words) {
        const PdfWords::Page& page = printed.pages[word.page];
        if (word.xMin < 0 || word.yMin < 0 || word.xMax > page.width || word.yMax > page.height)
            outside += " '" + word.text + "' (page " + std::to_string(word.page + 1) + ")";
    }
    EXPECT_EQ(outside, "") << report << ": words past the page's edge";
}

void ExpectEverythingOnPaper(const PdfWords& printed, const std::map<std::string, int>& expected,
                             const std::string& report) {
    ExpectEveryWordOnItsPage(printed, report);
    std::map<std::string, int> counts;
    bool footer = false, address = false;
    for (const PdfWords::Word& word : printed.words) {
        counts[word.text]++;
        bool lastPage = word.page + 1 == static_cast<int>(printed.pages.size());
        footer = footer || (lastPage && word.text == "Produced");
        address = address || (lastPage && word.text == "www.vantrel.org");
    }
    std::string missing;
    // Looking up a word that was not printed adds it with 0, so it is reported as, say, 0 of 3.
    for (const auto& [word, count] : expected)
        if (counts[word] < count)
            missing += " '" + word + "' " + std::to_string(counts[word]) + " of " + std::to_string(count);
    EXPECT_EQ(missing, "") << report << ": words not printed";
    EXPECT_TRUE(footer && address) << report << ": no footer on the last page";
}
