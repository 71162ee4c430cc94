/*
 * Small text and ranking helpers for report cells: fixed-point times, round headings, and list
 * positions that neighbours in one group share.
 */
#include "output/reports/CellTexts.h"

#include <cstdio>

#include "runtime/helpers/NumberFunctions.h"

std::string HundredthsText(int32_t hundredths) {
    char text[32];
    FormatFixed(text, sizeof text, hundredths, 2, 2);
    return text;
}

std::string RoundHeading(const char* format, int round) {
    // Only the two formats of the print-field table come here: a letter and "%i".
    return std::string(format, format[0] ? 1 : 0) + std::to_string(round);
}

// Positions count from 0: groups {0, 5, 5, 0} give places 0, 1, 1, 3, with only the middle two
// tied. Only direct neighbours are compared.
std::vector<RankedPlace> RankPlaces(const std::vector<uint32_t>& groups) {
    std::vector<RankedPlace> places;
    int groupStart = 0;
    for (size_t i = 0; i < groups.size(); i++) {
        bool sameAsPrevious = groups[i] != 0 && i > 0 && groups[i - 1] == groups[i];
        bool sameAsNext = groups[i] != 0 && i + 1 < groups.size() && groups[i + 1] == groups[i];
        if (!sameAsPrevious)
            groupStart = static_cast<int>(i);
        places.push_back({groupStart, sameAsPrevious || sameAsNext});
    }
    return places;
}
